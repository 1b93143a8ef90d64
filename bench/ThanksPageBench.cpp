// What the thanks page costs on the 1000 x 864 design surface, painted into an image as the
// window would be: the page's own clock ticks (66 ms apart, as after its first 3 s) from
// t = 1 s (half way through the fade-in) or t = 5 s (every line in), and a frame is painted
// whenever the page says it changed. Each case prints
//   ms_per_tick   milliseconds of thread CPU time per timer tick, frames included,
//   ms_per_frame  milliseconds per painted frame,
//   painted_%     the share of ticks that painted a frame,
//   x_uncached    frame cost against the same frame drawn without the page's caches (the
//                 gradients filled and every line's text laid out anew); the ui tests hold
//                 the two pictures equal.
#include "tests/support/ThanksPageReference.h"
#include "ui/views/ThanksPage.h"
#include "ui/widgets/LookAndFeel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>

namespace
{
double threadNs() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1.0e9 + (double) t.tv_nsec;
}

template <typename Paint>
double nsPerFrame (juce::Image& image, Paint&& paint, int frames)
{
    const double start = threadNs();
    for (int i = 0; i < frames; ++i)
    {
        juce::Graphics g (image);
        paint (g);
    }
    return (threadNs() - start) / frames;
}

void thanksPageFrame (benchmark::State& state)
{
    zelk::tornavel::LookAndFeel look;
    look.installAsDefault();
    zelk::thanks::Page page ("ZELK TORNAVEL");
    page.setSize (1000, 864);
    page.time = (float) state.range (0);
    juce::Image image (juce::Image::RGB, 1000, 864, true);

    double spent = 0.0;
    int ticks = 0, frames = 0;
    for (auto _ : state)
    {
        const double start = threadNs();
        page.time += 0.066f;
        if (page.frameChanged())
        {
            juce::Graphics g (image);
            page.paintEntireComponent (g, true);
            ++frames;
        }
        spent += threadNs() - start;
        ++ticks;
    }

    page.time += 0.066f;
    const double framed = nsPerFrame (image, [&] (juce::Graphics& g) { page.paintEntireComponent (g, true); }, 20);
    const double uncached = nsPerFrame (image, [&] (juce::Graphics& g) { zelk::test::paintThanksPageStraight (page, g); }, 20);
    state.counters["ms_per_tick"] = spent / std::max (1, ticks) / 1.0e6;
    state.counters["ms_per_frame"] = framed / 1.0e6;
    state.counters["painted_%"] = 100.0 * frames / std::max (1, ticks);
    state.counters["x_uncached"] = framed / uncached;
}
} // namespace

BENCHMARK (thanksPageFrame)->ArgName ("t")->Arg (1)->Arg (5)->Unit (benchmark::kMillisecond);
