#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

// The per-sample kernels are small and run tens of thousands of times a second: inlined
// always, whatever the compiler's size budget says.
#if defined(__GNUC__)
    #define ZELK_ALWAYS_INLINE inline __attribute__ ((always_inline))
#else
    #define ZELK_ALWAYS_INLINE inline
#endif

namespace zelk::tornavel
{
// Four floats that go through the same arithmetic together: four filter stages with shared
// coefficients in one step, or the two channels of a stereo signal side by side. Every lane
// takes the same operations in the same order as a scalar would, so a result in a lane is the
// scalar result bit for bit. With GCC and Clang a vector register; elsewhere a plain array with
// the same operations.
#if defined(__GNUC__)
using Float4 = float __attribute__ ((vector_size (16)));
using Mask4 = std::int32_t __attribute__ ((vector_size (16))); // all bits set in a lane where true

inline Float4 makeFloat4 (float a, float b, float c, float d) noexcept
{
    return Float4 { a, b, c, d };
}

// `when` ? a : b, lane by lane.
inline Float4 select4 (Mask4 when, Float4 a, Float4 b) noexcept
{
    return when ? a : b;
}

inline Mask4 less4 (Float4 a, Float4 b) noexcept
{
    return a < b;
}

// The lanes whose bits differ (so -0 differs from +0 and a NaN equals itself).
inline Mask4 bitsDiffer4 (Float4 a, Float4 b) noexcept
{
    return (Mask4) a != (Mask4) b;
}

inline bool anyLane (Mask4 m) noexcept
{
   #if defined(__SSE__)
    return __builtin_ia32_movmskps ((Float4) m) != 0;
   #else
    return (m[0] | m[1] | m[2] | m[3]) != 0;
   #endif
}

inline bool allLanes (Mask4 m) noexcept
{
   #if defined(__SSE__)
    return __builtin_ia32_movmskps ((Float4) m) == 0xf;
   #else
    return (m[0] & m[1] & m[2] & m[3]) != 0;
   #endif
}

// Lanes 0 and 1 of a, then lanes 0 and 1 of b.
inline Float4 lowHalves (Float4 a, Float4 b) noexcept
{
    return __builtin_shuffle (a, b, Mask4 { 0, 1, 4, 5 });
}

// Lanes 2 and 3 of a, then lanes 2 and 3 of b.
inline Float4 highHalves (Float4 a, Float4 b) noexcept
{
    return __builtin_shuffle (a, b, Mask4 { 2, 3, 6, 7 });
}

// a0 a0 a1 a1; a0 a2 a0 a2; a1 a3 a1 a3.
inline Float4 pairsTwice (Float4 a) noexcept
{
    return __builtin_shuffle (a, Mask4 { 0, 0, 1, 1 });
}

inline Float4 evenLanes (Float4 a) noexcept
{
    return __builtin_shuffle (a, Mask4 { 0, 2, 0, 2 });
}

inline Float4 oddLanes (Float4 a) noexcept
{
    return __builtin_shuffle (a, Mask4 { 1, 3, 1, 3 });
}

// a0 b0 a1 b1, and a2 b2 a3 b3.
inline Float4 interleaveLow4 (Float4 a, Float4 b) noexcept
{
    return __builtin_shuffle (a, b, Mask4 { 0, 4, 1, 5 });
}

inline Float4 interleaveHigh4 (Float4 a, Float4 b) noexcept
{
    return __builtin_shuffle (a, b, Mask4 { 2, 6, 3, 7 });
}

// Lanes 0 and 1 of a in lanes 0 and 1 and again in lanes 2 and 3.
inline Float4 lowHalfTwice (Float4 a) noexcept
{
    return __builtin_shuffle (a, Mask4 { 0, 1, 0, 1 });
}
#else
struct Float4
{
    float v[4];

    float operator[] (int i) const noexcept { return v[i]; }
    float& operator[] (int i) noexcept { return v[i]; }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3] } }; }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3] } }; }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3] } }; }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return { { a.v[0] / b.v[0], a.v[1] / b.v[1], a.v[2] / b.v[2], a.v[3] / b.v[3] } }; }
};

struct Mask4
{
    std::int32_t v[4];

    std::int32_t operator[] (int i) const noexcept { return v[i]; }
    friend Mask4 operator| (Mask4 a, Mask4 b) noexcept { return { { a.v[0] | b.v[0], a.v[1] | b.v[1], a.v[2] | b.v[2], a.v[3] | b.v[3] } }; }
};

inline Float4 makeFloat4 (float a, float b, float c, float d) noexcept
{
    return Float4 { { a, b, c, d } };
}

inline Float4 select4 (Mask4 when, Float4 a, Float4 b) noexcept
{
    Float4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = when.v[i] != 0 ? a.v[i] : b.v[i];
    return r;
}

inline Mask4 less4 (Float4 a, Float4 b) noexcept
{
    Mask4 m;
    for (int i = 0; i < 4; ++i)
        m.v[i] = a.v[i] < b.v[i] ? -1 : 0;
    return m;
}

inline Mask4 bitsDiffer4 (Float4 a, Float4 b) noexcept
{
    Mask4 m;
    for (int i = 0; i < 4; ++i)
        m.v[i] = std::memcmp (&a.v[i], &b.v[i], sizeof (float)) != 0 ? -1 : 0;
    return m;
}

inline bool anyLane (Mask4 m) noexcept
{
    return (m.v[0] | m.v[1] | m.v[2] | m.v[3]) != 0;
}

inline Float4 lowHalves (Float4 a, Float4 b) noexcept
{
    return makeFloat4 (a.v[0], a.v[1], b.v[0], b.v[1]);
}

inline Float4 highHalves (Float4 a, Float4 b) noexcept
{
    return makeFloat4 (a.v[2], a.v[3], b.v[2], b.v[3]);
}

inline Float4 lowHalfTwice (Float4 a) noexcept
{
    return makeFloat4 (a.v[0], a.v[1], a.v[0], a.v[1]);
}

inline Float4 pairsTwice (Float4 a) noexcept
{
    return makeFloat4 (a.v[0], a.v[0], a.v[1], a.v[1]);
}

inline Float4 evenLanes (Float4 a) noexcept
{
    return makeFloat4 (a.v[0], a.v[2], a.v[0], a.v[2]);
}

inline Float4 oddLanes (Float4 a) noexcept
{
    return makeFloat4 (a.v[1], a.v[3], a.v[1], a.v[3]);
}

inline Float4 interleaveLow4 (Float4 a, Float4 b) noexcept
{
    return makeFloat4 (a.v[0], b.v[0], a.v[1], b.v[1]);
}

inline Float4 interleaveHigh4 (Float4 a, Float4 b) noexcept
{
    return makeFloat4 (a.v[2], b.v[2], a.v[3], b.v[3]);
}
#endif

inline Float4 splat4 (float v) noexcept
{
    return makeFloat4 (v, v, v, v);
}

// Two consecutive floats (a left and a right sample) into lanes 0 and 1; lanes 2 and 3 are 0.
inline Float4 loadPair (const float* from) noexcept
{
   #if defined(__SSE2__)
    return (Float4) _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (from));
   #else
    Float4 v {};
    std::memcpy (&v, from, 2 * sizeof (float));
    return v;
   #endif
}

// Lanes 0 and 1 into two consecutive floats.
inline void storePair (float* to, Float4 v) noexcept
{
    std::memcpy (to, &v, 2 * sizeof (float));
}

// Four consecutive floats from memory, in any alignment, and back.
inline Float4 load4 (const float* from) noexcept
{
    Float4 v;
    std::memcpy (&v, from, sizeof (v));
    return v;
}

inline void store4 (float* to, Float4 v) noexcept
{
    std::memcpy (to, &v, sizeof (v));
}

// std::max (x, lo) and std::min (x, hi) lane by lane, with their handling of a NaN (it stays):
// (x < lo ? lo : x) and (hi < x ? hi : x), which the processor's max and min give with the
// bound first.
inline Float4 atLeast4 (Float4 x, Float4 lo) noexcept
{
   #if defined(__SSE__)
    return __builtin_ia32_maxps (lo, x);
   #else
    return select4 (less4 (x, lo), lo, x);
   #endif
}

inline Float4 atMost4 (Float4 x, Float4 hi) noexcept
{
   #if defined(__SSE__)
    return __builtin_ia32_minps (hi, x);
   #else
    return select4 (less4 (hi, x), hi, x);
   #endif
}

// |x| lane by lane (the sign bit cleared, as std::abs does).
inline Float4 abs4 (Float4 x) noexcept
{
   #if defined(__GNUC__)
    return (Float4) ((Mask4) x & 0x7fffffff);
   #else
    Float4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = std::fabs (x.v[i]);
    return r;
   #endif
}
// The magnitudes of both channels' samples in lanes 0 and 1, or of a mono buffer's one
// sample in both.
template <int Channels>
inline Float4 pairMagnitude (Float4 v) noexcept
{
    const Float4 magnitude = abs4 (v);
    if constexpr (Channels == 2)
        return magnitude;
    else
        return makeFloat4 (magnitude[0], magnitude[0], 0.0f, 0.0f);
}

} // namespace zelk::tornavel
