#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The pixel-row primitives of the scene's frame: clearing and filling rows of premultiplied ARGB
// pixels, one colour blended over a row or a pixel as JUCE blends a solid colour, and the share
// of each row a band covers, and a band drawn with them. The scene's layers and frame draw with
// them, and so do its band and curves (Scene::blendBand, Scene::drawCurves), which the pane's
// overlay calls. Message thread.
namespace zelk::tornavel::ui::pixelRows
{
// A cleared ARGB image of the size, reusing the one given when it fits: a layer is redrawn
// whenever the heat moves by a twelfth, and a fresh image each time would be allocated and
// cleared (and its pages faulted in) every few frames.
void makeCleared (juce::Image& image, int width, int height);

// One colour across a row of ARGB pixels, written as plain 32-bit words so it is vectorised.
void fillRow (juce::uint8* line, int count, juce::PixelARGB colour) noexcept;

// `rows` rows of eight neighbouring ARGB pixels filled with one colour, one store a row, from
// `at` down, each row `lineStride` bytes below the one before. For processors with AVX2 alone
// (cpu::wideKernels()).
void fillEightDown (juce::uint8* at, size_t lineStride, int rows, juce::uint32 pixel) noexcept;

// Adds the share of each pixel row that the band from top to bottom (pixels) covers.
void addBandCoverage (std::vector<float>& rows, float top, float bottom) noexcept;

// The colour as a premultiplied pixel at a share of its opacity.
juce::uint32 sourcePixel (juce::Colour colour, float share) noexcept;

// Premultiplied source over a premultiplied pixel, as JUCE blends a solid colour: the pixel
// keeps (256 - alpha) / 256 of itself and the source adds on top. For a valid source no
// channel can exceed 255.
inline juce::uint32 blendOver (juce::uint32 pixel, juce::uint32 source) noexcept
{
    static_assert (juce::PixelARGB::indexA == 3 && juce::PixelARGB::indexR == 2 && juce::PixelARGB::indexB == 0,
                   "pixels are read as 0xAARRGGBB words");
    const juce::uint32 keep = 256u - (source >> 24);
    const juce::uint32 evens = (((pixel & 0x00ff00ffu) * keep) >> 8) & 0x00ff00ffu;
    const juce::uint32 odds = (((pixel >> 8) & 0x00ff00ffu) * keep) & 0xff00ff00u;
    return (evens | odds) + source;
}

// An ARGB frame with pixels to blend into.
bool blendable (const juce::Image::BitmapData& frame) noexcept;

// One premultiplied source over a whole pixel row.
void blendRow (juce::Image::BitmapData& frame, int row, juce::uint32 source) noexcept;

// `count` ARGB pixels of `from` with one premultiplied source blended over them (blendOver()),
// into `to`; the two may be the same pixels.
void blendPixels (juce::uint8* to, const juce::uint8* from, int count, juce::uint32 source) noexcept;

// `count` premultiplied ARGB sources, each blended over the ARGB pixel under it in `to`, as
// juce::PixelARGB::blend blends one pixel over another: each channel keeps (256 - the source's
// alpha) / 256 of itself, the source adds on top and the sum stops at 255.
void blendEachOver (juce::uint8* to, const juce::uint8* sources, int count) noexcept;

// Blends a band across the whole frame, from y to y + height in points, at the pixel scale:
// each pixel row takes the colour at the share of the row the band covers (Scene::blendBand).
void blendBand (juce::Image::BitmapData& frame, float y, float height, float scale, juce::Colour colour) noexcept;
} // namespace zelk::tornavel::ui::pixelRows
