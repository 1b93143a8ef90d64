#include "ui/raster/CpuFeatures.h"
#include "tests/ui/scene/SceneFixtures.h"
#include "ui/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

using namespace zelk::tornavel::ui;

namespace
{
double sumOf (const GlowBuffer& b)
{
    return std::accumulate (b.pixels.begin(), b.pixels.end(), 0.0);
}
} // namespace

TEST (SceneRasteriser, NeverWritesOutsideTheBufferAtAnySize)
{
    const std::pair<int, int> sizes[] { { 1, 1 }, { 1, 7 }, { 7, 1 }, { 2, 2 }, { 63, 17 }, { 1152, 294 } };
    const float far = 1.0e9f, nan = std::numeric_limits<float>::quiet_NaN();
    const float lines[][4] {
        { -50, -50, 5000, 3000 }, { 0, 0, 0, 0 }, { 0.5f, 0.5f, 0.5f, 0.5f }, { -far, 3, far, 3 },
        { 3, -far, 3, far }, { -far, -far, far, far }, { nan, 0, 4, 4 }, { 0, 0, 1e30f, -1e30f },
        { -10, -1, 1e4f, -1 }, { 2, 1e6f, 3, -1e6f }, { -0.99f, -0.99f, 0.99f, 0.99f },
    };
    for (auto [w, h] : sizes)
    {
        GlowBuffer buffer;
        buffer.resize (w, h);
        for (const auto& l : lines)
            Scene::rasteriseLine (buffer, l[0], l[1], l[2], l[3], 1.0f, 0.5f, 0.25f, 1.0f);
        for (int i = 0; i < 500; ++i)
        {
            const float a = (float) ((i * 7919) % 1000) - 300.0f, b = (float) ((i * 104729) % 700) - 200.0f;
            Scene::rasteriseLine (buffer, a, b, b * 1.3f, a * 0.4f, 1.0f, 1.0f, 1.0f, 1.0f);
        }
        ASSERT_EQ (buffer.pixels.size(), (size_t) (w * h * 4));
        EXPECT_TRUE (std::isfinite (sumOf (buffer)));
        if (! buffer.dirtyIsEmpty())
        {
            EXPECT_GE (buffer.dirtyTop, 0);
            EXPECT_LT (buffer.dirtyBottom, h);
        }
    }
}

// A shallow line leaving the buffer across its top or bottom edge lights the columns where it
// still reaches a row of it (its own row, or the row below where it runs just above the top);
// one that lies wholly above or below lights nothing. Each drawn both ways round.
TEST (SceneRasteriser, AShallowLineAcrossTheTopOrBottomEdgeLightsWhatStillLiesInside)
{
    constexpr int w = 40, h = 12;
    struct Case
    {
        float x0, y0, x1, y1;
        int column, row; // a pixel it lights (-1: none)
    };
    const Case cases[] {
        { 2.0f, 11.5f, 30.0f, 14.0f, 2, 11 },  // from inside the last row on down
        { 2.0f, -0.5f, 30.0f, -3.0f, 2, 0 },   // from just above the top on up
        { 3.0f, -2.5f, 31.0f, -0.25f, 30, 0 }, // from above the top down to just above it
        { 2.0f, 13.0f, 30.0f, 11.75f, 29, 11 }, // from below up into the last row
        { 2.0f, 12.0f, 30.0f, 13.0f, -1, -1 },  // wholly below
        { 2.0f, -1.5f, 30.0f, -9.0f, -1, -1 },  // wholly above
    };
    for (const auto& c : cases)
        for (bool reversed : { false, true })
        {
            CoverageBuffer buffer;
            buffer.resize (w, h);
            {
                CoveragePen pen (buffer);
                pen.setStrength (1.0f);
                if (reversed)
                    pen.line (c.x1, c.y1, c.x0, c.y0);
                else
                    pen.line (c.x0, c.y0, c.x1, c.y1);
            }
            const float total = std::accumulate (buffer.weights.begin(), buffer.weights.end(), 0.0f);
            const auto where = juce::String (c.x0) + ", " + juce::String (c.y0) + (reversed ? " reversed" : "");
            if (c.row < 0)
            {
                EXPECT_EQ (total, 0.0f) << where;
                continue;
            }
            EXPECT_GT (buffer.weights[(size_t) (c.row * w + c.column)], 0.0f) << where;
            EXPECT_LE (buffer.dirtyTop, c.row) << where;
            EXPECT_GE (buffer.dirtyBottom, c.row) << where;
        }
}

TEST (SceneRasteriser, AddsOneUnitPerColumnAndRespectsTheMask)
{
    GlowBuffer buffer;
    buffer.resize (20, 10);
    Scene::rasteriseLine (buffer, 0.0f, 4.25f, 20.0f, 4.25f, 1.0f, 0.0f, 0.0f, 1.0f);
    // A horizontal line shares each column's unit between the two rows around it.
    EXPECT_NEAR (sumOf (buffer), 2.0 * 20.0, 1e-3);
    EXPECT_FLOAT_EQ (buffer.pixel (3, 4)[3], 0.75f);
    EXPECT_FLOAT_EQ (buffer.pixel (3, 5)[3], 0.25f);
    EXPECT_EQ (buffer.dirtyTop, 4);
    EXPECT_EQ (buffer.dirtyBottom, 5);

    buffer.clearDirtyRows();
    EXPECT_EQ (sumOf (buffer), 0.0);
    EXPECT_TRUE (buffer.dirtyIsEmpty());

    // A vertical line below a mask of 5 lights only rows 0 to 4.
    std::vector<float> mask (20, 5.0f);
    buffer.mask = &mask;
    Scene::rasteriseLine (buffer, 10.0f, 0.0f, 10.0f, 10.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ (buffer.pixel (10, y)[3] > 0.0f, y < 5) << y;

    // A line wholly outside adds nothing.
    buffer.mask = nullptr;
    const double before = sumOf (buffer);
    Scene::rasteriseLine (buffer, -30.0f, -5.0f, -2.0f, -40.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    Scene::rasteriseLine (buffer, 25.0f, 3.0f, 90.0f, 8.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ (sumOf (buffer), before);
}

TEST (SceneRasteriser, TheDirtyBlocksCoverEveryLitPixel)
{
    // Clearing and conversion walk only the touched blocks of each row: a lit pixel outside
    // them would be left in the buffer or never reach the image.
    juce::Random random (1623);
    for (auto [w, h] : { std::pair { 1, 1 }, { 17, 5 }, { 63, 40 }, { 576, 147 }, { 1008, 459 } })
    {
        GlowBuffer buffer;
        buffer.resize (w, h);
        std::vector<float> mask ((size_t) w);
        for (int round = 0; round < 3; ++round)
        {
            buffer.clearDirtyRows();
            for (auto& m : mask)
                m = random.nextFloat() * (float) (h + 2);
            for (int i = 0; i < 300; ++i)
            {
                buffer.mask = random.nextBool() ? &mask : nullptr;
                const auto coordinate = [&] (int size) { return random.nextFloat() * (float) (size + 40) - 20.0f; };
                const float x0 = coordinate (w), y0 = coordinate (h);
                const float x1 = random.nextBool() ? x0 + random.nextFloat() * 8.0f - 4.0f : coordinate (w);
                Scene::rasteriseLine (buffer, x0, y0, x1, coordinate (h), random.nextFloat(), random.nextFloat(),
                                      random.nextFloat(), random.nextFloat());
            }
            buffer.mask = nullptr;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const float* p = buffer.pixel (x, y);
                    if (p[0] == 0.0f && p[1] == 0.0f && p[2] == 0.0f && p[3] == 0.0f)
                        continue;
                    ASSERT_TRUE (y >= buffer.dirtyTop && y <= buffer.dirtyBottom) << x << ", " << y;
                    ASSERT_NE (buffer.dirtyBlocks[(size_t) y * (size_t) buffer.blocksPerRow + (size_t) (x >> GlowBuffer::kBlockShift)], 0)
                        << x << ", " << y;
                }
        }
        // Clearing the dirty blocks leaves the whole buffer dark.
        buffer.clearDirtyRows();
        EXPECT_EQ (sumOf (buffer), 0.0);
    }
}

// The coverage pen's polyline works its lines out four at a time; every line must light what the
// same line drawn alone lights, in the same order, so the sums are the same to the last bit:
// lines shallow, steep and at 45 degrees, inside the buffer, crossing its edges, without length, with ends far
// out or not finite, under a mask, and polylines of every length around a multiple of four.
TEST (SceneRasteriser, AnInkPolylineLightsWhatItsLinesDoOneByOne)
{
    const float far = 1.0e9f, nan = std::numeric_limits<float>::quiet_NaN();
    for (auto [w, h] : { std::pair<int, int> { 63, 17 }, std::pair<int, int> { 300, 120 } })
    {
        std::vector<float> mask ((size_t) w);
        for (int c = 0; c < w; ++c)
            mask[(size_t) c] = c % 7 == 3 ? -1.0f : (float) h * (0.4f + 0.6f * (float) ((c * 37) % 11) / 10.0f);

        std::vector<juce::Point<float>> points;
        std::uint32_t seed = 12345u;
        const auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return (float) (seed >> 8) / 16777216.0f;
        };
        for (int i = 0; i < 120; ++i)
        {
            const float x = -10.0f + next() * ((float) w + 20.0f), y = -6.0f + next() * ((float) h + 12.0f);
            points.push_back ({ x, y });
            if (i % 9 == 4)
                points.push_back ({ x, y }); // a line without length
            if (i % 13 == 6)
                points.push_back ({ std::round (x), y + 0.5f }); // whole columns
        }
        // Lines at 45 degrees, as shallow as they are steep.
        points.insert (points.begin() + 3, { { 10.0f, 5.0f }, { 14.0f, 9.0f }, { 11.0f, 6.0f }, { 14.5f, 2.5f } });
        points[17] = { far, 3.0f };
        points[40] = { nan, 2.0f };
        points[71] = { 5.0f, -far };

        for (float scale : { 1.0f, 1.75f })
            for (size_t count = 2; count <= points.size(); count += count < 14 ? 1 : 29)
            {
                CoverageBuffer together, alone;
                for (auto* b : { &together, &alone })
                {
                    b->resize (w, h);
                    b->mask = &mask;
                }
                {
                    CoveragePen pen (together);
                    pen.setStrength (0.7f);
                    pen.polyline (points.data(), count, scale);
                }
                {
                    CoveragePen pen (alone);
                    pen.setStrength (0.7f);
                    for (size_t p = 1; p < count; ++p)
                    {
                        const auto a = points[p - 1] * scale, b = points[p] * scale;
                        pen.line (a.x, a.y, b.x, b.y);
                    }
                }
                ASSERT_EQ (together.weights, alone.weights) << w << " x " << h << ", scale " << scale << ", " << count << " points";
                EXPECT_EQ (together.dirtyTop, alone.dirtyTop);
                EXPECT_EQ (together.dirtyBottom, alone.dirtyBottom);
            }
    }
}

// The scene's filaments and terrain rows are long chains of short lines, mostly shallow and
// going on in one direction, which the pen lights as runs: chains to the right and to the left,
// turning back, turning steep, leaving the buffer and coming back, of lines a column or two
// long up to lines of many columns, must light what their lines do one by one, to the last bit.
TEST (SceneRasteriser, AChainOfShortLinesLightsWhatItsLinesDoOneByOne)
{
    for (auto [w, h] : { std::pair<int, int> { 70, 24 }, std::pair<int, int> { 576, 147 } })
    {
        std::vector<float> mask ((size_t) w);
        for (int c = 0; c < w; ++c)
            mask[(size_t) c] = (float) h * (0.5f + 0.45f * std::sin ((float) c * 0.37f));

        juce::Random random (77);
        for (int chain = 0; chain < 60; ++chain)
        {
            // A wave along x (to the right or the left) with points `spacing` apart; some chains
            // turn back or turn steep halfway, some go back and forth over the same pixels (which
            // then take many sums, whose order shows).
            const float spacing = chain % 5 == 0 ? 0.7f : 1.0f + random.nextFloat() * (chain % 3 == 0 ? 12.0f : 4.0f);
            const float direction = chain % 2 == 0 ? 1.0f : -1.0f;
            const float amplitude = random.nextFloat() * (chain % 4 == 0 ? 20.0f : 4.0f);
            float x = direction > 0.0f ? -5.0f + random.nextFloat() * 10.0f : (float) w + 5.0f - random.nextFloat() * 10.0f;
            const float middle = random.nextFloat() * (float) h;
            std::vector<juce::Point<float>> points;
            for (int i = 0; i < 90; ++i)
            {
                const bool turned = (chain % 7 == 3 && i > 40) || (chain % 8 == 5 && i % 2 == 1);
                const bool steep = chain % 6 == 1 && i > 30 && i < 40;
                x += (turned ? -direction : direction) * (steep ? 0.3f : spacing) * (chain % 8 == 5 ? 0.8f + 0.1f * (float) (i % 3) : 1.0f);
                const float y = middle + amplitude * std::sin ((float) i * 0.4f) + (steep ? (float) (i - 30) * 2.0f : 0.0f);
                points.push_back ({ x, y });
            }

            for (float scale : { 1.0f, 1.75f })
            {
                CoverageBuffer together, alone;
                for (auto* b : { &together, &alone })
                {
                    b->resize (w, h);
                    b->mask = chain % 3 == 2 ? nullptr : &mask;
                }
                {
                    CoveragePen pen (together);
                    pen.setStrength (0.6f);
                    pen.polyline (points.data(), points.size(), scale / 1.75f);
                }
                {
                    CoveragePen pen (alone);
                    pen.setStrength (0.6f);
                    for (size_t p = 1; p < points.size(); ++p)
                    {
                        const auto a = points[p - 1] * (scale / 1.75f), b = points[p] * (scale / 1.75f);
                        pen.line (a.x, a.y, b.x, b.y);
                    }
                }
                ASSERT_EQ (together.weights, alone.weights) << w << " x " << h << ", chain " << chain << ", scale " << scale;
                EXPECT_EQ (together.dirtyTop, alone.dirtyTop);
                EXPECT_EQ (together.dirtyBottom, alone.dirtyBottom);
            }
        }
    }
}

// Where the processor has AVX2 the coverage pen works a polyline's lines eight at a time; the sums
// must be the four-at-a-time form's to the last bit, pixel by pixel. The lines are a playing
// scene's own, frame after frame at 100 % and 175 %: its filaments under the terrain's mask and
// its terrain rows each hiding what lies behind, as the render draws them, and the same
// polylines moved across the buffer's edges, turned steep, with every point doubled (lines
// without length), stretched into long lines and drawn without a mask. The terrain's cross lines
// (every third point to the row behind), drawn as one list, light what they do drawn one by one.
TEST (SceneRasteriser, TheWideInkPenLightsWhatTheNarrowOneDoesOverAPlayingScene)
{
    if (! cpu::wideKernels())
        GTEST_SKIP() << "this processor has no AVX2: the coverage pen runs only its four-wide form";

    using Move = std::function<juce::Point<float> (juce::Point<float>, float w, float h)>;
    const std::pair<const char*, Move> moves[] {
        { "as drawn", [] (juce::Point<float> p, float, float) { return p; } },
        { "across the top left edges", [] (juce::Point<float> p, float w, float h) { return p - juce::Point<float> (w * 0.4f, h * 0.55f); } },
        { "across the bottom right edges", [] (juce::Point<float> p, float w, float h) { return p + juce::Point<float> (w * 0.45f, h * 0.3f); } },
        { "turned steep", [] (juce::Point<float> p, float, float h) { return juce::Point<float> (p.y * 2.0f, p.x * 0.25f - h * 0.1f); } },
        { "stretched long", [] (juce::Point<float> p, float w, float) { return juce::Point<float> (p.x * 5.0f - w * 2.0f, p.y); } },
    };

    // Draws the scene's polylines, moved, into `buffer` as the render does.
    const auto draw = [] (const Scene& scene, CoverageBuffer& buffer, float scale, const Move& move, bool doubled, bool masked,
                          bool crossOneByOne = false) {
        const float w = scene.bounds.getWidth(), h = scene.bounds.getHeight();
        std::vector<juce::Point<float>> points, behindPoints;
        const auto moved = [&] (const juce::Point<float>* from, int count) {
            points.clear();
            for (int i = 0; i < count; ++i)
                for (int twice = doubled ? 2 : 1; twice > 0; --twice)
                    points.push_back (move (from[i], w, h));
            return points.size();
        };
        std::vector<float> rowMask ((size_t) buffer.width, (float) buffer.height + 1.0f);
        buffer.mask = masked ? &scene.terrainMask : nullptr;
        {
            CoveragePen ink (buffer);
            for (const auto& f : scene.filaments)
            {
                ink.setStrength (f.width * 0.7f);
                const size_t count = moved (scene.filamentPoints.data() + f.first, f.count);
                ink.polyline (points.data(), count, scale);
            }
        }
        buffer.mask = masked ? &rowMask : nullptr;
        {
            CoveragePen ink (buffer);
            for (int r = (int) scene.terrain.size() - 1; r >= 0; --r)
            {
                const auto& row = scene.terrain[(size_t) r];
                ink.setStrength (0.3f + 0.03f * (float) r);
                const size_t count = moved (row.data(), (int) row.size());
                ink.polyline (points.data(), count, scale);
                const float* hiding = scene.rowHeights.data() + (size_t) r * (size_t) buffer.width;
                if (scene.rowHeights.size() >= (size_t) (r + 1) * (size_t) buffer.width)
                    std::copy (hiding, hiding + buffer.width, rowMask.begin());
                if (r == 0)
                    continue;
                behindPoints.clear();
                for (const auto& p : scene.terrain[(size_t) (r - 1)])
                    for (int twice = doubled ? 2 : 1; twice > 0; --twice)
                        behindPoints.push_back (move (p, w, h));
                ink.setStrength (0.24f + 0.024f * (float) r);
                const size_t shared = std::min (count, behindPoints.size());
                if (! crossOneByOne)
                    ink.linesBetween (points.data(), behindPoints.data(), (shared + 2) / 3, 3, scale);
                else
                    for (size_t j = 0; j < shared; j += 3)
                    {
                        const auto a = points[j] * scale, b = behindPoints[j] * scale;
                        ink.line (a.x, a.y, b.x, b.y);
                    }
            }
        }
        buffer.mask = nullptr;
    };

    Scene scene;
    const auto display = sceneTest::glowingGlass();
    const sceneTest::EdgeSteps edges (0.9f);
    const auto colours = sceneTest::darkColours();
    for (int frame = 0; frame < 24; ++frame)
    {
        scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, frame % 8 == 0 ? 1.0f : 0.0f, edges.v);
        if (frame % 3 != 2)
            continue;
        for (float scale : { 1.0f, 1.75f })
        {
            // The render leaves the terrain's masks for this size behind.
            juce::Image image (juce::Image::ARGB, (int) std::ceil (576.0f * scale), (int) std::ceil (147.0f * scale), true);
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                scene.render (g, { 0.0f, 0.0f, 576.0f, 147.0f }, colours, 0.8f, nullptr);
            }
            ASSERT_FALSE (scene.filaments.empty());
            for (const auto& [name, move] : moves)
                for (bool doubled : { false, true })
                    for (bool masked : { true, false })
                    {
                        CoverageBuffer wide, narrow, oneByOne;
                        for (auto* b : { &wide, &narrow, &oneByOne })
                            b->resize (image.getWidth(), image.getHeight());
                        draw (scene, wide, scale, move, doubled, masked);
                        draw (scene, oneByOne, scale, move, doubled, masked, true);
                        {
                            const cpu::NarrowKernelsOnly narrowOnly;
                            draw (scene, narrow, scale, move, doubled, masked);
                        }
                        for (const auto* other : { &narrow, &oneByOne })
                        {
                            ASSERT_EQ (std::memcmp (wide.weights.data(), other->weights.data(), wide.weights.size() * sizeof (float)), 0)
                                << (other == &narrow ? "narrow" : "cross lines one by one") << ", frame " << frame << ", scale "
                                << scale << ", " << name << (doubled ? ", doubled" : "") << (masked ? "" : ", no mask");
                            EXPECT_EQ (wide.dirtyTop, other->dirtyTop);
                            EXPECT_EQ (wide.dirtyBottom, other->dirtyBottom);
                        }
                        if (std::strcmp (name, "as drawn") == 0)
                        {
                            EXPECT_TRUE (std::any_of (wide.weights.begin(), wide.weights.end(), [] (float v) { return v > 0.0f; }));
                        }
                    }
        }
    }
}

// The ink's conversion takes each pixel's weight to the step of its table at or below it: every
// pixel must land within one level of the exact conversion (no table) in every channel, on both
// backgrounds, strobing or not, over any pixel; weights past the table's reach, and those too
// small, negative or not a number, exactly as the exact conversion has them; and the weights
// are cleared.
TEST (SceneRasteriser, TheInkConversionLandsWithinOneLevelOfTheExactOne)
{
    std::vector<float> weights;
    for (int i = 0; i <= 1200; ++i)
        weights.push_back ((float) i * 0.0037f);
    for (float w : { 0.0f, 0.0019f, 0.0021f, 0.0039f, 1.0f, 3.999f, 4.0f, 4.001f, 9.5f, -0.5f, 1.0e30f })
        weights.push_back (w);
    weights.push_back (std::numeric_limits<float>::quiet_NaN());
    while (weights.size() % 4 != 0)
        weights.push_back (0.5f);
    const size_t count = weights.size();

    const juce::Colour inks[] { juce::Colours::white, juce::Colour (0xffe8c890), juce::Colour (0xff10f0a0) };
    const juce::PixelARGB below[] { juce::PixelARGB (255, 0, 0, 0), juce::PixelARGB (255, 128, 128, 128),
                                    juce::PixelARGB (255, 250, 240, 230), juce::PixelARGB (255, 20, 90, 200) };
    CoverageBuffer room;
    room.resize (8, 8);
    for (const auto ink : inks)
        for (bool light : { false, true })
            for (bool strobing : { false, true })
                for (const auto& pixel : below)
                {
                    const juce::Colour fill (0xff2a2d33);
                    std::vector<float> exactWeights = weights, tableWeights = weights;
                    std::vector<juce::PixelARGB> exact (count, pixel), viaTable (count, pixel);
                    CoverageConversion (ink, fill, light, strobing).run (exactWeights.data(), exact.data(), (int) count);
                    CoverageConversion (ink, fill, light, strobing, &room).run (tableWeights.data(), viaTable.data(), (int) count);
                    for (size_t i = 0; i < count; ++i)
                    {
                        const float w = weights[i];
                        const bool exactly = ! (w > 0.002f && w < 4.0f);
                        for (int c = 0; c < 4; ++c)
                        {
                            const int a = ((const juce::uint8*) &exact[i])[c], b = ((const juce::uint8*) &viaTable[i])[c];
                            ASSERT_LE (std::abs (a - b), exactly ? 0 : 1)
                                << "weight " << w << ", channel " << c << ", light " << light << ", strobing " << strobing;
                        }
                    }
                    EXPECT_TRUE (std::all_of (tableWeights.begin(), tableWeights.end(), [] (float w) { return w == 0.0f; }));
                }
}
