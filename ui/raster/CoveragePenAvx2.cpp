// The coverage pen's polylines eight lines at a time, for processors with AVX2. Built for plain
// x86-64 like the rest: only these functions are compiled for AVX2 (without fused multiply-add,
// which rounds differently), and the pen calls them only where the processor has it.
#include "ui/raster/LineRasteriser.h"

#if ZELK_COVERAGE_PEN_AVX2
 #include "ui/raster/Avx2Lanes.h"

 #include <immintrin.h>

namespace zelk::tornavel::ui
{
// A namespace of their own: in a unity build these share a translation unit with other sources.
namespace coveragePenAvx2
{
#define ZELK_AVX2 __attribute__ ((target ("avx2")))

// Per lane: p where the mask (all ones or all zeros in each lane) is set, q where it is not.
ZELK_AVX2 inline __m256 pickEight (__m256 mask, __m256 p, __m256 q) noexcept
{
    return _mm256_blendv_ps (q, p, mask);
}

ZELK_AVX2 inline __m256i pickEight (__m256i mask, __m256i p, __m256i q) noexcept
{
    return _mm256_blendv_epi8 (q, p, mask);
}

// Per lane: the value's magnitude is below the limit (false where it is not a number).
ZELK_AVX2 inline __m256 isNear (__m256 v, __m256 magnitude, __m256 limit) noexcept
{
    return _mm256_cmp_ps (_mm256_and_ps (v, magnitude), limit, _CMP_LT_OS);
}

// ceil() of eight values well inside the int range.
ZELK_AVX2 inline __m256i ceilOfEight (__m256 v) noexcept
{
    const __m256i i = _mm256_cvttps_epi32 (v);
    return _mm256_sub_epi32 (i, _mm256_castps_si256 (_mm256_cmp_ps (_mm256_cvtepi32_ps (i), v, _CMP_LT_OS)));
}

// The ends of the eight lines between nine consecutive points (from points[0] to points[8]),
// scaled: line i runs from (xa[i], ya[i]) to (xb[i], yb[i]).
ZELK_AVX2 inline void eightLinesEnds (const juce::Point<float>* points, __m256 scale, __m256& xa, __m256& ya, __m256& xb,
                                      __m256& yb) noexcept
{
    static_assert (sizeof (juce::Point<float>) == 2 * sizeof (float), "points are x, y pairs");
    const float* from = &points[0].x;
    // Each 256-bit load holds four points; the halves are paired so that one shuffle gives the
    // eight x (or y) in order.
    const __m256 a03 = _mm256_loadu_ps (from), a47 = _mm256_loadu_ps (from + 8);
    const __m256 b03 = _mm256_loadu_ps (from + 2), b47 = _mm256_loadu_ps (from + 10);
    const __m256 a0145 = _mm256_permute2f128_ps (a03, a47, 0x20), a2367 = _mm256_permute2f128_ps (a03, a47, 0x31);
    const __m256 b0145 = _mm256_permute2f128_ps (b03, b47, 0x20), b2367 = _mm256_permute2f128_ps (b03, b47, 0x31);
    xa = _mm256_mul_ps (_mm256_shuffle_ps (a0145, a2367, _MM_SHUFFLE (2, 0, 2, 0)), scale);
    ya = _mm256_mul_ps (_mm256_shuffle_ps (a0145, a2367, _MM_SHUFFLE (3, 1, 3, 1)), scale);
    xb = _mm256_mul_ps (_mm256_shuffle_ps (b0145, b2367, _MM_SHUFFLE (2, 0, 2, 0)), scale);
    yb = _mm256_mul_ps (_mm256_shuffle_ps (b0145, b2367, _MM_SHUFFLE (3, 1, 3, 1)), scale);
}

// The ends of the eight lines from from[i * step] to to[i * step], i = 0..7, scaled.
ZELK_AVX2 inline void eightLinesEndsApart (const juce::Point<float>* from, const juce::Point<float>* to, __m256i xIndices,
                                           __m256 scale, __m256& xa, __m256& ya, __m256& xb, __m256& yb) noexcept
{
    const __m256i yIndices = _mm256_add_epi32 (xIndices, _mm256_set1_epi32 (1));
    xa = _mm256_mul_ps (_mm256_i32gather_ps (&from[0].x, xIndices, 4), scale);
    ya = _mm256_mul_ps (_mm256_i32gather_ps (&from[0].x, yIndices, 4), scale);
    xb = _mm256_mul_ps (_mm256_i32gather_ps (&to[0].x, xIndices, 4), scale);
    yb = _mm256_mul_ps (_mm256_i32gather_ps (&to[0].x, yIndices, 4), scale);
}

using avx2Lanes::largestOf;
using avx2Lanes::smallestOf;

// The columns first to end of a shallow line that lies inside the buffer (weights `stride` floats
// a row, `mask` per column), eight at a time while eight mask values and eight pixels of a row
// can be read: each column's two shares worked out with shallowWalk()'s arithmetic, then added
// a row at a time, eight pixels at once. The columns differ, so each pixel takes at most one
// share of the line, and a pixel that takes none (lanes past the line's end, or on another row)
// takes 0, which leaves its sum as it was: the same bits as shallowWalk(). Returns the first
// column left.
ZELK_AVX2 inline int columnsByRows (float* weights, size_t stride, const float* mask, int width, float x0, float y0, float q,
                                    float k, int first, int end) noexcept
{
    const __m256 x0Eight = _mm256_set1_ps (x0), y0Eight = _mm256_set1_ps (y0), qEight = _mm256_set1_ps (q), kEight = _mm256_set1_ps (k);
    const __m256 one = _mm256_set1_ps (1.0f), eight = _mm256_set1_ps (8.0f);
    const __m256i lanes = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7), oneRow = _mm256_set1_epi32 (1);
    __m256 column = _mm256_add_ps (_mm256_set1_ps ((float) first), _mm256_setr_ps (0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f));
    int c = first;
    for (; c < end && c + 8 <= width; c += 8, column = _mm256_add_ps (column, eight))
    {
        const __m256 y = _mm256_add_ps (y0Eight, _mm256_mul_ps (_mm256_sub_ps (column, x0Eight), qEight));
        const __m256i row = _mm256_cvttps_epi32 (y);
        const __m256 f = _mm256_cvtepi32_ps (row), below = _mm256_sub_ps (y, f);
        const __m256 limit = _mm256_loadu_ps (mask + c);
        // Columns past the line's end are worked out but take nothing.
        const int last = std::min (end - c, 8) - 1;
        const __m256 drawn = _mm256_castsi256_ps (_mm256_cmpgt_epi32 (_mm256_set1_epi32 (last + 1), lanes));
        const __m256 upper = _mm256_and_ps (_mm256_and_ps (drawn, _mm256_cmp_ps (f, limit, _CMP_LT_OS)),
                                            _mm256_mul_ps (_mm256_sub_ps (one, below), kEight));
        const __m256 lower = _mm256_and_ps (_mm256_and_ps (drawn, _mm256_cmp_ps (_mm256_add_ps (f, one), limit, _CMP_LT_OS)),
                                            _mm256_mul_ps (below, kEight));
        // Along the line y only rises or only falls, so the first and last columns drawn hold
        // its highest and lowest rows.
        const int firstRow = _mm256_cvtsi256_si32 (row);
        const int lastRow = _mm256_cvtsi256_si32 (_mm256_permutevar8x32_epi32 (row, _mm256_set1_epi32 (last)));
        if (firstRow == lastRow)
        {
            float* p = weights + (size_t) firstRow * stride + (size_t) c;
            _mm256_storeu_ps (p, _mm256_add_ps (_mm256_loadu_ps (p), upper));
            _mm256_storeu_ps (p + stride, _mm256_add_ps (_mm256_loadu_ps (p + stride), lower));
            continue;
        }
        // Each row from the highest to the one below the lowest: the upper shares of the columns
        // on it and the lower shares of those on the row above.
        const __m256i rowBelow = _mm256_add_epi32 (row, oneRow);
        const int highest = std::min (firstRow, lastRow), lowest = std::max (firstRow, lastRow) + 1;
        float* p = weights + (size_t) highest * stride + (size_t) c;
        for (int r = highest; r <= lowest; ++r, p += stride)
        {
            const __m256i here = _mm256_set1_epi32 (r);
            const __m256 shares = _mm256_or_ps (_mm256_and_ps (_mm256_castsi256_ps (_mm256_cmpeq_epi32 (row, here)), upper),
                                                _mm256_and_ps (_mm256_castsi256_ps (_mm256_cmpeq_epi32 (rowBelow, here)), lower));
            _mm256_storeu_ps (p, _mm256_add_ps (_mm256_loadu_ps (p), shares));
        }
    }
    return c;
}
// Adds the two lowest of `shares` to the two pixels from p on.
ZELK_AVX2 inline void addPair (float* p, __m128 shares) noexcept
{
    // Moved as 64 bits through the integer forms, which may lie anywhere (a float's alignment).
    const __m128 pair = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)));
    _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), _mm_castps_si128 (_mm_add_ps (pair, shares)));
}
} // namespace coveragePenAvx2

// Each line's set-up is fourLinesAtATime()'s, lane for lane. The lines that lie inside and
// have at most kSideBySideSteps columns (shallow) or rows (steep) are then walked side by side,
// one column or row of each at a time, with shallowWalk()'s and steepWalk()'s arithmetic (so
// the same weights), each step's pixel and two weights kept; finally the eight lines are drawn
// in order: a line walked side by side adds its kept weights, any other takes its own road as
// drawLine() would send it. So every pixel takes its sums in the order the lines drawn one by
// one would give them. The last few lines of a polyline (or of linesBetween()) go as eight
// more, padded with lines from a point to itself, which light nothing and mark no row.
ZELK_AVX2 size_t CoveragePen::eightLinesAtATime (const juce::Point<float>* points, size_t count, float scale) noexcept
{
    // Line i runs from point i to point i + 1.
    const size_t lines = count - 1;
    const size_t done = eightAtATime<false> (points, points + 1, lines, 1, scale);
    if (done < lines)
    {
        // The last few lines as eight more: those past the end run from the last point to
        // itself, which lights nothing and marks no row.
        const size_t left = lines - done;
        juce::Point<float> lastPoints[9];
        for (size_t i = 0; i < 9; ++i)
            lastPoints[i] = points[done + std::min (i, left)];
        eightAtATime<false> (lastPoints, lastPoints + 1, 8, 1, scale);
    }
    return count;
}

ZELK_AVX2 size_t CoveragePen::eightLinesBetween (const juce::Point<float>* from, const juce::Point<float>* to, size_t count,
                                            size_t step, float scale) noexcept
{
    // Eight lines' coordinates lie within 32-bit reach of the first's.
    if (step > (size_t) std::numeric_limits<std::int32_t>::max() / 16)
        return 0;
    const size_t done = eightAtATime<true> (from, to, count, step, scale);
    if (done < count)
    {
        // The last few lines as eight more: those past the end run from the last line's end to
        // itself, which lights nothing and marks no row.
        const size_t left = count - done;
        juce::Point<float> lastFrom[8], lastTo[8];
        for (size_t i = 0; i < 8; ++i)
        {
            lastTo[i] = to[(done + std::min (i, left - 1)) * step];
            lastFrom[i] = i < left ? from[(done + i) * step] : lastTo[i];
        }
        eightAtATime<true> (lastFrom, lastTo, 8, 1, scale);
    }
    return count;
}

template <bool apart>
ZELK_AVX2 size_t CoveragePen::eightAtATime (const juce::Point<float>* from, const juce::Point<float>* to, size_t count, size_t step,
                                       float scale) noexcept
{
    using namespace coveragePenAvx2;
    // Apart: where the eight lines' x lie from their first line's, in floats.
    const __m256i xIndices = _mm256_mullo_epi32 (_mm256_setr_epi32 (0, 2, 4, 6, 8, 10, 12, 14), _mm256_set1_epi32 ((std::int32_t) step));
    const __m256 scales = _mm256_set1_ps (scale), zero = _mm256_setzero_ps(), one = _mm256_set1_ps (1.0f);
    const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)), nearLimit = _mm256_set1_ps (kNear);
    const __m256i widths = _mm256_set1_epi32 (width), heights = _mm256_set1_epi32 (height);
    const __m256 lastRows = _mm256_set1_ps (lastRow), lastColumns = _mm256_set1_ps (lastColumn);
    const __m256 strengths = _mm256_set1_ps (strength);
    const __m256i steepest = _mm256_set1_epi32 (kSideBySideSteps + 1), strides = _mm256_set1_epi32 ((std::int32_t) stride);

    alignas (32) float ax[8], ay[8], bx[8], by[8], x0s8[8], y0s8[8], x1s[8], y1s[8], qs8[8], ks8[8], highs[8], lows[8];
    alignas (32) std::int32_t firsts[8], ends[8], counts[8];
    // Per step and line, the shares of the pixel the line falls in and of the next one, side by
    // side: lines 0, 1, 4, 5 in the step's first eight floats, 2, 3, 6, 7 in its last.
    alignas (32) float shares[16 * kSideBySideSteps];
    alignas (32) std::int32_t places[8 * kSideBySideSteps];
    // The rows the lines walked side by side light, gathered over the groups.
    __m256i highestRows = _mm256_set1_epi32 (height), lowestRows = _mm256_set1_epi32 (-1);
    float* const pixels = weights;
    size_t line = 0;
    for (; line + 8 <= count; line += 8)
    {
        // Lines line + i, i = 0..7.
        __m256 xa, ya, xb, yb;
        if constexpr (apart)
            eightLinesEndsApart (from + line * step, to + line * step, xIndices, scales, xa, ya, xb, yb);
        else
            eightLinesEnds (from + line, scales, xa, ya, xb, yb);
        const __m256 nearLanes = _mm256_and_ps (_mm256_and_ps (isNear (xa, magnitude, nearLimit), isNear (ya, magnitude, nearLimit)),
                                                _mm256_and_ps (isNear (xb, magnitude, nearLimit), isNear (yb, magnitude, nearLimit)));
        const int nearBits = _mm256_movemask_ps (nearLanes);

        // Shallow lines run left to right, steep ones top to bottom.
        const __m256 shallow = _mm256_cmp_ps (_mm256_and_ps (_mm256_sub_ps (xb, xa), magnitude),
                                              _mm256_and_ps (_mm256_sub_ps (yb, ya), magnitude), _CMP_GE_OS);
        const __m256 swap = pickEight (shallow, _mm256_cmp_ps (xb, xa, _CMP_LT_OS), _mm256_cmp_ps (yb, ya, _CMP_LT_OS));
        const __m256 x0 = pickEight (swap, xb, xa), y0 = pickEight (swap, yb, ya);
        const __m256 x1 = pickEight (swap, xa, xb), y1 = pickEight (swap, ya, yb);
        const __m256 along0 = pickEight (shallow, x0, y0), along1 = pickEight (shallow, x1, y1);
        const __m256 across0 = pickEight (shallow, y0, x0), across1 = pickEight (shallow, y1, x1);
        // A shallow line without length has no slope.
        const __m256 slope = _mm256_div_ps (_mm256_sub_ps (across1, across0), _mm256_sub_ps (along1, along0));
        const __m256 q = _mm256_andnot_ps (_mm256_andnot_ps (_mm256_cmp_ps (x1, x0, _CMP_GT_OS), shallow), slope);
        const __m256 k = _mm256_mul_ps (_mm256_sqrt_ps (_mm256_add_ps (_mm256_mul_ps (q, q), one)), strengths);

        __m256i first = ceilOfEight (along0);
        first = _mm256_and_si256 (first, _mm256_cmpgt_epi32 (first, _mm256_setzero_si256()));
        const __m256i limit = pickEight (_mm256_castps_si256 (shallow), widths, heights);
        __m256i end = ceilOfEight (along1);
        end = pickEight (_mm256_cmpgt_epi32 (limit, end), end, limit);
        const __m256 acrossFirst = _mm256_add_ps (across0, _mm256_mul_ps (_mm256_sub_ps (_mm256_cvtepi32_ps (first), along0), q));
        const __m256 acrossLast = _mm256_add_ps (
            across0, _mm256_mul_ps (_mm256_sub_ps (_mm256_cvtepi32_ps (_mm256_sub_epi32 (end, _mm256_set1_epi32 (1))), along0), q));
        const __m256 high = _mm256_min_ps (acrossFirst, acrossLast), low = _mm256_max_ps (acrossFirst, acrossLast);
        const __m256 inside = _mm256_and_ps (_mm256_cmp_ps (high, zero, _CMP_GE_OS),
                                             _mm256_cmp_ps (low, pickEight (shallow, lastRows, lastColumns), _CMP_LT_OS));
        const int insideBits = _mm256_movemask_ps (inside);
        const int shallowBits = _mm256_movemask_ps (shallow);

        // The lines walked side by side: near, inside, with a column (or row) and not too many.
        const __m256i columns = _mm256_sub_epi32 (end, first);
        const __m256i together = _mm256_and_si256 (
            _mm256_castps_si256 (_mm256_and_ps (nearLanes, inside)),
            _mm256_and_si256 (_mm256_cmpgt_epi32 (columns, _mm256_setzero_si256()), _mm256_cmpgt_epi32 (steepest, columns)));
        const int togetherBits = sideBySide ? _mm256_movemask_ps (_mm256_castsi256_ps (together)) : 0;

        // What a line walked alone needs, kept only where one is (most groups have none).
        if (togetherBits != 0xff)
        {
            _mm256_store_ps (ax, xa);
            _mm256_store_ps (ay, ya);
            _mm256_store_ps (bx, xb);
            _mm256_store_ps (by, yb);
            _mm256_store_ps (x0s8, x0);
            _mm256_store_ps (y0s8, y0);
            _mm256_store_ps (x1s, x1);
            _mm256_store_ps (y1s, y1);
            _mm256_store_ps (qs8, q);
            _mm256_store_ps (ks8, k);
            _mm256_store_ps (highs, high);
            _mm256_store_ps (lows, low);
            _mm256_store_si256 (reinterpret_cast<__m256i*> (firsts), first);
            _mm256_store_si256 (reinterpret_cast<__m256i*> (ends), end);
        }

        if (togetherBits != 0)
        {
            const __m256i taken = _mm256_and_si256 (together, columns);
            _mm256_store_si256 (reinterpret_cast<__m256i*> (counts), taken);
            const int steps = largestOf (taken);

            // The rows lit: a shallow line's from its highest row to the row below its lowest,
            // a steep line's its own.
            const __m256i shallowInt = _mm256_castps_si256 (shallow);
            const __m256i tops = pickEight (shallowInt, _mm256_cvttps_epi32 (high), first);
            const __m256i bottoms = pickEight (shallowInt, _mm256_add_epi32 (_mm256_cvttps_epi32 (low), _mm256_set1_epi32 (1)),
                                               _mm256_sub_epi32 (end, _mm256_set1_epi32 (1)));
            highestRows = _mm256_min_epi32 (highestRows, pickEight (together, tops, highestRows));
            lowestRows = _mm256_max_epi32 (lowestRows, pickEight (together, bottoms, lowestRows));

            // Each line's columns (shallow) or rows (steep) one at a time, all eight at once,
            // with shallowWalk()'s and steepWalk()'s arithmetic: across the line at `along`, the
            // pixel it falls in and the next lit by their shares. A line not walked here starts
            // at 0; the mask is read only for the steps a line has (inside the buffer), and what
            // is worked out past a line's end is not drawn.
            const __m256i start = _mm256_and_si256 (together, first);
            __m256 along = _mm256_cvtepi32_ps (start);
            __m256i alongIndex = start, stepsLeft = taken;
            for (int s = 0; s < steps; ++s, along = _mm256_add_ps (along, one), alongIndex = _mm256_add_epi32 (alongIndex, _mm256_set1_epi32 (1)),
                     stepsLeft = _mm256_sub_epi32 (stepsLeft, _mm256_set1_epi32 (1)))
            {
                const __m256 walked = _mm256_castsi256_ps (_mm256_cmpgt_epi32 (stepsLeft, _mm256_setzero_si256()));
                const __m256 across = _mm256_add_ps (across0, _mm256_mul_ps (_mm256_sub_ps (along, along0), q));
                const __m256i acrossIndex = _mm256_cvttps_epi32 (across);
                const __m256 f = _mm256_cvtepi32_ps (acrossIndex), fraction = _mm256_sub_ps (across, f);
                // Shallow: the mask of the line's column, against the pixel's row and the one
                // below; steep: the masks of the pixel's column and the next, against the row.
                const __m256i nextIndex = _mm256_add_epi32 (acrossIndex, _mm256_set1_epi32 (1));
                const __m256i firstMask = pickEight (shallowInt, alongIndex, acrossIndex);
                const __m256i secondMask = pickEight (shallowInt, alongIndex, nextIndex);
                const __m256 limit0 = _mm256_mask_i32gather_ps (_mm256_setzero_ps(), mask, firstMask, walked, 4);
                const __m256 limit1 = _mm256_mask_i32gather_ps (_mm256_setzero_ps(), mask, secondMask, walked, 4);
                const __m256 height0 = pickEight (shallow, f, along);
                const __m256 height1 = pickEight (shallow, _mm256_add_ps (f, one), along);
                const __m256 nearEight = _mm256_and_ps (_mm256_cmp_ps (height0, limit0, _CMP_LT_OS), _mm256_mul_ps (_mm256_sub_ps (one, fraction), k));
                const __m256 farEight = _mm256_and_ps (_mm256_cmp_ps (height1, limit1, _CMP_LT_OS), _mm256_mul_ps (fraction, k));
                _mm256_store_ps (shares + 16 * s, _mm256_unpacklo_ps (nearEight, farEight));
                _mm256_store_ps (shares + 16 * s + 8, _mm256_unpackhi_ps (nearEight, farEight));
                // A pixel's place is row x stride + column: the row and the stride are below
                // 2^15, so one multiply-add of 16-bit halves gives it.
                const __m256i row = pickEight (shallowInt, acrossIndex, alongIndex);
                const __m256i column = pickEight (shallowInt, alongIndex, acrossIndex);
                _mm256_store_si256 (reinterpret_cast<__m256i*> (places + 8 * s), _mm256_add_epi32 (_mm256_madd_epi16 (row, strides), column));
            }
        }

        // Unrolled: each line's bit and the place of its kept shares are then known as written.
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i)
        {
            const int bit = 1 << i;
            if ((togetherBits & bit) != 0)
            {
                // The line's shares among the step's sixteen.
                static constexpr int keptAt[8] { 0, 2, 8, 10, 4, 6, 12, 14 };
                const float* kept = shares + keptAt[i];
                if ((shallowBits & bit) != 0)
                    for (int s = 0; s < counts[i]; ++s, kept += 16)
                    {
                        // The pixel and the one below.
                        float* at = pixels + places[8 * s + i];
                        at[0] += kept[0];
                        at[stride] += kept[1];
                    }
                else
                    for (int s = 0; s < counts[i]; ++s, kept += 16)
                        // The pixel and the one to its right, as a pair.
                        addPair (pixels + places[8 * s + i], _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (kept))));
            }
            else if ((nearBits & bit) == 0)
                carefulLine (ax[i], ay[i], bx[i], by[i]);
            else if (firsts[i] >= ends[i])
                continue;
            else if ((insideBits & bit) == 0)
                carefulLine (x0s8[i], y0s8[i], x1s[i], y1s[i]);
            else if ((shallowBits & bit) != 0)
            {
                // A long line: its columns eight at a time, the rest as one line alone.
                const int rest = columnsByRows (pixels, stride, mask, width, x0s8[i], y0s8[i], qs8[i], ks8[i], firsts[i], ends[i]);
                shallowWalk (x0s8[i], y0s8[i], qs8[i], ks8[i], rest, ends[i], highs[i], lows[i]);
            }
            else
                steepWalk (x0s8[i], y0s8[i], qs8[i], ks8[i], firsts[i], ends[i]);
        }
    }
    top = std::min (top, smallestOf (highestRows));
    bottom = std::max (bottom, largestOf (lowestRows));
    return line;
}

#undef ZELK_AVX2
} // namespace zelk::tornavel::ui
#endif
