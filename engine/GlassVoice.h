#pragma once

#include "engine/FilterStage.h"
#include "engine/Formants.h"

#include <cstdint>
#include <limits>

namespace zelk::tornavel
{
// GLASS: a resonant multimode filter (LP BP HP NOTCH PEAK, or a vowel) with POLES 12 dB (one
// stage), 24 dB (two) or SCREAM (two, driven between the stages, the second losing all its
// damping near full resonance so that it sings by itself, held by the limited memories).
//
// As for KNIFE: a target and a smoothed GlassVoice per voice, smoothGlassVoice per sample,
// glassFilterTick per channel.

enum GlassPoles : int32_t
{
    poles12 = 0,
    poles24 = 1,
    polesScream = 2
};

struct GlassVoice
{
    float cutoff = 0.0f; // log2 of the cutoff in Hz
    float resonance = 0.0f;
    float lowMix = 1.0f, bandMix = 0.0f, highMix = 0.0f;
    float formantWeight = 0.0f;
    float formantPitch[kNumFormants] = {};
    float formantGain[kNumFormants] = {};
    float formantQ[kNumFormants] = { 6.0f, 9.0f, 12.0f };
};

struct GlassSettings
{
    RateInfo rate;
    int32_t stages = 1;
    bool scream = false;
    float glideCoefficient = 1.0f;
    float shapeCoefficient = 1.0f;
};

// poles: STONE (8), shown as POLES.
GlassSettings makeGlassSettings (const RateInfo& rate, float poles, float glideCoefficient,
                                 float shapeCoefficient) noexcept;

struct GlassCoefficients
{
    // coefficients
    float g = 0.0f;
    float k1 = 1.414f, k2 = 2.0f;
    float lowMix = 1.0f, bandMix = 0.0f, highMix = 0.0f;
    float formantWeight = 0.0f;
    float boost = 1.0f;
    int32_t stages = 1;
    bool scream = false;
    bool mainOn = true;
    bool formantOn = false;
    float stateLimit = 4.0f;
    float screamDrive = 1.0f;
    float screamDriveInverse = 1.0f;
    FormantBands formants;

    // derived for the tick: stage denominators, band gains
    float h1 = 1.0f, h2 = 1.0f;
    float bandGain1 = 0.0f; // max (k1, 0.05) x bandMix
    float bandGain2 = 0.0f; // max (k2, 0.05) x bandMix x boost

    // inputs the cutoff was last worked out from
    float cutoffInput = std::numeric_limits<float>::quiet_NaN();
    float piOverRateInput = 0.0f;
    float cutoffHz = 1000.0f;

    // A glide that has come to rest: while the voice, its target, the push and the settings
    // stay exactly as they were, these coefficients stand.
    bool atRest = false;
    GlassVoice restNow, restTarget;
    GlassSettings restSettings;
    float restCutoffPush = 0.0f;
};

// Glides `now` one sample towards `target` and fills `c`; returns the cutoff in Hz.
float smoothGlassVoice (GlassVoice& now, const GlassVoice& target, const GlassSettings& settings,
                        float cutoffPush, GlassCoefficients& c) noexcept;

// One sample of one voice on N channels (1 or 2) that share its coefficients; the memory
// limits run together after the stages, as for KNIFE.
template <int N>
inline void glassFilterTicks (FilterState* const* s, const GlassCoefficients& c, const float* x, float* y) noexcept
{
    if (! c.mainOn)
    {
        for (int n = 0; n < N; ++n)
        {
            s[n]->stage1[0] = s[n]->stage1[1] = s[n]->stage2[0] = s[n]->stage2[1] = 0.0f;
            y[n] = 0.0f;
        }
    }
    else
    {
        if (c.stages == 1)
        {
            for (int n = 0; n < N; ++n)
            {
                const auto one = svfTick (s[n]->stage1[0], s[n]->stage1[1], c.g, c.k2, c.h2, x[n]);
                s[n]->stage2[0] = s[n]->stage2[1] = 0.0f;
                y[n] = one.high * c.highMix + one.low * c.lowMix + one.band * c.bandGain2;
            }
        }
        else
        {
            float y1[static_cast<std::size_t> (N)];
            for (int n = 0; n < N; ++n)
            {
                const auto one = svfTick (s[n]->stage1[0], s[n]->stage1[1], c.g, c.k1, c.h1, x[n]);
                y1[n] = one.high * c.highMix + one.low * c.lowMix + one.band * c.bandGain1;
            }
            if (c.scream)
                for (int n = 0; n < N; ++n)
                    y1[n] = fastTanh (y1[n] * c.screamDrive) * c.screamDriveInverse * 1.6f;

            for (int n = 0; n < N; ++n)
            {
                const auto two = svfTick (s[n]->stage2[0], s[n]->stage2[1], c.g, c.k2, c.h2, y1[n]);
                y[n] = two.high * c.highMix + two.low * c.lowMix + two.band * c.bandGain2;
                if (c.scream)
                    y[n] *= 0.6f;
            }
        }

        limitMainMemories<N> (s, c.stages == 2, c.stateLimit, c.stateLimit);
    }

    for (int n = 0; n < N; ++n)
    {
        if (c.formantOn)
        {
            const float sum = formantTick (s[n]->formant, c.formants, x[n]) * c.formantWeight;
            y[n] = (1.0f - c.formantWeight) * y[n] + 2.0f * sum;
        }
        else
        {
            clearFormants (s[n]->formant);
        }
    }
}

// One sample of one voice on one channel.
inline float glassFilterTick (FilterState& s, const GlassCoefficients& c, float x) noexcept
{
    FilterState* const states[1] = { &s };
    float y = 0.0f;
    glassFilterTicks<1> (states, c, &x, &y);
    return y;
}
} // namespace zelk::tornavel
