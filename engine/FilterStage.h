#pragma once

#include "engine/Float4.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace zelk::tornavel
{
// The building block of every filter in the engine: one trapezoidal (zero-delay feedback)
// state-variable stage with two integrator memories p and q. With g = tan(pi f / rate) and
// damping k it gives low, band and high outputs whose sum low + k band + high is the input.
// `h` is 1 / (1 + g (g + k)), worked out once with the coefficients instead of every tick.

struct SvfOutputs
{
    float low;
    float band;
    float high;
};

inline float svfDenominator (float g, float k) noexcept
{
    return 1.0f / (1.0f + g * (g + k));
}

inline SvfOutputs svfTick (float& p, float& q, float g, float k, float h, float x) noexcept
{
    const float band = ((x - q) * g + p) * h;
    const float low = g * band + q;
    p = 2.0f * band - p;
    q = 2.0f * low - q;
    return { low, band, x - k * band - low };
}

// tanh for the per-sample curves (memory limits, drives, the exciter): a 13/6 rational fit
// that stays within a few float ulps of std::tanh and costs a fraction of it. Its argument must
// lie within +-kTanhReach, where the fit reaches 1 to float precision: fastTanh clamps to it.
constexpr float kTanhReach = 7.90531110763549805f;

inline float tanhWithinReach (float c) noexcept
{
    // The polynomials in pairs of terms (Estrin's scheme): the same fit with a shorter chain of
    // dependent steps, which matters where the result feeds the next sample's memory.
    const float c2 = c * c;
    const float c4 = c2 * c2;
    const float c8 = c4 * c4;
    const float p01 = 4.89352455891786e-03f + c2 * 6.37261928875436e-04f;
    const float p23 = 1.48572235717979e-05f + c2 * 5.12229709037114e-08f;
    const float p45 = -8.60467152213735e-11f + c2 * 2.00018790482477e-13f;
    const float p6 = -2.76076847742355e-16f;
    const float p = c * ((p01 + c4 * p23) + c8 * (p45 + c4 * p6));
    const float q01 = 4.89352518554385e-03f + c2 * 2.26843463243900e-03f;
    const float q23 = 1.18534705686654e-04f + c2 * 1.19825839466702e-06f;
    const float q = q01 + c4 * q23;
    return p / q;
}

inline float fastTanh (float x) noexcept
{
    return tanhWithinReach (std::min (std::max (x, -kTanhReach), kTanhReach));
}

// Four independent stages with the same coefficients in one step (one vector operation per
// line). `g`, `k` and `h` are the coefficients in all four lanes.
struct SvfOutputs4
{
    Float4 low;
    Float4 band;
    Float4 high;
};

inline SvfOutputs4 svfTick4 (Float4& p, Float4& q, Float4 g, Float4 k, Float4 h, Float4 x) noexcept
{
    const Float4 band = ((x - q) * g + p) * h;
    const Float4 low = g * band + q;
    p = band + band - p;
    q = low + low - q;
    return { low, band, x - k * band - low };
}

// tanhWithinReach in four lanes: the same fit in the same steps, so each lane is the scalar
// result bit for bit.
ZELK_ALWAYS_INLINE Float4 tanhWithinReach4 (Float4 c) noexcept
{
    const Float4 c2 = c * c;
    const Float4 c4 = c2 * c2;
    const Float4 c8 = c4 * c4;
    const Float4 p01 = splat4 (4.89352455891786e-03f) + c2 * splat4 (6.37261928875436e-04f);
    const Float4 p23 = splat4 (1.48572235717979e-05f) + c2 * splat4 (5.12229709037114e-08f);
    const Float4 p45 = splat4 (-8.60467152213735e-11f) + c2 * splat4 (2.00018790482477e-13f);
    const Float4 p6 = splat4 (-2.76076847742355e-16f);
    const Float4 p = c * ((p01 + c4 * p23) + c8 * (p45 + c4 * p6));
    const Float4 q01 = splat4 (4.89352518554385e-03f) + c2 * splat4 (2.26843463243900e-03f);
    const Float4 q23 = splat4 (1.18534705686654e-04f) + c2 * splat4 (1.19825839466702e-06f);
    const Float4 q = q01 + c4 * q23;
    return p / q;
}

ZELK_ALWAYS_INLINE Float4 fastTanh4 (Float4 x) noexcept
{
    return tanhWithinReach4 (atMost4 (atLeast4 (x, splat4 (-kTanhReach)), splat4 (kTanhReach)));
}

// Soft ceiling of a memory: limit x tanh (m / limit), with the inverse of the limit given.
// Keeps a self-oscillating stage bounded while leaving small signals untouched.
inline float softLimit (float m, float limit, float inverseLimit) noexcept
{
    return limit * fastTanh (m * inverseLimit);
}

ZELK_ALWAYS_INLINE Float4 softLimit4 (Float4 m, Float4 limit, Float4 inverseLimit) noexcept
{
    return limit * fastTanh4 (m * inverseLimit);
}

// A Butterworth stage (damping sqrt 2) at a fixed frequency: the KEEP crossover, the cuts and
// the SPARKS exciter use it, with coefficients worked out once per sub-block.
constexpr float kButterworthDamping = 1.41421356f;

struct ButterworthCoefficients
{
    float g = 0.0f;
    float h = 1.0f;
};

// `hz` is taken as it is: the caller clamps it below Nyquist.
inline ButterworthCoefficients butterworthAt (float hz, double sampleRate) noexcept
{
    const auto g = (float) std::tan (3.14159265358979323846 * (double) hz / sampleRate);
    return { g, svfDenominator (g, kButterworthDamping) };
}

inline SvfOutputs butterworthTick (float& p, float& q, const ButterworthCoefficients& c, float x) noexcept
{
    return svfTick (p, q, c.g, kButterworthDamping, c.h, x);
}

// The memory of one filter voice on one channel (either character): the first stage, the
// second stage (HARD, WHISTLE, 24 dB and SCREAM), and one stage for each formant band.
struct FilterState
{
    float stage1[2] = {};
    float stage2[2] = {};
    float formant[3][2] = {};
};

// The memories of one filter voice on both channels, held in the lanes the voice's kernel
// works in, so that both channels (and the three formant bands) run in one vector step each.
// `instance` and `setInstance` read and write one channel's memories as a FilterState.
struct VoiceMemories
{
    // Lanes: stage 1 left, stage 1 right, stage 2 left, stage 2 right.
    Float4 mainP {}, mainQ {};
    // Per channel (left, right), lanes: band 1, band 2, band 3, and one that stays 0.
    Float4 formantP[2] {}, formantQ[2] {};

    FilterState instance (int channel) const noexcept
    {
        FilterState s;
        s.stage1[0] = mainP[channel];
        s.stage1[1] = mainQ[channel];
        s.stage2[0] = mainP[2 + channel];
        s.stage2[1] = mainQ[2 + channel];
        for (int band = 0; band < 3; ++band)
        {
            s.formant[band][0] = formantP[channel][band];
            s.formant[band][1] = formantQ[channel][band];
        }
        return s;
    }

    void setInstance (int channel, const FilterState& s) noexcept
    {
        mainP[channel] = s.stage1[0];
        mainQ[channel] = s.stage1[1];
        mainP[2 + channel] = s.stage2[0];
        mainQ[2 + channel] = s.stage2[1];
        for (int band = 0; band < 3; ++band)
        {
            formantP[channel][band] = s.formant[band][0];
            formantQ[channel][band] = s.formant[band][1];
        }
    }
};

// Which channels of a voice a kernel call runs: both, or one of them (a mono buffer, and each
// voice of FINE STONE's STEREO mode); the other channel's memories stand still.
enum class VoiceLanes
{
    both,
    left,
    right
};

// Lane masks of the channels a call runs, in the lane layout of VoiceMemories.
template <VoiceLanes Lanes>
inline Mask4 laneMaskOf() noexcept
{
    if constexpr (Lanes == VoiceLanes::left)
        return Mask4 { -1, 0, -1, 0 };
    else
        return Mask4 { 0, -1, 0, -1 };
}

// The new memories where the call runs, the old ones elsewhere.
template <VoiceLanes Lanes>
inline Float4 keepLanes (Float4 updated, Float4 old) noexcept
{
    if constexpr (Lanes == VoiceLanes::both)
        return updated;
    else
        return select4 (laneMaskOf<Lanes>(), updated, old);
}

// One step of a voice kernel's stage in the lanes of VoiceMemories' main memories: the outputs
// and the memories after the step. The memories are not written back: a kernel joins, limits
// and keeps them lane by lane.
struct SvfStep4
{
    Float4 low;
    Float4 band;
    Float4 high;
    Float4 p;
    Float4 q;
};

ZELK_ALWAYS_INLINE SvfStep4 svfStep4 (Float4 p, Float4 q, Float4 g, Float4 k, Float4 h, Float4 x) noexcept
{
    const Float4 band = ((x - q) * g + p) * h;
    const Float4 low = g * band + q;
    return { low, band, x - k * band - low, band + band - p, low + low - q };
}

// Stage 1's lanes (0 and 1) of `first`, then stage 2's lanes (2 and 3) of `second`.
ZELK_ALWAYS_INLINE Float4 joinStages (Float4 first, Float4 second) noexcept
{
    return lowHalves (first, highHalves (second, second));
}

// The memories after a step of both stages (or of stage 1 and a resonator beside it), each lane
// within its limit, in the channels the call runs.
template <VoiceLanes Lanes>
ZELK_ALWAYS_INLINE void keepTwoStages (VoiceMemories& m, Float4 p, Float4 q, Float4 newP, Float4 newQ, Float4 limit,
                                       Float4 limitInverse) noexcept
{
    m.mainP = keepLanes<Lanes> (softLimit4 (newP, limit, limitInverse), p);
    m.mainQ = keepLanes<Lanes> (softLimit4 (newQ, limit, limitInverse), q);
}

// One sample of a voice's kernel on one channel, with its memories as a FilterState: `Kernel`
// is the kernel on the left lanes, called as Kernel (memories, coefficients, input), for example
// tickOneChannel<knifeTick<VoiceLanes::left>> (state, coefficients, x).
template <auto Kernel, typename Coefficients>
inline float tickOneChannel (FilterState& s, const Coefficients& c, float x) noexcept
{
    VoiceMemories m;
    m.setInstance (0, s);
    const float y = Kernel (m, c, splat4 (x))[0];
    s = m.instance (0);
    return y;
}

// Frequency ceiling shared by every filter: below Nyquist at low rates, 20 kHz otherwise.
inline float frequencyCeiling (double sampleRate) noexcept
{
    return (float) std::fmin (0.45 * sampleRate, 20000.0);
}

// `hz` held within floor..ceiling; a NaN lands on the floor so no coefficient turns NaN.
inline float clampFrequency (float hz, float floorHz, float ceilingHz) noexcept
{
    if (! (hz > floorHz))
        return floorHz;
    return hz < ceilingHz ? hz : ceilingHz;
}

inline float clampUnit (float v) noexcept
{
    if (! (v > 0.0f))
        return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

// One-pole smoother coefficient: v += (target - v) x a reaches 63 % of a step in `seconds`.
inline float smoothingCoefficient (double sampleRate, double seconds) noexcept
{
    if (! (seconds > 0.0))
        return 1.0f;
    return (float) (1.0 - std::exp (-1.0 / (sampleRate * seconds)));
}
} // namespace zelk::tornavel
