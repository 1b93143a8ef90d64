// The curves' walk eight columns at a time, for processors with AVX2. Column c of the eight is
// lane c: per stroke, the share of each row is worked out for the eight columns at once, with the
// arithmetic of the walk one column at a time (PixelRows.cpp) value for value, and the eight
// pixels of the row are blended as one run, the strokes in their order. A zero share leaves a
// pixel as it is (source 0, keep 256), so the lanes a stroke misses cost nothing but time.
// Built for plain x86-64 like the rest: only these functions are compiled for AVX2, without fused
// multiply-add (it rounds differently).
#include "ui/raster/CurveWalk.h"
#include "ui/raster/Avx2Lanes.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #include <immintrin.h>
 #define ZELK_CURVE_COLUMNS_WIDE 1
#else
 #define ZELK_CURVE_COLUMNS_WIDE 0
#endif

namespace zelk::tornavel::ui::curveWalk
{
#if ZELK_CURVE_COLUMNS_WIDE
namespace
{
#define ZELK_CURVE_AVX2 __attribute__ ((target ("avx2")))

// Per lane: the value is finite (all ones) or not (zeros).
ZELK_CURVE_AVX2 inline __m256 finite (__m256 v) noexcept
{
    const __m256 signless = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    return _mm256_cmp_ps (_mm256_and_ps (v, signless), _mm256_set1_ps (std::numeric_limits<float>::infinity()), _CMP_LT_OQ);
}

// A run of segments side by side, from segment `base` on: eight columns find theirs among the
// eight from the one under their first column by one permute. Past the last segment: none
// (starting at infinity, drawn nowhere).
struct SegmentRun
{
    static constexpr int kLength = 80;
    size_t base = std::numeric_limits<size_t>::max();
    alignas (32) float x[kLength];
    alignas (32) float endX[kLength];
    alignas (32) float slope[kLength];
    alignas (32) float y[kMostStrokes][kLength];
    alignas (32) float half[kMostStrokes][kLength];
    alignas (32) std::int32_t drawn[kMostStrokes][kLength];

    // Holds segments first to first + 9 (the eight columns reach two past the eighth).
    void reach (const Walk& walk, size_t first) noexcept
    {
        if (base != std::numeric_limits<size_t>::max() && first >= base && first + 10 <= base + kLength)
            return;
        base = first;
        int j = 0;
        for (; j + 8 <= kLength && base + (size_t) j + 8 < walk.count; j += 8)
            describeEight (walk, j);
        Segment segment;
        for (; j < kLength; ++j)
        {
            const size_t i = base + (size_t) j;
            if (i + 1 < walk.count)
            {
                describeSegment (segment, walk.points[i], walk.points[i + 1], walk.strokes, walk.strokeCount);
            }
            else
            {
                segment = Segment {};
                segment.x = segment.endX = std::numeric_limits<float>::infinity();
            }
            x[j] = segment.x;
            endX[j] = segment.endX;
            slope[j] = segment.slope;
            for (size_t k = 0; k < walk.strokeCount; ++k)
            {
                y[k][j] = segment.y[k];
                half[k][j] = segment.half[k];
                drawn[k][j] = segment.drawn[k] ? -1 : 0;
            }
        }
    }

    // describeSegment() for the eight segments from base + j on, whose nine points all exist.
    ZELK_CURVE_AVX2 void describeEight (const Walk& walk, int j) noexcept
    {
        static_assert (sizeof (juce::Point<float>) == 2 * sizeof (float), "points are x, y pairs");
        const float* const from = &walk.points[base + (size_t) j].x;
        // Each load holds four points; the halves are paired so that one shuffle gives the eight
        // x (or y) in order.
        const __m256 a03 = _mm256_loadu_ps (from), a47 = _mm256_loadu_ps (from + 8);
        const __m256 b03 = _mm256_loadu_ps (from + 2), b47 = _mm256_loadu_ps (from + 10);
        const __m256 a0145 = _mm256_permute2f128_ps (a03, a47, 0x20), a2367 = _mm256_permute2f128_ps (a03, a47, 0x31);
        const __m256 b0145 = _mm256_permute2f128_ps (b03, b47, 0x20), b2367 = _mm256_permute2f128_ps (b03, b47, 0x31);
        const __m256 ax = _mm256_shuffle_ps (a0145, a2367, _MM_SHUFFLE (2, 0, 2, 0));
        const __m256 ay = _mm256_shuffle_ps (a0145, a2367, _MM_SHUFFLE (3, 1, 3, 1));
        const __m256 bx = _mm256_shuffle_ps (b0145, b2367, _MM_SHUFFLE (2, 0, 2, 0));
        const __m256 by = _mm256_shuffle_ps (b0145, b2367, _MM_SHUFFLE (3, 1, 3, 1));

        const __m256 wide = _mm256_cmp_ps (bx, ax, _CMP_GT_OQ);
        const __m256 slopes = _mm256_and_ps (wide, _mm256_div_ps (_mm256_sub_ps (by, ay), _mm256_sub_ps (bx, ax)));
        const __m256 stretch = _mm256_sqrt_ps (_mm256_add_ps (_mm256_set1_ps (1.0f), _mm256_mul_ps (slopes, slopes)));
        const __m256 shown = _mm256_and_ps (wide, _mm256_and_ps (finite (by), finite (slopes)));
        _mm256_storeu_ps (x + j, ax);
        _mm256_storeu_ps (endX + j, bx);
        _mm256_storeu_ps (slope + j, slopes);
        for (size_t k = 0; k < walk.strokeCount; ++k)
        {
            const __m256 heights = _mm256_add_ps (ay, _mm256_set1_ps (walk.strokes[k].yOffset));
            const __m256 halves = _mm256_mul_ps (_mm256_set1_ps (walk.strokes[k].halfThickness), stretch);
            _mm256_storeu_ps (y[k] + j, heights);
            _mm256_storeu_ps (half[k] + j, halves);
            _mm256_storeu_ps (reinterpret_cast<float*> (drawn[k] + j), _mm256_and_ps (shown, _mm256_and_ps (finite (heights), finite (halves))));
        }
    }
};

// Eight lanes of `values` from `offset` on, lane c taking the value `pick[c]` places further.
ZELK_CURVE_AVX2 inline __m256 pickFrom (const float* values, size_t offset, __m256i pick) noexcept
{
    return _mm256_permutevar8x32_ps (_mm256_loadu_ps (values + offset), pick);
}

ZELK_CURVE_AVX2 inline __m256i pickFrom (const std::int32_t* values, size_t offset, __m256i pick) noexcept
{
    return _mm256_permutevar8x32_epi32 (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (values + offset)), pick);
}

using avx2Lanes::largestOf;
using avx2Lanes::smallestOf;

// The part of one segment inside each of the eight columns, for one stroke: its rows and what
// the share of a row needs (the column walk's Part, partOf() and shareOf()).
struct PartLanes
{
    __m256i from, to;          // its rows; from > to in the lanes it has none
    __m256 drawn;              // mask: the lanes that draw it
    __m256 span, slope;        // its width in the column, the segment's slope
    __m256 middleLow, middleHigh, edgeLow, edgeHigh, halfRise, rise;
    __m256 nearlyLevel, flat;  // masks: how its share is worked out
    bool used = false, sloped = false, anyFlat = false;
};

// The area under clamp (v, 0, 1) from nothing up to v, lane by lane: 0 up to 0, v^2 / 2 up to
// 1, v - 1/2 beyond.
ZELK_CURVE_AVX2 inline __m256 area (__m256 v) noexcept
{
    const __m256 half = _mm256_set1_ps (0.5f);
    const __m256 inside = _mm256_mul_ps (_mm256_mul_ps (half, v), v), beyond = _mm256_sub_ps (v, half);
    const __m256 upToOne = _mm256_cmp_ps (v, _mm256_set1_ps (1.0f), _CMP_LE_OQ);
    return _mm256_and_ps (_mm256_cmp_ps (v, _mm256_setzero_ps(), _CMP_GT_OQ), _mm256_blendv_ps (beyond, inside, upToOne));
}

// The clamped integral of the walk (clampedIntegral() in PixelRows.cpp), lane by lane.
ZELK_CURVE_AVX2 inline __m256 clampedIntegral (__m256 start, const PartLanes& part) noexcept
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps (1.0f);
    const __m256 sloped = _mm256_div_ps (_mm256_sub_ps (area (_mm256_add_ps (start, part.rise)), area (start)), part.slope);
    if (! part.anyFlat)
        return sloped;
    const __m256 level = _mm256_mul_ps (part.span, _mm256_max_ps (zero, _mm256_min_ps (one, _mm256_add_ps (start, part.halfRise))));
    return _mm256_blendv_ps (sloped, level, part.flat);
}

// Eight pixels' channels (as 16-bit lanes, two pixels a 128-bit half) with a stroke blended over
// them at levels `alphaLow` / `alphaHigh` (0 to 256, each pixel's in its four channels), as
// pixelRows::blendOver() blends it: the source is the colour times the level / 256 (its alpha
// 255 x level / 256), the pixel keeps (256 - that alpha) / 256 of itself. No channel passes 255.
ZELK_CURVE_AVX2 inline __m256i blendChannels (__m256i pixels, __m256i colour, __m256i level) noexcept
{
    const __m256i source = _mm256_srli_epi16 (_mm256_mullo_epi16 (colour, level), 8);
    const __m256i alphaEverywhere = _mm256_setr_epi8 (6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7, 6, 7,
                                                      14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i keep = _mm256_sub_epi16 (_mm256_set1_epi16 (256), _mm256_shuffle_epi8 (source, alphaEverywhere));
    return _mm256_add_epi16 (_mm256_srli_epi16 (_mm256_mullo_epi16 (pixels, keep), 8), source);
}

// The share of row `row` (also as a float, and plus one) that the part covers in each lane, 0
// outside its rows. Where the part is nearly level the overlap comes to nothing by itself outside
// them (its middle +- half lies within the rows' upper and lower edges), so only the lanes that
// draw the part are kept; the integrals of a sloped part are cut to its rows.
ZELK_CURVE_AVX2 inline __m256 shareOf (const PartLanes& part, __m256i row, __m256 top, __m256 nextTop) noexcept
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 overlap = _mm256_sub_ps (_mm256_min_ps (part.middleLow, nextTop), _mm256_max_ps (part.middleHigh, top));
    const __m256 share = _mm256_and_ps (_mm256_cmp_ps (overlap, zero, _CMP_GT_OQ), _mm256_mul_ps (overlap, part.span));
    if (! part.sloped)
        return _mm256_and_ps (part.drawn, share);
    const __m256 sloped = _mm256_sub_ps (clampedIntegral (_mm256_sub_ps (part.edgeLow, top), part),
                                         clampedIntegral (_mm256_sub_ps (part.edgeHigh, top), part));
    const __m256i outside = _mm256_or_si256 (_mm256_cmpgt_epi32 (part.from, row), _mm256_cmpgt_epi32 (row, part.to));
    return _mm256_andnot_ps (_mm256_castsi256_ps (outside), _mm256_blendv_ps (sloped, share, part.nearlyLevel));
}

// The rows from `from` to `to` of the eight columns with one stroke blended over them, its share
// of each pixel summed over the columns' parts (one, or two where `second` is given) in their
// order, from nothing.
template <bool twoParts>
ZELK_CURVE_AVX2 inline void blendStrokeRows (juce::uint8* firstPixel, size_t lineStride, int from, int to, const PartLanes& first,
                                             const PartLanes& second, __m256i colour, float alphaLevelOfStroke) noexcept
{
    const __m256 one = _mm256_set1_ps (1.0f), half = _mm256_set1_ps (0.5f);
    const __m256 alphaLevel = _mm256_set1_ps (alphaLevelOfStroke);
    const __m256i zeroBytes = _mm256_setzero_si256();
    __m256 top = _mm256_set1_ps ((float) from);
    for (int row = from; row <= to; ++row, top = _mm256_add_ps (top, one))
    {
        const __m256i rowLanes = _mm256_set1_epi32 (row);
        const __m256 nextTop = _mm256_add_ps (top, one);
        __m256 cover = shareOf (first, rowLanes, top, nextTop);
        if constexpr (twoParts)
            cover = _mm256_add_ps (cover, shareOf (second, rowLanes, top, nextTop));
        // blendAt(): the level from the share, 0 where it comes to nothing.
        const __m256i level = _mm256_cvttps_epi32 (_mm256_add_ps (_mm256_mul_ps (alphaLevel, _mm256_min_ps (one, cover)), half));
        const __m256i a = _mm256_min_epi32 (_mm256_max_epi32 (level, _mm256_setzero_si256()), _mm256_set1_epi32 (256));
        const __m256i pairs = _mm256_or_si256 (a, _mm256_slli_epi32 (a, 16));
        // Pixels 0, 1, 4 and 5 in `low`, 2, 3, 6 and 7 in `high`, 16 bits a channel.
        auto* const at = reinterpret_cast<__m256i*> (firstPixel + (size_t) row * lineStride);
        const __m256i pixels = _mm256_loadu_si256 (at);
        const __m256i low = blendChannels (_mm256_unpacklo_epi8 (pixels, zeroBytes), colour, _mm256_unpacklo_epi32 (pairs, pairs));
        const __m256i high = blendChannels (_mm256_unpackhi_epi8 (pixels, zeroBytes), colour, _mm256_unpackhi_epi32 (pairs, pairs));
        _mm256_storeu_si256 (at, _mm256_packus_epi16 (low, high));
    }
}

ZELK_CURVE_AVX2 void drawEight (const Walk& walk, SegmentRun& run, const __m256i* colours, int column, size_t first,
                                int endColumn, unsigned& leftOver) noexcept
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps (1.0f), half = _mm256_set1_ps (0.5f);
    const __m256 infinity = _mm256_set1_ps (std::numeric_limits<float>::infinity());
    const __m256 signless = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    const __m256 frameHeight = _mm256_set1_ps (walk.frameHeight);
    const __m256i lanes = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 left = _mm256_cvtepi32_ps (_mm256_add_epi32 (_mm256_set1_epi32 (column), lanes));
    const __m256 right = _mm256_add_ps (left, one);

    // Each column's first segment, as the column walk advances to it: past every segment that
    // ends at or before the column's left edge (segment first + pick[c]).
    run.reach (walk, first);
    const size_t offset = first - run.base;
    const float* const starts = run.x + offset;
    const float lastLeft = (float) (column + 7);
    __m256i pick = _mm256_setzero_si256();
    int next = 1;
    for (; next < 8 && starts[next] <= lastLeft; ++next)
        pick = _mm256_sub_epi32 (pick, _mm256_castps_si256 (_mm256_cmp_ps (_mm256_set1_ps (starts[next]), left, _CMP_LE_OQ)));
    const __m256 pastTheEnd = _mm256_cmp_ps (left, _mm256_set1_ps ((float) endColumn), _CMP_GE_OQ);
    if (next == 8 && starts[8] <= lastLeft)
    {
        // Segments narrower than a pixel: the column walk takes these columns.
        leftOver = 0xffu & ~(unsigned) _mm256_movemask_ps (pastTheEnd);
        return;
    }

    // The segment's part in each column (partOf()), and the one after it where it starts inside
    // the column. A column that a third segment reaches is left to the column walk, and so are
    // the columns past the curve's end.
    const __m256 start0 = pickFrom (run.x, offset, pick), end0 = pickFrom (run.endX, offset, pick);
    const __m256 start1 = pickFrom (run.x, offset + 1, pick), end1 = pickFrom (run.endX, offset + 1, pick);
    const __m256 thirdStarts = _mm256_cmp_ps (pickFrom (run.x, offset + 2, pick), right, _CMP_LT_OQ);
    leftOver = (unsigned) _mm256_movemask_ps (_mm256_andnot_ps (pastTheEnd, thirdStarts));
    const __m256 taken = _mm256_andnot_ps (_mm256_or_ps (thirdStarts, pastTheEnd), _mm256_castsi256_ps (_mm256_set1_epi32 (-1)));
    __m256 from[2], span[2], inside[2];
    for (int s = 0; s < 2; ++s)
    {
        const __m256 partFrom = _mm256_max_ps (s == 0 ? start0 : start1, left);
        const __m256 partTo = _mm256_min_ps (s == 0 ? end0 : end1, right);
        from[s] = partFrom;
        span[s] = _mm256_sub_ps (partTo, partFrom);
        inside[s] = _mm256_and_ps (taken, _mm256_cmp_ps (partTo, partFrom, _CMP_GT_OQ));
    }
    const int partsPerColumn = _mm256_movemask_ps (inside[1]) != 0 ? 2 : 1;
    // What the strokes share: each part's slope, how far the segment has risen at its start and
    // how far it rises across it.
    __m256 slopes[2], along[2], rises[2];
    for (int s = 0; s < partsPerColumn; ++s)
    {
        slopes[s] = pickFrom (run.slope, offset + (size_t) s, pick);
        along[s] = _mm256_mul_ps (_mm256_sub_ps (from[s], pickFrom (run.x, offset + (size_t) s, pick)), slopes[s]);
        rises[s] = _mm256_mul_ps (slopes[s], span[s]);
    }

    // Per stroke: its parts' rows and shares, and the rows the eight columns take from it.
    PartLanes parts[kMostStrokes][2];
    int strokeFrom[kMostStrokes], strokeTo[kMostStrokes];
    for (size_t k = 0; k < walk.strokeCount; ++k)
    {
        __m256 upper[2], lower[2], drawn[2], top = infinity, bottom = _mm256_sub_ps (zero, infinity);
        __m256 y[2], end[2], thickness[2];
        for (int s = 0; s < partsPerColumn; ++s)
        {
            const size_t at = offset + (size_t) s;
            y[s] = _mm256_add_ps (pickFrom (run.y[k], at, pick), along[s]);
            end[s] = _mm256_add_ps (y[s], rises[s]);
            thickness[s] = pickFrom (run.half[k], at, pick);
            const __m256 known = _mm256_and_ps (finite (y[s]), finite (end[s]));
            drawn[s] = _mm256_and_ps (_mm256_and_ps (inside[s], known), _mm256_castsi256_ps (pickFrom (run.drawn[k], at, pick)));
            upper[s] = _mm256_sub_ps (_mm256_min_ps (end[s], y[s]), thickness[s]);
            lower[s] = _mm256_add_ps (_mm256_max_ps (end[s], y[s]), thickness[s]);
            top = _mm256_min_ps (top, _mm256_blendv_ps (infinity, upper[s], drawn[s]));
            bottom = _mm256_max_ps (bottom, _mm256_blendv_ps (_mm256_sub_ps (zero, infinity), lower[s], drawn[s]));
        }
        // The column walk leaves a stroke out of a column whose rows all lie outside the frame.
        const __m256 shown = _mm256_and_ps (_mm256_cmp_ps (bottom, zero, _CMP_GT_OQ), _mm256_cmp_ps (top, frameHeight, _CMP_LT_OQ));
        __m256i strokeRowsFrom = _mm256_set1_epi32 (std::numeric_limits<int>::max());
        __m256i strokeRowsTo = _mm256_set1_epi32 (std::numeric_limits<int>::min());
        for (int s = 0; s < partsPerColumn; ++s)
        {
            auto& part = parts[k][s];
            const __m256 used = _mm256_and_ps (drawn[s], shown);
            const int usedLanes = _mm256_movemask_ps (used);
            part.used = usedLanes != 0;
            if (! part.used)
                continue;
            const __m256i rowsFrom = _mm256_cvttps_epi32 (_mm256_floor_ps (_mm256_max_ps (zero, _mm256_min_ps (frameHeight, upper[s]))));
            const __m256i rowsTo = _mm256_cvttps_epi32 (
                _mm256_floor_ps (_mm256_max_ps (_mm256_set1_ps (-1.0f), _mm256_min_ps (_mm256_sub_ps (frameHeight, one), lower[s]))));
            const __m256i usedBits = _mm256_castps_si256 (used);
            part.drawn = used;
            part.from = _mm256_blendv_epi8 (_mm256_set1_epi32 (std::numeric_limits<int>::max()), rowsFrom, usedBits);
            part.to = _mm256_blendv_epi8 (_mm256_set1_epi32 (std::numeric_limits<int>::min()), rowsTo, usedBits);
            strokeRowsFrom = _mm256_min_epi32 (strokeRowsFrom, part.from);
            strokeRowsTo = _mm256_max_epi32 (strokeRowsTo, part.to);

            part.span = span[s];
            const __m256 middle = _mm256_mul_ps (half, _mm256_add_ps (y[s], end[s]));
            part.middleLow = _mm256_add_ps (middle, thickness[s]);
            part.middleHigh = _mm256_sub_ps (middle, thickness[s]);
            part.nearlyLevel = _mm256_cmp_ps (_mm256_and_ps (_mm256_sub_ps (end[s], y[s]), signless), _mm256_set1_ps (kNearlyLevelRise), _CMP_LT_OQ);
            const int slopedLanes = usedLanes & ~_mm256_movemask_ps (part.nearlyLevel);
            part.sloped = slopedLanes != 0;
            if (! part.sloped)
                continue;
            part.slope = slopes[s];
            part.rise = rises[s];
            part.edgeLow = _mm256_add_ps (y[s], thickness[s]);
            part.edgeHigh = _mm256_sub_ps (y[s], thickness[s]);
            part.halfRise = _mm256_mul_ps (half, part.rise);
            part.flat = _mm256_cmp_ps (_mm256_and_ps (part.rise, signless), _mm256_set1_ps (kFlatRise), _CMP_LT_OQ);
            part.anyFlat = (slopedLanes & _mm256_movemask_ps (part.flat)) != 0;
        }
        if (partsPerColumn == 1)
            parts[k][1].used = false;
        strokeFrom[k] = smallestOf (strokeRowsFrom);
        strokeTo[k] = largestOf (strokeRowsTo);
    }

    // The strokes one after the other, so that every pixel takes them in their order.
    auto* const firstPixel = walk.pixels + (size_t) column * 4;
    for (size_t k = 0; k < walk.strokeCount; ++k)
    {
        const auto& firstPart = parts[k][0];
        const auto& secondPart = parts[k][1];
        if (strokeFrom[k] > strokeTo[k])
            continue;
        if (firstPart.used && secondPart.used)
            blendStrokeRows<true> (firstPixel, walk.lineStride, strokeFrom[k], strokeTo[k], firstPart, secondPart, colours[k],
                                   walk.strokes[k].alphaLevel);
        else
            blendStrokeRows<false> (firstPixel, walk.lineStride, strokeFrom[k], strokeTo[k], firstPart.used ? firstPart : secondPart,
                                    secondPart, colours[k], walk.strokes[k].alphaLevel);
    }
}
} // namespace

ZELK_CURVE_AVX2 void drawColumnsEightAtATime (const Walk& walk, int column, int endColumn, const NarrowColumns& narrow) noexcept
{
    SegmentRun run;
    // Each stroke's colour as 16-bit channels, blue, green, red and 255 for alpha, twice a half.
    __m256i colours[kMostStrokes];
    for (size_t k = 0; k < walk.strokeCount; ++k)
    {
        const auto& stroke = walk.strokes[k];
        const auto red = (short) (stroke.pairRB >> 16), blue = (short) (stroke.pairRB & 0xff), green = (short) (stroke.pairAG & 0xff);
        colours[k] = _mm256_setr_epi16 (blue, green, red, 255, blue, green, red, 255, blue, green, red, 255, blue, green, red, 255);
    }
    size_t first = 0;
    for (; column < endColumn; column += 8)
    {
        if (column + 8 > walk.frameWidth)
            break;
        const float left = (float) column;
        while (first + 2 < walk.count && walk.points[first + 1].x <= left)
            ++first;
        unsigned leftOver = 0;
        drawEight (walk, run, colours, column, first, endColumn, leftOver);
        for (int lane = 0; leftOver != 0; ++lane, leftOver >>= 1)
            if ((leftOver & 1) != 0)
                narrow.draw (narrow.context, column + lane);
    }
    for (; column < endColumn; ++column)
        narrow.draw (narrow.context, column);
}
#undef ZELK_CURVE_AVX2
#else
void drawColumnsEightAtATime (const Walk&, int column, int endColumn, const NarrowColumns& narrow) noexcept
{
    for (; column < endColumn; ++column)
        narrow.draw (narrow.context, column);
}
#endif
} // namespace zelk::tornavel::ui::curveWalk
