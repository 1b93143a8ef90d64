/*
 * Tests one voice of the knife filter by turning a setting into coefficients and comparing what
 * the filter does with what is expected. KnifeUnderTest carries most of it: its constructor writes
 * a target voice and derives settings and coefficients, its call operator filters one sample so
 * that sineGain can drive it, and curveAt reads the drawn curve from the same coefficients. Filter
 * state builds up from call to call, so each measurement starts from a new object. The clamping
 * and gliding tests call smoothKnifeVoice directly.
 */
#include "engine/FilterSnapshotFill.h"
#include "engine/KnifeVoice.h"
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

// Tests fill this by position, so the order of the fields matters; those left out keep the
// defaults below.
struct KnifeSetup
{
    float cutoffHz = 1000.0f;
    float resonance = 0.0f;
    int shape = shapePoint; // 0..4, or 5..9 for a vowel
    int stone = stoneSoft;
    float sharp = 0.55f;
};

// A voice standing on one step, as stepTargets would write it, with its coefficients.
struct KnifeUnderTest
{
    KnifeVoice voice;
    KnifeSettings settings;
    KnifeCoefficients coefficients;
    FilterState state;

    explicit KnifeUnderTest (const KnifeSetup& setup, double rate = kRate)
    {
        // Cutoff is held in octaves, as log2 of Hz: 1000 Hz becomes about 9.97.
        voice.cutoff = std::log2 (setup.cutoffHz);
        voice.resonance = setup.resonance;
        // A new KnifeVoice already has weight 1 on shape 1, which would blend into the shape under
        // test if it stayed.
        for (auto& w : voice.shapeWeight)
            w = 0.0f;
        if (setup.shape < shapeFirstVowel)
        {
            voice.shapeWeight[setup.shape] = 1.0f;
        }
        else
        {
            // For a vowel the shape weights all stay 0 and only the formants carry weight; shape 7
            // asks vowelFormants for vowel 2 when the first vowel is 5.
            voice.formantWeight = 1.0f;
            const auto f = vowelFormants (setup.shape - shapeFirstVowel, 0);
            for (int i = 0; i < kNumFormants; ++i)
            {
                voice.formantPitch[i] = std::log2 (f.hz[i]);
                voice.formantGain[i] = f.gain[i];
                voice.formantQ[i] = f.q[i];
            }
        }
        // The last two arguments are the glide fractions per call, cutoff and BITE first, then
        // shapes. At 1 a single call lands on the target.
        settings = makeKnifeSettings (makeRateInfo (rate), (float) setup.stone, setup.sharp, 1.0f, 1.0f);
        KnifeVoice now = voice;
        // Starting from a copy of the target leaves nothing to glide, so the coefficients belong
        // to exactly this setting.
        smoothKnifeVoice (now, voice, settings, 0.0f, 0.0f, coefficients);
    }

    float operator() (float x) { return tickOneChannel<knifeTick<VoiceLanes::left>> (state, coefficients, x); }

    // Evaluates at kRate, so the result pairs with a voice built at the default rate.
    float curveAt (float hz) const
    {
        FilterSnapshot snapshot;
        snapshotKnife (snapshot, coefficients, kRate, 0.0f, true); // KEEP out of the way
        return filterMagnitudeAt (snapshot, hz);
    }
};
} // namespace

TEST (KnifeVoice, PointWithoutBiteIsFlat)
{
    for (double hz : { 100.0, 1000.0, 3000.0, 10000.0 })
    {
        KnifeUnderTest knife ({ 1000.0f, 0.0f, shapePoint });
        EXPECT_NEAR (toDecibels (sineGain (knife, hz, kRate)), 0.0, 0.01) << hz << " Hz";
    }
}

TEST (KnifeVoice, BiteLiftsTheEdge)
{
    struct Case
    {
        int stone;
        float resonance;
        double decibels;
    };
    // SOFT lifts 18 dB at full BITE; HARD lifts 9 dB in each of its two stages.
    for (const auto& c : { Case { stoneSoft, 1.0f, 18.0 }, Case { stoneSoft, 0.5f, 9.0 }, Case { stoneHard, 1.0f, 18.0 },
                           Case { stoneHard, 0.5f, 9.0 } })
    {
        // Measured at the cutoff itself, where half BITE gives 18 * 0.5 = 9 dB on SOFT and 2 * 9 *
        // 0.5 = 9 dB on HARD.
        KnifeUnderTest knife ({ 1000.0f, c.resonance, shapePoint, c.stone });
        EXPECT_NEAR (toDecibels (sineGain (knife, 1000.0, kRate)), c.decibels, 0.1)
            << "stone " << c.stone << " resonance " << c.resonance;
    }
}

TEST (KnifeVoice, ResponseMatchesTheDrawnCurve)
{
    for (int stone : { (int) stoneSoft, (int) stoneHard })
        for (int shape = 0; shape <= shapeLastVowel; ++shape)
            for (float resonance : { 0.0f, 0.6f, 1.0f })
                for (double ratio : { 0.5, 1.0, 2.0 })
                {
                    // The ratios probe 750, 1500 and 3000 Hz: an octave below the cutoff, the
                    // cutoff, and an octave above.
                    const float cut = 1500.0f;
                    KnifeUnderTest knife ({ cut, resonance, shape, stone });
                    const double drawn = toDecibels (knife.curveAt ((float) (cut * ratio)));
                    const double measured = toDecibels (sineGain (knife, cut * ratio, kRate));
                    EXPECT_NEAR (measured, drawn, 0.5)
                        << "stone " << stone << " shape " << shape << " resonance " << resonance << " at " << ratio;
                }
}

TEST (KnifeVoice, StonesStayBoundedAtFullBiteAndSharp)
{
    // The fixed seed repeats the same run every time, while the generator runs on across the
    // cases, so each gets its own noise.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-10.0f, 10.0f);
    for (int stone : { (int) stoneSoft, (int) stoneHard, (int) stoneWhistle })
        for (float hz : { 30.0f, 500.0f, 8000.0f, 20000.0f })
        {
            KnifeUnderTest knife ({ hz, 1.0f, shapeBlade, stone, 1.0f });
            float largest = 0.0f;
            for (int n = 0; n < 48000; ++n)
            {
                const float y = knife (noise (random));
                // Must come before the maximum: std::max (largest, NaN) returns largest, so a NaN
                // would slip through the bound below.
                ASSERT_TRUE (std::isfinite (y));
                largest = std::max (largest, std::abs (y));
            }
            EXPECT_LT (largest, 500.0f) << "stone " << stone << " at " << hz;
            for (float m : { knife.state.stage1[0], knife.state.stage1[1] })
                EXPECT_LE (std::abs (m), kKnifeMemoryLimit);
        }
}

TEST (KnifeVoice, CutoffStaysBetweenFloorAndCeiling)
{
    const auto settings = makeKnifeSettings (makeRateInfo (kRate), 0.0f, 0.5f, 1.0f, 1.0f);
    struct Case
    {
        float octaves;
        float push;
        float expectedHz;
    };
    // Push adds octaves, so 1 turns 1000 Hz into 2000. The value 2 means 4 Hz and is raised to the
    // floor, 20 means over a million Hz and is cut to the ceiling, and NAN lands on the floor.
    for (const auto& c : { Case { std::log2 (1000.0f), 0.0f, 1000.0f }, Case { std::log2 (1000.0f), 1.0f, 2000.0f },
                           Case { 2.0f, 0.0f, 30.0f }, Case { 20.0f, 0.0f, 20000.0f }, Case { NAN, 0.0f, 30.0f } })
    {
        KnifeVoice voice;
        voice.cutoff = c.octaves;
        KnifeCoefficients coefficients;
        const float hz = smoothKnifeVoice (voice, voice, settings, c.push, 0.0f, coefficients);
        // The tolerance is relative: 0.1 Hz at 1000 Hz, 2 Hz at 20000 Hz.
        EXPECT_NEAR (hz, c.expectedHz, c.expectedHz * 1e-4f);
        EXPECT_TRUE (std::isfinite (coefficients.g));
    }

    // At 22.05 kHz the ceiling is 0.45 of the rate.
    KnifeVoice voice;
    voice.cutoff = 20.0f;
    KnifeCoefficients coefficients;
    // 0.45 * 22050 is 9922.5 Hz, below the fixed 20000 Hz ceiling, so the rate sets the limit
    // here.
    EXPECT_FLOAT_EQ (smoothKnifeVoice (voice, voice, makeKnifeSettings (makeRateInfo (22050.0), 0, 0.5f, 1, 1), 0, 0, coefficients),
                     0.45f * 22050.0f);
}

TEST (KnifeVoice, SmoothingGlidesCutoffAndShapesAtTheirOwnPace)
{
    const auto settings = makeKnifeSettings (makeRateInfo (kRate), 0.0f, 0.5f, 0.5f, 0.25f);
    KnifeVoice now, target;
    target.cutoff = 10.0f;
    target.resonance = 1.0f;
    target.shapeWeight[1] = 0.0f;
    target.shapeWeight[2] = 1.0f;
    KnifeCoefficients coefficients;
    // One call moves each value by its fraction of the way left: cutoff 0 to 5 of 10, shape 2 from
    // 0 to 0.25, shape 1 from 1 down to 0.75.
    smoothKnifeVoice (now, target, settings, 0.0f, 0.0f, coefficients);
    EXPECT_FLOAT_EQ (now.cutoff, 5.0f);
    EXPECT_FLOAT_EQ (now.resonance, 0.5f);
    EXPECT_FLOAT_EQ (now.shapeWeight[2], 0.25f);
    EXPECT_FLOAT_EQ (now.shapeWeight[1], 0.75f);
}

TEST (KnifeVoice, ResonancePushIsHeldWithinRange)
{
    // STRIKE's resonance kick adds to BITE, never beyond full.
    KnifeUnderTest pushed ({ 1000.0f, 0.8f, shapePoint });
    KnifeVoice now = pushed.voice;
    // Overwrites the coefficients from the constructor. 0.8 + 0.5 is held at 1, giving 18 dB; 1.3
    // unheld would give 23.4 dB.
    smoothKnifeVoice (now, pushed.voice, pushed.settings, 0.0f, 0.5f, pushed.coefficients);
    EXPECT_NEAR (toDecibels (sineGain (pushed, 1000.0, kRate)), 18.0, 0.1);
}
