// The shared building blocks, and the engine's lane-parallel forms of the kernels, which must
// give the same floats as the one-channel forms.
#include "engine/FilterStage.h"
#include "engine/GlassVoice.h"
#include "engine/KnifeVoice.h"
#include "engine/Mixer.h"
#include "engine/Exp2.h"
#include "engine/Tangent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

using namespace zelk::tornavel;

// Every filter's g is a tan: the engine's own must be std::tan's to the bit, or the sound
// moves (a self-oscillating stage carries a last-bit difference into an audible one). Floats
// from the smallest to past the highest frequency ratio a filter uses (0.45 pi at the ceiling),
// every 487th of them, plus both ends of the kernel's range and the values just around them.
TEST (FilterStage, TangentsAreThoseOfStdTanToTheBit)
{
    const auto floatOf = [] (std::uint32_t bits) {
        float f;
        std::memcpy (&f, &bits, sizeof f);
        return f;
    };
    std::vector<std::uint32_t> inputs;
    for (std::uint32_t bits = 0x00800000; bits <= 0x3fd00000; bits += 487)
        inputs.push_back (bits);
    for (std::uint32_t edge : { 0x39000000u, 0x3f2ca13fu, 0x3f490fdau })
        for (std::uint32_t bits = edge - 64; bits <= edge + 64; ++bits)
            inputs.push_back (bits);

    int mismatches = 0;
    for (size_t i = 0; i + 4 <= inputs.size(); i += 4)
    {
        const Float4 x = makeFloat4 (floatOf (inputs[i]), floatOf (inputs[i + 1]), floatOf (inputs[i + 2]), floatOf (inputs[i + 3]));
        const Float4 lanes = tanLanes (x);
        for (int lane = 0; lane < 4; ++lane)
        {
            const float expected = std::tan (x[lane]), one = tanOf (x[lane]);
            if (std::memcmp (&expected, &lanes[lane], sizeof (float)) != 0 || std::memcmp (&expected, &one, sizeof (float)) != 0)
                if (++mismatches <= 5)
                    ADD_FAILURE() << "tan of " << x[lane] << ": " << expected << " from std::tan, " << lanes[lane] << " and " << one;
        }
    }
    EXPECT_EQ (mismatches, 0);
}

// Cutoffs, formant pitches and BITE's gain are powers of two: the engine's own must be
// std::exp2's to the bit, for the same reason. Every 127th float of either sign up to 128 (the
// octaves and gains the voices use lie far within), and the floats around the table's steps, 0
// and the end of its range.
TEST (FilterStage, PowersOfTwoAreThoseOfStdExp2ToTheBit)
{
    const auto floatOf = [] (std::uint32_t bits) {
        float f;
        std::memcpy (&f, &bits, sizeof f);
        return f;
    };
    std::vector<float> inputs;
    for (std::uint32_t bits = 0; bits <= 0x43000000; bits += 127)
        for (std::uint32_t sign : { 0u, 0x80000000u })
            inputs.push_back (floatOf (bits | sign));
    for (int step = -64 * 32; step <= 64 * 32; ++step)
    {
        float x = (float) step / 32.0f;
        for (int k = 0; k < 8; ++k)
        {
            inputs.push_back (x);
            x = std::nextafter (x, 200.0f);
        }
    }
    for (float edge : { 0.0f, 128.0f, -128.0f, -150.0f })
    {
        float below = edge, above = edge;
        for (int k = 0; k < 64; ++k)
        {
            inputs.push_back (below = std::nextafter (below, -1000.0f));
            inputs.push_back (above = std::nextafter (above, 1000.0f));
        }
    }

    int mismatches = 0;
    for (float x : inputs)
    {
        const float expected = std::exp2 (x), ours = exp2Of (x);
        if (std::memcmp (&expected, &ours, sizeof (float)) != 0)
            if (++mismatches <= 5)
                ADD_FAILURE() << "2^" << x << ": " << expected << " from std::exp2, " << ours;
    }
    EXPECT_EQ (mismatches, 0);
}

TEST (FilterStage, FastTanhFollowsTanhToFloatPrecision)
{
    double largestError = 0.0;
    for (int i = -200000; i <= 200000; ++i)
    {
        const float x = (float) i * 6.0e-5f; // -12 .. 12
        const float y = fastTanh (x);
        largestError = std::max (largestError, std::abs ((double) y - std::tanh ((double) x)));
        ASSERT_LE (std::abs (y), 1.0f);
        ASSERT_EQ (fastTanh (-x), -y);
    }
    EXPECT_LT (largestError, 5.0e-7);
    EXPECT_NEAR (fastTanh (1.0e-30f), 1.0e-30f, 1.0e-36f);
    EXPECT_NEAR (fastTanh (1.0e-6f), 1.0e-6f, 1.0e-12f);
    EXPECT_EQ (fastTanh (1000.0f), fastTanh (8.0f));
}

TEST (FilterStage, StageOutputsAddUpToTheInput)
{
    float p = 0.3f, q = -0.2f;
    const float g = 0.7f, k = 0.9f;
    for (float x : { 0.0f, 0.5f, -1.0f, 2.0f })
    {
        const auto out = svfTick (p, q, g, k, svfDenominator (g, k), x);
        EXPECT_NEAR (out.low + k * out.band + out.high, x, 1e-6f);
    }
}

TEST (FilterStage, KeepLanesMatchTheOneChannelCrossover)
{
    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    const auto c = butterworthAt (180.0f, 48000.0);
    float left[8] = {}, right[8] = {}, laneLeft[8] = {}, laneRight[8] = {};
    for (int n = 0; n < 4800; ++n)
    {
        const float xl = noise (random), xr = noise (random);
        float low[2], high[2];
        keepSplit (left, c, xl, low[0], high[0]);
        keepSplit (right, c, xr, low[1], high[1]);
        KeepLanes lanes (laneLeft, laneRight, c);
        Float4 lanesLow, lanesHigh;
        lanes.tick (makeFloat4 (xl, xr, 0.0f, 0.0f), lanesLow, lanesHigh);
        lanes.store (laneLeft, laneRight);
        for (int ch = 0; ch < 2; ++ch)
        {
            ASSERT_EQ (low[ch], lanesLow[ch]);
            ASSERT_EQ (high[ch], lanesHigh[ch]);
        }
    }
    EXPECT_EQ (std::memcmp (left, laneLeft, sizeof (left)), 0);
    EXPECT_EQ (std::memcmp (right, laneRight, sizeof (right)), 0);
}

TEST (FilterStage, StereoKernelsMatchOneChannelAtATime)
{
    std::mt19937 random (9);
    std::uniform_real_distribution<float> noise (-3.0f, 3.0f);
    const auto rate = makeRateInfo (48000.0);

    for (int stone = 0; stone <= 2; ++stone)
        for (float shape : { 0.0f, 1.0f, 4.0f, 6.0f })
        {
            KnifeVoice knife;
            knife.cutoff = std::log2 (900.0f);
            knife.resonance = 0.9f;
            for (auto& w : knife.shapeWeight)
                w = 0.0f;
            if (shape < 5.0f)
                knife.shapeWeight[(int) shape] = 1.0f;
            else
                knife.formantWeight = 1.0f;
            knife.formantPitch[0] = 9.0f;
            knife.formantPitch[1] = 10.5f;
            knife.formantPitch[2] = 11.2f;
            knife.formantGain[0] = knife.formantGain[1] = knife.formantGain[2] = 0.5f;
            KnifeCoefficients kc;
            smoothKnifeVoice (knife, knife, makeKnifeSettings (rate, (float) stone, 0.8f, 1, 1), 0.0f, 0.0f, kc);

            GlassVoice glass;
            glass.cutoff = knife.cutoff;
            glass.resonance = 1.0f;
            glass.lowMix = 1.0f;
            glass.highMix = -1.0f;
            glass.formantWeight = shape < 5.0f ? 0.0f : 0.5f;
            GlassCoefficients gc;
            smoothGlassVoice (glass, glass, makeGlassSettings (rate, (float) stone, 1, 1), 0.0f, gc);

            FilterState one[2], glassOne[2];
            VoiceMemories both, glassBoth;
            for (int n = 0; n < 2400; ++n)
            {
                const float x[2] = { noise (random), noise (random) };
                const Float4 lanes = makeFloat4 (x[0], x[1], x[0], x[1]);
                const Float4 y = knifeTick<VoiceLanes::both> (both, kc, lanes);
                const Float4 gy = glassTick<VoiceLanes::both> (glassBoth, gc, lanes);
                for (int ch = 0; ch < 2; ++ch)
                {
                    ASSERT_EQ (y[ch], tickOneChannel<knifeTick<VoiceLanes::left>> (one[ch], kc, x[ch])) << stone << " " << shape;
                    ASSERT_EQ (gy[ch], tickOneChannel<glassTick<VoiceLanes::left>> (glassOne[ch], gc, x[ch])) << stone << " " << shape;
                }
            }
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto knifeMemory = both.instance (ch), glassMemory = glassBoth.instance (ch);
                EXPECT_EQ (std::memcmp (&knifeMemory, &one[ch], sizeof (FilterState)), 0);
                EXPECT_EQ (std::memcmp (&glassMemory, &glassOne[ch], sizeof (FilterState)), 0);
            }

            // A call on one channel leaves the other one's memories where they stand.
            const Float4 ones = splat4 (1.0f);
            const auto leftBefore = both.instance (0), rightBefore = both.instance (1);
            knifeTick<VoiceLanes::right> (both, kc, ones);
            const auto leftAfter = both.instance (0), rightMoved = both.instance (1);
            EXPECT_EQ (std::memcmp (&leftAfter, &leftBefore, sizeof (FilterState)), 0);
            EXPECT_NE (std::memcmp (&rightMoved, &rightBefore, sizeof (FilterState)), 0);
            knifeTick<VoiceLanes::left> (both, kc, ones);
            const auto leftMoved = both.instance (0), rightAfter = both.instance (1);
            EXPECT_NE (std::memcmp (&leftMoved, &leftAfter, sizeof (FilterState)), 0);
            EXPECT_EQ (std::memcmp (&rightAfter, &rightMoved, sizeof (FilterState)), 0) << stone << " " << shape;
        }
}

TEST (FilterStage, CoefficientsAtRestAreThoseOfTheVoiceAsItStands)
{
    const auto settings = makeKnifeSettings (makeRateInfo (48000.0), 0.0f, 0.5f, 0.01f, 0.02f);
    KnifeVoice now, target;
    target.cutoff = 11.0f;
    target.resonance = 0.7f;
    KnifeCoefficients c;
    for (int n = 0; n < 20000 && ! c.atRest; ++n)
        smoothKnifeVoice (now, target, settings, 0.0f, 0.0f, c);
    ASSERT_TRUE (c.atRest);

    // A fresh record from the same voice gives the same coefficients.
    KnifeVoice copy = now;
    KnifeCoefficients fresh;
    smoothKnifeVoice (copy, target, settings, 0.0f, 0.0f, fresh);
    smoothKnifeVoice (now, target, settings, 0.0f, 0.0f, c);
    EXPECT_EQ (c.g, fresh.g);
    EXPECT_EQ (c.bandMix, fresh.bandMix);

    // Anything that moves is picked up: a push, and a voice set straight to a new target.
    const float restingHz = c.cutoffHz;
    EXPECT_NE (smoothKnifeVoice (now, target, settings, 1.0f, 0.0f, c), restingHz);
    target.cutoff = 9.0f;
    now = target;
    EXPECT_FLOAT_EQ (smoothKnifeVoice (now, target, settings, 0.0f, 0.0f, c), 512.0f);
}
