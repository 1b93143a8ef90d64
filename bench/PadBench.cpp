// What the pad costs the message thread while DRIVE runs: one tick of the pad engine's 16 ms
// timer (the dot moved and the targets written; none of it reaches the undo history), and one
// frame of the pad panel at the editor's size, painted as its 33 ms timer asks (the pad area
// grown by 4 px). Each case prints us_per_tick or us_per_frame in thread CPU time.
#include "editor/PadStyle.h"
#include "processor/ZelkTornavelProcessor.h"
#include "tests/pad/EngineTestAccess.h"
#include "ui/views/PadPanel.h"
#include "ui/widgets/LookAndFeel.h"
#include "ui/widgets/Skins.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace
{
double threadUs() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1.0e6 + (double) t.tv_nsec / 1.0e3;
}

struct DrivingPad
{
    DrivingPad()
    {
        engine.stopTimer();
        zelk::pad::EngineTestAccess::setClock (engine, [this] { return nowMs; });
        engine.setPadProperty ("rate", 0);
        engine.setDrive (true);
    }

    void tick()
    {
        nowMs += 16.0;
        engine.timerCallback();
    }

    ZelkTornavelProcessor processor;
    zelk::pad::Engine& engine { processor.pad() };
    double nowMs = 1000.0;
};

void padEngineDriveTick (benchmark::State& state)
{
    DrivingPad pad;
    for (int i = 0; i < 200; ++i)
        pad.tick();

    double spent = 0.0;
    for (auto _ : state)
    {
        const double start = threadUs();
        pad.tick();
        spent += threadUs() - start;
    }
    state.counters["us_per_tick"] = spent / (double) state.iterations();
}
BENCHMARK (padEngineDriveTick)->Unit (benchmark::kMicrosecond);

void padPanelFrame (benchmark::State& state)
{
    DrivingPad pad;
    zelk::tornavel::currentSkin = (int) state.range (0);
    zelk::tornavel::LookAndFeel look;
    look.applyPalette();
    look.installAsDefault();

    const auto style = padStyleForCurrentSkin(); // the look the window gives the panel

    {
        zelk::pad::Panel panel (pad.engine, style, {}, {});
        panel.setBounds (0, 0, 700, 300);
        juce::Image image (juce::Image::ARGB, 700, 300, true);
        const auto dirty = panel.padBounds.expanded (4);

        double spent = 0.0;
        for (auto _ : state)
        {
            pad.tick();
            pad.tick();
            const double start = threadUs();
            panel.timerCallback();
            juce::Graphics g (image);
            g.reduceClipRegion (dirty);
            panel.paintEntireComponent (g, false);
            spent += threadUs() - start;
        }
        state.counters["us_per_frame"] = spent / (double) state.iterations();
    }
}
BENCHMARK (padPanelFrame)->Arg (0)->Arg (1)->ArgNames ({ "skin" })->Unit (benchmark::kMicrosecond);
} // namespace
