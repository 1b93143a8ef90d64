#pragma once

#include "engine/FilterStage.h"
#include "engine/Formants.h"

#include <cstdint>
#include <limits>

namespace zelk::tornavel
{
// KNIFE: a resonant state-variable filter whose steps pick one of five shapes (HONE POINT
// BLADE STROP NICK) or a vowel, with STONE SOFT (one stage), HARD (two stages, each lifting
// half the BITE) or WHISTLE (a resonator singing at the edge). BITE lifts the edge by up to
// 18 dB through the shape's band mix.
//
// The engine keeps a target and a smoothed copy of a KnifeVoice per voice; per sample
// smoothKnifeVoice glides the copy and derives the KnifeCoefficients, which knifeFilterTick
// runs on one channel's FilterState.

constexpr int kNumKnifeShapes = 5; // HONE POINT BLADE STROP NICK

enum KnifeStone : int32_t
{
    stoneSoft = 0,
    stoneHard = 1,
    stoneWhistle = 2
};

struct KnifeVoice
{
    float cutoff = 0.0f;        // log2 of the cutoff in Hz
    float resonance = 0.0f;     // 0..1
    float formantWeight = 0.0f; // 1 while a vowel plays
    float shapeWeight[kNumKnifeShapes] = { 0.0f, 1.0f, 0.0f, 0.0f, 0.0f };
    float formantPitch[kNumFormants] = {}; // log2 of the formant frequencies
    float formantGain[kNumFormants] = {};
    float formantQ[kNumFormants] = { 6.0f, 9.0f, 12.0f };
};

// What does not move within a sub-block: rate, STONE, SHARP and the smoothing coefficients.
struct KnifeSettings
{
    RateInfo rate;
    float k = 1.0f / 0.45f;      // main damping from SHARP (x 0.7 for HARD)
    float peakTilt = 1.0f;       // share of the 18 dB one stage lifts: 1 SOFT, 0.5 HARD/WHISTLE
    int32_t stages = 1;
    bool whistle = false;
    float glideCoefficient = 1.0f; // cutoff and resonance
    float shapeCoefficient = 1.0f; // every other field
};

// stone: STONE (8); sharp: SHARP (7); coefficients from the engine's glide times.
KnifeSettings makeKnifeSettings (const RateInfo& rate, float stone, float sharp,
                                 float glideCoefficient, float shapeCoefficient) noexcept;

struct KnifeCoefficients
{
    // coefficients
    float g = 0.0f;
    float k = 1.0f;
    float whistleK = 0.504f;
    float lowMix = 1.0f, bandMix = 1.0f, highMix = 1.0f;
    int32_t stages = 1;
    bool whistle = false;
    bool formantOn = false;
    float whistleLevel = 0.0f;
    float formantWeight = 0.0f;
    float formantScale = 0.6f;
    FormantBands formants;

    // denominators of the main and whistle stages, derived with g
    float h = 1.0f;
    float whistleH = 1.0f;

    // inputs the costly parts were last worked out from (taken again only when they move)
    float cutoffInput = std::numeric_limits<float>::quiet_NaN();
    float piOverRateInput = 0.0f;
    float cutoffHz = 1000.0f;
    float peakInput = std::numeric_limits<float>::quiet_NaN();
    float peakGain = 1.0f;
    float peakGainRoot = 1.0f;

    // A glide that has come to rest: while the voice, its target, the pushes and the settings
    // stay exactly as they were, these coefficients stand and nothing is worked out again.
    bool atRest = false;
    KnifeVoice restNow, restTarget;
    KnifeSettings restSettings;
    float restCutoffPush = 0.0f, restResonancePush = 0.0f;
};

// Glides `now` one sample towards `target` and fills `c`; returns the cutoff in Hz after the
// push (octaves) and the clamps. resonancePush adds to the resonance (STRIKE's kick).
float smoothKnifeVoice (KnifeVoice& now, const KnifeVoice& target, const KnifeSettings& settings,
                        float cutoffPush, float resonancePush, KnifeCoefficients& c) noexcept;

constexpr float kKnifeMemoryLimit = 6.0f;
constexpr float kWhistleMemoryLimit = 1.2f;

// One sample of one voice on N channels (1 or 2) that share its coefficients. The channels'
// memory limits run together, after the stages: a stage's outputs never read its limited
// memories within the same sample, so the order is that of one channel at a time.
template <int N>
inline void knifeFilterTicks (FilterState* const* s, const KnifeCoefficients& c, const float* x, float* y) noexcept
{
    for (int n = 0; n < N; ++n)
    {
        const auto one = svfTick (s[n]->stage1[0], s[n]->stage1[1], c.g, c.k, c.h, x[n]);
        y[n] = one.high * c.highMix + one.low * c.lowMix + c.k * one.band * c.bandMix;
    }

    if (c.stages == 2)
    {
        for (int n = 0; n < N; ++n)
        {
            const auto two = svfTick (s[n]->stage2[0], s[n]->stage2[1], c.g, c.k, c.h, y[n]);
            y[n] = two.high * c.highMix + two.low * c.lowMix + c.k * two.band * c.bandMix;
        }
    }
    else if (c.whistle)
    {
        // The stone sings at the edge as BITE rises: a resonator on the input, not on y.
        for (int n = 0; n < N; ++n)
        {
            const auto ring = svfTick (s[n]->stage2[0], s[n]->stage2[1], c.g, c.whistleK, c.whistleH, x[n]);
            y[n] += ring.band * c.whistleLevel * 0.5f;
        }
    }
    else
    {
        for (int n = 0; n < N; ++n)
            s[n]->stage2[0] = s[n]->stage2[1] = 0.0f;
    }

    const bool secondStage = c.stages == 2 || c.whistle;
    limitMainMemories<N> (s, secondStage, kKnifeMemoryLimit, c.stages == 2 ? kKnifeMemoryLimit : kWhistleMemoryLimit);

    for (int n = 0; n < N; ++n)
    {
        if (c.formantOn)
            y[n] += c.formantWeight * c.formantScale * formantTick (s[n]->formant, c.formants, x[n]);
        else
            clearFormants (s[n]->formant);
    }
}

// One sample of one voice on one channel.
inline float knifeFilterTick (FilterState& s, const KnifeCoefficients& c, float x) noexcept
{
    FilterState* const states[1] = { &s };
    float y = 0.0f;
    knifeFilterTicks<1> (states, c, &x, &y);
    return y;
}
} // namespace zelk::tornavel
