/*
 * Turns a KNIFE voice into filter coefficients, sample by sample. makeKnifeSettings fixes what
 * depends on the rate, STONE and SHARP; smoothKnifeVoice then glides the voice one step towards
 * its target and derives the cutoff, peak gain, output mix and whistle from where it landed. The
 * order matters: the cutoff in Hz comes before its tan, and the tan before the denominators and
 * lanes. The coefficients also hold the inputs of the last resting sample, so an unchanged voice
 * skips all of this.
 */
#include "engine/KnifeVoice.h"
#include "engine/ParamValues.h"

#include <cmath>

namespace zelk::tornavel
{
namespace
{
    constexpr float kKnifeFloorHz = 30.0f;
    constexpr float kBiteDecibels = 18.0f; // BITE 1 lifts the edge this much (SOFT)
    constexpr float kLog2Of10 = 3.32192809f;
} // namespace

KnifeSettings makeKnifeSettings (const RateInfo& rate, float stone, float sharp,
                                 float glideCoefficient, float shapeCoefficient) noexcept
{
    KnifeSettings s;
    s.rate = rate;
    const auto stoneCode = wholeValue (stone, stoneSoft, stoneWhistle);

    // SHARP sweeps Q from 0.45 to 4.05.
    s.k = 1.0f / (0.45f * std::pow (9.0f, clampUnit (sharp)));
    // Less damping gives HARD's stages a higher Q: at SHARP 0, k falls from 2.22 to 1.56.
    if (stoneCode == stoneHard)
        s.k *= 0.7f;

    // At BITE 1 SOFT gets the full 18 dB, the other stones 9 dB.
    s.peakTilt = stoneCode == stoneSoft ? 1.0f : 0.5f;
    s.stages = stoneCode == stoneHard ? 2 : 1;
    s.whistle = stoneCode == stoneWhistle;
    s.glideCoefficient = glideCoefficient;
    s.shapeCoefficient = shapeCoefficient;
    s.glideLanes = makeGlideLanes (glideCoefficient, shapeCoefficient);

    // Stage 1 of both channels, then HARD's stage 2 or the whistle.
    const float secondLimit = s.stages == 2 ? kKnifeMemoryLimit : kWhistleMemoryLimit;
    s.limitLanes = makeFloat4 (kKnifeMemoryLimit, kKnifeMemoryLimit, secondLimit, secondLimit);
    s.limitInverseLanes = makeFloat4 (1.0f / kKnifeMemoryLimit, 1.0f / kKnifeMemoryLimit, 1.0f / secondLimit, 1.0f / secondLimit);
    return s;
}

namespace
{
    // The fields left out follow from those compared: the glide lanes from the two coefficients,
    // the limit lanes from the stage count.
    bool sameSettings (const KnifeSettings& a, const KnifeSettings& b) noexcept
    {
        return a.rate.piOverRate == b.rate.piOverRate && a.rate.ceilingHz == b.rate.ceilingHz && a.k == b.k
               && a.peakTilt == b.peakTilt && a.stages == b.stages && a.whistle == b.whistle
               && a.glideCoefficient == b.glideCoefficient && a.shapeCoefficient == b.shapeCoefficient;
    }

} // namespace

float smoothKnifeVoice (KnifeVoice& now, const KnifeVoice& target, const KnifeSettings& settings,
                        float cutoffPush, float resonancePush, KnifeCoefficients& c) noexcept
{
    // `now` is compared as well as the target, so a voice overwritten from outside is worked out
    // afresh even when its target has not changed.
    if (c.atRest && cutoffPush == c.restCutoffPush && resonancePush == c.restResonancePush && sameBits (now, c.restNow)
        && sameBits (target, c.restTarget) && sameSettings (settings, c.restSettings))
        return c.cutoffHz;

    const bool moved = glideVoice (now, target, settings.glideLanes);

    const auto& rate = settings.rate;
    updateCutoffHz (c, now.cutoff + cutoffPush, kKnifeFloorHz, rate);

    // A vowel's bands take their tans together with the cutoff's.
    const float f = now.formantWeight;
    c.formantOn = f > 0.001f;
    if (c.formantOn)
        updateFormantsAndCutoffG (c, now, cutoffPush, rate, true);
    // Does nothing when the vowel step above has already taken this tan, since that clears gMoved.
    updateCutoffG (c);

    const float r = clampUnit (now.resonance + resonancePush);
    const float peakInput = r * settings.peakTilt;
    // The power and the root are taken again only when this product changes. For SOFT at r = 1 the
    // gain is 10^(18 / 20), about 7.94, and its root about 2.82.
    if (peakInput != c.peakInput)
    {
        c.peakInput = peakInput;
        c.peakGain = exp2Of (kBiteDecibels * kLog2Of10 / 20.0f * peakInput); // 10^(dB / 20)
        c.peakGainRoot = std::sqrt (c.peakGain);
    }
    const float a = c.peakGain;
    const float rootA = c.peakGainRoot;

    c.k = settings.k;
    c.stages = settings.stages;
    c.whistle = settings.whistle;

    // Each shape is a blend of the three outputs; the band carries the BITE.
    float low = 0.0f, band = 0.0f, high = 0.0f;
    // At r = 0 the gain a is 1, so HONE, POINT and NICK each weigh low, band and high equally, and
    // STROP leaves only low. At a = 7.94 POINT raises the band to 7.94 while NICK cuts it to about
    // 0.13.
    const auto* w = now.shapeWeight;
    constexpr float kAudible = 0.0001f;
    if (w[0] >= kAudible) { low += w[0]; band += w[0] * rootA; high += w[0] * a; }    // HONE
    if (w[1] >= kAudible) { low += w[1]; band += w[1] * a; high += w[1]; }            // POINT
    if (w[2] >= kAudible) { band += w[2] * a; }                                       // BLADE
    if (w[3] >= kAudible) { low += w[3]; band += w[3] * (rootA - 1.0f); }             // STROP
    if (w[4] >= kAudible) { low += w[4]; band += w[4] / a; high += w[4]; }            // NICK

    // A vowel passes the whole signal and lays the formants on top.
    c.lowMix = low + f;
    c.bandMix = band + f;
    c.highMix = high + f;
    c.formantWeight = f;

    const float openness = 1.0f - r;
    // Damping falls from 0.504 at r = 0 to 0.004 at r = 1; the small constant keeps it above zero.
    c.whistleK = 0.5f * openness * openness + 0.004f;
    c.whistleLevel = settings.whistle ? r * r : 0.0f;
    c.formantScale = (a - 1.0f) * 1.6f + 0.6f;

    c.h = svfDenominator (c.g, c.k);
    // Needed without the whistle too, because lanes 2 and 3 take it whenever HARD is off.
    c.whistleH = svfDenominator (c.g, c.whistleK);

    // The kernel's lanes: stage 1 of both channels, then HARD's stage 2 or the whistle.
    const bool hard = c.stages == 2;
    const float secondK = hard ? c.k : c.whistleK;
    const float secondH = hard ? c.h : c.whistleH;
    c.laneG = splat4 (c.g);
    c.laneK = makeFloat4 (c.k, c.k, secondK, secondK);
    c.laneH = makeFloat4 (c.h, c.h, secondH, secondH);
    c.laneHighMix = splat4 (c.highMix);
    c.laneLowMix = splat4 (c.lowMix);
    c.laneBandMix = splat4 (c.bandMix);
    c.laneWhistleLevel = splat4 (c.whistleLevel);
    c.laneFormantScale = splat4 (c.formantWeight * c.formantScale);
    c.laneLimit = settings.limitLanes;
    c.laneLimitInverse = settings.limitInverseLanes;

    noteRest (c, moved, now, target, settings, cutoffPush);
    // noteRest knows nothing of the resonance push, so it is kept here for the comparison at the
    // top of the next call.
    if (c.atRest)
        c.restResonancePush = resonancePush;
    return c.cutoffHz;
}
} // namespace zelk::tornavel
