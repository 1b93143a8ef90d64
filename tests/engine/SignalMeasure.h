#pragma once

#include <cmath>
#include <vector>

namespace zelk::test
{
// Steady-state gain of a process at one frequency: a sine runs through it until it has
// settled, then the output's component at that frequency is measured by quadrature over a
// whole number of cycles. `process` takes one input sample and returns one output sample.
template <typename Process>
double sineGain (Process&& process, double hz, double sampleRate, double settleSeconds = 0.25)
{
    constexpr double twoPi = 6.283185307179586;
    const double w = twoPi * hz / sampleRate;
    const auto settle = (long) (settleSeconds * sampleRate);
    const double cycles = std::ceil (0.1 * hz) + 20.0; // about 0.1 s of signal, at least 20 cycles
    const auto length = (long) std::llround (cycles * sampleRate / hz);

    double phase = 0.0;
    for (long n = 0; n < settle; ++n, phase += w)
        process ((float) (0.5 * std::sin (phase)));

    double re = 0.0, im = 0.0, weight = 0.0;
    for (long n = 0; n < length; ++n, phase += w)
    {
        const double y = process ((float) (0.5 * std::sin (phase)));
        re += y * std::sin (phase);
        im += y * std::cos (phase);
        weight += std::sin (phase) * std::sin (phase);
    }
    return std::sqrt (re * re + im * im) / (0.5 * weight);
}

inline double toDecibels (double gain)
{
    return 20.0 * std::log10 (gain);
}
} // namespace zelk::test
