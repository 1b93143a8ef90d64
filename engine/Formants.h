#pragma once

#include "engine/Exp2.h"
#include "engine/FilterStage.h"
#include "engine/Tangent.h"

#include <algorithm>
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

// Per-sample coefficients of the three bands, one band a lane (the fourth lane stays 0), and
// the inputs they were last worked out from: the tan of a band is taken again only when its
// pitch (with the push) has moved.
struct FormantBands
{
    Float4 g {};
    Float4 k = makeFloat4 (1.0f, 1.0f, 1.0f, 0.0f);
    Float4 gain {};
    Float4 h = makeFloat4 (1.0f, 1.0f, 1.0f, 0.0f);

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

// The smoothing coefficients of a voice's fields four at a time: the first four fields
// (cutoff and resonance with the glide coefficient, then two with the shape one) and every
// later four (the shape coefficient).
struct GlideLanes
{
    Float4 first = splat4 (1.0f);
    Float4 rest = splat4 (1.0f);
};

inline GlideLanes makeGlideLanes (float glide, float shape) noexcept
{
    return { makeFloat4 (glide, glide, shape, shape), splat4 (shape) };
}

// One smoothing step of a whole voice (KnifeVoice, GlassVoice: plain floats, cutoff and
// resonance first), four fields at a time. True when any field moved.
template <typename Voice>
inline bool glideVoice (Voice& now, const Voice& target, const GlideLanes& coefficients) noexcept
{
    static_assert (sizeof (Voice) % sizeof (float) == 0 && std::is_trivially_copyable_v<Voice>);
    constexpr std::size_t fields = sizeof (Voice) / sizeof (float);
    constexpr std::size_t steps = fields / 4;           // whole steps of four fields
    constexpr std::size_t rest = fields - 4 * steps;    // fields in the last, short step
    static_assert (steps >= 1);
    auto* nowBytes = reinterpret_cast<unsigned char*> (&now);
    const auto* targetBytes = reinterpret_cast<const unsigned char*> (&target);
    Mask4 moved {};

    const auto step = [&] (std::size_t first, auto bytes, Float4 coefficient) {
        // A short step's other lanes stay 0 and never move.
        Float4 before {}, aim {};
        std::memcpy (&before, nowBytes + first * sizeof (float), decltype (bytes)::value);
        std::memcpy (&aim, targetBytes + first * sizeof (float), decltype (bytes)::value);
        const Float4 after = before + (aim - before) * coefficient;
        moved = moved | bitsDiffer4 (before, after);
        std::memcpy (nowBytes + first * sizeof (float), &after, decltype (bytes)::value);
    };

    using Whole = std::integral_constant<std::size_t, sizeof (Float4)>;
    step (0, Whole {}, coefficients.first);
    for (std::size_t i = 1; i < steps; ++i)
        step (4 * i, Whole {}, coefficients.rest);
    if constexpr (rest > 0)
        step (4 * steps, std::integral_constant<std::size_t, rest * sizeof (float)> {}, coefficients.rest);
    return anyLane (moved);
}

// A voice's cutoff in Hz, 2^(octaves with the push) held within floor..ceiling, worked out
// again only when the cutoff (with its push) or the rate has moved; its g marked for taking again.
template <typename VoiceCoefficients>
inline void updateCutoffHz (VoiceCoefficients& c, float cutoffInput, float floorHz, const RateInfo& rate) noexcept
{
    if (cutoffInput != c.cutoffInput || rate.piOverRate != c.piOverRateInput)
    {
        c.cutoffInput = cutoffInput;
        c.piOverRateInput = rate.piOverRate;
        c.cutoffHz = clampFrequency (exp2Of (cutoffInput), floorHz, rate.ceilingHz);
        c.gMoved = true;
    }
}

// g = tan (pi f / rate) of that cutoff, taken again only when the cutoff has moved since.
template <typename VoiceCoefficients>
inline void updateCutoffG (VoiceCoefficients& c) noexcept
{
    if (c.gMoved)
    {
        c.g = tanOf (c.cutoffHz * c.piOverRateInput);
        c.gMoved = false;
    }
}


// Whether two voices are the same to the bit.
template <typename Plain>
inline bool sameBits (const Plain& a, const Plain& b) noexcept
{
    static_assert (std::is_trivially_copyable_v<Plain>);
    return std::memcmp (&a, &b, sizeof (Plain)) == 0;
}

// After a sample's coefficients: a glide that no longer moves the voice (float smoothing comes
// to rest within an ulp or so of its target) remembers what they were worked out from, so the
// next samples may reuse all of them.
template <typename VoiceCoefficients, typename Voice, typename Settings>
inline void noteRest (VoiceCoefficients& c, bool moved, const Voice& now, const Voice& target, const Settings& settings,
                      float cutoffPush) noexcept
{
    c.atRest = ! moved;
    if (c.atRest)
    {
        c.restNow = now;
        c.restTarget = target;
        c.restSettings = settings;
        c.restCutoffPush = cutoffPush;
    }
}

// Band frequency 2^(pitch + push) held within 40 Hz..ceiling, g = tan (pi f / rate),
// k = 1 / max (Q, 0.5), levels copied. The tans run four at a time: with `cutoffArgument` at 0
// or above (pi f / rate of the voice's cutoff), its tan rides along in the fourth lane and
// lands in `cutoffG`.
void updateFormantBands (FormantBands& bands, const float (&pitch)[kNumFormants],
                         const float (&q)[kNumFormants], const float (&gain)[kNumFormants],
                         float pitchPush, const RateInfo& rate, float cutoffArgument, float& cutoffG) noexcept;

// The formant bands of a voice and, when it waits to be taken, the tan of its cutoff with them.
template <typename VoiceCoefficients, typename Voice>
inline void updateFormantsAndCutoffG (VoiceCoefficients& c, const Voice& now, float cutoffPush, const RateInfo& rate,
                                      bool cutoffWanted) noexcept
{
    const bool withCutoff = cutoffWanted && c.gMoved;
    updateFormantBands (c.formants, now.formantPitch, now.formantQ, now.formantGain, 0.3f * cutoffPush, rate,
                        withCutoff ? c.cutoffHz * c.piOverRateInput : -1.0f, c.g);
    if (withCutoff)
        c.gMoved = false;
}

// The three bands of the channels a call runs on their input (x: left, right, left, right):
// returns, in lanes 0 and 1, the sum over the bands of band output x level x k per channel, the
// vowel laid on top of the filter. The other channel's memories stand still.
template <VoiceLanes Lanes>
inline Float4 formantTicks (VoiceMemories& m, const FormantBands& b, Float4 x) noexcept
{
    Float4 terms[2] {};
    for (int ch = 0; ch < 2; ++ch)
    {
        if ((Lanes == VoiceLanes::left && ch == 1) || (Lanes == VoiceLanes::right && ch == 0))
            continue;
        const Float4 input = splat4 (x[ch]);
        const Float4 p = m.formantP[ch], q = m.formantQ[ch];
        const Float4 band = ((input - q) * b.g + p) * b.h;
        const Float4 low = b.g * band + q;
        m.formantP[ch] = band + band - p;
        m.formantQ[ch] = low + low - q;
        terms[ch] = band * b.gain * b.k;
    }
    // Band by band, as a running sum from 0 would add them: lanes 0 and 1 hold band 1 of each
    // channel, then band 2, then band 3.
    const Float4 first = interleaveLow4 (terms[0], terms[1]);
    const Float4 third = interleaveHigh4 (terms[0], terms[1]);
    return ((splat4 (0.0f) + first) + highHalves (first, first)) + third;
}

template <VoiceLanes Lanes>
inline void clearFormants (VoiceMemories& m) noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        if ((Lanes == VoiceLanes::left && ch == 1) || (Lanes == VoiceLanes::right && ch == 0))
            continue;
        m.formantP[ch] = m.formantQ[ch] = splat4 (0.0f);
    }
}
} // namespace zelk::tornavel
