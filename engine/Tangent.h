#pragma once

#include "engine/Float4.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace zelk::tornavel
{
// tan of filter frequencies (pi f / rate, so within 0 and pi/2): every filter's g, the formant
// bands' three at once. Between 2^-13 and pi/4 (every frequency up to an eighth of the rate)
// the lanes take the classic single-precision kernel of fdlibm (Sun Microsystems, 1993, freely
// distributable): the same polynomial in the same order as the C library's own tanf uses for
// that range, so each lane is what std::tan gives, bit for bit (the engine's tests hold inputs
// across the range to that). Other inputs, and the few just below pi/4 whose reflected
// argument comes out tiny, take std::tan itself.
namespace tangent
{
    constexpr std::int32_t kSmallest = 0x39000000;  // 2^-13
    constexpr std::int32_t kQuarterPi = 0x3f490fda; // pi/4
    constexpr std::int32_t kReflected = 0x3f2ca13f; // 0.6744: above it, work from pi/4 - x

    // The kernel on every lane; `elsewhere` marks the lanes it does not hold for.
    inline Float4 kernel (Float4 x, Mask4& elsewhere) noexcept
    {
        const Mask4 magnitude = (Mask4) x & 0x7fffffff;
        elsewhere = (magnitude < kSmallest) | (magnitude > kQuarterPi) | ((Mask4) x < 0);

        // Above 0.6744: x' = (pi/4 - x) + the low part of pi/4.
        const Mask4 reflected = magnitude > kReflected;
        const Float4 fromQuarter = (splat4 (0x1.4442d0p-25f) - splat4 (0.0f)) + (splat4 (0x1.921fb4p-1f) - x);
        elsewhere = elsewhere | (reflected & (((Mask4) fromQuarter & 0x7fffffff) < kSmallest));
        const Float4 t = select4 (reflected, fromQuarter, x);

        const Float4 z = t * t;
        const Float4 w = z * z;
        const Float4 even = (((((splat4 (0x1.b2a708p-16f) * w + splat4 (0x1.2b80f4p-14f)) * w + splat4 (0x1.026f72p-12f)) * w
                               + splat4 (0x1.7dbc90p-10f)) * w + splat4 (0x1.226e3ep-7f)) * w + splat4 (0x1.ba1ba2p-5f));
        const Float4 odd = (((((splat4 (-0x1.375cbep-16f) * w + splat4 (0x1.47e88ap-14f)) * w + splat4 (0x1.344d90p-11f)) * w
                              + splat4 (0x1.d6d22cp-9f)) * w + splat4 (0x1.664f48p-6f)) * w + splat4 (0x1.111112p-3f));
        const Float4 s = t * z;
        const Float4 zero = splat4 (0.0f);
        const Float4 r = s * splat4 (0x1.555556p-2f) + (zero + ((even * z + odd) * s + zero) * z);
        const Float4 near = t + r;

        // Reflected: 1 - 2 (x' - (w^2 / (w + 1) - r)).
        const Float4 one = splat4 (1.0f);
        const Float4 away = t - (near * near / (near + one) - r);
        return select4 (reflected, one * (one - (away + away)), near);
    }
} // namespace tangent

inline Float4 tanLanes (Float4 x) noexcept
{
#if defined(__GNUC__) && defined(__SSE2__)
    Mask4 elsewhere;
    Float4 result = tangent::kernel (x, elsewhere);
    if (anyLane (elsewhere))
        for (int lane = 0; lane < 4; ++lane)
            if (elsewhere[lane] != 0)
                result[lane] = std::tan (x[lane]);
    return result;
#else
    Float4 result;
    for (int lane = 0; lane < 4; ++lane)
        result[lane] = std::tan (x[lane]);
    return result;
#endif
}

// The same for one value, the kernel's steps in scalar floats.
inline float tanOf (float x) noexcept
{
    using namespace tangent;
    std::int32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    if (bits < kSmallest || bits > kQuarterPi) // negative, tiny, past pi/4, infinite or NaN
        return std::tan (x);

    const bool reflected = bits > kReflected;
    float t = x;
    if (reflected)
    {
        t = (0x1.4442d0p-25f - 0.0f) + (0x1.921fb4p-1f - x);
        std::int32_t tBits;
        std::memcpy (&tBits, &t, sizeof tBits);
        if ((tBits & 0x7fffffff) < kSmallest)
            return std::tan (x);
    }

    const float z = t * t;
    const float w = z * z;
    const float even = (((((0x1.b2a708p-16f * w + 0x1.2b80f4p-14f) * w + 0x1.026f72p-12f) * w + 0x1.7dbc90p-10f) * w
                         + 0x1.226e3ep-7f) * w + 0x1.ba1ba2p-5f);
    const float odd = (((((-0x1.375cbep-16f * w + 0x1.47e88ap-14f) * w + 0x1.344d90p-11f) * w + 0x1.d6d22cp-9f) * w
                        + 0x1.664f48p-6f) * w + 0x1.111112p-3f);
    const float s = t * z;
    const float r = s * 0x1.555556p-2f + (0.0f + ((even * z + odd) * s + 0.0f) * z);
    const float near = t + r;
    if (! reflected)
        return near;
    const float away = t - (near * near / (near + 1.0f) - r);
    return 1.0f * (1.0f - (away + away));
}
} // namespace zelk::tornavel
