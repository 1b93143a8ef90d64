#pragma once

#include <cmath>
#include <vector>

namespace zelk::test
{
// A level low enough that the soft limits on the filter memories (which add damping to a
// ringing stage at high level, by design) stay out of the measurement.
constexpr double kQuietLevel = 1.0e-4;

// Steady-state gain of a process at one frequency: a sine runs through it until it has
// settled, then the output's component at that frequency is measured by quadrature over a
// whole number of cycles. `process` takes one input sample and returns one output sample.
template <typename Process>
double sineGain (Process&& process, double hz, double sampleRate, double amplitude = kQuietLevel, double settleSeconds = 0.25)
{
    constexpr double twoPi = 6.283185307179586;
    const double w = twoPi * hz / sampleRate;
    const auto settle = (long) (settleSeconds * sampleRate);
    const double cycles = std::ceil (0.1 * hz) + 20.0; // about 0.1 s of signal, at least 20 cycles
    const auto length = (long) std::llround (cycles * sampleRate / hz);

    double phase = 0.0;
    for (long n = 0; n < settle; ++n, phase += w)
        process ((float) (amplitude * std::sin (phase)));

    double re = 0.0, im = 0.0, weight = 0.0;
    for (long n = 0; n < length; ++n, phase += w)
    {
        const double y = process ((float) (amplitude * std::sin (phase)));
        re += y * std::sin (phase);
        im += y * std::cos (phase);
        weight += std::sin (phase) * std::sin (phase);
    }
    return std::sqrt (re * re + im * im) / (amplitude * weight);
}

inline double toDecibels (double gain)
{
    return 20.0 * std::log10 (gain);
}
} // namespace zelk::test
