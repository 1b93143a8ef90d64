// What one sound engine costs: SoundEngine::render on stereo noise in sub-blocks of 64 with a
// playing host, for three settings (INIT, a heavy KNIFE and a heavy GLASS SCREAM) at 48 and
// 192 kHz. Each case prints
//   ns_per_sample  nanoseconds of thread CPU time per stereo sample,
//   core_48k_%     the share of one core that this cost takes at 48 kHz,
//   x_reference    the ratio to a stereo juce::dsp::StateVariableTPTFilter run over the same
//                  buffer in the same process.
#include "engine/SoundEngine.h"
#include "model/ParamTable.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <vector>

using zelk::bench::prepareReferenceFilter;
using zelk::bench::refill;
using zelk::bench::stereoNoise;

namespace
{
using namespace zelk::tornavel;
// Thread CPU time: other work on the machine does not count against the engine.
struct CpuClock
{
    static double nowNs() noexcept
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1.0e9 + (double) t.tv_nsec;
    }
};

constexpr double kBpm = 120.0;
constexpr int kBufferSamples = 4096; // 64 sub-blocks per iteration
constexpr double kReferenceSeconds = 0.05;
constexpr int kReferenceRepeats = 3;

enum Setting
{
    settingInit = 0,
    settingHeavyKnife = 1,
    settingHeavyGlass = 2
};

using Values = std::array<float, kNumTableParams>;

// Everything that costs something at once: both voices, vowels, every module.
void everyModuleOn (Values& v)
{
    v[idx::fineOn] = 1.0f;
    v[idx::fineMode] = 2.0f; // STEREO
    v[idx::voiceOn] = 1.0f;
    for (int s = 0; s < idx::laneSteps; ++s)
        v[(size_t) (idx::shapeStep0 + s)] = (float) (s % 10); // shapes and vowels in turn
    for (int s = 0; s < idx::laneSteps; ++s)
        v[(size_t) (idx::strikesStep0 + s)] = 3.0f;
    v[idx::sparksOn] = 1.0f;
    v[idx::spin] = 0.6f;
    v[idx::sparks] = 0.5f;
    v[idx::crush] = 0.5f;
    v[idx::strikeOn] = 1.0f;
    v[idx::kick] = 0.7f;
    v[idx::followOn] = 1.0f;
    v[idx::followAmount] = 0.6f;
    v[idx::pedalOn] = 1.0f;
    v[idx::jitter] = 0.3f;
}

Values valuesFor (Setting setting)
{
    Values v {};
    defaultValues (v.data());
    if (setting == settingHeavyKnife)
    {
        everyModuleOn (v);
        v[idx::stone] = 1.0f; // HARD
        v[idx::bite] = 0.8f;
    }
    else if (setting == settingHeavyGlass)
    {
        everyModuleOn (v);
        v[idx::engine] = 1.0f;
        v[idx::stone] = 2.0f; // SCREAM
        v[idx::bite] = 0.9f;
    }
    return v;
}



double referenceNsPerSample (double sampleRate)
{
    juce::dsp::StateVariableTPTFilter<float> filter;
    prepareReferenceFilter (filter, sampleRate, SoundEngine::kSubBlock);

    const auto source = stereoNoise (kBufferSamples, 99);
    auto buffer = source;

    double best = 1.0e30;
    for (int repeat = 0; repeat < kReferenceRepeats; ++repeat)
    {
        long long samples = 0;
        const double start = CpuClock::nowNs();
        double now = start;
        while (now - start < kReferenceSeconds * 1.0e9)
        {
            refill (buffer, source);
            juce::dsp::AudioBlock<float> block (buffer);
            filter.process (juce::dsp::ProcessContextReplacing<float> (block));
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            samples += kBufferSamples;
            now = CpuClock::nowNs();
        }
        best = std::min (best, (now - start) / (double) samples);
    }
    return best;
}

void soundEnginePerSample (benchmark::State& state)
{
    const auto setting = (Setting) state.range (0);
    const double sampleRate = (double) state.range (1);

    const auto values = valuesFor (setting);
    SoundEngine engine;
    engine.reset (sampleRate);
    TransportInfo transport;
    transport.fromHost = true;
    transport.playing = true;
    transport.bpm = kBpm;

    const auto source = stereoNoise (kBufferSamples, 99);
    auto buffer = source;
    const double beatsPerSubBlock = SoundEngine::kSubBlock * kBpm / 60.0 / sampleRate;

    const double referenceNs = referenceNsPerSample (sampleRate);

    const double start = CpuClock::nowNs();
    for (auto _ : state)
    {
        refill (buffer, source);
        for (int offset = 0; offset < kBufferSamples; offset += SoundEngine::kSubBlock)
        {
            float* channels[2] = { buffer.getWritePointer (0, offset), buffer.getWritePointer (1, offset) };
            juce::AudioBuffer<float> subBlock (channels, 2, SoundEngine::kSubBlock);
            engine.render (values.data(), subBlock, transport);
            transport.ppq += beatsPerSubBlock;
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    const double elapsed = CpuClock::nowNs() - start;

    const double samples = (double) state.iterations() * kBufferSamples;
    const double nsPerSample = elapsed / std::max (samples, 1.0);
    state.counters["ns_per_sample"] = nsPerSample;
    state.counters["core_48k_%"] = nsPerSample * 48000.0 / 1.0e9 * 100.0;
    state.counters["x_reference"] = nsPerSample / referenceNs;

    static const char* const names[] = { "INIT", "heavy KNIFE", "heavy GLASS SCREAM" };
    state.SetLabel (names[setting]);
}
} // namespace

BENCHMARK (soundEnginePerSample)
    ->ArgNames ({ "setting", "rate" })
    ->ArgsProduct ({ { settingInit, settingHeavyKnife, settingHeavyGlass }, { 48000, 192000 } })
    ->Unit (benchmark::kMillisecond)
    // The fastest of a few runs: what the engine costs when the machine is not busy elsewhere.
    ->Repetitions (5)
    ->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); })
    ->ReportAggregatesOnly (true);
