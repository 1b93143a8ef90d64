#include "ui/Scene.h"
#include "tests/ui/SceneFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

using namespace zelk::tornavel;
using namespace zelk::tornavel::ui;
using namespace zelk::tornavel::ui::sceneTest;

namespace
{
double sumOf (const GlowBuffer& b)
{
    return std::accumulate (b.pixels.begin(), b.pixels.end(), 0.0);
}

// Renders one frame at a pixel scale into an image of the physical size.
juce::Image renderFrame (Scene& scene, float w, float h, float scale, const SceneColours& colours)
{
    juce::Image image (juce::Image::ARGB, std::max (1, (int) std::ceil (w * scale)), std::max (1, (int) std::ceil (h * scale)), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    scene.render (g, { 0.0f, 0.0f, w, h }, colours, 0.45f, nullptr);
    return image;
}
} // namespace

TEST (SceneHash, GoldenValues)
{
    // hash24 returns a 24-bit integer scaled by 2^-24: compare the integers exactly.
    const std::pair<std::uint32_t, int> golden[] {
        { 0u, 0 }, { 1u, 15848592 }, { 7u, 10176572 }, { 12345u, 12445573 },
        { 0xffffffffu, 16254200 }, { 2842855745u, 15234141 },
    };
    for (auto [input, expected] : golden)
        EXPECT_EQ ((int) std::lround (hash24 (input) * 16777216.0), expected) << input;
}

namespace
{
// The noise as plainly written: the lattice value of each corner hashed from its own cell, the
// floor taken by the library. The fast noise must give the very same bits.
float plainValueNoise (float x, float y, float z)
{
    using namespace sceneHash;
    const float flX = std::floor (x), flY = std::floor (y), flZ = std::floor (z);
    const auto ix = (std::uint32_t) (std::int64_t) flX, iy = (std::uint32_t) (std::int64_t) flY,
               iz = (std::uint32_t) (std::int64_t) flZ;
    const auto smooth = [] (float f) { return (3.0f - 2.0f * f) * f * f; };
    const float sx = smooth (x - flX), sy = smooth (y - flY), sz = smooth (z - flZ);
    const auto corner = [&] (std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        return hash24 ((ix + a) * p5 + (iy + b) * p4 + (iz + c) * p2);
    };
    const auto lerp = [] (float a, float b, float t) { return a + (b - a) * t; };
    const float x00 = lerp (corner (0, 0, 0), corner (1, 0, 0), sx);
    const float x10 = lerp (corner (0, 1, 0), corner (1, 1, 0), sx);
    const float x01 = lerp (corner (0, 0, 1), corner (1, 0, 1), sx);
    const float x11 = lerp (corner (0, 1, 1), corner (1, 1, 1), sx);
    return lerp (lerp (x00, x10, sy), lerp (x01, x11, sy), sz);
}

float plainFractalNoise (float x, float y, float z, int octaves)
{
    float sum = 0.0f, amplitudes = 0.0f, amplitude = 0.5f;
    for (int o = 0; o < octaves; ++o)
    {
        sum += amplitude * plainValueNoise (x, y, z);
        amplitudes += amplitude;
        amplitude *= 0.5f;
        x = 2.03f * x + 17.1f;
        y = 2.03f * y + 3.7f;
        z = 1.7f * z;
    }
    return amplitudes > 0.0f ? sum / amplitudes : 0.0f;
}

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }
} // namespace

TEST (SceneNoise, GivesTheSameBitsAsThePlainFormulaEverywhere)
{
    // Fractions near the cell edges, negative cells, lattice points, the large values where
    // every float is whole, and the edge of 32-bit wrapping.
    std::vector<float> values;
    for (float v = -41.0f; v < 41.0f; v += 0.173f)
        values.push_back (v);
    for (float v : { 0.0f, -0.0f, 1.0f, -1.0f, 1.0e-30f, -1.0e-30f, 0.99999994f, -0.99999994f, 1.00000012f, -2.0f,
                     123456.789f, -98765.4321f, 16777215.0f, 16777217.0f, -16777216.0f, 3.0e8f, -7.0e8f, 9.99e8f,
                     -9.99e8f, 1.0e9f, -1.0e9f, 2.1e9f, -2.2e9f, 5.0e9f, -5.0e9f, 1.0e12f })
        values.push_back (v);
    for (int i = -2000; i <= 2000; ++i)
        values.push_back (std::nextafter ((float) (i / 40), i % 2 == 0 ? 1.0e9f : -1.0e9f));

    size_t checked = 0;
    for (size_t i = 0; i < values.size(); ++i)
    {
        const float x = values[i], y = values[(i * 7 + 3) % values.size()], z = values[(i * 13 + 5) % values.size()];
        ASSERT_TRUE (sameBits (valueNoise (x, y, z), plainValueNoise (x, y, z))) << x << " " << y << " " << z;
        ASSERT_TRUE (sameBits (valueNoise (y, z, x), plainValueNoise (y, z, x))) << y << " " << z << " " << x;
        for (int octaves : { 2, 3, 4 })
            ASSERT_TRUE (sameBits (fractalNoise (x, y, z, octaves), plainFractalNoise (x, y, z, octaves))) << x << " " << y << " " << z;
        ++checked;
    }
    // A dense sheet over the cells the filaments and the terrain use.
    for (float x = -3.0f; x < 9.0f; x += 0.0371f)
        for (float y = -2.0f; y < 14.0f; y += 0.413f)
        {
            const float z = 0.37f * y + 0.08f * x;
            ASSERT_TRUE (sameBits (fractalNoise (x, y, z, 2), plainFractalNoise (x, y, z, 2))) << x << " " << y << " " << z;
            ++checked;
        }
    EXPECT_GT (checked, 10000u);
}

TEST (SceneHash, RandomGeneratorFollowsThe48BitSequenceFromSeven)
{
    SceneRandom r;
    EXPECT_NEAR (r.next(), 0.0006270692683756351, 1e-7);
    EXPECT_NEAR (r.next(), 0.1177598717622459, 1e-7);
    EXPECT_NEAR (r.next(), 0.8548202274832875, 1e-7);
    for (int i = 0; i < 10000; ++i)
    {
        const float u = r.next();
        ASSERT_GE (u, 0.0f);
        ASSERT_LT (u, 1.0f);
    }
}

TEST (SceneNoise, StaysInUnitRangeAndMeetsTheLatticeHashAtWholePoints)
{
    for (float x = -20.0f; x < 20.0f; x += 0.37f)
        for (float y = -3.0f; y < 3.0f; y += 0.53f)
        {
            const float z = 0.31f * x - y;
            const float n = valueNoise (x, y, z);
            ASSERT_GE (n, 0.0f);
            ASSERT_LE (n, 1.0f);
            for (int octaves : { 1, 2, 3, 4 })
            {
                const float f = fractalNoise (x, y, z, octaves);
                ASSERT_GE (f, 0.0f);
                ASSERT_LE (f, 1.0f);
            }
        }

    using namespace sceneHash;
    EXPECT_FLOAT_EQ (valueNoise (3.0f, 5.0f, 2.0f), hash24 (3u * p5 + 5u * p4 + 2u * p2));
    // One octave is the noise itself; the surface is continuous across a lattice line.
    EXPECT_FLOAT_EQ (fractalNoise (1.3f, 2.7f, 0.4f, 1), valueNoise (1.3f, 2.7f, 0.4f));
    EXPECT_NEAR (valueNoise (2.0f - 1e-4f, 0.5f, 0.5f), valueNoise (2.0f, 0.5f, 0.5f), 1e-3f);
}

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

TEST (SceneAdvance, FilamentsFollowTheBarsAndTheSunFollowsTheCut)
{
    Scene scene;
    EngineDisplay display;
    EdgeSteps rest;
    scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.0f, rest.v);

    // At rest: six strands of 17 points per anchor.
    ASSERT_EQ (scene.filaments.size(), 16u * 6u);
    for (const auto& f : scene.filaments)
        EXPECT_EQ (f.count, 17);
    EXPECT_EQ (scene.terrain.size(), 24u);
    EXPECT_EQ (scene.horizon, std::round (0.72f * 147.0f));
    EXPECT_FLOAT_EQ (scene.horizonFraction, 0.72f);

    // Bars at the top grow every anchor to 40 strands of 31 points (dt 0 keeps the bars).
    std::fill (std::begin (scene.bars), std::end (scene.bars), 1.0f);
    scene.advance (576.0f, 147.0f, 0.0f, display, 0.0f, rest.v);
    ASSERT_EQ (scene.filaments.size(), 16u * 40u);
    for (const auto& f : scene.filaments)
        EXPECT_EQ (f.count, 31);
    for (const auto& p : scene.filamentPoints)
        ASSERT_TRUE (std::isfinite (p.x) && std::isfinite (p.y));

    const std::pair<float, float> cuts[] { { 5.0f, 0.05f }, { 20.0f, 0.05f }, { 200.0f, 1.0f / 3.0f }, { 2000.0f, 2.0f / 3.0f }, { 50000.0f, 0.95f } };
    for (auto [hz, fraction] : cuts)
    {
        display.voice1.cutoffHz = hz;
        scene.advance (600.0f, 100.0f, 0.0f, display, 0.0f, rest.v);
        EXPECT_NEAR (scene.sun.x, 600.0f * fraction, 1e-3f) << hz;
        EXPECT_FLOAT_EQ (scene.sun.y, 72.0f - 3.0f);
    }
}

TEST (SceneAdvance, BarsRiseWithThePlayingPagesEdgeSteps)
{
    Scene scene;
    EngineDisplay display;
    display.running = 1;
    display.lanePos[0] = 18; // page 1, column 2
    display.laneLength[0] = 20;
    EdgeSteps steps (1.0f);
    for (int i = 0; i < 200; ++i)
        scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.0f, steps.v);

    EXPECT_NEAR (scene.bars[0], 0.34f, 1e-3f);           // step 17
    EXPECT_NEAR (scene.bars[2], 0.34f + 0.2f, 1e-3f);    // the playing step 19
    EXPECT_NEAR (scene.bars[4], 0.0f, 1e-3f);            // step 21 lies beyond the length
}

TEST (SceneAdvance, LevelJumpsFlashAndFrenoFreezesTime)
{
    Scene scene;
    EngineDisplay display;
    display.engineBlend = 1.0f;
    display.glowMode = 2;
    display.glowCurve = 1.0f;
    EdgeSteps rest;
    for (int i = 0; i < 10; ++i)
        scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.0f, rest.v);
    EXPECT_FLOAT_EQ (scene.energy, 0.6f);
    EXPECT_EQ (scene.flash, 0.0f);

    display.peak = 0.8f;
    scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.0f, rest.v);
    EXPECT_GT (scene.flash, 0.6f);

    // Once the level settles the flash dies within about 0.4 s, the strobe within 0.1 s.
    display.peak = 0.0f;
    for (int i = 0; i < 15; ++i)
        scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.0f, rest.v);
    EXPECT_EQ (scene.flash, 0.0f);
    EXPECT_EQ (scene.strobe, 0.0f);

    // FRENO holds time and the detector, not the frame counter.
    display.frenoHold = 1.0f;
    display.peak = 0.0f;
    scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.0f, rest.v);
    const float time = scene.time;
    const int frame = scene.frame;
    display.peak = 5.0f;
    scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.0f, rest.v);
    EXPECT_EQ (scene.time, time);
    EXPECT_EQ (scene.frame, frame + 1);
    EXPECT_EQ (scene.flash, 0.0f);

    // KNIFE glows least.
    display.engineBlend = 0.0f;
    scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.0f, rest.v);
    EXPECT_FLOAT_EQ (scene.energy, 0.15f);
}

TEST (SceneAdvance, TerrainKeptWhileScrollingMatchesAFreshScene)
{
    // A scene that has scrolled through several rows keeps each row's hills from frame to frame;
    // a fresh scene at the same time and frame must draw the same terrain from scratch.
    EngineDisplay display;
    EdgeSteps steps (0.7f);
    display.laneLength[0] = 64;
    Scene scrolled;
    // Far enough for rows to come back into slots other rows used before.
    for (int i = 0; i < 600; ++i)
        scrolled.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.0f, steps.v);
    ASSERT_GT (std::floor (0.6f * scrolled.time), 9.0f);

    Scene fresh;
    std::copy (std::begin (scrolled.bars), std::end (scrolled.bars), std::begin (fresh.bars));
    fresh.time = scrolled.time;
    fresh.frame = scrolled.frame - 1;
    display.frenoHold = 1.0f; // time stands, so the fresh scene draws the very same moment
    fresh.advance (576.0f, 147.0f, 0.0f, display, 0.0f, steps.v);
    ASSERT_EQ (fresh.terrain.size(), scrolled.terrain.size());
    for (size_t r = 0; r < fresh.terrain.size(); ++r)
        EXPECT_EQ (fresh.terrain[r], scrolled.terrain[r]) << "row " << r;
}

TEST (SceneAdvance, TinyPicturesKeepTheLastShapes)
{
    Scene scene;
    EngineDisplay display;
    EdgeSteps rest;
    scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.0f, rest.v);
    const auto points = scene.filamentPoints;
    scene.advance (3.0f, 100.0f, 1.0f / 30.0f, display, 0.0f, rest.v);
    EXPECT_EQ (scene.filamentPoints, points);
}

TEST (SceneRender, CachedLayersAreRebuiltOnlyWhenTheirKeyChanges)
{
    Scene scene;
    EngineDisplay display;
    EdgeSteps rest;
    const auto dark = darkColours();
    for (int i = 0; i < 200; ++i) // let the heat settle
        scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.0f, rest.v);

    renderFrame (scene, 576.0f, 147.0f, 1.0f, dark);
    EXPECT_EQ (scene.backgroundBuilds, 1);
    EXPECT_EQ (scene.ridgeBuilds, 1);
    EXPECT_EQ (scene.glowImageBuilds, 1);
    EXPECT_EQ (scene.glowImage.getWidth(), 576);
    EXPECT_EQ (scene.glowImage.getHeight(), 147);

    // Frames with moving filaments and terrain reuse all three images.
    for (int i = 0; i < 5; ++i)
    {
        scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.0f, rest.v);
        renderFrame (scene, 576.0f, 147.0f, 1.0f, dark);
    }
    EXPECT_EQ (scene.backgroundBuilds, 1);
    EXPECT_EQ (scene.ridgeBuilds, 1);
    EXPECT_EQ (scene.glowImageBuilds, 1);

    // Heat that stays within its twelfth and within one step of the tinted ink reuses the sky;
    // another twelfth redraws it.
    const float heat = scene.heat;
    scene.heat = heat + 1e-6f;
    renderFrame (scene, 576.0f, 147.0f, 1.0f, dark);
    EXPECT_EQ (scene.backgroundBuilds, 1);
    scene.heat = std::fmod (heat + 0.5f, 1.0f);
    renderFrame (scene, 576.0f, 147.0f, 1.0f, dark);
    EXPECT_EQ (scene.backgroundBuilds, 2);
    scene.heat = heat;
    renderFrame (scene, 576.0f, 147.0f, 1.0f, dark);

    // A skin change redraws sky and ridge, not the light image.
    const int sky = scene.backgroundBuilds, ridge = scene.ridgeBuilds;
    renderFrame (scene, 576.0f, 147.0f, 1.0f, lightColours());
    EXPECT_EQ (scene.backgroundBuilds, sky + 1);
    EXPECT_EQ (scene.ridgeBuilds, ridge + 1);
    EXPECT_EQ (scene.glowImageBuilds, 1);

    // A strobe swaps the colours.
    scene.strobe = 1.0f;
    renderFrame (scene, 576.0f, 147.0f, 1.0f, lightColours());
    EXPECT_EQ (scene.backgroundBuilds, sky + 2);
    EXPECT_EQ (scene.ridgeBuilds, ridge + 2);
    scene.strobe = 0.0f;

    // A new pixel scale and a new size rebuild all three once.
    const int glow = scene.glowImageBuilds;
    renderFrame (scene, 576.0f, 147.0f, 1.75f, lightColours());
    EXPECT_EQ (scene.glowImage.getWidth(), 1008);
    EXPECT_EQ (scene.glowImageBuilds, glow + 1);
    renderFrame (scene, 576.0f, 147.0f, 1.75f, lightColours());
    EXPECT_EQ (scene.glowImageBuilds, glow + 1);
    renderFrame (scene, 400.0f, 147.0f, 1.75f, lightColours());
    EXPECT_EQ (scene.glowImageBuilds, glow + 2);

    // The pixel scale is held to 2: the buffer never exceeds four times the logical pixels.
    renderFrame (scene, 100.0f, 50.0f, 3.0f, dark);
    EXPECT_EQ (scene.glowImage.getWidth(), 200);
    EXPECT_EQ (scene.glowBuffer.height, 100);
}

TEST (SceneRender, APlayingSequenceRedrawsTheLayersOnlyOnHeatTwelfths)
{
    // Every step flashes the cut and moves the heat: the layers follow it in twelfths only.
    Scene scene;
    EngineDisplay display;
    display.running = 1;
    display.glowCurve = 0.5f;
    EdgeSteps steps (0.5f);
    int twelfths = 0;
    int lastTwelfth = -1;
    for (int frame = 0; frame < 120; ++frame)
    {
        display.lanePos[0] = frame / 4;
        const float cutFlash = 1.0f - 0.25f * (float) (frame % 4);
        scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, cutFlash, steps.v);
        const int twelfth = (int) std::round (12.0f * scene.heat);
        twelfths += twelfth != lastTwelfth ? 1 : 0;
        lastTwelfth = twelfth;
        renderFrame (scene, 576.0f, 147.0f, 1.0f, darkColours());
    }
    EXPECT_EQ (scene.backgroundBuilds, twelfths);
    EXPECT_EQ (scene.ridgeBuilds, twelfths);
    EXPECT_LT (scene.backgroundBuilds, 120); // not once a frame
}

TEST (SceneRender, DrawsTheLandscapeAndSurvivesDegenerateSizes)
{
    Scene scene;
    EngineDisplay display;
    EdgeSteps steps (0.8f);
    display.running = 1;
    for (int i = 0; i < 20; ++i)
        scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 1.0f, steps.v);

    const auto image = renderFrame (scene, 576.0f, 147.0f, 1.0f, darkColours());
    // Something glows above the horizon and the ground is lit by the terrain lines.
    int lit = 0;
    for (int y = 0; y < 147; ++y)
        for (int x = 0; x < 576; x += 3)
            lit += image.getPixelAt (x, y).getBrightness() > 0.35f ? 1 : 0;
    EXPECT_GT (lit, 200);
    EXPECT_FALSE (scene.glowBuffer.dirtyIsEmpty());

    for (auto [w, h] : { std::pair { 0.0f, 0.0f }, { 1.0f, 1.0f }, { 3.0f, 3.0f }, { 1.0f, 200.0f }, { 900.0f, 2.0f } })
    {
        scene.advance (w, h, 1.0f / 30.0f, display, 0.0f, steps.v);
        renderFrame (scene, w, h, 1.0f, darkColours());
        renderFrame (scene, w, h, 2.0f, lightColours());
        EXPECT_GE (scene.glowBuffer.width, 1);
        EXPECT_GE (scene.glowBuffer.height, 1);
    }
}

TEST (SceneRender, TheLightImageRewrittenInPartsMatchesOneDrawnAfresh)
{
    // Frame after frame only the touched blocks are converted and the ones shown before
    // cleared; a scene drawing its light image from nothing must show the same picture.
    for (const auto& colours : { darkColours(), lightColours() })
        for (float scale : { 1.0f, 1.75f })
        {
            Scene scene;
            EngineDisplay display;
            display.engineBlend = 1.0f;
            display.running = 1;
            display.glowMode = 2;
            display.glowCurve = 0.9f;
            EdgeSteps steps (0.9f);
            for (int frame = 0; frame < 40; ++frame)
            {
                display.lanePos[0] = frame / 3;
                display.peak = frame % 11 < 2 ? 0.9f : 0.1f;
                scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, (frame % 3) == 0 ? 1.0f : 0.2f, steps.v);
                Scene fresh = scene;
                fresh.glowImage = {};
                const auto kept = renderFrame (scene, 576.0f, 147.0f, scale, colours);
                const auto anew = renderFrame (fresh, 576.0f, 147.0f, scale, colours);
                juce::Image::BitmapData a (kept, juce::Image::BitmapData::readOnly);
                juce::Image::BitmapData b (anew, juce::Image::BitmapData::readOnly);
                for (int y = 0; y < a.height; ++y)
                    ASSERT_EQ (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) a.width * 4), 0)
                        << "frame " << frame << " row " << y << " scale " << scale;
            }
        }
}

TEST (SceneRender, CoversItsAreaOpaquely)
{
    // The lanes leave their background gradient out under the picture: every pixel inside the
    // area (but its border) must be painted opaquely, in either skin, while strobing, before the
    // first advance and at any pixel scale.
    for (const auto& colours : { darkColours(), lightColours() })
        for (float scale : { 0.5f, 1.0f, 1.25f, 1.75f, 2.0f, 3.0f })
            for (int state = 0; state < 3; ++state)
            {
                Scene scene;
                EngineDisplay display;
                display.running = 1;
                EdgeSteps steps (0.9f);
                if (state > 0)
                    for (int i = 0; i < 12; ++i)
                        scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 1.0f, steps.v);
                scene.strobe = state == 2 ? 1.0f : 0.0f;
                const auto image = renderFrame (scene, 576.0f, 147.0f, scale, colours);
                const int margin = (int) std::ceil (scale) + 1;
                juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
                const int right = (int) std::floor (576.0f * scale) - margin, bottom = (int) std::floor (147.0f * scale) - margin;
                for (int y = margin; y < bottom; ++y)
                    for (int x = margin; x < right; ++x)
                        ASSERT_EQ (data.getPixelColour (x, y).getAlpha(), 255)
                            << x << ", " << y << " scale " << scale << " state " << state;
            }
}

TEST (SceneRender, AFrameAfterAnyChangeMatchesOneFromAFreshScene)
{
    // The frame starts from a backdrop composed of the fill, the sky and the ridge, kept until
    // one of them changes: after a skin change, a strobe, another heat twelfth, a new size or
    // a new pixel scale, the picture must be the one a scene with no cached images draws.
    struct Step
    {
        const char* what;
        float width, scale, heat, strobe;
        bool light;
    };
    const Step steps[] {
        { "start", 576.0f, 1.0f, 0.13f, 0.0f, false },  { "same again", 576.0f, 1.0f, 0.13f, 0.0f, false },
        { "light skin", 576.0f, 1.0f, 0.13f, 0.0f, true }, { "strobe", 576.0f, 1.0f, 0.13f, 1.0f, true },
        { "strobe, heat in its twelfth", 576.0f, 1.0f, 0.2f, 1.0f, true }, { "strobe over", 576.0f, 1.0f, 0.2f, 0.0f, true },
        { "heat twelfth", 576.0f, 1.0f, 0.6f, 0.0f, true }, { "dark skin", 576.0f, 1.0f, 0.6f, 0.0f, false },
        { "pixel scale", 576.0f, 1.75f, 0.6f, 0.0f, false }, { "size", 400.0f, 1.75f, 0.6f, 0.0f, false },
        { "back", 576.0f, 1.0f, 0.6f, 0.0f, false },
    };
    Scene scene;
    EngineDisplay display;
    display.running = 1;
    EdgeSteps edges (0.7f);
    for (const auto& step : steps)
    {
        for (int i = 0; i < 3; ++i)
            scene.advance (step.width, 147.0f, 1.0f / 30.0f, display, 0.5f, edges.v);
        scene.heat = step.heat;
        scene.strobe = step.strobe;
        scene.flash = 0.0f;

        Scene fresh = scene;
        fresh.glowImage = {};
        fresh.backgroundImage = {};
        fresh.ridgeImage = {};
        fresh.skyBackdrop = {};
        fresh.backdrop = {};
        fresh.backgroundKey = {};
        fresh.ridgeKey = {};

        const auto colours = step.light ? lightColours() : darkColours();
        const auto kept = renderFrame (scene, step.width, 147.0f, step.scale, colours);
        const auto anew = renderFrame (fresh, step.width, 147.0f, step.scale, colours);
        juce::Image::BitmapData a (kept, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData b (anew, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < a.height; ++y)
            ASSERT_EQ (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) a.width * 4), 0) << step.what << ", row " << y;
    }
}

namespace
{
// An opaque image of one grey.
juce::Image greyImage (int w, int h, juce::uint8 level = 128)
{
    juce::Image image (juce::Image::ARGB, w, h, false);
    image.clear (image.getBounds(), juce::Colour (level, level, level));
    return image;
}

int greenAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getGreen();
}

// A curve's coverage per pixel, white at full opacity drawn onto a transparent image.
float coverageAt (const juce::Image& image, int x, int y)
{
    return (float) image.getPixelAt (x, y).getAlpha() / 255.0f;
}
} // namespace

TEST (SceneOverlay, BandsCoverEachPixelRowByTheShareOfItTheyCross)
{
    // A band from 1 to 2 points: at 175 % it runs from 1.75 to 3.5 pixels.
    struct Case
    {
        float scale;
        float shares[5]; // of rows 0 to 4
    };
    const Case cases[] {
        { 1.0f, { 0.0f, 1.0f, 0.0f, 0.0f, 0.0f } },
        { 1.75f, { 0.0f, 0.25f, 1.0f, 0.5f, 0.0f } },
        { 1.3f, { 0.0f, 0.7f, 0.6f, 0.0f, 0.0f } },
    };
    for (const auto& c : cases)
    {
        auto image = greyImage (7, 5);
        {
            juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
            Scene::blendBand (pixels, 1.0f, 1.0f, c.scale, juce::Colours::black);
        }
        for (int row = 0; row < 5; ++row)
            for (int x : { 0, 3, 6 })
                EXPECT_NEAR (greenAt (image, x, row), 128.0f * (1.0f - c.shares[row]), 1.5f)
                    << "scale " << c.scale << " row " << row << " column " << x;
    }

    // A half-transparent white band lightens by half its share.
    auto image = greyImage (3, 4, 0);
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        Scene::blendBand (pixels, 0.5f, 2.0f, 1.0f, juce::Colours::white.withAlpha (0.5f));
    }
    EXPECT_NEAR (greenAt (image, 1, 0), 64, 1);
    EXPECT_NEAR (greenAt (image, 1, 1), 128, 1);
    EXPECT_NEAR (greenAt (image, 1, 2), 64, 1);
    EXPECT_EQ (greenAt (image, 1, 3), 0);
}

TEST (SceneOverlay, CurvesLieOnTheirHeightAndKeepTheirThicknessAtEveryScale)
{
    // A gentle wave and a steeper slope through 48 points, drawn 0.9 points thick: the
    // brightest pixel of every column lies on the row the curve crosses at the column's middle,
    // and the column holds 0.9 x sqrt (1 + slope^2) points of coverage.
    const auto heightAt = [] (float x) { return 40.0f + 12.0f * std::sin (x * 0.05f) + 0.6f * x; };
    const auto slopeAt = [] (float x) { return 0.6f * std::cos (x * 0.05f) + 0.6f; };
    for (float scale : { 1.0f, 1.3f, 1.75f, 2.0f })
    {
        std::vector<juce::Point<float>> points;
        for (int i = 0; i <= 48; ++i)
        {
            const float x = 120.0f * (float) i / 48.0f;
            points.push_back (juce::Point<float> (x, heightAt (x)) * scale);
        }
        juce::Image image (juce::Image::ARGB, (int) std::ceil (120.0f * scale), (int) std::ceil (130.0f * scale), true);
        {
            juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
            Scene::drawCurve (pixels, points.data(), points.size(), 0.0f, 0.9f * scale, juce::Colours::white);
        }
        for (int column = 2; column < image.getWidth() - 2; ++column)
        {
            const float x = ((float) column + 0.5f) / scale;
            int brightest = 0;
            float sum = 0.0f;
            for (int row = 0; row < image.getHeight(); ++row)
            {
                sum += coverageAt (image, column, row);
                if (coverageAt (image, column, row) > coverageAt (image, column, brightest))
                    brightest = row;
            }
            EXPECT_NEAR ((float) brightest + 0.5f, heightAt (x) * scale, 1.0f) << "scale " << scale << " column " << column;
            const float slope = slopeAt (x);
            EXPECT_NEAR (sum, 0.9f * scale * std::sqrt (1.0f + slope * slope), 0.06f * scale)
                << "scale " << scale << " column " << column;
        }
    }
}

TEST (SceneOverlay, CurvesDrawNothingWhereTheirHeightsAreNotNumbers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::vector<juce::Point<float>> points;
    for (int i = 0; i <= 10; ++i)
        points.emplace_back (4.0f * (float) i, i < 5 ? nan : 10.5f);
    juce::Image image (juce::Image::ARGB, 40, 20, true);
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        Scene::drawCurve (pixels, points.data(), points.size(), 0.0f, 1.0f, juce::Colours::white);
    }
    // Only the segments with both ends known are drawn: from x 20 on.
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ (coverageAt (image, x, 10) > 0.5f, x >= 20) << x;

    // All heights unknown, an unknown offset or width, or points out of order: nothing at all.
    auto blank = juce::Image (juce::Image::ARGB, 40, 20, true);
    {
        juce::Image::BitmapData pixels (blank, juce::Image::BitmapData::readWrite);
        for (auto& p : points)
            p.y = nan;
        Scene::drawCurve (pixels, points.data(), points.size(), 0.0f, 1.0f, juce::Colours::white);
        for (auto& p : points)
            p.y = 10.5f;
        Scene::drawCurve (pixels, points.data(), points.size(), nan, 1.0f, juce::Colours::white);
        Scene::drawCurve (pixels, points.data(), points.size(), 0.0f, inf, juce::Colours::white);
        std::swap (points[2], points[7]);
        Scene::drawCurve (pixels, points.data(), points.size(), 0.0f, 1.0f, juce::Colours::white);
        Scene::blendBand (pixels, nan, 1.0f, 1.0f, juce::Colours::white);
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (blank.getPixelAt (x, y).getARGB(), 0u) << x << " " << y;
}

TEST (SceneOverlay, NothingLandsOutsideTheFrameAtAnySizeOrScale)
{
    // The frame is a window inside a larger image whose other pixels must stay as they were.
    const float huge = 1.0e30f;
    for (auto [w, h] : { std::pair { 1, 1 }, { 2, 3 }, { 3, 2 }, { 1, 7 }, { 9, 1 } })
        for (float scale : { 1.0f, 1.3f, 1.75f, 2.0f })
        {
            auto image = greyImage (w + 8, h + 8, 50);
            {
                juce::Image::BitmapData pixels (image, 4, 4, w, h, juce::Image::BitmapData::readWrite);
                const std::vector<juce::Point<float>> curves[] {
                    { { -5.0f, -5.0f }, { 0.5f, 0.5f }, { 1.5f, 2.5f }, { 3.0f, -1.0f }, { 20.0f, 30.0f } },
                    { { -huge, 0.0f }, { 0.2f, huge }, { 0.4f, -huge }, { huge, 0.0f } },
                    { { 0.0f, 1.0f }, { 0.0f, 5.0f }, { 0.1f, -3.0f }, { 0.1f, 2.0f } },
                };
                for (const auto& curve : curves)
                    for (float offset : { -2.0f * scale, 0.0f, 2.0f * scale })
                        Scene::drawCurve (pixels, curve.data(), curve.size(), offset, 0.9f * scale, juce::Colours::white);
                for (float y : { -3.0f, -0.5f, 0.0f, 0.7f, 1.9f, 2.5f, 40.0f })
                    Scene::blendBand (pixels, y, 1.3f, scale, juce::Colours::white);
                Scene::blendBand (pixels, -huge, 2.0f * huge, scale, juce::Colours::white);
            }
            for (int y = 0; y < h + 8; ++y)
                for (int x = 0; x < w + 8; ++x)
                    if (x < 4 || y < 4 || x >= 4 + w || y >= 4 + h)
                    {
                        ASSERT_EQ (greenAt (image, x, y), 50) << w << "x" << h << " at " << scale << ": " << x << ", " << y;
                    }
        }

    // And a whole frame with its overlay at tiny sizes and odd scales.
    for (auto [w, h] : { std::pair { 1.0f, 1.0f }, { 2.0f, 3.0f }, { 3.0f, 2.0f } })
        for (float scale : { 1.0f, 1.3f, 1.75f })
        {
            Scene scene;
            EdgeSteps steps (0.5f);
            scene.advance (w, h, 1.0f / 30.0f, EngineDisplay {}, 1.0f, steps.v);
            scene.flash = 1.0f;
            juce::Image image (juce::Image::ARGB, 8, 8, true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            int overlays = 0;
            scene.render (g, { 0.0f, 0.0f, w, h }, darkColours(), 0.45f, [&] (juce::Image& frame, float frameScale) {
                ++overlays;
                EXPECT_EQ (frameScale, scale);
                EXPECT_EQ (frame.getWidth(), scene.glowBuffer.width);
                const juce::Point<float> curve[] { { 0.0f, 0.0f }, { w * scale, h * scale } };
                juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readWrite);
                Scene::drawCurve (pixels, curve, 2, 0.0f, scale, juce::Colours::white);
            });
            EXPECT_EQ (overlays, 1);
        }
}

TEST (SceneOverlay, ScanlinesDarkenOrLightenEverySecondRowAfterTheOverlay)
{
    // The overlay paints the whole frame one grey: what the target then shows is the grey under
    // the scanlines alone (no tear lines without a flash). A scanline row keeps 1 - 0x38/255 of
    // the grey on a dark skin; on a light one it takes 0x1c/255 of white.
    for (bool light : { false, true })
        for (float scale : { 1.0f, 1.75f })
            for (float strobe : { 0.0f, 1.0f })
            {
                Scene scene;
                EdgeSteps steps;
                scene.advance (400.0f, 200.0f, 1.0f / 30.0f, EngineDisplay {}, 0.0f, steps.v);
                scene.strobe = strobe;
                const auto colours = light ? lightColours() : darkColours();
                juce::Image image (juce::Image::ARGB, (int) (400.0f * scale), (int) (200.0f * scale), true);
                {
                    juce::Graphics g (image);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    scene.render (g, { 0.0f, 0.0f, 400.0f, 200.0f }, colours, 0.45f, [] (juce::Image& frame, float) {
                        frame.clear (frame.getBounds(), juce::Colour (128, 128, 128));
                    });
                }
                const float scanline = light ? 128.0f + 127.0f * 28.0f / 255.0f : 128.0f * (1.0f - 56.0f / 255.0f);
                // Rows by the share the scanlines cover: at 175 % the first one covers row 0
                // whole and 0.75 of row 1, the next half of row 3, row 4 whole, a quarter of row 5.
                const std::vector<std::pair<int, float>> rows = scale == 1.0f
                    ? std::vector<std::pair<int, float>> { { 0, 1.0f }, { 1, 0.0f }, { 2, 1.0f }, { 3, 0.0f }, { 198, 1.0f }, { 199, 0.0f } }
                    : std::vector<std::pair<int, float>> { { 0, 1.0f }, { 1, 0.75f }, { 2, 0.0f }, { 3, 0.5f }, { 4, 1.0f }, { 5, 0.25f }, { 6, 0.0f } };
                for (auto [row, share] : rows)
                    for (int x : { 10, 200, 390 })
                        EXPECT_NEAR (greenAt (image, (int) ((float) x * scale), row), 128.0f + share * (scanline - 128.0f), 2.0f)
                            << (light ? "light" : "dark") << " scale " << scale << " strobe " << strobe << " row " << row;
            }
}
