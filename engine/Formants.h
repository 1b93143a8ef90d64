#pragma once

#include "engine/FilterStage.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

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

    // The same in the lanes of VoiceMemories' formant memories: band 1 twice, band 2 twice;
    // band 3 twice and two lanes of 0.
    Float4 laneG[2] {}, laneK[2] {}, laneH[2] {}, laneGain[2] {};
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

// One smoothing step of a whole voice (KnifeVoice, GlassVoice: plain floats, cutoff and
// resonance first): those two with `glide`, every other field with `shape`, four fields at a
// time. True when any field moved.
template <typename Voice>
inline bool glideVoice (Voice& now, const Voice& target, float glide, float shape) noexcept
{
    static_assert (sizeof (Voice) % sizeof (float) == 0 && std::is_trivially_copyable_v<Voice>);
    constexpr std::size_t fields = sizeof (Voice) / sizeof (float);
    constexpr std::size_t padded = (fields + 3) / 4 * 4;
    float n[padded] {}, t[padded] {};
    std::memcpy (n, &now, sizeof (Voice));
    std::memcpy (t, &target, sizeof (Voice));

    Mask4 moved {};
    for (std::size_t i = 0; i < padded; i += 4)
    {
        const Float4 coefficient = i == 0 ? makeFloat4 (glide, glide, shape, shape) : splat4 (shape);
        const Float4 before = load4 (n + i);
        const Float4 after = before + (load4 (t + i) - before) * coefficient;
        moved = moved | bitsDiffer4 (before, after);
        store4 (n + i, after);
    }
    std::memcpy (&now, n, sizeof (Voice));
    return anyLane (moved);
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

// The three bands on both channels' input (x: left, right, left, right) in the lanes of
// VoiceMemories: returns, in lanes 0 and 1, the sum over the bands of band output x level x k
// per channel, the vowel laid on top of the filter. The memories of the channels a call does
// not run stand still.
template <VoiceLanes Lanes>
inline Float4 formantTicks (VoiceMemories& m, const FormantBands& b, Float4 x) noexcept
{
    Float4 terms[2];
    for (int half = 0; half < 2; ++half)
    {
        const Float4 p = m.formantP[half], q = m.formantQ[half];
        const Float4 band = ((x - q) * b.laneG[half] + p) * b.laneH[half];
        const Float4 low = b.laneG[half] * band + q;
        m.formantP[half] = keepLanes<Lanes> (band + band - p, p);
        m.formantQ[half] = keepLanes<Lanes> (low + low - q, q);
        terms[half] = band * b.laneGain[half] * b.laneK[half];
    }
    // Band by band, as a running sum from 0 would add them.
    return ((splat4 (0.0f) + terms[0]) + highHalves (terms[0], terms[0])) + terms[1];
}

template <VoiceLanes Lanes>
inline void clearFormants (VoiceMemories& m) noexcept
{
    for (int half = 0; half < 2; ++half)
    {
        m.formantP[half] = keepLanes<Lanes> (splat4 (0.0f), m.formantP[half]);
        m.formantQ[half] = keepLanes<Lanes> (splat4 (0.0f), m.formantQ[half]);
    }
}
} // namespace zelk::tornavel
