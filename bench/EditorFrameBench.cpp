// One frame of the whole editor window while the audio runs: its 33 ms tick plus the repaint that
// the tick asked for, at 100 % and 175 %. The window is scaled as the view menu scales it, and
// every repaint its components ask for is collected the way the window's peer collects it (a list
// of rectangles in window pixels); the frame then paints the window clipped to that list, as the
// peer does. The picture's own repaint is asked for by the benchmark (see below). whole:1 paints
// the entire window instead (an upper bound). Between frames the
// processor runs a frame's worth of noise on a playing host (not timed), with LFO 1 moving EDGE,
// so the scene animates, the LFO scopes move and the heard marks follow the audio as on stage.
// Timed in thread CPU time; `core_share_at_30fps` is the share of one core that 30 such frames a
// second take, `repainted_kpx` the thousands of window pixels a frame repaints.
//   build/bench/zelk_bench --benchmark_filter=editorFrame
#include "editor/ZelkTornavelEditor.h"
#include "model/ParamTable.h"
#include "processor/ZelkTornavelProcessor.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

namespace
{
using zelk::bench::threadCpuMs;
using namespace zelk::tornavel;

constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr int kBlocksPerFrame = 3; // 32 ms of audio between two 33 ms ticks
constexpr double kTickMs = 1000.0 / 30.0; // the editor's timer
constexpr double kBpm = 120.0;
constexpr int kSettleFrames = 90; // three seconds of the editor's ticks before the frames measured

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

// Collects the window's repaints as its peer would: every repaint of a component inside the
// window reaches the window's cached image hook with the area in window pixels.
struct RepaintRecorder : juce::CachedComponentImage
{
    explicit RepaintRecorder (juce::Component& w) : window (w) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        dirty.add (window.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        dirty.add (area.getIntersection (window.getLocalBounds()));
        return true;
    }
    void releaseResources() override {}

    juce::Component& window;
    juce::RectangleList<int> dirty;
};

// A playing processor with its window open at a scale, the window's repaints collected.
struct OpenWindow
{
    explicit OpenWindow (float scale)
    {
        for (int s = 0; s < 64; ++s)
        {
            auto* step = &processor.parameter (idx::edgeStep0 + s);
            step->setValueNotifyingHost (step->convertTo0to1 (0.8f + 0.2f * std::sin ((float) s)));
        }
        // LFO 1 on, moving EDGE: the three scopes and EDGE's heard mark move on every frame.
        processor.parameter (idx::lfoFirst).setValueNotifyingHost (1.0f);
        processor.setPlayHead (&host);
        processor.setRateAndBufferSizeDetails (kSampleRate, kBlockSize);
        processor.prepareToPlay (kSampleRate, kBlockSize);

        editor.reset (processor.createEditorIfNeeded());
        window = dynamic_cast<ZelkTornavelEditor*> (editor.get());
        if (window == nullptr)
            return;
        window->setScale (scale);
        recorder = new RepaintRecorder (*window);
        window->setCachedComponentImage (recorder); // the window owns it
        window->setVisible (true);
        image = juce::Image (juce::Image::ARGB, window->getWidth(), window->getHeight(), true);
        // The picture runs on a clock that steps one tick every frame, so each run animates
        // the same frames however long a frame takes to draw (under callgrind, too).
        window->control<ZelkTornavelEditor::Control::wheel>().pane.setClock ([this] { return pictureClockMs; });
    }

    // A frame's worth of audio (not timed).
    void runAudio()
    {
        pictureClockMs += kTickMs;
        for (int b = 0; b < kBlocksPerFrame; ++b)
        {
            zelk::bench::refill (buffer, source);
            processor.processBlock (buffer, midi);
            host.ppq += kBlockSize * kBpm / 60.0 / kSampleRate;
        }
    }

    // The region a frame repaints: what the tick asked for, or the whole window.
    juce::RectangleList<int> takeRepaints (bool whole)
    {
        // The picture asks for its repaint only while its window shows on a screen, which this
        // one cannot; shown, at the default animation rate, it asks on every tick for what the
        // view's due frame repaints: the picture and the lanes that changed.
        if (window->control<ZelkTornavelEditor::Control::wheel>().animaRate() == 0)
            window->control<ZelkTornavelEditor::Control::wheel>().repaintAnimated();
        juce::RectangleList<int> region (window->getLocalBounds());
        if (! whole)
            region.swapWith (recorder->dirty);
        recorder->dirty.clear();
        return region;
    }

    void paint (const juce::RectangleList<int>& region)
    {
        if (region.isEmpty())
            return;
        juce::Graphics g (image);
        g.reduceClipRegion (region);
        window->paintEntireComponent (g, true);
    }

    ZelkTornavelProcessor processor;
    zelk::bench::PlayingHost host;
    const juce::AudioBuffer<float> source = zelk::bench::stereoNoise (kBlockSize, 1234);
    juce::AudioBuffer<float> buffer = source;
    juce::MidiBuffer midi;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    ZelkTornavelEditor* window = nullptr;
    RepaintRecorder* recorder = nullptr;
    juce::Image image;
    double pictureClockMs = 1000.0;
};

// The measured parts of a frame, apart so that callgrind can count them alone:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*measuredTick*'
//            --toggle-collect='*measuredRepaint*' build/bench/zelk_bench --benchmark_filter=...
// (Neither inlined, cloned nor left by a tail call, so each is entered and left once a frame.)
__attribute__ ((noinline, noclone)) void measuredTick (OpenWindow& open)
{
    open.window->timerCallback();
    benchmark::ClobberMemory();
}

__attribute__ ((noinline, noclone)) void measuredRepaint (OpenWindow& open, const juce::RectangleList<int>& region)
{
    open.paint (region);
    benchmark::ClobberMemory();
}

void editorFrame (benchmark::State& state)
{
    useTemporaryHome();
    juce::ScopedJuceInitialiser_GUI gui;
    const float scale = (float) state.range (0) / 100.0f;
    const bool whole = state.range (1) != 0;

    OpenWindow open (scale);
    auto* window = open.window;
    if (window == nullptr)
    {
        state.SkipWithError ("no editor");
        return;
    }

    {
        // The window's first paint draws it whole; then it runs, untimed, for three seconds of
        // frames and until the title and the preset name have deciphered, so the frames measured
        // are the ones of a window that has settled and plays. The reveals run on the wall clock:
        // their rest is waited out rather than filled with frames, so every run measures the
        // frames that follow the same number of frames, however slowly they draw (callgrind).
        open.runAudio();
        open.paint (window->getLocalBounds());
        open.takeRepaints (false);
        auto revealing = [window] {
            const double now = juce::Time::getMillisecondCounterHiRes();
            return now < window->frame().titleReveal().endTime || now < window->frame().presetNameReveal().endTime;
        };
        for (int frame = 0; frame < kSettleFrames; ++frame)
        {
            if (frame == kSettleFrames - 1)
                while (revealing())
                    juce::Thread::sleep (5);
            open.runAudio();
            window->timerCallback();
            open.paint (open.takeRepaints (false));
        }
    }

    double frameMs = 0.0, tickMs = 0.0, pixels = 0.0;
    for (auto _ : state)
    {
        open.runAudio();
        const double start = threadCpuMs();
        measuredTick (open);
        const double ticked = threadCpuMs();
        const auto region = open.takeRepaints (whole);
        for (const auto& r : region)
            pixels += (double) r.getWidth() * (double) r.getHeight();
        measuredRepaint (open, region);
        frameMs += threadCpuMs() - start;
        tickMs += ticked - start;
        benchmark::DoNotOptimize (open.image.getPixelAt (0, 0));
    }

    const double frames = (double) std::max<benchmark::IterationCount> (state.iterations(), 1);
    state.counters["ms_per_frame"] = frameMs / frames;
    state.counters["tick_ms"] = tickMs / frames;
    state.counters["core_share_at_30fps"] = 30.0 * (frameMs / frames) / 1000.0;
    state.counters["repainted_kpx"] = pixels / frames / 1000.0;
}
} // namespace

BENCHMARK (editorFrame)
    ->Apply ([] (benchmark::internal::Benchmark* b) { zelk::bench::withFixedFrames (b); })
    ->ArgNames ({ "scale_%", "whole" })
    ->Args ({ 100, 0 })
    ->Args ({ 175, 0 })
    ->Args ({ 100, 1 })
    ->Args ({ 175, 1 })
    ->Unit (benchmark::kMillisecond);
