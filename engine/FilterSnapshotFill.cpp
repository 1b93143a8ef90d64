#include "engine/FilterSnapshotFill.h"

#include <cmath>
#include <cstdint>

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

    // A character's own place in the snapshot: where its low, band and high mixes go, and its
    // mark in glassShown.
    struct CharacterFields
    {
        float FilterSnapshot::*low;
        float FilterSnapshot::*band;
        float FilterSnapshot::*high;
        std::uint8_t glassShown;
    };

    constexpr CharacterFields knifeFields { &FilterSnapshot::knifeLow, &FilterSnapshot::knifeBand, &FilterSnapshot::knifeHigh, 0 };
    constexpr CharacterFields glassFields { &FilterSnapshot::glassLow, &FilterSnapshot::glassBand, &FilterSnapshot::glassHigh, 1 };

    // What both characters fill alike: the cutoff, the damping the curve reads (KNIFE's k,
    // GLASS's second stage), the stages, the mixes, the vowel and its bands, and which
    // character shows.
    template <typename Coefficients>
    void fillCommon (FilterSnapshot& snapshot, const Coefficients& c, float damping, const CharacterFields& fields,
                     double sampleRate, float keepHz, bool inUse) noexcept
    {
        snapshot.inUse = inUse ? 1 : 0;
        snapshot.cutoffHz = c.cutoffHz;
        snapshot.damping = damping;
        snapshot.stages = c.stages;
        snapshot.formantWeight = c.formantWeight;
        snapshot.keepHz = keepHz;
        snapshot.glassShown = fields.glassShown;
        snapshot.*fields.low = c.lowMix;
        snapshot.*fields.band = c.bandMix;
        snapshot.*fields.high = c.highMix;
        fillFormants (snapshot, c.formants, c.formantOn, sampleRate);
    }
} // namespace

void snapshotKnife (FilterSnapshot& snapshot, const KnifeCoefficients& c, double sampleRate,
                    float keepHz, bool inUse) noexcept
{
    fillCommon (snapshot, c, c.k, knifeFields, sampleRate, keepHz, inUse);
    snapshot.formantScale = c.formantScale;
}

void snapshotGlass (FilterSnapshot& snapshot, const GlassCoefficients& c, double sampleRate,
                    float keepHz, bool inUse) noexcept
{
    fillCommon (snapshot, c, c.k2, glassFields, sampleRate, keepHz, inUse);
    snapshot.glassBoost = c.boost;
}
} // namespace zelk::tornavel
