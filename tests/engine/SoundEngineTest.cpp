/*
 * Drives a SoundEngine directly, one buffer at a time, and checks the samples it writes back as
 * well as what it reports through copyDisplay, isRunning and getClockBeats. Values supplies a
 * default parameter table that a test edits by index, host and ownClock describe the transport,
 * and constant and renderBlocks supply the audio. The engine keeps its clock, meters and filter
 * memories from one render to the next, so the order of calls within a test is part of what is
 * checked. An engine that renders has been reset first or is a copy of one that was.
 */
#include "engine/SoundEngine.h"
#include "model/ParamTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <cstring>
#include <limits>

using namespace zelk::tornavel;

namespace
{
constexpr double kRate = 48000.0;

struct Values
{
    float v[kNumTableParams] {};
    Values() { defaultValues (v); }
};

// The position counts quarter notes. The result is a snapshot: nothing moves ppq on, so a test
// that wants the song to advance has to pass a new value with each render.
TransportInfo host (bool playing, double ppq = 0.0, double bpm = 120.0)
{
    TransportInfo t;
    t.fromHost = true;
    t.playing = playing;
    t.ppq = ppq;
    t.bpm = bpm;
    return t;
}

// The remaining fields keep the defaults of TransportInfo. With this transport the input level
// decides whether the clock runs, so the level given to renderBlocks matters as much as the block
// count.
TransportInfo ownClock()
{
    TransportInfo t;
    t.fromHost = false;
    return t;
}

// JUCE leaves the samples of a new buffer undefined, so every channel has to be filled. Taking the
// write pointers also drops the buffer's cleared flag, which means a level of 0 gives zeros that
// are not marked as cleared.
juce::AudioBuffer<float> constant (int channels, int samples, float level)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), level, samples);
    return buffer;
}

// Each block gets the same TransportInfo, so under a playing host every block starts at the same
// song position, while the engine's own clock counts on from block to block. The buffer is made
// anew each time because render overwrites it with its output.
void renderBlocks (SoundEngine& engine, const Values& values, const TransportInfo& t, float level, int blocks)
{
    for (int b = 0; b < blocks; ++b)
    {
        auto buffer = constant (2, SoundEngine::kSubBlock, level);
        engine.render (values.v, buffer, t);
    }
}

// Compares bit patterns, which is stricter than comparing fields: padding bytes would count if
// there are some, and 0.0 differs from -0.0. It relies on the struct being trivially copyable,
// which the layout test below checks.
bool sameBytes (const EngineDisplay& a, const EngineDisplay& b)
{
    return std::memcmp (&a, &b, sizeof (EngineDisplay)) == 0;
}
} // namespace

// Two snapshots of 96 bytes fill bytes 0 to 191, so lanePos starts at 192, and glowMode at 348
// leaves four bytes up to the total of 352. Adding, resizing or reordering a field breaks one of
// these numbers, and code that reads the struct by offset has to change along with it.
TEST (SoundEngine, DisplayLayoutIs352BytesInTheOrderTheEditorReads)
{
    EXPECT_EQ (sizeof (EngineDisplay), 352u);
    EXPECT_TRUE (std::is_trivially_copyable_v<EngineDisplay>);
    EXPECT_EQ (sizeof (FilterSnapshot), 96u);
    EXPECT_EQ (offsetof (EngineDisplay, voice2), 96u);
    EXPECT_EQ (offsetof (EngineDisplay, lanePos), 192u);
    EXPECT_EQ (offsetof (EngineDisplay, stepIndex), 248u);
    EXPECT_EQ (offsetof (EngineDisplay, running), 320u);
    EXPECT_EQ (offsetof (EngineDisplay, bpm), 328u);
    EXPECT_EQ (offsetof (EngineDisplay, peak), 336u);
    EXPECT_EQ (offsetof (EngineDisplay, glowMode), 348u);
}

TEST (SoundEngine, DisplayCarriesWhatTheSceneGlowsWith)
{
    SoundEngine engine;
    engine.reset (kRate);
    const auto rest = engine.copyDisplay();
    EXPECT_EQ (rest.peak, 0.0f);
    EXPECT_EQ (rest.glowMode, 0);

    // One engine runs through all three settings without a reset, so glowMode has to follow the
    // parameter table from render to render.
    for (int stone = 0; stone < 3; ++stone)
    {
        Values values;
        values.v[idx::stone] = (float) stone;
        renderBlocks (engine, values, host (true), 0.5f, 8);
        const auto d = engine.copyDisplay();
        EXPECT_EQ (d.glowMode, stone);
        EXPECT_GT (d.peak, 0.0f);
        EXPECT_TRUE (std::isfinite (d.peak));
        for (float unit : { d.glowDrive, d.glowCurve })
        {
            EXPECT_GE (unit, 0.0f);
            EXPECT_LE (unit, 1.0f);
        }
        EXPECT_EQ (d.glowCurve, std::clamp (d.resonance, 0.0f, 1.0f));
    }
}

TEST (SoundEngine, ConstructedDisplayShowsAFlatFilterAndRestingLanes)
{
    // No reset here: these are the values a reader gets before the engine has been prepared or has
    // rendered anything.
    SoundEngine engine;
    const auto d = engine.copyDisplay();
    for (const auto& snap : { d.voice1, d.voice2 })
    {
        EXPECT_EQ (snap.inUse, 0);
        EXPECT_EQ (snap.cutoffHz, 1000.0f);
        EXPECT_EQ (snap.damping, 1.0f);
        // Only the sum is pinned, so this line accepts any split of the three weights that adds up
        // to exactly 3.
        EXPECT_EQ (snap.knifeLow + snap.knifeBand + snap.knifeHigh, 3.0f);
        EXPECT_EQ (snap.stages, 1);
        EXPECT_EQ (snap.keepHz, 20.0f);
        EXPECT_EQ (snap.glassLow, 1.0f);
        EXPECT_EQ (snap.glassBoost, 1.0f);
    }
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ (d.laneLength[lane], 16);
    EXPECT_EQ (d.chopGain, 1.0f);
    EXPECT_EQ (d.bpm, 120.0);
    EXPECT_EQ (d.running, 0);
    EXPECT_EQ (engine.getSampleRate(), 48000.0);
}

TEST (SoundEngine, EmptyBuffersChangeNothingAndPublishNothing)
{
    SoundEngine engine;
    engine.reset (kRate);
    Values values;
    const auto before = engine.copyDisplay();

    juce::AudioBuffer<float> noSamples (2, 0);
    // The transport says playing at beat 8. If render took over the transport before it looked at
    // the buffer size, isRunning and the clock below would show it.
    engine.render (values.v, noSamples, host (true, 8.0));
    juce::AudioBuffer<float> noChannels (0, 64);
    engine.render (values.v, noChannels, host (true, 8.0));

    EXPECT_TRUE (sameBytes (before, engine.copyDisplay()));
    EXPECT_FALSE (engine.isRunning());
    EXPECT_EQ (engine.getClockBeats(), 0.0);
}

TEST (SoundEngine, ResetFallsBackTo48kAndKeepsTheOwnClock)
{
    SoundEngine engine;
    // NaN needs its own case because every ordered comparison with it is false, so a test such as
    // rate <= 0 would let it through.
    for (const double bad : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN() })
    {
        engine.reset (bad);
        EXPECT_EQ (engine.getSampleRate(), 48000.0);
    }

    engine.reset (96000.0);
    Values values;
    renderBlocks (engine, values, ownClock(), 0.5f, 10);
    const double beats = engine.getClockBeats();
    EXPECT_GT (beats, 0.0);

    // The beat count is compared exactly: reset stops the clock and forgets the current step, but
    // must leave the counted beats untouched, even when the sample rate changes.
    engine.reset (44100.0);
    EXPECT_EQ (engine.getSampleRate(), 44100.0);
    EXPECT_EQ (engine.getClockBeats(), beats);
    EXPECT_FALSE (engine.isRunning());
    EXPECT_EQ (engine.getSequencer().currentStep(), StepSequencer::kNoStep);
}

TEST (SoundEngine, HostStoppedSitsOnStepZeroWithTheGateOpen)
{
    SoundEngine engine;
    engine.reset (kRate);
    Values values;
    values.v[idx::strikeOn] = 1.0f;

    // Beat 17.3 would be step 69 at 1/16 steps (17.3 / 0.25 = 69.2), so step 0 shows that the
    // position of a stopped host is not used.
    renderBlocks (engine, values, host (false, 17.3), 0.5f, 20);
    const auto d = engine.copyDisplay();
    EXPECT_EQ (d.running, 0);
    EXPECT_EQ (d.stepIndex, 0);
    EXPECT_EQ (d.lanePos[0], 0);
    EXPECT_EQ (d.chopGain, 1.0f);
    EXPECT_EQ (d.stepPhase, 0.0f);
    EXPECT_EQ (engine.getClockBeats(), 0.0);
}

TEST (SoundEngine, HostClockFollowsTheSongPosition)
{
    SoundEngine engine;
    engine.reset (kRate);
    Values values; // 1/16 steps

    juce::AudioBuffer<float> buffer = constant (2, 64, 0.1f);
    engine.render (values.v, buffer, host (true, 3.3, 90.0));
    const auto d = engine.copyDisplay();
    EXPECT_EQ (d.running, 1);
    EXPECT_EQ (d.bpm, 90.0);
    EXPECT_EQ (d.stepIndex, 13);        // 3.3 beats / 0.25
    EXPECT_EQ (d.lanePos[0], 13);
    // After a render the clock stands at the end of the block: 3.3 + 64 x 1.5 / 48000 = 3.302
    // beats. The published phase belongs to that same point, (3.302 - 3.25) / 0.25 = 0.208, not to
    // the start of the block.
    EXPECT_DOUBLE_EQ (engine.getClockBeats(), 3.3 + 64 * 90.0 / 60.0 / kRate);
    EXPECT_NEAR (d.stepPhase, (engine.getClockBeats() - 3.25) / 0.25, 1.0e-5);

    // A host tempo of 0 or less runs the clock at 120.
    engine.render (values.v, buffer, host (true, 3.3, 0.0));
    EXPECT_EQ (engine.copyDisplay().bpm, 120.0);
}

TEST (SoundEngine, OwnClockStartsOnSoundAndStopsTwoSecondsAfterIt)
{
    SoundEngine engine;
    engine.reset (kRate);
    Values values;

    renderBlocks (engine, values, ownClock(), 0.0f, 50);
    EXPECT_FALSE (engine.isRunning());

    // Quiet but above 0.001 starts it, at beat 0.
    renderBlocks (engine, values, ownClock(), 0.002f, 1);
    EXPECT_TRUE (engine.isRunning());
    // The whole block in which the sound appears is counted, at 120 BPM or 2 beats per second: 128
    // / 48000 = 0.00267 beats.
    EXPECT_DOUBLE_EQ (engine.getClockBeats(), 64 * 2.0 / kRate);
    EXPECT_EQ (engine.copyDisplay().stepIndex, 0);

    // 2 s is 1500 sub-blocks of 64 samples at 48 kHz.
    renderBlocks (engine, values, ownClock(), 0.0009f, 1490);
    // 1490 blocks below the threshold are 1.987 s, just short of the limit. The 20 that follow
    // bring the count to 1510 and carry it past 1500.
    EXPECT_TRUE (engine.isRunning());
    renderBlocks (engine, values, ownClock(), 0.0f, 20);
    EXPECT_FALSE (engine.isRunning());
    EXPECT_EQ (engine.copyDisplay().running, 0);
    EXPECT_EQ (engine.copyDisplay().stepIndex, 0);

    // A new sound starts the clock from beat 0 again.
    renderBlocks (engine, values, ownClock(), -0.5f, 1);
    // The level was -0.5, so the threshold has to look at the magnitude and not at the signed
    // sample.
    EXPECT_TRUE (engine.isRunning());
    EXPECT_DOUBLE_EQ (engine.getClockBeats(), 64 * 2.0 / kRate);
}

TEST (SoundEngine, OwnClockTreatsAClearedBufferAsSilence)
{
    SoundEngine engine;
    engine.reset (kRate);
    Values values;
    juce::AudioBuffer<float> buffer (2, 64);
    // clear sets JUCE's cleared flag as well as zeroing the samples, a state that constant with
    // level 0 does not produce.
    buffer.clear();
    engine.render (values.v, buffer, ownClock());
    EXPECT_FALSE (engine.isRunning());
}

TEST (SoundEngine, RendersTheFirstTwoChannelsAndLeavesTheRest)
{
    SoundEngine engine;
    engine.reset (kRate);
    Values values;

    auto buffer = constant (3, 64, 0.25f);
    engine.render (values.v, buffer, host (true));
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (buffer.getSample (2, i), 0.25f);

    // 40 samples are less than one sub-block, so this covers a short block together with a single
    // channel.
    auto mono = constant (1, 40, 0.25f);
    engine.render (values.v, mono, host (true));
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE (std::isfinite (mono.getSample (0, i)));
}

TEST (SoundEngine, CopyIsAnIndependentTwin)
{
    SoundEngine a;
    a.reset (kRate);
    Values values;
    values.v[idx::pedalOn] = 1.0f;
    values.v[idx::direction] = 4.0f; // DRUNK: the walk carries history
    renderBlocks (a, values, host (true, 1.0), 0.3f, 37);

    SoundEngine b = a;
    auto bufferA = constant (2, 64, 0.2f);
    auto bufferB = constant (2, 64, 0.2f);
    // Both jump to beat 9 with the same history behind them. State missed by the copy, or shared
    // between the two so that the first render changed it for the second, would show up as a
    // difference in the samples.
    a.render (values.v, bufferA, host (true, 9.0));
    b.render (values.v, bufferB, host (true, 9.0));

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ (bufferA.getSample (ch, i), bufferB.getSample (ch, i));
    EXPECT_TRUE (sameBytes (a.copyDisplay(), b.copyDisplay()));
    EXPECT_EQ (a.getClockBeats(), b.getClockBeats());

    // Moving one leaves the other where it was.
    renderBlocks (b, values, host (true, 20.0), 0.2f, 3);
    EXPECT_NE (a.getClockBeats(), b.getClockBeats());
}

TEST (SoundEngine, DisplayReadsTheValuesAndTheMeters)
{
    SoundEngine engine;
    engine.reset (kRate);
    Values values;
    values.v[idx::edgeLength] = 80.0f;
    values.v[idx::biteLength] = 0.0f;
    values.v[idx::stone] = 2.0f;
    values.v[idx::fineMode] = 1.0f;
    values.v[idx::fineOn] = 1.0f;
    values.v[idx::spin] = 0.6f;
    values.v[idx::crush] = 0.4f;

    auto loud = constant (2, 64, 0.8f);
    engine.render (values.v, loud, host (true));
    auto d = engine.copyDisplay();
    // Lengths outside the range are clamped for the display: 80 becomes 64 and 0 becomes 1.
    EXPECT_EQ (d.laneLength[0], 64);
    EXPECT_EQ (d.laneLength[1], 1);
    EXPECT_EQ (d.stone, 2);
    EXPECT_EQ (d.fineMode, 1);
    EXPECT_EQ (d.voice1.inUse, 1);
    EXPECT_EQ (d.voice2.inUse, 1);
    EXPECT_EQ (d.spin, 0.0f); // SPARKS off
    EXPECT_EQ (d.crush, 0.0f);
    // The meter rises without smoothing, so a single sub-block is enough to show the full 0.8.
    EXPECT_FLOAT_EQ (d.inputLevel, 0.8f);

    // Meters fall by 0.85 per sub-block when nothing louder comes.
    values.v[idx::sparksOn] = 1.0f;
    values.v[idx::fineOn] = 0.0f;
    auto silent = constant (2, 64, 0.0f);
    // One buffer of 64 samples is one fall of the meter, 0.8 x 0.85 = 0.68. The spin and crush
    // values set earlier are still in the table and show now only because sparksOn is set.
    engine.render (values.v, silent, host (true));
    d = engine.copyDisplay();
    EXPECT_FLOAT_EQ (d.inputLevel, 0.8f * 0.85f);
    EXPECT_FLOAT_EQ (d.spin, 0.6f);
    EXPECT_FLOAT_EQ (d.crush, 0.4f);
    EXPECT_EQ (d.voice2.inUse, 0);
}

TEST (SoundEngine, NonFiniteStateSilencesOneSubBlockAndTheSoundCarriesOn)
{
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        for (const float engine : { 0.0f, 1.0f }) // KNIFE, GLASS
        {
            SoundEngine e;
            e.reset (kRate);
            Values values;
            values.v[idx::engine] = engine;
            renderBlocks (e, values, host (true, 2.6), 0.3f, 4);
            const auto before = e.copyDisplay();
            ASSERT_EQ (before.running, 1);

            // Handed straight to the engine (the audio callback would have replaced it by 0).
            auto broken = constant (2, 64, 0.3f);
            broken.setSample (0, 10, bad);
            broken.setSample (1, 10, bad);
            e.render (values.v, broken, host (true, 2.7));
            // hasBeenCleared is true only if nothing took a write pointer after the clear, so
            // clearing has to be the last thing render does to the buffer.
            EXPECT_TRUE (broken.hasBeenCleared());
            EXPECT_EQ (broken.getMagnitude (0, 0, 64), 0.0f);
            EXPECT_EQ (broken.getMagnitude (1, 0, 64), 0.0f);

            // Beats 2.6 and 2.7 both lie in step 10 at 1/16 steps (10.4 and 10.8), so the lanes
            // must read the same. Recovering from bad samples may not send the sequencer back to
            // its start.
            const auto after = e.copyDisplay();
            EXPECT_EQ (after.running, 1);
            for (int lane = 0; lane < 4; ++lane)
                EXPECT_EQ (after.lanePos[lane], before.lanePos[lane]);

            // The next sub-blocks sound again, finite.
            float loudest = 0.0f;
            for (int b = 0; b < 20; ++b)
            {
                // Flipping the sign on every block makes a square wave of 128 samples, 375 Hz, so
                // the loudness check does not depend on a constant level getting through the
                // filter.
                auto buffer = constant (2, 64, (b % 2) ? 0.3f : -0.3f);
                e.render (values.v, buffer, host (true, 2.8 + b * 0.01));
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 64; ++i)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
                loudest = std::max (loudest, buffer.getMagnitude (0, 64));
            }
            // The peak is taken over all 20 blocks, so single quiet ones are allowed, but an
            // engine that stayed silent after the bad block fails here.
            EXPECT_GT (loudest, 0.01f) << "engine " << engine;
        }
    }
}
