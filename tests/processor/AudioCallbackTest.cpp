/*
 * Drives the processor's audio callback with a scripted host and checks what it publishes
 * afterwards: tempo, position, clocks, LFO output, modulated values and the buffer itself. A test
 * sets up a play head and parameters, runs one or more blocks of repeatable noise through
 * processBlock, then reads the results from the processor's heard values, pad transport and
 * engines. Clock checks rest on one sum: beats = start + samples x bpm / 60 / rate, with 120 bpm
 * where the host gives no usable tempo. Parameters go in as plain values and are converted on the
 * way.
 */
#include "processor/LfoStage.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zelk::tornavel;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kLfo1On = idx::lfo (0, idx::lfoOn), kLfo1Wave = idx::lfo (0, idx::lfoWave),
              kLfo1Rate = idx::lfo (0, idx::lfoRate), kLfo1Target = idx::lfo (0, idx::lfoTarget),
              kLfo1Depth = idx::lfo (0, idx::lfoDepth);
constexpr int kTempo = idx::tempo;
// Plain values for setValue. Sixteen bars of 4/4 make 64 beats, which is the cycle length the
// clock probe counts on.
constexpr float kRampWave = 4.0f, kSquareWave = 2.0f, kSixteenBars = 11.0f;

// A play head whose position the test sets.
struct TestPlayHead : juce::AudioPlayHead
{
    // Empty until a test fills it, which is how a host that reports no position looks to the
    // processor.
    juce::Optional<PositionInfo> position;

    juce::Optional<PositionInfo> getPosition() const override { return position; }

    void play (double bpm, double ppq, bool playing = true, int numerator = 4, int denominator = 4)
    {
        // A fresh PositionInfo each time, so the fields not set below stay absent rather than
        // keeping values from an earlier call.
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (playing);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { numerator, denominator });
        position = info;
    }
};

void setValue (ZelkTornavelProcessor& p, int index, float plain)
{
    // setValueNotifyingHost takes the normalised 0 to 1 value, so the plain one has to go through
    // the parameter's own range first.
    p.parameter (index).setValueNotifyingHost (p.parameter (index).convertTo0to1 (plain));
}

// LFO 1 as a slow RAMP with no depth: its published output tells where the LFO clock stood at
// the start of the last sub-block (output = 2 x clock / 64 - 1 within the first cycle).
void useLfoAsClockProbe (ZelkTornavelProcessor& p)
{
    setValue (p, kLfo1On, 1.0f);
    setValue (p, kLfo1Wave, kRampWave);
    setValue (p, kLfo1Rate, kSixteenBars);
    setValue (p, kLfo1Depth, 0.0f);
}

double probedClock (const ZelkTornavelProcessor& p)
{
    // Inverts the ramp: an output of -0.6875 gives 0.3125 x 32 = beat 10. It is unambiguous only
    // for clocks from 0 up to 64, since the ramp starts over after that.
    return (p.heard().lfo (0) + 1.0) * 32.0;
}

juce::AudioBuffer<float> noise (int channels, int samples, float level = 0.25f)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    // The fixed seed makes every call yield the same sequence, so a failure repeats. The channels
    // are filled one after the other from it and therefore differ.
    juce::Random random (7);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, level * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

// A processor prepared at 48 kHz for blocks of up to 512 under a host's play head.
struct HostedProcessor
{
    HostedProcessor (double bpm, double ppq, bool playing = true)
    {
        head.play (bpm, ppq, playing);
        // The processor is handed the address of the member, not a copy, so later changes to head
        // reach the next block.
        p.setPlayHead (&head);
        p.prepareToPlay (kRate, 512);
    }

    // One block of noise, without MIDI.
    void renderNoise (int samples)
    {
        auto buffer = noise (2, samples);
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
    }

    // Declared before the processor so that it is destroyed after it: the processor holds a
    // pointer to this head.
    TestPlayHead head;
    ZelkTornavelProcessor p;
};
} // namespace

TEST (AudioCallback, BlockOf130RendersAs64And64And2WithPositionsPerSubBlock)
{
    HostedProcessor hosted (120.0, 10.0);
    auto& p = hosted.p;
    useLfoAsClockProbe (p);

    hosted.renderNoise (130);

    // At 120 bpm and 48 kHz one sample is 1/24000 beat, so 128 samples are about 0.00533 beats.
    // The probe gets a wider tolerance than the clocks below because its factor of 32 magnifies
    // the rounding of the LFO output.
    const double beatsPerSample = 120.0 / 60.0 / kRate;
    // The LFO ran last at the start of the third sub-block: sample 128.
    EXPECT_NEAR (probedClock (p), 10.0 + 128 * beatsPerSample, 1.0e-5);
    // The third sub-block's ppq is host position + 128 x tempo / 60 / rate, and it is 2 long.
    EXPECT_NEAR (p.engines().engineA().getClockBeats() - 2 * beatsPerSample, 10.0 + 128 * beatsPerSample, 1.0e-9);
    // The clock is read after the block, so it has passed all 130 samples, while the LFO output
    // still dates from sample 128.
    EXPECT_NEAR (p.lfoClockBeats(), 10.0 + 130 * beatsPerSample, 1.0e-9);
    EXPECT_EQ (p.engines().engineA().copyDisplay().running, 1);
}

TEST (AudioCallback, HostTempoOfZeroGivesEnginesZeroAndPositionsAdvanceAt120)
{
    HostedProcessor hosted (0.0, 4.0);
    auto& p = hosted.p;

    hosted.renderNoise (100);

    EXPECT_DOUBLE_EQ (p.pad().transport().bpm, 120.0);
    EXPECT_DOUBLE_EQ (p.engines().engineA().copyDisplay().bpm, 120.0);
    // 120 bpm is 2 beats per second, so the clock goes from 4 to about 4.00417. With the host's
    // own 0 it would have stayed at 4.
    EXPECT_NEAR (p.lfoClockBeats(), 4.0 + 100 * 2.0 / kRate, 1.0e-9);
}

TEST (AudioCallback, NonFiniteHostTempoAndPositionCountAsAbsent)
{
    HostedProcessor hosted (std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity());
    auto& p = hosted.p;

    hosted.renderNoise (64);

    EXPECT_DOUBLE_EQ (p.pad().transport().bpm, 120.0);
    EXPECT_DOUBLE_EQ (p.pad().transport().ppq, 0.0);
    // The head does say it is playing, but without a usable position that does not count.
    EXPECT_FALSE (p.pad().transport().playing);
    EXPECT_TRUE (std::isfinite (p.lfoClockBeats()));
    // The engine's clock still runs, from beat 0 at the fallback 120 bpm: 64 samples are about
    // 0.00267 beats.
    EXPECT_NEAR (p.engines().engineA().getClockBeats(), 64 * 2.0 / kRate, 1.0e-9);
}

TEST (AudioCallback, ZeroSampleBlockStillPublishesAndEmptiesMidi)
{
    ZelkTornavelProcessor p;
    p.prepareToPlay (kRate, 512);
    setValue (p, idx::edge, 2500.0f);

    juce::AudioBuffer<float> buffer (2, 0);
    juce::MidiBuffer midi;
    // A note that would start a voice if anything were rendered; the last check relies on it.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
    p.processBlock (buffer, midi);

    EXPECT_TRUE (midi.isEmpty());
    EXPECT_NE (p.heard().stamp(), 0u);
    EXPECT_FLOAT_EQ (p.heard().value (idx::edge), 2500.0f);
    EXPECT_EQ (p.engines().engineA().copyDisplay().voice1.inUse, 0); // nothing rendered
}

TEST (AudioCallback, NonFiniteInputGivesFiniteOutputAndMidiOutIsEmpty)
{
    ZelkTornavelProcessor p;
    p.prepareToPlay (kRate, 512);

    const float bad[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::signaling_NaN() };
    auto buffer = noise (2, 300);
    // The step of 7 is odd, so the channels alternate: sample 0 puts a quiet NaN in channel 0, 7
    // puts +infinity in channel 1, 14 puts -infinity in channel 0, 21 puts a signaling NaN in
    // channel 1, and 28 starts over.
    for (int i = 0; i < 300; i += 7)
        buffer.setSample (i % 2, i, bad[(i / 7) % 4]);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 3);
    // The buffer is not refilled, so each round processes the output of the one before. Only the
    // first sees the bad samples; the later ones would expose a non-finite value that had lodged
    // in the processor's state.
    for (int round = 0; round < 3; ++round)
    {
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << ch << " " << i;
        EXPECT_TRUE (midi.isEmpty());
    }
}

TEST (AudioCallback, InputHeardOnlyAboveItsThreshold)
{
    ZelkTornavelProcessor p;
    p.prepareToPlay (kRate, 512);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> quiet (2, 128);
    quiet.clear();
    // Just under the threshold, which these cases place between 0.9e-4 and 2.0e-4.
    quiet.setSample (1, 5, 0.9e-4f);
    p.processBlock (quiet, midi);
    EXPECT_FALSE (p.heard().inputIsHeard());

    juce::AudioBuffer<float> nan (2, 128);
    nan.clear();
    nan.setSample (0, 5, std::numeric_limits<float>::quiet_NaN());
    p.processBlock (nan, midi);
    EXPECT_FALSE (p.heard().inputIsHeard());

    juce::AudioBuffer<float> heard (2, 128);
    heard.clear();
    // Negative, in the second channel and past the first 64 samples: the check has to go by
    // magnitude and cover both channels and the whole block.
    heard.setSample (1, 100, -2.0e-4f);
    p.processBlock (heard, midi);
    EXPECT_TRUE (p.heard().inputIsHeard());
}

TEST (AudioCallback, StoppedHostHoldsTheLfosAndTheSteps)
{
    HostedProcessor hosted (128.0, 33.0, false);
    auto& p = hosted.p;
    useLfoAsClockProbe (p);
    // Unlike the host's 33, so the final check can tell a held clock from one that took over the
    // stopped host's position.
    p.setLfoClockBeats (5.0);

    juce::MidiBuffer midi;
    float firstOutput = 0.0f;
    for (int block = 0; block < 20; ++block)
    {
        auto buffer = noise (2, 256);
        p.processBlock (buffer, midi);
        if (block == 0)
            firstOutput = p.heard().lfo (0);
        // Compared exactly, because a held clock gives the same output each time. Running on, the
        // 20 blocks would cover about 0.23 beats at 128 bpm.
        EXPECT_EQ (p.heard().lfo (0), firstOutput);
        const auto display = p.engines().engineA().copyDisplay();
        EXPECT_EQ (display.running, 0);
        EXPECT_EQ (display.stepIndex, 0);
        EXPECT_EQ (display.chopGain, 1.0f);
    }
    EXPECT_DOUBLE_EQ (p.lfoClockBeats(), 5.0);
    EXPECT_FALSE (p.pad().transport().playing);
    EXPECT_DOUBLE_EQ (p.pad().transport().ppq, 33.0);
}

TEST (AudioCallback, PlayingHostWithoutPositionRestartsTheLfoClockEveryBlock)
{
    ZelkTornavelProcessor p;
    TestPlayHead head;
    // Only the playing flag is set: tempo and ppq stay absent, so the tempo falls back to 120.
    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (true);
    head.position = info;
    p.setPlayHead (&head);
    p.prepareToPlay (kRate, 512);

    juce::MidiBuffer midi;
    for (int block = 0; block < 3; ++block)
    {
        auto buffer = noise (2, 480);
        p.processBlock (buffer, midi);
        // The same 0.02 beats after each block; a clock that ran on would read 0.04 and then 0.06.
        EXPECT_NEAR (p.lfoClockBeats(), 480 * 2.0 / kRate, 1.0e-9);
    }
    EXPECT_FALSE (p.pad().transport().playing);
}

TEST (AudioCallback, LfoModulatesFromTheBaseValuesEverySubBlock)
{
    HostedProcessor hosted (120.0, 0.0);
    auto& p = hosted.p;

    // SQUARE is +1 in the first half of its cycle: EDGE rises by half its travel, once only.
    setValue (p, kLfo1On, 1.0f);
    setValue (p, kLfo1Wave, kSquareWave);
    setValue (p, kLfo1Rate, kSixteenBars);
    setValue (p, kLfo1Target, 0.0f); // EDGE
    setValue (p, kLfo1Depth, 1.0f);
    setValue (p, idx::edge, 1800.0f);

    juce::MidiBuffer midi;
    // 512 samples are eight sub-blocks. If each one modulated the result of the last, EDGE would
    // rise by half its travel eight times and end at the top of its range.
    auto buffer = noise (2, 512);
    p.processBlock (buffer, midi);

    auto* edge = &p.parameter (idx::edge);
    const float expected = edge->convertFrom0to1 (std::min (edge->convertTo0to1 (1800.0f) + 0.5f, 1.0f));
    EXPECT_NEAR (p.heard().value (idx::edge), expected, 1.0e-2f);
    // The parameter itself must stay put: modulation shows in the heard value only.
    EXPECT_FLOAT_EQ (p.rawValue (idx::edge), 1800.0f);
}

TEST (AudioCallback, StandaloneUsesTheTempoKnobAndTheEnginesOwnClock)
{
    // The wrapper type is read when a processor is constructed, so it is set just before and put
    // back right after, or processors made later would count as standalone too.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    ZelkTornavelProcessor p;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (p.wrapperType, juce::AudioProcessor::wrapperType_Standalone);

    TestPlayHead head;
    // Deliberately far from the knob's 150 bpm and from beat 0, so that using the play head by
    // mistake would show.
    head.play (90.0, 100.0);
    p.setPlayHead (&head);
    p.prepareToPlay (kRate, 512);
    setValue (p, kTempo, 150.0f);

    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        auto buffer = noise (2, 200);
        p.processBlock (buffer, midi);
    }

    // The tolerance allows for the knob value's trip through the normalised range and back.
    EXPECT_NEAR (p.pad().transport().bpm, 150.0, 1.0e-3);
    EXPECT_FALSE (p.pad().transport().playing);
    const auto display = p.engines().engineA().copyDisplay();
    EXPECT_NEAR (display.bpm, 150.0, 1.0e-3);
    EXPECT_EQ (display.running, 1);
    // The own clock started at beat 0 on the first sound, and the LFO clock follows it.
    EXPECT_NEAR (p.engines().engineA().getClockBeats(), 800 * 150.0 / 60.0 / kRate, 1.0e-6);
    EXPECT_DOUBLE_EQ (p.lfoClockBeats(), p.engines().engineA().getClockBeats());
}

TEST (AudioCallback, AllocatesNothingOnTheAudioThread)
{
    if (! zelk::test::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    HostedProcessor hosted (120.0, 3.0);
    auto& p = hosted.p;
    useLfoAsClockProbe (p);

    juce::MidiBuffer midi;
    // The processor was prepared for 512, so 4096 and 513 also check that a block larger than
    // announced needs no memory.
    for (const int size : { 1, 64, 500, 4096, 512 + 1 })
    {
        auto buffer = noise (2, size);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 0);
        // Counting starts only after the buffer and the MIDI event are made, since those may
        // allocate.
        zelk::test::ScopedAllocationCount count;
        p.processBlock (buffer, midi);
        EXPECT_EQ (count.count(), 0u) << "block of " << size;
    }
}

TEST (AudioCallback, PositionsFallBackTo48kWithoutAUsableSampleRate)
{
    // Before any prepareToPlay, and after one with a rate of 0, positions advance at 48 kHz.
    for (const bool prepared : { false, true })
    {
        // A new processor for each pass, so the unprepared case cannot affect the prepared one.
        ZelkTornavelProcessor p;
        TestPlayHead head;
        head.play (120.0, 2.0);
        p.setPlayHead (&head);
        if (prepared)
            p.prepareToPlay (0.0, 0);

        auto buffer = noise (2, 200);
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);

        // Both clocks end at about 2.00833; dividing by the rate of 0 would have left them
        // non-finite.
        EXPECT_NEAR (p.lfoClockBeats(), 2.0 + 200 * 2.0 / 48000.0, 1.0e-9) << prepared;
        EXPECT_NEAR (p.engines().engineA().getClockBeats(), 2.0 + 200 * 2.0 / 48000.0, 1.0e-9) << prepared;
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
    }
}

TEST (AudioCallback, OutputsWithoutAnInputAreSilenced)
{
    ZelkTornavelProcessor p;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (p.setBusesLayout (mono));
    p.prepareToPlay (kRate, 256);

    // A host that hands over a second channel anyway gets silence there.
    auto buffer = noise (2, 256);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 256), 0.0f);
    EXPECT_GT (buffer.getMagnitude (0, 0, 256), 0.0f);
}

TEST (AudioCallback, VaivenFollowsTheKnobsWhileOffAndEngineBRendersOnceItIsOn)
{
    ZelkTornavelProcessor p;
    p.prepareToPlay (kRate, 512);
    juce::MidiBuffer midi;

    setValue (p, idx::vaivenFirst + 1, 0.4f);  // VAIVÉN POSITION
    setValue (p, idx::vaivenFirst + 9, 0.7f);  // PAD X
    setValue (p, idx::vaivenFirst + 10, 0.2f); // PAD Y
    auto first = noise (2, 300);
    p.processBlock (first, midi);
    // The switch is still off here, yet the published ferry and puck already show the knobs.
    EXPECT_NEAR (p.heard().ferry(), 0.4f, 1.0e-6f);
    EXPECT_NEAR (p.heard().puck (0), 0.7f, 1.0e-6f);
    EXPECT_NEAR (p.heard().puck (1), 0.2f, 1.0e-6f);

    // On, engine B renders even without a stored shore (it then sounds as the knobs), and the
    // crossing starts from where the knob left the ferry: 0.4 of the way from A to B.
    setValue (p, idx::vaivenFirst, 1.0f);
    auto second = noise (2, 300);
    p.processBlock (second, midi);
    EXPECT_TRUE (p.engines().engineBActive());
    EXPECT_FLOAT_EQ (p.engines().crossfadeWeight(), 0.4f);

    setValue (p, idx::vaivenFirst, 0.0f);
    auto third = noise (2, 300);
    p.processBlock (third, midi);
    // Switching off takes engine B out within this very block.
    EXPECT_FALSE (p.engines().engineBActive());
    EXPECT_FLOAT_EQ (p.engines().crossfadeWeight(), 0.4f); // kept while engine B rests
}
