#include "ui/raster/DeviceBlit.h"

#include "ui/raster/PixelRows.h"

#include <cmath>
#include <cstring>
#include <typeinfo>
#include <type_traits>

namespace zelk::tornavel::ui
{
#if ZELK_READS_SOFTWARE_RENDERER
namespace
{
using SavedState = juce::RenderingHelpers::SoftwareRendererSavedState;
using Regions = juce::RenderingHelpers::ClipRegions<SavedState>;

// The software renderer keeps its current state (target image, clip, transform, fill) to itself.
struct RendererState : juce::LowLevelGraphicsSoftwareRenderer
{
    static SavedState* of (juce::LowLevelGraphicsContext& context)
    {
        // JUCE's own software contexts are this very class: told apart by their type alone,
        // which costs far less than a cast that searches the class tree.
        auto* renderer = typeid (context) == typeid (juce::LowLevelGraphicsSoftwareRenderer)
                             ? static_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context)
                             : dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context);
        if (renderer == nullptr)
            return nullptr;
        auto states = &RendererState::stack;
        return (renderer->*states).operator->();
    }
};

// Writes the image's rows over the target's. A pixel the clip covers whole becomes the image's
// pixel: for an opaque source that is exactly what the renderer's blend gives, and for equal
// formats it is a plain copy. A pixel covered in part is blended as the renderer blends it:
// EdgeTableFillers::ImageFill (JUCE 7.0.5) with an opaque fill blends a level under 0xfe at that
// level and takes the source whole from 0xfe up.
//
// A row with an overlay (ARGB images alone) takes each source pixel with the overlay blended
// over it, as if the image had held that.
template <typename Dest, typename Src>
struct OpaqueRows
{
    const juce::Image::BitmapData& dest;
    const juce::Image::BitmapData& source;
    int offsetX = 0, offsetY = 0; // device pixel = image pixel + offset
    const juce::uint32* overlays = nullptr; // per image row, or none
    Dest* destLine = nullptr;
    const Src* sourceLine = nullptr;
    juce::uint32 overlay = 0; // the current row's
    int destRow = 0;

    void setEdgeTableYPos (int y) noexcept
    {
        destRow = y;
        destLine = reinterpret_cast<Dest*> (dest.getLinePointer (y));
        sourceLine = reinterpret_cast<const Src*> (source.getLinePointer (y - offsetY));
        overlay = overlays != nullptr ? overlays[y - offsetY] : 0u;
    }

    Dest* destAt (int x) const noexcept { return juce::addBytesToPointer (destLine, x * dest.pixelStride); }
    const Src* sourceAt (int x) const noexcept { return juce::addBytesToPointer (sourceLine, (x - offsetX) * source.pixelStride); }

    // The source pixel as the row shows it.
    Src shownAt (int x) const noexcept
    {
        Src pixel = *sourceAt (x);
        if constexpr (std::is_same_v<Src, juce::PixelARGB>)
            if (overlay != 0)
            {
                const juce::uint32 shown = pixelRows::blendOver (pixel.getNativeARGB(), overlay);
                pixel = juce::PixelARGB ((juce::uint8) (shown >> 24), (juce::uint8) (shown >> 16), (juce::uint8) (shown >> 8),
                                         (juce::uint8) shown);
            }
        return pixel;
    }

    void copy (int x, int width) const noexcept
    {
        if (width <= 0)
            return;
        if constexpr (std::is_same_v<Dest, Src>)
        {
            if (overlay == 0 && dest.pixelStride == source.pixelStride)
            {
                std::memcpy (destAt (x), sourceAt (x), (size_t) width * (size_t) dest.pixelStride);
                return;
            }
            if constexpr (std::is_same_v<Src, juce::PixelARGB>)
            {
                if (dest.pixelStride == 4 && source.pixelStride == 4)
                {
                    pixelRows::blendPixels (dest.getLinePointer (0) + (destRow * dest.lineStride + x * 4),
                                            source.getLinePointer (0) + ((destRow - offsetY) * source.lineStride + (x - offsetX) * 4),
                                            width, overlay);
                    return;
                }
            }
        }
        // An opaque pixel blended whole is the pixel itself, in the target's format.
        for (int i = 0; i < width; ++i)
            destAt (x + i)->set (shownAt (x + i));
    }

    void handleEdgeTablePixel (int x, int alphaLevel) const noexcept { destAt (x)->blend (shownAt (x), (juce::uint32) alphaLevel); }
    void handleEdgeTablePixelFull (int x) const noexcept { copy (x, 1); }
    void handleEdgeTableLine (int x, int width, int alphaLevel) const noexcept
    {
        if (alphaLevel >= 0xfe)
        {
            copy (x, width);
            return;
        }
        for (int i = 0; i < width; ++i)
            destAt (x + i)->blend (shownAt (x + i), (juce::uint32) alphaLevel);
    }
    void handleEdgeTableLineFull (int x, int width) const noexcept { copy (x, width); }
};

// Walks the pixels of `area` the state's clip lets through, as the renderer would for an image
// drawn there: whole rows of a list of rectangles, or the image's area cut by the clip's table.
template <typename Rows>
void iterateClipped (SavedState& state, juce::Rectangle<int> area, Rows& rows)
{
    if (auto* list = dynamic_cast<Regions::RectangleListRegion*> (state.clip.get()))
    {
        for (const auto& r : list->clip)
        {
            const auto part = r.getIntersection (area);
            for (int y = part.getY(); y < part.getBottom(); ++y)
            {
                rows.setEdgeTableYPos (y);
                rows.handleEdgeTableLineFull (part.getX(), part.getWidth());
            }
        }
        return;
    }

    // The same table the renderer makes: the image's area cut by the clip's table.
    auto* edges = dynamic_cast<Regions::EdgeTableRegion*> (state.clip.get());
    juce::EdgeTable table (area);
    table.clipToEdgeTable (edges->edgeTable);
    table.iterate (rows);
}

template <typename Dest, typename Src>
void blitRows (SavedState& state, const juce::Image& image, juce::Rectangle<int> area, juce::Point<int> offset,
               const juce::uint32* overlays)
{
    const juce::Image::BitmapData dest (state.image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    OpaqueRows<Dest, Src> rows { dest, source, offset.x, offset.y, overlays };
    iterateClipped (state, area, rows);
}

// Blends the held pixels of a premultiplied ARGB image as EdgeTableFillers::ImageFill (JUCE
// 7.0.5) blends an image with an opaque fill: a level under 0xfe at that level, from 0xfe up the
// pixel whole. A pixel that holds nothing (all four bytes 0) leaves the target as it is under
// either rule, so only the runs are visited.
// An opaque run of a held image onto `count` target pixels from `to` on: each pixel blended whole
// is the pixel itself, so the run is copied.
template <typename Dest>
void copyOpaqueRun (Dest* to, int pixelStride, const juce::PixelARGB* from, int count) noexcept
{
    if constexpr (std::is_same_v<Dest, juce::PixelARGB>)
        if (pixelStride == 4)
        {
            std::memcpy (static_cast<void*> (to), from, (size_t) count * 4u);
            return;
        }
    for (int c = 0; c < count; ++c, to = juce::addBytesToPointer (to, pixelStride))
        to->set (from[c]);
}

// A translucent run of a held image blended whole onto `count` target pixels from `to` on, up to
// four pixels at a time onto ARGB.
template <typename Dest>
void blendTranslucentRun (Dest* to, int pixelStride, const juce::PixelARGB* from, int count) noexcept
{
    if constexpr (std::is_same_v<Dest, juce::PixelARGB>)
        if (pixelStride == 4)
        {
            pixelRows::blendEachOver (reinterpret_cast<juce::uint8*> (to), reinterpret_cast<const juce::uint8*> (from), count);
            return;
        }
    for (int c = 0; c < count; ++c, to = juce::addBytesToPointer (to, pixelStride))
        to->blend (from[c]);
}

template <typename Dest>
struct HeldRows
{
    const juce::Image::BitmapData& dest;
    const juce::Image::BitmapData& source;
    const HeldRuns& held;
    int offsetX = 0, offsetY = 0; // device pixel = image pixel + offset
    Dest* destLine = nullptr;
    const juce::PixelARGB* sourceLine = nullptr;
    int sourceRow = 0;

    void setEdgeTableYPos (int y) noexcept
    {
        destLine = reinterpret_cast<Dest*> (dest.getLinePointer (y));
        sourceRow = y - offsetY;
        sourceLine = reinterpret_cast<const juce::PixelARGB*> (source.getLinePointer (sourceRow));
    }

    Dest* destAt (int x) const noexcept { return juce::addBytesToPointer (destLine, x * dest.pixelStride); }

    // Visits the held runs of the device columns [x, x + width) on the current row, as image
    // columns [a, b): `translucent` on each translucent one, `whole` on each opaque one.
    template <typename Translucent, typename Whole>
    void forRuns (int x, int width, Translucent&& translucent, Whole&& whole) const noexcept
    {
        const int from = x - offsetX, to = from + width;
        const auto* run = held.runs.data() + held.rowStarts[(size_t) sourceRow];
        const auto* end = held.runs.data() + held.rowStarts[(size_t) sourceRow + 1];
        for (; run != end && run->start < to; ++run)
        {
            const int a = juce::jmax (run->start, from), b = juce::jmin (run->end, to);
            if (a >= b)
                continue;
            if (run->opaque)
                whole (a, b);
            else
                translucent (a, b);
        }
    }

    // `blend` on each held pixel of the columns.
    template <typename Blend>
    void forHeld (int x, int width, Blend&& blend) const noexcept
    {
        const auto each = [this, &blend] (int a, int b) {
            for (int c = a; c < b; ++c)
                blend (*destAt (c + offsetX), sourceLine[c]);
        };
        forRuns (x, width, each, each);
    }

    void handleEdgeTablePixel (int x, int alphaLevel) const noexcept
    {
        const auto level = (juce::uint32) ((alphaLevel * 256) >> 8);
        forHeld (x, 1, [level] (Dest& d, const juce::PixelARGB& s) { d.blend (s, level); });
    }
    void handleEdgeTablePixelFull (int x) const noexcept
    {
        forHeld (x, 1, [] (Dest& d, const juce::PixelARGB& s) { d.blend (s, 256u); });
    }
    void handleEdgeTableLine (int x, int width, int alphaLevel) const noexcept
    {
        const auto level = (juce::uint32) ((alphaLevel * 256) >> 8);
        if (level < 0xfe)
            forHeld (x, width, [level] (Dest& d, const juce::PixelARGB& s) { d.blend (s, level); });
        else
            handleEdgeTableLineFull (x, width);
    }
    // An opaque pixel blended whole is the pixel itself: an opaque run is copied.
    void handleEdgeTableLineFull (int x, int width) const noexcept
    {
        forRuns (
            x, width, [this] (int a, int b) { blendTranslucentRun (destAt (a + offsetX), dest.pixelStride, sourceLine + a, b - a); },
            [this] (int a, int b) { copyOpaqueRun (destAt (a + offsetX), dest.pixelStride, sourceLine + a, b - a); });
    }
};

template <typename Dest>
void blendHeldRows (SavedState& state, const juce::Image& image, const HeldRuns& held, juce::Rectangle<int> area,
                    juce::Point<int> offset)
{
    const juce::Image::BitmapData dest (state.image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    HeldRows<Dest> rows { dest, source, held, offset.x, offset.y };
    iterateClipped (state, area, rows);
}

// Whether the clip lets every pixel of the area through whole: it then leaves what is drawn
// there as it is.
struct WholeCoverage
{
    long long whole = 0;
    bool partial = false;
    void setEdgeTableYPos (int) noexcept {}
    void handleEdgeTablePixel (int, int) noexcept { partial = true; }
    void handleEdgeTablePixelFull (int) noexcept { ++whole; }
    void handleEdgeTableLine (int, int width, int alphaLevel) noexcept
    {
        if (alphaLevel >= 0xff)
            whole += width;
        else
            partial = true;
    }
    void handleEdgeTableLineFull (int, int width) noexcept { whole += width; }
};

bool clipCoversWhole (SavedState& state, juce::Rectangle<int> area)
{
    if (auto* list = dynamic_cast<Regions::RectangleListRegion*> (state.clip.get()))
        return list->clip.containsRectangle (area);
    auto* edges = dynamic_cast<Regions::EdgeTableRegion*> (state.clip.get());
    if (edges == nullptr)
        return false;
    juce::EdgeTable table (area);
    table.clipToEdgeTable (edges->edgeTable);
    WholeCoverage coverage;
    table.iterate (coverage);
    return ! coverage.partial && coverage.whole == (long long) area.getWidth() * area.getHeight();
}

// The held pixels of an image inside the target, blended whole: what HeldRows does under a clip
// that covers them all.
template <typename Dest>
void blendHeldUnclipped (const juce::Image::BitmapData& dest, const HeldLayer& layer)
{
    const juce::Image::BitmapData source (*layer.image, juce::Image::BitmapData::readOnly);
    const auto& held = *layer.held;
    const auto offset = layer.devicePosition;
    const int firstRow = juce::jmax (0, -offset.y), endRow = juce::jmin (source.height, dest.height - offset.y);
    const int firstColumn = juce::jmax (0, -offset.x), endColumn = juce::jmin (source.width, dest.width - offset.x);
    for (int row = firstRow; row < endRow; ++row)
    {
        const auto* sourceLine = reinterpret_cast<const juce::PixelARGB*> (source.getLinePointer (row));
        auto* destLine = dest.getLinePointer (row + offset.y);
        const auto* run = held.runs.data() + held.rowStarts[(size_t) row];
        const auto* end = held.runs.data() + held.rowStarts[(size_t) row + 1];
        for (; run != end; ++run)
        {
            const int a = juce::jmax (run->start, firstColumn), b = juce::jmin (run->end, endColumn);
            if (a >= b)
                continue;
            auto* d = destLine + (a + offset.x) * dest.pixelStride;
            if (run->opaque)
                copyOpaqueRun (reinterpret_cast<Dest*> (d), dest.pixelStride, sourceLine + a, b - a); // blended whole, it is itself
            else
                blendTranslucentRun (reinterpret_cast<Dest*> (d), dest.pixelStride, sourceLine + a, b - a);
        }
    }
}
} // namespace

std::optional<juce::AffineTransform> deviceTransformOf (juce::Graphics& g)
{
    if (auto* state = RendererState::of (g.getInternalContext()))
        return state->transform.getTransform();
    return std::nullopt;
}

bool clipReaches (juce::Graphics& g, juce::Rectangle<int> area)
{
    // The device rectangle the renderer would clip to (SavedStateBase::clipToRectangle, 7.0.5),
    // against each of the clip's rectangles. JUCE's own test does so only while the transform is
    // a translation: under a scale it tries the clip's bounds alone.
    auto* state = RendererState::of (g.getInternalContext());
    if (state == nullptr || state->clip == nullptr || state->transform.isRotated)
        return g.clipRegionIntersects (area);
    const auto& clip = *state->clip;
    if (typeid (clip) != typeid (Regions::RectangleListRegion))
        return g.clipRegionIntersects (area);
    const auto* list = static_cast<const Regions::RectangleListRegion*> (&clip);
    const auto device = state->transform.isOnlyTranslated ? state->transform.translated (area) : state->transform.transformed (area);
    return list->clip.intersects (device);
}

std::optional<juce::RectangleList<int>> deviceClipOf (juce::Graphics& g)
{
    auto* state = RendererState::of (g.getInternalContext());
    if (state == nullptr)
        return std::nullopt;
    if (state->clip == nullptr)
        return juce::RectangleList<int>();
    if (const auto* list = dynamic_cast<const Regions::RectangleListRegion*> (state->clip.get()))
        return list->clip;
    return std::nullopt;
}

namespace
{
// Where the renderer would draw the image untransformed, as its top-left device pixel; nothing
// where it would not, or where the copy cannot promise the renderer's pixels.
std::optional<juce::Point<int>> untransformedPlace (SavedState* state, const juce::AffineTransform& imageToUser)
{
    if (state == nullptr || state->clip == nullptr || ! state->image.isValid() || state->fillType.colour.getAlpha() != 255)
        return std::nullopt;
    if (dynamic_cast<Regions::RectangleListRegion*> (state->clip.get()) == nullptr
        && dynamic_cast<Regions::EdgeTableRegion*> (state->clip.get()) == nullptr)
        return std::nullopt;

    // The renderer blits untransformed exactly when the transform is a translation (within its
    // tolerance) that lands on whole pixels or is drawn at low quality; it rounds the same way.
    // Both rules are copied from SavedStateBase::renderImage (juce_RenderingHelpers.h, 7.0.5):
    // isOnlyTranslationAllowingError (t, 0.002f), then the translation in 256ths of a pixel,
    // taken whole when its fraction is under 32/256 (or at low quality) and rounded half up.
    const auto t = state->transform.getTransformWith (imageToUser);
    constexpr float tolerance = 0.002f;
    if (! (std::abs (t.mat01) < tolerance && std::abs (t.mat10) < tolerance && std::abs (t.mat00 - 1.0f) < tolerance
           && std::abs (t.mat11 - 1.0f) < tolerance && std::abs (t.mat02) < 1.0e6f && std::abs (t.mat12) < 1.0e6f))
        return std::nullopt;
    int tx = (int) (t.getTranslationX() * 256.0f);
    int ty = (int) (t.getTranslationY() * 256.0f);
    if (! (state->interpolationQuality == juce::Graphics::lowResamplingQuality || ((tx | ty) & 224) == 0))
        return std::nullopt;
    return juce::Point<int> ((tx + 128) >> 8, (ty + 128) >> 8);
}

// The image's rows inside the clip's rectangles, cut by the shape's runs: a run the renderer's
// table would walk as a pixel is blended as one, and a run a rectangle cuts starts again with a
// pixel of its own, as the table cut by that rectangle would walk it.
template <typename Dest, typename Src>
void blitRowsInShape (SavedState& state, const juce::Image& image, const juce::RectangleList<int>& open, juce::Point<int> offset,
                      const ShapeRuns& shape)
{
    const juce::Image::BitmapData dest (state.image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    OpaqueRows<Dest, Src> rows { dest, source, offset.x, offset.y };
    const int rowCount = (int) shape.rowStarts.size() - 1;
    for (const auto& r : open)
        for (int y = std::max (r.getY(), shape.top); y < std::min (r.getBottom(), shape.top + rowCount); ++y)
        {
            const int row = y - shape.top;
            rows.setEdgeTableYPos (y);
            for (int k = shape.rowStarts[(size_t) row]; k < shape.rowStarts[(size_t) row + 1]; ++k)
            {
                const auto& run = shape.runs[(size_t) k];
                int start = std::max (run.x, r.getX());
                const int end = std::min (run.x + run.width, r.getRight());
                if (start >= end)
                    continue;
                if (run.level >= 255)
                {
                    rows.copy (start, end - start);
                    continue;
                }
                if (run.single || start > run.x)
                    rows.handleEdgeTablePixel (start++, run.level);
                if (end > start)
                    rows.handleEdgeTableLine (start, end - start, run.level);
            }
        }
}
} // namespace

namespace
{
// Calls blit (state, place, a target pixel, an image pixel) with the pixel types of the target and
// the image, when the image goes onto the device untransformed at `place`; false, having drawn
// nothing, when it does not or a format is unknown, else what blit says.
template <typename Blit>
bool blitWithPixelTypes (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& imageToUser, Blit&& blit)
{
    if (! kDeviceBlitBuilt)
        return false;
    if (! image.isValid())
        return true;
    auto* state = RendererState::of (g.getInternalContext());
    const auto place = untransformedPlace (state, imageToUser);
    if (! place.has_value())
        return false;

    const auto destFormat = state->image.getFormat(), sourceFormat = image.getFormat();
    if (destFormat == juce::Image::ARGB && sourceFormat == juce::Image::ARGB)
        return blit (*state, *place, juce::PixelARGB(), juce::PixelARGB());
    if (destFormat == juce::Image::ARGB && sourceFormat == juce::Image::RGB)
        return blit (*state, *place, juce::PixelARGB(), juce::PixelRGB());
    if (destFormat == juce::Image::RGB && sourceFormat == juce::Image::RGB)
        return blit (*state, *place, juce::PixelRGB(), juce::PixelRGB());
    if (destFormat == juce::Image::RGB && sourceFormat == juce::Image::ARGB)
        return blit (*state, *place, juce::PixelRGB(), juce::PixelARGB());
    return false;
}
} // namespace

bool blitOpaqueImage (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& imageToUser,
                      const juce::uint32* rowOverlays)
{
    if (rowOverlays != nullptr && image.isValid() && image.getFormat() != juce::Image::ARGB)
        return false;
    return blitWithPixelTypes (g, image, imageToUser,
                               [&image, rowOverlays] (SavedState& state, juce::Point<int> place, auto destPixel, auto sourcePixel) {
                                   const auto area = juce::Rectangle<int> (place.x, place.y, image.getWidth(), image.getHeight())
                                                         .getIntersection (state.image.getBounds());
                                   if (! area.isEmpty())
                                       blitRows<decltype (destPixel), decltype (sourcePixel)> (state, image, area, place, rowOverlays);
                                   return true;
                               });
}

bool blitOpaqueImageInShape (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& imageToUser,
                             const ShapeRuns& shape, juce::Rectangle<int> leftOut)
{
    if (shape.rowStarts.empty())
        return false;
    return blitWithPixelTypes (g, image, imageToUser,
                               [&image, &shape, leftOut] (SavedState& state, juce::Point<int> place, auto destPixel, auto sourcePixel) {
                                   const auto* list = dynamic_cast<Regions::RectangleListRegion*> (state.clip.get());
                                   if (list == nullptr)
                                       return false;
                                   auto open = list->clip;
                                   open.clipTo (juce::Rectangle<int> (place.x, place.y, image.getWidth(), image.getHeight())
                                                    .getIntersection (state.image.getBounds()));
                                   open.subtract (leftOut);
                                   if (! open.isEmpty())
                                       blitRowsInShape<decltype (destPixel), decltype (sourcePixel)> (state, image, open, place, shape);
                                   return true;
                               });
}

bool blendHeldImage (juce::Graphics& g, const juce::Image& image, const HeldRuns& held, juce::Point<int> devicePosition)
{
    auto* state = RendererState::of (g.getInternalContext());
    if (state == nullptr)
        return false;
    if (state->clip == nullptr || ! image.isValid() || ! state->image.isValid())
        return true;
    if (image.getFormat() != juce::Image::ARGB || (int) held.rowStarts.size() != image.getHeight() + 1)
        return false;
    if (dynamic_cast<Regions::RectangleListRegion*> (state->clip.get()) == nullptr
        && dynamic_cast<Regions::EdgeTableRegion*> (state->clip.get()) == nullptr)
        return false;

    const auto area = juce::Rectangle<int> (devicePosition.x, devicePosition.y, image.getWidth(), image.getHeight())
                          .getIntersection (state->image.getBounds());
    if (area.isEmpty())
        return true;
    if (state->image.getFormat() == juce::Image::ARGB)
        blendHeldRows<juce::PixelARGB> (*state, image, held, area, devicePosition);
    else if (state->image.getFormat() == juce::Image::RGB)
        blendHeldRows<juce::PixelRGB> (*state, image, held, area, devicePosition);
    else
        return false;
    return true;
}

bool blendHeldLayers (juce::Graphics& g, juce::Rectangle<int> deviceArea, const HeldLayer* layers, size_t count)
{
    auto* state = RendererState::of (g.getInternalContext());
    if (state == nullptr)
        return false;
    if (state->clip == nullptr || ! state->image.isValid())
        return true;
    if (dynamic_cast<Regions::RectangleListRegion*> (state->clip.get()) == nullptr
        && dynamic_cast<Regions::EdgeTableRegion*> (state->clip.get()) == nullptr)
        return false;
    const auto format = state->image.getFormat();
    if (format != juce::Image::ARGB && format != juce::Image::RGB)
        return false;
    // Every layer is looked at before any is drawn: declining halfway would leave half a line.
    bool inside = true;
    for (size_t i = 0; i < count; ++i)
    {
        const auto& layer = layers[i];
        if (layer.image == nullptr || layer.held == nullptr || ! layer.image->isValid()
            || layer.image->getFormat() != juce::Image::ARGB || (int) layer.held->rowStarts.size() != layer.image->getHeight() + 1)
            return false;
        inside = inside && deviceArea.contains (layer.image->getBounds() + layer.devicePosition);
    }

    const auto reached = deviceArea.getIntersection (state->image.getBounds());
    if (reached.isEmpty())
        return true;
    if (! (inside && clipCoversWhole (*state, reached)))
    {
        for (size_t i = 0; i < count; ++i)
            blendHeldImage (g, *layers[i].image, *layers[i].held, layers[i].devicePosition);
        return true;
    }

    const juce::Image::BitmapData dest (state->image, juce::Image::BitmapData::readWrite);
    for (size_t i = 0; i < count; ++i)
    {
        if (format == juce::Image::ARGB)
            blendHeldUnclipped<juce::PixelARGB> (dest, layers[i]);
        else
            blendHeldUnclipped<juce::PixelRGB> (dest, layers[i]);
    }
    return true;
}

bool reduceClipToDeviceShape (juce::Graphics& g, const juce::EdgeTable& shape)
{
    if (RendererState::of (g.getInternalContext()) == nullptr)
        return false;
    // A save the caller asked for happens only when the state first changes through the
    // Graphics: asking for another and taking it back makes it happen, so the cut below stays
    // in the caller's saved state.
    g.saveState();
    g.restoreState();
    auto* state = RendererState::of (g.getInternalContext());
    if (state->clip != nullptr)
    {
        // As SavedStateBase::clipToPath does with the table it makes from the path.
        state->cloneClipIfMultiplyReferenced();
        state->clip = state->clip->clipToEdgeTable (shape);
    }
    return true;
}

namespace
{
// What the renderer's solid colour filler (EdgeTableFillers::SolidColour, JUCE 7.0.5) puts on a
// run of the table: a pixel walked alone at a level blends the colour scaled by level / 256, a
// run at a level blends it scaled by (level + 1) / 256 (PixelARGB::multiplyAlpha), a whole run
// the colour itself.
juce::PixelARGB runColour (juce::PixelARGB colour, const ShapeRuns::Run& run) noexcept
{
    if (run.level >= 255)
        return colour;
    if (run.single)
    {
        const auto level = (juce::uint32) run.level;
        const auto evens = ((colour.getEvenBytes() * level) >> 8) & 0x00ff00ffu;
        const auto odds = ((colour.getOddBytes() * level) >> 8) & 0x00ff00ffu;
        return juce::PixelARGB ((juce::uint8) (odds >> 16), (juce::uint8) (evens >> 16), (juce::uint8) odds, (juce::uint8) evens);
    }
    colour.multiplyAlpha (run.level);
    return colour;
}

// One run of a table filled with one colour: onto ARGB, the run's colour blended over each
// pixel (a premultiplied colour keeps every channel within 255, so the sum needs no clamp and
// the run goes four pixels at a time); onto anything else, with the filler's own operations.
template <typename Dest>
void fillRun (juce::uint8* pixels, int pixelStride, const ShapeRuns::Run& run, juce::PixelARGB colour) noexcept
{
    const auto source = runColour (colour, run);
    if constexpr (std::is_same_v<Dest, juce::PixelARGB>)
    {
        if (pixelStride == 4)
        {
            if (source.getAlpha() == 255)
                pixelRows::fillRow (pixels, run.width, source);
            else if (run.width >= 4)
                pixelRows::blendPixels (pixels, pixels, run.width, source.getNativeARGB());
            else // an edge pixel or two, blended on the spot
                for (int c = 0; c < run.width; ++c)
                    reinterpret_cast<juce::uint32*> (pixels)[c] = pixelRows::blendOver (reinterpret_cast<juce::uint32*> (pixels)[c],
                                                                                         source.getNativeARGB());
            return;
        }
    }
    auto* pixel = reinterpret_cast<Dest*> (pixels);
    if (run.single && run.level < 255)
    {
        pixel->blend (colour, (juce::uint32) run.level);
        return;
    }
    for (int c = 0; c < run.width; ++c, pixel = juce::addBytesToPointer (pixel, pixelStride))
    {
        if (source.getAlpha() >= 0xff)
            pixel->set (source);
        else
            pixel->blend (source);
    }
}

template <typename Dest>
void fillRuns (const juce::Image::BitmapData& dest, const ShapeRuns& shape, juce::PixelARGB colour)
{
    const int rowCount = (int) shape.rowStarts.size() - 1;
    for (int row = 0; row < rowCount; ++row)
    {
        auto* line = dest.getLinePointer (shape.top + row);
        for (int k = shape.rowStarts[(size_t) row]; k < shape.rowStarts[(size_t) row + 1]; ++k)
        {
            const auto& run = shape.runs[(size_t) k];
            fillRun<Dest> (line + run.x * dest.pixelStride, dest.pixelStride, run, colour);
        }
    }
}
} // namespace

bool fillRectangleKept (juce::Graphics& g, juce::Rectangle<float> area, KeptRectangles& kept)
{
    auto* state = RendererState::of (g.getInternalContext());
    if (state == nullptr)
        return false;
    if (state->clip == nullptr)
        return true; // the renderer fills nothing either
    auto* edges = dynamic_cast<Regions::EdgeTableRegion*> (state->clip.get());
    if (edges == nullptr || ! state->fillType.isColour() || state->transform.isRotated || ! state->image.isValid())
        return false;
    const auto format = state->image.getFormat();
    if (format != juce::Image::ARGB && format != juce::Image::RGB)
        return false;

    // As SavedStateBase::fillRect and EdgeTableRegion::fillRectWithColour place and cut it.
    const auto device = state->transform.isOnlyTranslated ? state->transform.translated (area) : state->transform.transformed (area);
    const auto clipped = edges->edgeTable.getMaximumBounds().toFloat().getIntersection (device);
    if (clipped.isEmpty())
        return true;
    const auto& table = kept.tableOf (clipped);
    if (table.bounds.isEmpty())
        return true;
    // Whatever the table covers lies inside the clip's bounds (the area was cut by them); where
    // the clip lets all of the table's pixels inside them through whole, the clip leaves the
    // table as it is.
    const auto clipBounds = edges->edgeTable.getMaximumBounds();
    if (! state->image.getBounds().contains (clipped.getSmallestIntegerContainer())
        || ! clipCoversWhole (*state, table.bounds.getIntersection (clipBounds)))
        return false;

    const juce::Image::BitmapData dest (state->image, juce::Image::BitmapData::readWrite);
    const auto colour = state->fillType.colour.getPixelARGB();
    if (format == juce::Image::ARGB)
        fillRuns<juce::PixelARGB> (dest, table.runs, colour);
    else
        fillRuns<juce::PixelRGB> (dest, table.runs, colour);
    return true;
}
#else
bool fillRectangleKept (juce::Graphics&, juce::Rectangle<float>, KeptRectangles&)
{
    return false;
}
bool reduceClipToDeviceShape (juce::Graphics&, const juce::EdgeTable&)
{
    return false;
}

bool blitOpaqueImageInShape (juce::Graphics&, const juce::Image&, const juce::AffineTransform&, const ShapeRuns&, juce::Rectangle<int>)
{
    return false;
}

std::optional<juce::AffineTransform> deviceTransformOf (juce::Graphics&)
{
    return std::nullopt;
}

std::optional<juce::RectangleList<int>> deviceClipOf (juce::Graphics&)
{
    return std::nullopt;
}

bool clipReaches (juce::Graphics& g, juce::Rectangle<int> area)
{
    return g.clipRegionIntersects (area);
}

bool blitOpaqueImage (juce::Graphics&, const juce::Image&, const juce::AffineTransform&, const juce::uint32*)
{
    return false;
}

bool blendHeldImage (juce::Graphics&, const juce::Image&, const HeldRuns&, juce::Point<int>)
{
    return false;
}

bool blendHeldLayers (juce::Graphics&, juce::Rectangle<int>, const HeldLayer*, size_t)
{
    return false;
}
#endif

ShapeRuns ShapeRuns::of (const juce::EdgeTable& table)
{
    struct Collect
    {
        ShapeRuns& shape;
        void row (int y)
        {
            while ((int) shape.rowStarts.size() <= y - shape.top)
                shape.rowStarts.push_back ((int) shape.runs.size());
        }
        void setEdgeTableYPos (int y) { row (y); }
        void add (int x, int width, int level, bool single) { shape.runs.push_back ({ x, width, level, single }); }
        void handleEdgeTablePixel (int x, int level) { add (x, 1, level, true); }
        void handleEdgeTablePixelFull (int x) { add (x, 1, 255, true); }
        void handleEdgeTableLine (int x, int width, int level) { add (x, width, level, false); }
        void handleEdgeTableLineFull (int x, int width) { add (x, width, 255, false); }
    };
    ShapeRuns shape;
    const auto bounds = table.getMaximumBounds();
    shape.top = bounds.getY();
    Collect collect { shape };
    table.iterate (collect);
    // Row i's runs end where row i + 1's begin, up to the last row.
    collect.row (bounds.getBottom());
    return shape;
}

const KeptRectangles::Table& KeptRectangles::tableOf (juce::Rectangle<float> deviceArea)
{
    const auto same = [deviceArea] (const Table& t) { return std::memcmp (&t.area, &deviceArea, sizeof (deviceArea)) == 0; };
    for (const auto& t : tables)
        if (same (t))
            return t;

    Table made;
    made.area = deviceArea;
    const juce::EdgeTable edges (deviceArea);
    made.bounds = edges.getMaximumBounds();
    made.runs = ShapeRuns::of (edges);
    ++madeCount;
    if (tables.size() < limit)
    {
        tables.push_back (std::move (made));
        return tables.back();
    }
    auto& slot = tables[next];
    next = (next + 1) % limit;
    slot = std::move (made);
    return slot;
}

HeldRuns HeldRuns::of (const juce::Image& image)
{
    HeldRuns held;
    held.rowStarts.reserve ((size_t) image.getHeight() + 1);
    held.rowStarts.push_back (0);
    if (image.getFormat() != juce::Image::ARGB)
    {
        held.rowStarts.resize ((size_t) image.getHeight() + 1, 0);
        return held;
    }
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < data.height; ++y)
    {
        const auto* row = reinterpret_cast<const juce::PixelARGB*> (data.getLinePointer (y));
        int x = 0;
        while (x < data.width)
        {
            while (x < data.width && row[x].getNativeARGB() == 0)
                ++x;
            if (x == data.width)
                break;
            const int start = x;
            const bool opaque = row[x].getAlpha() == 255;
            while (x < data.width && row[x].getNativeARGB() != 0 && (row[x].getAlpha() == 255) == opaque)
                ++x;
            held.runs.push_back ({ start, x, opaque });
        }
        held.rowStarts.push_back ((int) held.runs.size());
    }
    return held;
}
} // namespace zelk::tornavel::ui
