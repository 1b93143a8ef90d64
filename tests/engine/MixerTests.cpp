/*
 * Tests the mixer: the KEEP crossover, the MIX and DRY blend, WIDTH, the MATCH and PRESS gains,
 * the soft limit and the cuts. Most tests take mixerDefaults, change a few rows, build a MixerRun
 * from them and feed it samples, then read either the output or the gains left in the state. Those
 * gains glide from sample to sample, so some tests set wetGain and dryGain by hand first to start
 * from a known point. Rows must be changed before the run is built, since its settings are worked
 * out in the constructor.
 */
#include "engine/Mixer.h"
#include "model/ParamTable.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <type_traits>

using namespace zelk::tornavel;
using zelk::test::sineGain;

// Stops the build if a member is added whose copying is more than a copy of bytes.
static_assert (std::is_trivially_copyable_v<MixerState>);

namespace
{
constexpr double kRate = 48000.0;

std::array<float, kNumTableParams> mixerDefaults()
{
    // Rows not named below stay 0.
    std::array<float, kNumTableParams> v {};
    v[idx::mix] = 1.0f;
    v[idx::dryOn] = 1.0f;
    v[idx::coarse] = 0.8f;
    v[idx::fine] = 0.8f;
    v[idx::keep] = 120.0f;
    v[idx::press] = 0.25f;
    v[idx::lowCut] = 20.0f;
    v[idx::highCut] = 20000.0f;
    v[idx::width] = 1.0f;
    v[idx::match] = 1.0f;
    v[idx::output] = 0.0f;
    return v;
}

// Runs the mixer for n samples with the given processed and dry signals (stereo).
struct MixerRun
{
    MixerSettings settings;
    MixerState state;

    explicit MixerRun (const std::array<float, kNumTableParams>& v) : settings (makeMixerSettings (v.data(), makeRateInfo (kRate))) {}

    MixerOutput tick (float wetLeft, float wetRight, float dryLeft, float dryRight, float chop = 1.0f)
    {
        const float w[2] = { wetLeft, wetRight };
        // The low band is silent here, so the output comes from the processed and dry signals
        // alone.
        const float low[2] = { 0.0f, 0.0f };
        const float dry[2] = { dryLeft, dryRight };
        // Comes before mixerTick, so the tracked input power already includes this sample when the
        // mixer runs.
        trackInputPower (state, settings, dryLeft, dryRight);
        return mixerTick (state, settings, w, low, dry, chop, 2);
    }
};

// Four seconds of a sine in, the processed signal `wetLevel` times it: MATCH's gain never
// passes 2 (+6 dB) on the way.
void playSineUnderMatch (MixerRun& run, float wetLevel)
{
    for (int n = 0; n < 48000 * 4; ++n)
    {
        const float s = std::sin (0.05f * n);
        run.tick (wetLevel * s, wetLevel * s, s, s);
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_LE (run.state.matchGain, 2.0f) << "sample " << n;
    }
}
} // namespace

TEST (Mixer, KeepCrossoverIsAllPass)
{
    const auto c = butterworthAt (500.0f, kRate);
    for (double hz : { 50.0, 300.0, 500.0, 800.0, 5000.0 })
    {
        // Zeroed for each frequency, so no ringing from the previous sine enters the measurement.
        float memories[8] = {};
        const double sum = sineGain ([&] (float x) {
            float low, high;
            keepSplit (memories, c, x, low, high);
            // An all-pass sum may turn the phase but must keep the level, so the gain is 1 even at
            // the 500 Hz crossover.
            return low + high;
        }, hz, kRate);
        EXPECT_NEAR (sum, 1.0, 1e-3) << hz;

        float lowOnly[8] = {};
        const double low = sineGain ([&] (float x) {
            float l, h;
            keepSplit (lowOnly, c, x, l, h);
            return l;
        }, hz, kRate);
        // The low band alone is judged only a decade either side of the crossover, far from the
        // slope between.
        if (hz <= 50.0)
        {
            EXPECT_NEAR (low, 1.0, 1e-3); // the bass passes clean
        }
        if (hz >= 5000.0)
        {
            EXPECT_LT (low, 1e-3);
        }
    }
}

TEST (Mixer, MixAndDryBlend)
{
    struct Case
    {
        float mix, dry;
        double expected; // processed x, dry x / 2
    };
    // MIX 1 with DRY on is the processed sound only; MIX 0 with DRY off is silence.
    for (const auto& c : { Case { 1, 1, 1.0 }, Case { 0, 0, 0.0 }, Case { 0, 1, 0.5 }, Case { 0.5f, 1, 0.75 }, Case { 0.5f, 0, 0.5 } })
    {
        auto v = mixerDefaults();
        v[idx::mix] = c.mix;
        v[idx::dryOn] = c.dry;
        // PRESS and MATCH would move the level by themselves, so both are off while the blend is
        // measured.
        v[idx::press] = 0.0f;
        v[idx::match] = 0.0f;
        MixerRun run (v);
        // Half MIX with DRY on gives 0.5 * 1 + 0.5 * 0.5 = 0.75; with DRY off only the processed
        // 0.5 remains.
        const double gain = sineGain ([&] (float x) { return run.tick (x, x, 0.5f * x, 0.5f * x).out[0]; }, 1000.0, kRate);
        EXPECT_NEAR (gain, c.expected, 2e-3) << c.mix << " " << c.dry;
    }
}

TEST (Mixer, MixGainsGlideOverTwentyMilliseconds)
{
    auto v = mixerDefaults();
    v[idx::mix] = 0.0f;
    MixerRun run (v);
    // Starts at the opposite end from MIX 0, so both gains have the full distance to travel.
    run.state.wetGain = 1.0f;
    run.state.dryGain = 0.0f;
    for (int n = 0; n < 960; ++n) // 20 ms
        run.tick (0.0f, 0.0f, 0.0f, 0.0f);
    // 20 ms is one time constant, not the whole glide: the dry gain has risen to about 0.632 and
    // the wet gain fallen to about 0.368.
    EXPECT_NEAR (run.state.dryGain, 1.0f - std::exp (-1.0f), 1e-3f);
    EXPECT_NEAR (run.state.wetGain, std::exp (-1.0f), 1e-3f);
}

TEST (Mixer, WidthZeroMakesBothChannelsEqual)
{
    auto v = mixerDefaults();
    v[idx::width] = 0.0f;
    v[idx::dryOn] = 0.0f;
    MixerRun run (v);
    for (int n = 0; n < 4800; ++n)
    {
        // The two sides differ on purpose, so equal outputs can come only from WIDTH.
        const auto out = run.tick (std::sin (0.01f * n), std::cos (0.03f * n), 0.3f, -0.3f);
        ASSERT_EQ (out.out[0], out.out[1]);
    }
}

TEST (Mixer, MatchNeverRaisesMoreThanSixDecibels)
{
    auto v = mixerDefaults();
    v[idx::press] = 0.0f;
    MixerRun run (v);
    playSineUnderMatch (run, 0.001f); // processed 60 dB below the input
    // Full matching would need a gain of 1000; the cap holds it at 2.
    EXPECT_NEAR (run.state.matchGain, 2.0f, 1e-3f);

    // With silence in, the gain glides back to 1.
    for (int n = 0; n < 48000 * 8; ++n)
        run.tick (0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR (run.state.matchGain, 1.0f, 1e-3f);
}

TEST (Mixer, MatchBringsTheWetBackToTheInputLoudness)
{
    auto v = mixerDefaults();
    v[idx::press] = 0.0f;
    MixerRun run (v);
    playSineUnderMatch (run, 0.8f);
    // 1 / 0.8 = 1.25, well under the cap of 2, so this shows the matching itself and not the
    // limit.
    EXPECT_NEAR (run.state.matchGain, 1.25f, 0.01f);
}

TEST (Mixer, PressZeroLeavesTheGainAtOne)
{
    auto v = mixerDefaults();
    v[idx::press] = 0.0f;
    MixerRun run (v);
    for (int n = 0; n < 48000; ++n)
    {
        run.tick (n % 4800 < 100 ? 0.9f : 0.01f, 0.0f, 0.0f, 0.0f); // spiky
        // Compared exactly and at every sample: PRESS at 0 must not move the gain even slightly on
        // the spikes.
        ASSERT_EQ (run.state.pressGain, 1.0f);
    }
}

TEST (Mixer, PressHoldsASteadyToneNearOneAndStaysWithinSixDecibels)
{
    auto v = mixerDefaults();
    v[idx::press] = 1.0f;
    MixerRun run (v);
    for (int n = 0; n < 48000 * 2; ++n)
    {
        const float s = 0.5f * std::sin (0.05f * n);
        run.tick (s, s, 0.0f, 0.0f);
    }
    EXPECT_NEAR (run.state.pressGain, 1.0f, 0.35f);

    // The state carries over from the tone. Short full-scale bursts, 50 samples in every 9600,
    // then pull the gain both ways against its bounds of 0.5 and 2.
    for (int n = 0; n < 48000; ++n)
    {
        run.tick (n % 9600 < 50 ? 1.0f : 0.001f, 0.0f, 0.0f, 0.0f);
        ASSERT_GE (run.state.pressGain, 0.5f);
        ASSERT_LE (run.state.pressGain, 2.0f);
    }
}

TEST (Mixer, SoftLimitBendsAboveOneAndNeverPassesTwo)
{
    auto v = mixerDefaults();
    v[idx::output] = 12.0f;
    v[idx::mix] = 0.0f;
    MixerRun run (v);
    // Puts the gains where MIX 0 would take them, so the very first tick already passes the dry
    // signal in full.
    run.state.wetGain = 0.0f;
    run.state.dryGain = 1.0f;
    const auto out = run.tick (0.0f, 0.0f, 1.0f, -1.0f);
    // 12 dB is a factor of about 3.98. The part above 1, about 2.98, goes through tanh, which
    // gives roughly 1.995.
    const float expected = 1.0f + std::tanh (std::pow (10.0f, 12.0f / 20.0f) - 1.0f);
    EXPECT_NEAR (out.out[0], expected, 1e-5f);
    EXPECT_NEAR (expected, 1.994f, 1e-3f);
    EXPECT_NEAR (out.out[1], -expected, 1e-5f);

    run.state.dryGain = 1.0f;
    // For an input this large tanh rounds to 1 and the output may be exactly 2, so the strict
    // comparison needs the small margin.
    EXPECT_LT (run.tick (0.0f, 0.0f, 1000.0f, 1000.0f).out[0], 2.0f + 1e-6f);
}

TEST (Mixer, CutsTrimTheEnds)
{
    auto v = mixerDefaults();
    v[idx::lowCut] = 1000.0f;
    v[idx::highCut] = 1000.0f;
    v[idx::press] = 0.0f;
    v[idx::match] = 0.0f;
    v[idx::dryOn] = 0.0f;
    MixerRun run (v);
    run.state.dryGain = 0.0f;
    // A 12 dB high pass and a 12 dB low pass at the same frequency: -6 dB each there.
    const double gain = sineGain ([&] (float x) { return run.tick (x, x, 0.0f, 0.0f).out[0]; }, 1000.0, kRate);
    // The figure is for both cuts together: a gain of 0.5 at their shared frequency.
    EXPECT_NEAR (20.0 * std::log10 (gain), -6.02, 0.1);
}

TEST (Mixer, MonoUsesItsOneChannel)
{
    auto v = mixerDefaults();
    v[idx::width] = 2.0f;
    MixerRun run (v);
    const float w[1] = { 0.5f };
    const float low[1] = { 0.0f };
    const float dry[1] = { 0.5f };
    // Calls mixerTick directly because MixerRun passes two channels. The arrays hold one element
    // each, so nothing may read a second channel, and WIDTH 2 must still leave both outputs equal.
    const auto out = mixerTick (run.state, run.settings, w, low, dry, 1.0f, 1);
    EXPECT_EQ (out.out[0], out.out[1]);
    EXPECT_TRUE (std::isfinite (out.out[0]));
}

TEST (Mixer, ClearingKeepsTheMixGains)
{
    MixerState state;
    state.keepSplit[1][7] = 3.0f;
    state.pressGain = 0.7f;
    state.wetGain = 0.4f;
    state.dryGain = 0.6f;
    // Checked before the NAN goes in, so the failure that follows can come only from that one
    // value.
    EXPECT_TRUE (mixerStateFinite (state));
    state.dcOut[1] = NAN;
    EXPECT_FALSE (mixerStateFinite (state));
    clearMixerMemories (state);
    EXPECT_TRUE (mixerStateFinite (state));
    EXPECT_EQ (state.keepSplit[1][7], 0.0f);
    EXPECT_EQ (state.pressGain, 1.0f);
    // The mix gains survive clearing while PRESS returns to 1, so the blend does not have to glide
    // into place again.
    EXPECT_EQ (state.wetGain, 0.4f);
    EXPECT_EQ (state.dryGain, 0.6f);
}
