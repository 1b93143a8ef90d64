/*
 * Checks three per-sample modulators and effects against values worked out by hand: the envelope
 * follower, the clocked gate with its decaying kick, and the saturation, exciter and bit-crush
 * chain. Tests start from one shared parameter array, change the few entries they are about, turn
 * it into a settings record and then tick. The running state (envelope, gate level, carried decay,
 * hold counter) belongs to the caller, so a test can start it anywhere and read it back after a
 * tick.
 */
#include "engine/Follow.h"
#include "engine/Sparks.h"
#include "engine/Strike.h"
#include "model/ParamTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

using namespace zelk::tornavel;

namespace
{
constexpr double kRate = 48000.0;

// Parameters not set here stay 0, among them KICK, CRUSH and the strike shape, so a test that
// needs one has to set it.
std::array<float, kNumTableParams> someValues()
{
    std::array<float, kNumTableParams> v {};
    v[idx::followOn] = 1.0f;
    v[idx::followAmount] = 0.5f;
    v[idx::followAttack] = 5.0f;
    v[idx::followRelease] = 180.0f;
    v[idx::strikeOn] = 1.0f;
    v[idx::pulseDepth] = 0.7f;
    v[idx::pulseLength] = 0.5f;
    v[idx::sparksOn] = 1.0f;
    v[idx::spin] = 0.35f;
    v[idx::sparks] = 0.4f;
    return v;
}
} // namespace

TEST (Follow, FastAttackCatchesAHitWithinAMillisecond)
{
    auto v = someValues();
    v[idx::followAttack] = 0.5f;
    const auto s = makeFollowSettings (v.data(), kRate);
    float env = 0.0f;
    // A one-pole rise with a 0.5 ms time constant reaches 1 - exp (-2) = 0.865 in this time, so
    // the bound below leaves little room for a slower attack.
    for (int n = 0; n < 48; ++n) // 1 ms
        followTick (env, s, 1.0f);
    EXPECT_GT (env, 0.85f);
}

TEST (Follow, LongReleaseHoldsThePushForSeconds)
{
    auto v = someValues();
    v[idx::followRelease] = 2000.0f;
    v[idx::followAmount] = 1.0f;
    const auto s = makeFollowSettings (v.data(), kRate);
    float env = 1.0f;
    float push = 0.0f;
    for (int n = 0; n < 48000; ++n)
        push = followTick (env, s, 0.0f);
    EXPECT_GT (push, 0.9f); // env ~0.6 after a second: 3 x env is still above 1
}

TEST (Follow, PushFollowsAmountAndRunsWhileOff)
{
    struct Case
    {
        float on, amount, level, push;
    };
    // The push is amount x min (1, 3 x env) ^ 0.6 in these cases. Level 1 hits the cap and gives
    // the plain amount; level 0.1 gives 0.5 x 0.3 ^ 0.6 = 0.243.
    for (const auto& c : { Case { 1, 1, 1, 1 }, Case { 1, -1, 1, -1 }, Case { 1, 0.5f, 0.1f, 0.5f * std::pow (0.3f, 0.6f) },
                           Case { 0, 1, 1, 0 } })
    {
        auto v = someValues();
        v[idx::followOn] = c.on;
        v[idx::followAmount] = c.amount;
        v[idx::followAttack] = 0.0f; // follows at once
        const auto s = makeFollowSettings (v.data(), kRate);
        float env = 0.0f;
        EXPECT_NEAR (followTick (env, s, c.level), c.push, 1e-6f);
        EXPECT_FLOAT_EQ (env, c.level); // the envelope runs whether FOLLOW is on or not
    }
}

// CHOP 0.7 puts the closed level at 1 - 0.7 = 0.3. Shape 0 is open until len and closed after it,
// shape 1 falls from 1 to 0.3 over len, and shape 2 rises from 0.3 to 1, so both ramps stand at
// 0.65 at 0.05 s. The 0.5 s cases lie beyond the strike itself and show that the ramps stop at
// their end values.
TEST (Strike, GateShapesOverAStrike)
{
    struct Case
    {
        float shape;
        double time;
        float target;
    };
    // LENGTH 0.5 of a 0.2 s strike: len = 0.1 s.
    const Case cases[] = {
        { 0, 0.05, 1.0f }, { 0, 0.15, 0.3f }, { 1, 0.05, 1.0f - 0.7f * 0.5f }, { 1, 0.5, 0.3f },
        { 2, 0.05, 0.3f + 0.7f * 0.5f }, { 2, 0.5, 1.0f }, { 7, 0.15, 0.3f },
    };
    for (const auto& c : cases)
    {
        auto v = someValues();
        v[idx::strikeShape] = c.shape;
        auto s = makeStrikeSettings (v.data(), kRate);
        s.gateCoefficient = 1.0f; // land on the target at once
        float chop = 1.0f, kickOctaves = 0.0f, kickResonance = 0.0f;
        StrikeDecay decay;
        strikeTick (chop, kickOctaves, kickResonance, decay, s, c.time, 0.2, false, true);
        EXPECT_NEAR (chop, c.target, 1e-6f) << c.shape << " at " << c.time;
    }
}

TEST (Strike, GateStaysOpenWithoutChopStoppedOrHeld)
{
    struct Case
    {
        float on, chop, shape;
        bool held, running;
    };
    // At 0.08 s of a 0.1 s length, shape 1 with full CHOP would have fallen to 0.2, so an open
    // gate in the last three cases comes from the stopped clock, the hold or the switch, not from
    // the shape.
    for (const auto& c : { Case { 1, 0, 1, false, true }, Case { 1, 0, 0, false, true }, Case { 1, 1, 1, false, false },
                           Case { 1, 1, 1, true, true }, Case { 0, 1, 1, false, true } })
    {
        auto v = someValues();
        v[idx::strikeOn] = c.on;
        v[idx::pulseDepth] = c.chop;
        v[idx::strikeShape] = c.shape;
        v[idx::kick] = 1.0f;
        auto s = makeStrikeSettings (v.data(), kRate);
        s.gateCoefficient = 1.0f;
        float chop = 1.0f, kickOctaves = 0.0f, kickResonance = 0.0f;
        StrikeDecay decay;
        const float j = strikeTick (chop, kickOctaves, kickResonance, decay, s, 0.08, 0.2, c.held, c.running);
        EXPECT_FLOAT_EQ (chop, 1.0f);
        // Only a running clock kicks; FRENO keeps the kick while it holds the gate open.
        EXPECT_EQ (j > 0.0f, c.on > 0.5f && c.running);
    }
}

TEST (Strike, KickFallsBackOverTheLength)
{
    auto v = someValues();
    v[idx::kick] = -1.0f;
    const auto s = makeStrikeSettings (v.data(), kRate);
    float chop = 1.0f, kickOctaves = 0.0f, kickResonance = 0.0f;
        StrikeDecay decay;
    float j = strikeTick (chop, kickOctaves, kickResonance, decay, s, 0.0, 0.2, false, true);
    EXPECT_FLOAT_EQ (j, 1.0f);
    EXPECT_FLOAT_EQ (kickOctaves, -3.0f); // KNIFE: 3 octaves down at a negative KICK
    EXPECT_FLOAT_EQ (kickResonance, 0.5f); // and presses harder either way
    // The fall's time constant is 0.0401 s here, which makes this moment exactly one of them: j is
    // about 0.368. With 0.04 s instead, j would be 0.3670, some 0.0009 off and outside the
    // tolerance.
    j = strikeTick (chop, kickOctaves, kickResonance, decay, s, 0.04 + 0.0001, 0.2, false, true);
    EXPECT_NEAR (j, std::exp (-1.0f), 1e-4f);
    // j itself stays positive; the sign of KICK goes into the octaves, here about -1.10.
    EXPECT_FLOAT_EQ (kickOctaves, -3.0f * j);
}

// The fall carried sample to sample stays on exp (-t / tau) to a float's last bit through
// strikes that restart it, a LENGTH that changes mid-strike and a long strike at 44.1 kHz.
TEST (Strike, CarriedFallMatchesTheExactFall)
{
    struct Segment
    {
        double rate, seconds, tau;
    };
    const Segment segments[] = { { 48000.0, 0.25, 0.02 }, { 48000.0, 0.1, 0.05 }, { 48000.0, 0.1, 0.0401 },
                                 { 44100.0, 3.0, 0.4 }, { 96000.0, 0.5, 0.0001 } };
    // One decay serves all segments, so each t = 0 after the first has to restart a fall that is
    // still carrying the old strike's value, rate and tau.
    StrikeDecay decay;
    for (const auto& seg : segments)
    {
        double t = 0.0;
        const auto samples = (int) (seg.rate * seg.seconds);
        // t grows by repeated addition and drifts slightly from i / rate; carried and exact both
        // use this same t, so the drift doesn't count as an error.
        for (int i = 0; i < samples; ++i, t += 1.0 / seg.rate)
        {
            // Half way through, LENGTH moves: the fall takes the new tau at once.
            const double tau = i < samples / 2 ? seg.tau : seg.tau * 1.5;
            const auto carried = (float) decay.at (t, tau);
            const auto exact = (float) std::exp (-t / tau);
            // The allowance is the gap to the next float above exact, so it shrinks along with the
            // fall. In the 0.0001 s segment exact reaches 0, and only the smallest subnormal is
            // left as allowance.
            ASSERT_LE (std::abs (carried - exact), std::nextafter (exact, 2.0f) - exact)
                << "rate " << seg.rate << " tau " << tau << " sample " << i;
        }
    }
}

TEST (Sparks, OffSilencesSpinSparksAndCrush)
{
    auto v = someValues();
    v[idx::crush] = 1.0f;
    v[idx::sparksOn] = 0.0f;
    // SPIN and SPARKS are nonzero in someValues and CRUSH is set above, so the zeros below come
    // from the switch alone. A decimation of 1 takes a new value at each sample.
    const auto s = makeSparksSettings (v.data());
    EXPECT_EQ (s.spin, 0.0f);
    EXPECT_EQ (s.amount, 0.0f);
    EXPECT_EQ (s.crush, 0.0f);
    EXPECT_FLOAT_EQ (s.decimation, 1.0f);
}

TEST (Sparks, SpinThickensWithoutGettingLouderAtLowLevel)
{
    auto v = someValues();
    v[idx::spin] = 1.0f;
    const auto s = makeSparksSettings (v.data());
    EXPECT_NEAR (spinKnife (s, 0.0f), 0.0f, 1e-7f);
    EXPECT_NEAR (spinKnife (s, 0.3f), 0.3f, 1e-5f);
    EXPECT_NEAR (spinGlass (s, 0.3f), 0.3f, 1e-5f);
    EXPECT_LT (std::abs (spinKnife (s, 10.0f)), 2.0f); // loud signals bend
    EXPECT_LT (std::abs (spinGlass (s, -10.0f)), 1.0f);
}

// The band is 1.5 x cutoff, raised to at least 2500 Hz, then held to the lower of 12000 Hz and
// 0.45 x rate. At 4000 Hz, a cutoff of 1000 gives 1500, is raised to 2500 and ends at 1800.
TEST (Sparks, BandFollowsTheCutoffWithinItsLimits)
{
    struct Case
    {
        double rate;
        float cutoff, band;
    };
    // The ceiling applies after the floor, so at a low rate the band stays below Nyquist.
    for (const auto& c : { Case { 48000, 100, 2500 }, Case { 48000, 4000, 6000 }, Case { 48000, 20000, 12000 },
                           Case { 44100, 9000, 12000 }, Case { 22050, 9000, 9922.5f }, Case { 4000, 1000, 1800 },
                           Case { 48000, 0, 2500 } })
        EXPECT_FLOAT_EQ (sparksBandHz (c.cutoff, makeRateInfo (c.rate)), c.band) << c.rate << " " << c.cutoff;
}

TEST (Sparks, ExciterAddsHarmonicsAboveTheBand)
{
    const auto band = butterworthAt (3000.0f, kRate);
    float memories[6] = {};
    // A low tone passes without harmonics; a tone above the band throws some off.
    float lowLargest = 0.0f, highLargest = 0.0f;
    // Each tone needs its own filter memories, or the bright one would leak into the low one's
    // reading.
    float high[6] = {};
    for (int n = 0; n < 9600; ++n)
    {
        const float low = std::abs (sparksTick (memories, band, 1.0f, 0.5f * std::sin (6.2831853f * 100.0f * n / 48000.0f)));
        const float bright = std::abs (sparksTick (high, band, 1.0f, 0.5f * std::sin (6.2831853f * 6000.0f * n / 48000.0f)));
        if (n >= 4800) // past the start
        {
            lowLargest = std::max (lowLargest, low);
            highLargest = std::max (highLargest, bright);
        }
    }
    EXPECT_LT (lowLargest, 0.01f);
    EXPECT_GT (highLargest, 0.1f);
}

TEST (Sparks, CrushHoldsAndQuantises)
{
    struct Case
    {
        float crush;
        float hold; // average hold in samples
        float levels;
    };
    // Both cases fit a hold of 1 + 40 x crush² and 2 ^ (16 - 13 x crush) levels: 0.5 gives 1 + 10
    // = 11 samples and 2 ^ 9.5, about 724 levels, which need not be a whole number.
    for (const auto& c : { Case { 1.0f, 41.0f, 8.0f }, Case { 0.5f, 11.0f, std::exp2 (9.5f) } })
    {
        auto v = someValues();
        v[idx::crush] = c.crush;
        const auto s = makeSparksSettings (v.data());
        EXPECT_FLOAT_EQ (s.decimation, c.hold);
        EXPECT_FLOAT_EQ (s.levels, c.levels);

        float counter = 0.0f, held = 0.0f;
        int taken = 0;
        std::set<float> outputs;
        const int length = 41 * 1000;
        for (int n = 0; n < length; ++n)
        {
            const float x = std::sin (0.001f * n);
            // True marks a sample where a new value is taken, not one where the old value is kept.
            // The order matters: ask for the point, crush, then wrap the counter for the next
            // sample.
            const bool hold = crushHoldPoint (counter, s.decimation);
            taken += hold ? 1 : 0;
            const float y = crushSample (x, held, hold, s.levels);
            crushWrap (counter, s.decimation);
            outputs.insert (y);
            EXPECT_FLOAT_EQ (y * s.levels, std::round (y * s.levels)); // on the grid
        }
        EXPECT_NEAR ((double) length / taken, c.hold, 0.05);
        if (c.crush == 1.0f)
        {
            // Steps of 1/8 from -8/8 to 8/8 make 17 values, both ends and 0 included.
            EXPECT_LE (outputs.size(), 17u); // 8 levels per unit over -1..1
        }
    }
}

TEST (Sparks, CrushRoundsHalvesAwayFromZero)
{
    float held = 0.0f;
    // 0.0625 x 8 = 0.5 lies exactly between two steps and goes to 1, hence 0.125; rounding halves
    // to even would give 0. The last call would give 0.25 if it took its input, but keeps the
    // value held from the call before.
    EXPECT_FLOAT_EQ (crushSample (0.0625f, held, true, 8.0f), 0.125f);
    EXPECT_FLOAT_EQ (crushSample (-0.0625f, held, true, 8.0f), -0.125f);
    EXPECT_FLOAT_EQ (crushSample (0.3f, held, false, 8.0f), -0.125f); // held between points
}
