// The pixel-row primitives.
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
} // namespace zelk::tornavel::ui
