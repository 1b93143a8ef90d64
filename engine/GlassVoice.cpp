#include "engine/GlassVoice.h"
#include "engine/ParamValues.h"

#include <cmath>

namespace zelk::tornavel
{
namespace
{
    constexpr float kGlassFloorHz = 16.0f;
    constexpr float kMinimumBandDamping = 0.05f; // keeps the band audible as damping vanishes
} // namespace

GlassSettings makeGlassSettings (const RateInfo& rate, float poles, float glideCoefficient,
                                 float shapeCoefficient) noexcept
{
    GlassSettings s;
    s.rate = rate;
    const auto code = wholeValue (poles, poles12, polesScream);
    s.stages = code == poles12 ? 1 : 2;
    s.scream = code == polesScream;
    s.glideCoefficient = glideCoefficient;
    s.shapeCoefficient = shapeCoefficient;
    s.glideLanes = makeGlideLanes (glideCoefficient, shapeCoefficient);
    return s;
}

namespace
{
    bool sameSettings (const GlassSettings& a, const GlassSettings& b) noexcept
    {
        return a.rate.piOverRate == b.rate.piOverRate && a.rate.ceilingHz == b.rate.ceilingHz && a.stages == b.stages
               && a.scream == b.scream && a.glideCoefficient == b.glideCoefficient
               && a.shapeCoefficient == b.shapeCoefficient;
    }
} // namespace

float smoothGlassVoice (GlassVoice& now, const GlassVoice& target, const GlassSettings& settings,
                        float cutoffPush, GlassCoefficients& c) noexcept
{
    if (c.atRest && cutoffPush == c.restCutoffPush && sameBits (now, c.restNow) && sameBits (target, c.restTarget)
        && sameSettings (settings, c.restSettings))
        return c.cutoffHz;

    const bool moved = glideVoice (now, target, settings.glideLanes);

    const auto& rate = settings.rate;
    updateCutoffHz (c, now.cutoff + cutoffPush, kGlassFloorHz, rate);

    c.lowMix = now.lowMix;
    c.bandMix = now.bandMix;
    c.highMix = now.highMix;
    c.formantWeight = now.formantWeight;

    const float r = now.resonance;
    c.boost = r + 1.0f;
    c.scream = settings.scream;
    c.stages = settings.stages;

    if (c.scream)
    {
        // Past r = 0.9615 the second stage has no damping left and sings by itself.
        c.k1 = 1.2f - 0.5f * r;
        c.k2 = 2.0f - 2.08f * r;
        c.stateLimit = 2.5f;
    }
    else
    {
        c.k1 = 1.414f;
        c.k2 = 2.0f - 1.96f * r;
        c.stateLimit = 4.0f;
    }
    c.mainOn = c.formantWeight < 0.999f;
    c.formantOn = c.formantWeight > 0.001f;
    if (c.formantOn)
        updateFormantsAndCutoffG (c, now, cutoffPush, rate, c.mainOn); // the cutoff's tan with the bands'

    // What only the main stages use waits while a vowel holds them off (the response curve
    // reads the cutoff in Hz and the damping, never these).
    if (c.mainOn)
    {
        updateCutoffG (c);
        c.screamDrive = 3.0f * r + 1.0f;
        c.screamDriveInverse = 1.0f / c.screamDrive;

        c.h1 = svfDenominator (c.g, c.k1);
        c.h2 = svfDenominator (c.g, c.k2);
        c.bandGain1 = (c.k1 > kMinimumBandDamping ? c.k1 : kMinimumBandDamping) * c.bandMix;
        c.bandGain2 = (c.k2 > kMinimumBandDamping ? c.k2 : kMinimumBandDamping) * c.bandMix * c.boost;

        // The kernel's lanes: 12 dB runs its one stage with stage 2's damping and band gain.
        const bool oneStage = c.stages == 1;
        const float firstK = oneStage ? c.k2 : c.k1;
        const float firstH = oneStage ? c.h2 : c.h1;
        const float firstBandGain = oneStage ? c.bandGain2 : c.bandGain1;
        c.laneG = splat4 (c.g);
        c.laneK = makeFloat4 (firstK, firstK, c.k2, c.k2);
        c.laneH = makeFloat4 (firstH, firstH, c.h2, c.h2);
        c.laneBandGain = makeFloat4 (firstBandGain, firstBandGain, c.bandGain2, c.bandGain2);
        c.laneHighMix = splat4 (c.highMix);
        c.laneLowMix = splat4 (c.lowMix);
        c.laneLimit = splat4 (c.stateLimit);
        c.laneLimitInverse = splat4 (1.0f / c.stateLimit);
    }

    noteRest (c, moved, now, target, settings, cutoffPush);
    return c.cutoffHz;
}
} // namespace zelk::tornavel
