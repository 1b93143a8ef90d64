#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace zelk::tornavel
{
// 2^x of the pitches and gains the voices glide through, sample by sample. For |x| below 128
// it takes the method of the C library's own exp2f (ARM's optimized routines, MIT licensed):
// x = k/32 + r, 2^(k/32) from a table of the 32 doubles 2^(i/32) with i/32 taken out of their
// exponents, 2^r from a cubic, all in double precision and rounded once to float. The same
// constants in the same order give what std::exp2 gives, bit for bit (the engine's tests hold
// inputs across the range to that); other inputs take std::exp2 itself.
namespace exp2detail
{
    inline constexpr std::uint64_t kTable[32] = {
        0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51,
        0x3fef72b83c7d517b, 0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1,
        0x3fef06fe0a31b715, 0x3feef1a7373aa9cb, 0x3feedea64c123422, 0x3feece086061892d,
        0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429, 0x3feea47eb03a5585,
        0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
        0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d,
        0x3feee89f995ad3ad, 0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069,
        0x3fef5818dcfba487, 0x3fef7c97337b9b5f, 0x3fefa4afa2a490da, 0x3fefd0765b6e4540,
    };
    inline constexpr double kShift = 0x1.8p+47; // adding it leaves k/32 in the low bits
    inline constexpr double kCubic[3] = { 0x1.c6af84b912394p-5, 0x1.ebfce50fac4f3p-3, 0x1.62e42ff0c52d6p-1 };
    inline constexpr std::uint32_t kLargeTop = 0x430; // the top 12 bits of 128.0f
} // namespace exp2detail

inline float exp2Of (float x) noexcept
{
    using namespace exp2detail;
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    if (((bits >> 20) & 0x7ff) >= kLargeTop) // |x| from 128 on, infinities and NaN
        return std::exp2 (x);

    const double xd = x;
    double kd = xd + kShift;
    std::uint64_t ki;
    std::memcpy (&ki, &kd, sizeof ki);
    kd -= kShift;
    const double r = xd - kd;

    const std::uint64_t t = kTable[ki % 32] + (ki << 47);
    double s;
    std::memcpy (&s, &t, sizeof s);
    const double z = kCubic[0] * r + kCubic[1];
    const double r2 = r * r;
    double y = kCubic[2] * r + 1.0;
    y = z * r2 + y;
    y = y * s;
    return (float) y;
}
} // namespace zelk::tornavel
