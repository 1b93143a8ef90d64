/*
 * Plays the part of an unruly host: it produces transport positions, audio, MIDI, parameter moves
 * and damaged saved states, and checks samples and parameter values afterwards. Random choices
 * come from the HostRandom passed in, so the order and number of draws shape everything that
 * follows in a run. TransportScript carries tempo, loop and position from block to block and
 * writes the outcome into a ScriptedPlayHead, which the processor then queries. The two checkers
 * return text, empty when nothing is wrong, so a test can report it directly.
 */
#include "support/HostSimulation.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace zelk::test
{
namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
} // namespace

// One channel gives mono and every other count gives stereo, so 4 also yields a stereo pair. Input
// and output share the same set.
juce::AudioProcessor::BusesLayout layoutWithChannels (int channels)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return layout;
}

//==============================================================================
juce::Optional<juce::AudioPlayHead::PositionInfo> ScriptedPlayHead::getPosition() const
{
    // An empty Optional stands for a host that offers no position at all, which differs from a
    // position with fields left out.
    if (! hasPosition)
        return {};
    return info;
}

// Changes the running transport first, then advances it by this block, then reports it. Tempo,
// play state, loop and position persist between calls, while gaps and poisoned fields go only into
// the reported copy, so one bad report does not spoil the next block.
void TransportScript::next (HostRandom& random, ScriptedPlayHead& playHead, int numSamples, double sampleRate)
{
    // Tempo: mostly musical, sometimes what a broken or fresh host reports.
    if (random.chance (0.06))
    {
        static const double tempos[] = { 0.0, kNaN, kInf, -kInf, -120.0, 1.0e-6, 0.5, 1.0, 20.0, 60.0,
                                         90.0, 120.0, 174.0, 300.0, 999.0, 1.0e9 };
        // The choice stays in force until another tempo is drawn, so a NaN or zero tempo can last
        // for many blocks.
        bpm = random.pick (tempos);
    }

    if (random.chance (0.08))
        playing = ! playing;

    if (random.chance (0.04))
    {
        looping = ! looping;
        loopStart = random.realIn (-8.0, 64.0);
        // Some hosts report an empty or inverted loop.
        loopEnd = loopStart + (random.chance (0.2) ? random.realIn (-4.0, 0.0) : random.realIn (0.001, 16.0));
    }

    if (random.chance (0.05))
    {
        static const double jumps[] = { 0.0, -0.001, -16.0, -1.0e6, 3.999999, 1.0e6, 1.0e12 };
        // Half the jumps use the listed edge positions, such as just below zero or just short of
        // beat 4; the others land somewhere in an ordinary song range.
        ppq = random.chance (0.5) ? random.pick (jumps) : random.realIn (-64.0, 4096.0);
    }

    const double seconds = sampleRate > 0.0 ? numSamples / sampleRate : 0.0;
    // A NaN or infinite tempo counts as no movement, which keeps ppq finite. At 120 BPM, 480
    // samples at 48 kHz last 0.01 s and advance 0.02 beats.
    const double beats = std::isfinite (bpm) ? seconds * bpm / 60.0 : 0.0;
    if (playing && std::isfinite (beats))
    {
        ppq += beats;
        // An empty or inverted loop is skipped, since fmod needs a positive length here. With a
        // loop from 4 to 8, position 9 becomes 4 + fmod(5, 4) = 5, and a far jump folds back in
        // the same single step.
        if (looping && loopEnd > loopStart && ppq >= loopEnd)
            ppq = loopStart + std::fmod (ppq - loopStart, loopEnd - loopStart);
    }

    // Drawn anew for each block, so a lost position comes back on a later block while the script
    // keeps its own place.
    playHead.hasPosition = ! random.chance (0.04);

    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (playing);
    info.setIsLooping (looping);
    info.setIsRecording (random.chance (0.02));

    // Any field may be missing; a few blocks carry a poisoned position.
    if (! random.chance (0.08))
        info.setBpm (bpm);
    // The poisoned value replaces ppq in the report only; the member must stay finite because
    // later blocks add to it.
    if (! random.chance (0.08))
        info.setPpqPosition (random.chance (0.02) ? random.pick ({ kNaN, kInf, -kInf }) : ppq);
    if (! random.chance (0.1))
    {
        // Listing 4 twice makes it the likeliest pick in both tables. Numerator and denominator
        // are drawn separately, so pairs such as 7 over 0 occur.
        static const int numerators[] = { 4, 4, 3, 7, 1, 0, -3, 1000, std::numeric_limits<int>::min() };
        static const int denominators[] = { 4, 4, 8, 16, 2, 0, -4 };
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { random.pick (numerators), random.pick (denominators) });
    }
    // Loop points are reported whether or not looping is on, and may be the empty or inverted pair
    // drawn above.
    if (random.chance (0.7))
        info.setLoopPoints (juce::AudioPlayHead::LoopPoints { loopStart, loopEnd });
    // Counts four beats to the bar whatever time signature was reported: 9.5 gives 8, and -1 gives
    // -4 because floor rounds downwards.
    if (random.chance (0.7))
        info.setPpqPositionOfLastBarStart (std::isfinite (ppq) ? std::floor (ppq / 4.0) * 4.0 : ppq);
    if (random.chance (0.7))
    {
        // Beats to samples: beat 8 at 120 BPM is 4 s, or 192000 samples at 48 kHz. Zero and
        // non-finite tempos give 0 in place of a division that has no useful result.
        const double samples = std::isfinite (bpm) && bpm != 0.0 ? ppq * 60.0 / bpm * sampleRate : 0.0;
        // Converting a double outside the range of int64_t is undefined behaviour, so the size is
        // tested before the cast. The bound 9.0e18 lies just under the type's limit of about
        // 9.22e18, and anything beyond it is reported as -1.
        info.setTimeInSamples (std::isfinite (samples) && std::abs (samples) < 9.0e18 ? (int64_t) samples : -1);
        info.setTimeInSeconds (sampleRate > 0.0 ? samples / sampleRate : kNaN);
    }

    playHead.info = info;
}

//==============================================================================
void fillInput (HostRandom& random, juce::AudioBuffer<float>& buffer, int numSamples)
{
    // One kind is drawn per call and used for every channel. intIn takes silence and nonFinite as
    // its bounds, so a new kind must go between them to be drawn.
    enum Kind { silence, quietNoise, noise, sine, impulses, dc, denormals, nyquist, hotNoise, hugeNoise, nonFinite };
    const int kind = random.intIn (silence, nonFinite);

    // In cycles per sample: 0.25 repeats every four samples. Frequency, phase and DC level are
    // drawn once, so the channels share them.
    const float frequency = random.unit() * 0.5f;
    const float phaseStart = random.unit() * juce::MathConstants<float>::twoPi;
    const float dcLevel = random.chance (0.5) ? 1.0f : -0.75f;
    std::uniform_real_distribution<float> bipolar (-1.0f, 1.0f);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* x = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            // Drawn for every sample even where the kind ignores it. The noise kinds differ
            // between channels because the generator runs on.
            const float r = bipolar (random.generator());
            switch (kind)
            {
                case silence:    x[i] = 0.0f; break;
                case quietNoise: x[i] = r * 1.0e-4f; break;
                case noise:      x[i] = r * 0.5f; break;
                case sine:       x[i] = std::sin (phaseStart + juce::MathConstants<float>::twoPi * frequency * (float) i); break;
                case hotNoise:   x[i] = r * 8.0f; break;
                case hugeNoise:  x[i] = r * 1000.0f; break;
                // Single full-scale samples at 0, 97, 194 and so on, with silence between them;
                // each block starts with one.
                case impulses:   x[i] = (i % 97 == 0) ? 1.0f : 0.0f; break;
                case dc:         x[i] = dcLevel; break;
                // 1.0e-40 lies below the smallest normal float, about 1.18e-38, so these samples
                // are subnormal. The tiny offset on even samples covers draws where r scales down
                // to zero.
                case denormals:  x[i] = r * 1.0e-40f + (i % 2 == 0 ? std::numeric_limits<float>::denorm_min() : 0.0f); break;
                case nyquist:    x[i] = (i % 2 == 0) ? 1.0f : -1.0f; break;
                case nonFinite:
                {
                    static const float poison[] = { std::numeric_limits<float>::quiet_NaN(),
                                                    std::numeric_limits<float>::infinity(),
                                                    -std::numeric_limits<float>::infinity() };
                    // About one sample in twenty is NaN or infinite, and the others are ordinary
                    // noise, so bad values arrive in the middle of a normal signal.
                    x[i] = random.chance (0.05) ? random.pick (poison) : r * 0.5f;
                    break;
                }
                default: x[i] = 0.0f; break;
            }
        }
    }
}

//==============================================================================
void addRandomMidi (HostRandom& random, juce::MidiBuffer& midi, int numSamples)
{
    // Half the calls add nothing. The others add 1 to 12 events to what midi already holds; the
    // buffer is not cleared here.
    if (random.chance (0.5))
        return;

    // Keeps the upper bound at 0 for an empty block, where numSamples - 1 would be -1.
    const int lastPosition = juce::jmax (0, numSamples - 1);
    const int count = random.intIn (1, 12);
    for (int e = 0; e < count; ++e)
    {
        // Hosts occasionally stamp events at or beyond the block's end.
        const int position = random.chance (0.05) ? numSamples + random.intIn (0, 8) : random.intIn (0, lastPosition);
        const auto channelBits = (juce::uint8) random.intIn (0, 15);
        // A few controller numbers recur so that learned links get exercised.
        static const int controllers[] = { 1, 7, 10, 11, 64, 74, 120, 121, 123, 127 };
        const auto cc = (juce::uint8) (random.chance (0.6) ? random.pick (controllers) : random.intIn (0, 127));
        const auto value = (juce::uint8) random.intIn (0, 127);

        // Twelve equal outcomes: four give controllers, five give one other well-formed type each,
        // and the remaining three fall to the malformed default.
        switch (random.intIn (0, 11))
        {
            case 0: case 1: case 2: case 3:
            {
                const juce::uint8 bytes[] = { (juce::uint8) (0xB0 | channelBits), cc, value };
                midi.addEvent (bytes, 3, position);
                break;
            }
            case 4:
            {
                const juce::uint8 bytes[] = { (juce::uint8) (0xC0 | channelBits), value };
                midi.addEvent (bytes, 2, position);
                break;
            }
            case 5:
            {
                // Here cc serves as the note number and value as the velocity. A note-on with
                // velocity 0 means note-off by MIDI convention, so that case turns up too.
                const juce::uint8 bytes[] = { (juce::uint8) ((random.chance (0.5) ? 0x90 : 0x80) | channelBits), cc, value };
                midi.addEvent (bytes, 3, position);
                break;
            }
            case 6:
            {
                const juce::uint8 bytes[] = { (juce::uint8) ((random.chance (0.5) ? 0xE0 : 0xD0) | channelBits), cc, value };
                // Pitch bend has two data bytes and channel pressure one, so the length follows
                // the status that was drawn; for pressure the third array byte is not passed.
                midi.addEvent (bytes, (bytes[0] & 0xF0) == 0xD0 ? 2 : 3, position);
                break;
            }
            case 7:
            {
                static const juce::uint8 realtime[] = { 0xF8, 0xFA, 0xFB, 0xFC, 0xFE, 0xFF };
                const juce::uint8 byte = random.pick (realtime);
                midi.addEvent (&byte, 1, position);
                break;
            }
            case 8:
            {
                juce::uint8 sysex[64];
                const int length = random.intIn (2, 64);
                sysex[0] = 0xF0;
                // The body stays within 0 to 127, so no byte in it can pass for a status or an
                // early end. At length 2 the loop does not run and the message is just F0 F7.
                for (int i = 1; i < length - 1; ++i)
                    sysex[i] = (juce::uint8) random.intIn (0, 127);
                sysex[length - 1] = 0xF7;
                midi.addEvent (sysex, length, position);
                break;
            }
            default:
            {
                // Malformed: a status without its data, data bytes with the top bit set, an
                // unterminated SysEx, a meta event claiming a huge length, a lone end of SysEx.
                const juce::uint8 shortController[] = { (juce::uint8) (0xB0 | channelBits) };
                const juce::uint8 highData[] = { (juce::uint8) (0xB0 | channelBits), 0xFF, 0xFF };
                const juce::uint8 highValue[] = { (juce::uint8) (0xB0 | channelBits), cc, 0x80 };
                const juce::uint8 highController[] = { (juce::uint8) (0xB0 | channelBits), (juce::uint8) (0x80 | cc), value };
                const juce::uint8 shortProgram[] = { (juce::uint8) (0xC0 | channelBits) };
                const juce::uint8 highProgram[] = { (juce::uint8) (0xC0 | channelBits), 0xFE };
                const juce::uint8 unterminated[] = { 0xF0, 0x7E, 0x01, 0x02 };
                const juce::uint8 meta[] = { 0xFF, 0x7F, 0xFF, 0xFF };
                const juce::uint8 endOfSysex[] = { 0xF7 };

                // Each count equals its array's size, so the faults lie in the bytes themselves
                // and addEvent is never told to read past an array.
                switch (random.intIn (0, 8))
                {
                    case 0: midi.addEvent (shortController, 1, position); break;
                    case 1: midi.addEvent (highData, 3, position); break;
                    case 2: midi.addEvent (highValue, 3, position); break;
                    case 3: midi.addEvent (highController, 3, position); break;
                    case 4: midi.addEvent (shortProgram, 1, position); break;
                    case 5: midi.addEvent (highProgram, 2, position); break;
                    case 6: midi.addEvent (unterminated, 4, position); break;
                    case 7: midi.addEvent (meta, 4, position); break;
                    default: midi.addEvent (endOfSysex, 1, position); break;
                }
                break;
            }
        }
    }
}

//==============================================================================
void automateParameters (HostRandom& random, juce::AudioProcessor& processor, bool everyParameter)
{
    const auto& parameters = processor.getParameters();
    if (parameters.isEmpty())
        return;

    auto move = [&random] (juce::AudioProcessorParameter& parameter)
    {
        // The ends matter, so they are drawn on purpose: 0 about 10% of the time, 1 about 9%, and
        // a random value otherwise.
        const float v = random.chance (0.1) ? 0.0f : random.chance (0.1) ? 1.0f : random.unit();
        // Decided once, so a begun gesture is always ended around the same change.
        const bool gesture = random.chance (0.2);
        if (gesture)
            parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (v);
        if (gesture)
            parameter.endChangeGesture();
    };

    if (everyParameter)
    {
        for (auto* parameter : parameters)
            move (*parameter);
        return;
    }

    // Parameters are picked independently, so one may move several times in a call. The early
    // return for an empty list keeps the upper index from being -1.
    const int count = random.intIn (1, 24);
    for (int i = 0; i < count; ++i)
        move (*parameters[random.intIn (0, parameters.size() - 1)]);
}

//==============================================================================
float legalValue (juce::AudioProcessorParameter& parameter, float normalised)
{
    // The round trip snaps the value to one the parameter can hold. With a range of 0 to 10 in
    // steps of 1, 0.53 becomes 5.3, snaps to 5 and returns as 0.5. Parameters without a range pass
    // through unchanged.
    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (&parameter))
        return ranged->convertTo0to1 (ranged->convertFrom0to1 (normalised));
    return normalised;
}

//==============================================================================
namespace
{
juce::String garbageNumber (HostRandom& random)
{
    // Mixes text that is not a number with numbers that overflow: 1e39 exceeds a float, and
    // 2147483648 is one more than a 32-bit int holds.
    static const char* texts[] = { "nan", "NaN", "inf", "-inf", "1e39", "-1e39", "", "abc", "0x10",
                                   "-0", "1e-45", "99999", "-99999", "2147483648", " 3 ", "1,5" };
    return random.pick (texts);
}

// Edits the tree in place, each group by its own chance, so several kinds of damage can combine.
// Random removal comes before the new elements are appended, so those are not removed again.
void editXml (HostRandom& random, juce::XmlElement& root)
{
    // Parameter values that are not numbers, or far outside their ranges.
    for (auto* child : root.getChildWithTagNameIterator ("PARAM"))
        if (random.chance (0.08))
            child->setAttribute ("value", garbageNumber (random));

    if (random.chance (0.3))
        root.setAttribute ("factory", random.pick ({ juce::String ("-3"), juce::String ("500"),
                                                     juce::String ("2147483647"), juce::String ("nan") }));
    if (random.chance (0.2))
        root.setAttribute ("presetName", random.chance (0.5) ? juce::String() : juce::String::repeatedString ("Ω/\\:*?", 200));

    // Children removed at random.
    for (int i = root.getNumChildElements(); --i >= 0;)
        if (random.chance (0.02))
            root.removeChildElement (root.getChildElement (i), true);

    // MIDI settings out of range.
    if (random.chance (0.4))
    {
        // Appended even if the saved state already has such an element, so the root can end up
        // with two.
        auto* settings = root.createNewChildElement ("MIDI_SETTINGS");
        settings->setAttribute ("channel", random.pick ({ -5, 0, 3, 17, 99 }));
        settings->setAttribute ("outChannel", random.pick ({ -1, 0, 1, 16, 300 }));
        settings->setAttribute ("programChange", garbageNumber (random));
        settings->setAttribute ("thru", garbageNumber (random));
    }

    // Links that point nowhere.
    if (random.chance (0.4))
    {
        auto* map = root.createNewChildElement ("MIDI_MAP");
        for (int i = random.intIn (0, 6); --i >= 0;)
        {
            auto* link = map->createNewChildElement ("LINK");
            link->setAttribute ("channel", random.pick ({ -1, 0, 1, 16, 17 }));
            // Controller numbers end at 127, so 128 and 100000 test the upper side and -1 the
            // lower.
            link->setAttribute ("cc", random.pick ({ -1, 0, 74, 127, 128, 100000 }));
            if (random.chance (0.5))
                link->setAttribute ("param", random.pick ({ juce::String ("edge"), juce::String ("padX"),
                                                            juce::String ("noSuchParameter"), juce::String() }));
            else
                link->setAttribute ("action", random.pick ({ -1, 0, 4, 5, 99 }));
        }
    }

    // Shores with bad indices and tokens, duplicated VAIVEN children.
    if (random.chance (0.4))
    {
        auto* vaiven = root.createNewChildElement ("VAIVEN");
        for (int i = random.intIn (0, 5); --i >= 0;)
        {
            auto* shore = vaiven->createNewChildElement (random.chance (0.9) ? "SHORE" : "REEF");
            // Indices are drawn separately for each shore, so two children may claim the same one.
            shore->setAttribute ("index", random.pick ({ juce::String ("-1"), juce::String ("0"), juce::String ("1"),
                                                         juce::String ("2"), juce::String ("7"), juce::String ("8"),
                                                         juce::String ("x") }));
            shore->setAttribute ("name", random.chance (0.5) ? juce::String() : juce::String ("Shore"));
            // The first list mixes a NaN, a huge value, a token without a name, one without a
            // value and bare words; the third is made of well-formed name=value pairs.
            shore->setAttribute ("values", random.pick ({ juce::String ("edge=nan rate=99999 =5 bite= junk edge"),
                                                          juce::String ("edge=inf swing=-inf output=1e39"),
                                                          juce::String ("rate=4 direction=0 swing=0 glide=0.1 edge=1800"),
                                                          juce::String ("=== = =="),
                                                          juce::String() }));
        }
    }

    // The pad engine's settings with nonsense in them.
    if (random.chance (0.3))
    {
        auto* pad = root.createNewChildElement ("PAD");
        static const char* keys[] = { "on", "corners", "hold", "rate", "shape", "size", "t0", "t3", "c1", "template", "drive" };
        // A key drawn twice simply keeps the later value, so fewer attributes than draws may
        // result.
        for (int i = random.intIn (1, 6); --i >= 0;)
            pad->setAttribute (random.pick (keys), random.chance (0.5) ? garbageNumber (random) : juce::String ("edge"));
    }

    if (random.chance (0.08))
        root.setTagName ("SOMETHING_ELSE");
}
} // namespace

// Works on a copy, so saved is never altered. The layout assumed is that of copyXmlToBinary: a
// 4-byte marker, a 4-byte little-endian text length, the text and a closing zero byte.
juce::MemoryBlock damagedState (HostRandom& random, const juce::MemoryBlock& saved)
{
    juce::MemoryBlock block (saved);

    switch (random.intIn (0, 9))
    {
        case 0:
            // About one call in ten returns the state intact, so good loads are mixed with the bad
            // ones.
            break;
        case 1:
            block.setSize ((size_t) random.intIn (0, (int) block.getSize()));
            break;
        case 2:
            // Starts at byte 8 so the header stays valid and the damage reaches the XML parser. A
            // block with no text after the header is left alone.
            for (int i = random.intIn (1, 8); --i >= 0 && block.getSize() > 8;)
                block[(int) random.intIn (8, (int) block.getSize() - 1)] = (char) random.intIn (0, 255);
            break;
        case 3:
            if (block.getSize() > 0)
                block[0] = 'X';
            break;
        case 4:
            if (block.getSize() >= 8)
            {
                // Replaces only the length field, with values from nothing to twice the whole
                // block, so the header disagrees with the data that follows.
                const juce::uint32 lengths[] = { 0u, 1u, 0x7fffffffu, 0xffffffffu, (juce::uint32) block.getSize() * 2u };
                const auto length = juce::ByteOrder::swapIfBigEndian (random.pick (lengths));
                block.copyFrom (&length, 4, 4);
            }
            break;
        case 5: case 6:
            // The edited tree is written back with a correct header, so the faults reach the code
            // that reads the values. If saved cannot be parsed, block remains a plain copy.
            if (auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()))
            {
                editXml (random, *xml);
                block.reset();
                juce::AudioProcessor::copyXmlToBinary (*xml, block);
            }
            break;
        case 7:
            // Bytes that are not UTF-8 (stray continuation bytes, a cut sequence, 0xFF) at the
            // start of words inside the text, where attribute values and shore tokens begin.
            if (auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()))
            {
                editXml (random, *xml);
                block.reset();
                juce::AudioProcessor::copyXmlToBinary (*xml, block);
                for (int i = random.intIn (1, 4); --i >= 0 && block.getSize() > 16;)
                {
                    static const char* broken[] = { "\x80\xA0", "\xA0", "\xE2\x82", "\xFF", "\xC0" };
                    const char* bytes = random.pick (broken);
                    // Starting at 9 keeps the byte looked at, at - 1, inside the text. The search
                    // moves on to the first byte after a space, or stops at the closing zero, so
                    // an insertion never lands behind the terminator.
                    auto at = (size_t) random.intIn (9, (int) block.getSize() - 2);
                    while (at < block.getSize() - 1 && block[(int) at - 1] != ' ')
                        ++at;
                    block.insert (bytes, std::strlen (bytes), at);
                }
                // The insertions made the text longer, so its length is written again: the block
                // less 8 header bytes and 1 closing zero, so 109 bytes give 100. With the old
                // length the end of the text would be cut off.
                const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (block.getSize() - 9));
                block.copyFrom (&length, 4, 4);
            }
            break;
        case 8:
        {
            block.setSize ((size_t) random.intIn (0, 300));
            for (size_t i = 0; i < block.getSize(); ++i)
                block[(int) i] = (char) random.intIn (0, 255);
            break;
        }
        default:
            block.reset();
            break;
    }

    return block;
}

//==============================================================================
std::string findBadSample (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    // Goes channel by channel and stops at the first fault, so sample 300 of channel 0 is reported
    // before sample 2 of channel 1. NaN needs the isfinite test, since comparing it with the limit
    // is false.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* x = buffer.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (x[i]) || std::abs (x[i]) > kSoftLimit)
                return "channel " + std::to_string (ch) + " sample " + std::to_string (i) + " = " + std::to_string (x[i]);
    }
    return {};
}

std::string findBadParameters (juce::AudioProcessor& processor)
{
    // Collects every offender instead of stopping at the first. Both ends, 0 and 1, are legal, and
    // a parameter without an ID is listed as a question mark.
    std::string bad;
    for (auto* parameter : processor.getParameters())
    {
        const float v = parameter->getValue();
        if (! std::isfinite (v) || v < 0.0f || v > 1.0f)
        {
            auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
            bad += (withId != nullptr ? withId->paramID.toStdString() : std::string ("?")) + "=" + std::to_string (v) + " ";
        }
    }
    return bad;
}
} // namespace zelk::test
