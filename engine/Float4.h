#pragma once

namespace zelk::tornavel
{
// Four floats that go through the same arithmetic together: four filter stages with shared
// coefficients in one step. With GCC and Clang a vector register; elsewhere a plain array
// with the same operations, so the results are the same float for float.
#if defined(__GNUC__)
using Float4 = float __attribute__ ((vector_size (16)));

inline Float4 makeFloat4 (float a, float b, float c, float d) noexcept
{
    return Float4 { a, b, c, d };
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
};

inline Float4 makeFloat4 (float a, float b, float c, float d) noexcept
{
    return Float4 { { a, b, c, d } };
}
#endif

inline Float4 splat4 (float v) noexcept
{
    return makeFloat4 (v, v, v, v);
}
} // namespace zelk::tornavel
