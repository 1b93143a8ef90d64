#pragma once

#include "engine/FilterStage.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace zelk::tornavel
{
// The vowels: three formant bands laid over the filter of either character while a vowel
// step plays. Pitches travel in octaves; the band coefficients follow them per sample.

constexpr int kNumFormants = 3;
constexpr int kNumVowels = 5; // A E I O U

// Formant frequencies (Hz), levels and base sharpness of one vowel after VOICE KIND.
struct VowelFormants
{
    float hz[kNumFormants];
    float gain[kNumFormants];
    float q[kNumFormants];
};

// row: 0..4 for A..U; kind: VOICE KIND (0 HUMAN, 1 METAL, 2 ALIEN, 3 GIANT), both clamped.
VowelFormants vowelFormants (int32_t row, int32_t kind) noexcept;

// Per-sample coefficients of the three bands, and the inputs they were last worked out from:
// the tan of a band is taken again only when its pitch (with the push) has moved.
struct FormantBands
{
    float g[kNumFormants] = {};
    float k[kNumFormants] = { 1.0f, 1.0f, 1.0f };
    float gain[kNumFormants] = {};
    float h[kNumFormants] = { 1.0f, 1.0f, 1.0f };

    float pitchInput[kNumFormants] = { std::numeric_limits<float>::quiet_NaN(),
                                       std::numeric_limits<float>::quiet_NaN(),
                                       std::numeric_limits<float>::quiet_NaN() };
    float piOverRateInput = 0.0f;
};

// What the filters need to know about the sample rate, worked out once per sub-block.
struct RateInfo
{
    double sampleRate = 48000.0;
    float piOverRate = 3.14159265f / 48000.0f;
    float ceilingHz = 20000.0f;
};

RateInfo makeRateInfo (double sampleRate) noexcept;

// One smoothing step of a value towards its target.
inline void glideTowards (float& now, float target, float coefficient) noexcept
{
    now += (target - now) * coefficient;
}

// One smoothing step of a voice's three formant bands (pitch, level, sharpness).
template <typename VoiceTargets>
inline void glideFormants (VoiceTargets& now, const VoiceTargets& target, float coefficient) noexcept
{
    for (int i = 0; i < kNumFormants; ++i)
    {
        glideTowards (now.formantPitch[i], target.formantPitch[i], coefficient);
        glideTowards (now.formantGain[i], target.formantGain[i], coefficient);
        glideTowards (now.formantQ[i], target.formantQ[i], coefficient);
    }
}

// g = tan (pi f / rate) of a voice's cutoff, taken again only when the cutoff (with its push)
// or the rate has moved.
template <typename VoiceCoefficients>
inline void updateCutoff (VoiceCoefficients& c, float cutoffInput, float floorHz, const RateInfo& rate) noexcept
{
    if (cutoffInput != c.cutoffInput || rate.piOverRate != c.piOverRateInput)
    {
        c.cutoffInput = cutoffInput;
        c.piOverRateInput = rate.piOverRate;
        c.cutoffHz = clampFrequency (std::exp2 (cutoffInput), floorHz, rate.ceilingHz);
        c.g = std::tan (c.cutoffHz * rate.piOverRate);
    }
}

// Band frequency 2^(pitch + push) held within 40 Hz..ceiling, g = tan (pi f / rate),
// k = 1 / max (Q, 0.5), levels copied.
void updateFormantBands (FormantBands& bands, const float (&pitch)[kNumFormants],
                         const float (&q)[kNumFormants], const float (&gain)[kNumFormants],
                         float pitchPush, const RateInfo& rate) noexcept;

// Sum over the bands of band output x level x k: the vowel laid on top of the filter.
inline float formantTick (float (&memories)[kNumFormants][2], const FormantBands& b, float x) noexcept
{
    float sum = 0.0f;
    for (int i = 0; i < kNumFormants; ++i)
    {
        const auto out = svfTick (memories[i][0], memories[i][1], b.g[i], b.k[i], b.h[i], x);
        sum += out.band * b.gain[i] * b.k[i];
    }
    return sum;
}

inline void clearFormants (float (&memories)[kNumFormants][2]) noexcept
{
    for (auto& band : memories)
        band[0] = band[1] = 0.0f;
}
} // namespace zelk::tornavel
