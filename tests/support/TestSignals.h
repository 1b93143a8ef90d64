#pragma once

// Test signals that every run makes alike: a drum loop and pink noise, both from fixed seeds.
// The factory sound test, the reference renders and the instruction count play them.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace zelk::test
{
struct StereoSignal
{
    std::vector<float> left, right;
    std::size_t size() const { return left.size(); }
};

// A loop of two beats at `bpm`, repeated for `seconds`: a kick on each beat and on the "and" of
// the second, a snare on the second, closed hats on every eighth; peaks at -6 dBFS, like a drum
// bus that leaves headroom. The kick carries most of the energy, as in a real loop, which is
// what a filter that keeps only the mids and highs is heard against. The same on both sides.
inline StereoSignal drumLoop (double seconds, double sampleRate = 48000.0, double bpm = 120.0)
{
    constexpr double kTwoPi = 6.283185307179586;
    const auto samples = (std::size_t) (sampleRate * seconds);
    const double sixteenth = sampleRate * 60.0 / bpm / 4.0;
    const double loopLength = 8.0 * sixteenth;
    std::vector<double> mono (samples, 0.0);
    juce::Random random (14);

    const auto kick = [&] (double at, double gain) {
        double phase = 0.0;
        for (auto n = (std::size_t) at; n < samples && n < (std::size_t) at + (std::size_t) (0.35 * sampleRate); ++n)
        {
            const double t = (double) (n - (std::size_t) at) / sampleRate;
            phase += kTwoPi * (48.0 + 110.0 * std::exp (-t / 0.03)) / sampleRate; // pitch falls
            mono[n] += gain * std::exp (-t / 0.2) * std::sin (phase);
        }
    };
    const auto snare = [&] (double at) {
        for (auto n = (std::size_t) at; n < samples && n < (std::size_t) at + (std::size_t) (0.25 * sampleRate); ++n)
        {
            const double t = (double) (n - (std::size_t) at) / sampleRate;
            const double body = 0.35 * std::exp (-t / 0.05) * std::sin (kTwoPi * 185.0 * t);
            const double rattle = 0.45 * std::exp (-t / 0.07) * (2.0 * random.nextDouble() - 1.0);
            mono[n] += body + rattle;
        }
    };
    const auto hat = [&] (double at) {
        double last = 0.0;
        for (auto n = (std::size_t) at; n < samples && n < (std::size_t) at + (std::size_t) (0.08 * sampleRate); ++n)
        {
            const double t = (double) (n - (std::size_t) at) / sampleRate;
            const double white = 2.0 * random.nextDouble() - 1.0;
            mono[n] += 0.18 * std::exp (-t / 0.015) * (white - last); // first difference: bright
            last = white;
        }
    };

    for (double loop = 0.0; loop < (double) samples; loop += loopLength)
    {
        for (int step : { 0, 4, 6 })
            kick (loop + step * sixteenth, 0.9);
        snare (loop + 4 * sixteenth);
        for (int step = 0; step < 8; step += 2)
            hat (loop + step * sixteenth);
    }

    double peak = 0.0;
    for (double s : mono)
        peak = std::max (peak, std::abs (s));
    StereoSignal loop;
    for (double s : mono)
        loop.left.push_back ((float) (0.5 * s / peak));
    loop.right = loop.left;
    return loop;
}

// Pink noise near -20 dBFS RMS, its own on each side (Paul Kellett's filter).
inline StereoSignal pinkNoise (double seconds, double sampleRate = 48000.0, juce::int64 seed = 41)
{
    const auto samples = (std::size_t) (seconds * sampleRate);
    StereoSignal noise;
    juce::Random random (seed);
    for (auto* side : { &noise.left, &noise.right })
    {
        double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
        for (std::size_t n = 0; n < samples; ++n)
        {
            const double white = 2.0 * random.nextDouble() - 1.0;
            b0 = 0.99886 * b0 + white * 0.0555179;
            b1 = 0.99332 * b1 + white * 0.0750759;
            b2 = 0.96900 * b2 + white * 0.1538520;
            b3 = 0.86650 * b3 + white * 0.3104856;
            b4 = 0.55000 * b4 + white * 0.5329522;
            b5 = -0.7616 * b5 - white * 0.0168980;
            side->push_back ((float) (0.035 * (b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362)));
            b6 = white * 0.115926;
        }
    }
    return noise;
}
} // namespace zelk::test
