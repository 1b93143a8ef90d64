// What the thanks page costs on the 1000 x 864 design surface, painted into an image as the
// window would be: the page's own clock ticks (66 ms apart, as after its first 3 s) from
// t = 1 s (half way through the fade-in) or t = 5 s (every line in), and a frame is painted
// whenever the page says it changed. Each case prints
//   ms_per_tick   milliseconds of thread CPU time per timer tick, frames included,
//   ms_per_frame  milliseconds per painted frame,
//   painted_%     the share of ticks that painted a frame,
//   x_uncached    frame cost against the same frame drawn without the page's caches (the
//                 gradients filled and every line's text laid out anew).
#include "ui/LookAndFeel.h"
#include "ui/ThanksPage.h"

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

// The frame as the page's own algorithm describes it, with nothing kept between frames.
void paintUncached (const zelk::thanks::Page& page, juce::Graphics& g)
{
    const float W = (float) page.getWidth(), H = (float) page.getHeight(), t = page.time;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff161615), 0.0f, 0.0f, juce::Colour (0xff0c0c0b), 0.0f, H, false));
    g.fillAll();
    const float bandX = (0.5f + 0.42f * std::sin (0.07f * t)) * W;
    const juce::Colour band (0xfffff4dc);
    g.setGradientFill (juce::ColourGradient (band.withAlpha ((juce::uint8) 0x12), bandX, 0.35f * H,
                                             band.withAlpha ((juce::uint8) 0), bandX + 0.55f * W, 0.35f * H, true));
    g.fillAll();
    for (int i = 1; i <= 3; ++i)
    {
        const int x = juce::roundToInt ((float) i * W / 4.0f);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x59));
        g.fillRect (x, 0, 1, (int) H);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x06));
        g.fillRect (x + 1, 0, 1, (int) H);
    }
    for (const auto& item : page.items)
    {
        const float top = item.bounds.getY() - page.scroll;
        const float fade = juce::jlimit (0.0f, 1.0f, (t - 0.25f - 0.018f * item.order) / 0.6f);
        if (fade <= 0.0f || top + item.bounds.getHeight() < 0.0f || top > H)
            continue;
        g.setFont (item.font);
        const auto r = item.bounds.withY (top).toNearestInt();
        for (int pass = 0; pass < 3; ++pass)
        {
            g.setColour (pass == 0 ? juce::Colours::black.withAlpha (0.75f * fade)
                                   : pass == 1 ? juce::Colours::white.withAlpha (0.05f * fade)
                                               : juce::Colour (0xffdcd8cc).withAlpha (fade));
            g.drawFittedText (item.text, r.translated (0, pass == 0 ? -1 : pass == 1 ? 1 : 0), juce::Justification::centred,
                              3, 0.9f);
        }
    }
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
    const double uncached = nsPerFrame (image, [&] (juce::Graphics& g) { paintUncached (page, g); }, 20);
    state.counters["ms_per_tick"] = spent / std::max (1, ticks) / 1.0e6;
    state.counters["ms_per_frame"] = framed / 1.0e6;
    state.counters["painted_%"] = 100.0 * frames / std::max (1, ticks);
    state.counters["x_uncached"] = framed / uncached;
}
} // namespace

BENCHMARK (thanksPageFrame)->ArgName ("t")->Arg (1)->Arg (5)->Unit (benchmark::kMillisecond);
