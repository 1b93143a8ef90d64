/*
 * Checks the kept backdrop of a Scene (fill, sky and ridge) against a slower reference blended by
 * JUCE, counts when its layers are rebuilt, and looks at the ridge's top line on its own. The
 * first two tests advance a scene, overwrite its heat and strobe, render a frame and then read the
 * scene's own images and counters; the rendered picture itself is thrown away. That order matters,
 * because advancing moves the heat that the checks depend on. The last test needs no scene object
 * and draws the ridge straight into an image.
 */
#include "ui/scene/Scene.h"
#include "tests/ui/scene/SceneFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace zelk::tornavel;
using namespace zelk::tornavel::ui;
using namespace zelk::tornavel::ui::sceneTest;

namespace
{
// Renders into a throwaway image, only to make the scene refresh its kept layers. The transform
// carries the pixel scale, while the area passed to the scene stays in logical units.
void renderFrame (Scene& scene, float w, float h, float scale, const SceneColours& colours)
{
    // Rounding up keeps a partly covered last pixel, and the minimum of 1 keeps the image valid
    // for an empty size.
    juce::Image image (juce::Image::ARGB, std::max (1, (int) std::ceil (w * scale)), std::max (1, (int) std::ceil (h * scale)), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    scene.render (g, { 0.0f, 0.0f, w, h }, colours, 0.45f, nullptr);
}

// The largest gap over the four channels, compared as stored, with colour premultiplied by alpha.
// One channel off by 2 gives 2 even if the other three agree.
int channelDifference (juce::PixelARGB a, juce::PixelARGB b)
{
    return std::max ({ std::abs ((int) a.getAlpha() - (int) b.getAlpha()), std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()), std::abs ((int) a.getBlue() - (int) b.getBlue()) });
}

// The backdrop as whole images blended by JUCE: the fill, the sky's column copied across every
// row, and the ridge drawn over the whole picture.
struct JuceBackdrop
{
    juce::Image sky, backdrop;
};

// Builds the expected pictures from the scene's horizon, heat and strobe, so call it before any of
// these change. It draws the ridge with the scene's own drawRidge, so a comparison with it tests
// blending and placement, not the ridge's shape.
JuceBackdrop composeWithJuce (const Scene& scene, float w, float h, float scale, int pxW, int pxH, const SceneColours& colours)
{
    // The layers see heat only in twelfths: 0.37 gives 12 × 0.37 = 4.44, rounded to 4, so 0.333.
    // The ink is then mixed about 0.117 of the way to the warm colour.
    const float heatStep = std::round (12.0f * scene.heat) / 12.0f;
    auto ink = colours.ink.interpolatedWith (colours.warm, heatStep * 0.35f);
    auto layerFill = colours.background;
    auto fill = colours.background;
    if (scene.strobe > 0.5f)
    {
        // The strobing fill takes the heat unrounded, unlike the ink above: at 0.37 the mix is
        // 0.1295, not 0.117. It can therefore change while the layers stay the same.
        fill = colours.ink.interpolatedWith (colours.warm, scene.heat * 0.35f);
        // From here the sky and ridge are drawn with the tinted ink as their ground and the
        // background colour as their ink.
        std::swap (ink, layerFill);
    }

    // The gradient runs straight down, so one pixel column holds the whole sky. Rows below the
    // horizon stay transparent and let the fill show through.
    juce::Image column (juce::Image::ARGB, 1, pxH, true);
    {
        juce::Graphics g (column);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setGradientFill (juce::ColourGradient (layerFill, 0.0f, 0.0f, layerFill.interpolatedWith (ink, 0.1f + 0.1f * heatStep), 0.0f,
                                                 scene.horizon, false));
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, scene.horizon));
    }
    juce::Image skyLayer (juce::Image::ARGB, pxW, pxH, true);
    for (int y = 0; y < pxH; ++y)
        for (int x = 0; x < pxW; ++x)
            skyLayer.setPixelAt (x, y, column.getPixelAt (0, y));

    // The ridge gets a transparent layer of its own, so that its soft edges are blended as an
    // image, with the rounding of that route, instead of being drawn directly onto the sky.
    juce::Image ridgeLayer (juce::Image::ARGB, pxW, pxH, true);
    {
        juce::Graphics g (ridgeLayer);
        g.addTransform (juce::AffineTransform::scale (scale));
        Scene::drawRidge (g, w, h, scene.horizon, ink, layerFill);
    }

    JuceBackdrop result { juce::Image (juce::Image::ARGB, pxW, pxH, true), juce::Image (juce::Image::ARGB, pxW, pxH, true) };
    {
        // The sky picture is kept apart from the finished backdrop so that the caller can compare
        // it alone and tell which pixels the ridge changed.
        juce::Graphics g (result.sky);
        g.fillAll (fill);
        g.drawImageAt (skyLayer, 0, 0);
    }
    {
        juce::Graphics g (result.backdrop);
        g.drawImageAt (result.sky, 0, 0);
        g.drawImageAt (ridgeLayer, 0, 0);
    }
    return result;
}
} // namespace

TEST (SceneBackdrop, MatchesTheFillSkyAndRidgeBlendedAsWholeImages)
{
    // The backdrop is composed row by row (the sky is one colour a row, the ridge only covers a
    // band above the horizon): it must be the picture JUCE's blits of the full-size layers give,
    // in both skins, at 100 % and 175 %, while strobing, and at sizes whose ridge reaches the
    // picture's edges.
    struct Size
    {
        float w, h;
    };
    // Four sizes, two skins, two scales and two strobe states make 32 cases, each with a new
    // scene.
    for (const auto& size : { Size { 576.0f, 147.0f }, Size { 333.0f, 61.0f }, Size { 900.0f, 262.0f }, Size { 40.0f, 9.0f } })
        for (const bool light : { false, true })
            for (const float scale : { 1.0f, 1.75f })
                for (const float strobe : { 0.0f, 1.0f })
                {
                    const auto colours = light ? lightColours() : darkColours();
                    Scene scene;
                    EngineDisplay display;
                    display.running = 1;
                    EdgeSteps edges (0.8f);
                    for (int i = 0; i < 6; ++i)
                        scene.advance (size.w, size.h, 1.0f / 30.0f, display, 1.0f, edges.v);
                    // Set after the advances, which move the heat, so that the frame and the
                    // reference both use exactly this value.
                    scene.heat = 0.37f;
                    scene.strobe = strobe;
                    renderFrame (scene, size.w, size.h, scale, colours);

                    const int pxW = scene.backdrop.getWidth(), pxH = scene.backdrop.getHeight();
                    // The backdrop's size is rounded to the nearest pixel, whereas renderFrame
                    // rounds its image up: 147 × 1.75 = 257.25 gives 257 rows here and 258 there.
                    // These checks stop the test before the loops below could index past a row.
                    ASSERT_EQ (pxW, (int) std::round (size.w * scale));
                    ASSERT_EQ (pxH, (int) std::round (size.h * scale));
                    ASSERT_EQ ((int) scene.skyBackdrop.size(), pxH);
                    const auto expected = composeWithJuce (scene, size.w, size.h, scale, pxW, pxH, colours);

                    const juce::Image::BitmapData kept (scene.backdrop, juce::Image::BitmapData::readOnly);
                    const juce::Image::BitmapData sky (expected.sky, juce::Image::BitmapData::readOnly);
                    const juce::Image::BitmapData whole (expected.backdrop, juce::Image::BitmapData::readOnly);
                    int worst = 0, worstSky = 0, ridgePixels = 0;
                    for (int y = 0; y < pxH; ++y)
                        for (int x = 0; x < pxW; ++x)
                        {
                            // Pixels are read raw, since converting them to unpremultiplied
                            // colours would add rounding of its own to a comparison that allows a
                            // difference of 1.
                            const auto want = *reinterpret_cast<const juce::PixelARGB*> (whole.getPixelPointer (x, y));
                            const auto wantSky = *reinterpret_cast<const juce::PixelARGB*> (sky.getPixelPointer (x, y));
                            worst = std::max (worst, channelDifference (*reinterpret_cast<const juce::PixelARGB*> (kept.getPixelPointer (x, y)), want));
                            // The one colour kept for the row is held against every pixel across
                            // it, which also shows that the reference sky does not vary sideways.
                            worstSky = std::max (worstSky, channelDifference (scene.skyBackdrop[(size_t) y], wantSky));
                            // Counts where the reference ridge changes the sky. Without the check
                            // on this count, a ridge that drew nothing would still match.
                            ridgePixels += want.getNativeARGB() != wantSky.getNativeARGB() ? 1 : 0;
                        }
                    const auto what = juce::String (size.w) + " x " + juce::String (size.h) + (light ? " light" : " dark") + " scale "
                                      + juce::String (scale) + " strobe " + juce::String (strobe);
                    EXPECT_LE (worst, 1) << what;
                    EXPECT_LE (worstSky, 1) << what;
                    EXPECT_GT (ridgePixels, pxW / 2) << what << ": the ridge shows";

                    // The band holds the whole ridge: nothing reaches its first or last row
                    // unless that is the picture's edge.
                    const juce::Image::BitmapData band (scene.ridgeImage, juce::Image::BitmapData::readOnly);
                    for (const int row : { 0, band.height - 1 })
                    {
                        // ridgeTop is the picture row of the band's first row. A band touching the
                        // top or bottom of the picture may be cut there, so that row is skipped;
                        // elsewhere ink in an outer row would mean the band is too short.
                        if ((row == 0 && scene.ridgeTop == 0) || (row > 0 && scene.ridgeTop + row == pxH - 1))
                            continue;
                        for (int x = 0; x < band.width; ++x)
                            ASSERT_EQ (reinterpret_cast<const juce::PixelARGB*> (band.getLinePointer (row))[x].getAlpha(), 0)
                                << what << ", band row " << row;
                    }
                }
}

// The steps run in order on one scene, so each expected count depends on the step before it;
// inserting or moving a step changes the counts after it. In twelfths, heat 0.30 and 0.32 both
// round to 4, while 0.42, 0.40 and 0.41 round to 5.
TEST (SceneBackdrop, LayersAreRebuiltOncePerChangeOfTheirKey)
{
    struct Step
    {
        const char* what;
        float width, height, scale, heat, strobe;
        int skyBuilds, ridgeBuilds; // added by the step
    };
    const Step steps[] {
        { "first frame", 576.0f, 147.0f, 1.75f, 0.30f, 0.0f, 1, 1 },
        { "same frame", 576.0f, 147.0f, 1.75f, 0.30f, 0.0f, 0, 0 },
        { "heat within its twelfth", 576.0f, 147.0f, 1.75f, 0.32f, 0.0f, 0, 0 },
        { "another twelfth", 576.0f, 147.0f, 1.75f, 0.42f, 0.0f, 1, 1 },
        { "that twelfth again", 576.0f, 147.0f, 1.75f, 0.40f, 0.0f, 0, 0 },
        { "another pixel scale", 576.0f, 147.0f, 1.0f, 0.40f, 0.0f, 1, 1 },
        { "another height", 576.0f, 120.0f, 1.0f, 0.40f, 0.0f, 1, 1 },
        { "another width", 500.0f, 120.0f, 1.0f, 0.40f, 0.0f, 1, 1 },
        { "strobe", 500.0f, 120.0f, 1.0f, 0.40f, 1.0f, 1, 1 },
        { "strobe, the fill follows the heat", 500.0f, 120.0f, 1.0f, 0.41f, 1.0f, 0, 0 },
        { "strobe over", 500.0f, 120.0f, 1.0f, 0.41f, 0.0f, 1, 1 },
    };
    Scene scene;
    EngineDisplay display;
    EdgeSteps edges (0.6f);
    for (const auto& step : steps)
    {
        // The counters keep growing over the scene's life, so each step is judged by the
        // difference.
        const int sky = scene.backgroundBuilds, ridge = scene.ridgeBuilds;
        scene.advance (step.width, step.height, 1.0f / 30.0f, display, 0.0f, edges.v);
        scene.heat = step.heat;
        scene.strobe = step.strobe;
        renderFrame (scene, step.width, step.height, step.scale, darkColours());
        EXPECT_EQ (scene.backgroundBuilds - sky, step.skyBuilds) << step.what;
        EXPECT_EQ (scene.ridgeBuilds - ridge, step.ridgeBuilds) << step.what;

        // The backdrop follows every frame's fill: its bottom row (below the ridge) is the fill.
        const auto colours = darkColours();
        // Uses the unrounded heat, so the step from 0.40 to 0.41 under strobe must change the fill
        // although no layer is rebuilt.
        const auto fill = step.strobe > 0.5f ? colours.ink.interpolatedWith (colours.warm, step.heat * 0.35f) : colours.background;
        const int pxW = (int) std::round (step.width * step.scale), pxH = (int) std::round (step.height * step.scale);
        ASSERT_EQ (scene.backdrop.getWidth(), pxW) << step.what;
        ASSERT_EQ (scene.backdrop.getHeight(), pxH) << step.what;
        EXPECT_EQ (scene.backdrop.getPixelAt (pxW / 2, pxH - 1), fill) << step.what;
        EXPECT_EQ (scene.skyBackdrop.back().getNativeARGB(), fill.getPixelARGB().getNativeARGB()) << step.what;
    }
}

// The ridge's top edge carries its own line in the ink, over the dark land: seen from above,
// the first pixels of every column are the ink's, not the fill's.
TEST (SceneBackdrop, TheRidgeHasItsTopLine)
{
    // Gives an 800 by 400 pixel image with the horizon at row 288. White ink on black land lets
    // brightness alone tell the line from the fill.
    constexpr float w = 200.0f, h = 100.0f, horizon = 72.0f, scale = 4.0f;
    juce::Image image (juce::Image::ARGB, (int) (w * scale), (int) (h * scale), true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        Scene::drawRidge (g, w, h, horizon, juce::Colours::white, juce::Colours::black);
    }
    int inked = 0, columns = 0;
    // Samples 49 columns, x = 8 to 776, staying clear of the side edges.
    for (int x = 8; x < image.getWidth() - 8; x += 16)
    {
        for (int y = 0; y < image.getHeight(); ++y)
        {
            const auto pixel = image.getPixelAt (x, y);
            // Skips empty and faint edge pixels, so the first pixel judged has an alpha of at
            // least 64 out of 255.
            if (pixel.getAlpha() < 0x40)
                continue;
            ++columns;
            inked += pixel.getBrightness() > 0.5f ? 1 : 0;
            break;
        }
    }
    // Needed because a blank image would give 0 inked of 0 columns and pass the equality below.
    EXPECT_GT (columns, 40);
    EXPECT_EQ (inked, columns);
}
