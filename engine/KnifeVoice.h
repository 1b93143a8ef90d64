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
// smoothKnifeVoice glides the copy and derives the KnifeCoefficients, which knifeTick runs on
// both channels' VoiceMemories (tickOneChannel: on one channel's FilterState).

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

    // The same for the vector steps: the smoothing four fields at a time, and the memory
    // limits in the lanes of VoiceMemories' main memories.
    GlideLanes glideLanes;
    Float4 limitLanes = splat4 (1.0f), limitInverseLanes = splat4 (1.0f);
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

    // The same in the lanes of VoiceMemories' main memories (stage 1 of both channels, then
    // stage 2 or the whistle of both), and the mixes, levels and limits the kernel applies.
    Float4 laneG {}, laneK {}, laneH {};
    Float4 laneHighMix {}, laneLowMix {}, laneBandMix {};
    Float4 laneWhistleLevel {};     // whistleLevel
    Float4 laneFormantScale {};     // formantWeight x formantScale
    Float4 laneLimit {}, laneLimitInverse {};

    // inputs the costly parts were last worked out from (taken again only when they move)
    float cutoffInput = std::numeric_limits<float>::quiet_NaN();
    float piOverRateInput = 0.0f;
    float cutoffHz = 1000.0f;
    bool gMoved = false;          // cutoffHz moved since g was taken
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

// One sample of one voice on both channels, or on one of them (`Lanes`): x holds the left and
// right input in lanes 0 and 1 and again in lanes 2 and 3; the output comes back in lanes 0
// and 1. Every lane takes the steps a single channel would, in the same order, so each channel
// sounds as if run alone. The memory limits run after the stages: a stage's outputs never read
// its limited memories within the same sample.
template <VoiceLanes Lanes>
inline Float4 knifeTick (VoiceMemories& m, const KnifeCoefficients& c, Float4 x) noexcept
{
    const Float4 p = m.mainP, q = m.mainQ;

    // Stage 1 in lanes 0 and 1; the whistle's resonator on the same input in lanes 2 and 3.
    const SvfStep4 first = svfStep4 (p, q, c.laneG, c.laneK, c.laneH, x);
    Float4 newP = first.p;
    Float4 newQ = first.q;
    Float4 y = first.high * c.laneHighMix + first.low * c.laneLowMix + c.laneK * first.band * c.laneBandMix;

    if (c.stages == 2)
    {
        // HARD: stage 2 on stage 1's output, in lanes 2 and 3.
        const Float4 y1 = lowHalfTwice (y);
        const SvfStep4 second = svfStep4 (p, q, c.laneG, c.laneK, c.laneH, y1);
        newP = joinStages (newP, second.p);
        newQ = joinStages (newQ, second.q);
        const Float4 y2 = second.high * c.laneHighMix + second.low * c.laneLowMix + c.laneK * second.band * c.laneBandMix;
        y = highHalves (y2, y2);
    }
    else if (c.whistle)
    {
        // The stone sings at the edge as BITE rises: a resonator on the input, not on y.
        y = y + highHalves (first.band, first.band) * c.laneWhistleLevel * splat4 (0.5f);
    }
    else
    {
        // SOFT: only stage 1 runs, and its four memories take one limit step; stage 2 is 0.
        const Float4 zero = splat4 (0.0f);
        const Float4 limited = softLimit4 (lowHalves (newP, newQ), splat4 (kKnifeMemoryLimit), splat4 (1.0f / kKnifeMemoryLimit));
        m.mainP = keepLanes<Lanes> (lowHalves (limited, zero), p);
        m.mainQ = keepLanes<Lanes> (highHalves (limited, zero), q);
    }

    if (c.stages == 2 || c.whistle)
    {
        keepTwoStages<Lanes> (m, p, q, newP, newQ, c.laneLimit, c.laneLimitInverse);
    }

    if (c.formantOn)
        y = y + c.laneFormantScale * formantTicks<Lanes> (m, c.formants, x);
    else
        clearFormants<Lanes> (m);
    return y;
}
} // namespace zelk::tornavel
