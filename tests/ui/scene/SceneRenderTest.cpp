#include "ui/raster/CpuFeatures.h"
#include "tests/ui/scene/SceneFixtures.h"
#include "ui/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace zelk::tornavel;
using namespace zelk::tornavel::ui;
using namespace zelk::tornavel::ui::sceneTest;

namespace
{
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
    EXPECT_FALSE (scene.inkBuffer.dirtyIsEmpty());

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
            auto display = glowingGlass();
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

// The terrain's wider forms (where the processor has AVX2) leave the same bits as their
// four-wide forms: the rows' points, each row's heights per pixel column, the ground's edge and
// the frame, at the editor's two pixel sizes and a small one, with the bars high and low.
TEST (SceneRender, WideTerrainLeavesTheSameBitsAsTheNarrowTerrain)
{
    if (! cpu::wideKernels())
        GTEST_SKIP() << "the processor has no AVX2";

    struct Picture
    {
        float width, height, scale;
    };
    const Picture pictures[] { { 576.0f, 147.0f, 1.0f }, { 576.0f, 147.0f, 1.75f }, { 23.0f, 11.0f, 1.0f } };
    for (const auto& picture : pictures)
    {
        Scene wide, narrow;
        auto display = glowingGlass();
        EdgeSteps steps (0.9f);
        for (int tick = 0; tick < 24; ++tick)
        {
            display.peak = tick % 6 < 3 ? 0.95f : 0.05f;
            // Every bar flat or at full height in turn: the spikes stand out and sink.
            const auto frameOf = [&] (Scene& scene) {
                scene.advance (picture.width, picture.height, 1.0f / 30.0f, display, 0.5f, steps.v);
                for (int i = 0; i < Scene::kBars; ++i)
                    scene.bars[i] = (tick + i) % 4 < 2 ? 1.0f : 0.0f;
                return renderFrame (scene, picture.width, picture.height, picture.scale, darkColours());
            };
            const auto drawn = frameOf (wide);
            juce::Image held;
            {
                const cpu::NarrowKernelsOnly narrowOnly;
                held = frameOf (narrow);
            }
            const auto where = [&] { return std::to_string (picture.width * picture.scale) + " wide, tick " + std::to_string (tick); };
            ASSERT_EQ (wide.terrain.size(), narrow.terrain.size()) << where();
            for (size_t r = 0; r < wide.terrain.size(); ++r)
            {
                ASSERT_EQ (wide.terrain[r].size(), narrow.terrain[r].size()) << where();
                ASSERT_EQ (std::memcmp (wide.terrain[r].data(), narrow.terrain[r].data(), wide.terrain[r].size() * sizeof (wide.terrain[r][0])), 0)
                    << where() << ", row " << r;
            }
            ASSERT_EQ (wide.rowHeights.size(), narrow.rowHeights.size()) << where();
            ASSERT_EQ (std::memcmp (wide.rowHeights.data(), narrow.rowHeights.data(), wide.rowHeights.size() * sizeof (float)), 0) << where();
            ASSERT_EQ (wide.terrainMask, narrow.terrainMask) << where();
            juce::Image::BitmapData a (drawn, juce::Image::BitmapData::readOnly);
            juce::Image::BitmapData b (held, juce::Image::BitmapData::readOnly);
            for (int y = 0; y < a.height; ++y)
                ASSERT_EQ (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) a.width * 4), 0) << where() << ", row " << y;
        }
        // The terrain rose above the picture's bottom: some columns have heights.
        const float none = std::ceil (picture.height * picture.scale) + 1.0f;
        EXPECT_TRUE (std::any_of (wide.terrainMask.begin(), wide.terrainMask.end(), [&] (float v) { return v < none; }));
    }
}
