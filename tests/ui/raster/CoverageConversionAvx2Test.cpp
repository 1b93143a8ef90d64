// The ink's conversion in its wider form against its SSE2 form, bit for bit.
#include "ui/raster/CpuFeatures.h"
#include "ui/raster/LineRasteriser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

using namespace zelk::tornavel::ui;

// The ink's conversion in its wider form (eight pixels at a time, where the processor has AVX2)
// leaves the bits of its SSE2 form: every pixel and every cleared weight, over lines the pen
// really draws and over the table's edges (zero, too small, on a step and just below it, just
// below the reach and past it, below zero, not a number), in rows whose length and start put
// each weight in either half of a wide group and in the last few pixels. Both backgrounds,
// strobing or not, over dark and light pixels.
TEST (SceneRasteriser, TheWideInkConversionLeavesTheNarrowFormsBits)
{
    if (! cpu::wideKernels())
        GTEST_SKIP() << "this processor has no AVX2";
    constexpr int width = 203, height = 24;
    CoverageBuffer drawn;
    drawn.resize (width, height);
    {
        CoveragePen pen (drawn);
        for (int i = 0; i < 60; ++i)
        {
            pen.setStrength (0.2f + 0.05f * (float) (i % 30));
            const float x = (float) ((i * 37) % width), y = (float) ((i * 11) % height);
            pen.line (x, y, x + (float) (i % 9) * 3.0f, y + (float) (i % 5) - 2.0f);
        }
    }
    std::vector<float> weights = drawn.weights;
    std::vector<float> edges { 0.0f, 1.0e-9f, 0.002f, 0.0021f, 1.0f / 256.0f, 0.5f, 1.0f, 255.0f / 256.0f, 3.999f, 4.0f,
                               4.0001f, 9.5f, 1.0e30f, std::numeric_limits<float>::infinity(), -0.5f, -1.0e-20f,
                               std::numeric_limits<float>::quiet_NaN() };
    for (int step = 1; step < CoverageBuffer::kTableEntries; step += 37)
    {
        const float on = (float) step / (float) CoverageBuffer::kWeightSteps;
        edges.push_back (on);
        edges.push_back (std::nextafter (on, 0.0f));
    }
    edges.push_back (std::nextafter (4.0f, 0.0f));
    // The edges through the last rows, each a few times over, among dark and drawn pixels.
    for (size_t i = 0; i < edges.size() * 5; ++i)
        weights[weights.size() - 1 - i * 3] = edges[i % edges.size()];

    const juce::Colour inks[] { juce::Colour (0xffdfe4e8), juce::Colour (0xff1a1917), juce::Colour (0xffdcc58e) };
    const juce::PixelARGB below[] { juce::PixelARGB (255, 16, 20, 26), juce::PixelARGB (255, 232, 228, 218),
                                    juce::PixelARGB (0, 0, 0, 0), juce::PixelARGB (128, 100, 60, 20) };
    const int pieces[] { width, 13, 8, 1, 20, 7, 4, 31, 9, 16, 3, 64, 5 };
    CoverageBuffer wideRoom, narrowRoom;
    wideRoom.resize (8, 8);
    narrowRoom.resize (8, 8);
    for (const auto ink : inks)
        for (bool light : { false, true })
            for (bool strobing : { false, true })
                for (const auto& pixel : below)
                {
                    const juce::Colour fill (0xff2a2d33);
                    std::vector<float> wideWeights = weights, narrowWeights = weights;
                    std::vector<juce::PixelARGB> wide (weights.size(), pixel), narrow (weights.size(), pixel);
                    const CoverageConversion wideConversion (ink, fill, light, strobing, &wideRoom);
                    const auto narrowConversion = [&] {
                        const cpu::NarrowKernelsOnly held;
                        return CoverageConversion (ink, fill, light, strobing, &narrowRoom);
                    }();
                    // Each row in pieces, as the walk over the ghosts' blocks cuts it.
                    for (size_t y = 0, piece = 0; y < (size_t) height; ++y)
                        for (int from = 0; from < width; from += pieces[piece++ % std::size (pieces)])
                        {
                            const size_t at = y * (size_t) width + (size_t) from;
                            const int length = std::min (pieces[piece % std::size (pieces)], width - from);
                            wideConversion.run (wideWeights.data() + at, wide.data() + at, length);
                            narrowConversion.run (narrowWeights.data() + at, narrow.data() + at, length);
                        }
                    ASSERT_EQ (0, std::memcmp (wide.data(), narrow.data(), wide.size() * sizeof (juce::PixelARGB)))
                        << "light " << light << ", strobing " << strobing << ", ink " << ink.toString();
                    ASSERT_EQ (0, std::memcmp (wideWeights.data(), narrowWeights.data(), wideWeights.size() * sizeof (float)));
                    EXPECT_TRUE (std::all_of (wideWeights.begin(), wideWeights.end(), [] (float w) { return w == 0.0f; }));
                }
}
