#pragma once

#include <cmath>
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
// that stays within a few float ulps of std::tanh, branch free, and a fraction of its cost.
// Beyond |x| = 7.9 the result is 1 in float anyway.
inline float fastTanh (float x) noexcept
{
    constexpr float clampAt = 7.90531110763549805f;
    const float c = x < -clampAt ? -clampAt : (x > clampAt ? clampAt : x);
    const float c2 = c * c;
    float p = c2 * -2.76076847742355e-16f + 2.00018790482477e-13f;
    p = c2 * p + -8.60467152213735e-11f;
    p = c2 * p + 5.12229709037114e-08f;
    p = c2 * p + 1.48572235717979e-05f;
    p = c2 * p + 6.37261928875436e-04f;
    p = c2 * p + 4.89352455891786e-03f;
    p = c * p;
    float q = c2 * 1.19825839466702e-06f + 1.18534705686654e-04f;
    q = c2 * q + 2.26843463243900e-03f;
    q = c2 * q + 4.89352518554385e-03f;
    // Below 0.0004, tanh (x) is x to float precision.
    return std::abs (c) < 0.0004f ? c : p / q;
}

// Soft ceiling of a memory: limit x tanh (m / limit). Keeps a self-oscillating stage bounded
// while leaving small signals untouched.
inline float softLimit (float m, float limit, float inverseLimit) noexcept
{
    return limit * fastTanh (m * inverseLimit);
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
