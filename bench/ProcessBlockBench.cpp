// What the audio callback costs: processBlock on stereo noise with a playing host, at four
// sample rates and four host block sizes. Each case prints
//   ns_per_sample  nanoseconds per stereo sample,
//   core_48k_%     the share of one core that this cost takes at 48 kHz,
//   x_reference    the ratio to a stereo juce::dsp::StateVariableTPTFilter run over the same
//                  buffer in the same process (the cost of "one plain filter" on this machine).
#include "processor/ZelkTornavelProcessor.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <chrono>
#include <cstdlib>
#include <string>

using zelk::bench::PlayingHost;
using zelk::bench::prepareReferenceFilter;
using zelk::bench::refill;
using zelk::bench::stereoNoise;

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double kBpm = 120.0;
constexpr double kReferenceSeconds = 0.05; // per measurement of the reference filter
constexpr int kReferenceRepeats = 3;       // the fastest of these counts



// Nanoseconds per stereo sample of a plain state-variable filter over the same kind of buffer.
double referenceNsPerSample (double sampleRate, int blockSize)
{
    juce::dsp::StateVariableTPTFilter<float> filter;
    prepareReferenceFilter (filter, sampleRate, blockSize);

    const auto source = stereoNoise (blockSize, 1234);
    auto buffer = source;

    double best = 1.0e30;
    for (int repeat = 0; repeat < kReferenceRepeats; ++repeat)
    {
        long long samples = 0;
        const auto start = Clock::now();
        auto now = start;
        while (std::chrono::duration<double> (now - start).count() < kReferenceSeconds)
        {
            for (int k = 0; k < 64; ++k)
            {
                refill (buffer, source);
                juce::dsp::AudioBlock<float> block (buffer);
                filter.process (juce::dsp::ProcessContextReplacing<float> (block));
                benchmark::DoNotOptimize (buffer.getReadPointer (0));
                samples += blockSize;
            }
            now = Clock::now();
        }
        best = std::min (best, std::chrono::duration<double, std::nano> (now - start).count() / (double) samples);
    }
    return best;
}

void processBlockPerSample (benchmark::State& state)
{
    const double sampleRate = (double) state.range (0);
    const int blockSize = (int) state.range (1);

    ZelkTornavelProcessor processor;
    PlayingHost host;
    processor.setPlayHead (&host);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto source = stereoNoise (blockSize, 1234);
    auto buffer = source;
    juce::MidiBuffer midi;
    const double beatsPerBlock = blockSize * kBpm / 60.0 / sampleRate;

    const double referenceNs = referenceNsPerSample (sampleRate, blockSize);

    const auto start = Clock::now();
    for (auto _ : state)
    {
        refill (buffer, source);
        processor.processBlock (buffer, midi);
        host.ppq += beatsPerBlock;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    const auto elapsed = std::chrono::duration<double, std::nano> (Clock::now() - start).count();

    const double samples = (double) state.iterations() * blockSize;
    const double nsPerSample = elapsed / std::max (samples, 1.0);
    state.SetItemsProcessed ((int64_t) samples);
    state.counters["ns_per_sample"] = nsPerSample;
    state.counters["core_48k_%"] = nsPerSample * 48000.0 / 1.0e9 * 100.0;
    state.counters["x_reference"] = nsPerSample / referenceNs;
}
} // namespace

BENCHMARK (processBlockPerSample)
    ->ArgNames ({ "rate", "block" })
    ->ArgsProduct ({ { 44100, 48000, 96000, 192000 }, { 1, 32, 512, 2048 } })
    ->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    // The processor reads the user's MIDI map at construction: keep it on a scratch home.
    char pattern[] = "/tmp/zelk-bench-home-XXXXXX";
    if (const char* home = ::mkdtemp (pattern))
        ::setenv ("HOME", home, 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);
        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            result = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    juce::File (pattern).deleteRecursively();
    return result;
}
