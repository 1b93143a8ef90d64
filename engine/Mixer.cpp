/*
 * Turns the mixer's raw parameter values into the constants its per-sample code runs on, and
 * checks and clears the state that code carries. The constants depend only on the values and the
 * rate, so the engine rebuilds them only when one of these moves. A failed finite check after a
 * block leads to the clearing.
 */
#include "engine/Mixer.h"

#include "params/ParamIndices.h"

#include <cmath>

namespace zelk::tornavel
{
namespace
{
    constexpr float kLowestMixerHz = 10.0f;

    // Time constants in seconds.
    constexpr double kPressFastRise = 0.002, kPressFastFall = 0.07, kPressSlow = 0.3, kPressGain = 0.003;
    constexpr double kPower = 0.5, kMatchGain = 0.25, kMixGains = 0.02;
} // namespace

MixerSettings makeMixerSettings (const float* values, const RateInfo& rate) noexcept
{
    MixerSettings s;
    const auto at = [&] (int index) { return clampFrequency (values[index], kLowestMixerHz, rate.ceilingHz); };
    s.keepHz = values[idx::keep];
    s.keep = butterworthAt (at (idx::keep), rate.sampleRate);
    s.lowCut = butterworthAt (at (idx::lowCut), rate.sampleRate);
    s.highCut = butterworthAt (at (idx::highCut), rate.sampleRate);

    const float out = values[idx::output];
    // -100 dB or less is exact silence; above it decibels become a factor, so -20 gives 0.1.
    s.outGain = out > -100.0f ? std::pow (10.0f, out / 20.0f) : 0.0f;
    s.wetTarget = values[idx::mix];
    // With DRY on the two targets sum to 1: a mix of 0.7 leaves 0.3 dry.
    s.dryTarget = values[idx::dryOn] >= 0.5f ? 1.0f - s.wetTarget : 0.0f;
    s.press = values[idx::press];
    s.pressExponent = 0.8f * s.press;
    s.match = values[idx::match] >= 0.5f;
    s.width = values[idx::width];

    const double sr = rate.sampleRate;
    s.pressFastRise = smoothingCoefficient (sr, kPressFastRise);
    s.pressFastFall = smoothingCoefficient (sr, kPressFastFall);
    s.pressSlow = smoothingCoefficient (sr, kPressSlow);
    s.pressGain = smoothingCoefficient (sr, kPressGain);
    s.power = smoothingCoefficient (sr, kPower);
    s.matchGain = smoothingCoefficient (sr, kMatchGain);
    s.mixGains = smoothingCoefficient (sr, kMixGains);
    return s;
}

void clearMixerMemories (MixerState& state) noexcept
{
    // Resetting these too would jump to fully wet and then glide audibly back to the knobs.
    const float dryGain = state.dryGain;
    const float wetGain = state.wetGain;
    state = MixerState {};
    state.dryGain = dryGain;
    state.wetGain = wetGain;
}

bool mixerStateFinite (const MixerState& state) noexcept
{
    // One NaN or infinity survives every addition, so a single test at the end covers all the
    // terms.
    float sum = state.pressFast + state.wetPower + state.matchGain;
    for (int ch = 0; ch < 2; ++ch)
    {
        sum += state.dcOut[ch] + state.lowCutState[ch][0] + state.highCutState[ch][0];
        for (float m : state.keepSplit[ch])
            sum += m;
    }
    return std::isfinite (sum);
}
} // namespace zelk::tornavel
