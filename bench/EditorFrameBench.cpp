// One frame of the whole editor window: its 33 ms tick plus a paint of the window into an image,
// at 100 % and 175 %: either the whole window (an upper bound) or, as a frame that repaints what
// changed, only the regions that move on every frame (the step lanes with their picture, the
// three LFO scopes and the status strip), clipped as the window's repaint would clip them. The scene animates from the tick; no audio runs. Timed in thread CPU
// time; `core_share_at_30fps` is the share of one core that 30 such frames a second take.
//   build/bench/zelk_bench --benchmark_filter=editorFrame
#include "editor/ZelkTornavelEditor.h"
#include "processor/ParamTable.h"
#include "processor/ZelkTornavelProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

namespace
{
using namespace zelk::tornavel;

double threadCpuMs()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1.0e3 + (double) now.tv_nsec * 1.0e-6;
}

// The editor keeps its settings under HOME: the benchmark never touches a real user's.
void useTemporaryHome()
{
    static const bool done = [] {
        char pattern[] = "/tmp/zelk-bench-home-XXXXXX";
        if (const char* home = ::mkdtemp (pattern))
        {
            ::setenv ("HOME", home, 1);
            ::setenv ("XDG_CONFIG_HOME", (std::string (home) + "/.config").c_str(), 1);
        }
        return true;
    }();
    juce::ignoreUnused (done);
}

void editorFrame (benchmark::State& state)
{
    useTemporaryHome();
    juce::ScopedJuceInitialiser_GUI gui;
    const float scale = (float) state.range (0) / 100.0f;
    const bool whole = state.range (1) != 0;

    ZelkTornavelProcessor processor;
    for (int s = 0; s < 64; ++s)
    {
        auto* step = processor.params[idx::edgeStep0 + s];
        step->setValueNotifyingHost (step->convertTo0to1 (0.8f + 0.2f * std::sin ((float) s)));
    }
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto* window = dynamic_cast<ZelkTornavelEditor*> (editor.get());
    if (window == nullptr)
    {
        state.SkipWithError ("no editor");
        return;
    }

    juce::Image image (juce::Image::ARGB, (int) std::round (1000.0f * scale), (int) std::round (864.0f * scale), true);
    double frameMs = 0.0, tickMs = 0.0;
    for (auto _ : state)
    {
        const double start = threadCpuMs();
        window->timerCallback();
        const double ticked = threadCpuMs();
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            if (! whole)
            {
                juce::RectangleList<int> moving;
                moving.add (window->wheel.getBounds());
                for (auto& scope : window->lfoScopes)
                    moving.add (scope->getBounds());
                moving.add ({ 200, 48, 600, 15 });
                g.reduceClipRegion (moving);
            }
            window->paintEntireComponent (g, true);
        }
        frameMs += threadCpuMs() - start;
        tickMs += ticked - start;
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }

    const double frames = (double) std::max<benchmark::IterationCount> (state.iterations(), 1);
    state.counters["ms_per_frame"] = frameMs / frames;
    state.counters["tick_ms"] = tickMs / frames;
    state.counters["core_share_at_30fps"] = 30.0 * (frameMs / frames) / 1000.0;
}
} // namespace

BENCHMARK (editorFrame)
    ->ArgNames ({ "scale_%", "whole" })
    ->Args ({ 100, 0 })
    ->Args ({ 175, 0 })
    ->Args ({ 100, 1 })
    ->Args ({ 175, 1 })
    ->Unit (benchmark::kMillisecond);
