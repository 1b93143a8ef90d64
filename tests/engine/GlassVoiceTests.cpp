/*
 * Measures the GLASS filter as a listener would hear it and compares it with theory, with the
 * curve drawn from the same coefficients, and with limits on its output and memories.
 * GlassUnderTest turns a short set-up into a voice, settings and coefficients once, then acts as a
 * function from sample to sample, so sineGain can drive it like any other filter. Its state
 * carries over between calls, which is why the tests build a new one for each measurement.
 */
#include "engine/FilterSnapshotFill.h"
#include "engine/GlassVoice.h"
#include "engine/StepTargets.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace zelk::tornavel;
using zelk::test::sineGain;
using zelk::test::toDecibels;

namespace
{
constexpr double kRate = 48000.0;

struct GlassSetup
{
    float cutoffHz = 1000.0f;
    float resonance = 0.0f;
    int mode = shapeHone; // LP BP HP NOTCH PEAK, or 5..9 for a vowel
    int poles = poles12;
};

struct GlassUnderTest
{
    GlassVoice voice;
    GlassSettings settings;
    GlassCoefficients coefficients;
    FilterState state;

    explicit GlassUnderTest (const GlassSetup& setup, double rate = kRate)
    {
        // Columns are low, band and high. The notch adds low and high, which cancel at the cut;
        // the peak subtracts them, so there they add up instead.
        constexpr float mixes[5][3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 1, 0, 1 }, { 1, 0, -1 } };
        voice.cutoff = std::log2 (setup.cutoffHz);
        voice.resonance = setup.resonance;
        if (setup.mode < shapeFirstVowel)
        {
            voice.lowMix = mixes[setup.mode][0];
            voice.bandMix = mixes[setup.mode][1];
            voice.highMix = mixes[setup.mode][2];
        }
        else
        {
            voice.lowMix = 0.0f;
            voice.bandMix = 1.0f;
            voice.formantWeight = 1.0f;
            const auto f = vowelFormants (setup.mode - shapeFirstVowel, 0);
            for (int i = 0; i < kNumFormants; ++i)
            {
                voice.formantPitch[i] = std::log2 (f.hz[i]);
                voice.formantGain[i] = f.gain[i];
                // Resonance narrows the formants as well: 0.9 multiplies each Q by 2.35.
                voice.formantQ[i] = f.q[i] * (setup.resonance * 1.5f + 1.0f);
            }
        }
        settings = makeGlassSettings (makeRateInfo (rate), (float) setup.poles, 1.0f, 1.0f);
        // Starting at the target leaves the smoothing nothing to move, so the coefficients are the
        // final ones from the first sample on.
        GlassVoice now = voice;
        smoothGlassVoice (now, voice, settings, 0.0f, coefficients);
    }

    float operator() (float x) { return tickOneChannel<glassTick<VoiceLanes::left>> (state, coefficients, x); }

    // The snapshot is taken at kRate whatever rate the constructor got, so compare it only with a
    // filter built at the default rate.
    float curveAt (float hz) const
    {
        FilterSnapshot snapshot;
        snapshotGlass (snapshot, coefficients, kRate, 0.0f, true);
        return filterMagnitudeAt (snapshot, hz);
    }
};
} // namespace

// At the cut, low and high each have a gain of 1 / k, where k is the damping. Without resonance k
// is 2, hence -6.02 dB; at full resonance it is 0.04, and the peak's two halves make 2 / 0.04 =
// 50, about 34 dB. The 24 dB low pass adds a stage with k = 1.414, another -3.01 dB. The band
// output is 0 dB at the cut for either pole count.
TEST (GlassVoice, ModesAtTheCut)
{
    struct Case
    {
        const char* name;
        GlassSetup setup;
        double decibels;
    };
    const Case cases[] = {
        { "LP 12 dB", { 1000.0f, 0.0f, shapeHone, poles12 }, -6.02 },
        { "BP 12 dB", { 1000.0f, 0.0f, shapePoint, poles12 }, 0.0 },
        { "HP 12 dB", { 1000.0f, 0.0f, shapeBlade, poles12 }, -6.02 },
        { "PEAK 12 dB full resonance", { 1000.0f, 1.0f, shapeNick, poles12 }, 20.0 * std::log10 (2.0 / 0.04) },
        { "LP 24 dB", { 1000.0f, 0.0f, shapeHone, poles24 }, -6.02 - 3.01 },
        { "BP 24 dB", { 1000.0f, 0.0f, shapePoint, poles24 }, 0.0 },
    };
    for (const auto& c : cases)
    {
        GlassUnderTest glass (c.setup);
        EXPECT_NEAR (toDecibels (sineGain (glass, 1000.0, kRate)), c.decibels, 0.1) << c.name;
    }

    GlassUnderTest notch ({ 1000.0f, 0.0f, shapeStrop, poles12 });
    EXPECT_LT (toDecibels (sineGain (notch, 1000.0, kRate)), -40.0);
}

TEST (GlassVoice, TwelveDecibelResponseMatchesTheDrawnCurve)
{
    for (int mode = 0; mode <= shapeLastVowel; ++mode)
        for (float resonance : { 0.0f, 0.5f, 0.9f })
            for (double ratio : { 0.5, 1.0, 2.0 })
            {
                const float cut = 1500.0f;
                GlassUnderTest glass ({ cut, resonance, mode, poles12 });
                const double drawn = toDecibels (glass.curveAt ((float) (cut * ratio)));
                const double measured = toDecibels (sineGain (glass, cut * ratio, kRate));
                // In the depth of a notch a tiny difference in gain is many decibels, so the two
                // sides can't be held to 0.5 dB of each other.
                if (mode == shapeStrop && ratio == 1.0)
                {
                    EXPECT_LT (measured, -40.0); // both sides are a deep notch here
                    EXPECT_LT (drawn, -40.0);
                }
                else
                {
                    EXPECT_NEAR (measured, drawn, 0.5) << "mode " << mode << " resonance " << resonance << " at " << ratio;
                }
            }
}

TEST (GlassVoice, ScreamSingsByItselfAndStaysBounded)
{
    // Past resonance 0.9615 SCREAM's second stage has no damping: a click keeps it ringing.
    GlassUnderTest scream ({ 800.0f, 1.0f, shapeHone, polesScream });
    // SCREAM's second damping is 2 - 2.08 x resonance, which reaches 0 at 0.9615 and is -0.08
    // here. A linear stage would then grow without end; the limit on its memories holds it.
    scream (1.0f);
    float lateLargest = 0.0f;
    for (int n = 0; n < 96000; ++n)
    {
        const float y = scream (0.0f);
        ASSERT_TRUE (std::isfinite (y));
        ASSERT_LT (std::abs (y), 20.0f);
        // Only the second half counts, a second after the click, so its direct response can't pass
        // for ringing.
        if (n > 48000)
            lateLargest = std::max (lateLargest, std::abs (y));
    }
    EXPECT_GT (lateLargest, 0.05f);

    // Below that point it dies away.
    GlassUnderTest calm ({ 800.0f, 0.8f, shapeHone, polesScream });
    calm (1.0f);
    float last = 1.0f;
    for (int n = 0; n < 96000; ++n)
        last = calm (0.0f);
    EXPECT_LT (std::abs (last), 1e-6f);
}

TEST (GlassVoice, EveryPoleCountStaysBoundedUnderLoudNoise)
{
    // The fixed seed repeats the run, but all cases draw from one stream: adding or reordering
    // cases changes the noise the later ones get.
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-10.0f, 10.0f);
    for (int poles : { (int) poles12, (int) poles24, (int) polesScream })
        for (int mode : { 0, 1, 2, 3, 4, 7 })
            for (float hz : { 16.0f, 1000.0f, 20000.0f })
            {
                GlassUnderTest glass ({ hz, 1.0f, mode, poles });
                for (int n = 0; n < 24000; ++n)
                {
                    const float y = glass (noise (random));
                    ASSERT_TRUE (std::isfinite (y));
                    ASSERT_LT (std::abs (y), 500.0f) << poles << " " << mode << " " << hz;
                }
                // The output may exceed the memories' limit, since mixes and gains come after
                // them, so the memories are checked on their own.
                for (float m : { glass.state.stage1[0], glass.state.stage1[1], glass.state.stage2[0], glass.state.stage2[1] })
                    EXPECT_LE (std::abs (m), glass.coefficients.stateLimit);
            }
}

TEST (GlassVoice, CoefficientsFollowPolesAndResonance)
{
    const auto rate = makeRateInfo (kRate);
    struct Case
    {
        int poles;
        float r;
        int stages;
        float k1, k2, limit;
    };
    // The 12 and 24 dB cases fit k2 = 2 - 1.96 x resonance: 0.5 gives 1.02 and 1 gives 0.04, still
    // damped. SCREAM goes below 0 and has the tighter memory limit, 2.5 instead of 4.
    for (const auto& c : { Case { poles12, 0.5f, 1, 1.414f, 1.02f, 4.0f }, Case { poles24, 1.0f, 2, 1.414f, 0.04f, 4.0f },
                           Case { polesScream, 1.0f, 2, 0.7f, -0.08f, 2.5f } })
    {
        GlassVoice voice;
        voice.cutoff = 10.0f;
        voice.resonance = c.r;
        GlassCoefficients k;
        smoothGlassVoice (voice, voice, makeGlassSettings (rate, (float) c.poles, 1, 1), 0.0f, k);
        EXPECT_EQ (k.stages, c.stages);
        EXPECT_NEAR (k.k1, c.k1, 1e-6f);
        EXPECT_NEAR (k.k2, c.k2, 1e-6f);
        EXPECT_FLOAT_EQ (k.stateLimit, c.limit);
        EXPECT_FLOAT_EQ (k.boost, c.r + 1.0f);
        EXPECT_FLOAT_EQ (k.screamDrive, 3.0f * c.r + 1.0f);
    }

    // 16 Hz floor.
    GlassVoice low;
    // Cutoffs are in octaves, so this asks for 2 Hz.
    low.cutoff = 1.0f;
    GlassCoefficients k;
    EXPECT_FLOAT_EQ (smoothGlassVoice (low, low, makeGlassSettings (rate, 0, 1, 1), 0.0f, k), 16.0f);
}

TEST (GlassVoice, PureVowelSilencesTheMainStages)
{
    GlassUnderTest vowel ({ 1000.0f, 0.3f, 5, poles24 });
    EXPECT_FALSE (vowel.coefficients.mainOn);
    EXPECT_TRUE (vowel.coefficients.formantOn);
    // A leftover value planted by hand: a tick with the main stages off must clear it, so that
    // they start from rest when the sound moves away from the pure vowel.
    vowel.state.stage1[0] = 1.0f;
    vowel (0.5f);
    EXPECT_EQ (vowel.state.stage1[0], 0.0f);
}
