// What one rebuild of the scene's cached layers costs (the sky, the ridge and the backdrop
// composed from them with the fill): in a playing editor the heat crosses a twelfth every few
// frames and each crossing redraws them. Each iteration draws the picture twice from the same
// state, first with the heat moved to another twelfth (the layers are rebuilt), then again
// (they are reused); `rebuild_ms` is the mean difference, `frame_ms` the frame without one.
// Timed in thread CPU time.
//   build/bench/zelk_bench --benchmark_filter=sceneLayerRebuild
#include "ui/scene/Scene.h"

#include "bench/BenchSupport.h"
#include "tests/ui/scene/SceneFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace
{
using zelk::bench::threadCpuMs;
using namespace zelk::tornavel;

constexpr float kSceneWidth = 576.0f, kSceneHeight = 147.0f;

void sceneLayerRebuild (benchmark::State& state)
{
    const float scale = (float) state.range (0) / 100.0f;

    const auto colours = ui::sceneTest::darkColours();

    ui::Scene scene;
    EngineDisplay display;
    display.running = 1;
    float edges[64];
    std::fill (std::begin (edges), std::end (edges), 0.8f);
    for (int i = 0; i < 30; ++i)
        scene.advance (kSceneWidth, kSceneHeight, 1.0f / 30.0f, display, 0.5f, edges);

    juce::Image image (juce::Image::ARGB, (int) std::round (kSceneWidth * scale), (int) std::round (kSceneHeight * scale), true);
    const auto draw = [&] {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        scene.render (g, { 0.0f, 0.0f, kSceneWidth, kSceneHeight }, colours, 0.45f, nullptr);
    };
    draw();

    std::int64_t frame = 0;
    double rebuiltMs = 0.0, plainMs = 0.0;
    for (auto _ : state)
    {
        scene.heat = (frame++ % 2) == 0 ? 0.3f : 0.55f;
        const double start = threadCpuMs();
        draw();
        const double rebuilt = threadCpuMs();
        draw();
        plainMs += threadCpuMs() - rebuilt;
        rebuiltMs += rebuilt - start;
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }

    const double frames = (double) std::max<benchmark::IterationCount> (state.iterations(), 1);
    state.counters["rebuild_ms"] = (rebuiltMs - plainMs) / frames;
    state.counters["frame_ms"] = plainMs / frames;
    state.counters["builds"] = (double) scene.ridgeBuilds;
}
} // namespace

BENCHMARK (sceneLayerRebuild)
    ->Apply ([] (benchmark::internal::Benchmark* b) { zelk::bench::withFixedFrames (b); })
    ->ArgName ("scale_%")->Arg (100)->Arg (175)->Unit (benchmark::kMillisecond);
