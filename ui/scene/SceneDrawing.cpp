// The scene's drawing calls made of the rasteriser's pieces: a band and curves blended over the
// frame with the pixel rows (the pane's overlay draws with them too), and one line of light for
// the tests.
#include "ui/scene/Scene.h"
#include "ui/raster/CpuFeatures.h"
#include "ui/raster/CurveWalk.h"
#include "ui/raster/LineRasteriser.h"
#include "ui/raster/PixelRows.h"
#include "ui/raster/RasterMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelk::tornavel::ui
{
namespace
{
using namespace pixelRows;
using rasterMath::floorToInt;
using rasterMath::unitClamp;

// The integral over x from 0 to span of clamp (start + slope x, 0, 1): how much of a pixel row
// lies above a line across part of a column.
inline float clampedIntegral (float start, float slope, float span) noexcept
{
    const auto area = [] (float v) { return v <= 0.0f ? 0.0f : (v <= 1.0f ? 0.5f * v * v : v - 0.5f); };
    const float rise = slope * span;
    if (std::abs (rise) < curveWalk::kFlatRise)
        return span * unitClamp (start + 0.5f * rise);
    return (area (start + rise) - area (start)) / slope;
}
} // namespace

//==============================================================================
void Scene::blendBand (juce::Image::BitmapData& frame, float y, float height, float scale, juce::Colour colour) noexcept
{
    if (! blendable (frame) || ! std::isfinite (y) || ! std::isfinite (height) || ! (scale > 0.0f))
        return;
    const float top = std::max (y * scale, 0.0f), bottom = std::min ((y + height) * scale, (float) frame.height);
    for (int row = (int) std::floor (top); (float) row < bottom; ++row)
    {
        const float share = std::min (bottom, (float) row + 1.0f) - std::max (top, (float) row);
        if (share > 0.0f)
            blendRow (frame, row, sourcePixel (colour, share));
    }
}

void Scene::drawCurve (juce::Image::BitmapData& frame, const juce::Point<float>* points, size_t count, float yOffset,
                       float thickness, juce::Colour colour) noexcept
{
    const CurveStroke stroke { yOffset, thickness, colour };
    drawCurves (frame, points, count, &stroke, 1);
}

void Scene::drawCurves (juce::Image::BitmapData& frame, const juce::Point<float>* points, size_t count,
                        const CurveStroke* strokesIn, size_t strokeCount) noexcept
{
    if (points == nullptr || count < 2 || ! blendable (frame) || strokesIn == nullptr)
        return;
    // The walk goes column by column along x, so the points must run left to right.
    for (size_t i = 0; i < count; ++i)
        if (! std::isfinite (points[i].x) || (i > 0 && points[i].x < points[i - 1].x))
            return;

    // The strokes that draw anything, in their order.
    static_assert (kMostCurveStrokes == curveWalk::kMostStrokes, "the walk takes as many strokes as a curve has");
    curveWalk::Stroke strokes[kMostCurveStrokes];
    size_t strokesDrawn = 0;
    for (size_t k = 0; k < strokeCount && strokesDrawn < kMostCurveStrokes; ++k)
    {
        const auto& in = strokesIn[k];
        if (! (in.thickness > 0.0f) || ! std::isfinite (in.thickness) || ! std::isfinite (in.yOffset) || in.colour.getAlpha() == 0)
            continue;
        const juce::uint32 red = in.colour.getRed(), green = in.colour.getGreen(), blue = in.colour.getBlue();
        strokes[strokesDrawn++] = { in.yOffset, 0.5f * in.thickness, 256.0f * in.colour.getFloatAlpha(), (red << 16) | blue,
                                    (255u << 16) | green };
    }
    if (strokesDrawn == 0)
        return;

    const float frameHeight = (float) frame.height;

    // Segment i as the walk needs it, worked out once for all the columns it crosses. The
    // columns visit the segments in order, so a small ring of them is enough.
    using curveWalk::Segment;
    struct RingEntry
    {
        size_t index = std::numeric_limits<size_t>::max();
        Segment segment;
    };
    constexpr size_t kRing = 16;
    RingEntry ring[kRing];
    const auto segmentAt = [&] (size_t i) -> const Segment& {
        auto& entry = ring[i % kRing];
        if (entry.index != i)
        {
            entry.index = i;
            curveWalk::describeSegment (entry.segment, points[i], points[i + 1], strokes, strokesDrawn);
        }
        return entry.segment;
    };

    // The part of a segment inside the column: where it starts, how wide it is, its height at
    // the start and at the end (for stroke k). False when it has none.
    struct Part
    {
        float span, y, end;
    };
    const auto partOf = [] (const Segment& segment, size_t k, float left, float right, Part& part) {
        const float from = std::max (left, segment.x), to = std::min (right, segment.endX);
        if (! segment.drawn[k] || ! (to > from))
            return false;
        part.span = to - from;
        part.y = segment.y[k] + (from - segment.x) * segment.slope;
        part.end = part.y + segment.slope * part.span;
        return std::isfinite (part.y) && std::isfinite (part.end);
    };

    // The share of a row that a part of a segment covers: the share of the row above the
    // stroke's lower edge less the share above its upper edge, integrated across the part.
    // Where the part is nearly level the edges are as good as straight across the row.
    const auto shareOf = [] (const Segment& segment, float half, const Part& part, float row) {
        const float rise = part.end - part.y;
        if (std::abs (rise) < curveWalk::kNearlyLevelRise)
        {
            const float middle = 0.5f * (part.y + part.end);
            const float overlap = std::min (row + 1.0f, middle + half) - std::max (row, middle - half);
            return overlap > 0.0f ? overlap * part.span : 0.0f;
        }
        return clampedIntegral (part.y + half - row, segment.slope, part.span)
               - clampedIntegral (part.y - half - row, segment.slope, part.span);
    };

    // Rows are summed per column first: the segments meeting in a column share it, and each
    // pixel is blended once per stroke with the whole of its coverage. Within a column the
    // strokes go one after the other, so every pixel takes them in their order.
    constexpr int kChunk = 32;
    float coverage[kChunk];
    const auto blendAt = [] (const curveWalk::Stroke& stroke, juce::uint8* at, float share) {
        const int level = (int) (stroke.alphaLevel * std::min (share, 1.0f) + 0.5f);
        if (level <= 0)
            return;
        const auto a = (juce::uint32) std::min (256, level);
        const juce::uint32 source = (((stroke.pairRB * a) >> 8) & 0x00ff00ffu) | ((stroke.pairAG * a) & 0xff00ff00u);
        auto* pixel = reinterpret_cast<juce::uint32*> (at);
        *pixel = blendOver (*pixel, source);
    };
    const auto lineStride = (size_t) frame.lineStride;
    size_t first = 0;
    const auto drawColumn = [&] (int column) {
        const float left = (float) column, right = left + 1.0f;
        while (first + 2 < count && points[first + 1].x <= left)
            ++first;
        auto* const columnPixels = frame.data + (size_t) column * 4;

        // Most columns lie inside one segment: their pixels are blended as they are reached.
        if (points[first].x <= left && points[first + 1].x >= right)
        {
            const auto& segment = segmentAt (first);
            const float along = (left - segment.x) * segment.slope;
            for (size_t k = 0; k < strokesDrawn; ++k)
            {
                if (! segment.drawn[k])
                    continue;
                const float half = segment.half[k];
                Part part { 1.0f, segment.y[k] + along, 0.0f };
                part.end = part.y + segment.slope;
                const float upper = std::min (part.y, part.end) - half;
                const float lower = std::max (part.y, part.end) + half;
                if (! (lower > 0.0f) || ! (upper < frameHeight))
                    continue;
                const int to = floorToInt (std::min (frameHeight - 1.0f, lower));
                for (int row = floorToInt (std::max (0.0f, upper)); row <= to; ++row)
                    blendAt (strokes[k], columnPixels + (size_t) row * lineStride, shareOf (segment, half, part, (float) row));
            }
            return;
        }

        for (size_t k = 0; k < strokesDrawn; ++k)
        {
            float top = std::numeric_limits<float>::infinity(), bottom = -top;
            Part part {};
            for (size_t i = first; i + 1 < count && points[i].x < right; ++i)
            {
                const auto& segment = segmentAt (i);
                if (! partOf (segment, k, left, right, part))
                    continue;
                top = std::min (top, std::min (part.y, part.end) - segment.half[k]);
                bottom = std::max (bottom, std::max (part.y, part.end) + segment.half[k]);
            }
            if (! (bottom > 0.0f) || ! (top < frameHeight))
                continue;
            const int firstRow = floorToInt (std::max (0.0f, top));
            const int lastRow = floorToInt (std::min (frameHeight - 1.0f, bottom));

            for (int chunk = firstRow; chunk <= lastRow; chunk += kChunk)
            {
                const int rows = std::min (kChunk, lastRow - chunk + 1);
                std::fill (coverage, coverage + rows, 0.0f);
                for (size_t i = first; i + 1 < count && points[i].x < right; ++i)
                {
                    const auto& segment = segmentAt (i);
                    if (! partOf (segment, k, left, right, part))
                        continue;
                    const float upper = std::min (part.y, part.end) - segment.half[k];
                    const float lower = std::max (part.y, part.end) + segment.half[k];
                    const int from = std::max (chunk, floorToInt (juce::jlimit (0.0f, frameHeight, upper)));
                    const int to = std::min (chunk + rows - 1, floorToInt (juce::jlimit (-1.0f, frameHeight - 1.0f, lower)));
                    for (int row = from; row <= to; ++row)
                        coverage[row - chunk] += shareOf (segment, segment.half[k], part, (float) row);
                }
                for (int r = 0; r < rows; ++r)
                    blendAt (strokes[k], columnPixels + (size_t) (chunk + r) * lineStride, coverage[r]);
            }
        }
    };

    const int firstColumn = (int) juce::jlimit (0.0f, (float) frame.width, std::floor (points[0].x));
    const int endColumn = (int) juce::jlimit (0.0f, (float) frame.width, std::ceil (points[count - 1].x));
    // Where the wider loops run, eight columns at a time, the columns they leave drawn as here.
    if (cpu::wideKernels())
    {
        const curveWalk::Walk walk { frame.data, lineStride, frame.width, frameHeight, points, count, strokes, strokesDrawn };
        const curveWalk::NarrowColumns narrow { const_cast<void*> (static_cast<const void*> (&drawColumn)), [] (void* context, int column) {
                                                   (*static_cast<const decltype (drawColumn)*> (context)) (column);
                                               } };
        curveWalk::drawColumnsEightAtATime (walk, firstColumn, endColumn, narrow);
        return;
    }
    for (int column = firstColumn; column < endColumn; ++column)
        drawColumn (column);
}

void Scene::rasteriseLine (GlowBuffer& buffer, float x0, float y0, float x1, float y1, float red, float green,
                           float blue, float coverage) noexcept
{
    GlowPen pen (buffer);
    pen.setLight (red, green, blue, coverage);
    pen.line (x0, y0, x1, y1);
}
} // namespace zelk::tornavel::ui
