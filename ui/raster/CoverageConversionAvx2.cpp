// The coverage buffer's conversion eight pixels at a time, for processors with AVX2. Each loop
// here gives every value what its SSE2 form in LineRasteriser.h gives it, so it leaves the same
// bits; the SSE2 form stays for processors without AVX2 (cpu::wideKernels()). No fused
// multiply-add: it rounds differently.
#include "ui/raster/LineRasteriser.h"

#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #include <immintrin.h>
 #define ZELK_WIDE_LIGHT 1
#else
 #define ZELK_WIDE_LIGHT 0
#endif

namespace zelk::tornavel::ui
{
#if ZELK_WIDE_LIGHT
namespace
{
// The step of each of eight weights: 0 for a weight too small (or a step's worth below zero),
// whose entry leaves the pixel as it is. A weight at or past the table's reach, further below
// zero, or not a number has a step with bits past the table's end (weights that large, or
// infinite, or not a number come out of the conversion as 0x80000000).
__attribute__ ((target ("avx2"), always_inline)) inline __m256i stepsOf (const float* weights) noexcept
{
    return _mm256_cvttps_epi32 (_mm256_mul_ps (_mm256_loadu_ps (weights), _mm256_set1_ps ((float) CoverageBuffer::kWeightSteps)));
}

// Eight pixels' sources, by their steps through the table's pixels (read eight at once), blended
// over the frame's eight as blendFourSources() blends them: source + pixel x (256 - alpha) / 256,
// the source and what the pixel keeps widened from the table's pixel rather than read from its
// entry: the same numbers, so the same bits.
__attribute__ ((target ("avx2"), always_inline)) inline void blendEight (const int* tablePixels, __m256i step, void* pixels) noexcept
{
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16 (256);
    // Each pixel's alpha byte into the four 16-bit channels of its widened form: pixels 0, 1 (and
    // 4, 5) for the blend's first half, 2, 3 (and 6, 7) for its last.
    const __m256i firstAlphas = _mm256_setr_epi8 (3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1,
                                                  3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const __m256i lastAlphas = _mm256_setr_epi8 (11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1,
                                                 11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
    auto* target = static_cast<__m256i*> (pixels);
    const __m256i destination = _mm256_loadu_si256 (target);
    const __m256i source = _mm256_i32gather_epi32 (tablePixels, step, 4);
    // The pixel's channels widened into the high byte of 16 bits (d x 256): the high half of their
    // product with 256 - alpha is d x (256 - alpha) / 256, rounded down, as the blend has it, and
    // below 256. The source is added to it in bytes held at 255, as the blend's sum in 16 bits
    // packed back into bytes would be.
    const __m256i firstKept = _mm256_mulhi_epu16 (_mm256_unpacklo_epi8 (zero, destination),
                                                  _mm256_sub_epi16 (full, _mm256_shuffle_epi8 (source, firstAlphas)));
    const __m256i lastKept = _mm256_mulhi_epu16 (_mm256_unpackhi_epi8 (zero, destination),
                                                 _mm256_sub_epi16 (full, _mm256_shuffle_epi8 (source, lastAlphas)));
    _mm256_storeu_si256 (target, _mm256_adds_epu8 (source, _mm256_packus_epi16 (firstKept, lastKept)));
}

// The ink's weights through the table, sixteen and then eight at a time: groups whose steps are
// all 0 leave the frame as it was; a group with a step past the table's end goes through the
// SSE2 form, which converts the four around it exactly (and leaves a pixel whose weight is below
// zero or not a number as it was).
__attribute__ ((target ("avx2"))) void inkThroughTable (const CoverageConversion& conversion, float* weights, juce::PixelARGB* out,
                                                       int count) noexcept
{
    const __m256i pastTheTable = _mm256_set1_epi32 (~(CoverageBuffer::kTableEntries - 1));
    static_assert ((CoverageBuffer::kTableEntries & (CoverageBuffer::kTableEntries - 1)) == 0, "a power of two");
    const __m256 none = _mm256_setzero_ps();
    const auto* const pixels = reinterpret_cast<const int*> (conversion.tablePixels);
    int x = 0;
    for (; x + 16 <= count; x += 16)
    {
        const __m256i firstSteps = stepsOf (weights + x), lastSteps = stepsOf (weights + x + 8);
        const __m256i either = _mm256_or_si256 (firstSteps, lastSteps);
        if (! _mm256_testz_si256 (either, pastTheTable))
        {
            conversion.runWith<true> (weights + x, out + x, 16);
            continue;
        }
        _mm256_storeu_ps (weights + x, none);
        _mm256_storeu_ps (weights + x + 8, none);
        if (_mm256_testz_si256 (either, either))
            continue;
        if (! _mm256_testz_si256 (firstSteps, firstSteps))
            blendEight (pixels, firstSteps, out + x);
        if (! _mm256_testz_si256 (lastSteps, lastSteps))
            blendEight (pixels, lastSteps, out + x + 8);
    }
    for (; x + 8 <= count; x += 8)
    {
        const __m256i steps = stepsOf (weights + x);
        if (! _mm256_testz_si256 (steps, pastTheTable))
        {
            conversion.runWith<true> (weights + x, out + x, 8);
            continue;
        }
        _mm256_storeu_ps (weights + x, none);
        if (! _mm256_testz_si256 (steps, steps))
            blendEight (pixels, steps, out + x);
    }
    if (x < count)
        conversion.runWith<true> (weights + x, out + x, count - x);
}
} // namespace
#endif

#if defined(__SSE2__)
void CoverageConversion::runWide (float* weights, juce::PixelARGB* out, int count) const noexcept
{
 #if ZELK_WIDE_LIGHT
    inkThroughTable (*this, weights, out, count);
 #else
    runWith<true> (weights, out, count);
 #endif
}
#endif
} // namespace zelk::tornavel::ui

#undef ZELK_WIDE_LIGHT
