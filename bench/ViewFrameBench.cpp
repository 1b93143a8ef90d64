// One frame of the step lanes and their animated picture: the editor timer's tick (the lanes'
// step, the picture's and the scene's advance) plus the view's whole paint into an image, at
// 100 % and 175 %, against a reference measured in the same run: filling an image of the same
// size with a gradient. The picture runs hot: GLASS, WHISTLE glow, a playing host, every EDGE
// step high, so the filaments, sparks and terrain are at their largest.
//
// Both are timed in thread CPU time, so other work on the machine weighs on them less; each
// counter is the mean over the run, `x_reference` their ratio.
//   build/bench/zelk_bench --benchmark_filter=viewFrame
#include "model/ParamTable.h"
#include "processor/ZelkTornavelProcessor.h"
#include "ui/views/WheelView.h"

#include "bench/BenchSupport.h"
#include "bench/HotPicture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace
{
using zelk::bench::threadCpuMs;
using namespace zelk::tornavel;

constexpr int kViewWidth = 576, kViewHeight = 262;

void paintReference (juce::Image& image)
{
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff10141a), 0.0f, 0.0f, juce::Colour (0xff2f3946), 0.0f,
                                             (float) image.getHeight(), false));
    g.fillAll();
}

void viewFrame (benchmark::State& state)
{
    const float scale = (float) state.range (0) / 100.0f;

    ZelkTornavelProcessor processor;
    zelk::bench::raiseEdgeSteps (processor);

    ui::WheelView view (processor);
    view.setBounds (0, 0, kViewWidth, kViewHeight);
    view.readoutText = [] { return juce::String ("120.0 BPM  1/16"); };
    auto display = zelk::bench::hotDisplay();
    // The picture's clock steps one tick a frame: every run animates the same frames.
    double clockMs = 1000.0;
    view.pane.setClock ([&clockMs] { return clockMs; });

    juce::Image image (juce::Image::ARGB, (int) std::round (kViewWidth * scale), (int) std::round (kViewHeight * scale), true);
    juce::Image reference (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);

    std::int64_t frame = 0;
    double frameMs = 0.0, advanceMs = 0.0, referenceMs = 0.0;
    for (auto _ : state)
    {
        zelk::bench::stepHotDisplay (display, frame++);
        clockMs += 1000.0 / 30.0;

        const double start = threadCpuMs();
        view.tick (display);
        const double ticked = threadCpuMs();
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            view.paintEntireComponent (g, true);
        }
        const double painted = threadCpuMs();
        paintReference (reference);
        referenceMs += threadCpuMs() - painted;
        frameMs += painted - start;
        advanceMs += ticked - start;
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
        benchmark::DoNotOptimize (reference.getPixelAt (0, 0));
    }

    const double frames = (double) std::max<benchmark::IterationCount> (state.iterations(), 1);
    state.counters["ms_per_frame"] = frameMs / frames;
    state.counters["advance_ms"] = advanceMs / frames;
    state.counters["reference_ms"] = referenceMs / frames;
    state.counters["x_reference"] = frameMs / std::max (referenceMs, 1.0e-9);
}
} // namespace

BENCHMARK (viewFrame)
    ->Apply ([] (benchmark::internal::Benchmark* b) { zelk::bench::withFixedFrames (b); })
    ->ArgName ("scale_%")->Arg (100)->Arg (175)->Unit (benchmark::kMillisecond);
