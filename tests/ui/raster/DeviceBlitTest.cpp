#include "ui/raster/DeviceBlit.h"
#include "ui/raster/PixelRows.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace zelk::tornavel::ui;

namespace
{
// Opaque noise, so a copied pixel and a blended one cannot agree by chance.
juce::Image noiseImage (juce::Image::PixelFormat format, int width, int height, juce::int64 seed)
{
    juce::Image image (format, width, height, false);
    juce::Random random (seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                                  (juce::uint8) random.nextInt (256), (juce::uint8) 255));
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
            {
                ADD_FAILURE() << "first difference at " << x << ", " << y;
                return false;
            }
    return true;
}

struct Placement
{
    const char* name;
    std::function<void (juce::Graphics&)> setUp; // clip, origin, scale, layer...
    juce::AffineTransform imageToUser;
    int imageScale;     // the image's pixels per user unit
    bool copiesDirectly; // whether the image meets the device one to one
};
} // namespace

// Whatever the clip, origin, scale or target, the blit leaves exactly the pixels the renderer's
// own drawing of the image leaves; it declines (and draws nothing) where the pixels do not meet
// one to one.
TEST (DeviceBlit, LeavesTheSamePixelsAsTheRendererOrDeclines)
{
    if (! kDeviceBlitBuilt)
        GTEST_SKIP() << "the blit is built on JUCE 7.0.5 alone";
    const auto rounded = [] (juce::Graphics& g) {
        juce::Path corner;
        corner.addRoundedRectangle (3.0f, 2.0f, 50.0f, 30.0f, 4.0f);
        g.reduceClipRegion (corner);
    };
    const Placement placements[] {
        { "whole target", [] (juce::Graphics&) {}, {}, 1, true },
        { "origin moved", [] (juce::Graphics& g) { g.setOrigin ({ 7, -3 }); }, {}, 1, true },
        { "clip with a hole",
          [] (juce::Graphics& g) {
              g.reduceClipRegion (juce::Rectangle<int> (2, 1, 40, 30));
              g.excludeClipRegion ({ 10, 8, 9, 6 });
          },
          {}, 1, true },
        { "rounded clip", rounded, juce::AffineTransform::translation (1.0f, 0.0f), 1, true },
        { "rounded clip at twice the pixels",
          [rounded] (juce::Graphics& g) {
              g.addTransform (juce::AffineTransform::scale (2.0f));
              rounded (g);
          },
          juce::AffineTransform::scale (0.5f), 2, true },
        { "a hair off the grid", [] (juce::Graphics&) {}, juce::AffineTransform::translation (0.05f, 0.04f), 1, true },
        { "between pixels", [] (juce::Graphics&) {}, juce::AffineTransform::translation (0.5f, 0.0f), 1, false },
        { "scaled", [] (juce::Graphics&) {}, juce::AffineTransform::scale (1.5f), 1, false },
        { "see-through", [] (juce::Graphics& g) { g.setOpacity (0.5f); }, {}, 1, false },
        { "inside a layer",
          [] (juce::Graphics& g) {
              g.reduceClipRegion (juce::Rectangle<int> (4, 4, 30, 20));
              g.beginTransparencyLayer (0.6f);
          },
          {}, 1, true },
    };

    for (const auto targetFormat : { juce::Image::ARGB, juce::Image::RGB })
        for (const auto sourceFormat : { juce::Image::ARGB, juce::Image::RGB })
            for (const bool overlaid : { false, true })
                for (const auto& p : placements)
                {
                    SCOPED_TRACE (juce::String (p.name) + (targetFormat == juce::Image::ARGB ? " onto ARGB" : " onto RGB")
                                  + (sourceFormat == juce::Image::ARGB ? " from ARGB" : " from RGB")
                                  + (overlaid ? " with row overlays" : ""));
                    const auto background = noiseImage (targetFormat, 64 * p.imageScale, 40 * p.imageScale, 1);
                    const auto image = noiseImage (sourceFormat, 48 * p.imageScale, 28 * p.imageScale, 2);

                    // Row overlays: none, a dark one and a light one at part of its opacity, in turn.
                    std::vector<juce::uint32> overlays ((size_t) image.getHeight(), 0u);
                    for (size_t row = 0; row < overlays.size(); ++row)
                        overlays[row] = row % 3 == 1 ? pixelRows::sourcePixel (juce::Colour (0x38000000u), 1.0f)
                                                     : (row % 3 == 2 ? pixelRows::sourcePixel (juce::Colour (0x1cffffffu), 0.75f) : 0u);
                    // What the blit must show: the image with the overlays blended into its rows.
                    auto shown = image;
                    if (overlaid && sourceFormat == juce::Image::ARGB)
                    {
                        shown = image.createCopy();
                        juce::Image::BitmapData rows (shown, juce::Image::BitmapData::readWrite);
                        for (int row = 0; row < rows.height; ++row)
                            pixelRows::blendRow (rows, row, overlays[(size_t) row]);
                    }

                    auto expected = background.createCopy();
                    {
                        juce::Graphics g (expected);
                        p.setUp (g);
                        g.drawImageTransformed (shown, p.imageToUser);
                    }
                    auto blitted = background.createCopy();
                    bool copied = false;
                    {
                        juce::Graphics g (blitted);
                        p.setUp (g);
                        copied = blitOpaqueImage (g, image, p.imageToUser, overlaid ? overlays.data() : nullptr);
                        if (! copied)
                        {
                            ASSERT_TRUE (samePixels (blitted, background)) << "declined, yet drew";
                            g.drawImageTransformed (shown, p.imageToUser);
                        }
                    }
                    // Overlays are for ARGB images alone: an RGB one with them is declined.
                    EXPECT_EQ (copied, p.copiesDirectly && ! (overlaid && sourceFormat == juce::Image::RGB));
                    if (! (overlaid && sourceFormat == juce::Image::RGB))
                    {
                        EXPECT_TRUE (samePixels (blitted, expected));
                    }
                }
}

TEST (DeviceBlit, AnImageOffTheTargetOrInvalidDrawsNothing)
{
    if (! kDeviceBlitBuilt)
        GTEST_SKIP() << "the blit is built on JUCE 7.0.5 alone";
    auto target = noiseImage (juce::Image::ARGB, 20, 20, 3);
    const auto before = target.createCopy();
    juce::Graphics g (target);
    EXPECT_TRUE (blitOpaqueImage (g, noiseImage (juce::Image::ARGB, 8, 8, 4), juce::AffineTransform::translation (30.0f, 2.0f)));
    EXPECT_TRUE (blitOpaqueImage (g, {}, {}));
    EXPECT_TRUE (samePixels (target, before));
}

// A shape's kept table cuts the clip as its path does, inside the caller's saved state: filled
// after the cut, and again after the state is restored, the pixels are the renderer's own, at
// 100 % and at 175 % between device pixels, with a clip past the shape or ending inside it.
TEST (DeviceBlit, AShapesTableCutsTheClipAsItsPathDoes)
{
    if (! kDeviceBlitBuilt)
        GTEST_SKIP() << "the renderer is read on JUCE 7.0.5 alone";
    for (const auto& toDevice : { juce::AffineTransform(), juce::AffineTransform::scale (1.75f).translated (0.37f, 0.61f) })
        for (const int clipRight : { 80, 31 })
        {
            juce::Path shape;
            shape.addRoundedRectangle (0.0f, 0.0f, 40.0f, 24.0f, 4.0f);
            // Over the shape's device pixels, up to the right side of the clip.
            const auto device = juce::Rectangle<float> (0.0f, 0.0f, 40.0f, 24.0f).transformedBy (toDevice).getSmallestIntegerContainer();
            const juce::EdgeTable table (device.withRight (clipRight), shape, toDevice);

            const auto paint = [&] (bool fromTable) {
                auto target = noiseImage (juce::Image::ARGB, 80, 50, 5);
                juce::Graphics g (target);
                g.reduceClipRegion (0, 0, clipRight, 50);
                g.addTransform (toDevice);
                {
                    juce::Graphics::ScopedSaveState saved (g);
                    if (fromTable)
                        EXPECT_TRUE (reduceClipToDeviceShape (g, table));
                    else
                        g.reduceClipRegion (shape);
                    g.fillAll (juce::Colour (0xc0406080));
                }
                g.setColour (juce::Colour (0x50ff2010));
                g.fillRect (juce::Rectangle<float> (30.5f, 4.25f, 20.0f, 30.0f));
                return target;
            };
            EXPECT_TRUE (samePixels (paint (true), paint (false))) << clipRight;
        }
}

// Laid from the shape's runs under a clip of rectangles, an image leaves what the renderer's
// blit leaves inside the shape's cut, apart from the rectangle it leaves out, which keeps what
// it held: at 100 % and at 175 % between device pixels, onto ARGB and RGB targets, through
// clips the shape's rows cross.
TEST (DeviceBlit, AnImageLaidInAShapesRunsIsTheRenderersCutBlit)
{
    if (! kDeviceBlitBuilt)
        GTEST_SKIP() << "the blit is built on JUCE 7.0.5 alone";
    const juce::Rectangle<int> leftOut (20, 12, 16, 10);
    for (const auto& toDevice : { juce::AffineTransform(), juce::AffineTransform::scale (1.75f).translated (0.37f, 0.61f) })
        for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
            for (const auto& clip : { juce::RectangleList<int> ({ 0, 0, 80, 50 }), juce::RectangleList<int> ({ 2, 0, 27, 50 }) })
            {
                juce::Path shape;
                shape.addRoundedRectangle (0.0f, 0.0f, 40.0f, 24.0f, 4.0f);
                const auto device = juce::Rectangle<float> (0.0f, 0.0f, 40.0f, 24.0f).transformedBy (toDevice).getSmallestIntegerContainer();
                const juce::EdgeTable table (device.withRight (clip.getBounds().getRight()), shape, toDevice);
                const auto runs = ShapeRuns::of (table);
                const auto image = noiseImage (juce::Image::ARGB, 80, 50, 9);
                const auto imageToUser = toDevice.inverted();

                auto laid = noiseImage (format, 80, 50, 7);
                {
                    juce::Graphics g (laid);
                    g.reduceClipRegion (clip);
                    g.addTransform (toDevice);
                    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
                    EXPECT_TRUE (blitOpaqueImageInShape (g, image, imageToUser, runs, leftOut));
                }
                auto expected = noiseImage (format, 80, 50, 7);
                {
                    juce::Graphics g (expected);
                    g.reduceClipRegion (clip);
                    g.excludeClipRegion (leftOut);
                    g.addTransform (toDevice);
                    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
                    g.reduceClipRegion (shape);
                    g.drawImageTransformed (image, imageToUser);
                }
                EXPECT_TRUE (samePixels (laid, expected));
            }
}

// A rectangle filled from the table kept for its place leaves the pixels the renderer's own
// fill leaves, under a window's rounded clip, at 100 %, 125 % and 175 % between device pixels,
// onto ARGB and RGB targets, in translucent and opaque colours; where the clip covers it in part
// or is a list of rectangles, it declines and draws nothing. Filled again, the kept tables serve.
TEST (DeviceBlit, ARectangleFilledFromItsKeptTableIsTheRenderersFill)
{
    if (! kDeviceBlitBuilt)
        GTEST_SKIP() << "the renderer is read on JUCE 7.0.5 alone";
    juce::Random random (38);
    std::vector<juce::Rectangle<float>> areas;
    for (int i = 0; i < 40; ++i)
        areas.emplace_back (2.0f + 90.0f * random.nextFloat(), 2.0f + 50.0f * random.nextFloat(), 0.2f + 30.0f * random.nextFloat(),
                            0.2f + 14.0f * random.nextFloat());
    areas.emplace_back (10.0f, 10.0f, 20.0f, 8.0f);    // on whole pixels
    areas.emplace_back (12.25f, 30.5f, 0.5f, 0.25f); // inside one pixel
    // Across the picture's sides, where the clip's bounds cut them.
    areas.emplace_back (90.0f, 20.0f, 30.0f, 6.3f);
    areas.emplace_back (30.0f, -3.3f, 20.0f, 6.0f);
    areas.emplace_back (20.0f, 40.5f, 30.0f, 40.0f);
    areas.emplace_back (-4.6f, 20.2f, 8.0f, 4.7f);
    const juce::Colour colours[] { juce::Colour (0xbf101418), juce::Colour (0xffe4e2da), juce::Colour (0x20ff8040) };
    const juce::AffineTransform transforms[] { juce::AffineTransform(), juce::AffineTransform::translation (0.37f, 0.61f),
                                               juce::AffineTransform::scale (1.25f).translated (0.5f, 0.0f),
                                               juce::AffineTransform::scale (1.75f).translated (0.3f, 0.6f) };
    for (const auto& toDevice : transforms)
        for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
            for (const bool rounded : { true, false })
            {
                KeptRectangles kept (64);
                int filledKept = 0;
                const auto paint = [&] (bool fromKept) {
                    auto target = noiseImage (format, 200, 120, 3);
                    juce::Graphics g (target);
                    // A window's repaint region, then the frame's rounded shape.
                    juce::RectangleList<int> region ({ 0, 0, 200, 44 });
                    region.add ({ 0, 44, 70, 76 });
                    g.reduceClipRegion (region);
                    g.addTransform (toDevice);
                    if (rounded)
                    {
                        juce::Path frame;
                        frame.addRoundedRectangle (1.0f, 1.0f, 100.0f, 66.0f, 4.0f);
                        g.reduceClipRegion (frame);
                        // A picture's area inside the frame: its sides bound the clip.
                        g.reduceClipRegion (juce::Rectangle<int> (3, 3, 92, 60));
                    }
                    for (size_t i = 0; i < areas.size(); ++i)
                    {
                        g.setColour (colours[i % 3]);
                        if (fromKept && fillRectangleKept (g, areas[i], kept))
                            ++filledKept;
                        else
                            g.fillRect (areas[i]);
                    }
                    return target;
                };
                SCOPED_TRACE (juce::String (toDevice.mat00) + " + " + juce::String (toDevice.mat02) + ", " + juce::String (toDevice.mat12)
                              + (format == juce::Image::RGB ? " RGB" : " ARGB") + (rounded ? " rounded" : " plain"));
                const auto drawn = paint (false);
                EXPECT_TRUE (samePixels (paint (true), drawn));
                const auto made = kept.made();
                EXPECT_TRUE (samePixels (paint (true), drawn)) << "from the kept tables";
                if (rounded)
                {
                    EXPECT_GT (filledKept, 20) << "many areas lie inside the frame and its repaint";
                    EXPECT_EQ (kept.made(), made) << "filled again, nothing is made anew";
                }
                else
                {
                    EXPECT_EQ (filledKept, 0) << "a list of rectangles is the renderer's own to fill";
                }
            }
}
