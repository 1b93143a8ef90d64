// The pixel-row primitives, and the band and curves drawn with them.
#include "ui/raster/PixelRows.h"

#include "ui/raster/CpuFeatures.h"
#include "ui/raster/CurveWalk.h"
#include "ui/raster/RasterMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #include <immintrin.h>
 #define ZELK_WIDE_ROWS 1
#else
 #define ZELK_WIDE_ROWS 0
#endif

namespace zelk::tornavel::ui
{
namespace pixelRows
{
void makeCleared (juce::Image& image, int width, int height)
{
    if (image.isValid() && image.getFormat() == juce::Image::ARGB && image.getWidth() == width && image.getHeight() == height)
    {
        image.duplicateIfShared();
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < data.height; ++y)
            std::memset (data.getLinePointer (y), 0, (size_t) data.width * (size_t) data.pixelStride);
        return;
    }
    image = juce::Image (juce::Image::ARGB, width, height, true);
}

void fillRow (juce::uint8* line, int count, juce::PixelARGB colour) noexcept
{
    auto* words = reinterpret_cast<juce::uint32*> (line);
    std::fill (words, words + count, colour.getNativeARGB());
}

#if ZELK_WIDE_ROWS
__attribute__ ((target ("avx2"))) void fillEightDown (juce::uint8* at, size_t lineStride, int rows, juce::uint32 pixel) noexcept
{
    const __m256i eight = _mm256_set1_epi32 ((int) pixel);
    for (juce::uint8* const last = at + (std::ptrdiff_t) rows * (std::ptrdiff_t) lineStride; at < last; at += lineStride)
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (at), eight);
}
#else
void fillEightDown (juce::uint8* at, size_t lineStride, int rows, juce::uint32 pixel) noexcept
{
    for (int y = 0; y < rows; ++y, at += lineStride)
        std::fill (reinterpret_cast<juce::uint32*> (at), reinterpret_cast<juce::uint32*> (at) + 8, pixel);
}
#endif

void addBandCoverage (std::vector<float>& rows, float top, float bottom) noexcept
{
    const float height = (float) rows.size();
    if (! (top < bottom) || ! (bottom > 0.0f) || ! (top < height))
        return;
    top = std::max (top, 0.0f);
    bottom = std::min (bottom, height);
    for (int row = (int) top; (float) row < bottom; ++row)
        rows[(size_t) row] += std::min (bottom, (float) row + 1.0f) - std::max (top, (float) row);
}

juce::uint32 sourcePixel (juce::Colour colour, float share) noexcept
{
    const auto alpha = (juce::uint8) juce::jlimit (0, 255, (int) (colour.getFloatAlpha() * std::min (share, 1.0f) * 255.0f + 0.5f));
    juce::PixelARGB pixel (alpha, colour.getRed(), colour.getGreen(), colour.getBlue());
    pixel.premultiply();
    return pixel.getNativeARGB();
}

bool blendable (const juce::Image::BitmapData& frame) noexcept
{
    return frame.pixelFormat == juce::Image::ARGB && frame.pixelStride == 4 && frame.width > 0 && frame.height > 0
           && frame.data != nullptr;
}

void blendRow (juce::Image::BitmapData& frame, int row, juce::uint32 source) noexcept
{
    if (source == 0 || ! blendable (frame) || row < 0 || row >= frame.height)
        return;
    auto* pixels = frame.getLinePointer (row);
    blendPixels (pixels, pixels, frame.width, source);
}

#if ZELK_WIDE_ROWS
namespace
{
// Eight pixels with one premultiplied source blended over them, as the SSE2 form's four: each
// byte moved to the top of its 16-bit lane, the high half of its product with `keep` (256 minus
// the source's alpha), packed back and the source added. Unpacking and packing both work within
// each 128-bit half, so the pixels come back in their order.
__attribute__ ((target ("avx2"), always_inline)) inline __m256i blendEight (__m256i pixels, __m256i keep, __m256i add) noexcept
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = _mm256_mulhi_epu16 (_mm256_unpacklo_epi8 (zero, pixels), keep);
    const __m256i high = _mm256_mulhi_epu16 (_mm256_unpackhi_epi8 (zero, pixels), keep);
    return _mm256_adds_epu8 (_mm256_packus_epi16 (low, high), add);
}

// blendPixels() eight pixels at a time, for processors with AVX2: sixteen and then eight at a
// time, the pixels left over going to the SSE2 form's four and to blendOver() as they would
// without it. Returns how many pixels it blended (a multiple of eight).
__attribute__ ((target ("avx2"))) int blendPixelsEightAtATime (juce::uint32* to, const juce::uint32* from, int count,
                                                               juce::uint32 source) noexcept
{
    const __m256i keep = _mm256_set1_epi16 ((short) (256u - (source >> 24)));
    const __m256i add = _mm256_set1_epi32 ((int) source);
    int x = 0;
    for (; x + 16 <= count; x += 16)
    {
        const __m256i a = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (from + x));
        const __m256i b = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (from + x + 8));
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (to + x), blendEight (a, keep, add));
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (to + x + 8), blendEight (b, keep, add));
    }
    if (x + 8 <= count)
    {
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (to + x),
                             blendEight (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (from + x)), keep, add));
        x += 8;
    }
    return x;
}
} // namespace
#endif

void blendPixels (juce::uint8* toBytes, const juce::uint8* fromBytes, int count, juce::uint32 source) noexcept
{
    auto* to = reinterpret_cast<juce::uint32*> (toBytes);
    const auto* from = reinterpret_cast<const juce::uint32*> (fromBytes);
    int x = 0;
#if ZELK_WIDE_ROWS
    if (count >= 8 && cpu::wideKernels())
        x = blendPixelsEightAtATime (to, from, count, source);
#endif
#if defined(__SSE2__)
    const __m128i keep = _mm_set1_epi16 ((short) (256u - (source >> 24)));
    const __m128i add = _mm_set1_epi32 ((int) source);
    const __m128i zero = _mm_setzero_si128();
    // Each byte moved to the top of its 16-bit lane: the high half of its product with `keep`
    // is then the byte times keep / 256.
    const auto four = [&] (__m128i v) {
        const __m128i low = _mm_mulhi_epu16 (_mm_unpacklo_epi8 (zero, v), keep);
        const __m128i high = _mm_mulhi_epu16 (_mm_unpackhi_epi8 (zero, v), keep);
        return _mm_adds_epu8 (_mm_packus_epi16 (low, high), add);
    };
    for (; x + 8 <= count; x += 8)
    {
        const __m128i a = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (from + x));
        const __m128i b = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (from + x + 4));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (to + x), four (a));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (to + x + 4), four (b));
    }
    for (; x + 4 <= count; x += 4)
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (to + x), four (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (from + x))));
#endif
    for (; x < count; ++x)
        to[x] = blendOver (from[x], source);
}

void blendEachOver (juce::uint8* toBytes, const juce::uint8* sourceBytes, int count) noexcept
{
    auto* to = reinterpret_cast<juce::uint32*> (toBytes);
    const auto* from = reinterpret_cast<const juce::uint32*> (sourceBytes);
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32 (256);
    // Up to four pixels under up to four sources (unused lanes hold nothing and are not stored).
    const auto blend = [&] (__m128i source, __m128i pixels) {
        // Each pixel's 256 - alpha in both 16-bit halves of its word, then spread over the four
        // 16-bit lanes its channels take once unpacked.
        const __m128i keep = _mm_sub_epi32 (full, _mm_srli_epi32 (source, 24));
        const __m128i keepPairs = _mm_or_si128 (keep, _mm_slli_epi32 (keep, 16));
        // Each byte moved to the top of its 16-bit lane: the high half of its product with its
        // pixel's keep is then the byte times keep / 256.
        const __m128i low = _mm_mulhi_epu16 (_mm_unpacklo_epi8 (zero, pixels), _mm_unpacklo_epi32 (keepPairs, keepPairs));
        const __m128i high = _mm_mulhi_epu16 (_mm_unpackhi_epi8 (zero, pixels), _mm_unpackhi_epi32 (keepPairs, keepPairs));
        return _mm_adds_epu8 (_mm_packus_epi16 (low, high), source);
    };
    for (; x + 4 <= count; x += 4)
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (to + x), blend (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (from + x)),
                                                                      _mm_loadu_si128 (reinterpret_cast<const __m128i*> (to + x))));
    if (x + 2 <= count)
    {
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (to + x), blend (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (from + x)),
                                                                      _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (to + x))));
        x += 2;
    }
    if (x < count)
    {
        juce::uint32 source = 0, pixel = 0;
        std::memcpy (&source, from + x, 4);
        std::memcpy (&pixel, to + x, 4);
        const auto blended = (juce::uint32) _mm_cvtsi128_si32 (blend (_mm_cvtsi32_si128 ((int) source), _mm_cvtsi32_si128 ((int) pixel)));
        std::memcpy (to + x, &blended, 4);
        ++x;
    }
#endif
    for (; x < count; ++x)
    {
        auto* pixel = reinterpret_cast<juce::PixelARGB*> (to + x);
        pixel->blend (*reinterpret_cast<const juce::PixelARGB*> (from + x));
    }
}
} // namespace pixelRows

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
void pixelRows::blendBand (juce::Image::BitmapData& frame, float y, float height, float scale, juce::Colour colour) noexcept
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

void curveWalk::drawCurves (juce::Image::BitmapData& frame, const juce::Point<float>* points, size_t count,
                            const CurveStroke* strokesIn, size_t strokeCount) noexcept
{
    if (points == nullptr || count < 2 || ! blendable (frame) || strokesIn == nullptr)
        return;
    // The walk goes column by column along x, so the points must run left to right.
    for (size_t i = 0; i < count; ++i)
        if (! std::isfinite (points[i].x) || (i > 0 && points[i].x < points[i - 1].x))
            return;

    // The strokes that draw anything, in their order.
    curveWalk::Stroke strokes[kMostStrokes];
    size_t strokesDrawn = 0;
    for (size_t k = 0; k < strokeCount && strokesDrawn < kMostStrokes; ++k)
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
} // namespace zelk::tornavel::ui
