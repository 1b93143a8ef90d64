// The torture run: one instance driven for thousands of blocks by everything a host can do to
// it, in a seeded order. After every block the output must be finite and within the soft
// limit, the audio thread must not have allocated, and what the processor publishes must be
// finite. A failure names its seed and round, so it can be replayed alone.
#include "factory/FactoryPresets.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/AllocationCounter.h"
#include "support/HostSimulation.h"
#include "tests/pad/EngineTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <sstream>

namespace
{
using namespace zelk::test;
using zelk::tornavel::idx::lfoFirst;
using zelk::tornavel::idx::lfoRowsPerLfo;

// Longest block the run hands over. The shared buffer is sized to it once, so each block size
// drawn below has to stay within it.
constexpr int kMaxHostBlock = 8192;
constexpr int kRoundsPerSeed = 600;

// Everything the processor publishes for other threads must stay finite.
std::string findBadPublishedValue (ZelkTornavelProcessor& p)
{
    // The first bad value found is returned by name; an empty string means everything was finite,
    // which is what the caller asserts.
    for (int i = 0; i < ZelkTornavelProcessor::kNumParams; ++i)
        if (! std::isfinite (p.heard().value (i)))
            return "heardValues[" + std::to_string (i) + "]";
    for (int i = 0; i < 3; ++i)
        if (! std::isfinite (p.heard().lfo (i)))
            return "lfoOutputs[" + std::to_string (i) + "]";
    if (! std::isfinite (p.heard().ferry()) || ! std::isfinite (p.heard().puck (0)) || ! std::isfinite (p.heard().puck (1)))
        return "shownFerry / shownPuck";

    // What the editor draws: the display block of engine A.
    const auto d = p.engines().engineA().copyDisplay();
    // Both pointers lead into the local copy `d`, so what is checked cannot change during the
    // loop.
    for (const auto* snapshot : { &d.voice1, &d.voice2 })
        if (! std::isfinite (snapshot->cutoffHz) || ! std::isfinite (snapshot->damping) || ! std::isfinite (snapshot->glassBoost)
            || ! std::isfinite (snapshot->formantWeight) || ! std::isfinite (snapshot->keepHz))
            return "a filter snapshot of the display";
    const float levels[] = { d.stepPhase, d.strikeFlash, d.chopGain, d.followLevel, d.kickOctaves, d.inputLevel, d.wetLevel,
                             d.frenoHold, d.spin, d.crush, d.resonance, d.sparksLevel, d.crushedLevel, d.pressAmount, d.engineBlend };
    for (float v : levels)
        if (! std::isfinite (v))
            return "a level of the display";
    if (! std::isfinite (d.bpm))
        return "the display's tempo";
    return {};
}

// One instance under a seeded host. Keeps a short log of what the host did last, printed with
// any failure.
class TortureHost
{
public:
    // The seed feeds the one generator from which sizes, settings, MIDI and state damage are
    // drawn. Adding, removing or moving a draw therefore changes the whole sequence a given seed
    // replays.
    explicit TortureHost (std::uint32_t seed) : random (seed)
    {
        // Allocated once at full size. Later blocks are views of its first `n` samples, so no
        // block resizes it.
        buffer.setSize (2, kMaxHostBlock);
        hostMidi.ensureSize (4096);
        processor.setPlayHead (&playHead);
        // Gives damagedState a real state to start from even if a load is drawn before the first
        // save.
        processor.getStateInformation (lastSaved);

        // The pad engine runs DRIVE throughout, ticked by the run on a clock the run moves.
        auto& pad = processor.pad();
        // With the pad's own timer stopped, its ticks come only from the calls in padWork, at
        // times read from `padClockMs`. That keeps DRIVE's movement tied to the seed and not to
        // the machine's speed.
        pad.stopTimer();
        // The lambda reads the clock through `this`, so a TortureHost must stay where it was built
        // while its processor lives.
        zelk::pad::EngineTestAccess::setClock (pad, [this] { return padClockMs; });
        pad.setDrive (true);
    }

    // `playHead` is declared after `processor` and so is destroyed before it. Clearing the pointer
    // first keeps the processor from holding a dead play head during its own destruction.
    ~TortureHost() { processor.setPlayHead (nullptr); }

    // Draws a new rate and maximum block, and with `releaseFirst` a new channel count too. The
    // assertion inside only leaves this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    void prepare (bool releaseFirst)
    {
        static const double rates[] = { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0,
                                        96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };
        static const int blockSizes[] = { 1, 16, 32, 64, 100, 128, 256, 441, 512, 1024, 2048, 4096, 8192 };

        // About 3 in 100 draws give a rate of zero or below. Of the rest, a fifth are arbitrary
        // rates between 8 and 384 kHz, and the others come from the table.
        rate = random.chance (0.03) ? (random.chance (0.5) ? 0.0 : -44100.0)
               : random.chance (0.2) ? random.realIn (8000.0, 384000.0)
                                     : random.pick (rates);
        // The announced maximum can be 0 or -1. Code that uses `prepared` as a size has to clamp
        // it first, as nextBlockSize does.
        prepared = random.chance (0.03) ? random.intIn (-1, 0) : random.pick (blockSizes);

        if (releaseFirst)
        {
            // The layout changes only between releaseResources and the next prepareToPlay. Without
            // `releaseFirst` the instance is prepared again on top of its current preparation,
            // with the same channels.
            processor.releaseResources();
            channels = random.chance (0.5) ? 1 : 2;
            ASSERT_TRUE (processor.setBusesLayout (layoutWithChannels (channels)));
        }

        // The base class stores the rate and block size here, so getSampleRate and getBlockSize
        // already agree with the arguments when prepareToPlay runs.
        processor.setRateAndBufferSizeDetails (rate, prepared);
        processor.prepareToPlay (rate, prepared);
        note ("prepare " + std::to_string (channels) + " ch at " + std::to_string (rate) + " Hz, max " + std::to_string (prepared));
    }

    // Draws a size between 0 and kMaxHostBlock without regard to what was announced, so blocks
    // longer than `prepared` are common. Small blocks are favoured: about 35 in 100 have at most
    // 64 samples, about 10 in 100 more than 4096.
    int nextBlockSize()
    {
        const int r = random.intIn (0, 99);
        // Sizes at the edges. With `prepared` at 512 the choice is 0, 1, 512, 513 or 8192. With -1
        // both clamped entries become 0, and with 8192 the one-more entry is held at 8192 so that
        // it still fits the buffer.
        if (r < 5)
            return random.pick ({ 0, 1, juce::jmax (0, prepared), juce::jlimit (0, kMaxHostBlock, prepared + 1), kMaxHostBlock });
        if (r < 40)
            return random.intIn (0, 64);
        if (r < 70)
            return random.intIn (65, 1024);
        if (r < 90)
            return random.intIn (1025, 4096);
        return random.intIn (4097, kMaxHostBlock);
    }

    // The message thread's share of a round: MIDI settings, learns, timers, programs, state.
    void messageThreadWork()
    {
        if (random.chance (0.05))
        {
            // Channel 0 stands for OMNI; 1 to 16 are single channels.
            processor.midiSettings().setChannel (random.intIn (0, 16));
            processor.midiSettings().setProgramChangePicksPresets (random.chance (0.7));
        }
        if (random.chance (0.03))
        {
            // Unknown targets (past the parameters, past the actions) are part of the draw.
            const int target = random.chance (0.8) ? random.intIn (0, zelk::tornavel::kNumHostParams)
                                                   : zelk::tornavel::firstMidiAction + random.intIn (0, zelk::tornavel::kNumMidiActions);
            processor.midiLinks().startLearn (target);
            note ("learn " + std::to_string (target));
        }
        // Called directly, since the run never pumps a message loop. It falls between two blocks,
        // at a point the seed decides.
        if (random.chance (0.3))
            processor.timerCallback();

        if (random.chance (0.02))
        {
            // Reaches three below the first program and past the last one, so setCurrentProgram
            // also meets indices that name no program.
            const int program = random.intIn (-3, processor.getNumPrograms() + 3);
            note ("program " + std::to_string (program));
            processor.setCurrentProgram (program);
        }
        if (random.chance (0.05))
        {
            lastSaved.reset();
            processor.getStateInformation (lastSaved);
            note ("state saved, " + std::to_string (lastSaved.getSize()) + " bytes");
        }
        if (random.chance (0.05))
        {
            // `lastSaved` may be many rounds old, so a load can also throw the processor back to
            // much earlier settings.
            const auto block = damagedState (random, lastSaved);
            note ("state loaded, " + std::to_string (block.getSize()) + " bytes");
            processor.setStateInformation (block.getData(), (int) block.getSize());
            // Checked straight after the load, before automation, the pad or MIDI can write over a
            // bad value the state brought in.
            const auto bad = findBadParameters (processor);
            ASSERT_TRUE (bad.empty()) << "after a state load: " << bad << log();
        }
        if (random.chance (0.1))
        {
            // VAIVEN on most of the time, in either mode, so engine B and the crossfade get
            // their share of every kind of block.
            auto& parameters = processor.getParameters();
            parameters[zelk::tornavel::idx::vaivenFirst]->setValueNotifyingHost (random.chance (0.8) ? 1.0f : 0.0f);
            parameters[zelk::tornavel::idx::vaivenFirst + 8]->setValueNotifyingHost (random.chance (0.5) ? 1.0f : 0.0f);
            note ("VAIVEN switched");
        }
        // The chance is drawn first, so it uses up one random number whether or not shores have
        // been stored yet.
        if (random.chance (0.1) && shoresStored)
        {
            // The same shores again with one value moved, as the shore strip republishes them.
            auto shores = processor.storedShores();
            // Only slots that hold a shore are touched, and only values before VAIVEN's own block
            // of parameters. Slot 0 is left alone, as it is wherever this file fills shores.
            for (size_t s = 1; s < shores.size(); ++s)
                if (shores[s].has_value())
                    shores[s]->values[(size_t) random.intIn (0, zelk::tornavel::idx::vaivenFirst - 1)] = random.unit();
            note ("shores republished");
            processor.setShores (shores);
        }
        if (random.chance (0.03))
        {
            // Shores from the factory list, made up, empty, or holding numbers that are not.
            const auto& presets = zelk::tornavel::factoryPresets();
            ZelkTornavelProcessor::ShoreArray shores;
            for (size_t s = 1; s < shores.size(); ++s)
            {
                // Skipping leaves the slot without a value, so the array may have gaps in any
                // position from 1 on.
                if (random.chance (0.3))
                    continue;
                ZelkTornavelProcessor::Shore shore;
                const auto& row = presets[(size_t) random.intIn (0, (int) presets.size() - 1)];
                std::copy (std::begin (row.values), std::end (row.values), shore.values.begin());
                // The countdown tests after decrementing: a draw of 3 writes three values, and 0
                // writes none. The same index may be hit twice. Here the whole table is in reach,
                // VAIVEN's values included.
                for (int k = random.chance (0.3) ? random.intIn (1, 8) : 0; --k >= 0;)
                    shore.values[(size_t) random.intIn (0, zelk::tornavel::kNumTableParams - 1)]
                        = random.pick ({ std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0e30f, 1.0e30f });
                shores[s] = shore;
            }
            note ("shores");
            // Set once and never cleared. It opens the republishing branch above, which reads back
            // whatever the processor stores at that time.
            shoresStored = true;
            if (random.chance (0.5))
                processor.setShores (shores);
            else
                processor.changeShores (shores, "SHORES");
        }
        padWork();
        if (random.chance (0.01))
        {
            processor.setNonRealtime (! processor.isNonRealtime());
            note (processor.isNonRealtime() ? "offline" : "realtime");
        }
        if (random.chance (0.01))
        {
            // Comes without a new prepare, so the next block runs at the rate and size already
            // announced.
            processor.reset();
            note ("reset");
        }
    }

    // The pad: its settings changed as a user and a loaded state would, DRIVE switched back on
    // whenever a load or a user turned it off, and a tick of its timer most rounds.
    void padWork()
    {
        auto& pad = processor.pad();
        // Shapes and rates below zero, and sizes of 5.0 and -1.0, are among the draws. Whatever
        // they lead to is judged by the finiteness check at the end of this method.
        if (random.chance (0.03))
            pad.setPadProperty ("shape", random.intIn (-1, 7));
        if (random.chance (0.03))
            pad.setPadProperty ("rate", random.intIn (-2, 8));
        if (random.chance (0.02))
            pad.setPadProperty ("size", random.pick ({ 0.0, 0.1, 0.7, 1.0, 5.0, -1.0 }));
        if (random.chance (0.02))
            pad.applyTemplate (pad.builtInTemplates()[(size_t) random.intIn (0, (int) pad.builtInTemplates().size() - 1)], true);
        if (random.chance (0.02))
            pad.setPadProperty ("on", random.chance (0.8));
        if (random.chance (0.02))
        {
            // A whole touch within one round: hand on, touch begun, X moved, one tick while held,
            // then hand off and touch ended. Both calls are paired here, so no touch is still open
            // when the next block is processed.
            pad.handOnPad (true);
            pad.beginTouch();
            processor.getParameters()[zelk::tornavel::idx::padX]->setValueNotifyingHost (random.unit());
            pad.timerCallback();
            pad.handOnPad (false);
            pad.endTouch();
            note ("a hand on the pad");
        }
        // Tried at even odds each round, so DRIVE also stays off for a few blocks now and then.
        if (! pad.isDriveOn() && random.chance (0.5))
            pad.setDrive (true);
        if (random.chance (0.7))
        {
            // Usually a tick of 16 ms; about 1 in 20 jumps by up to two seconds, like a message
            // thread that was held up. The clock never runs backwards, and it stands still in
            // rounds without a tick.
            padClockMs += random.chance (0.05) ? random.realIn (0.0, 2000.0) : 16.0;
            pad.timerCallback();
        }
        // Runs every round, even without a tick, so a bad value written by a template or a touch
        // is caught too.
        for (auto* target : pad.candidates())
            ASSERT_TRUE (std::isfinite (target->getValue())) << "pad target " << target->getParameterID() << log();
    }

    // Prepares all the input first, counts allocations around the processing call alone, then
    // checks the results. The order matters: building MIDI, the buffer view or the failure text
    // inside the counted scope would be charged to the audio thread.
    void processOneBlock (int round)
    {
        const int n = nextBlockSize();

        // Gives about 30 blocks in 100 the first kind of automation, 42 the second and 28 none.
        if (random.chance (0.3))
            automateParameters (random, processor, true);
        else if (random.chance (0.6))
            automateParameters (random, processor, false);

        // Most hosts reuse one MIDI buffer; some hand over a fresh one every block.
        juce::MidiBuffer freshMidi;
        auto& midi = random.chance (0.1) ? freshMidi : hostMidi;
        // Needed for the reused buffer: a bypassed block returns before the check that MIDI was
        // consumed, so events may be left from it.
        midi.clear();
        addRandomMidi (random, midi, n);

        // Set anew for each block, so a missing play head lasts for one block. The transport below
        // still advances meanwhile.
        processor.setPlayHead (random.chance (0.02) ? nullptr : &playHead);
        transport.next (random, playHead, n, rate);
        fillInput (random, buffer, n);

        // A view, not a copy: processing writes straight into `buffer`. In mono only the first of
        // its two channels is passed on.
        juce::AudioBuffer<float> hostBlock (buffer.getArrayOfWritePointers(), channels, n);
        // Kept for checkMorph, which needs the size to tell whether engine B could take this
        // block.
        lastBlockSize = n;
        const bool bypassed = random.chance (0.02);
        std::size_t allocations = 0;
        {
            ScopedAllocationCount count;
            if (bypassed)
                processor.processBlockBypassed (hostBlock, midi);
            else
                processor.processBlock (hostBlock, midi);
            // Read while the counter is still alive, before the strings below allocate.
            allocations = count.count();
        }

        const auto where = "round " + std::to_string (round) + ", block of " + std::to_string (n)
                           + (bypassed ? " (bypassed)" : "");
        if (allocationCountingAvailable())
        {
            ASSERT_EQ (allocations, 0u) << "the audio thread allocated in " << where << log();
        }
        // Bypassed blocks are held to the allocation rule only. They also do not count towards
        // `morphedBlocks`.
        if (bypassed)
            return;

        const auto badSample = findBadSample (hostBlock, channels, n);
        ASSERT_TRUE (badSample.empty()) << badSample << " in " << where << log();
        ASSERT_TRUE (midi.isEmpty()) << "MIDI left in the buffer in " << where << log();
        const auto badPublished = findBadPublishedValue (processor);
        ASSERT_TRUE (badPublished.empty()) << badPublished << " not finite after " << where << log();
        ASSERT_NO_FATAL_FAILURE (checkMorph (where));
    }

    // With VAIVEN on, engine B renders every block that fits its copy of the input, the shores
    // the message thread published last are the ones heard, and the weights stay weights.
    void checkMorph (const std::string& where)
    {
        auto& p = processor;
        const auto& engines = p.engines();
        const bool on = engines.valuesOfA()[zelk::tornavel::idx::vaivenFirst] >= 0.5f;
        // If preparedSamples() is 512, a block of 513 does not fit and engine B has to be idle
        // even with VAIVEN on.
        const bool fits = channels <= engines.preparedChannels() && lastBlockSize <= engines.preparedSamples();
        // An equality, so it fails both ways: engine B idle when it should render, and active when
        // it should not.
        ASSERT_EQ (engines.engineBActive(), on && fits) << where << log();
        const float crossfade = engines.crossfadeWeight();
        ASSERT_TRUE (crossfade >= 0.0f && crossfade <= 1.0f) << "crossfade " << crossfade << " after " << where << log();
        for (const float shown : { p.heard().ferry(), p.heard().puck (0), p.heard().puck (1) })
            ASSERT_TRUE (shown >= 0.0f && shown <= 1.0f) << "ferry or puck " << shown << " after " << where << log();
        if (on)
        {
            ++morphedBlocks;
            // The two versions can be compared exactly because publishing and processing take
            // turns on one thread here; nothing can be published between the block and this check.
            ASSERT_EQ (p.vaiven().audioLanes().version, p.vaiven().publishedLanes().version) << where << log();
        }
    }

    // Keeps the last 12 actions; a thirteenth drops the oldest.
    void note (std::string text)
    {
        recent.push_back (std::move (text));
        if (recent.size() > 12)
            recent.pop_front();
    }

    // Streamed into assertions, whose messages are built only on failure, so passing rounds do not
    // pay for it.
    std::string log() const
    {
        std::ostringstream out;
        out << "\nlast host actions:";
        for (const auto& line : recent)
            out << "\n  " << line;
        return out.str();
    }

    HostRandom random;
    ZelkTornavelProcessor processor;
    ScriptedPlayHead playHead;
    TransportScript transport;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer hostMidi;
    juce::MemoryBlock lastSaved;
    std::deque<std::string> recent;
    // Changed only with a layout change: by the test before the first prepare, then by prepare
    // with `releaseFirst`. It must match the processor's layout, as the block view is built from
    // it.
    int channels = 2;
    double rate = 48000.0;
    int prepared = 512;
    double padClockMs = 1000.0;
    bool shoresStored = false;
    int lastBlockSize = 0;
    int morphedBlocks = 0;
};

class Torture : public ::testing::TestWithParam<std::uint32_t>
{
};

// Each round processes a block first and does the message thread's work after it, so a change made
// in one round is first heard in the next. At the end the surviving state makes a round trip
// through save and load.
TEST_P (Torture, SurvivesEverythingAHostDoes)
{
    const auto seed = GetParam();
    SCOPED_TRACE ("seed " + std::to_string (seed));
    TortureHost host (seed);

    // Odd seeds start in stereo, even ones in mono. The layout is set here because prepare (false)
    // leaves it alone.
    host.channels = seed % 2 == 0 ? 1 : 2;
    ASSERT_TRUE (host.processor.setBusesLayout (layoutWithChannels (host.channels)));
    ASSERT_NO_FATAL_FAILURE (host.prepare (false));

    for (int round = 0; round < kRoundsPerSeed; ++round)
    {
        if (host.random.chance (0.02))
        {
            ASSERT_NO_FATAL_FAILURE (host.prepare (true));
        }
        else if (host.random.chance (0.01))
        {
            ASSERT_NO_FATAL_FAILURE (host.prepare (false));
        }

        ASSERT_NO_FATAL_FAILURE (host.processOneBlock (round));
        ASSERT_NO_FATAL_FAILURE (host.messageThreadWork());
    }
    // At least 121 of the 600 blocks must have had VAIVEN on; otherwise the checks on engine B
    // would have passed with little to look at.
    EXPECT_GT (host.morphedBlocks, kRoundsPerSeed / 5) << "VAIVEN was on too seldom to be tried";

    // What survived the run still saves and loads to the same values.
    juce::MemoryBlock saved;
    host.processor.getStateInformation (saved);
    std::vector<float> before;
    // Both sides of the comparison go through legalValue, so values are compared in their legal
    // form and not as raw floats.
    for (auto* parameter : host.processor.getParameters())
        before.push_back (legalValue (*parameter, parameter->getValue()));

    host.processor.setStateInformation (saved.getData(), (int) saved.getSize());
    const auto& parameters = host.processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        EXPECT_NEAR (legalValue (*parameters[i], parameters[i]->getValue()), before[(size_t) i], 1.0e-6f) << parameters[i]->getName (64);
}

// The upper end is exclusive: seeds 1 to 8, each a test of its own with a fresh instance.
INSTANTIATE_TEST_SUITE_P (Seeds, Torture, ::testing::Range<std::uint32_t> (1u, 9u));

//==============================================================================
// Extremes that a random run reaches only rarely, each with every module, VAIVEN and the three
// LFOs switched on: the smallest and largest rates, blocks far larger than announced, and
// announcements of nothing at all.
struct ExtremeCase
{
    int channels;
    double rate;
    // The maximum announced to prepareToPlay. `block` is the size really sent, and may be far
    // larger.
    int prepared;
    int block;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ExtremeCase. Without it a failing case is printed as raw bytes.
void PrintTo (const ExtremeCase& c, std::ostream* out)
{
    *out << c.channels << " ch, " << c.rate << " Hz, prepared " << c.prepared << ", block " << c.block;
}

class Extremes : public ::testing::TestWithParam<ExtremeCase>
{
};

// Relies on a row's place in the table being the parameter's index in the processor. Values are
// normalised, so 1.0 is the top of a range.
void switchEverythingOn (juce::AudioProcessor& processor)
{
    const auto& specs = zelk::tornavel::paramSpecs();
    auto& parameters = processor.getParameters();
    for (int i = 0; i < zelk::tornavel::kNumTableParams; ++i)
        if (specs[(size_t) i].kind == zelk::tornavel::kindBool)
            parameters[i]->setValueNotifyingHost (1.0f);

    // Hot settings: full resonance, loudest output, fastest steps and LFOs.
    for (int lfo = 0; lfo < 3; ++lfo)
    {
        parameters[lfoFirst + lfoRowsPerLfo * lfo + 2]->setValueNotifyingHost (0.0f); // fastest rate
        parameters[lfoFirst + lfoRowsPerLfo * lfo + 4]->setValueNotifyingHost (1.0f); // full depth
    }
    parameters[zelk::tornavel::idx::bite]->setValueNotifyingHost (1.0f);
    parameters[zelk::tornavel::idx::sharp]->setValueNotifyingHost (1.0f);
    parameters[zelk::tornavel::idx::rate]->setValueNotifyingHost (0.0f);
    parameters[zelk::tornavel::idx::mixerLast]->setValueNotifyingHost (1.0f); // OUT +12 dB
    parameters[zelk::tornavel::idx::vaivenFirst + 3]->setValueNotifyingHost (1.0f); // TIDE on
}

TEST_P (Extremes, StayFiniteQuietAndAllocationFree)
{
    const auto c = GetParam();
    SCOPED_TRACE (std::to_string (c.channels) + " ch, " + std::to_string (c.rate) + " Hz, prepared "
                  + std::to_string (c.prepared) + ", block " + std::to_string (c.block));

    // A fixed seed: each case gets the same sequence of draws on every run.
    HostRandom random (7);
    ZelkTornavelProcessor processor;
    ASSERT_TRUE (processor.setBusesLayout (layoutWithChannels (c.channels)));
    ScriptedPlayHead playHead;
    TransportScript transport;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (c.rate, c.prepared);

    // Seven factory shores, KNIFE and GLASS, so engine B renders sounds of its own.
    const auto& presets = zelk::tornavel::factoryPresets();
    ZelkTornavelProcessor::ShoreArray shores;
    for (size_t s = 1; s < shores.size(); ++s)
    {
        ZelkTornavelProcessor::Shore shore;
        // Steps through the list 31 rows at a time, so slot 1 gets row 31 and slot 2 row 62; the
        // remainder keeps the index inside the list.
        const auto& row = presets[(s * 31) % presets.size()];
        std::copy (std::begin (row.values), std::end (row.values), shore.values.begin());
        shores[s] = shore;
    }
    processor.setShores (shores);

    // Both engines run on the same instance without a new prepare, so the second starts from
    // whatever the first left ringing.
    for (int engine = 0; engine < 2; ++engine)
    {
        switchEverythingOn (processor);
        // Has to follow switchEverythingOn, which sets every bool in the table to 1 and could
        // otherwise overwrite these choices.
        processor.getParameters()[zelk::tornavel::idx::engine]->setValueNotifyingHost ((float) engine);
        processor.getParameters()[zelk::tornavel::idx::vaivenFirst + 8]->setValueNotifyingHost ((float) engine); // PAD with GLASS

        // At least one sample is allocated even for a block of 0, so the channel pointers are
        // real. The view handed to the processor still has length 0.
        juce::AudioBuffer<float> buffer (c.channels, juce::jmax (1, c.block));
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        for (int round = 0; round < 24; ++round)
        {
            transport.next (random, playHead, c.block, c.rate);
            fillInput (random, buffer, c.block);
            // Adds to the one buffer shared by all 24 rounds, which is not cleared here: events a
            // block left behind would be sent again.
            addRandomMidi (random, midi, c.block);
            juce::AudioBuffer<float> hostBlock (buffer.getArrayOfWritePointers(), c.channels, c.block);

            std::size_t allocations = 0;
            {
                ScopedAllocationCount count;
                processor.processBlock (hostBlock, midi);
                allocations = count.count();
            }
            if (allocationCountingAvailable())
            {
                ASSERT_EQ (allocations, 0u) << "round " << round;
            }
            const auto bad = findBadSample (hostBlock, c.channels, c.block);
            ASSERT_TRUE (bad.empty()) << bad << ", engine " << engine << ", round " << round;
        }
    }
    // `playHead` is declared after `processor` and goes first, so the pointer is taken back before
    // either is destroyed.
    processor.setPlayHead (nullptr);
}

// The second case sends blocks 8192 times the announced size. Two cases announce a rate and size
// of zero or less, and one sends empty blocks to a normally prepared instance.
INSTANTIATE_TEST_SUITE_P (Hosts, Extremes,
                          ::testing::Values (ExtremeCase { 2, 8000.0, 8192, 8192 },
                                             ExtremeCase { 1, 8000.0, 1, 8192 },
                                             ExtremeCase { 2, 384000.0, 16, 8192 },
                                             ExtremeCase { 1, 384000.0, 8192, 8192 },
                                             ExtremeCase { 2, 44100.0, 64, 8192 },
                                             ExtremeCase { 2, 0.0, 0, 1000 },
                                             ExtremeCase { 1, -44100.0, -1, 64 },
                                             ExtremeCase { 2, 96000.0, 512, 0 },
                                             ExtremeCase { 2, 192000.0, 512, 1 }));
} // namespace
