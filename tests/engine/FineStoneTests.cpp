/*
 * Checks how runFineStone combines two voices: the first alone, both in series, both panned in
 * parallel, or one on each stereo side. Tests build a parameter array with fineValues and pass it
 * to route, which starts from zeroed memories and returns the output with a run count for each
 * voice and side. Gains of 2 and 3 let the output tell the paths apart: 6 can only be the series.
 */
#include "engine/FineStone.h"
#include "model/ParamTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace zelk::tornavel;

namespace
{
// A stand-in voice: multiplies by its gain and counts its samples in the state, so the test
// sees which voice ran on which memory.
struct GainVoice
{
    float gain;
};

// The gain multiplies all four lanes whatever lanes says, so a wrong lane choice shows in the
// counts, not in the returned signal.
Float4 gainTick (VoiceMemories& m, const GainVoice& v, Float4 x, VoiceLanes lanes)
{
    for (int ch = 0; ch < 2; ++ch)
        if (lanes == VoiceLanes::both || (ch == 0) == (lanes == VoiceLanes::left))
            m.mainP[ch] += 1.0f;
    return x * splat4 (v.gain);
}

// At the default 0.8, COARSE and FINE leave the voices' gains unchanged; a COARSE of 0.4 halves
// the signal.
std::array<float, kNumTableParams> fineValues (float on, float mode, float spread = 0.6f, float coarse = 0.8f, float fine = 0.8f)
{
    std::array<float, kNumTableParams> v {};
    v[idx::fineOn] = on;
    v[idx::fineMode] = mode;
    v[idx::fineSpread] = spread;
    v[idx::coarse] = coarse;
    v[idx::fine] = fine;
    return v;
}

struct Routed
{
    float out[2];
    float runs[4];
};

Routed route (const std::array<float, kNumTableParams>& v, float left, float right, int channels)
{
    VoiceMemories voices[2] {};
    Routed r {};
    runFineStone (makeFineStoneRouting (v.data()), voices, GainVoice { 2.0f }, GainVoice { 3.0f },
                  makeFloat4 (left, right, left, right), r.out, channels, gainTick);
    // The count gainTick keeps in mainP[ch] comes back as stage1[0] of that channel's instance; i
    // = 3 reads voices[1], channel 1.
    for (int i = 0; i < 4; ++i)
        r.runs[i] = voices[i / 2].instance (i % 2).stage1[0]; // voice 1 left, right, voice 2 left, right
    return r;
}
} // namespace

TEST (FineStone, OffPlaysVoiceOneAtCoarse)
{
    const auto r = route (fineValues (0, fineSeries, 0.6f, 0.4f, 0.0f), 1.0f, -1.0f, 2);
    EXPECT_FLOAT_EQ (r.out[0], 2.0f * 0.5f);
    EXPECT_FLOAT_EQ (r.out[1], -2.0f * 0.5f);
    EXPECT_EQ (r.runs[2] + r.runs[3], 0.0f); // the FINE STONE voice stands still
}

TEST (FineStone, SeriesRunsVoiceTwoOnVoiceOne)
{
    auto r = route (fineValues (1, fineSeries), 1.0f, 0.5f, 2);
    EXPECT_FLOAT_EQ (r.out[0], 6.0f);
    EXPECT_FLOAT_EQ (r.out[1], 3.0f);
    EXPECT_EQ (r.runs[0] + r.runs[1] + r.runs[2] + r.runs[3], 4.0f);

    r = route (fineValues (1, fineSeries, 0.6f, 0.8f, 0.0f), 1.0f, 0.5f, 2);
    EXPECT_FLOAT_EQ (r.out[0], 0.0f); // FINE 0 silences the filtered signal
}

TEST (FineStone, ParallelPansTheVoicesApartBySpread)
{
    const float spread = 0.6f;
    const auto r = route (fineValues (1, fineParallel, spread), 1.0f, 1.0f, 2);
    // The two angles add up to a quarter turn. At 0.6 they are 0.314 and 1.257, so left is 0.951 x
    // 2 + 0.309 x 3 = 2.83 and right is 3.47.
    const float t1 = (1.0f - spread) * 0.78539816f, t2 = (1.0f + spread) * 0.78539816f;
    EXPECT_NEAR (r.out[0], std::cos (t1) * 2.0f + std::cos (t2) * 3.0f, 1e-5f);
    EXPECT_NEAR (r.out[1], std::sin (t1) * 2.0f + std::sin (t2) * 3.0f, 1e-5f);

    const auto mono = route (fineValues (1, fineParallel), 1.0f, 0.0f, 1);
    EXPECT_NEAR (mono.out[0], (2.0f + 3.0f) * 0.7071f, 1e-5f);
}

TEST (FineStone, StereoPutsOneVoiceOnEachSide)
{
    const float spread = 0.6f;
    const auto r = route (fineValues (1, fineStereo, spread), 1.0f, 10.0f, 2);
    // q is 0.8 here: left is 2 x 0.8 + 30 x 0.2 = 7.6, right is 30 x 0.8 + 2 x 0.2 = 24.4.
    const float q = 0.5f * spread + 0.5f;
    const float a = 2.0f * 1.0f, b = 3.0f * 10.0f;
    EXPECT_NEAR (r.out[0], a * q + b * (1.0f - q), 1e-4f);
    EXPECT_NEAR (r.out[1], b * q + a * (1.0f - q), 1e-4f);
    // Voice 1 on its left memory, voice 2 on its right one.
    EXPECT_EQ (r.runs[0], 1.0f);
    EXPECT_EQ (r.runs[1], 0.0f);
    EXPECT_EQ (r.runs[2], 0.0f);
    EXPECT_EQ (r.runs[3], 1.0f);

    // A mono buffer plays STEREO as PARALLEL.
    const auto mono = route (fineValues (1, fineStereo), 1.0f, 0.0f, 1);
    EXPECT_NEAR (mono.out[0], (2.0f + 3.0f) * 0.7071f, 1e-5f);
}
