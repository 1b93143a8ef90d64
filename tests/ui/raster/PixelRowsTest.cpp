#include "ui/raster/CpuFeatures.h"
#include "tests/ui/scene/SceneFixtures.h"
#include "ui/raster/PixelRows.h"
#include "ui/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

using namespace zelk::tornavel;
using namespace zelk::tornavel::ui;
using namespace zelk::tornavel::ui::sceneTest;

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

// The curves drawn eight columns at a time (where the wider loops run) leave the bits of the
// column walk: level, gentle, steep and sawn curves, through points a few pixels apart and
// through points closer together (columns that three segments cross, eight columns that more
// than eight cross), thin and thick strokes, one to four of them overlapping and reaching
// past the frame's edges, over a frame of varied pixels whose width is no multiple of eight.
TEST (SceneOverlay, CurvesDrawTheSameBitsWithTheirStrokesSideBySide)
{
    if (! cpu::wideKernels())
        GTEST_SKIP() << "this processor has no AVX2";
    const std::function<float (float)> shapes[] {
        [] (float) { return 40.0f; },
        [] (float x) { return 40.0f + 12.0f * std::sin (x * 0.05f) + 0.6f * x; },
        [] (float x) { return 70.0f - 60.0f * std::exp (-0.01f * (x - 90.0f) * (x - 90.0f)); },
        [] (float x) { return (int) (x / 7.0f) % 2 == 0 ? 5.0f + x * 0.7f : 118.0f - x * 0.3f; },
        [] (float x) { return -8.0f + x * 0.002f; },
        [] (float x) { return 123.5f + 6.0f * std::sin (x * 0.3f); },
    };
    const Scene::CurveStroke strokeSets[][4] {
        { { 0.0f, 0.9f, juce::Colours::white }, {}, {}, {} },
        { { -1.2f, 0.6f, juce::Colour (0x4dffd080) }, { 0.0f, 0.9f, juce::Colour (0xd9ffd080) }, { 1.2f, 0.6f, juce::Colour (0x4dffd080) }, {} },
        { { -2.0f, 2.5f, juce::Colour (0x80ff0000) }, { 0.0f, 1.5f, juce::Colour (0xc000ff00) }, { 0.5f, 40.0f, juce::Colour (0x300000ff) },
          { 3.0f, 0.3f, juce::Colours::white } },
    };
    for (const auto& shape : shapes)
        for (const auto& strokes : strokeSets)
            for (float scale : { 1.0f, 1.75f })
                for (bool crowded : { false, true })
            {
                // Crowded: 300 points, closer and closer together towards the left edge.
                std::vector<juce::Point<float>> points;
                const int segments = crowded ? 300 : 64;
                for (int i = 0; i <= segments; ++i)
                {
                    const float along = (float) i / (float) segments;
                    const float x = 180.0f * (crowded ? along * along : along);
                    points.push_back (juce::Point<float> (x, shape (x)) * scale);
                }
                juce::Image narrow (juce::Image::ARGB, (int) (180 * scale), (int) (128 * scale), false);
                for (int y = 0; y < narrow.getHeight(); ++y)
                    for (int x = 0; x < narrow.getWidth(); ++x)
                        narrow.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 7), (juce::uint8) (y * 3), (juce::uint8) (x + y), (juce::uint8) (128 + (x * y) % 128)));
                auto wide = narrow.createCopy();
                const auto draw = [&] (juce::Image& image) {
                    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
                    Scene::drawCurves (pixels, points.data(), points.size(), strokes, 4);
                };
                {
                    const cpu::NarrowKernelsOnly held;
                    draw (narrow);
                }
                draw (wide);
                const juce::Image::BitmapData a (narrow, juce::Image::BitmapData::readOnly), b (wide, juce::Image::BitmapData::readOnly);
                for (int y = 0; y < a.height; ++y)
                    ASSERT_EQ (0, std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) a.width * 4))
                        << "row " << y << ", scale " << scale << (crowded ? ", crowded" : "");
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

// Premultiplied sources blended each over its pixel, four at a time, give what
// juce::PixelARGB::blend gives pixel by pixel: every alpha from none to whole, channels above
// their alpha (the sum stops at 255), rows of every length from any offset.
TEST (PixelRows, EachSourceBlendedOverItsPixelIsJucesBlend)
{
    juce::Random random (38);
    std::vector<juce::uint32> pixels (80), sources (80);
    for (int round = 0; round < 40; ++round)
    {
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            pixels[i] = (juce::uint32) random.nextInt();
            const auto alpha = (juce::uint32) (i % 5 == 0 ? (i % 2 == 0 ? 0 : 255) : random.nextInt (256));
            const auto channel = [&] { return (juce::uint32) random.nextInt ((int) (round % 4 == 0 ? 256 : alpha + 1)); };
            sources[i] = (alpha << 24) | (channel() << 16) | (channel() << 8) | channel();
        }
        const int start = round % 7, count = round < 8 ? round : round * 3 % 73;
        auto expected = pixels;
        for (int i = start; i < start + count; ++i)
            reinterpret_cast<juce::PixelARGB&> (expected[(size_t) i]).blend (reinterpret_cast<const juce::PixelARGB&> (sources[(size_t) i]));
        auto blended = pixels;
        ui::pixelRows::blendEachOver (reinterpret_cast<juce::uint8*> (blended.data() + start),
                                      reinterpret_cast<const juce::uint8*> (sources.data() + start), count);
        EXPECT_EQ (blended, expected) << "round " << round;
    }
}

// One source blended over a row eight pixels at a time (where the wider loops run) leaves the
// bits of the four-at-a-time form: rows of a rendered frame at both scales, every length up to
// seventeen and whole rows, from unaligned starts, into other pixels and in place, with the
// frame's own scanline colours and with none, whole, half and out-of-range sources.
TEST (PixelRows, ARowBlendsTheSameBitsEightPixelsAtATime)
{
    if (! cpu::wideKernels())
        GTEST_SKIP() << "this processor has no AVX2";
    const juce::uint32 sources[] {
        0u,
        0xff204060u,
        0x80402010u,
        pixelRows::sourcePixel (juce::Colour (0x38000000u), 1.0f),
        pixelRows::sourcePixel (juce::Colour (0x1cffffffu), 0.75f),
        0x40ff80c0u, // channels above the alpha: the sum stops at 255
    };
    for (float scale : { 1.0f, 1.75f })
    {
        Scene scene;
        EdgeSteps steps;
        for (int tick = 0; tick < 3; ++tick)
            scene.advance (400.0f, 200.0f, 1.0f / 30.0f, EngineDisplay {}, 0.4f, steps.v);
        juce::Image frame (juce::Image::ARGB, (int) (400.0f * scale), (int) (200.0f * scale), true);
        {
            juce::Graphics g (frame);
            g.addTransform (juce::AffineTransform::scale (scale));
            scene.render (g, { 0.0f, 0.0f, 400.0f, 200.0f }, darkColours(), 0.45f, {});
        }
        const juce::Image::BitmapData rows (frame, juce::Image::BitmapData::readOnly);
        const int width = rows.width;
        std::vector<int> counts;
        for (int count = 0; count <= 17; ++count)
            counts.push_back (count);
        for (int count : { 31, 33, width - 3, width })
            counts.push_back (count);
        for (int y = 0; y < rows.height; y += 13)
        {
            const auto* const line = reinterpret_cast<const juce::uint32*> (rows.getLinePointer (y));
            for (auto source : sources)
                for (int count : counts)
                    for (int start = 0; start < 4 && start + count <= width; ++start)
                        for (bool inPlace : { false, true })
                        {
                            const auto blend = [&] {
                                std::vector<juce::uint32> to (line, line + width);
                                std::reverse (to.begin(), to.end());
                                const auto* from = inPlace ? to.data() : line;
                                if (inPlace)
                                    std::copy (line, line + width, to.begin());
                                pixelRows::blendPixels (reinterpret_cast<juce::uint8*> (to.data() + start),
                                                        reinterpret_cast<const juce::uint8*> (from + start), count, source);
                                return to;
                            };
                            std::vector<juce::uint32> narrow;
                            {
                                const cpu::NarrowKernelsOnly held;
                                narrow = blend();
                            }
                            ASSERT_EQ (blend(), narrow) << "scale " << scale << ", row " << y << ", source " << std::hex << source
                                                        << std::dec << ", " << count << " pixels from " << start
                                                        << (inPlace ? " in place" : "");
                        }
        }
    }
}
