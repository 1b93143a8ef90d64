#pragma once

#include "ui/raster/CpuFeatures.h"
#include "ui/raster/RasterMath.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

// The coverage pen's lines eight at a time (CoveragePenAvx2.cpp), where the compiler can build
// a function for AVX2 beside the plain x86-64 code.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
 #define ZELK_COVERAGE_PEN_AVX2 1
#else
 #define ZELK_COVERAGE_PEN_AVX2 0
#endif

namespace zelk::tornavel::ui
{
// The scene's light: a float buffer that lines of light are summed into, the pen that draws
// antialiased lines into it, and the conversion of its sums into pixels blended over the frame.
// The pen and the conversion are inline: a frame draws some twenty thousand lines and converts
// every lit block of the buffer. Message thread (the scene's render; the tests).

// A float light buffer: red, green, blue and coverage per pixel, each a sum of light. Only the
// rows touched since the last clear are cleared and converted, and within them only the blocks
// of 16 columns that were touched: the light is thin lines over a dark picture, so most of every
// row stays zero and need not be walked.
struct GlowBuffer
{
    std::vector<float> pixels;             // 4 floats per pixel, row by row
    int width = 0, height = 0;             // physical pixels
    int dirtyTop = 0, dirtyBottom = -1;    // rows touched since the last clear (empty: height, -1)
    int shownTop = 0, shownBottom = -1;    // rows converted into the picture last frame
    static constexpr int kBlockShift = 4;  // blocks of 16 columns
    int blocksPerRow = 0;
    std::vector<std::uint8_t> dirtyBlocks; // per row, per block: touched since the last clear
    const std::vector<float>* mask = nullptr; // per column: a pixel shows only on a row above it

    void resize (int newWidth, int newHeight);
    void clearDirtyRows() noexcept;
    bool dirtyIsEmpty() const noexcept { return dirtyBottom < dirtyTop; }
    bool hasBlocks() const noexcept
    {
        const auto n = (size_t) height * (size_t) blocksPerRow;
        return n > 0 && dirtyBlocks.size() == n;
    }
    float* pixel (int x, int y) noexcept { return pixels.data() + 4 * ((size_t) y * (size_t) width + (size_t) x); }
};

// The coverage of the scene's own ink: nearly every line it draws (the filaments, the terrain)
// is the ink at some strength, so one sum a pixel (its weight) holds it, a quarter of the colour
// buffer's memory. The lines that carry other colours (the red and cyan ghosts of a torn
// filament) go to a GlowBuffer beside it. Only the rows touched since the last conversion are
// converted, and the conversion clears the sums as it converts them.
struct CoverageBuffer
{
    std::vector<float> weights;          // 1 float per pixel, row by row
    int width = 0, height = 0;           // physical pixels
    int dirtyTop = 0, dirtyBottom = -1;  // rows lit since the frame began (empty: height, -1)
    const std::vector<float>* mask = nullptr; // per column: a pixel shows only on a row above it
    // Room for CoverageConversion's table of what each weight turns into (kept here so that a frame
    // allocates nothing): per step of weight, 8 channels of 16 bits; and what it was worked out
    // for (ink red, green, blue, fill red, green, blue, light background, strobing).
    std::vector<std::uint16_t> conversionTable;
    // The same table's premultiplied pixels alone (ARGB, 8 bits a channel), which the wide
    // conversion reads eight at a time.
    std::vector<std::uint32_t> conversionPixels;
    float conversionKey[8] {};
    static constexpr int kWeightSteps = 256;   // steps per unit of weight: finer than a level
    static constexpr int kTableEntries = 1024; // weights 0 up to 4

    void resize (int newWidth, int newHeight);
    bool dirtyIsEmpty() const noexcept { return dirtyBottom < dirtyTop; }
    float* row (int y) noexcept { return weights.data() + (size_t) y * (size_t) width; }
};

namespace lineWalk
{
// ceil() of a finite coordinate, held first to -1 .. limit + 1 (beyond which every walk is cut
// to the buffer anyway), without the library call.
inline int ceilWithin (float v, int limit) noexcept
{
    const float held = juce::jlimit (-1.0f, (float) limit + 1.0f, v);
    const int i = (int) held;
    return (float) i < held ? i + 1 : i;
}

// The square root of a value of at least 1, without the library call that errno handling
// forces on std::sqrt (the instruction rounds exactly as the library does).
inline float rootOf (float v) noexcept
{
#if defined(__SSE2__)
    return _mm_cvtss_f32 (_mm_sqrt_ss (_mm_set_ss (v)));
#else
    return std::sqrt (v);
#endif
}

// One line of finite coordinates, in pixel units, walked with every pixel tested against the
// buffer's edges: each column (or row, where the line is steep) lights the two pixels around
// it, shared by their distance, never outside width x height nor on or below the mask (per
// column: a pixel shows only on a row above it; null: no mask). markRows (first, last) hears
// the rows the walk may light before it lights them (a row or two more than it does);
// plot (column, row, weight) lights one pixel.
template <typename MarkRows, typename Plot>
void walk (float x0, float y0, float x1, float y1, int width, int height, const float* mask, MarkRows&& markRows,
           Plot&& plot) noexcept
{
    constexpr float noMask = std::numeric_limits<float>::infinity();
    if (std::abs (x1 - x0) >= std::abs (y1 - y0))
    {
        if (x1 < x0)
        {
            std::swap (x0, x1);
            std::swap (y0, y1);
        }
        const float q = x1 > x0 ? (y1 - y0) / (x1 - x0) : 0.0f;
        const float k = rootOf (q * q + 1.0f);
        const int first = std::max (ceilWithin (x0, width), 0);
        const int end = std::min (ceilWithin (x1, width), width);
        if (first >= end)
            return;
        {
            const float ya = y0 + ((float) first - x0) * q, yb = y0 + ((float) (end - 1) - x0) * q;
            const float high = juce::jlimit (-1.0f, (float) height, std::min (ya, yb));
            const float low = juce::jlimit (-1.0f, (float) height, std::max (ya, yb));
            markRows (rasterMath::floorToInt (high), rasterMath::floorToInt (low) + 1);
            // Along the line y only rises or only falls (each step of its sum rounds the same
            // way), so with its first and last columns both below or both above the buffer
            // every column is, and none would be lit.
            if (std::min (ya, yb) >= (float) height || std::max (ya, yb) < -1.0f)
                return;
        }
        const float lowest = (float) height;
        for (int c = first; c < end; ++c)
        {
            const float y = y0 + ((float) c - x0) * q;
            if (! (y >= -1.0f && y < lowest))
                continue;
            const int row = rasterMath::floorToInt (y);
            const float f = (float) row, below = y - f;
            const float limit = mask != nullptr ? mask[c] : noMask;
            if (row >= 0 && f < limit)
                plot (c, row, (1.0f - below) * k);
            const float weight = below * k;
            if (weight > 0.0f && row + 1 < height && f + 1.0f < limit)
                plot (c, row + 1, weight);
        }
        return;
    }

    if (y1 < y0)
    {
        std::swap (x0, x1);
        std::swap (y0, y1);
    }
    const float q = (x1 - x0) / (y1 - y0);
    const float k = rootOf (q * q + 1.0f);
    const int first = std::max (ceilWithin (y0, height), 0);
    const int end = std::min (ceilWithin (y1, height), height);
    if (first >= end)
        return;
    markRows (first, end - 1);
    const float widest = (float) width;
    for (int r = first; r < end; ++r)
    {
        const float x = x0 + ((float) r - y0) * q;
        if (! (x >= -1.0f && x < widest))
            continue;
        const int column = rasterMath::floorToInt (x);
        const float f = (float) column, beyond = x - f, rowValue = (float) r;
        if (column >= 0 && (mask == nullptr || rowValue < mask[column]))
            plot (column, r, (1.0f - beyond) * k);
        const float weight = beyond * k;
        if (weight > 0.0f && column + 1 < width && (mask == nullptr || rowValue < mask[column + 1]))
            plot (column + 1, r, weight);
    }
}

#if defined(__SSE2__)
// The ends of the four lines between five consecutive points (from points[0] to points[4]),
// scaled: line i runs from (xa[i], ya[i]) to (xb[i], yb[i]).
inline void fourLinesEnds (const juce::Point<float>* points, __m128 scale, __m128& xa, __m128& ya, __m128& xb, __m128& yb) noexcept
{
    static_assert (sizeof (juce::Point<float>) == 2 * sizeof (float), "points are x, y pairs");
    const float* from = &points[0].x;
    const __m128 a01 = _mm_loadu_ps (from), a23 = _mm_loadu_ps (from + 4);
    const __m128 b01 = _mm_loadu_ps (from + 2), b23 = _mm_loadu_ps (from + 6);
    xa = _mm_mul_ps (_mm_shuffle_ps (a01, a23, _MM_SHUFFLE (2, 0, 2, 0)), scale);
    ya = _mm_mul_ps (_mm_shuffle_ps (a01, a23, _MM_SHUFFLE (3, 1, 3, 1)), scale);
    xb = _mm_mul_ps (_mm_shuffle_ps (b01, b23, _MM_SHUFFLE (2, 0, 2, 0)), scale);
    yb = _mm_mul_ps (_mm_shuffle_ps (b01, b23, _MM_SHUFFLE (3, 1, 3, 1)), scale);
}

// Per lane: p where the mask is set, q where it is not.
inline __m128 pickFour (__m128 mask, __m128 p, __m128 q) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, p), _mm_andnot_ps (mask, q));
}
#endif
} // namespace lineWalk

// Draws antialiased lines of light into a glow buffer. A frame draws some twenty thousand short
// lines, so everything a line needs from the buffer is read once when the pen is made, and the
// rows it touched go back into the buffer when the pen is done with.
class GlowPen
{
public:
    explicit GlowPen (GlowBuffer& target) noexcept
        : buffer (target), width (target.width), height (target.height), stride ((size_t) target.width),
          blocksPerRow ((size_t) target.blocksPerRow), top (target.dirtyTop), bottom (target.dirtyBottom)
    {
        usable = width > 0 && height > 0 && target.pixels.size() >= (size_t) width * (size_t) height * 4;
        pixels = target.pixels.data();
        mask = target.mask != nullptr && target.mask->size() >= (size_t) std::max (width, 0) ? target.mask->data() : nullptr;
        blocks = target.hasBlocks() ? target.dirtyBlocks.data() : nullptr;
    }

    ~GlowPen()
    {
        buffer.dirtyTop = top;
        buffer.dirtyBottom = bottom;
    }

    void setLight (float red, float green, float blue, float coverage) noexcept
    {
        colour[0] = red;
        colour[1] = green;
        colour[2] = blue;
        colour[3] = coverage;
#if defined(__SSE2__)
        light = _mm_loadu_ps (colour);
#endif
    }

    // One line, in pixel units: each column (or row, where the line is steep) lights the two
    // pixels around it, shared by their distance. Nothing lands outside the buffer or on or below
    // the mask.
    void line (float x0, float y0, float x1, float y1) noexcept
    {
        if (! usable || ! (std::isfinite (x0) && std::isfinite (y0) && std::isfinite (x1) && std::isfinite (y1)))
            return;
        lineWalk::walk (
            x0, y0, x1, y1, width, height, mask, [this] (int first, int last) { markRows (first, last); },
            [this] (int column, int row, float weight) { add (column, row, weight); });
    }

private:
    // Adds weight x light to a pixel inside the buffer; the caller checks the bounds and the mask.
    void add (int column, int row, float weight) noexcept
    {
        float* p = pixels + 4 * ((size_t) row * stride + (size_t) column);
#if defined(__SSE2__)
        _mm_storeu_ps (p, _mm_add_ps (_mm_loadu_ps (p), _mm_mul_ps (_mm_set1_ps (weight), light)));
#else
        for (int i = 0; i < 4; ++i)
            p[i] += weight * colour[i];
#endif
        if (blocks != nullptr)
            blocks[(size_t) row * blocksPerRow + (size_t) (column >> GlowBuffer::kBlockShift)] = 1;
    }

    // Widens the rows touched to hold these (held to the buffer); a walk marks the rows it may
    // light before it lights them, which may be a row or two more than it does.
    void markRows (int first, int last) noexcept
    {
        top = std::min (top, std::max (first, 0));
        bottom = std::max (bottom, std::min (last, height - 1));
    }

    GlowBuffer& buffer;
    // Everything the walk touches lives here: the byte-sized block flags may alias any memory,
    // so fields read through `buffer` would be fetched again after every pixel.
    const int width, height;
    const size_t stride, blocksPerRow;
    int top, bottom;
    bool usable = false;
    float* pixels = nullptr;
    const float* mask = nullptr;
    std::uint8_t* blocks = nullptr;
    float colour[4] {};
#if defined(__SSE2__)
    __m128 light = _mm_setzero_ps();
#endif
};

// Draws antialiased lines of the ink's light into a coverage buffer, with the same walk as GlowPen:
// each column (or row, where the line is steep) lights the two pixels around it, shared by
// their distance, nothing outside the buffer or on or below the mask. The scene's lines are a
// few pixels long, so what a line costs is mostly what it does before its walk: a line that
// lies well inside the buffer takes a short road without the edge tests and without branching
// on the mask (a pixel the mask hides receives 0); any other takes the careful one.
class CoveragePen
{
public:
    explicit CoveragePen (CoverageBuffer& target) noexcept
        : buffer (target), width (target.width), height (target.height), stride ((size_t) target.width),
          top (target.dirtyTop), bottom (target.dirtyBottom)
    {
        usable = width > 0 && height > 0 && target.weights.size() >= (size_t) width * (size_t) height;
        weights = target.weights.data();
        mask = target.mask != nullptr && target.mask->size() >= (size_t) std::max (width, 0) ? target.mask->data() : noMaskRow();
        // Without a mask the short road reads the open row, which must be as wide as the buffer.
        shortRoad = usable && (mask != noMaskRow() || width <= kOpenRow);
        lastRow = (float) (height - 1);
        lastColumn = (float) (width - 1);
#if defined(__SSE2__)
        // Side by side, a pixel's place is worked out in 16-bit halves and kept in 32 bits.
        sideBySide = shortRoad && width < 32768 && height < 32768 && (size_t) width * (size_t) height < (size_t) 1 << 31;
#endif
#if ZELK_COVERAGE_PEN_AVX2
        eightWide = shortRoad && cpu::wideKernels();
#endif
    }

    ~CoveragePen()
    {
        buffer.dirtyTop = top;
        buffer.dirtyBottom = bottom;
    }

    // The strength of the lines that follow (the ink's share, and their coverage).
    void setStrength (float s) noexcept { strength = s; }

    void line (float x0, float y0, float x1, float y1) noexcept { drawLine (x0, y0, x1, y1); }

    // The lines between neighbouring points (in points; `scale` pixels a point), each point
    // scaled once: a filament's or a terrain row's lines drawn with the pen kept at hand.
    void polyline (const juce::Point<float>* points, size_t count, float scale) noexcept
    {
        if (count < 2)
            return;
        // Each point is checked once for the short road's reach, rather than at both its lines.
        const auto near = [] (juce::Point<float> p) { return std::abs (p.x) < kNear && std::abs (p.y) < kNear; };
        size_t p = 1;
#if defined(__SSE2__)
        if (shortRoad)
        {
 #if ZELK_COVERAGE_PEN_AVX2
            if (eightWide)
                p = eightLinesAtATime (points, count, scale);
 #endif
            p = fourLinesAtATime (points, count, scale, p);
        }
#endif
        auto a = points[p - 1] * scale;
        bool aNear = near (a);
        for (; p < count; ++p)
        {
            const auto b = points[p] * scale;
            const bool bNear = near (b);
            if (aNear && bNear && shortRoad)
                drawLine<true> (a.x, a.y, b.x, b.y);
            else
                carefulLine (a.x, a.y, b.x, b.y);
            a = b;
            aNear = bNear;
        }
    }

    // Separate lines, each from[i * step] to to[i * step] for i below count (in points; `scale`
    // pixels a point), drawn in that order as line() draws them: a terrain's cross lines.
    void linesBetween (const juce::Point<float>* from, const juce::Point<float>* to, size_t count, size_t step,
                       float scale) noexcept
    {
        size_t i = 0;
#if ZELK_COVERAGE_PEN_AVX2
        if (eightWide)
            i = eightLinesBetween (from, to, count, step, scale);
#endif
        for (; i < count; ++i)
        {
            const auto a = from[i * step] * scale, b = to[i * step] * scale;
            drawLine (a.x, a.y, b.x, b.y);
        }
    }

private:
    // Coordinates this far out (or not finite) take the careful road; the picture's never do.
    static constexpr float kNear = 1.0e6f;

    // One line; `onShortRoad`: the caller has found both ends near enough and the short road open.
    template <bool onShortRoad = false>
#if defined(__GNUC__)
    __attribute__ ((always_inline))
#endif
    inline void drawLine (float x0, float y0, float x1, float y1) noexcept
    {
        if (! onShortRoad
            && (! (std::abs (x0) < kNear && std::abs (y0) < kNear && std::abs (x1) < kNear && std::abs (y1) < kNear) || ! shortRoad))
        {
            carefulLine (x0, y0, x1, y1);
            return;
        }
        if (std::abs (x1 - x0) >= std::abs (y1 - y0))
        {
            if (x1 < x0)
            {
                std::swap (x0, x1);
                std::swap (y0, y1);
            }
            const float q = x1 > x0 ? (y1 - y0) / (x1 - x0) : 0.0f;
            const int first = std::max (ceilOf (x0), 0), end = std::min (ceilOf (x1), width);
            if (first >= end)
                return;
            const float ya = y0 + ((float) first - x0) * q, yb = y0 + ((float) (end - 1) - x0) * q;
            const float high = std::min (ya, yb), low = std::max (ya, yb);
            if (! (high >= 0.0f && low < lastRow))
            {
                carefulLine (x0, y0, x1, y1);
                return;
            }
            shallowWalk (x0, y0, q, lineWalk::rootOf (q * q + 1.0f) * strength, first, end, high, low);
            return;
        }

        if (y1 < y0)
        {
            std::swap (x0, x1);
            std::swap (y0, y1);
        }
        const float q = (x1 - x0) / (y1 - y0);
        const int first = std::max (ceilOf (y0), 0), end = std::min (ceilOf (y1), height);
        if (first >= end)
            return;
        const float xa = x0 + ((float) first - y0) * q, xb = x0 + ((float) (end - 1) - y0) * q;
        if (! (std::min (xa, xb) >= 0.0f && std::max (xa, xb) < lastColumn))
        {
            carefulLine (x0, y0, x1, y1);
            return;
        }
        steepWalk (x0, y0, q, lineWalk::rootOf (q * q + 1.0f) * strength, first, end);
    }

    // The columns first to end of a shallow line whose rows (high to low, and the row below)
    // all lie inside the buffer: each lights the pixel of its row and the one below, by k
    // shared by their distance.
    void shallowWalk (float x0, float y0, float q, float k, int first, int end, float high, float low) noexcept
    {
        top = std::min (top, (int) high);
        bottom = std::max (bottom, (int) low + 1);
        int c = first;
#if defined(__SSE2__)
        c = columnsFourAtATime (x0, y0, q, k, first, end);
#endif
        float column = (float) c; // whole numbers: counting in floats is exact
        for (; c < end; ++c, column += 1.0f)
        {
            const float y = y0 + (column - x0) * q;
            const int row = (int) y;
            const float f = (float) row, below = y - f, limit = mask[c];
            float* p = weights + (size_t) row * stride + (size_t) c;
            const float upper = f < limit ? (1.0f - below) * k : 0.0f;
            const float lower = f + 1.0f < limit ? below * k : 0.0f;
            p[0] += upper;
            p[stride] += lower;
        }
    }

    // The rows first to end of a steep line whose columns (and the one right of each) all lie
    // inside the buffer: each lights the pixel of its column and the one to the right.
    void steepWalk (float x0, float y0, float q, float k, int first, int end) noexcept
    {
        top = std::min (top, first);
        bottom = std::max (bottom, end - 1);
        float rowValue = (float) first;
        for (int r = first; r < end; ++r, rowValue += 1.0f)
        {
            const float x = x0 + (rowValue - y0) * q;
            const int column = (int) x;
            const float beyond = x - (float) column;
            float* p = weights + (size_t) r * stride + (size_t) column;
            const float left = rowValue < mask[column] ? (1.0f - beyond) * k : 0.0f;
            const float right = rowValue < mask[column + 1] ? beyond * k : 0.0f;
            p[0] += left;
            p[1] += right;
        }
    }

#if defined(__SSE2__)
    // The polyline's lines four at a time while four follow, with the short road open: what
    // each line works out before its walk (its direction, ends, slope, strength, first and last
    // column or row, and whether it stays inside), worked out for four side by side with the
    // same arithmetic as drawLine(); then each is walked in turn, in order, or sent to the
    // careful road as drawLine() would send it. The first line is the one that point p ends.
    // Returns the index of the point that ends the first line left to the caller.
    size_t fourLinesAtATime (const juce::Point<float>* points, size_t count, float scale, size_t p) noexcept
    {
        const __m128 scales = _mm_set1_ps (scale), zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
        const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)), nearLimit = _mm_set1_ps (kNear);
        const __m128i widths = _mm_set1_epi32 (width), heights = _mm_set1_epi32 (height);
        const __m128 lastRows = _mm_set1_ps (lastRow), lastColumns = _mm_set1_ps (lastColumn), strengths = _mm_set1_ps (strength);
        const auto select = lineWalk::pickFour;
        const auto selectInt = [] (__m128i m, __m128i a, __m128i b) { return _mm_or_si128 (_mm_and_si128 (m, a), _mm_andnot_si128 (m, b)); };
        const auto ceilOfFour = [] (__m128 v) {
            const __m128i i = _mm_cvttps_epi32 (v);
            return _mm_sub_epi32 (i, _mm_castps_si128 (_mm_cmplt_ps (_mm_cvtepi32_ps (i), v)));
        };
        const auto isNear = [&] (__m128 v) { return _mm_cmplt_ps (_mm_and_ps (v, magnitude), nearLimit); };

        alignas (16) float ax[4], ay[4], bx[4], by[4], x1s[4], y1s[4], highs[4], lows[4];
        alignas (16) std::int32_t firsts[4], ends[4];
        for (; p + 4 <= count; p += 4)
        {
            // Lines p - 1 + i from point p - 1 + i to point p + i, i = 0..3.
            __m128 xa, ya, xb, yb;
            lineWalk::fourLinesEnds (points + (p - 1), scales, xa, ya, xb, yb);
            const int nearBits = _mm_movemask_ps (_mm_and_ps (_mm_and_ps (isNear (xa), isNear (ya)), _mm_and_ps (isNear (xb), isNear (yb))));

            // Shallow lines run left to right, steep ones top to bottom.
            const __m128 shallow = _mm_cmpge_ps (_mm_and_ps (_mm_sub_ps (xb, xa), magnitude), _mm_and_ps (_mm_sub_ps (yb, ya), magnitude));
            const __m128 swap = select (shallow, _mm_cmplt_ps (xb, xa), _mm_cmplt_ps (yb, ya));
            const __m128 x0 = select (swap, xb, xa), y0 = select (swap, yb, ya);
            const __m128 x1 = select (swap, xa, xb), y1 = select (swap, ya, yb);
            const __m128 along0 = select (shallow, x0, y0), along1 = select (shallow, x1, y1);
            const __m128 across0 = select (shallow, y0, x0), across1 = select (shallow, y1, x1);
            // A shallow line without length has no slope.
            const __m128 slope = _mm_div_ps (_mm_sub_ps (across1, across0), _mm_sub_ps (along1, along0));
            const __m128 q = _mm_andnot_ps (_mm_andnot_ps (_mm_cmpgt_ps (x1, x0), shallow), slope);
            const __m128 k = _mm_mul_ps (_mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (q, q), one)), strengths);

            __m128i first = ceilOfFour (along0);
            first = _mm_and_si128 (first, _mm_cmpgt_epi32 (first, _mm_setzero_si128()));
            const __m128i limit = selectInt (_mm_castps_si128 (shallow), widths, heights);
            __m128i end = ceilOfFour (along1);
            end = selectInt (_mm_cmplt_epi32 (end, limit), end, limit);
            const __m128 acrossFirst = _mm_add_ps (across0, _mm_mul_ps (_mm_sub_ps (_mm_cvtepi32_ps (first), along0), q));
            const __m128 acrossLast = _mm_add_ps (
                across0, _mm_mul_ps (_mm_sub_ps (_mm_cvtepi32_ps (_mm_sub_epi32 (end, _mm_set1_epi32 (1))), along0), q));
            const __m128 high = _mm_min_ps (acrossFirst, acrossLast), low = _mm_max_ps (acrossFirst, acrossLast);
            const int insideBits = _mm_movemask_ps (
                _mm_and_ps (_mm_cmpge_ps (high, zero), _mm_cmplt_ps (low, select (shallow, lastRows, lastColumns))));
            const int shallowBits = _mm_movemask_ps (shallow);

            _mm_store_ps (ax, xa);
            _mm_store_ps (ay, ya);
            _mm_store_ps (bx, xb);
            _mm_store_ps (by, yb);
            _mm_store_ps (x0s, x0);
            _mm_store_ps (y0s, y0);
            _mm_store_ps (x1s, x1);
            _mm_store_ps (y1s, y1);
            _mm_store_ps (qs, q);
            _mm_store_ps (ks, k);
            _mm_store_ps (highs, high);
            _mm_store_ps (lows, low);
            _mm_store_si128 (reinterpret_cast<__m128i*> (firsts), first);
            _mm_store_si128 (reinterpret_cast<__m128i*> (ends), end);

            if ((nearBits & shallowBits) == 0xf && fourShallowLines (first, end, high, low, insideBits))
                continue;

            for (int i = 0; i < 4; ++i)
            {
                const int bit = 1 << i;
                if ((nearBits & bit) == 0)
                    carefulLine (ax[i], ay[i], bx[i], by[i]);
                else if (firsts[i] >= ends[i])
                    continue;
                else if ((insideBits & bit) == 0)
                    carefulLine (x0s[i], y0s[i], x1s[i], y1s[i]);
                else if ((shallowBits & bit) != 0)
                    shallowWalk (x0s[i], y0s[i], qs[i], ks[i], firsts[i], ends[i], highs[i], lows[i]);
                else
                    steepWalk (x0s[i], y0s[i], qs[i], ks[i], firsts[i], ends[i]);
            }
        }
        return p;
    }

    // Four shallow lines side by side, when each lies inside or has no column (their starts,
    // slopes and strengths in x0s .. ks, their columns and rows as fourLinesAtATime() works them
    // out): the four lines' columns are worked out together, one column of each at a time, with
    // the same arithmetic as shallowWalk() (so the same weights); each column's pixel and two
    // weights are kept, then added line by line, so every pixel takes its sums in the order the
    // lines drawn one by one would give them. The scene's lines are a few columns long: this
    // spares each its own set-up and walk. False (nothing drawn): the lines go one at a time.
    bool fourShallowLines (__m128i first, __m128i end, __m128 high, __m128 low, int insideBits) noexcept
    {
        const __m128i drawn = _mm_cmplt_epi32 (first, end);
        const int drawnBits = _mm_movemask_ps (_mm_castsi128_ps (drawn));
        if (((drawnBits & insideBits) | (~drawnBits & 0xf)) != 0xf || ! sideBySide)
            return false;
        if (drawnBits == 0)
            return true;
        alignas (16) std::int32_t counts[4], starts[4];
        const __m128i start = _mm_and_si128 (drawn, first); // a line without a column reads column 0
        _mm_store_si128 (reinterpret_cast<__m128i*> (counts), _mm_and_si128 (drawn, _mm_sub_epi32 (end, first)));
        _mm_store_si128 (reinterpret_cast<__m128i*> (starts), start);
        const int steps = std::max (std::max (counts[0], counts[1]), std::max (counts[2], counts[3]));
        const int furthest = std::max (std::max (starts[0], starts[1]), std::max (starts[2], starts[3]));
        if (steps > kSideBySideSteps || furthest + steps > width)
            return false;

        // The rows lit: from the highest of the lines' highest rows to the row below their lowest.
        {
            const __m128 lit = _mm_castsi128_ps (drawn);
            const __m128 highest = lineWalk::pickFour (lit, high, _mm_set1_ps (std::numeric_limits<float>::max()));
            const __m128 lowest = lineWalk::pickFour (lit, low, _mm_setzero_ps());
            const __m128 h2 = _mm_min_ps (highest, _mm_shuffle_ps (highest, highest, _MM_SHUFFLE (2, 3, 0, 1)));
            const __m128 l2 = _mm_max_ps (lowest, _mm_shuffle_ps (lowest, lowest, _MM_SHUFFLE (2, 3, 0, 1)));
            top = std::min (top, _mm_cvttss_si32 (_mm_min_ss (h2, _mm_movehl_ps (h2, h2))));
            bottom = std::max (bottom, _mm_cvttss_si32 (_mm_max_ss (l2, _mm_movehl_ps (l2, l2))) + 1);
        }

        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 x0 = _mm_load_ps (x0s), y0 = _mm_load_ps (y0s), q = _mm_load_ps (qs), k = _mm_load_ps (ks);
        alignas (16) float uppers[4 * kSideBySideSteps], lowers[4 * kSideBySideSteps];
        alignas (16) std::int32_t places[4 * kSideBySideSteps];
        // A pixel's place is row x stride + column: the row and the stride are below 2^15, so one
        // multiply-add of 16-bit halves gives it.
        const __m128i strides = _mm_set1_epi32 ((std::int32_t) stride);
        const float* limits[4] = { mask + starts[0], mask + starts[1], mask + starts[2], mask + starts[3] };
        __m128 column = _mm_cvtepi32_ps (start);
        __m128i place = start;
        for (int s = 0; s < steps; ++s, column = _mm_add_ps (column, one), place = _mm_add_epi32 (place, _mm_set1_epi32 (1)))
        {
            const __m128 y = _mm_add_ps (y0, _mm_mul_ps (_mm_sub_ps (column, x0), q));
            const __m128i row = _mm_cvttps_epi32 (y);
            const __m128 f = _mm_cvtepi32_ps (row), below = _mm_sub_ps (y, f);
            const __m128 limit = _mm_setr_ps (limits[0][s], limits[1][s], limits[2][s], limits[3][s]);
            _mm_store_ps (uppers + 4 * s, _mm_and_ps (_mm_cmplt_ps (f, limit), _mm_mul_ps (_mm_sub_ps (one, below), k)));
            _mm_store_ps (lowers + 4 * s, _mm_and_ps (_mm_cmplt_ps (_mm_add_ps (f, one), limit), _mm_mul_ps (below, k)));
            _mm_store_si128 (reinterpret_cast<__m128i*> (places + 4 * s), _mm_add_epi32 (_mm_madd_epi16 (row, strides), place));
        }
        float* const pixels = weights;
        const size_t below = stride;
        for (int i = 0; i < 4; ++i)
            for (int s = 0; s < counts[i]; ++s)
            {
                float* p = pixels + places[4 * s + i];
                p[0] += uppers[4 * s + i];
                p[below] += lowers[4 * s + i];
            }
        return true;
    }
#endif

    static constexpr int kOpenRow = 8192;
    // The most columns a line drawn side by side may have: four lanes take as many steps as the
    // longest line, and a longer line is cheaper walked alone, four of its columns at a time.
    static constexpr int kSideBySideSteps = 8;

#if defined(__SSE2__)
    // The columns of a shallow line that lies inside the buffer, four at a time while four mask
    // values can be read: each column's two weights worked out side by side (the same
    // arithmetic as one column at a time, so the same sums), then added to their pixels one by
    // one. Returns the first column left for the caller.
    int columnsFourAtATime (float x0, float y0, float q, float k, int first, int end) noexcept
    {
        const __m128 x0Four = _mm_set1_ps (x0), y0Four = _mm_set1_ps (y0), qFour = _mm_set1_ps (q), kFour = _mm_set1_ps (k);
        const __m128 one = _mm_set1_ps (1.0f), four = _mm_set1_ps (4.0f);
        __m128 column = _mm_add_ps (_mm_set1_ps ((float) first), _mm_setr_ps (0.0f, 1.0f, 2.0f, 3.0f));
        alignas (16) float upper[4], lower[4];
        alignas (16) std::int32_t rows[4];
        int c = first;
        for (; c < end && c + 4 <= width; c += 4, column = _mm_add_ps (column, four))
        {
            const __m128 y = _mm_add_ps (y0Four, _mm_mul_ps (_mm_sub_ps (column, x0Four), qFour));
            const __m128i row = _mm_cvttps_epi32 (y);
            const __m128 f = _mm_cvtepi32_ps (row), below = _mm_sub_ps (y, f);
            const __m128 limit = _mm_loadu_ps (mask + c);
            const __m128 upperFour = _mm_and_ps (_mm_cmplt_ps (f, limit), _mm_mul_ps (_mm_sub_ps (one, below), kFour));
            const __m128 lowerFour = _mm_and_ps (_mm_cmplt_ps (_mm_add_ps (f, one), limit), _mm_mul_ps (below, kFour));
            // Columns past the line's end were worked out but are not drawn.
            const int count = std::min (4, end - c);
            const __m128i firstRow = _mm_shuffle_epi32 (row, _MM_SHUFFLE (0, 0, 0, 0));
            if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (row, firstRow)) == 0xffff)
            {
                // All four on one row (and the one below it), as a shallow line's columns often
                // are: the four pixels of each row at once, each taking its one sum; columns past
                // the end add nothing (a sum plus zero is the same sum).
                const __m128 drawn = _mm_castsi128_ps (_mm_cmplt_epi32 (_mm_setr_epi32 (0, 1, 2, 3), _mm_set1_epi32 (count)));
                float* p = weights + (size_t) _mm_cvtsi128_si32 (row) * stride + (size_t) c;
                _mm_storeu_ps (p, _mm_add_ps (_mm_loadu_ps (p), _mm_and_ps (drawn, upperFour)));
                _mm_storeu_ps (p + stride, _mm_add_ps (_mm_loadu_ps (p + stride), _mm_and_ps (drawn, lowerFour)));
                continue;
            }
            _mm_store_ps (upper, upperFour);
            _mm_store_ps (lower, lowerFour);
            _mm_store_si128 (reinterpret_cast<__m128i*> (rows), row);
            for (int i = 0; i < count; ++i)
            {
                float* p = weights + (size_t) rows[i] * stride + (size_t) (c + i);
                p[0] += upper[i];
                p[stride] += lower[i];
            }
        }
        return c;
    }
#endif

    // A mask that hides nothing, for lines drawn without one.
    static const float* noMaskRow() noexcept
    {
        static const std::vector<float> open (kOpenRow, std::numeric_limits<float>::infinity());
        return open.data();
    }

    // ceil() of a value well inside the int range.
    static int ceilOf (float v) noexcept
    {
        const int i = (int) v;
        return (float) i < v ? i + 1 : i;
    }

    // Any line, anywhere: every pixel tested against the buffer's edges.
    void carefulLine (float x0, float y0, float x1, float y1) noexcept
    {
        if (! usable || ! (std::isfinite (x0) && std::isfinite (y0) && std::isfinite (x1) && std::isfinite (y1)))
            return;
        lineWalk::walk (
            x0, y0, x1, y1, width, height, maskFor(), [this] (int first, int last) { markRows (first, last); },
            [this] (int column, int row, float weight) { weights[(size_t) row * stride + (size_t) column] += weight * strength; });
    }

    // The buffer's own mask, or none (the open row is only as wide as it is long).
    const float* maskFor() const noexcept { return mask == noMaskRow() ? nullptr : mask; }

    void markRows (int first, int last) noexcept
    {
        top = std::min (top, std::max (first, 0));
        bottom = std::max (bottom, std::min (last, height - 1));
    }

    CoverageBuffer& buffer;
    const int width, height;
    const size_t stride;
    int top, bottom;
    bool usable = false, shortRoad = false;
    float strength = 0.0f;
    float lastRow = 0.0f, lastColumn = 0.0f;
    float* weights = nullptr;
    const float* mask = nullptr;
#if ZELK_COVERAGE_PEN_AVX2
    // The same as fourLinesAtATime(), eight lines at a time, on processors with AVX2: the same
    // arithmetic for each line, so the same sums in the same order (CoveragePenAvx2.cpp). Draws
    // every line, the last few as eight more; returns `count`.
    __attribute__ ((target ("avx2"))) size_t eightLinesAtATime (const juce::Point<float>* points, size_t count,
                                                                 float scale) noexcept;
    // linesBetween()'s lines eight at a time, the same way; returns the first line left (all
    // are drawn unless the lines lie too far apart to be read eight at once: then none is).
    __attribute__ ((target ("avx2"))) size_t eightLinesBetween (const juce::Point<float>* from, const juce::Point<float>* to,
                                                                 size_t count, size_t step, float scale) noexcept;
    // Both: `count` lines eight at a time, line i from from[i * step] to to[i * step] (apart)
    // or from from[i] to from[i + 1] (a polyline's). Returns the first line left.
    template <bool apart>
    __attribute__ ((target ("avx2"))) size_t eightAtATime (const juce::Point<float>* from, const juce::Point<float>* to,
                                                            size_t count, size_t step, float scale) noexcept;
    bool eightWide = false; // the processor has AVX2 and the eight-wide form may run
#endif
#if defined(__SSE2__)
    bool sideBySide = false; // fourShallowLines() may light the buffer
    // Four lines' starts (x0, y0), slopes and strengths, as fourLinesAtATime() works them out.
    alignas (16) float x0s[4] {}, y0s[4] {}, qs[4] {}, ks[4] {};
#endif
};

#if defined(__SSE2__)
// Four pixels' light, each channel's sums four pixels side by side, into premultiplied ARGB
// (four PixelARGB): on a dark background the light glows (its brightest channel is its
// opacity), on a light one it is paint (its coverage is its opacity, its colour the average of
// what landed); while strobing it takes the fill colour (fillR, fillG, fillB, 0..255). A pixel
// with (almost) no light is 0, which blends to the frame's own.
inline __m128i sourceOfFourLights (__m128 red, __m128 green, __m128 blue, __m128 cover, bool light, bool inverted,
                                   float fillR, float fillG, float fillB) noexcept
{
    static_assert (sizeof (juce::PixelARGB) == 4 && juce::PixelARGB::indexB == 0 && juce::PixelARGB::indexA == 3,
                   "blue first, alpha last");
    const __m128 one = _mm_set1_ps (1.0f), half = _mm_set1_ps (0.5f), threshold = _mm_set1_ps (0.002f);
    const __m128 tiny = _mm_set1_ps (0.0001f), scale255 = _mm_set1_ps (255.0f);
    __m128 alpha;
    if (! light)
    {
        red = _mm_min_ps (red, one);
        green = _mm_min_ps (green, one);
        blue = _mm_min_ps (blue, one);
        alpha = _mm_max_ps (red, _mm_max_ps (green, blue));
    }
    else
    {
        alpha = _mm_min_ps (cover, one);
        const __m128 inverse = _mm_div_ps (one, _mm_max_ps (cover, tiny));
        red = _mm_mul_ps (_mm_min_ps (_mm_mul_ps (red, inverse), one), alpha);
        green = _mm_mul_ps (_mm_min_ps (_mm_mul_ps (green, inverse), one), alpha);
        blue = _mm_mul_ps (_mm_min_ps (_mm_mul_ps (blue, inverse), one), alpha);
    }
    const auto toByte = [half] (__m128 v, __m128 scale) { return _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (v, scale), half)); };
    __m128i r, g, b;
    if (inverted)
    {
        r = toByte (alpha, _mm_set1_ps (fillR));
        g = toByte (alpha, _mm_set1_ps (fillG));
        b = toByte (alpha, _mm_set1_ps (fillB));
    }
    else
    {
        r = toByte (red, scale255);
        g = toByte (green, scale255);
        b = toByte (blue, scale255);
    }
    const __m128i a = toByte (alpha, scale255);
    const __m128 keep = _mm_and_ps (_mm_cmpgt_ps (cover, threshold), _mm_cmpgt_ps (alpha, threshold));
    return _mm_and_si128 (_mm_or_si128 (_mm_or_si128 (_mm_slli_epi32 (a, 24), _mm_slli_epi32 (r, 16)),
                                        _mm_or_si128 (_mm_slli_epi32 (g, 8), b)),
                          _mm_castps_si128 (keep));
}

// What a pixel below keeps of itself under two premultiplied sources (their channels 16 bits
// each, blue first): 256 - alpha in every channel.
inline __m128i remainingUnder (__m128i sources) noexcept
{
    return _mm_sub_epi16 (_mm_set1_epi16 (256),
                          _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (sources, _MM_SHUFFLE (3, 3, 3, 3)), _MM_SHUFFLE (3, 3, 3, 3)));
}

// Blends four premultiplied sources over four pixels as the pixel's own blend does: source +
// destination x (256 - alpha) / 256. The sources come as pixels 0 and 1, then 2 and 3, their
// channels 16 bits each, with what the pixel below keeps of itself beside each pair.
#if defined(__GNUC__)
__attribute__ ((always_inline))
#endif
inline void blendFourSources (__m128i firstTwo, __m128i firstRemaining, __m128i lastTwo, __m128i lastRemaining,
                              void* pixels) noexcept
{
    const __m128i zero = _mm_setzero_si128();
    auto* target = static_cast<__m128i*> (pixels);
    const __m128i destination = _mm_loadu_si128 (target);
    const auto blendHalf = [] (__m128i s, __m128i remaining, __m128i d) {
        return _mm_add_epi16 (s, _mm_srli_epi16 (_mm_mullo_epi16 (d, remaining), 8));
    };
    _mm_storeu_si128 (target, _mm_packus_epi16 (blendHalf (firstTwo, firstRemaining, _mm_unpacklo_epi8 (destination, zero)),
                                                blendHalf (lastTwo, lastRemaining, _mm_unpackhi_epi8 (destination, zero))));
}

// Four pixels' light (as sourceOfFourLights() takes it) blended over the frame's four pixels
// as the pixel's own blend does. `pixels` are four PixelARGB.
#if defined(__GNUC__)
__attribute__ ((always_inline))
#endif
inline void blendFourLights (__m128 red, __m128 green, __m128 blue, __m128 cover, bool light, bool inverted, float fillR,
                             float fillG, float fillB, void* pixels) noexcept
{
    const __m128i source = sourceOfFourLights (red, green, blue, cover, light, inverted, fillR, fillG, fillB);
    const __m128i zero = _mm_setzero_si128();
    const __m128i firstTwo = _mm_unpacklo_epi8 (source, zero), lastTwo = _mm_unpackhi_epi8 (source, zero);
    blendFourSources (firstTwo, remainingUnder (firstTwo), lastTwo, remainingUnder (lastTwo), pixels);
}
#endif

// Turns light sums into premultiplied ARGB blended over the frame, and clears the sums. On a
// dark background the light glows (its brightest channel is its opacity); on a light one it is
// paint (its coverage is its opacity, its colour the average of what landed). While strobing
// the light takes the fill colour. Pixels with (almost) no light leave the frame as it was.
struct GlowConversion
{
    GlowConversion (juce::Colour fill, bool lightBackground, bool invertedColours) noexcept
        : fillR (fill.getFloatRed() * 255.0f), fillG (fill.getFloatGreen() * 255.0f), fillB (fill.getFloatBlue() * 255.0f),
          light (lightBackground), inverted (invertedColours)
    {
    }

    void run (float* in, juce::PixelARGB* out, int count) const noexcept
    {
#if defined(__SSE2__)
        runVector (in, out, count);
#else
        for (int x = 0; x < count; ++x, in += 4)
        {
            runPixel (in, out[x]);
            in[0] = in[1] = in[2] = in[3] = 0.0f;
        }
#endif
    }

    void runPixel (const float* in, juce::PixelARGB& out) const noexcept
    {
        const float coverage = in[3];
        if (! (coverage > 0.002f))
            return;
        float r, g, b, a;
        if (! light)
        {
            r = std::min (in[0], 1.0f);
            g = std::min (in[1], 1.0f);
            b = std::min (in[2], 1.0f);
            a = std::max (r, std::max (g, b));
        }
        else
        {
            a = std::min (coverage, 1.0f);
            const float inverse = 1.0f / std::max (coverage, 0.0001f);
            r = std::min (in[0] * inverse, 1.0f) * a;
            g = std::min (in[1] * inverse, 1.0f) * a;
            b = std::min (in[2] * inverse, 1.0f) * a;
        }
        if (! (a > 0.002f))
            return;
        juce::PixelARGB source;
        if (inverted)
            source.setARGB ((juce::uint8) (a * 255.0f + 0.5f), (juce::uint8) (fillR * a + 0.5f), (juce::uint8) (fillG * a + 0.5f),
                            (juce::uint8) (fillB * a + 0.5f));
        else
            source.setARGB ((juce::uint8) (a * 255.0f + 0.5f), (juce::uint8) (r * 255.0f + 0.5f), (juce::uint8) (g * 255.0f + 0.5f),
                            (juce::uint8) (b * 255.0f + 0.5f));
        out.blend (source);
    }

#if defined(__SSE2__)
    // The same arithmetic four lanes at a time, lanes in the frame's byte order (blue, green,
    // red, alpha), and the blend done as the pixel's own: source + destination × (256 - alpha) / 256.
    void runVector (float* in, juce::PixelARGB* out, int count) const noexcept
    {
        static_assert (sizeof (juce::PixelARGB) == 4 && juce::PixelARGB::indexB == 0 && juce::PixelARGB::indexA == 3,
                       "blue first, alpha last");
        const __m128 one = _mm_set1_ps (1.0f), half = _mm_set1_ps (0.5f), threshold = _mm_set1_ps (0.002f);
        const __m128 tiny = _mm_set1_ps (0.0001f);
        const __m128 fillScale = _mm_setr_ps (fillB, fillG, fillR, 255.0f);
        const __m128 multiplier = inverted ? fillScale : _mm_set1_ps (255.0f);
        const __m128i zero = _mm_setzero_si128();
        const __m128i full = _mm_set1_epi16 (256);

        // Four pixels at a time, their channels side by side.
        int x = 0;
        for (; x + 4 <= count; x += 4, in += 16)
        {
            __m128 red = _mm_loadu_ps (in), green = _mm_loadu_ps (in + 4), blue = _mm_loadu_ps (in + 8), cover = _mm_loadu_ps (in + 12);
            _mm_storeu_ps (in, _mm_setzero_ps());
            _mm_storeu_ps (in + 4, _mm_setzero_ps());
            _mm_storeu_ps (in + 8, _mm_setzero_ps());
            _mm_storeu_ps (in + 12, _mm_setzero_ps());
            _MM_TRANSPOSE4_PS (red, green, blue, cover);
            // Four pixels without light (most of a lit block's) leave the frame as it was.
            if (_mm_movemask_ps (_mm_cmpgt_ps (cover, threshold)) == 0)
                continue;
            blendFourLights (red, green, blue, cover, light, inverted, fillR, fillG, fillB, out + x);
        }

        for (; x < count; ++x, in += 4)
        {
            const __m128 sums = _mm_loadu_ps (in);                               // r g b coverage
            _mm_storeu_ps (in, _mm_setzero_ps());
            const __m128 lanes = _mm_shuffle_ps (sums, sums, _MM_SHUFFLE (3, 0, 1, 2)); // b g r coverage
            const __m128 coverage = _mm_shuffle_ps (sums, sums, _MM_SHUFFLE (3, 3, 3, 3));
            __m128 value, alpha;
            if (! light)
            {
                const __m128 clamped = _mm_min_ps (lanes, one);
                // The brightest of red, green and blue in every lane.
                const __m128 gb = _mm_max_ps (_mm_shuffle_ps (clamped, clamped, _MM_SHUFFLE (1, 1, 1, 1)),
                                              _mm_shuffle_ps (clamped, clamped, _MM_SHUFFLE (0, 0, 0, 0)));
                alpha = _mm_max_ps (_mm_shuffle_ps (clamped, clamped, _MM_SHUFFLE (2, 2, 2, 2)), gb);
                value = clamped;
            }
            else
            {
                alpha = _mm_min_ps (coverage, one);
                const __m128 inverse = _mm_div_ps (one, _mm_max_ps (coverage, tiny));
                value = _mm_mul_ps (_mm_min_ps (_mm_mul_ps (lanes, inverse), one), alpha);
            }
            // The alpha lane carries the opacity itself; while strobing every lane is the fill × opacity.
            value = inverted ? alpha : _mm_or_ps (_mm_and_ps (_mm_castsi128_ps (_mm_setr_epi32 (-1, -1, -1, 0)), value),
                                                  _mm_and_ps (_mm_castsi128_ps (_mm_setr_epi32 (0, 0, 0, -1)), alpha));
            const __m128 keep = _mm_and_ps (_mm_cmpgt_ps (coverage, threshold), _mm_cmpgt_ps (alpha, threshold));
            __m128i source = _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (value, multiplier), half));
            source = _mm_and_si128 (source, _mm_castps_si128 (keep));
            source = _mm_packs_epi32 (source, zero);                            // 16-bit lanes, bytes' order

            int bytes;
            std::memcpy (&bytes, out + x, sizeof (bytes));
            const __m128i destination = _mm_unpacklo_epi8 (_mm_cvtsi32_si128 (bytes), zero);
            const __m128i remaining = _mm_sub_epi16 (full, _mm_shufflelo_epi16 (source, _MM_SHUFFLE (3, 3, 3, 3)));
            const __m128i blended = _mm_add_epi16 (source, _mm_srli_epi16 (_mm_mullo_epi16 (destination, remaining), 8));
            bytes = _mm_cvtsi128_si32 (_mm_packus_epi16 (blended, zero));
            std::memcpy (static_cast<void*> (out + x), &bytes, sizeof (bytes));
        }
    }
#endif

    float fillR, fillG, fillB;
    bool light, inverted;
};
// The ink's light into premultiplied ARGB blended over the frame: the same arithmetic as
// GlowConversion with the sums (ink x weight, weight), four pixels at a time. Clears the
// weights it converts. Pixels with (almost) no light leave the frame as it was.
//
// The ink's colour, the background's kind and the strobe hold for a frame, so a pixel's light
// is a function of its weight alone: given room for it (`tableRoom`, the CoverageBuffer's), the
// conversion works out once what each step of weight (CoverageBuffer::kWeightSteps a unit) turns
// into, and a pixel takes the step at or below its weight. A step is finer than a level of any
// channel, every channel only grows with the weight, and a level more of alpha takes less than
// a level from the pixel below, so a pixel lands within one level of its exact conversion.
// Weights past the table's reach are converted exactly.
struct CoverageConversion
{
    CoverageConversion (juce::Colour inkColour, juce::Colour fill, bool lightBackground, bool invertedColours,
                   CoverageBuffer* tableRoom = nullptr) noexcept
        : inkR (inkColour.getFloatRed()), inkG (inkColour.getFloatGreen()), inkB (inkColour.getFloatBlue()),
          fillR (fill.getFloatRed() * 255.0f), fillG (fill.getFloatGreen() * 255.0f), fillB (fill.getFloatBlue() * 255.0f),
          fillColour (fill), light (lightBackground), inverted (invertedColours)
    {
#if defined(__SSE2__)
        if (tableRoom != nullptr && tableRoom->conversionTable.size() == (size_t) CoverageBuffer::kTableEntries * 8
            && tableRoom->conversionPixels.size() == (size_t) CoverageBuffer::kTableEntries)
        {
            // The table holds while the colours, the background and the strobe do.
            const float key[8] { inkR, inkG, inkB, fillR, fillG, fillB, light ? 1.0f : 0.0f, inverted ? 1.0f : 0.0f };
            table = tableRoom->conversionTable.data();
            tablePixels = tableRoom->conversionPixels.data();
            wide = cpu::wideKernels();
            if (std::memcmp (key, tableRoom->conversionKey, sizeof (key)) != 0)
            {
                fillTable();
                std::memcpy (tableRoom->conversionKey, key, sizeof (key));
            }
        }
#else
        juce::ignoreUnused (tableRoom);
#endif
    }

    // Adds the ink's weights into colour sums (red, green, blue, coverage a pixel), for pixels
    // that other light reached as well, and clears the weights.
    void addInto (float* weights, float* sums, int count) const noexcept
    {
        for (int x = 0; x < count; ++x, sums += 4)
        {
            const float w = weights[x];
            sums[0] += inkR * w;
            sums[1] += inkG * w;
            sums[2] += inkB * w;
            sums[3] += w;
            weights[x] = 0.0f;
        }
    }

    void run (float* weights, juce::PixelARGB* out, int count) const noexcept
    {
        // The background's kind and the strobe are fixed for a frame, and so is the table:
        // each combination has a loop of its own.
#if defined(__SSE2__)
        if (wide)
        {
            runWide (weights, out, count);
            return;
        }
#endif
        if (table != nullptr)
            runWith<true> (weights, out, count);
        else
            runWith<false> (weights, out, count);
    }

    template <bool withTable>
    void runWith (float* weights, juce::PixelARGB* out, int count) const noexcept
    {
        if (light)
            inverted ? runFor<true, true, withTable> (weights, out, count) : runFor<true, false, withTable> (weights, out, count);
        else
            inverted ? runFor<false, true, withTable> (weights, out, count) : runFor<false, false, withTable> (weights, out, count);
    }

    template <bool lightBackground, bool invertedColours, bool withTable>
    void runFor (float* weights, juce::PixelARGB* out, int count) const noexcept
    {
        int x = 0;
#if defined(__SSE2__)
        const __m128 threshold = _mm_set1_ps (0.002f);
        const __m128 red = _mm_set1_ps (inkR), green = _mm_set1_ps (inkG), blue = _mm_set1_ps (inkB);
        const __m128 steps = _mm_set1_ps ((float) CoverageBuffer::kWeightSteps);
        const __m128 reach = _mm_set1_ps ((float) CoverageBuffer::kTableEntries / (float) CoverageBuffer::kWeightSteps);
        for (; x + 4 <= count; x += 4)
        {
            const __m128 cover = _mm_loadu_ps (weights + x);
            // Every group is cleared, dark or not: one store costs less than a test for zero.
            _mm_storeu_ps (weights + x, _mm_setzero_ps());
            if (_mm_movemask_ps (_mm_cmpgt_ps (cover, threshold)) == 0)
                continue;
            if (! withTable || _mm_movemask_ps (_mm_cmpge_ps (cover, reach)) != 0)
            {
                blendFourLights (_mm_mul_ps (red, cover), _mm_mul_ps (green, cover), _mm_mul_ps (blue, cover), cover,
                                 lightBackground, invertedColours, fillR, fillG, fillB, out + x);
                continue;
            }
            // The entry of each weight's step (the first for a weight below zero or not a number).
            const __m128i at = _mm_slli_epi32 (_mm_cvttps_epi32 (_mm_max_ps (_mm_mul_ps (cover, steps), _mm_setzero_ps())), 3);
            const auto entry = [this] (__m128i offsets) {
                return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (table + (std::uint32_t) _mm_cvtsi128_si32 (offsets)));
            };
            const __m128i e0 = entry (at);
            const __m128i e1 = entry (_mm_shuffle_epi32 (at, _MM_SHUFFLE (1, 1, 1, 1)));
            const __m128i e2 = entry (_mm_shuffle_epi32 (at, _MM_SHUFFLE (2, 2, 2, 2)));
            const __m128i e3 = entry (_mm_shuffle_epi32 (at, _MM_SHUFFLE (3, 3, 3, 3)));
            blendFourSources (_mm_unpacklo_epi64 (e0, e1), _mm_unpackhi_epi64 (e0, e1), _mm_unpacklo_epi64 (e2, e3),
                              _mm_unpackhi_epi64 (e2, e3), out + x);
        }
#endif
        if (x < count)
        {
            // The last few pixels of a row, through the colour buffer's own conversion.
            float sums[16] {};
            const int rest = count - x;
            addInto (weights + x, sums, rest);
            GlowConversion (fillColour, light, inverted).run (sums, out + x, rest);
        }
    }

#if defined(__SSE2__)
    // run() with the table, eight or sixteen pixels at a time where the processor has AVX2: the
    // same sources, each pixel keeping the same share of itself, so the same bits
    // (CoverageConversionAvx2.cpp).
    void runWide (float* weights, juce::PixelARGB* out, int count) const noexcept;

    // Each step's entry: the premultiplied pixel its weight turns into (16 bits a channel, blue
    // first), then what the pixel below keeps of itself (256 - alpha, four times).
    void fillTable() noexcept
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128 stepSize = _mm_set1_ps (1.0f / (float) CoverageBuffer::kWeightSteps);
        for (int at = 0; at < CoverageBuffer::kTableEntries; at += 4)
        {
            const __m128 cover = _mm_mul_ps (_mm_add_ps (_mm_set1_ps ((float) at), _mm_setr_ps (0.0f, 1.0f, 2.0f, 3.0f)), stepSize);
            const __m128i source = sourceOfFourLights (_mm_mul_ps (_mm_set1_ps (inkR), cover), _mm_mul_ps (_mm_set1_ps (inkG), cover),
                                                       _mm_mul_ps (_mm_set1_ps (inkB), cover), cover, light, inverted, fillR, fillG,
                                                       fillB);
            const __m128i firstTwo = _mm_unpacklo_epi8 (source, zero), lastTwo = _mm_unpackhi_epi8 (source, zero);
            const __m128i firstRemaining = remainingUnder (firstTwo), lastRemaining = remainingUnder (lastTwo);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (tablePixels + at), source);
            auto* entries = reinterpret_cast<__m128i*> (table + 8 * at);
            _mm_storeu_si128 (entries, _mm_unpacklo_epi64 (firstTwo, firstRemaining));
            _mm_storeu_si128 (entries + 1, _mm_unpackhi_epi64 (firstTwo, firstRemaining));
            _mm_storeu_si128 (entries + 2, _mm_unpacklo_epi64 (lastTwo, lastRemaining));
            _mm_storeu_si128 (entries + 3, _mm_unpackhi_epi64 (lastTwo, lastRemaining));
        }
    }
#endif

    float inkR, inkG, inkB;
    float fillR, fillG, fillB;
    juce::Colour fillColour;
    bool light, inverted;
    std::uint16_t* table = nullptr; // null: every pixel converted exactly
    std::uint32_t* tablePixels = nullptr; // the table's sources alone, as pixels
    bool wide = false;              // the table is walked by runWide()
};
} // namespace zelk::tornavel::ui
