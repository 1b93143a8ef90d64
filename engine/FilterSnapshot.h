#pragma once

#include <cstdint>

namespace zelk::tornavel
{
// The filter of one voice as it sounds at the end of a sub-block, in a form that does not
// depend on the sample rate, so the editor can draw its response without running it.
// Plain data: copied whole inside the engine's display block. The views read it and the
// engine fills it (FilterSnapshotFill.h); nothing here depends on the engine's own headers.
struct FilterSnapshot
{
    static constexpr int kFormants = 3; // the formant bands of either character

    std::uint8_t inUse = 0;      // voice 1: 1 once the engine has rendered; voice 2: FINE STONE on
    float cutoffHz = 1000.0f;    // after the push and the clamps
    float damping = 1.0f;        // KNIFE k, GLASS k2
    float knifeLow = 1.0f;
    float knifeBand = 1.0f;
    float knifeHigh = 1.0f;
    std::int32_t stages = 1;     // 1 or 2
    float formantWeight = 0.0f;
    float formantScale = 0.0f;
    float formantHz[kFormants] {}; // 1000 each while the bands are off
    float formantK[kFormants] {};
    float formantGain[kFormants] {};
    float keepHz = 20.0f;
    std::uint8_t glassShown = 0; // 1 while the GLASS character is shown
    float glassLow = 1.0f;
    float glassBand = 0.0f;
    float glassHigh = 0.0f;
    float glassBoost = 1.0f;     // GLASS resonance + 1
};

static_assert (sizeof (FilterSnapshot) == 96, "the editor copies this layout as it is");

// Linear magnitude of the whole chain (KEEP crossover plus the filter) at `hz`, evaluated by
// the editor and the views on their own copy. Reads only its argument and never fails: any
// frequency, 0 or less included, gives a finite value. The WHISTLE resonator and the SCREAM
// drive are not drawn; a 24 dB GLASS filter is drawn as the square of its second stage.
float filterMagnitudeAt (const FilterSnapshot& snapshot, float hz) noexcept;

// The KEEP crossover's two bands at one frequency (complex gains, real and imaginary parts):
// they follow the frequency and the KEEP point alone, so a view that draws the response again
// as the filter moves can keep them. filterMagnitudeAt (snapshot, hz, keepCrossoverAt
// (snapshot.keepHz, hz)) gives exactly filterMagnitudeAt (snapshot, hz).
struct KeepCrossover
{
    double lowRe = 1.0, lowIm = 0.0, highRe = 0.0, highIm = 0.0;
};
KeepCrossover keepCrossoverAt (float keepHz, float hz) noexcept;
float filterMagnitudeAt (const FilterSnapshot& snapshot, float hz, const KeepCrossover& keep) noexcept;
} // namespace zelk::tornavel
