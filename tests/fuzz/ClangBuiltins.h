#pragma once

// The fuzz build compiles the product with clang, which lacks two of GCC's vector builtins the
// engine's kernels use. Included ahead of every source there (and only there); the same lanes,
// so every result is what GCC's builds compute.
#if defined(__clang__) && defined(__cplusplus)

template <typename Vector, typename Mask>
inline Vector zelkFuzzShuffle (Vector a, Mask mask) noexcept
{
    Vector r = a;
    for (int i = 0; i < 4; ++i)
        r[i] = a[mask[i] & 3];
    return r;
}

template <typename Vector, typename Mask>
inline Vector zelkFuzzShuffle (Vector a, Vector b, Mask mask) noexcept
{
    Vector r = a;
    for (int i = 0; i < 4; ++i)
    {
        const int lane = mask[i] & 7;
        r[i] = lane < 4 ? a[lane] : b[lane - 4];
    }
    return r;
}

    #define __builtin_shuffle(...) zelkFuzzShuffle (__VA_ARGS__)
    #define __builtin_ia32_cvtdq2ps(x) __builtin_convertvector ((x), Float4)
#endif
