/*
 * Checks the LFO maths against known numbers, then the same LFOs inside a whole processor. Random
 * heights, waves and cycle lengths are called directly as functions. The other LFO tests build a
 * Rig, set parameters in plain units, run a block and read the result from heard(). Its play head
 * stands still until a test moves it, so each expected output follows from the song position
 * divided by the cycle length. The last test covers the mixing of two engines' buffers.
 */
#include "processor/EngineCrossfade.h"
#include "processor/LfoStage.h"
#include "processor/ZelkTornavelProcessor.h"

#include <gtest/gtest.h>

using namespace zelk::tornavel;

namespace
{
constexpr float kSine = 0, kTriangle = 1, kSquare = 2, kSaw = 3, kRamp = 4, kRandom = 5, kDrift = 6;
// Rates are places in the list of cycle lengths, not lengths: 7 gives 4 beats in 4/4, and 11 gives
// 48 beats in 3/4.
constexpr float kQuarter = 5, kOneBar = 7, kSixteenBars = 11;
// Choices of the LFO's target parameter. They are not the index of the parameter that moves, which
// the tests read back through idx::shift and idx::edge.
constexpr int kTargetShift = 11, kTargetEdge = 0;

// The parameters of one LFO lie next to each other: on, wave, rate, target, depth, as fields 0 to
// 4. lfoField (1, 4) is the depth of the second LFO.
int lfoField (int lfo, int field) { return idx::lfoFirst + lfo * idx::lfoRowsPerLfo + field; }

struct TestPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> position;
    juce::Optional<PositionInfo> getPosition() const override { return position; }
};

// A processor on a playing host at a fixed song position.
struct Rig
{
    ZelkTornavelProcessor p;
    TestPlayHead head;

    explicit Rig (double ppq, int numerator = 4, int denominator = 4)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setBpm (120.0);
        info.setPpqPosition (ppq);
        info.setIsPlaying (true);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { numerator, denominator });
        head.position = info;
        // The processor keeps this pointer, so a Rig must not be copied or moved after it is
        // built.
        p.setPlayHead (&head);
        p.prepareToPlay (48000.0, 256);
    }

    void lfo (int k, float wave, float rate, int target, float depth, bool on = true)
    {
        set (lfoField (k, 0), on ? 1.0f : 0.0f);
        set (lfoField (k, 1), wave);
        set (lfoField (k, 2), rate);
        set (lfoField (k, 3), (float) target);
        set (lfoField (k, 4), depth);
    }

    void set (int index, float plain)
    {
        // The host side takes values from 0 to 1, so the plain value is converted by the
        // parameter's own range first.
        p.parameter (index).setValueNotifyingHost (p.parameter (index).convertTo0to1 (plain));
    }

    // One sample is enough by default: the expected values are worked out for the position the
    // play head reports, not for the block's end.
    void block (int samples = 1)
    {
        juce::AudioBuffer<float> buffer (2, samples);
        buffer.clear();
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
    }

    // The value after modulation, put back on the 0 to 1 travel, where depths add up linearly
    // whatever the parameter's range.
    float normalised (int index) const
    {
        return p.parameter (index).convertTo0to1 (p.heard().value (index));
    }
};
} // namespace

TEST (Lfo, RandomHeightsPerCycleAndStream)
{
    // The heights are pinned because RANDOM and DRIFT are built on them: other numbers would make
    // the same song position sound different. Cycle -1 stands for positions before the song's
    // start.
    struct Case { std::int64_t cycle; float lfo1, lfo2, lfo3; };
    for (const auto& c : { Case { 0, 0.233158f, 0.329052f, 0.567348f },
                           Case { 10, 0.707856f, -0.099149f, 0.522820f },
                           Case { -1, 0.181838f, -0.492306f, -0.281204f } })
    {
        EXPECT_NEAR (lfoRandom (c.cycle, lfoStream (0)), c.lfo1, 1.0e-6f) << c.cycle;
        EXPECT_NEAR (lfoRandom (c.cycle, lfoStream (1)), c.lfo2, 1.0e-6f) << c.cycle;
        EXPECT_NEAR (lfoRandom (c.cycle, lfoStream (2)), c.lfo3, 1.0e-6f) << c.cycle;
    }
}

TEST (Lfo, WavesAtTheirLandmarks)
{
    struct Case { float wave; double beats; float output; };
    // The cycle is one beat long, so the fraction of the beats is the phase. RAMP at 1.75 has
    // phase 0.75 and gives 2 x 0.75 - 1 = 0.5.
    const Case cases[] = {
        { kSine, 0.0, 0.0f },     { kSine, 0.25, 1.0f },     { kSine, 0.75, -1.0f },
        { kTriangle, 0.0, 0.0f }, { kTriangle, 0.25, 1.0f }, { kTriangle, 0.5, 0.0f }, { kTriangle, 0.75, -1.0f },
        { kSquare, 0.0, 1.0f },   { kSquare, 0.49, 1.0f },   { kSquare, 0.5, -1.0f },
        { kSaw, 0.0, 1.0f },      { kSaw, 0.5, 0.0f },
        { kRamp, 0.0, -1.0f },    { kRamp, 0.5, 0.0f },      { kRamp, 1.75, 0.5f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (lfoOutput (c.wave, c.beats, 1.0, lfoStream (0)), c.output, 1.0e-5f)
            << "wave " << c.wave << " at " << c.beats;

    // RANDOM holds one height a cycle; at 1/4 between beats 10 and 11 it is cycle 10's.
    EXPECT_NEAR (lfoOutput (kRandom, 10.2, 1.0, lfoStream (0)), 0.707856f, 1.0e-6f);
    EXPECT_NEAR (lfoOutput (kRandom, 10.9, 1.0, lfoStream (0)), 0.707856f, 1.0e-6f);

    // DRIFT starts on this cycle's height and arrives at the next one's.
    EXPECT_NEAR (lfoOutput (kDrift, 10.0, 1.0, lfoStream (1)), lfoRandom (10, lfoStream (1)), 1.0e-6f);
    // The wider tolerance allows for the 0.00001 of a cycle still to go before the next height.
    EXPECT_NEAR (lfoOutput (kDrift, 10.99999, 1.0, lfoStream (1)), lfoRandom (11, lfoStream (1)), 1.0e-4f);
    // A wave number past the list still gives a usable value, here the height DRIFT, the last
    // wave, has at this beat.
    EXPECT_NEAR (lfoOutput (42.0f, 10.0, 1.0, lfoStream (1)), lfoRandom (10, lfoStream (1)), 1.0e-6f);
}

TEST (Lfo, CycleLengthsInBeatsAndBars)
{
    EXPECT_DOUBLE_EQ (lfoCycleBeats (0, 4.0), 0.125);
    EXPECT_DOUBLE_EQ (lfoCycleBeats (2, 4.0), 1.0 / 3.0);
    // The second argument is the bar's length in beats. Rate 6 stays at 2 beats in a bar of 3,
    // while 1 BAR below follows the bar.
    EXPECT_DOUBLE_EQ (lfoCycleBeats (6, 3.0), 2.0);
    EXPECT_DOUBLE_EQ (lfoCycleBeats (kOneBar, 4.0), 4.0);
    EXPECT_DOUBLE_EQ (lfoCycleBeats (kOneBar, 3.0), 3.0);
    EXPECT_DOUBLE_EQ (lfoCycleBeats (kSixteenBars, 3.0), 48.0);
    // Rates outside the list are clamped to its ends: 99 becomes 16 bars of 4 beats, and -4
    // becomes the first rate.
    EXPECT_DOUBLE_EQ (lfoCycleBeats (99, 4.0), 64.0);
    EXPECT_DOUBLE_EQ (lfoCycleBeats (-4, 4.0), 0.125);
}

TEST (Lfo, ABarFollowsTheTimeSignature)
{
    // RAMP over "1 BAR" at song position 1.5: half a bar in 3/4 and in 6/8 (3 quarter notes),
    // three eighths of a bar in 4/4.
    struct Case { int numerator, denominator; float output; };
    // A bar is numerator x 4 / denominator quarter notes. 4/4 gives 1.5 / 4 = 0.375 and so -0.25;
    // 7/8 gives a bar of 3.5 and about -0.143.
    for (const auto& c : { Case { 3, 4, 0.0f }, Case { 6, 8, 0.0f }, Case { 4, 4, -0.25f }, Case { 7, 8, 2.0f * 1.5f / 3.5f - 1.0f } })
    {
        Rig rig (1.5, c.numerator, c.denominator);
        // Depth 0 leaves EDGE alone, yet the output is still published: lfo() reports the wave
        // before depth is applied.
        rig.lfo (0, kRamp, kOneBar, kTargetEdge, 0.0f);
        rig.block();
        EXPECT_NEAR (rig.p.heard().lfo (0), c.output, 1.0e-5f) << c.numerator << "/" << c.denominator;
    }
}

TEST (Lfo, ModulationOfWholeNumberTargetsLandsOnWholeNumbers)
{
    Rig rig (0.3);
    rig.lfo (0, kSine, kQuarter, kTargetShift, 0.77f);
    rig.block();
    const float shift = rig.p.heard().value (idx::shift);
    // SINE at phase 0.3 is about 0.951, times 0.77 about 0.732, so the modulation is no round
    // number by itself. The check for more than 0 is needed because a SHIFT that never moved would
    // be whole too.
    EXPECT_EQ (shift, std::round (shift));
    EXPECT_GT (shift, 0.0f);
}

TEST (Lfo, TwoLfosOnOneTargetAddUp)
{
    Rig rig (0.0);
    rig.set (idx::edge, 1000.0f);
    // SQUARE is +1 through the first eight bars, so at position 0 each LFO adds half its depth:
    // 0.15 + 0.15 = 0.3 of the travel.
    rig.lfo (0, kSquare, kSixteenBars, kTargetEdge, 0.3f);
    rig.lfo (1, kSquare, kSixteenBars, kTargetEdge, 0.3f);
    const float base = rig.p.parameter (idx::edge).convertTo0to1 (1000.0f);
    rig.block();
    EXPECT_NEAR (rig.normalised (idx::edge), base + 0.3f, 1.0e-4f);

    rig.set (lfoField (1, 4), -0.3f);
    rig.block();
    EXPECT_NEAR (rig.normalised (idx::edge), base, 1.0e-4f);

    // Depth 1 at +1 raises EDGE by half its travel, clamped at the top.
    rig.set (lfoField (1, 0), 0.0f);
    rig.set (lfoField (0, 4), 1.0f);
    // EDGE has to start above the middle of its travel, or half a travel more would not reach the
    // top.
    rig.set (idx::edge, 9000.0f);
    rig.block();
    EXPECT_NEAR (rig.normalised (idx::edge), 1.0f, 1.0e-6f);
}

TEST (Lfo, AnLfoThatIsOffPublishesWhileAnotherRuns)
{
    Rig rig (0.25);
    rig.lfo (0, kSquare, kSixteenBars, kTargetEdge, 0.5f);
    rig.lfo (2, kTriangle, kOneBar, kTargetEdge, 0.5f, false);
    rig.block();
    EXPECT_NEAR (rig.p.heard().lfo (2), 0.25f, 1.0e-5f); // a sixteenth of the bar: 4 x 1/16
    // Only the first LFO counts: 0.5 x 0.5 x 1 = 0.25. If the one that is off were added too, EDGE
    // would be 0.0625 higher.
    EXPECT_NEAR (rig.normalised (idx::edge),
                 std::min (rig.p.parameter (idx::edge).convertTo0to1 (rig.p.rawValue (idx::edge)) + 0.25f, 1.0f),
                 1.0e-4f);
}

TEST (Lfo, WithEveryLfoOffTheScopesFreezeAndNothingIsModulated)
{
    Rig rig (1.0);
    rig.lfo (0, kRamp, kOneBar, kTargetEdge, 1.0f);
    rig.block();
    const float frozen = rig.p.heard().lfo (0);

    rig.set (lfoField (0, 0), 0.0f);
    // RAMP was at -0.5 on beat 1 and would be at 0 on beat 2, so an unchanged output shows that
    // the LFO no longer follows the song.
    rig.head.position->setPpqPosition (2.0);
    rig.block (300);
    EXPECT_EQ (rig.p.heard().lfo (0), frozen);
    EXPECT_EQ (rig.p.heard().value (idx::edge), rig.p.rawValue (idx::edge));
}

TEST (EngineCrossfade, RampsFromTheLastWeightAndLandsOnTheNewOne)
{
    juce::AudioBuffer<float> a (2, 4), b (2, 4);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4; ++i)
        {
            a.setSample (ch, i, 1.0f);
            b.setSample (ch, i, 3.0f);
        }
    crossfadeEngines (a, b, 2, 4, 0.0f, 1.0f);
    // The weight at sample i is (i + 1) / 4, so the first sample is already one step on: 1 x 0.75
    // + 3 x 0.25 = 1.5. The last is exactly the new weight, and the next block can start from
    // there without a jump. The mix is written into the first buffer.
    const float expected[] { 1.5f, 2.0f, 2.5f, 3.0f };
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ (a.getSample (ch, i), expected[i]);

    // A constant weight mixes every sample alike; no samples is no work.
    juce::AudioBuffer<float> c (1, 3), d (1, 3);
    c.clear();
    juce::FloatVectorOperations::fill (d.getWritePointer (0), 1.0f, 3);
    crossfadeEngines (c, d, 1, 3, 0.25f, 0.25f);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ (c.getSample (0, i), 0.25f);
    crossfadeEngines (c, d, 1, 0, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ (c.getSample (0, 0), 0.25f);
}
