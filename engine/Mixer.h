#pragma once

#include "engine/FilterStage.h"
#include "engine/Formants.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace zelk::tornavel
{
// THE MIXER: KEEP splits the low end off before the filter so that it passes clean, PRESS
// holds the edged sound dense, MATCH brings it back to the input's loudness, LOW CUT and
// HIGH CUT trim it, WIDTH sets its stereo width, MIX and DRY blend it with the dry input and
// OUT sets the level before a soft limit. The dry signal is never cut, pressed, chopped or
// matched.

struct MixerSettings
{
    ButterworthCoefficients keep, lowCut, highCut;
    float keepHz = 120.0f;
    float outGain = 1.0f;
    float wetTarget = 1.0f;
    float dryTarget = 0.0f;
    float press = 0.0f;
    float pressExponent = 0.0f; // 0.8 x PRESS
    bool match = true;
    float width = 1.0f;

    // smoothing coefficients
    float pressFastRise = 1.0f, pressFastFall = 1.0f, pressSlow = 1.0f, pressGain = 1.0f;
    float power = 1.0f, matchGain = 1.0f, mixGains = 1.0f;
};

// From the MIXER rows (idx::mixerFirst to idx::mixerLast).
MixerSettings makeMixerSettings (const float* values, const RateInfo& rate) noexcept;

// The mixer's memories and its slow gains. Trivially copyable; the constructed value is the
// state at rest.
struct MixerState
{
    float keepSplit[2][8] = {}; // per channel: low band stages, then high band stages
    float pressFast = 0.0f, pressSlow = 0.0f;
    float pressGain = 1.0f;
    float inputPower = 0.0f, wetPower = 0.0f;
    float matchGain = 1.0f;
    float dcIn[2] = {}, dcOut[2] = {};
    float lowCutState[2][2] = {};
    float highCutState[2][2] = {};
    float dryGain = 0.0f, wetGain = 1.0f;
};

// Clears every memory and returns the slow gains to rest; the mix gains are kept.
void clearMixerMemories (MixerState& state) noexcept;

// False when anything the mixer carries from sample to sample is no longer finite.
bool mixerStateFinite (const MixerState& state) noexcept;

// KEEP: a fourth-order Linkwitz-Riley crossover; low + high is all-pass.
inline void keepSplit (float (&memories)[8], const ButterworthCoefficients& c, float x,
                       float& low, float& high) noexcept
{
    const float low1 = butterworthTick (memories[0], memories[1], c, x).low;
    low = butterworthTick (memories[2], memories[3], c, low1).low;
    const float high1 = butterworthTick (memories[4], memories[5], c, x).high;
    high = butterworthTick (memories[6], memories[7], c, high1).high;
}

// KEEP on both channels at once: the four stages a sample needs run in two steps of four lanes
// (both channels' first low and high stages, then their second ones). Loaded from the
// channels' keepSplit memories before a run of samples and stored back after it.
struct KeepLanes
{
    Float4 p1, q1, p2, q2; // lanes: left low, left high, right low, right high
    Float4 g, k, h;

    KeepLanes (const float (&left)[8], const float (&right)[8], const ButterworthCoefficients& c) noexcept
        : p1 (makeFloat4 (left[0], left[4], right[0], right[4])),
          q1 (makeFloat4 (left[1], left[5], right[1], right[5])),
          p2 (makeFloat4 (left[2], left[6], right[2], right[6])),
          q2 (makeFloat4 (left[3], left[7], right[3], right[7])),
          g (splat4 (c.g)),
          k (splat4 (kButterworthDamping)),
          h (splat4 (c.h))
    {
    }

    void store (float (&left)[8], float (&right)[8]) const noexcept
    {
        const Float4* lanes[4] = { &p1, &q1, &p2, &q2 };
        for (int m = 0; m < 4; ++m)
        {
            left[m] = (*lanes[m])[0];
            left[4 + m] = (*lanes[m])[1];
            right[m] = (*lanes[m])[2];
            right[4 + m] = (*lanes[m])[3];
        }
    }

    // x: the left and right input in lanes 0 and 1. Returns the low band of both channels in
    // lanes 0 and 1 of `low`, the high band likewise in `high`.
    void tick (Float4 x, Float4& low, Float4& high) noexcept
    {
        const auto first = svfTick4 (p1, q1, g, k, h, pairsTwice (x));
        const auto second = svfTick4 (p2, q2, g, k, h, select4 (Mask4 { -1, 0, -1, 0 }, first.low, first.high));
        low = evenLanes (second.low);
        high = oddLanes (second.high);
    }
};

// The raw input's power for MATCH, once per sample (a mono input uses its one channel twice).
inline void trackInputPower (MixerState& state, const MixerSettings& s, float left, float right) noexcept
{
    state.inputPower += ((left * left + right * right) * 0.5f - state.inputPower) * s.power;
}

// What one sample of the mixer hands back to the frame.
struct MixerOutput
{
    float out[2];
    float processedPeak; // the processed signal before the mix, for the meter
};

// log2 of a positive float: the exponent plus a series in t = (m - 1) / (m + 1) for the
// mantissa m taken into [sqrt 0.5, sqrt 2), within a few units in the last place.
inline float log2Approx (float x) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    float exponent = (float) ((bits >> 23) - 127);
    bits = (bits & 0x007fffff) | 0x3f800000;
    float m;
    std::memcpy (&m, &bits, sizeof m);
    if (m > 1.41421356f)
    {
        m *= 0.5f;
        exponent += 1.0f;
    }
    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    const float series = 2.88539008f + t2 * (0.961796694f + t2 * (0.577078016f + t2 * (0.412198583f + t2 * 0.320598898f)));
    return exponent + t * series;
}

// 2^y for y in [-1, 1]: the Taylor series of e^(y ln 2) to the ninth power, within a few units
// in the last place.
inline float exp2Near (float y) noexcept
{
    float p = 1.01780860e-07f;
    for (float term : { 1.32154868e-06f, 1.52527338e-05f, 1.54035304e-04f, 1.33335581e-03f, 9.61812911e-03f,
                        5.55041087e-02f, 2.40226507e-01f, 6.93147181e-01f })
        p = term + y * p;
    return 1.0f + y * p;
}

// PRESS's detectors on the level of one sample (the larger magnitude of the first and last
// channel of the processed signal), and the gain they ask for: fast against slow level to the
// power 0.8 x PRESS, never more than 6 dB either way. They depend on nothing else of the mixer,
// so a run of samples may be detected ahead of the rest.
inline float pressTargetTick (MixerState& st, const MixerSettings& s, float level) noexcept
{
    st.pressFast += (level - st.pressFast) * (level > st.pressFast ? s.pressFastRise : s.pressFastFall);
    st.pressSlow += (level - st.pressSlow) * s.pressSlow;
    float target = 1.0f;
    if (s.press > 0.0f && st.pressSlow > 0.0001f)
    {
        // The power within the 6 dB it may reach, so the exponent stays within +-1.
        float exponent = s.pressExponent * log2Approx ((st.pressSlow + 0.00001f) / (st.pressFast + 0.00001f));
        exponent = exponent < -1.0f ? -1.0f : (exponent > 1.0f ? 1.0f : exponent);
        target = exp2Near (exponent);
        target = target < 0.5f ? 0.5f : (target > 2.0f ? 2.0f : target);
    }
    return target;
}

// The same on the processed `w` of one sample.
template <int Channels>
inline float pressTargetTick (MixerState& st, const MixerSettings& s, const float* w) noexcept
{
    constexpr int last = Channels - 1;
    return pressTargetTick (st, s, std::max (std::abs (w[0]), std::abs (w[last])));
}

// The mixer's memories that run per channel, in lanes (left, right, two lanes unused), for a
// run of samples: taken from a MixerState and put back into it.
struct MixerChannelLanes
{
    Float4 dcIn, dcOut, lowCutP, lowCutQ, highCutP, highCutQ;

    explicit MixerChannelLanes (const MixerState& st) noexcept
        : dcIn (makeFloat4 (st.dcIn[0], st.dcIn[1], 0.0f, 0.0f)),
          dcOut (makeFloat4 (st.dcOut[0], st.dcOut[1], 0.0f, 0.0f)),
          lowCutP (makeFloat4 (st.lowCutState[0][0], st.lowCutState[1][0], 0.0f, 0.0f)),
          lowCutQ (makeFloat4 (st.lowCutState[0][1], st.lowCutState[1][1], 0.0f, 0.0f)),
          highCutP (makeFloat4 (st.highCutState[0][0], st.highCutState[1][0], 0.0f, 0.0f)),
          highCutQ (makeFloat4 (st.highCutState[0][1], st.highCutState[1][1], 0.0f, 0.0f))
    {
    }

    // Back into the memories of the first `channels` channels.
    void store (MixerState& st, int channels) const noexcept
    {
        storeChannel<0> (st);
        if (channels == 2)
            storeChannel<1> (st);
    }

private:
    template <int Channel>
    void storeChannel (MixerState& st) const noexcept
    {
        st.dcIn[Channel] = dcIn[Channel];
        st.dcOut[Channel] = dcOut[Channel];
        st.lowCutState[Channel][0] = lowCutP[Channel];
        st.lowCutState[Channel][1] = lowCutQ[Channel];
        st.highCutState[Channel][0] = highCutP[Channel];
        st.highCutState[Channel][1] = highCutQ[Channel];
    }
};

// Soft limit of an output sample: above 1 the excess bends into a tanh, so nothing leaves
// beyond 2.
inline float softLimitOutput (float sample) noexcept
{
    const float magnitude = std::abs (sample);
    if (magnitude > 1.0f)
        return std::copysign (1.0f + std::tanh (magnitude - 1.0f), sample);
    return sample;
}

// What one sample of the mixer's lanes hands back: the output before the soft limit, and the
// magnitude of the processed signal before the mix (the meter), both channels in lanes 0 and 1.
struct MixerLanesOutput
{
    Float4 out;
    Float4 processedMagnitude;
};

// The rest of the mixer after SPARKS and CRUSH up to the soft limit, both channels in lanes:
// processed `w` and the KEEP `low` band, `dry` the input as read (left, right in lanes 0 and 1;
// a mono buffer uses lane 0), chop the STRIKE gate, pressTarget from pressTargetTick for the
// same sample.
template <int Channels>
inline MixerLanesOutput mixerLanesTick (MixerState& st, MixerChannelLanes& lanes, const MixerSettings& s, Float4 w,
                                        Float4 low, Float4 dry, float chop, float pressTarget) noexcept
{
    static_assert (Channels == 1 || Channels == 2);
    constexpr int last = Channels - 1;

    st.pressGain += (pressTarget - st.pressGain) * s.pressGain;

    // The low band comes back, unpressed.
    Float4 v = w * splat4 (st.pressGain) + low;

    // MATCH: back to the input's loudness, at most 6 dB up.
    const float wetPower = (v[0] * v[0] + v[last] * v[last]) * 0.5f;
    st.wetPower += (wetPower - st.wetPower) * s.power;
    float matchTarget = 1.0f;
    if (s.match && st.inputPower > 1e-8f && st.wetPower > 1e-8f)
    {
        matchTarget = std::sqrt (st.inputPower / st.wetPower);
        matchTarget = matchTarget < 0.1f ? 0.1f : (matchTarget > 2.0f ? 2.0f : matchTarget);
    }
    st.matchGain += (matchTarget - st.matchGain) * s.matchGain;

    // DC blocker, LOW CUT, HIGH CUT.
    const Float4 u = v * splat4 (st.matchGain * chop);
    lanes.dcOut = lanes.dcOut * splat4 (0.9995f) + (u - lanes.dcIn);
    lanes.dcIn = u;
    const Float4 damping = splat4 (kButterworthDamping);
    const Float4 cut = svfTick4 (lanes.lowCutP, lanes.lowCutQ, splat4 (s.lowCut.g), damping, splat4 (s.lowCut.h), lanes.dcOut).high;
    v = svfTick4 (lanes.highCutP, lanes.highCutQ, splat4 (s.highCut.g), damping, splat4 (s.highCut.h), cut).low;

    if constexpr (Channels == 2)
    {
        // WIDTH: mid and side. The side of the right channel is that of the left one negated,
        // exactly, so each lane takes mid plus its own side.
        const Float4 swapped = makeFloat4 (v[1], v[0], v[3], v[2]);
        v = (v + swapped) * splat4 (0.5f) + (v - swapped) * splat4 (0.5f) * splat4 (s.width);
    }

    st.wetGain += (s.wetTarget - st.wetGain) * s.mixGains;
    st.dryGain += (s.dryTarget - st.dryGain) * s.mixGains;

    return { (splat4 (st.wetGain) * v + splat4 (st.dryGain) * dry) * splat4 (s.outGain), pairMagnitude<Channels> (v) };
}

// One whole sample of the mixer, PRESS detectors included, on `channels` (1 or 2) channels.
inline MixerOutput mixerTick (MixerState& st, const MixerSettings& s, const float* w, const float* low,
                              const float* dry, float chop, int channels) noexcept
{
    MixerChannelLanes lanes (st);
    const int last = channels - 1;
    const Float4 wet = makeFloat4 (w[0], w[last], 0.0f, 0.0f);
    const Float4 lowBand = makeFloat4 (low[0], low[last], 0.0f, 0.0f);
    const Float4 input = makeFloat4 (dry[0], dry[last], 0.0f, 0.0f);
    const auto out = channels == 2 ? mixerLanesTick<2> (st, lanes, s, wet, lowBand, input, chop, pressTargetTick<2> (st, s, w))
                                   : mixerLanesTick<1> (st, lanes, s, wet, lowBand, input, chop, pressTargetTick<1> (st, s, w));
    lanes.store (st, channels);
    MixerOutput result;
    result.out[0] = softLimitOutput (out.out[0]);
    result.out[1] = channels == 2 ? softLimitOutput (out.out[1]) : result.out[0];
    result.processedPeak = std::max (out.processedMagnitude[0], out.processedMagnitude[1]);
    return result;
}
} // namespace zelk::tornavel
