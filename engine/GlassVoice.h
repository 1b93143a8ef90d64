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
// glassTick on the voice's memories.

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
    GlideLanes glideLanes; // the same four fields at a time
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

    // The same in the lanes of VoiceMemories' main memories: stage 1 of both channels, then
    // stage 2 of both (12 dB runs stage 1 with stage 2's damping).
    Float4 laneG {}, laneK {}, laneH {}, laneBandGain {};
    Float4 laneHighMix {}, laneLowMix {};
    Float4 laneLimit {}, laneLimitInverse {};

    // inputs the cutoff was last worked out from
    float cutoffInput = std::numeric_limits<float>::quiet_NaN();
    float piOverRateInput = 0.0f;
    float cutoffHz = 1000.0f;
    bool gMoved = false;          // cutoffHz moved since g was taken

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

// One sample of one voice on both channels, or on one of them, in the lanes of VoiceMemories
// (as knifeTick: x holds left and right twice, the output comes back in lanes 0 and 1). The
// memory limits run after the stages.
template <VoiceLanes Lanes>
inline Float4 glassTick (VoiceMemories& m, const GlassCoefficients& c, Float4 x) noexcept
{
    Float4 y = splat4 (0.0f);
    if (! c.mainOn)
    {
        m.mainP = keepLanes<Lanes> (splat4 (0.0f), m.mainP);
        m.mainQ = keepLanes<Lanes> (splat4 (0.0f), m.mainQ);
    }
    else
    {
        const Float4 p = m.mainP, q = m.mainQ;
        const SvfStep4 first = svfStep4 (p, q, c.laneG, c.laneK, c.laneH, x);
        const Float4 newP = first.p;
        const Float4 newQ = first.q;
        y = first.high * c.laneHighMix + first.low * c.laneLowMix + first.band * c.laneBandGain;

        if (c.stages == 1)
        {
            // 12 dB: only stage 1 runs, and its four memories take one limit step; stage 2 is 0.
            const Float4 zero = splat4 (0.0f);
            const Float4 limited = softLimit4 (lowHalves (newP, newQ), c.laneLimit, c.laneLimitInverse);
            m.mainP = keepLanes<Lanes> (lowHalves (limited, zero), p);
            m.mainQ = keepLanes<Lanes> (highHalves (limited, zero), q);
        }
        else
        {
            // 24 dB and SCREAM: stage 2 on stage 1's output in lanes 2 and 3, SCREAM driving
            // between the stages.
            Float4 y1 = lowHalfTwice (y);
            if (c.scream)
                y1 = fastTanh4 (y1 * splat4 (c.screamDrive)) * splat4 (c.screamDriveInverse) * splat4 (1.6f);
            const SvfStep4 second = svfStep4 (p, q, c.laneG, c.laneK, c.laneH, y1);
            const Float4 bothP = joinStages (newP, second.p);
            const Float4 bothQ = joinStages (newQ, second.q);
            const Float4 y2 = second.high * c.laneHighMix + second.low * c.laneLowMix + second.band * c.laneBandGain;
            y = highHalves (y2, y2);
            if (c.scream)
                y = y * splat4 (0.6f);

            keepTwoStages<Lanes> (m, p, q, bothP, bothQ, c.laneLimit, c.laneLimitInverse);
        }
    }

    if (c.formantOn)
    {
        const Float4 weight = splat4 (c.formantWeight);
        const Float4 sum = formantTicks<Lanes> (m, c.formants, x) * weight;
        y = (splat4 (1.0f) - weight) * y + splat4 (2.0f) * sum;
    }
    else
    {
        clearFormants<Lanes> (m);
    }
    return y;
}
} // namespace zelk::tornavel
