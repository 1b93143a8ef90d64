/*
 * Checks the filter curve computed from a FilterSnapshot, without running the sound engine. Most
 * tests build a snapshot by hand and ask filterMagnitudeAt for the gain at chosen frequencies,
 * including ones where a plain formula would divide by zero. They start from the constructed
 * snapshot and change just the fields they need, so its default values are part of what they rely
 * on. The last test goes the other way: it fills a snapshot from KNIFE and GLASS coefficients and
 * reads the fields back.
 */
#include "engine/FilterSnapshotFill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

using namespace zelk::tornavel;

// Keeps the snapshot copyable as plain bytes. Adding a member that manages its own memory, such as
// a std::vector, stops the build here.
static_assert (std::is_trivially_copyable_v<FilterSnapshot>);

TEST (FilterSnapshot, ConstructedSnapshotIsFlat)
{
    const FilterSnapshot snapshot;
    for (float hz : { -100.0f, 0.0f, 20.0f, 120.0f, 1000.0f, 5000.0f, 20000.0f, 1e9f })
        EXPECT_NEAR (filterMagnitudeAt (snapshot, hz), 1.0f, 1e-5f) << hz;
}

TEST (FilterSnapshot, ZeroHertzIsTheLowBandAlone)
{
    FilterSnapshot snapshot;
    snapshot.knifeLow = 0.0f; // even a filter that blocks the lows
    // The filter alone would give 0 at 0 Hz, so the expected 1 can come only from the band below
    // KEEP, which goes around it.
    snapshot.keepHz = 300.0f;
    EXPECT_NEAR (filterMagnitudeAt (snapshot, 0.0f), 1.0f, 1e-6f);
}

TEST (FilterSnapshot, KnifePointAtFullSoftBiteShowsEighteenDecibels)
{
    FilterSnapshot snapshot;
    // 18 dB as a factor, about 7.94, which is also the height expected at the cutoff. EngineSound
    // measures the same 18 dB on rendered sound.
    const float a = std::pow (10.0f, 18.0f / 20.0f);
    snapshot.cutoffHz = 2000.0f;
    snapshot.damping = 1.0f / (0.45f * std::pow (9.0f, 0.55f));
    snapshot.knifeLow = 1.0f;
    snapshot.knifeBand = a;
    snapshot.knifeHigh = 1.0f;
    snapshot.keepHz = 20.0f;
    EXPECT_NEAR (filterMagnitudeAt (snapshot, 2000.0f), 7.94f, 0.02f);
}

TEST (FilterSnapshot, UndampedSectionsGiveFiniteCurves)
{
    // SCREAM at the resonance where its second stage has no damping at all, and beyond.
    for (float damping : { 0.0f, -0.08f, 1e-9f })
        for (int stages : { 1, 2 })
            for (uint8_t glass : { (uint8_t) 0, (uint8_t) 1 })
            {
                FilterSnapshot snapshot;
                snapshot.glassShown = glass;
                snapshot.cutoffHz = 1000.0f;
                snapshot.damping = damping;
                snapshot.stages = stages;
                snapshot.glassBand = 1.0f;
                snapshot.glassBoost = 2.0f;
                // Probes the cutoff itself, where an undamped section divides by zero, then just
                // beside it and both ends of the range.
                for (float hz : { 999.0f, 1000.0f, 1001.0f, 0.0f, 20000.0f })
                {
                    const float m = filterMagnitudeAt (snapshot, hz);
                    EXPECT_TRUE (std::isfinite (m)) << damping << " " << stages << " " << hz;
                    EXPECT_GE (m, 0.0f);
                }
            }
}

TEST (FilterSnapshot, AnUndampedLowPassIsHeldTallAtItsCutoff)
{
    // Its denominator held at the floor rather than at nothing: the peak stays on the curve.
    for (int stages : { 1, 2 })
    {
        // No cutoff is set, so the 1000 Hz probed below has to be the constructed snapshot's own.
        // With band and high at 0 only the low-pass part is left, and the limit of 1.0e4 is a peak
        // above 80 dB.
        FilterSnapshot lowPass;
        lowPass.damping = 0.0f;
        lowPass.knifeBand = 0.0f;
        lowPass.knifeHigh = 0.0f;
        lowPass.stages = stages;
        EXPECT_GT (filterMagnitudeAt (lowPass, 1000.0f), 1.0e4f) << stages;
    }
}

TEST (FilterSnapshot, OddInputsGiveFiniteCurves)
{
    FilterSnapshot snapshot;
    snapshot.cutoffHz = 0.0f;
    snapshot.keepHz = -5.0f;
    // Half weight keeps both the filter and the vowel bands in the result, so the odd values in
    // either part are reached.
    snapshot.formantWeight = 0.5f;
    snapshot.formantHz[0] = 0.0f;
    snapshot.formantK[0] = 0.0f;
    snapshot.formantGain[0] = 1.0f;
    for (float hz : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0f, 0.0f })
        EXPECT_TRUE (std::isfinite (filterMagnitudeAt (snapshot, hz)));
}

TEST (FilterSnapshot, GlassVowelShowsItsPeaksAlone)
{
    FilterSnapshot snapshot;
    snapshot.glassShown = 1;
    snapshot.keepHz = 20.0f;
    snapshot.formantWeight = 1.0f;
    const float hz[3] = { 730.0f, 1090.0f, 2440.0f };
    const float gain[3] = { 1.0f, 0.5f, 0.25f };
    for (int i = 0; i < 3; ++i)
    {
        snapshot.formantHz[i] = hz[i];
        snapshot.formantK[i] = 1.0f / 12.0f;
        snapshot.formantGain[i] = gain[i];
    }
    // Each band peaks at 2 x its level at its own frequency (the others add a little).
    EXPECT_NEAR (filterMagnitudeAt (snapshot, 730.0f), 2.0f, 0.1f);
    // 900 Hz lies in the dip between the first two bands, so this shows the second as a peak of
    // its own.
    EXPECT_GT (filterMagnitudeAt (snapshot, 1090.0f), filterMagnitudeAt (snapshot, 900.0f));
    EXPECT_LT (filterMagnitudeAt (snapshot, 10000.0f), 0.05f); // no flat line under the peaks
}

TEST (FilterSnapshot, FillingFollowsTheCharacterShown)
{
    KnifeCoefficients knife;
    knife.cutoffHz = 500.0f;
    knife.k = 0.4f;
    knife.lowMix = 0.25f;
    knife.formantScale = 3.0f;
    knife.formantOn = true;
    // The band stores a tangent and not a frequency. snapshotKnife has to turn it back into 700
    // Hz, which works only with the same 48000 rate used here.
    knife.formants.g[0] = std::tan (3.14159265f * 700.0f / 48000.0f);
    GlassCoefficients glass;
    glass.cutoffHz = 3000.0f;
    glass.k2 = 1.5f;
    glass.highMix = 1.0f;
    glass.boost = 1.7f;
    glass.stages = 2;

    FilterSnapshot snapshot;
    snapshotKnife (snapshot, knife, 48000.0, 120.0f, true);
    EXPECT_EQ (snapshot.glassShown, 0);
    EXPECT_FLOAT_EQ (snapshot.damping, 0.4f);
    EXPECT_FLOAT_EQ (snapshot.knifeLow, 0.25f);
    EXPECT_NEAR (snapshot.formantHz[0], 700.0f, 0.01f);
    EXPECT_FLOAT_EQ (snapshot.formantHz[1], 0.0f); // on, and g 0 means 0 Hz

    // Fills the same snapshot again on purpose: shared fields such as the damping must now come
    // from GLASS, and the 700 Hz band KNIFE left must be gone.
    snapshotGlass (snapshot, glass, 48000.0, 120.0f, false);
    EXPECT_EQ (snapshot.inUse, 0);
    EXPECT_EQ (snapshot.glassShown, 1);
    EXPECT_FLOAT_EQ (snapshot.damping, 1.5f);
    EXPECT_FLOAT_EQ (snapshot.glassBoost, 1.7f);
    EXPECT_EQ (snapshot.stages, 2);
    EXPECT_FLOAT_EQ (snapshot.formantHz[0], 1000.0f); // bands off
    // The KNIFE fields keep what the last KNIFE snapshot wrote.
    EXPECT_FLOAT_EQ (snapshot.knifeLow, 0.25f);
    EXPECT_FLOAT_EQ (snapshot.formantScale, 3.0f);
}
