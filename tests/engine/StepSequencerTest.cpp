/*
 * Places a StepSequencer at chosen beat positions and checks which step it plays, where its four
 * lanes stand, and what skips, jitter and strikes come with it. For each block, prepare takes the
 * parameters, bar length, beats per sample, start beat and tempo, and advance is then called with
 * sample indices in that block; standAt does both for a clock at rest. The sequencer remembers
 * what it played, so tests of DRUNK, lag, skips and FRENO visit steps in order on one object.
 * Tests of repeatability compare an object with a fresh one or with a second run.
 */
#include "engine/StepSequencer.h"
#include "model/ParamTable.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

using namespace zelk::tornavel;

namespace
{
constexpr double kBpm = 120.0;
constexpr double kRate = 48000.0;
// One sample is 2 / 48000 = 1/24000 of a beat.
constexpr double kBeatsPerSample = kBpm / 60.0 / kRate;

// Indices into the rate table behind stepBeatsOf, stored as floats like the other parameters: 4 is
// 0.25 beats, 10 is 1 beat and 12 is a whole bar.
constexpr float kRate116 = 4.0f, kRateQuarter = 10.0f, kRateBar = 12.0f;

struct Values
{
    float v[kNumTableParams] {};

    Values()
    {
        defaultValues (v);
        // A plain pattern: every STRIKES step strikes once.
        for (int s = 0; s < idx::laneSteps; ++s)
            v[idx::strikesStep0 + s] = 1.0f;
    }

    // Stores the value unchecked, so tests can hand the sequencer values outside a parameter's
    // range, such as a swing of 3 or a direction of -3.
    Values& set (int index, float value)
    {
        v[index] = value;
        return *this;
    }

    // The arguments follow the lane order used by positions(): 0 EDGE, 1 BITE, 2 SHAPE, 3 STRIKES.
    Values& lengths (int edge, int bite, int shape, int strikes)
    {
        v[idx::edgeLength] = (float) edge;
        v[idx::biteLength] = (float) bite;
        v[idx::shapeLength] = (float) shape;
        v[idx::strikesLength] = (float) strikes;
        return *this;
    }

    // Also switches PEDAL on, without which jitter and shift have no effect. Chance has no default
    // because it decides whether steps come at all: 1 lets every step through and 0 skips them
    // all.
    Values& pedal (float chance, float jitter = 0.0f, float shift = 0.0f, float restart = 0.0f)
    {
        v[idx::pedalOn] = 1.0f;
        v[idx::chance] = chance;
        v[idx::jitter] = jitter;
        v[idx::shift] = shift;
        v[idx::restart] = restart;
        return *this;
    }
};

// Puts the play head on a beat position (a stopped clock sitting there) and advances one sample.
StepSequencer::Tick standAt (StepSequencer& seq, const Values& values, double beats, double beatsPerBar = 4.0)
{
    // With 0 beats per sample the position does not depend on the sample index, so a single
    // advance at index 0 is enough.
    seq.prepare (values.v, beatsPerBar, 0.0, beats, kBpm);
    return seq.advance (0, values.v);
}

// The lane positions of steps 0, 1, 2 ... as the sequencer plays them one after another.
std::vector<int> lanePositions (const Values& values, int lane, int steps)
{
    // One sequencer plays all the steps, because DRUNK builds each position on the one before it.
    StepSequencer seq;
    std::vector<int> positions;
    const double stepBeats = StepSequencer::stepBeatsOf (values.v[idx::rate], 4.0);
    for (int s = 0; s < steps; ++s)
    {
        // The middle of a straight step keeps clear of rounding at the borders. It holds only for
        // moderate swing: at 0.75 the second step of a pair starts 1.75 steps in, so 1.5 would
        // still lie in the first.
        standAt (seq, values, (s + 0.5) * stepBeats);
        positions.push_back (seq.positions()[lane]);
    }
    return positions;
}

// What a step brought, keyed by its number, for comparing runs.
using StepRecord = std::tuple<int, int, int, int, float, bool>;

std::map<std::int64_t, StepRecord> playRun (const Values& values, double startBeats, double endBeats)
{
    StepSequencer seq;
    std::map<std::int64_t, StepRecord> steps;
    const int total = (int) ((endBeats - startBeats) / kBeatsPerSample);
    // Runs in whole blocks of 64, so the last one may go up to 63 samples past endBeats.
    for (int block = 0; block * 64 < total; ++block)
    {
        const double start = startBeats + block * 64 * kBeatsPerSample;
        seq.prepare (values.v, 4.0, kBeatsPerSample, start, kBpm);
        for (int j = 0; j < 64; ++j)
            if (seq.advance (j, values.v).newStep)
            {
                const auto* p = seq.positions();
                // Step numbers start again with each restart period, so the number of the 8-beat
                // stretch is added to keep the periods apart: step 6 found at beat 9 is filed
                // under 6 x 1000 + 1 = 6001. Keys stay distinct as long as there are fewer than
                // 1000 stretches.
                const auto key = seq.currentStep() * 1000 + (std::int64_t) std::floor ((start + j * kBeatsPerSample) / 8.0);
                // A skipped step keeps whatever came before it, so only its skip is its own.
                steps[key] = seq.skipped() ? StepRecord { -1, -1, -1, -1, 0.0f, true }
                                           : StepRecord { p[0], p[1], p[2], p[3], seq.jitterOctaves(), false };
            }
    }
    return steps;
}
} // namespace

TEST (StepSequencer, HashOfStepsZeroOneTwoAndMinusOne)
{
    // Top 24 bits of the mixed hash, for steps 0, 1, 2 and -1.
    struct Case { const char* use; std::uint64_t stream; std::uint32_t bits[4]; };
    // A 24-bit integer fits a float exactly and dividing by 2^24 changes only the exponent, so the
    // values can be compared for equality. CHANCE at step 0 gives 16731873 / 16777216 = 0.997. The
    // u values quoted in the tests below come from this table, so a change to the hash changes
    // their expectations too.
    const Case cases[] = {
        { "CHANCE", hashStream::chance, { 16731873, 5553453, 3660927, 5835773 } },
        { "JITTER", hashStream::jitter, { 7137962, 11209229, 3244260, 3795455 } },
        { "RANDOM EDGE", hashStream::random[0], { 11712655, 4027940, 13526801, 10064855 } },
        { "RANDOM BITE", hashStream::random[1], { 8198509, 4626621, 44198, 13641770 } },
        { "RANDOM SHAPE", hashStream::random[2], { 8680988, 13051418, 7844652, 13188898 } },
        { "RANDOM STRIKES", hashStream::random[3], { 6553741, 10602813, 5342027, 2501061 } },
        { "DRUNK EDGE", hashStream::drunk[0], { 10532350, 8231515, 3904043, 14356922 } },
        { "DRUNK BITE", hashStream::drunk[1], { 6674911, 245538, 855371, 8013085 } },
        { "DRUNK SHAPE", hashStream::drunk[2], { 11847006, 1800866, 4778064, 12717146 } },
        { "DRUNK STRIKES", hashStream::drunk[3], { 6602751, 6686117, 6262109, 4647047 } },
    };
    // Same order as the four numbers in bits. Step -1 stands for positions before the start of the
    // song, where hashInputOf has to turn a negative step into hash input.
    const std::int64_t steps[] { 0, 1, 2, -1 };

    for (const auto& c : cases)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (stepHash (hashInputOf (steps[i]), c.stream), (float) c.bits[i] / 16777216.0f)
                << c.use << " step " << steps[i];
}

TEST (StepSequencer, RateTableInQuarterNotes)
{
    const double expected[] { 0.0625, 1.0 / 12, 0.125, 1.0 / 6, 0.25, 0.375, 1.0 / 3, 0.5, 0.75, 2.0 / 3, 1.0, 2.0 };
    for (int rate = 0; rate < 12; ++rate)
        EXPECT_DOUBLE_EQ (StepSequencer::stepBeatsOf ((float) rate, 4.0), expected[rate]) << rate;

    // Index 12 is the one entry that depends on the bar length, which is passed in quarter notes.
    EXPECT_DOUBLE_EQ (StepSequencer::stepBeatsOf (12.0f, 4.0), 4.0);
    EXPECT_DOUBLE_EQ (StepSequencer::stepBeatsOf (12.0f, 3.0), 3.0); // 6/8 or 3/4
    // An index past the end counts as 12 and a negative one as 0. Fractions are cut off, not
    // rounded: 4.9 reads entry 4 (0.25), where rounding would read entry 5 (0.375).
    EXPECT_DOUBLE_EQ (StepSequencer::stepBeatsOf (40.0f, 3.5), 3.5);
    EXPECT_DOUBLE_EQ (StepSequencer::stepBeatsOf (-2.0f, 4.0), 0.0625);
    EXPECT_DOUBLE_EQ (StepSequencer::stepBeatsOf (4.9f, 4.0), 0.25);
}

TEST (StepSequencer, SwingAtThreeQuartersSplitsSixteenthsIntoLongAndShort)
{
    Values values;
    values.set (idx::rate, kRate116).set (idx::swing, 0.75f);
    StepSequencer seq;
    seq.prepare (values.v, 4.0, 0.0, 0.0, kBpm);
    // Swing lengthens the first step of a pair and shortens the second by the same amount: 0.25 x
    // (1 + 0.75) = 0.4375 and 0.25 x (1 - 0.75) = 0.0625. The pair still lasts 0.5 beats, so even
    // steps stay on the grid.
    EXPECT_DOUBLE_EQ (seq.firstStepBeats(), 0.4375);
    EXPECT_DOUBLE_EQ (seq.secondStepBeats(), 0.0625);

    struct Case { double beats; std::int64_t step; };
    // The positions sit just to either side of the borders at 0.4375, 0.5 and 0.9375 beats.
    for (const auto& c : { Case { 0.0, 0 }, Case { 0.43, 0 }, Case { 0.44, 1 }, Case { 0.499, 1 },
                           Case { 0.5, 2 }, Case { 0.9374, 2 }, Case { 0.9376, 3 } })
    {
        standAt (seq, values, c.beats);
        EXPECT_EQ (seq.currentStep(), c.step) << c.beats;
    }

    // Swing beyond its range counts as 0.75.
    values.set (idx::swing, 3.0f);
    seq.prepare (values.v, 4.0, 0.0, 0.0, kBpm);
    EXPECT_DOUBLE_EQ (seq.firstStepBeats(), 0.4375);
}

TEST (StepSequencer, DirectionsMoveTheLanes)
{
    struct Case { float direction; int length; std::vector<int> order; };
    // Each order lists the positions for steps 0, 1, 2 and so on. PENDULUM repeats after 2L - 2
    // steps: 6 for a length of 4, 2 for a length of 2 and 8 for a length of 5.
    const Case cases[] = {
        { 0.0f, 4, { 0, 1, 2, 3, 0, 1, 2, 3 } },
        { -3.0f, 3, { 0, 1, 2, 0, 1, 2 } },           // below FORWARD counts as FORWARD
        { 1.0f, 4, { 3, 2, 1, 0, 3, 2, 1, 0 } },
        { 2.0f, 4, { 0, 1, 2, 3, 2, 1, 0, 1, 2, 3 } }, // PENDULUM plays the ends once a sweep
        { 2.0f, 2, { 0, 1, 0, 1, 0, 1 } },
        { 2.0f, 5, { 0, 1, 2, 3, 4, 3, 2, 1, 0, 1 } },
    };

    for (const auto& c : cases)
    {
        Values values;
        values.set (idx::direction, c.direction).lengths (c.length, c.length, c.length, c.length);
        EXPECT_EQ (lanePositions (values, 0, (int) c.order.size()), c.order) << "direction " << c.direction;
    }
}

TEST (StepSequencer, LaneOfLengthOneAlwaysPlaysStepZero)
{
    for (int direction = 0; direction <= 4; ++direction)
    {
        Values values;
        // A PENDULUM period of 2L - 2 is 0 at length 1, where taking a remainder by it would
        // divide by zero. The shift of 7 checks that an offset longer than the lane also wraps
        // back to 0.
        values.set (idx::direction, (float) direction).lengths (1, 1, 1, 1).pedal (1.0f, 0.0f, 7.0f);
        for (int lane = 0; lane < 4; ++lane)
            for (int p : lanePositions (values, lane, 12))
                EXPECT_EQ (p, 0) << "direction " << direction << " lane " << lane;
    }
}

TEST (StepSequencer, RandomAndDrunkFollowTheHash)
{
    // RANDOM: the integer part of L x u(t), per lane.
    EXPECT_EQ (StepSequencer::positionFor (StepSequencer::random, 0, 16, 0), 11); // 16 x 0.698
    EXPECT_EQ (StepSequencer::positionFor (StepSequencer::random, 1, 16, 0), 3);  // 16 x 0.240
    EXPECT_EQ (StepSequencer::positionFor (StepSequencer::random, 2, 16, 0), 12); // 16 x 0.806
    EXPECT_EQ (StepSequencer::positionFor (StepSequencer::random, -1, 16, 0), 9); // 16 x 0.600
    EXPECT_EQ (StepSequencer::positionFor (StepSequencer::random, 2, 16, 1), 0);  // 16 x 0.0026

    // DRUNK: step 0 moves EDGE up (u 0.628), BITE down (0.398) with a wrap, SHAPE up, STRIKES down.
    Values values;
    values.set (idx::direction, 4.0f).lengths (8, 8, 8, 8);
    StepSequencer seq;
    // The walk starts from 0 and already moves on the first step, up where u is above one half and
    // down where it is below. The step below has to follow on the same object: EDGE goes 0, 1, 0
    // and BITE goes 0, 7, 6.
    standAt (seq, values, 0.1);
    EXPECT_EQ (seq.positions()[0], 1);
    EXPECT_EQ (seq.positions()[1], 7);
    EXPECT_EQ (seq.positions()[2], 1);
    EXPECT_EQ (seq.positions()[3], 7);
    // Step 1: EDGE down (0.491), BITE down (0.015), SHAPE down (0.107), STRIKES down (0.399).
    standAt (seq, values, 0.3);
    EXPECT_EQ (seq.positions()[0], 0);
    EXPECT_EQ (seq.positions()[1], 6);
    EXPECT_EQ (seq.positions()[2], 0);
    EXPECT_EQ (seq.positions()[3], 6);
}

TEST (StepSequencer, ChanceOneNeverSkipsAndChanceZeroSkipsEveryStepAndStrike)
{
    for (const float chance : { 1.0f, 0.0f })
    {
        Values values;
        values.pedal (chance);
        StepSequencer seq;
        int steps = 0, skipped = 0, strikes = 0;
        // A power of two keeps every beat position exact. 400 blocks of 64 samples cover 25 beats,
        // or 100 steps of 1/16.
        const double bps = 1.0 / 1024.0;
        for (int block = 0; block < 400; ++block)
        {
            seq.prepare (values.v, 4.0, bps, block * 64 * bps, kBpm);
            for (int j = 0; j < 64; ++j)
            {
                const auto tick = seq.advance (j, values.v);
                steps += tick.newStep ? 1 : 0;
                skipped += (tick.newStep && seq.skipped()) ? 1 : 0;
                strikes += tick.strike ? 1 : 0;
            }
        }
        ASSERT_GT (steps, 40);
        // u runs from 0 to just under 1 and a step comes when u is below CHANCE, so 1 lets every
        // step through and 0 lets none. With one strike set on every step, the strikes must then
        // equal the steps, and a skipped step must bring no strike either.
        if (chance == 1.0f)
        {
            EXPECT_EQ (skipped, 0);
            EXPECT_EQ (strikes, steps);
        }
        else
        {
            EXPECT_EQ (skipped, steps);
            EXPECT_EQ (strikes, 0);
        }
    }
}

TEST (StepSequencer, SkippedStepKeepsPositionsAndJitterButAdvancesTheHistory)
{
    // CHANCE 0.5: step 0 (u 0.997) is skipped, step 1 (u 0.331) comes, step 2 (0.218) comes.
    Values values;
    values.pedal (0.5f, 1.0f).set (idx::fineLag, 1.0f);
    StepSequencer seq;

    standAt (seq, values, 0.1);
    EXPECT_TRUE (seq.skipped());
    EXPECT_EQ (seq.positions()[0], 0);
    EXPECT_EQ (seq.jitterOctaves(), 0.0f);

    standAt (seq, values, 0.3);
    EXPECT_FALSE (seq.skipped());
    EXPECT_EQ (seq.positions()[0], 1);
    // Full jitter spans two octaves either way: (2 x 0.668 - 1) x 2 = 0.672. The hash value is the
    // JITTER entry for step 1, so the skipped step has not shifted the sequence of values.
    EXPECT_NEAR (seq.jitterOctaves(), (2.0f * 0.6681221f - 1.0f) * 2.0f, 1.0e-5f);
    EXPECT_EQ (seq.lagPositions()[0], 0); // the skipped step's set, one step back
}

TEST (StepSequencer, JitterAndShiftAreTheSameForTheSameStep)
{
    Values values;
    values.pedal (1.0f, 0.5f, 3.0f).lengths (16, 5, 7, 16);
    StepSequencer seq;

    standAt (seq, values, 0.1); // step 0
    // At depth 0.5 the jitter is (2 x 0.425 - 1) x 0.5 x 2 = -0.149 octaves. The shift of 3 moves
    // each lane from position 0 to 3.
    EXPECT_NEAR (seq.jitterOctaves(), (2.0f * 0.4254557f - 1.0f) * 0.5f * 2.0f, 1.0e-5f);
    EXPECT_EQ (seq.positions()[0], 3);
    EXPECT_EQ (seq.positions()[1], 3);
    EXPECT_EQ (seq.positions()[2], 3);

    standAt (seq, values, 0.6); // step 2: shifted to 5
    EXPECT_NEAR (seq.jitterOctaves(), (2.0f * 0.1933730f - 1.0f) * 0.5f * 2.0f, 1.0e-5f);
    // Step 2 plus the shift of 3 is 5, which wraps to 0 in the BITE lane of length 5.
    EXPECT_EQ (seq.positions()[1], 0);

    // Jitter is worked out from the step number and not drawn from a running generator, so jumping
    // back gives the same value whatever was played in between.
    standAt (seq, values, 0.1); // back on step 0: the same as before
    EXPECT_NEAR (seq.jitterOctaves(), (2.0f * 0.4254557f - 1.0f) * 0.5f * 2.0f, 1.0e-5f);
    EXPECT_EQ (seq.positions()[0], 3);

    // Without PEDAL neither jitter nor shift.
    values.v[idx::pedalOn] = 0.0f;
    // A fresh object, so no jitter or position left over from the steps above can hide in the
    // result.
    StepSequencer plain;
    standAt (plain, values, 0.1);
    EXPECT_EQ (plain.jitterOctaves(), 0.0f);
    EXPECT_EQ (plain.positions()[0], 0);
}

TEST (StepSequencer, FineLagPlaysTheSetThatBeganStepsEarlier)
{
    Values values;
    values.set (idx::fineLag, 3.0f);
    StepSequencer seq;
    for (int s = 0; s < 10; ++s)
    {
        standAt (seq, values, s * 0.25 + 0.1);
        EXPECT_EQ (seq.positions()[0], s);
        // Until enough steps have begun there is no older set to play, and the lag reads position
        // 0: steps 0 to 3 all give 0 and step 4 gives 1.
        EXPECT_EQ (seq.lagPositions()[0], std::max (s - 3, 0)) << s;
    }

    values.set (idx::fineLag, 0.0f);
    standAt (seq, values, 10 * 0.25 + 0.1);
    EXPECT_EQ (seq.lagPositions()[0], seq.positions()[0]);
}

TEST (StepSequencer, StrikesSplitTheSwungStepEvenly)
{
    Values values;
    values.set (idx::rate, kRate116).set (idx::swing, 0.5f);
    values.v[idx::strikesStep0] = 3.0f;
    StepSequencer seq;

    // First step of the pair: 0.375 beats, three strikes of 0.125 beats (62.5 ms at 120 BPM).
    const double first = 0.375;
    std::vector<double> strikeBeats;
    double strikeSeconds = 0.0;
    // At this rate the first step lasts 1536 samples, with strikes due at samples 0, 512 and 1024.
    const double bps = 1.0 / 4096.0;
    seq.prepare (values.v, 4.0, bps, 0.0, kBpm);
    // Ends before the second step of the pair, whose own strike would otherwise be counted. A
    // single prepare serves the whole stretch, since the beat position follows from the sample
    // index.
    for (int j = 0; j * bps < first; ++j)
    {
        const auto tick = seq.advance (j, values.v);
        if (tick.strike)
        {
            strikeBeats.push_back (j * bps);
            strikeSeconds = tick.strikeSeconds;
        }
    }
    ASSERT_EQ (strikeBeats.size(), 3u);
    EXPECT_NEAR (strikeBeats[1], first / 3, 2 * bps);
    EXPECT_NEAR (strikeBeats[2], 2 * first / 3, 2 * bps);
    // 0.375 beats at 0.5 s per beat, split three ways, gives 0.0625 s. The length of a strike thus
    // follows the swung step and not the straight one, which would give 0.0417 s.
    EXPECT_DOUBLE_EQ (strikeSeconds, first * 0.5 / 3);
}

TEST (StepSequencer, FrenoFreezesAndReleasesIntoTheStepUnderThePlayHead)
{
    Values values;
    StepSequencer seq;
    standAt (seq, values, 0.3); // step 1
    values.set (idx::freno, 1.0f);
    const auto held = standAt (seq, values, 1.1); // under step 4
    EXPECT_FALSE (held.newStep);
    EXPECT_FALSE (held.strike);
    EXPECT_EQ (seq.currentStep(), 1);
    EXPECT_EQ (seq.positions()[0], 1);

    values.set (idx::freno, 0.0f);
    // Beat 1.1 is 4.4 steps in, so release begins step 4 at once, in its middle, instead of
    // waiting for the next step border.
    EXPECT_TRUE (standAt (seq, values, 1.1).newStep);
    EXPECT_EQ (seq.currentStep(), 4);

    // Released within the step it caught: no new step.
    values.set (idx::freno, 1.0f);
    standAt (seq, values, 1.15);
    values.set (idx::freno, 0.0f);
    EXPECT_FALSE (standAt (seq, values, 1.2).newStep);
}

TEST (StepSequencer, FrenoReleasedOnTheHeldStepInALaterRestartPeriodBeginsNothing)
{
    // 1/4 steps, DRUNK, RESTART 1 BAR: FRENO catches step 1 in bar 0 and is released on step 1
    // of bar 2. That step is already playing: no strike, no DRUNK move.
    Values values;
    values.set (idx::rate, kRateQuarter).set (idx::direction, 4.0f).pedal (1.0f, 0.0f, 0.0f, 1.0f);
    StepSequencer seq;
    standAt (seq, values, 0.5);
    standAt (seq, values, 1.5);
    // Copied into a vector because positions() gives a pointer to the sequencer's values, and the
    // comparison needs them as they were now.
    const std::vector<int> caught (seq.positions(), seq.positions() + StepSequencer::kLanes);

    values.set (idx::freno, 1.0f);
    // The play head runs on while the step is held: beat 4.5 is step 0 of bar 1, and beat 9.2 is
    // 1.2 beats into bar 2, which is step 1 again.
    standAt (seq, values, 4.5);
    standAt (seq, values, 9.2);
    values.set (idx::freno, 0.0f);
    const auto released = standAt (seq, values, 9.5);
    // Counted from the start of the song this would be step 9, so what decides here is the step
    // number within the period. A new step would also have moved the DRUNK walk away from the
    // caught positions.
    EXPECT_FALSE (released.newStep);
    EXPECT_FALSE (released.strike);
    EXPECT_EQ (seq.currentStep(), 1);
    EXPECT_EQ (std::vector<int> (seq.positions(), seq.positions() + StepSequencer::kLanes), caught);

    // The held step plays on to its end, and the next one begins as usual.
    EXPECT_FALSE (standAt (seq, values, 9.9).newStep);
    const auto next = standAt (seq, values, 10.2);
    EXPECT_TRUE (next.newStep);
    EXPECT_TRUE (next.strike);
    EXPECT_EQ (seq.currentStep(), 2);

    // Released on another step of a later period: that step begins at once.
    values.set (idx::freno, 1.0f);
    // Beat 14.5 is 2.5 beats into bar 3, step 2 again, so up to here the held number still matches
    // the play head. The release at 15.5 finds step 3 instead.
    standAt (seq, values, 14.5);
    values.set (idx::freno, 0.0f);
    EXPECT_TRUE (standAt (seq, values, 15.5).newStep);
    EXPECT_EQ (seq.currentStep(), 3);
}

TEST (StepSequencer, RestartBeginsEveryPeriodAgain)
{
    // 1/4 steps, RESTART 1 BAR in 4/4: the pattern of steps 0..3 repeats every bar.
    Values values;
    values.set (idx::rate, kRateQuarter).set (idx::direction, 3.0f).pedal (1.0f, 0.8f, 0.0f, 1.0f);
    StepSequencer seq;
    for (int bar = 0; bar < 4; ++bar)
        for (int beat = 0; beat < 4; ++beat)
        {
            // A fresh sequencer can go straight to the beat because RANDOM and jitter depend only
            // on the step number. If the number ran on past the bar, beat 4.5 would use the hash
            // of step 4 instead of step 0 and differ from it.
            StepSequencer fresh;
            standAt (fresh, values, beat + 0.5);
            standAt (seq, values, bar * 4.0 + beat + 0.5);
            EXPECT_EQ (seq.currentStep(), beat);
            EXPECT_EQ (seq.positions()[0], fresh.positions()[0]);
            EXPECT_EQ (seq.jitterOctaves(), fresh.jitterOctaves());
        }

    // In 6/8 a bar is three quarter notes.
    standAt (seq, values, 3.5, 3.0);
    EXPECT_EQ (seq.currentStep(), 0);
}

TEST (StepSequencer, StepAsLongAsTheRestartPeriodStillMovesOnAndStrikes)
{
    // RATE 1 BAR with RESTART 1 BAR: every bar wraps back to step 0, and every wrap is a new step.
    Values values;
    values.set (idx::rate, kRateBar).pedal (1.0f, 0.0f, 0.0f, 1.0f);
    StepSequencer seq;
    int steps = 0, strikes = 0;
    // Keeps beat positions exact, so each bar starts on a multiple of 2048 samples.
    const double bps = 1.0 / 512.0;
    for (int block = 0; block < 8 * 4 * 512 / 64; ++block) // 8 bars
    {
        seq.prepare (values.v, 4.0, bps, block * 64 * bps, kBpm);
        for (int j = 0; j < 64; ++j)
        {
            const auto tick = seq.advance (j, values.v);
            steps += tick.newStep ? 1 : 0;
            strikes += tick.strike ? 1 : 0;
        }
    }
    // The step number is 0 in every bar, so comparing numbers alone would find only one new step.
    // Entering the next period has to count as a new step here, although after a FRENO release on
    // the same number it must not; a change to either rule needs both tests.
    EXPECT_EQ (steps, 8);
    EXPECT_EQ (strikes, 8);
}

TEST (StepSequencer, NegativeSongPositionGivesValidPositions)
{
    for (int direction = 0; direction <= 4; ++direction)
    {
        Values values;
        values.set (idx::direction, (float) direction).lengths (5, 7, 3, 16).pedal (1.0f, 1.0f, 2.0f, 2.0f);
        StepSequencer seq;
        // In C++ the remainder of a negative number is zero or negative, so a plain % on the step
        // would give positions below 0. Moves of 0.13 beats are shorter than a 1/16 step, so the
        // sweep does not jump over steps.
        for (double beats = -9.0; beats < 0.0; beats += 0.13)
        {
            standAt (seq, values, beats);
            const int lengths[] { 5, 7, 3, 16 };
            for (int lane = 0; lane < 4; ++lane)
            {
                EXPECT_GE (seq.positions()[lane], 0);
                EXPECT_LT (seq.positions()[lane], lengths[lane]);
            }
        }
    }
}

TEST (StepSequencer, RunsStartedAtDifferentPositionsAgreeWhereTheyMeet)
{
    // DRUNK (4) is left out: its positions depend on the steps already played, so a run that
    // starts later has a different walk behind it.
    for (int direction = 0; direction <= 3; ++direction)
    {
        Values values;
        values.set (idx::direction, (float) direction).set (idx::swing, 0.3f).set (idx::rate, 3.0f)
            .lengths (13, 5, 16, 7).pedal (0.6f, 0.7f, 5.0f, 2.0f);
        for (int s = 0; s < idx::laneSteps; ++s)
            values.v[idx::strikesStep0 + s] = (float) (1 + s % 4);

        // This run has to reach further than the other. The later run rounds its 184800 samples up
        // to whole blocks and so ends slightly after beat 45, where a step begins that needs a
        // partner here.
        const auto fromZero = playRun (values, 0.0, 46.0);
        // Starts in the middle of a step. The first advance reports that step as new, and its
        // record must match the one from the run that entered it at its beginning.
        const auto fromLater = playRun (values, 37.3, 45.0);

        int compared = 0;
        for (const auto& [step, record] : fromLater)
        {
            const auto it = fromZero.find (step);
            ASSERT_NE (it, fromZero.end()) << "direction " << direction << " step " << step;
            EXPECT_EQ (it->second, record) << "direction " << direction << " step " << step;
            ++compared;
        }
        // Guards against passing on an empty or nearly empty run: 7.7 beats at 1/6 beat per step
        // hold about 46 steps.
        EXPECT_GT (compared, 30);
    }
}

TEST (StepSequencer, PhaseFollowsTheSwungStep)
{
    Values values;
    values.set (idx::rate, kRate116).set (idx::swing, 0.5f);
    StepSequencer seq;
    // phaseAt needs only the step lengths that prepare sets, so no advance is called.
    seq.prepare (values.v, 4.0, 0.0, 0.0, kBpm);
    EXPECT_NEAR (seq.phaseAt (0.0), 0.0f, 1.0e-6f);
    EXPECT_NEAR (seq.phaseAt (0.1875), 0.5f, 1.0e-6f);  // half of the 0.375 first step
    EXPECT_NEAR (seq.phaseAt (0.4375), 0.5f, 1.0e-6f);  // half of the 0.125 second step
    // Pairs last 0.5 beats, so 10.1875 is 20 whole pairs plus 0.1875, the same point as in the
    // first check of the long step.
    EXPECT_NEAR (seq.phaseAt (10.1875), 0.5f, 1.0e-6f);
}
