#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstddef>

// The walk along a curve that Scene::drawCurves() makes, column by column: its strokes and its
// segments as the walk needs them. The walk itself is in PixelRows.cpp; beside it, for
// processors with AVX2, CurveColumnsAvx2.cpp walks eight columns at a time and leaves the same
// bits. Both build their segments with describeSegment() and share the thresholds below, so both
// work from the same values. Message thread.
namespace zelk::tornavel::ui::curveWalk
{
constexpr size_t kMostStrokes = 4;

// Where a part of a segment rises less than this across its column (in pixels), its edges are
// as good as straight across a row: a row's share is the overlap of the row with the stroke.
constexpr float kNearlyLevelRise = 0.25f;

// Where the rise of a line across a part of a column is less than this, the integral under it is
// taken as level (its slope would divide by next to nothing).
constexpr float kFlatRise = 1.0e-4f;

// A stroke that draws anything, with its colour at full opacity as its red and blue, and its
// alpha and green, each pair in the two halves of a word: one multiply scales a pair by the
// pixel's share of the alpha.
struct Stroke
{
    float yOffset, halfThickness, alphaLevel;
    juce::uint32 pairRB, pairAG;
};

// The segment from one point to the next: its slope and, per stroke, its height at its start and
// half its vertical thickness (a stroke t wide is t x sqrt (1 + slope^2) tall). A stroke is drawn
// along it where both ends are known and it has width.
struct Segment
{
    float x = 0.0f, endX = 0.0f, slope = 0.0f;
    bool drawn[kMostStrokes] {};
    float y[kMostStrokes] {}, half[kMostStrokes] {};
};

inline void describeSegment (Segment& segment, juce::Point<float> a, juce::Point<float> b, const Stroke* strokes,
                             size_t strokeCount) noexcept
{
    segment.x = a.x;
    segment.endX = b.x;
    segment.slope = b.x > a.x ? (b.y - a.y) / (b.x - a.x) : 0.0f;
    const float stretch = std::sqrt (1.0f + segment.slope * segment.slope);
    const bool drawn = b.x > a.x && std::isfinite (b.y) && std::isfinite (segment.slope);
    for (size_t k = 0; k < strokeCount; ++k)
    {
        segment.y[k] = a.y + strokes[k].yOffset;
        segment.half[k] = strokes[k].halfThickness * stretch;
        segment.drawn[k] = drawn && std::isfinite (segment.y[k]) && std::isfinite (segment.half[k]);
    }
}

// What a walk draws: the frame's ARGB pixels, the points (x never decreasing) and the strokes.
struct Walk
{
    juce::uint8* pixels = nullptr;
    size_t lineStride = 0;
    int frameWidth = 0;
    float frameHeight = 0.0f;
    const juce::Point<float>* points = nullptr;
    size_t count = 0;
    const Stroke* strokes = nullptr;
    size_t strokeCount = 0;
};

// The walk one column at a time, for the columns the wider walk leaves to it (called in the
// order of the columns).
struct NarrowColumns
{
    void* context = nullptr;
    void (*draw) (void* context, int column) = nullptr;
};

// Draws the columns from `column` up to `endColumn` eight neighbouring columns at a time, each
// row of the eight blended as one run of pixels, the strokes one after the other; columns the
// eight cannot take (a column crossing more than two segments, the last few at the frame's right
// edge) go to `narrow`. For processors with AVX2 (cpu::wideKernels()).
void drawColumnsEightAtATime (const Walk& walk, int column, int endColumn, const NarrowColumns& narrow) noexcept;

// A curve's stroke as its caller gives it: moved down by yOffset, `thickness` pixels wide.
struct CurveStroke
{
    float yOffset = 0.0f, thickness = 0.0f;
    juce::Colour colour;
};

// Blends the strokes along the points (physical pixels, x never decreasing) into the frame in
// one walk, column by column, each pixel taking each stroke in its order at the share of it the
// stroke covers; at most kMostStrokes, a stroke without thickness or colour left out
// (Scene::drawCurves; defined in PixelRows.cpp, eight columns at a time where the processor has
// AVX2).
void drawCurves (juce::Image::BitmapData& frame, const juce::Point<float>* points, size_t count,
                 const CurveStroke* strokes, size_t strokeCount) noexcept;
} // namespace zelk::tornavel::ui::curveWalk
