// What loading a saved state costs: the state block getStateInformation makes after
// loadFactoryPreset (N), given to a fresh instance through setStateInformation, the whole load as
// a host does it when it opens a session (on the message thread, so the load settles at once: the
// text read, the parameters set, the parameter tree replaced). Making and freeing the instance are
// not counted. Each case prints `ms_per_load` in thread CPU time and `state_bytes`:
//   build/bench/zelk_bench --benchmark_filter=stateLoad
// The load is a function of its own, so callgrind counts it alone over a fixed number of loads
// (ZELK_BENCH_LOADS=N, the same loads in every build):
//   ZELK_BENCH_LOADS=20 valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*measuredStateLoad*'
//            build/bench/zelk_bench --benchmark_filter='stateLoad/program:110'
#include "factory/FactoryPresets.h"
#include "processor/ZelkTornavelProcessor.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
using zelk::bench::threadCpuMs;

juce::MemoryBlock factoryState (int program)
{
    ZelkTornavelProcessor processor;
    processor.loadFactoryPreset (program);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

// What callgrind counts: one whole load. Kept out of line, under a name of its own.
__attribute__ ((noinline, noclone)) void measuredStateLoad (ZelkTornavelProcessor& processor, const juce::MemoryBlock& state)
{
    processor.setStateInformation (state.getData(), (int) state.getSize());
}

void stateLoad (benchmark::State& state)
{
    const int program = (int) state.range (0);
    if (program >= (int) zelk::tornavel::factoryPresets().size())
    {
        state.SkipWithError ("no such factory program");
        return;
    }
    const auto saved = factoryState (program);

    double ms = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto processor = std::make_unique<ZelkTornavelProcessor>();
        state.ResumeTiming();

        const double start = threadCpuMs();
        measuredStateLoad (*processor, saved);
        ms += threadCpuMs() - start;

        state.PauseTiming();
        processor.reset();
        state.ResumeTiming();
    }
    state.counters["ms_per_load"] = ms / (double) std::max<benchmark::IterationCount> (state.iterations(), 1);
    state.counters["state_bytes"] = (double) saved.getSize();
}

// With ZELK_BENCH_LOADS=N in the environment each case loads exactly N times.
benchmark::internal::Benchmark* withFixedLoads (benchmark::internal::Benchmark* bench)
{
    if (const char* text = std::getenv ("ZELK_BENCH_LOADS"))
        if (const long loads = std::strtol (text, nullptr, 10); loads > 0)
            bench->Iterations ((benchmark::IterationCount) loads);
    return bench;
}
} // namespace

// INIT (row 0) and a factory program that uses much of what a state holds (110).
BENCHMARK (stateLoad)
    ->ArgName ("program")
    ->Arg (0)
    ->Arg (110)
    ->Unit (benchmark::kMillisecond)
    ->Apply ([] (benchmark::internal::Benchmark* b) { withFixedLoads (b); });
