// The curves' walk eight columns at a time, for processors with AVX2. Column c of the eight is
// lane c: per stroke, the share of each row is worked out for the eight columns at once, with the
// arithmetic of the walk one column at a time (PixelRows.cpp) value for value, and the eight
// pixels of the row are blended as one run, the strokes in their order. A zero share leaves a
// pixel as it is (source 0, keep 256), so the lanes a stroke misses cost nothing but time.
// Built for plain x86-64 like the rest: only these functions are compiled for AVX2, without fused
// multiply-add (it rounds differently).
#include "ui/CurveWalk.h"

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
        Segment segment;
        for (int j = 0; j < kLength; ++j)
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

ZELK_CURVE_AVX2 inline int smallestOf (__m256i v) noexcept
{
    __m128i m = _mm_min_epi32 (_mm256_castsi256_si128 (v), _mm256_extracti128_si256 (v, 1));
    m = _mm_min_epi32 (m, _mm_shuffle_epi32 (m, _MM_SHUFFLE (1, 0, 3, 2)));
    m = _mm_min_epi32 (m, _mm_shuffle_epi32 (m, _MM_SHUFFLE (2, 3, 0, 1)));
    return _mm_cvtsi128_si32 (m);
}

ZELK_CURVE_AVX2 inline int largestOf (__m256i v) noexcept
{
    __m128i m = _mm_max_epi32 (_mm256_castsi256_si128 (v), _mm256_extracti128_si256 (v, 1));
    m = _mm_max_epi32 (m, _mm_shuffle_epi32 (m, _MM_SHUFFLE (1, 0, 3, 2)));
    m = _mm_max_epi32 (m, _mm_shuffle_epi32 (m, _MM_SHUFFLE (2, 3, 0, 1)));
    return _mm_cvtsi128_si32 (m);
}

// The part of one segment inside each of the eight columns, for one stroke: its rows and what
// the share of a row needs (the column walk's Part, partOf() and shareOf()).
struct PartLanes
{
    __m256i from, to;          // its rows; from > to in the lanes it has none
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

// The share of row `row` (also as a float, and plus one) that the part covers in each lane, 0
// outside its rows.
ZELK_CURVE_AVX2 inline __m256 shareOf (const PartLanes& part, __m256i row, __m256 top, __m256 nextTop) noexcept
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 overlap = _mm256_sub_ps (_mm256_min_ps (part.middleLow, nextTop), _mm256_max_ps (part.middleHigh, top));
    __m256 share = _mm256_and_ps (_mm256_cmp_ps (overlap, zero, _CMP_GT_OQ), _mm256_mul_ps (overlap, part.span));
    if (part.sloped)
    {
        const __m256 sloped = _mm256_sub_ps (clampedIntegral (_mm256_sub_ps (part.edgeLow, top), part),
                                             clampedIntegral (_mm256_sub_ps (part.edgeHigh, top), part));
        share = _mm256_blendv_ps (sloped, share, part.nearlyLevel);
    }
    const __m256i outside = _mm256_or_si256 (_mm256_cmpgt_epi32 (part.from, row), _mm256_cmpgt_epi32 (row, part.to));
    return _mm256_andnot_ps (_mm256_castsi256_ps (outside), share);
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

ZELK_CURVE_AVX2 void drawEight (const Walk& walk, SegmentRun& run, int column, size_t first, int endColumn,
                                unsigned& leftOver) noexcept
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
    const bool secondParts = _mm256_movemask_ps (inside[1]) != 0;

    // Per stroke: its parts' rows and shares, and the rows the eight columns take from it.
    PartLanes parts[kMostStrokes][2];
    int strokeFrom[kMostStrokes], strokeTo[kMostStrokes];
    int rowFrom = std::numeric_limits<int>::max(), rowTo = std::numeric_limits<int>::min();
    for (size_t k = 0; k < walk.strokeCount; ++k)
    {
        __m256 upper[2], lower[2], drawn[2], top = infinity, bottom = _mm256_sub_ps (zero, infinity);
        __m256 y[2], end[2], thickness[2];
        for (int s = 0; s < (secondParts ? 2 : 1); ++s)
        {
            const size_t at = offset + (size_t) s;
            const __m256 slope = pickFrom (run.slope, at, pick);
            const __m256 segmentX = pickFrom (run.x, at, pick);
            y[s] = _mm256_add_ps (pickFrom (run.y[k], at, pick), _mm256_mul_ps (_mm256_sub_ps (from[s], segmentX), slope));
            end[s] = _mm256_add_ps (y[s], _mm256_mul_ps (slope, span[s]));
            thickness[s] = pickFrom (run.half[k], at, pick);
            const __m256 finite = _mm256_and_ps (_mm256_cmp_ps (_mm256_and_ps (y[s], signless), infinity, _CMP_LT_OQ),
                                                 _mm256_cmp_ps (_mm256_and_ps (end[s], signless), infinity, _CMP_LT_OQ));
            drawn[s] = _mm256_and_ps (_mm256_and_ps (inside[s], finite), _mm256_castsi256_ps (pickFrom (run.drawn[k], at, pick)));
            upper[s] = _mm256_sub_ps (_mm256_min_ps (end[s], y[s]), thickness[s]);
            lower[s] = _mm256_add_ps (_mm256_max_ps (end[s], y[s]), thickness[s]);
            top = _mm256_min_ps (top, _mm256_blendv_ps (infinity, upper[s], drawn[s]));
            bottom = _mm256_max_ps (bottom, _mm256_blendv_ps (_mm256_sub_ps (zero, infinity), lower[s], drawn[s]));
            parts[k][s].slope = slope;
        }
        // The column walk leaves a stroke out of a column whose rows all lie outside the frame.
        const __m256 shown = _mm256_and_ps (_mm256_cmp_ps (bottom, zero, _CMP_GT_OQ), _mm256_cmp_ps (top, frameHeight, _CMP_LT_OQ));
        __m256i strokeRowsFrom = _mm256_set1_epi32 (std::numeric_limits<int>::max());
        __m256i strokeRowsTo = _mm256_set1_epi32 (std::numeric_limits<int>::min());
        for (int s = 0; s < (secondParts ? 2 : 1); ++s)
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
            part.from = _mm256_blendv_epi8 (_mm256_set1_epi32 (std::numeric_limits<int>::max()), rowsFrom, usedBits);
            part.to = _mm256_blendv_epi8 (_mm256_set1_epi32 (std::numeric_limits<int>::min()), rowsTo, usedBits);
            strokeRowsFrom = _mm256_min_epi32 (strokeRowsFrom, part.from);
            strokeRowsTo = _mm256_max_epi32 (strokeRowsTo, part.to);

            part.span = span[s];
            const __m256 middle = _mm256_mul_ps (half, _mm256_add_ps (y[s], end[s]));
            part.middleLow = _mm256_add_ps (middle, thickness[s]);
            part.middleHigh = _mm256_sub_ps (middle, thickness[s]);
            part.edgeLow = _mm256_add_ps (y[s], thickness[s]);
            part.edgeHigh = _mm256_sub_ps (y[s], thickness[s]);
            part.rise = _mm256_mul_ps (part.slope, part.span);
            part.halfRise = _mm256_mul_ps (half, part.rise);
            part.nearlyLevel = _mm256_cmp_ps (_mm256_and_ps (_mm256_sub_ps (end[s], y[s]), signless), _mm256_set1_ps (0.25f), _CMP_LT_OQ);
            part.flat = _mm256_cmp_ps (_mm256_and_ps (part.rise, signless), _mm256_set1_ps (1.0e-4f), _CMP_LT_OQ);
            const int slopedLanes = usedLanes & ~_mm256_movemask_ps (part.nearlyLevel);
            part.sloped = slopedLanes != 0;
            part.anyFlat = (slopedLanes & _mm256_movemask_ps (part.flat)) != 0;
        }
        if (! secondParts)
            parts[k][1].used = false;
        strokeFrom[k] = smallestOf (strokeRowsFrom);
        strokeTo[k] = largestOf (strokeRowsTo);
        if (strokeFrom[k] <= strokeTo[k])
        {
            rowFrom = std::min (rowFrom, strokeFrom[k]);
            rowTo = std::max (rowTo, strokeTo[k]);
        }
    }

    // Each stroke's colour as 16-bit channels, blue, green, red and 255 for alpha, twice a half.
    __m256i colours[kMostStrokes];
    for (size_t k = 0; k < walk.strokeCount; ++k)
    {
        const auto& stroke = walk.strokes[k];
        const auto red = (short) (stroke.pairRB >> 16), blue = (short) (stroke.pairRB & 0xff), green = (short) (stroke.pairAG & 0xff);
        colours[k] = _mm256_setr_epi16 (blue, green, red, 255, blue, green, red, 255, blue, green, red, 255, blue, green, red, 255);
    }

    const __m256i zeroBytes = _mm256_setzero_si256();
    auto* const firstPixel = walk.pixels + (size_t) column * 4;
    for (int row = rowFrom; row <= rowTo; ++row)
    {
        auto* const at = reinterpret_cast<__m256i*> (firstPixel + (size_t) row * walk.lineStride);
        const __m256i pixels = _mm256_loadu_si256 (at);
        // Pixels 0, 1, 4 and 5 in `low`, 2, 3, 6 and 7 in `high`, 16 bits a channel.
        __m256i low = _mm256_unpacklo_epi8 (pixels, zeroBytes), high = _mm256_unpackhi_epi8 (pixels, zeroBytes);
        const __m256i rowLanes = _mm256_set1_epi32 (row);
        const __m256 top = _mm256_set1_ps ((float) row), nextTop = _mm256_add_ps (top, one);
        for (size_t k = 0; k < walk.strokeCount; ++k)
        {
            if (row < strokeFrom[k] || row > strokeTo[k])
                continue;
            // The rows are summed over the column's parts in their order, from nothing.
            const auto& first0 = parts[k][0];
            const auto& second = parts[k][1];
            __m256 cover;
            if (first0.used && second.used)
                cover = _mm256_add_ps (shareOf (first0, rowLanes, top, nextTop), shareOf (second, rowLanes, top, nextTop));
            else
                cover = shareOf (first0.used ? first0 : second, rowLanes, top, nextTop);
            // blendAt(): the level from the share, 0 where it comes to nothing.
            const __m256 alphaLevel = _mm256_set1_ps (walk.strokes[k].alphaLevel);
            const __m256i level = _mm256_cvttps_epi32 (_mm256_add_ps (_mm256_mul_ps (alphaLevel, _mm256_min_ps (one, cover)), half));
            const __m256i a = _mm256_min_epi32 (_mm256_max_epi32 (level, _mm256_setzero_si256()), _mm256_set1_epi32 (256));
            const __m256i pairs = _mm256_or_si256 (a, _mm256_slli_epi32 (a, 16));
            low = blendChannels (low, colours[k], _mm256_unpacklo_epi32 (pairs, pairs));
            high = blendChannels (high, colours[k], _mm256_unpackhi_epi32 (pairs, pairs));
        }
        _mm256_storeu_si256 (at, _mm256_packus_epi16 (low, high));
    }
}
} // namespace

ZELK_CURVE_AVX2 void drawColumnsEightAtATime (const Walk& walk, int column, int endColumn, const NarrowColumns& narrow) noexcept
{
    SegmentRun run;
    size_t first = 0;
    for (; column < endColumn; column += 8)
    {
        if (column + 8 > walk.frameWidth)
            break;
        const float left = (float) column;
        while (first + 2 < walk.count && walk.points[first + 1].x <= left)
            ++first;
        unsigned leftOver = 0;
        drawEight (walk, run, column, first, endColumn, leftOver);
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
