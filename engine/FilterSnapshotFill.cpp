#include "engine/FilterSnapshotFill.h"

#include <cmath>

namespace zelk::tornavel
{
namespace
{
    constexpr double kPi = 3.14159265358979323846;

    void fillFormants (FilterSnapshot& snapshot, const FormantBands& bands, bool on, double sampleRate) noexcept
    {
        for (int i = 0; i < kNumFormants; ++i)
        {
            snapshot.formantK[i] = bands.k[i];
            snapshot.formantGain[i] = bands.gain[i];
            // The frequency the band really uses, clamps included.
            snapshot.formantHz[i] = on ? (float) (std::atan ((double) bands.g[i]) * sampleRate / kPi) : 1000.0f;
        }
    }
} // namespace

void snapshotKnife (FilterSnapshot& snapshot, const KnifeCoefficients& c, double sampleRate,
                    float keepHz, bool inUse) noexcept
{
    snapshot.inUse = inUse ? 1 : 0;
    snapshot.cutoffHz = c.cutoffHz;
    snapshot.damping = c.k;
    snapshot.stages = c.stages;
    snapshot.formantWeight = c.formantWeight;
    snapshot.keepHz = keepHz;
    snapshot.glassShown = 0;
    snapshot.knifeLow = c.lowMix;
    snapshot.knifeBand = c.bandMix;
    snapshot.knifeHigh = c.highMix;
    snapshot.formantScale = c.formantScale;
    fillFormants (snapshot, c.formants, c.formantOn, sampleRate);
}

void snapshotGlass (FilterSnapshot& snapshot, const GlassCoefficients& c, double sampleRate,
                    float keepHz, bool inUse) noexcept
{
    snapshot.inUse = inUse ? 1 : 0;
    snapshot.cutoffHz = c.cutoffHz;
    snapshot.damping = c.k2;
    snapshot.stages = c.stages;
    snapshot.formantWeight = c.formantWeight;
    snapshot.keepHz = keepHz;
    snapshot.glassShown = 1;
    snapshot.glassLow = c.lowMix;
    snapshot.glassBand = c.bandMix;
    snapshot.glassHigh = c.highMix;
    snapshot.glassBoost = c.boost;
    fillFormants (snapshot, c.formants, c.formantOn, sampleRate);
}
} // namespace zelk::tornavel
