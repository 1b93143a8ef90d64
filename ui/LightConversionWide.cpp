// The light's conversion eight pixels at a time, for processors with AVX2. Each loop here works
// the same arithmetic per value as its SSE2 form in LightRasteriser.h, in the same order, so
// it leaves the same bits; the SSE2 form stays for processors without AVX2 (cpu::wideKernels()).
// No fused multiply-add: it rounds differently.
#include "ui/LightRasteriser.h"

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
// Two of the table's entries (the premultiplied source, 16 bits a channel, then 256 - alpha
// four times), one in each half of the register: the two halves of an eight-pixel blend. The
// entries are given by their offsets in bytes.
__attribute__ ((target ("avx2"), always_inline)) inline __m256i twoEntries (const char* table, std::uint32_t first,
                                                                            std::uint32_t second) noexcept
{
    return _mm256_inserti128_si256 (_mm256_castsi128_si256 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (table + first))),
                                    _mm_loadu_si128 (reinterpret_cast<const __m128i*> (table + second)), 1);
}

// Eight weights at a time through the table, each pixel's entry blended over the frame's pixel
// as blendFourSources() blends it: source + pixel x (256 - alpha) / 256. The entries are read
// one by one: on the processors measured a gather of them took longer than the eight loads.
__attribute__ ((target ("avx2"))) void inkThroughTable (const InkConversion& conversion, float* weights, juce::PixelARGB* out,
                                                       int count) noexcept
{
    const __m256 threshold = _mm256_set1_ps (0.002f);
    const __m256 steps = _mm256_set1_ps ((float) InkBuffer::kWeightSteps);
    const __m256i pastTheTable = _mm256_set1_epi32 (~(InkBuffer::kTableEntries - 1));
    static_assert ((InkBuffer::kTableEntries & (InkBuffer::kTableEntries - 1)) == 0, "a power of two");
    const __m256 none = _mm256_setzero_ps();
    const __m256i zero = _mm256_setzero_si256();
    const auto* const table = reinterpret_cast<const char*> (conversion.table);
    int x = 0;
    for (; x + 8 <= count; x += 8)
    {
        const __m256 cover = _mm256_loadu_ps (weights + x);
        if (_mm256_movemask_ps (_mm256_cmp_ps (cover, threshold, _CMP_GT_OS)) == 0)
        {
            _mm256_storeu_ps (weights + x, none);
            continue;
        }
        // The step of each weight (0 for a weight too small, below zero or not a number, whose
        // entry leaves the pixel as it is). A step past the table's end is a weight at or past its
        // reach (weights that large, or infinite, come out of the conversion as 0x80000000): the
        // eight go through the SSE2 form, which converts the four around it exactly.
        const __m256i step = _mm256_cvttps_epi32 (_mm256_max_ps (_mm256_mul_ps (cover, steps), none));
        if (! _mm256_testz_si256 (step, pastTheTable))
        {
            conversion.runWith<true> (weights + x, out + x, 8);
            continue;
        }
        _mm256_storeu_ps (weights + x, none);
        const __m256i at = _mm256_slli_epi32 (step, 4); // in bytes
        // Two offsets at a time out of the register, pixels 0 and 1, 2 and 3, 4 and 5, 6 and 7.
        const __m128i low = _mm256_castsi256_si128 (at), high = _mm256_extracti128_si256 (at, 1);
        const auto at01 = (std::uint64_t) _mm_cvtsi128_si64 (low), at23 = (std::uint64_t) _mm_extract_epi64 (low, 1);
        const auto at45 = (std::uint64_t) _mm_cvtsi128_si64 (high), at67 = (std::uint64_t) _mm_extract_epi64 (high, 1);
        // The blend's halves take pixels 0, 1, 4, 5 and 2, 3, 6, 7 (the frame's bytes widened
        // within each half of the register).
        const __m256i e04 = twoEntries (table, (std::uint32_t) at01, (std::uint32_t) at45);
        const __m256i e15 = twoEntries (table, (std::uint32_t) (at01 >> 32), (std::uint32_t) (at45 >> 32));
        const __m256i e26 = twoEntries (table, (std::uint32_t) at23, (std::uint32_t) at67);
        const __m256i e37 = twoEntries (table, (std::uint32_t) (at23 >> 32), (std::uint32_t) (at67 >> 32));
        auto* target = reinterpret_cast<__m256i*> (out + x);
        const __m256i destination = _mm256_loadu_si256 (target);
        const __m256i firstHalf = _mm256_add_epi16 (
            _mm256_unpacklo_epi64 (e04, e15),
            _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpacklo_epi8 (destination, zero), _mm256_unpackhi_epi64 (e04, e15)), 8));
        const __m256i lastHalf = _mm256_add_epi16 (
            _mm256_unpacklo_epi64 (e26, e37),
            _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpackhi_epi8 (destination, zero), _mm256_unpackhi_epi64 (e26, e37)), 8));
        _mm256_storeu_si256 (target, _mm256_packus_epi16 (firstHalf, lastHalf));
    }
    if (x < count)
        conversion.runWith<true> (weights + x, out + x, count - x);
}
} // namespace
#endif

#if defined(__SSE2__)
void InkConversion::runWide (float* weights, juce::PixelARGB* out, int count) const noexcept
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
