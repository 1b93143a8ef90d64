#include "ui/scene/SceneNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

using namespace zelk::tornavel::ui;

TEST (SceneHash, GoldenValues)
{
    // hash24 returns a 24-bit integer scaled by 2^-24: compare the integers exactly.
    const std::pair<std::uint32_t, int> golden[] {
        { 0u, 0 }, { 1u, 15848592 }, { 7u, 10176572 }, { 12345u, 12445573 },
        { 0xffffffffu, 16254200 }, { 2842855745u, 15234141 },
    };
    for (auto [input, expected] : golden)
        EXPECT_EQ ((int) std::lround (hash24 (input) * 16777216.0), expected) << input;
}

namespace
{
// The noise as plainly written: the lattice value of each corner hashed from its own cell, the
// floor taken by the library. The fast noise must give the very same bits.
float plainValueNoise (float x, float y, float z)
{
    using namespace sceneHash;
    const float flX = std::floor (x), flY = std::floor (y), flZ = std::floor (z);
    const auto ix = (std::uint32_t) (std::int64_t) flX, iy = (std::uint32_t) (std::int64_t) flY,
               iz = (std::uint32_t) (std::int64_t) flZ;
    const auto smooth = [] (float f) { return (3.0f - 2.0f * f) * f * f; };
    const float sx = smooth (x - flX), sy = smooth (y - flY), sz = smooth (z - flZ);
    const auto corner = [&] (std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        return hash24 ((ix + a) * p5 + (iy + b) * p4 + (iz + c) * p2);
    };
    const auto lerp = [] (float a, float b, float t) { return a + (b - a) * t; };
    const float x00 = lerp (corner (0, 0, 0), corner (1, 0, 0), sx);
    const float x10 = lerp (corner (0, 1, 0), corner (1, 1, 0), sx);
    const float x01 = lerp (corner (0, 0, 1), corner (1, 0, 1), sx);
    const float x11 = lerp (corner (0, 1, 1), corner (1, 1, 1), sx);
    return lerp (lerp (x00, x10, sy), lerp (x01, x11, sy), sz);
}

float plainFractalNoise (float x, float y, float z, int octaves)
{
    float sum = 0.0f, amplitudes = 0.0f, amplitude = 0.5f;
    for (int o = 0; o < octaves; ++o)
    {
        sum += amplitude * plainValueNoise (x, y, z);
        amplitudes += amplitude;
        amplitude *= 0.5f;
        x = 2.03f * x + 17.1f;
        y = 2.03f * y + 3.7f;
        z = 1.7f * z;
    }
    return amplitudes > 0.0f ? sum / amplitudes : 0.0f;
}

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }
} // namespace

TEST (SceneNoise, GivesTheSameBitsAsThePlainFormulaEverywhere)
{
    // Fractions near the cell edges, negative cells, lattice points, the large values where
    // every float is whole, and the edge of 32-bit wrapping.
    std::vector<float> values;
    for (float v = -41.0f; v < 41.0f; v += 0.173f)
        values.push_back (v);
    for (float v : { 0.0f, -0.0f, 1.0f, -1.0f, 1.0e-30f, -1.0e-30f, 0.99999994f, -0.99999994f, 1.00000012f, -2.0f,
                     123456.789f, -98765.4321f, 16777215.0f, 16777217.0f, -16777216.0f, 3.0e8f, -7.0e8f, 9.99e8f,
                     -9.99e8f, 1.0e9f, -1.0e9f, 2.1e9f, -2.2e9f, 5.0e9f, -5.0e9f, 1.0e12f })
        values.push_back (v);
    for (int i = -2000; i <= 2000; ++i)
        values.push_back (std::nextafter ((float) (i / 40), i % 2 == 0 ? 1.0e9f : -1.0e9f));

    size_t checked = 0;
    for (size_t i = 0; i < values.size(); ++i)
    {
        const float x = values[i], y = values[(i * 7 + 3) % values.size()], z = values[(i * 13 + 5) % values.size()];
        ASSERT_TRUE (sameBits (valueNoise (x, y, z), plainValueNoise (x, y, z))) << x << " " << y << " " << z;
        ASSERT_TRUE (sameBits (valueNoise (y, z, x), plainValueNoise (y, z, x))) << y << " " << z << " " << x;
        for (int octaves : { 2, 3, 4 })
            ASSERT_TRUE (sameBits (fractalNoise (x, y, z, octaves), plainFractalNoise (x, y, z, octaves))) << x << " " << y << " " << z;
        ++checked;
    }
    // A dense sheet over the cells the filaments and the terrain use.
    for (float x = -3.0f; x < 9.0f; x += 0.0371f)
        for (float y = -2.0f; y < 14.0f; y += 0.413f)
        {
            const float z = 0.37f * y + 0.08f * x;
            ASSERT_TRUE (sameBits (fractalNoise (x, y, z, 2), plainFractalNoise (x, y, z, 2))) << x << " " << y << " " << z;
            ++checked;
        }
    EXPECT_GT (checked, 10000u);
}

// A sheet kept for a filament cluster gives, inside it and off it, the bits of the noise itself
// (at its depth), and moved onto other cells it gives theirs.
TEST (SceneNoise, SheetLookupsGiveTheNoisesBits)
{
    using namespace sceneNoise;
    NoiseSheet sheet;
    for (auto [cx, cy, z] : { std::tuple<float, float, float> { 2.3f, 1.7f, 0.41f }, { -3.2f, 5.9f, 7.77f }, { 2.3f, 1.7f, 0.93f } })
    {
        const auto depth = latticeAxis (z);
        sheet.place (latticeAxis (cx).cell, latticeAxis (cy).cell, depth);
        // Across the sheet and a few cells beyond each side.
        for (float x = cx - 7.0f; x < cx + 7.0f; x += 0.137f)
            for (float y = cy - 7.0f; y < cy + 7.0f; y += 0.291f)
                ASSERT_TRUE (sameBits (sheet.at (latticeAxis (x), latticeAxis (y)), valueNoise (x, y, z))) << x << " " << y << " " << z;
    }
}

TEST (SceneHash, RandomGeneratorFollowsThe48BitSequenceFromSeven)
{
    SceneRandom r;
    EXPECT_NEAR (r.next(), 0.0006270692683756351, 1e-7);
    EXPECT_NEAR (r.next(), 0.1177598717622459, 1e-7);
    EXPECT_NEAR (r.next(), 0.8548202274832875, 1e-7);
    for (int i = 0; i < 10000; ++i)
    {
        const float u = r.next();
        ASSERT_GE (u, 0.0f);
        ASSERT_LT (u, 1.0f);
    }
}

TEST (SceneNoise, StaysInUnitRangeAndMeetsTheLatticeHashAtWholePoints)
{
    for (float x = -20.0f; x < 20.0f; x += 0.37f)
        for (float y = -3.0f; y < 3.0f; y += 0.53f)
        {
            const float z = 0.31f * x - y;
            const float n = valueNoise (x, y, z);
            ASSERT_GE (n, 0.0f);
            ASSERT_LE (n, 1.0f);
            for (int octaves : { 1, 2, 3, 4 })
            {
                const float f = fractalNoise (x, y, z, octaves);
                ASSERT_GE (f, 0.0f);
                ASSERT_LE (f, 1.0f);
            }
        }

    using namespace sceneHash;
    EXPECT_FLOAT_EQ (valueNoise (3.0f, 5.0f, 2.0f), hash24 (3u * p5 + 5u * p4 + 2u * p2));
    // One octave is the noise itself; the surface is continuous across a lattice line.
    EXPECT_FLOAT_EQ (fractalNoise (1.3f, 2.7f, 0.4f, 1), valueNoise (1.3f, 2.7f, 0.4f));
    EXPECT_NEAR (valueNoise (2.0f - 1e-4f, 0.5f, 0.5f), valueNoise (2.0f, 0.5f, 0.5f), 1e-3f);
}
