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

// Soft ceiling of a memory: limit x tanh (m / limit). Keeps a self-oscillating stage bounded
// while leaving small signals untouched.
inline float softLimit (float m, float limit, float inverseLimit) noexcept
{
    return limit * std::tanh (m * inverseLimit);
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
