#pragma once

// Small helpers of the picture's AVX2 loops (CoveragePenAvx2.cpp, CurveColumnsAvx2.cpp): compiled
// for AVX2 alone, and called only from functions that are.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
 #include <immintrin.h>

namespace zelk::tornavel::ui::avx2Lanes
{
// The largest and the smallest of eight ints.
__attribute__ ((target ("avx2"))) inline int largestOf (__m256i v) noexcept
{
    __m128i m = _mm_max_epi32 (_mm256_castsi256_si128 (v), _mm256_extracti128_si256 (v, 1));
    m = _mm_max_epi32 (m, _mm_shuffle_epi32 (m, _MM_SHUFFLE (1, 0, 3, 2)));
    m = _mm_max_epi32 (m, _mm_shuffle_epi32 (m, _MM_SHUFFLE (2, 3, 0, 1)));
    return _mm_cvtsi128_si32 (m);
}

__attribute__ ((target ("avx2"))) inline int smallestOf (__m256i v) noexcept
{
    __m128i m = _mm_min_epi32 (_mm256_castsi256_si128 (v), _mm256_extracti128_si256 (v, 1));
    m = _mm_min_epi32 (m, _mm_shuffle_epi32 (m, _MM_SHUFFLE (1, 0, 3, 2)));
    m = _mm_min_epi32 (m, _mm_shuffle_epi32 (m, _MM_SHUFFLE (2, 3, 0, 1)));
    return _mm_cvtsi128_si32 (m);
}
} // namespace zelk::tornavel::ui::avx2Lanes
#endif
