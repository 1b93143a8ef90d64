#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zelk::tornavel::ui
{
// Hashing and noise of the picture: every flicker and every shape comes from these, so a frame
// can be drawn again from the frame counter alone. All of it is inline: the scene's simulation
// looks the noise up tens of thousands of times a frame. Pure functions, any thread.
namespace sceneHash
{
    constexpr std::uint32_t p5 = 374761393u, p4 = 668265263u, p2 = 2246822519u, mix = 1274126177u;
}

// The lattice underneath the noise, for the scene's simulation, which reads the lattice values
// of a filament cluster from a sheet instead of hashing eight corners a lookup.
namespace sceneNoise
{
using namespace sceneHash;

inline float hashToUnit (std::uint32_t v) noexcept
{
    const std::uint32_t m = (v ^ (v >> 13)) * mix;
    return (float) ((m & 0xFFFFFFu) ^ (m >> 16)) * (1.0f / 16777216.0f);
}

inline float smoothStep (float f) noexcept { return (3.0f - 2.0f * f) * f * f; }

// One axis of a noise lookup: the lattice cell (wrapped to 32 bits, as the hash wants) and the
// smoothed fraction inside it.
struct LatticeAxis
{
    std::uint32_t cell;
    float weight;
};

inline LatticeAxis latticeAxis (float x) noexcept
{
    // The floor without a library call: exact while the value fits an int with room to spare,
    // which the picture's coordinates always do; anything else (huge, infinite, NaN) takes the
    // long way with the same result.
    if (std::abs (x) < 1.0e9f)
    {
        int whole = (int) x;
        whole -= x < (float) whole ? 1 : 0;
        return { (std::uint32_t) whole, smoothStep (x - (float) whole) };
    }
    const float whole = std::floor (x);
    return { (std::uint32_t) (std::int64_t) whole, smoothStep (x - whole) };
}

inline float lerp (float a, float b, float t) noexcept { return a + (b - a) * t; }

// The eight corners of a cell blended trilinearly. The corner hashes differ from the first by
// the lattice products alone, since the hash input is linear in the cell (wrapping in 32 bits).
inline float latticeNoise (LatticeAxis x, LatticeAxis y, LatticeAxis z) noexcept
{
    const std::uint32_t h000 = x.cell * p5 + y.cell * p4 + z.cell * p2;
    const std::uint32_t h010 = h000 + p4, h001 = h000 + p2, h011 = h010 + p2;
    const float x00 = lerp (hashToUnit (h000), hashToUnit (h000 + p5), x.weight);
    const float x10 = lerp (hashToUnit (h010), hashToUnit (h010 + p5), x.weight);
    const float x01 = lerp (hashToUnit (h001), hashToUnit (h001 + p5), x.weight);
    const float x11 = lerp (hashToUnit (h011), hashToUnit (h011 + p5), x.weight);
    return lerp (lerp (x00, x10, y.weight), lerp (x01, x11, y.weight), z.weight);
}

// The lattice values of one noise depth over a sheet of cells, so the many lookups of a
// filament cluster read them instead of hashing eight corners each time. A lookup whose cell lies
// off the sheet hashes as before; both give the same bits.
struct NoiseSheet
{
    // A cluster's strands stay within a few cells of its anchor (a cell is about a fifth of
    // the picture's width; the second octave's twice as fine): eight cells a side hold nearly
    // every lookup, and filling a larger sheet costs more than the few lookups it would save.
    // The sheet holds the lattice points at both ends of its cells, one more than the cells,
    // kept per cell along x as the value at its start and the rise to the next: a lookup's first
    // blend (a + (b - a) t) then starts from the difference already taken.
    static constexpr int kCells = 8;
    static constexpr int kPoints = kCells + 1;
    std::uint32_t firstX = 0, firstY = 0;
    LatticeAxis depth {};
    bool filled = false;
    float spans[2][kPoints][kCells][2] {};

    void fill (std::uint32_t centreX, std::uint32_t centreY, LatticeAxis z) noexcept
    {
        firstX = centreX - (std::uint32_t) (kCells / 2);
        firstY = centreY - (std::uint32_t) (kCells / 2);
        depth = z;
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < kPoints; ++j)
            {
                const std::uint32_t row = firstX * p5 + (firstY + (std::uint32_t) j) * p4 + (z.cell + (std::uint32_t) k) * p2;
                float values[kPoints];
                for (int i = 0; i < kPoints; ++i)
                    values[i] = hashToUnit (row + (std::uint32_t) i * p5);
                for (int i = 0; i < kCells; ++i)
                {
                    spans[k][j][i][0] = values[i];
                    spans[k][j][i][1] = values[i + 1] - values[i];
                }
            }
    }

    // As fill(), hashing the lattice values only when the sheet holds other cells: the values
    // of the same cells are the same, and a sheet kept from frame to frame mostly is.
    void place (std::uint32_t centreX, std::uint32_t centreY, LatticeAxis z) noexcept
    {
        if (filled && firstX == centreX - (std::uint32_t) (kCells / 2) && firstY == centreY - (std::uint32_t) (kCells / 2)
            && depth.cell == z.cell)
        {
            depth = z;
            return;
        }
        fill (centreX, centreY, z);
        filled = true;
    }

    float at (LatticeAxis x, LatticeAxis y) const noexcept
    {
        const std::uint32_t i = x.cell - firstX, j = y.cell - firstY;
        if (i >= (std::uint32_t) kCells || j >= (std::uint32_t) kCells)
            return latticeNoise (x, y, depth);
        const float* near0 = spans[0][j][i];
        const float* far0 = spans[0][j + 1][i];
        const float* near1 = spans[1][j][i];
        const float* far1 = spans[1][j + 1][i];
        const float x00 = near0[0] + near0[1] * x.weight;
        const float x10 = far0[0] + far0[1] * x.weight;
        const float x01 = near1[0] + near1[1] * x.weight;
        const float x11 = far1[0] + far1[1] * x.weight;
        return lerp (lerp (x00, x10, y.weight), lerp (x01, x11, y.weight), depth.weight);
    }
};

inline float fractalNoiseInline (float x, float y, float z, int octaves) noexcept
{
    float sum = 0.0f, amplitudes = 0.0f, amplitude = 0.5f;
    for (int o = 0; o < octaves; ++o)
    {
        sum += amplitude * latticeNoise (latticeAxis (x), latticeAxis (y), latticeAxis (z));
        amplitudes += amplitude;
        amplitude *= 0.5f;
        x = 2.03f * x + 17.1f;
        y = 2.03f * y + 3.7f;
        z = 1.7f * z;
    }
    return amplitudes > 0.0f ? sum / amplitudes : 0.0f;
}
} // namespace sceneNoise

// 0..1 from any 32-bit value.
inline float hash24 (std::uint32_t v) noexcept
{
    return sceneNoise::hashToUnit (v);
}

// Trilinear value noise on the integer lattice, 0..1.
inline float valueNoise (float x, float y, float z) noexcept
{
    using namespace sceneNoise;
    return latticeNoise (latticeAxis (x), latticeAxis (y), latticeAxis (z));
}

// `octaves` of value noise, each half as loud and about twice as fine, normalised to 0..1.
inline float fractalNoise (float x, float y, float z, int octaves) noexcept
{
    return sceneNoise::fractalNoiseInline (x, y, z, octaves);
}

// The 48-bit linear congruential generator of the scene and the pane's sparks.
struct SceneRandom
{
    std::uint64_t state = 7;

    float next() noexcept
    {
        state = (state * 25214903917ull + 11ull) & ((1ull << 48) - 1ull);
        const auto bits = (std::uint32_t) (state >> 16);
        return std::min ((float) ((double) bits * (1.0 / 4294967296.0)), 0.9999999f);
    }
};
} // namespace zelk::tornavel::ui
