#pragma once

// What the benchmarks share: the test signal and the same-run reference filter.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

namespace zelk::bench
{
// Stereo white noise at half scale, the same for every run with the same seed.
inline juce::AudioBuffer<float> stereoNoise (int samples, juce::int64 seed)
{
    juce::AudioBuffer<float> buffer (2, samples);
    juce::Random random (seed);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

// Puts the test signal back before every processed block.
inline void refill (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& source)
{
    for (int ch = 0; ch < 2; ++ch)
        buffer.copyFrom (ch, 0, source, ch, 0, source.getNumSamples());
}

// The reference every result is divided by: a stereo resonant low-pass from JUCE's dsp module.
inline void prepareReferenceFilter (juce::dsp::StateVariableTPTFilter<float>& filter, double sampleRate, int blockSize)
{
    filter.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    filter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    filter.setCutoffFrequency (1000.0f);
    filter.setResonance (0.9f);
}

// A host that plays in 4/4 at `bpm`; the benchmark moves `ppq` on with every block.
struct PlayingHost : juce::AudioPlayHead
{
    double bpm = 120.0;
    double ppq = 0.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (true);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        return info;
    }
};

// The calling thread's CPU time in milliseconds: other work on the machine weighs on it less
// than on the wall clock.
inline double threadCpuMs()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1.0e3 + (double) now.tv_nsec * 1.0e-6;
}

// With ZELK_BENCH_FRAMES=N in the environment a frame benchmark runs exactly N frames, so two
// builds counted by callgrind draw the same frames (their animation steps by at most 0.2 s a
// tick, a step every frame takes when it runs that slowly).
inline benchmark::internal::Benchmark* withFixedFrames (benchmark::internal::Benchmark* bench)
{
    if (const char* text = std::getenv ("ZELK_BENCH_FRAMES"))
        if (const long frames = std::strtol (text, nullptr, 10); frames > 0)
            bench->Iterations ((benchmark::IterationCount) frames);
    return bench;
}
} // namespace zelk::bench
