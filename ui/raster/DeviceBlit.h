#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <optional>
#include <vector>

// What this reads of JUCE's software renderer (its protected state stack and its clip region
// classes) and the image-drawing rules it copies are those of JUCE 7.0.5, checked there by the
// ui tests. On any other JUCE it is not built: every function below declines, and the callers
// draw the ordinary way. Building with ZELK_DEVICE_BLIT=0 turns the copy of opaque images off
// alone (the device transform and clip are still read), to measure what the copy saves.
#if JUCE_MAJOR_VERSION == 7 && JUCE_MINOR_VERSION == 0 && JUCE_BUILDNUMBER == 5
 #define ZELK_READS_SOFTWARE_RENDERER 1
#else
 #define ZELK_READS_SOFTWARE_RENDERER 0
#endif
#ifndef ZELK_DEVICE_BLIT
 #define ZELK_DEVICE_BLIT 1
#endif

namespace zelk::tornavel::ui
{
// Whether blitOpaqueImage copies at all in this build.
constexpr bool kDeviceBlitBuilt = ZELK_READS_SOFTWARE_RENDERER != 0 && ZELK_DEVICE_BLIT != 0;

// Puts an opaque image onto the device pixels under a graphics context when they meet one to
// one: the image's pixels map onto whole device pixels with no scaling. JUCE's software renderer
// blends such an image pixel by pixel as if it could be transparent; this copies the rows inside
// the clip instead and blends only the pixels the clip covers in part (a rounded corner), with
// the renderer's own arithmetic, so the result is the same pixels. The rules it copies are
// those of juce::RenderingHelpers::SavedStateBase::renderImage in JUCE 7.0.5 (when a transform
// is a whole-pixel translation, and how it is rounded) and of its EdgeTableFillers::ImageFill
// (how a pixel covered in part is blended).
//
// Returns false, having drawn nothing, when it cannot promise that: another renderer, a transform
// that scales, rotates or lands between device pixels, a fill that is not fully opaque, an image
// format it does not know. The caller then draws the image the ordinary way. Every pixel of the
// image must be opaque (an RGB image, or an ARGB one whose alpha is 255 throughout).
//
// rowOverlays, when given, holds one premultiplied colour per row of an ARGB image (0 for none):
// each row goes onto the device as if its colour had been blended over it first
// (pixelRows::blendOver), which keeps an opaque pixel opaque, without writing into the image.
// Message thread, inside a paint.
bool blitOpaqueImage (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& imageToUser,
                      const juce::uint32* rowOverlays = nullptr);

// A shape's coverage of the device pixels, row by row, as the renderer walks the table made from
// its path (juce::EdgeTable::iterate): pixels covered in part one by one, runs of pixels at one
// level, whole pixels at level 255.
struct ShapeRuns
{
    struct Run
    {
        int x = 0, width = 0, level = 0;
        bool single = false; // walked as a pixel of its own rather than a run
    };
    int top = 0; // the device row of the first row
    std::vector<int> rowStarts; // the runs of row top + i are runs[rowStarts[i]] up to runs[rowStarts[i + 1]]
    std::vector<Run> runs;

    static ShapeRuns of (const juce::EdgeTable& table);
};

// What blitOpaqueImage leaves after the clip has been cut by a shape (reduceClipToDeviceShape with
// the table the runs come from), except on the device pixels of `leftOut`, which it leaves as they
// were: the caller paints them over whole. Walks the shape's runs inside the clip's rectangles
// instead of making and cutting a table of the image's area. Returns false, having drawn nothing,
// where blitOpaqueImage would, and when the clip is not a list of rectangles.
bool blitOpaqueImageInShape (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& imageToUser,
                             const ShapeRuns& shape, juce::Rectangle<int> leftOut);

// The software renderer keeps the transform from user space to device pixels to itself; a layer
// kept in device pixels needs it to lay its pixels exactly on the device's. Nothing for another
// renderer.
std::optional<juce::AffineTransform> deviceTransformOf (juce::Graphics& g);

// Cuts the software renderer's clip by a shape given as the table of its coverage in device
// pixels: the clip Graphics::reduceClipRegion makes from the shape's path, without flattening
// the path again. The table is a juce::EdgeTable made from the path with the context's transform
// onto the device, over an area that holds the shape above, below and to the left and ends on
// the right where the clip's bounds end (the renderer makes its table over those bounds, and
// stops a shape reaching past their right side a 256th of a pixel short). Returns false, having
// done nothing, for another renderer. Message thread, inside a paint.
bool reduceClipToDeviceShape (juce::Graphics& g, const juce::EdgeTable& shape);

// The device pixels the software renderer may still paint, when its clip is a list of whole
// pixels (as a window's repaint gives it); nothing for a shaped clip or another renderer.
std::optional<juce::RectangleList<int>> deviceClipOf (juce::Graphics& g);

// Whether clipping to the area (user space) would leave the context anything to paint: exact for
// the software renderer with a clip of whole pixels under any transform that does not rotate,
// where Graphics::clipRegionIntersects tries the clip's bounds alone once the context scales;
// that test elsewhere (it may say yes where the clip leaves nothing).
bool clipReaches (juce::Graphics& g, juce::Rectangle<int> area);

// The pixels of a premultiplied ARGB image that hold anything, row by row: the runs of row y are
// runs[rowStarts[y]] up to runs[rowStarts[y + 1]], as image columns [start, end), each either
// wholly opaque or wholly translucent.
struct HeldRuns
{
    struct Run
    {
        int start = 0, end = 0;
        bool opaque = false;
    };
    std::vector<int> rowStarts;
    std::vector<Run> runs;

    static HeldRuns of (const juce::Image& image);
};

// Blends a premultiplied ARGB image onto the device pixels under a graphics context, its top-left
// on the device pixel `devicePosition`, exactly as the software renderer blends an image drawn
// there untransformed with an opaque fill (whatever the context's fill is), clip and all; only the
// pixels its runs hold are visited. Returns false, having drawn nothing, for another renderer.
// Message thread, inside a paint.
bool blendHeldImage (juce::Graphics& g, const juce::Image& image, const HeldRuns& held, juce::Point<int> devicePosition);

// The coverage tables of rectangles filled with one colour, kept by where they land on the
// device: a badge's backing stands in the same place frame after frame, and its table (made,
// cut by the clip and walked by the renderer on every fill) is the same each time. A few are
// kept; the oldest gives way. Message thread.
class KeptRectangles
{
public:
    explicit KeptRectangles (size_t tablesKept = 16) : limit (std::max<size_t> (1, tablesKept)) {}

    struct Table
    {
        juce::Rectangle<float> area;   // in device pixels, as the renderer cuts it by its clip
        juce::Rectangle<int> bounds;   // the pixels the renderer's table of it spans
        ShapeRuns runs;
    };

    // The table of the area (device pixels), made when none is kept for it.
    const Table& tableOf (juce::Rectangle<float> deviceArea);
    size_t size() const noexcept { return tables.size(); }
    // How many tables were made (not found kept) so far.
    size_t made() const noexcept { return madeCount; }

private:
    std::vector<Table> tables;
    size_t limit = 16, next = 0, madeCount = 0;
};

// Fills a rectangle with the context's colour exactly as Graphics::fillRect does, from the
// table kept for the place it lands on instead of a new one. It fills itself only under a
// clip shaped by a path (as a rounded frame leaves it) that lets every pixel of the table
// within the clip's bounds through whole (the area is cut by those bounds first, as the
// renderer cuts it), where the renderer's table cut by the clip is the table itself; there the
// pixels get the blends the renderer's solid colour filler gives them. Returns false, having
// drawn nothing, anywhere else (another renderer, a fill that is not a colour, a rotation,
// a clip that is a list of rectangles or that covers the area in part): the caller then fills
// the ordinary way. Message thread, inside a paint.
bool fillRectangleKept (juce::Graphics& g, juce::Rectangle<float> area, KeptRectangles& kept);

// One of several premultiplied ARGB images blended in turn: the image, its held pixels and the
// device pixel its top-left lands on.
struct HeldLayer
{
    const juce::Image* image = nullptr;
    const HeldRuns* held = nullptr;
    juce::Point<int> devicePosition;
};

// Blends the layers one after another, each exactly as blendHeldImage blends it. Where the clip
// lets every device pixel of `deviceArea` (which holds them all) through whole, as it does inside
// a window's repaint, the clip is looked at once and the held pixels are blended straight, which
// for many small images (a line's glyphs) costs far less than a pass each. Returns false, having
// drawn nothing, for another renderer. Message thread, inside a paint.
bool blendHeldLayers (juce::Graphics& g, juce::Rectangle<int> deviceArea, const HeldLayer* layers, size_t count);
} // namespace zelk::tornavel::ui
