#include "ui/Scene.h"

#include "ui/DeviceBlit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace zelk::tornavel::ui
{
namespace
{
using namespace sceneHash;

constexpr float kPi = juce::MathConstants<float>::pi;
constexpr float kHorizonFraction = 0.72f;
constexpr float kSunFraction = 0.17f;

// Anchor x, y (-1..1 of the sky) and weight of the sixteen filament clusters.
constexpr float kAnchors[Scene::kBars][3] {
    { -0.78f, 0.25f, 0.55f }, { -0.55f, -0.10f, 0.75f }, { -0.30f, 0.30f, 0.70f }, { -0.18f, -0.35f, 0.85f },
    { 0.05f, 0.15f, 0.95f },  { 0.22f, -0.30f, 0.80f },  { 0.42f, 0.22f, 0.75f },  { 0.62f, -0.08f, 0.65f },
    { 0.82f, 0.28f, 0.50f },  { -0.66f, 0.45f, 0.45f },  { -0.05f, 0.50f, 0.60f }, { 0.35f, 0.48f, 0.55f },
    { -0.40f, -0.45f, 0.55f }, { 0.08f, -0.55f, 0.60f }, { 0.52f, -0.40f, 0.50f }, { 0.70f, 0.42f, 0.40f },
};

// The three tear lines' seeds.
constexpr std::uint32_t kTearSeeds[3] { 2918798773u, 3293560166u, 3668321559u };

float smoothStep (float f) noexcept { return (3.0f - 2.0f * f) * f * f; }

float unitClamp (float v) noexcept { return juce::jlimit (0.0f, 1.0f, v); }

juce::String hexOf (juce::Colour c) { return juce::String::toHexString ((int) c.getARGB()); }

// A cleared ARGB image of the size, reusing the one given when it fits: a layer is redrawn
// whenever the heat moves by a twelfth, and a fresh image each time would be allocated and
// cleared (and its pages faulted in) every few frames.
void makeCleared (juce::Image& image, int width, int height)
{
    if (image.isValid() && image.getFormat() == juce::Image::ARGB && image.getWidth() == width && image.getHeight() == height)
    {
        image.duplicateIfShared();
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < data.height; ++y)
            std::memset (data.getLinePointer (y), 0, (size_t) data.width * (size_t) data.pixelStride);
        return;
    }
    image = juce::Image (juce::Image::ARGB, width, height, true);
}

// One colour across a row of ARGB pixels, written as plain 32-bit words so it is vectorised.
void fillRow (juce::uint8* line, int count, juce::PixelARGB colour) noexcept
{
    auto* words = reinterpret_cast<juce::uint32*> (line);
    std::fill (words, words + count, colour.getNativeARGB());
}

struct Rgb
{
    float r, g, b;
};

Rgb rgbOf (juce::Colour c, float scale) noexcept
{
    return { c.getFloatRed() * scale, c.getFloatGreen() * scale, c.getFloatBlue() * scale };
}

// Turns light sums into premultiplied ARGB blended over the frame, and clears the sums. On a
// dark background the light glows (its brightest channel is its opacity); on a light one it is
// paint (its coverage is its opacity, its colour the average of what landed). While strobing
// the light takes the fill colour. Pixels with (almost) no light leave the frame as it was.
struct LightConversion
{
    LightConversion (juce::Colour fill, bool lightBackground, bool invertedColours) noexcept
        : fillR (fill.getFloatRed() * 255.0f), fillG (fill.getFloatGreen() * 255.0f), fillB (fill.getFloatBlue() * 255.0f),
          light (lightBackground), inverted (invertedColours)
    {
    }

    void run (float* in, juce::PixelARGB* out, int count) const noexcept
    {
#if defined(__SSE2__)
        runVector (in, out, count);
#else
        for (int x = 0; x < count; ++x, in += 4)
        {
            runPixel (in, out[x]);
            in[0] = in[1] = in[2] = in[3] = 0.0f;
        }
#endif
    }

    void runPixel (const float* in, juce::PixelARGB& out) const noexcept
    {
        const float coverage = in[3];
        if (! (coverage > 0.002f))
            return;
        float r, g, b, a;
        if (! light)
        {
            r = std::min (in[0], 1.0f);
            g = std::min (in[1], 1.0f);
            b = std::min (in[2], 1.0f);
            a = std::max (r, std::max (g, b));
        }
        else
        {
            a = std::min (coverage, 1.0f);
            const float inverse = 1.0f / std::max (coverage, 0.0001f);
            r = std::min (in[0] * inverse, 1.0f) * a;
            g = std::min (in[1] * inverse, 1.0f) * a;
            b = std::min (in[2] * inverse, 1.0f) * a;
        }
        if (! (a > 0.002f))
            return;
        juce::PixelARGB source;
        if (inverted)
            source.setARGB ((juce::uint8) (a * 255.0f + 0.5f), (juce::uint8) (fillR * a + 0.5f), (juce::uint8) (fillG * a + 0.5f),
                            (juce::uint8) (fillB * a + 0.5f));
        else
            source.setARGB ((juce::uint8) (a * 255.0f + 0.5f), (juce::uint8) (r * 255.0f + 0.5f), (juce::uint8) (g * 255.0f + 0.5f),
                            (juce::uint8) (b * 255.0f + 0.5f));
        out.blend (source);
    }

#if defined(__SSE2__)
    // The same arithmetic four lanes at a time, lanes in the frame's byte order (blue, green,
    // red, alpha), and the blend done as the pixel's own: source + destination × (256 - alpha) / 256.
    void runVector (float* in, juce::PixelARGB* out, int count) const noexcept
    {
        static_assert (sizeof (juce::PixelARGB) == 4 && juce::PixelARGB::indexB == 0 && juce::PixelARGB::indexA == 3,
                       "blue first, alpha last");
        const __m128 one = _mm_set1_ps (1.0f), half = _mm_set1_ps (0.5f), threshold = _mm_set1_ps (0.002f);
        const __m128 tiny = _mm_set1_ps (0.0001f);
        const __m128 scale255 = _mm_set1_ps (255.0f);
        const __m128 fillScale = _mm_setr_ps (fillB, fillG, fillR, 255.0f);
        const __m128 multiplier = inverted ? fillScale : scale255;
        const __m128i zero = _mm_setzero_si128();
        const __m128i full = _mm_set1_epi16 (256);

        // Four pixels at a time, their channels side by side.
        int x = 0;
        for (; x + 4 <= count; x += 4, in += 16)
        {
            __m128 red = _mm_loadu_ps (in), green = _mm_loadu_ps (in + 4), blue = _mm_loadu_ps (in + 8), cover = _mm_loadu_ps (in + 12);
            _mm_storeu_ps (in, _mm_setzero_ps());
            _mm_storeu_ps (in + 4, _mm_setzero_ps());
            _mm_storeu_ps (in + 8, _mm_setzero_ps());
            _mm_storeu_ps (in + 12, _mm_setzero_ps());
            _MM_TRANSPOSE4_PS (red, green, blue, cover);
            // Four pixels without light (most of a lit block's) leave the frame as it was.
            if (_mm_movemask_ps (_mm_cmpgt_ps (cover, threshold)) == 0)
                continue;
            __m128 alpha;
            if (! light)
            {
                red = _mm_min_ps (red, one);
                green = _mm_min_ps (green, one);
                blue = _mm_min_ps (blue, one);
                alpha = _mm_max_ps (red, _mm_max_ps (green, blue));
            }
            else
            {
                alpha = _mm_min_ps (cover, one);
                const __m128 inverse = _mm_div_ps (one, _mm_max_ps (cover, tiny));
                red = _mm_mul_ps (_mm_min_ps (_mm_mul_ps (red, inverse), one), alpha);
                green = _mm_mul_ps (_mm_min_ps (_mm_mul_ps (green, inverse), one), alpha);
                blue = _mm_mul_ps (_mm_min_ps (_mm_mul_ps (blue, inverse), one), alpha);
            }
            const auto toByte = [half] (__m128 v, __m128 scale) { return _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (v, scale), half)); };
            __m128i r, g, b;
            if (inverted)
            {
                r = toByte (alpha, _mm_set1_ps (fillR));
                g = toByte (alpha, _mm_set1_ps (fillG));
                b = toByte (alpha, _mm_set1_ps (fillB));
            }
            else
            {
                r = toByte (red, scale255);
                g = toByte (green, scale255);
                b = toByte (blue, scale255);
            }
            const __m128i a = toByte (alpha, scale255);
            const __m128 keep = _mm_and_ps (_mm_cmpgt_ps (cover, threshold), _mm_cmpgt_ps (alpha, threshold));
            const __m128i source = _mm_and_si128 (_mm_or_si128 (_mm_or_si128 (_mm_slli_epi32 (a, 24), _mm_slli_epi32 (r, 16)),
                                                                _mm_or_si128 (_mm_slli_epi32 (g, 8), b)),
                                                  _mm_castps_si128 (keep));

            auto* target = reinterpret_cast<__m128i*> (out + x);
            const __m128i destination = _mm_loadu_si128 (target);
            const auto blendHalf = [&] (__m128i s, __m128i d) {
                const __m128i remaining = _mm_sub_epi16 (full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (s, _MM_SHUFFLE (3, 3, 3, 3)),
                                                                                   _MM_SHUFFLE (3, 3, 3, 3)));
                return _mm_add_epi16 (s, _mm_srli_epi16 (_mm_mullo_epi16 (d, remaining), 8));
            };
            _mm_storeu_si128 (target, _mm_packus_epi16 (blendHalf (_mm_unpacklo_epi8 (source, zero), _mm_unpacklo_epi8 (destination, zero)),
                                                        blendHalf (_mm_unpackhi_epi8 (source, zero), _mm_unpackhi_epi8 (destination, zero))));
        }

        for (; x < count; ++x, in += 4)
        {
            const __m128 sums = _mm_loadu_ps (in);                               // r g b coverage
            _mm_storeu_ps (in, _mm_setzero_ps());
            const __m128 lanes = _mm_shuffle_ps (sums, sums, _MM_SHUFFLE (3, 0, 1, 2)); // b g r coverage
            const __m128 coverage = _mm_shuffle_ps (sums, sums, _MM_SHUFFLE (3, 3, 3, 3));
            __m128 value, alpha;
            if (! light)
            {
                const __m128 clamped = _mm_min_ps (lanes, one);
                // The brightest of red, green and blue in every lane.
                const __m128 gb = _mm_max_ps (_mm_shuffle_ps (clamped, clamped, _MM_SHUFFLE (1, 1, 1, 1)),
                                              _mm_shuffle_ps (clamped, clamped, _MM_SHUFFLE (0, 0, 0, 0)));
                alpha = _mm_max_ps (_mm_shuffle_ps (clamped, clamped, _MM_SHUFFLE (2, 2, 2, 2)), gb);
                value = clamped;
            }
            else
            {
                alpha = _mm_min_ps (coverage, one);
                const __m128 inverse = _mm_div_ps (one, _mm_max_ps (coverage, tiny));
                value = _mm_mul_ps (_mm_min_ps (_mm_mul_ps (lanes, inverse), one), alpha);
            }
            // The alpha lane carries the opacity itself; while strobing every lane is the fill × opacity.
            value = inverted ? alpha : _mm_or_ps (_mm_and_ps (_mm_castsi128_ps (_mm_setr_epi32 (-1, -1, -1, 0)), value),
                                                  _mm_and_ps (_mm_castsi128_ps (_mm_setr_epi32 (0, 0, 0, -1)), alpha));
            const __m128 keep = _mm_and_ps (_mm_cmpgt_ps (coverage, threshold), _mm_cmpgt_ps (alpha, threshold));
            __m128i source = _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (value, multiplier), half));
            source = _mm_and_si128 (source, _mm_castps_si128 (keep));
            source = _mm_packs_epi32 (source, zero);                            // 16-bit lanes, bytes' order

            int bytes;
            std::memcpy (&bytes, out + x, sizeof (bytes));
            const __m128i destination = _mm_unpacklo_epi8 (_mm_cvtsi32_si128 (bytes), zero);
            const __m128i remaining = _mm_sub_epi16 (full, _mm_shufflelo_epi16 (source, _MM_SHUFFLE (3, 3, 3, 3)));
            const __m128i blended = _mm_add_epi16 (source, _mm_srli_epi16 (_mm_mullo_epi16 (destination, remaining), 8));
            bytes = _mm_cvtsi128_si32 (_mm_packus_epi16 (blended, zero));
            std::memcpy (static_cast<void*> (out + x), &bytes, sizeof (bytes));
        }
    }
#endif

    float fillR, fillG, fillB;
    bool light, inverted;
};

// Adds the share of each pixel row that the band from top to bottom (pixels) covers.
void addBandCoverage (std::vector<float>& rows, float top, float bottom) noexcept
{
    const float height = (float) rows.size();
    if (! (top < bottom) || ! (bottom > 0.0f) || ! (top < height))
        return;
    top = std::max (top, 0.0f);
    bottom = std::min (bottom, height);
    for (int row = (int) top; (float) row < bottom; ++row)
        rows[(size_t) row] += std::min (bottom, (float) row + 1.0f) - std::max (top, (float) row);
}

// The colour as a premultiplied pixel at a share of its opacity.
juce::uint32 sourcePixel (juce::Colour colour, float share) noexcept
{
    const auto alpha = (juce::uint8) juce::jlimit (0, 255, (int) (colour.getFloatAlpha() * std::min (share, 1.0f) * 255.0f + 0.5f));
    juce::PixelARGB pixel (alpha, colour.getRed(), colour.getGreen(), colour.getBlue());
    pixel.premultiply();
    return pixel.getNativeARGB();
}

// Premultiplied source over a premultiplied pixel, as JUCE blends a solid colour: the pixel
// keeps (256 - alpha) / 256 of itself and the source adds on top. For a valid source no
// channel can exceed 255.
inline juce::uint32 blendOver (juce::uint32 pixel, juce::uint32 source) noexcept
{
    static_assert (juce::PixelARGB::indexA == 3 && juce::PixelARGB::indexR == 2 && juce::PixelARGB::indexB == 0,
                   "pixels are read as 0xAARRGGBB words");
    const juce::uint32 keep = 256u - (source >> 24);
    const juce::uint32 evens = (((pixel & 0x00ff00ffu) * keep) >> 8) & 0x00ff00ffu;
    const juce::uint32 odds = (((pixel >> 8) & 0x00ff00ffu) * keep) & 0xff00ff00u;
    return (evens | odds) + source;
}

bool blendable (const juce::Image::BitmapData& frame) noexcept
{
    return frame.pixelFormat == juce::Image::ARGB && frame.pixelStride == 4 && frame.width > 0 && frame.height > 0
           && frame.data != nullptr;
}

// One premultiplied source over a whole pixel row.
void blendRow (juce::Image::BitmapData& frame, int row, juce::uint32 source) noexcept
{
    if (source == 0 || ! blendable (frame) || row < 0 || row >= frame.height)
        return;
    auto* pixel = reinterpret_cast<juce::uint32*> (frame.getLinePointer (row));
    int x = 0;
#if defined(__SSE2__)
    const __m128i keep = _mm_set1_epi16 ((short) (256u - (source >> 24)));
    const __m128i add = _mm_set1_epi32 ((int) source);
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= frame.width; x += 4)
    {
        const __m128i v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (pixel + x));
        // Each byte moved to the top of its 16-bit lane: the high half of its product with
        // `keep` is then the byte times keep / 256.
        const __m128i low = _mm_mulhi_epu16 (_mm_unpacklo_epi8 (zero, v), keep);
        const __m128i high = _mm_mulhi_epu16 (_mm_unpackhi_epi8 (zero, v), keep);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (pixel + x), _mm_adds_epu8 (_mm_packus_epi16 (low, high), add));
    }
#endif
    for (; x < frame.width; ++x)
        pixel[x] = blendOver (pixel[x], source);
}

// floor() of a value known to lie well inside the int range, without the library call.
inline int floorToInt (float v) noexcept
{
    const int i = (int) v;
    return (float) i > v ? i - 1 : i;
}

// The integral over x from 0 to span of clamp (start + slope x, 0, 1): how much of a pixel row
// lies above a line across part of a column.
inline float clampedIntegral (float start, float slope, float span) noexcept
{
    const auto area = [] (float v) { return v <= 0.0f ? 0.0f : (v <= 1.0f ? 0.5f * v * v : v - 0.5f); };
    const float rise = slope * span;
    if (std::abs (rise) < 1.0e-4f)
        return span * unitClamp (start + 0.5f * rise);
    return (area (start + rise) - area (start)) / slope;
}
} // namespace

//==============================================================================
namespace
{
inline float hashToUnit (std::uint32_t v) noexcept
{
    const std::uint32_t m = (v ^ (v >> 13)) * mix;
    return (float) ((m & 0xFFFFFFu) ^ (m >> 16)) * (1.0f / 16777216.0f);
}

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
    static constexpr int kCells = 20;
    std::uint32_t firstX = 0, firstY = 0;
    LatticeAxis depth {};
    float values[2][kCells][kCells] {};

    void fill (std::uint32_t centreX, std::uint32_t centreY, LatticeAxis z) noexcept
    {
        firstX = centreX - (std::uint32_t) (kCells / 2);
        firstY = centreY - (std::uint32_t) (kCells / 2);
        depth = z;
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < kCells; ++j)
            {
                const std::uint32_t row = firstX * p5 + (firstY + (std::uint32_t) j) * p4 + (z.cell + (std::uint32_t) k) * p2;
                for (int i = 0; i < kCells; ++i)
                    values[k][j][i] = hashToUnit (row + (std::uint32_t) i * p5);
            }
    }

    float at (LatticeAxis x, LatticeAxis y) const noexcept
    {
        const std::uint32_t i = x.cell - firstX, j = y.cell - firstY;
        if (i >= (std::uint32_t) (kCells - 1) || j >= (std::uint32_t) (kCells - 1))
            return latticeNoise (x, y, depth);
        const float* near0 = &values[0][j][i];
        const float* far0 = &values[0][j + 1][i];
        const float* near1 = &values[1][j][i];
        const float* far1 = &values[1][j + 1][i];
        const float x00 = lerp (near0[0], near0[1], x.weight);
        const float x10 = lerp (far0[0], far0[1], x.weight);
        const float x01 = lerp (near1[0], near1[1], x.weight);
        const float x11 = lerp (far1[0], far1[1], x.weight);
        return lerp (lerp (x00, x10, y.weight), lerp (x01, x11, y.weight), depth.weight);
    }
};

// Draws antialiased lines of light into a glow buffer. A frame draws some twenty thousand short
// lines, so everything a line needs from the buffer is read once when the pen is made, and the
// rows it touched go back into the buffer when the pen is done with.
class LightPen
{
public:
    explicit LightPen (GlowBuffer& target) noexcept
        : buffer (target), width (target.width), height (target.height), stride ((size_t) target.width),
          blocksPerRow ((size_t) target.blocksPerRow), top (target.dirtyTop), bottom (target.dirtyBottom)
    {
        usable = width > 0 && height > 0 && target.pixels.size() >= (size_t) width * (size_t) height * 4;
        pixels = target.pixels.data();
        mask = target.mask != nullptr && target.mask->size() >= (size_t) std::max (width, 0) ? target.mask->data() : nullptr;
        blocks = target.hasBlocks() ? target.dirtyBlocks.data() : nullptr;
    }

    ~LightPen()
    {
        buffer.dirtyTop = top;
        buffer.dirtyBottom = bottom;
    }

    void setLight (float red, float green, float blue, float coverage) noexcept
    {
        colour[0] = red;
        colour[1] = green;
        colour[2] = blue;
        colour[3] = coverage;
#if defined(__SSE2__)
        light = _mm_loadu_ps (colour);
#endif
    }

    // One line, in pixel units: each column (or row, where the line is steep) lights the two
    // pixels around it, shared by their distance. Nothing lands outside the buffer or on or below
    // the mask.
    void line (float x0, float y0, float x1, float y1) noexcept
    {
        if (! usable || ! (std::isfinite (x0) && std::isfinite (y0) && std::isfinite (x1) && std::isfinite (y1)))
            return;

        if (std::abs (x1 - x0) >= std::abs (y1 - y0))
        {
            if (x1 < x0)
            {
                std::swap (x0, x1);
                std::swap (y0, y1);
            }
            const float q = x1 > x0 ? (y1 - y0) / (x1 - x0) : 0.0f;
            const float k = rootOf (q * q + 1.0f);
            const int first = std::max (ceilWithin (x0, width), 0);
            const int end = std::min (ceilWithin (x1, width), width);
            if (first >= end)
                return;
            // The rows the walk may light: around its heights at its first and last columns.
            {
                const float ya = y0 + ((float) first - x0) * q, yb = y0 + ((float) (end - 1) - x0) * q;
                const float high = juce::jlimit (-1.0f, (float) height, std::min (ya, yb));
                const float low = juce::jlimit (-1.0f, (float) height, std::max (ya, yb));
                markRows (floorToInt (high), floorToInt (low) + 1);
            }
            const float lowest = (float) height;
            for (int c = first; c < end; ++c)
            {
                const float y = y0 + ((float) c - x0) * q;
                if (! (y >= -1.0f && y < lowest))
                    continue;
                const int row = floorToInt (y);
                const float f = (float) row, below = y - f;
                const float limit = mask != nullptr ? mask[c] : noMask;
                if (row >= 0 && f < limit)
                    add (c, row, (1.0f - below) * k);
                const float weight = below * k;
                if (weight > 0.0f && row + 1 < height && f + 1.0f < limit)
                    add (c, row + 1, weight);
            }
        }
        else
        {
            if (y1 < y0)
            {
                std::swap (x0, x1);
                std::swap (y0, y1);
            }
            const float q = (x1 - x0) / (y1 - y0);
            const float k = rootOf (q * q + 1.0f);
            const int first = std::max (ceilWithin (y0, height), 0);
            const int end = std::min (ceilWithin (y1, height), height);
            if (first >= end)
                return;
            markRows (first, end - 1);
            const float widest = (float) width;
            for (int r = first; r < end; ++r)
            {
                const float x = x0 + ((float) r - y0) * q;
                if (! (x >= -1.0f && x < widest))
                    continue;
                const int column = floorToInt (x);
                const float f = (float) column, beyond = x - f, rowValue = (float) r;
                if (column >= 0 && (mask == nullptr || rowValue < mask[column]))
                    add (column, r, (1.0f - beyond) * k);
                const float weight = beyond * k;
                if (weight > 0.0f && column + 1 < width && (mask == nullptr || rowValue < mask[column + 1]))
                    add (column + 1, r, weight);
            }
        }
    }

private:
    static constexpr float noMask = std::numeric_limits<float>::infinity();

    // Adds weight x light to a pixel inside the buffer; the caller checks the bounds and the mask.
    void add (int column, int row, float weight) noexcept
    {
        float* p = pixels + 4 * ((size_t) row * stride + (size_t) column);
#if defined(__SSE2__)
        _mm_storeu_ps (p, _mm_add_ps (_mm_loadu_ps (p), _mm_mul_ps (_mm_set1_ps (weight), light)));
#else
        for (int i = 0; i < 4; ++i)
            p[i] += weight * colour[i];
#endif
        if (blocks != nullptr)
            blocks[(size_t) row * blocksPerRow + (size_t) (column >> GlowBuffer::kBlockShift)] = 1;
    }

    // Widens the rows touched to hold these (held to the buffer); a walk marks the rows it may
    // light before it lights them, which may be a row or two more than it does.
    void markRows (int first, int last) noexcept
    {
        top = std::min (top, std::max (first, 0));
        bottom = std::max (bottom, std::min (last, height - 1));
    }

    // ceil() of a finite coordinate, held first to -1 .. limit + 1 (beyond which every walk is
    // cut to the buffer anyway), without the library call.
    static int ceilWithin (float v, int limit) noexcept
    {
        const float held = juce::jlimit (-1.0f, (float) limit + 1.0f, v);
        const int i = (int) held;
        return (float) i < held ? i + 1 : i;
    }

    // The square root of a value of at least 1, without the library call that errno handling
    // forces on std::sqrt (the instruction rounds exactly as the library does).
    static float rootOf (float v) noexcept
    {
#if defined(__SSE2__)
        return _mm_cvtss_f32 (_mm_sqrt_ss (_mm_set_ss (v)));
#else
        return std::sqrt (v);
#endif
    }

    GlowBuffer& buffer;
    // Everything the walk touches lives here: the byte-sized block flags may alias any memory,
    // so fields read through `buffer` would be fetched again after every pixel.
    const int width, height;
    const size_t stride, blocksPerRow;
    int top, bottom;
    bool usable = false;
    float* pixels = nullptr;
    const float* mask = nullptr;
    std::uint8_t* blocks = nullptr;
    float colour[4] {};
#if defined(__SSE2__)
    __m128 light = _mm_setzero_ps();
#endif
};

// One filament strand while it is being walked.
struct StrandWalk
{
    juce::Point<float> position;
    float heading = 0.0f;
    bool climb = false;
    int glitchStep = -1;
    float ghost = 0.0f;
    juce::Point<float>* out = nullptr;
};
constexpr int kStrandsInStep = 8;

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
} // namespace

float hash24 (std::uint32_t v) noexcept
{
    return hashToUnit (v);
}

float valueNoise (float x, float y, float z) noexcept
{
    return latticeNoise (latticeAxis (x), latticeAxis (y), latticeAxis (z));
}

float fractalNoise (float x, float y, float z, int octaves) noexcept
{
    return fractalNoiseInline (x, y, z, octaves);
}

float SceneRandom::next() noexcept
{
    state = (state * 25214903917ull + 11ull) & ((1ull << 48) - 1ull);
    const auto bits = (std::uint32_t) (state >> 16);
    return std::min ((float) ((double) bits * (1.0 / 4294967296.0)), 0.9999999f);
}

//==============================================================================
void GlowBuffer::resize (int newWidth, int newHeight)
{
    width = std::max (1, newWidth);
    height = std::max (1, newHeight);
    pixels.assign ((size_t) width * (size_t) height * 4, 0.0f);
    dirtyTop = height;
    dirtyBottom = -1;
    shownTop = height;
    shownBottom = -1;
    blocksPerRow = ((width - 1) >> kBlockShift) + 1;
    dirtyBlocks.assign ((size_t) height * (size_t) blocksPerRow, 0);
}

void GlowBuffer::clearDirtyRows() noexcept
{
    const bool blocks = hasBlocks();
    for (int y = std::max (0, dirtyTop); y <= std::min (dirtyBottom, height - 1); ++y)
    {
        if (! blocks)
        {
            std::fill (pixel (0, y), pixel (0, y) + (size_t) width * 4, 0.0f);
            continue;
        }
        auto* flags = dirtyBlocks.data() + (size_t) y * (size_t) blocksPerRow;
        for (int b = 0; b < blocksPerRow; ++b)
        {
            if (flags[b] == 0)
                continue;
            const int first = b << kBlockShift, end = std::min (width, (b + 1) << kBlockShift);
            std::fill (pixel (first, y), pixel (first, y) + (size_t) (end - first) * 4, 0.0f);
            flags[b] = 0;
        }
    }
    dirtyTop = height;
    dirtyBottom = -1;
}

//==============================================================================
float Scene::rowGlitch (float y) const noexcept
{
    const float pictureHeight = std::max (bounds.getHeight(), 1.0f);
    const int cell = juce::jlimit (0, 23, (int) (y / pictureHeight * 24.0f));
    const float amp = juce::jlimit (0.0f, 1.5f, 0.08f * energy + flash);
    const auto n = (std::uint32_t) frame;
    const auto c = (std::uint32_t) cell;
    if (hash24 ((n / 2u) * p4 + c * p5 + 2842855745u) <= 0.35f * amp + 0.02f)
        return (50.0f * amp + 6.0f) * 2.0f * (hash24 (n * p4 + c * p5 + 2445500261u) - 0.5f);
    return 0.0f;
}

void Scene::advance (float width, float height, float dt, const EngineDisplay& display, float cutFlash,
                     const float* edgeSteps)
{
    const bool glass = display.engineBlend >= 0.5f;
    const bool held = display.frenoHold > 0.5f;
    const bool playing = display.running != 0;
    const int playStep = display.lanePos[0];
    const int page = playStep / 16;

    // 1. Bar targets: the EDGE steps of the playing page, the playing one lifted by the flash.
    float targets[kBars] {};
    for (int i = 0; i < kBars; ++i)
    {
        const int s = 16 * page + i;
        if (s >= 0 && s < 64 && s < display.laneLength[0])
        {
            const float v = edgeSteps != nullptr ? edgeSteps[s] : 0.0f;
            const float lift = (s == playStep && playing) ? 0.2f + 0.25f * cutFlash : 0.0f;
            targets[i] = unitClamp (0.04f + 0.3f * v + lift);
        }
    }

    // 2. Energy and fractions.
    energy = glass ? (display.glowMode == 2 ? 0.35f * display.glowCurve + 0.25f : 0.25f) : 0.15f;
    horizonFraction = kHorizonFraction;
    sunFraction = kSunFraction;

    // 3. Bars rise fast and fall slowly.
    for (int i = 0; i < kBars; ++i)
    {
        const float rate = targets[i] > bars[i] ? 12.0f : 2.5f;
        bars[i] += std::min (rate * dt, 1.0f) * (targets[i] - bars[i]);
    }

    // 4, 5. Time stands while FRENO holds; heat follows the flash and the resonance.
    if (! held)
        time += dt;
    heat += std::min (4.0f * dt, 1.0f) * (unitClamp (0.2f * cutFlash + 0.55f * display.glowCurve + 0.15f) - heat);

    // 6, 7.
    bounds = { 0.0f, 0.0f, width, height };
    horizon = std::round (kHorizonFraction * height);
    frame += 1;
    const float d = dt > 0.0f ? dt : 1.0f / 30.0f;

    // 8. Lightning on a sudden jump of the level.
    const float x = unitClamp (1.4f * display.peak);
    if (frame <= 2)
    {
        peakTrack = x;
    }
    else if (! held && x > 1.9f * peakTrack + 0.06f)
    {
        const float k = 0.5f * x + 0.5f;
        flash = std::max (flash, unitClamp (1.6f * energy) * k);
        if (random.next() < 0.25f * energy * k)
            strobe = 1.0f;
    }
    peakTrack += std::min (3.0f * d, 1.0f) * (x - peakTrack);
    flash = std::max (0.0f, flash - 2.5f * d);
    strobe = std::max (0.0f, strobe - 12.0f * d);

    // 9. Too small a picture keeps the last shapes.
    if (width >= 4.0f && height >= 4.0f)
    {
        buildFilaments (width);
        buildTerrain (width, height);
    }

    // 10. The sun sits at the cut frequency on the picture's logarithmic axis.
    const float cutHz = std::isfinite (display.voice1.cutoffHz) ? display.voice1.cutoffHz : 1000.0f;
    const float t = juce::jlimit (0.05f, 0.95f, std::log10 (std::max (cutHz, 20.0f) / 20.0f) / 3.0f);
    sun = { width * t, kHorizonFraction * height - 3.0f };
}

void Scene::buildFilaments (float w)
{
    filaments.clear();
    filamentPoints.clear();
    // At most 40 strands of 31 points per anchor; the lists keep their room from frame to frame.
    filaments.reserve ((size_t) kBars * 40);
    filamentPoints.reserve ((size_t) kBars * 40 * 31);
    const std::uint32_t seedA = ((std::uint32_t) frame / 2u) * p2 + 3041533487u;
    const float noiseScale = 1.0f / (0.22f * w);
    NoiseSheet sheets[2];

    for (int i = 0; i < kBars; ++i)
    {
        const float ax = kAnchors[i][0], ay = kAnchors[i][1], weight = kAnchors[i][2];
        const float v = unitClamp (bars[i]);
        const auto ui = (std::uint32_t) i;

        const float r0 = hash24 (ui * p5 + 2915087782u);
        const int strands = (int) (34.0f * v) + 6;
        const float a = (r0 - 0.5f) * 1.4f + 0.15f * std::sin (0.1f * time + (float) i);
        const float reach = 0.3f * horizon * (0.45f * weight + 0.1f) * (0.7f * v + 0.5f);
        const int steps = (int) (14.0f * v) + 16;
        const juce::Point<float> origin { 0.5f * w + 0.42f * w * ax, 0.42f * horizon + 0.3f * horizon * ay };
        const float trunkWidth = 0.55f * v + 0.3f, branchWidth = 0.3f * v + 0.08f;
        const float sinA = std::sin (a), cosA = std::cos (a);
        const float noiseZ = 0.08f * time + 0.37f * (float) i;
        // The noise's depth is fixed per anchor: both octaves' lattice values around the
        // cluster are read from a sheet.
        const float originX = origin.x * noiseScale, originY = 1.6f * origin.y * noiseScale;
        sheets[0].fill (latticeAxis (originX).cell, latticeAxis (originY).cell, latticeAxis (noiseZ));
        sheets[1].fill (latticeAxis (2.03f * originX + 17.1f).cell, latticeAxis (2.03f * originY + 3.7f).cell,
                        latticeAxis (1.7f * noiseZ));

        // The strands are walked a few at a time in step: each point hangs on the one before,
        // so one strand alone is a chain of waits, while neighbouring strands are independent.
        const int count = steps + 1;
        const int firstOfAnchor = (int) filamentPoints.size();
        filamentPoints.resize ((size_t) (firstOfAnchor + strands * count));
        auto* points = filamentPoints.data();

        for (int k0 = 0; k0 < strands; k0 += kStrandsInStep)
        {
            const int lanes = std::min (kStrandsInStep, strands - k0);
            StrandWalk walk[kStrandsInStep];

            for (int l = 0; l < lanes; ++l)
            {
                const int k = k0 + l;
                const std::uint32_t base = (std::uint32_t) k * p4 + ui * p5;
                const float rA = hash24 (base + 2445500261u), rB = hash24 (base + 198677742u), rC = hash24 (base + 2644178003u);
                const float bend = (rC - 0.5f) * 0.35f;
                const float rE = hash24 (base + 397355484u);
                const float along = (rE - 0.5f) * 0.42f * w * 0.5f * weight - 2.0f * (float) steps;
                const float lateral = (rA + rB - 1.0f) * reach;

                auto& strand = walk[l];
                strand.position = origin + juce::Point<float> (-sinA, cosA) * lateral + juce::Point<float> (cosA, sinA) * along;
                strand.heading = bend + a;
                strand.climb = heat > 0.05f && hash24 (base + 596033226u) < 0.3f * heat;
                strand.glitchStep = hash24 (seedA + base) < 0.5f ? (int) (hash24 (base + 794710968u) * (float) steps) : -1;
                strand.ghost = 0.0f;
                strand.out = points + firstOfAnchor + k * count;
                if (strand.glitchStep == 0)
                    strand.ghost = rowGlitch (strand.position.y);
                strand.out[0] = { strand.position.x + strand.ghost, strand.position.y };
            }

            for (int m = 1; m <= steps; ++m)
            {
                for (int l = 0; l < lanes; ++l)
                {
                    auto& strand = walk[l];
                    auto& p = strand.position;
                    // Two octaves of noise: (0.5 first + 0.25 second) / 0.75.
                    const float nx = p.x * noiseScale, ny = 1.6f * p.y * noiseScale;
                    const float octave0 = sheets[0].at (latticeAxis (nx), latticeAxis (ny));
                    const float octave1 = sheets[1].at (latticeAxis (2.03f * nx + 17.1f), latticeAxis (2.03f * ny + 3.7f));
                    const float n = (0.5f * octave0 + 0.25f * octave1) / 0.75f;
                    float theta = (n - 0.5f) * 3.2f + strand.heading;
                    if (strand.climb)
                        theta += (-0.5f * kPi - theta) * 0.55f * heat;
                    p += juce::Point<float> (std::cos (theta), std::sin (theta)) * 4.0f;
                    if (m == strand.glitchStep)
                        strand.ghost = rowGlitch (p.y);
                    strand.out[m] = { p.x + strand.ghost, p.y };
                }
            }

            for (int l = 0; l < lanes; ++l)
            {
                const int k = k0 + l;
                filaments.push_back ({ firstOfAnchor + k * count, count, (k % 9 == 0) ? trunkWidth : branchWidth,
                                       std::abs (walk[l].ghost) > 4.0f });
            }
        }
    }
}

void Scene::buildTerrain (float w, float height)
{
    terrain.resize ((size_t) kTerrainRows);
    const float phase = 0.6f * time - std::floor (0.6f * time);
    const int scroll = (int) std::floor (0.6f * time);
    const float depth = height - horizon;

    for (int r = 0; r < kTerrainRows; ++r)
    {
        auto& row = terrain[(size_t) r];
        row.resize ((size_t) kTerrainPoints);
        const float t = (phase + (float) r) / (float) kTerrainRows;
        const float yRow = horizon + (depth + 30.0f) * t * t;
        const float shift = rowGlitch (yRow);
        const auto travelled = (std::uint32_t) (r - scroll);

        // The hills' noise depends only on the point and the row's distance travelled: a row
        // keeps its values while it scrolls towards the viewer.
        auto& memo = terrainNoise[(size_t) (travelled % (std::uint32_t) kTerrainNoiseRows)];
        if (! memo.valid || memo.travelled != (int) travelled)
        {
            for (int j = 0; j < kTerrainPoints; ++j)
            {
                const float u = (float) j / (float) (kTerrainPoints - 1);
                memo.roughness[(size_t) j] = std::pow (fractalNoiseInline (4.0f * u, 0.3f * (float) (r - scroll), 3.1f, 3), 1.6f);
            }
            memo.travelled = (int) travelled;
            memo.valid = true;
        }
        const float* roughness = memo.roughness;

        for (int j = 0; j < kTerrainPoints; ++j)
        {
            const float u = (float) j / (float) (kTerrainPoints - 1);
            const float x = 0.5f * w + (u - 0.5f) * w * (1.6f * t + 0.9f);
            const float e = std::min (1.0f, std::abs (2.0f * x / w - 1.0f));
            const float hill = (1.5f * std::pow (e, 1.8f) + 0.06f) * roughness[j];
            const float p = 8.0f * e + (x >= 0.5f * w ? 8.0f : 0.0f) - 0.5f;
            const int k = juce::jlimit (0, 15, (int) std::round (p));
            const float spike = 0.5f * bars[k] * std::exp (-5.0f * (p - (float) k) * (p - (float) k));
            const float r3 = hash24 ((std::uint32_t) k * p5 + travelled * p4 + 1925410063u);
            const float y = yRow - ((0.4f + 0.6f * r3) * (0.2f + 0.8f * e) * spike + hill) * (0.55f * t + 0.05f) * depth;
            row[(size_t) j] = { x + shift, y };
        }
    }
}

//==============================================================================
void Scene::render (juce::Graphics& g, juce::Rectangle<float> area, const SceneColours& colours, float level,
                    const Overlay& overlay)
{
    const float w = area.getWidth(), h = area.getHeight();
    const bool inverted = strobe > 0.5f;
    auto ink2 = colours.ink.interpolatedWith (colours.warm, heat * 0.35f);
    auto fill = colours.background;
    // The cached layers take their ink from the heat in twelfths: the heat moves with every
    // step's flash, and the ink it tints would otherwise redraw both layers nearly every frame.
    const float heatStep = std::round (12.0f * heat) / 12.0f;
    auto layerInk = colours.ink.interpolatedWith (colours.warm, heatStep * 0.35f);
    auto layerFill = fill;
    if (inverted)
    {
        std::swap (ink2, fill);
        std::swap (layerInk, layerFill);
    }

    juce::Graphics::ScopedSaveState saved (g);
    const auto pixelArea = area.getSmallestIntegerContainer();
    g.reduceClipRegion (area.toNearestInt());
    g.setOrigin (pixelArea.getPosition());

    const float scale = juce::jlimit (1.0f, 2.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    auto pixels = [scale] (float size) {
        const int n = (int) std::round (scale * size);
        return n < 2 ? 1 : n;
    };
    const int pxW = pixels (w), pxH = pixels (h);

    // The frame is put together in its own image (backdrop, sun, ground, light) and drawn in
    // one blit: far cheaper than blending each layer into the target.
    const bool skyBuilt = paintSkyLayer (w, scale, pxW, pxH, layerInk, layerFill);
    const bool ridgeBuilt = paintRidgeLayer (w, h, scale, pxW, pxH, layerInk, layerFill);
    composeBackdrop (pxW, pxH, fill, skyBuilt || ridgeBuilt);
    paintLight (w, h, scale, pxW, pxH, ink2, fill, colours, level);

    // The image holds whole pixels, and where the target's pixels straddle its edges it covers
    // them only in part: below the horizon the fill (and the ground, which reaches below the
    // area) goes under its outer pixels first, as it does under the whole picture.
    {
        const float onePixel = 1.0f / scale, top = horizon - 1.0f;
        const float right = (float) (pxW - 1) / scale, bottom = (float) (pxH - 1) / scale;
        g.setColour (fill);
        if (top < h)
        {
            g.fillRect (juce::Rectangle<float> (0.0f, top, onePixel, h - top));
            g.fillRect (juce::Rectangle<float> (right, top, w - right, h - top));
        }
        g.fillRect (juce::Rectangle<float> (0.0f, bottom, w, h + 40.0f - bottom));
    }

    // 7 - 10. What lies over the landscape goes into the frame too, in its order: the horizon
    // line, the pane's curves and handle, the tear lines while the lightning is bright, and the
    // scanlines (every second row of points).
    {
        juce::Image::BitmapData framePixels (glowImage, juce::Image::BitmapData::readWrite);
        blendBand (framePixels, horizon, 0.6f, scale, ink2.withAlpha ((juce::uint8) 0x59));
    }
    if (overlay)
        overlay (glowImage, scale);
    {
        juce::Image::BitmapData framePixels (glowImage, juce::Image::BitmapData::readWrite);
        if (flash > 0.6f)
        {
            for (auto seed : kTearSeeds)
            {
                const float y = std::round (hash24 (((std::uint32_t) frame / 3u) * p4 + seed) * h);
                blendBand (framePixels, y - 1.0f, 0.8f, scale, colours.hot.withAlpha (unitClamp (0.45f * flash)));
                blendBand (framePixels, y + 1.0f, 0.8f, scale, colours.electric.withAlpha (unitClamp (0.45f * flash)));
            }
        }

        scanlineRows.assign ((size_t) framePixels.height, 0.0f);
        for (float y = 0.0f; y < h; y += 2.0f)
            addBandCoverage (scanlineRows, y * scale, (y + 1.0f) * scale);
        const juce::Colour scanline (colours.light ? 0x1cffffffu : 0x38000000u);
        for (int row = 0; row < framePixels.height; ++row)
            if (scanlineRows[(size_t) row] > 0.0f)
                blendRow (framePixels, row, sourcePixel (scanline, scanlineRows[(size_t) row]));
    }

    const auto frameToArea = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                 .getTransformToFit (glowImage.getBounds().toFloat(), { 0.0f, 0.0f, w, h });
    if (! blitOpaqueImage (g, glowImage, frameToArea))
        g.drawImageTransformed (glowImage, frameToArea);
}

bool Scene::paintSkyLayer (float w, float scale, int pxW, int pxH, juce::Colour ink2, juce::Colour fill)
{
    const float heatStep = std::round (12.0f * heat) / 12.0f;
    const auto key = hexOf (ink2) + hexOf (fill) + juce::String (horizon) + "/" + juce::String (heatStep) + "|"
                     + juce::String (pxW) + "x" + juce::String (pxH);
    if (key == backgroundKey && backgroundImage.isValid() && backgroundImage.getHeight() == pxH)
        return false;

    // The gradient is vertical: one column of it says it all.
    makeCleared (backgroundImage, 1, pxH);
    {
        juce::Graphics layer (backgroundImage);
        layer.addTransform (juce::AffineTransform::scale (scale));
        layer.setGradientFill (juce::ColourGradient (fill, 0.0f, 0.0f, fill.interpolatedWith (ink2, 0.1f + 0.1f * heatStep), 0.0f,
                                                     horizon, false));
        layer.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, horizon));
    }
    backgroundKey = key;
    ++backgroundBuilds;
    return true;
}

void Scene::paintSun (juce::Graphics& g, float h, juce::Colour fill, const SceneColours& colours)
{
    const auto colour = colours.warm.interpolatedWith (colours.cool, 0.25f);
    const float radius = h * sunFraction * (0.85f + 0.3f * heat);
    if (! (radius > 0.0f))
        return;

    juce::Path half;
    half.addArc (sun.x - radius, sun.y - radius, 2.0f * radius, 2.0f * radius, -0.5f * kPi, 0.5f * kPi, true);
    half.closeSubPath();

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (half);
    g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) (strobe > 0.5f ? 128 : 224)), 0.0f, sun.y - radius,
                                             colour.withAlpha ((juce::uint8) 64), 0.0f, sun.y, false));
    g.fillRect (half.getBounds());

    // Stripes drift downward and thicken towards the horizon.
    g.setColour (fill);
    for (int i = 0; i <= 8; ++i)
    {
        const float f = (float) i / 8.0f;
        const float y = std::fmod (3.0f * time, 0.078f * radius) + 0.62f * radius * f + sun.y - 0.62f * radius;
        g.fillRect (juce::Rectangle<float> (sun.x - radius, y, 2.0f * radius, 4.0f * radius * f / 90.0f + 0.8f));
    }
}

namespace
{
// The ridge's top edge and the land below it down to the horizon (logical units).
void makeRidgePaths (float w, float h, float horizon, juce::Path& ridge, juce::Path& land)
{
    ridge.clear();
    land.clear();
    land.startNewSubPath (0.0f, horizon);
    float lastX = 0.0f;
    const float safeW = std::max (w, 1.0f);
    for (float x = 0.0f; x <= w + 4.0f; x += 4.0f)
    {
        const float u = x / safeW;
        const float n = fractalNoise (6.0f * u, 9.0f, 1.0f, 4);
        const float y = horizon - std::pow (n, 1.4f) * 0.32f * h * (0.9f * std::abs (2.0f * u - 1.0f) + 0.3f);
        // (Path::isEmpty would count a path of one point as empty, so every point would start
        // a sub-path of its own and the line would never be drawn.)
        if (x == 0.0f)
            ridge.startNewSubPath (x, y);
        else
            ridge.lineTo (x, y);
        land.lineTo (x, y);
        lastX = x;
    }
    land.lineTo (lastX, horizon);
    land.closeSubPath();
}

constexpr float kRidgeLine = 0.6f;

void drawRidgePaths (juce::Graphics& layer, const juce::Path& ridge, const juce::Path& land, float w, float h, float horizon,
                     juce::Colour ink2, juce::Colour fill)
{
    layer.setColour (fill);
    layer.fillPath (land);
    {
        juce::Graphics::ScopedSaveState clipped (layer);
        layer.reduceClipRegion (land);
        const float band = 0.4f * h;
        if (band > 0.0f)
        {
            for (float y = horizon - band; y < horizon; y += 2.0f)
            {
                layer.setColour (ink2.withAlpha (unitClamp ((1.0f - (horizon - y) / band) * 0.3f + 0.16f)));
                layer.fillRect (juce::Rectangle<float> (0.0f, y, w, 0.5f));
            }
        }
    }
    layer.setColour (ink2.withAlpha ((juce::uint8) 0x99));
    layer.strokePath (ridge, juce::PathStrokeType (kRidgeLine, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace

void Scene::drawRidge (juce::Graphics& g, float w, float h, float horizonY, juce::Colour ink, juce::Colour fill)
{
    juce::Path ridge, land;
    makeRidgePaths (w, h, horizonY, ridge, land);
    drawRidgePaths (g, ridge, land, w, h, horizonY, ink, fill);
}

bool Scene::paintRidgeLayer (float w, float h, float scale, int pxW, int pxH, juce::Colour ink2, juce::Colour fill)
{
    const auto key = hexOf (ink2) + hexOf (fill) + juce::String (horizon) + "|" + juce::String (pxW) + "x" + juce::String (pxH);
    if (key == ridgeKey && ridgeImage.isValid() && ridgeImage.getWidth() == pxW)
        return false;

    juce::Path ridge, land;
    makeRidgePaths (w, h, horizon, ridge, land);

    // The rows from the ridge's highest point to the horizon, with room for the top line's
    // mitred corners (at most three line widths out) and the antialiased edges.
    const auto shape = land.getBounds();
    int top = 0, bottom = pxH;
    if (std::isfinite (shape.getY()) && std::isfinite (shape.getBottom()))
    {
        const float reach = 3.0f * kRidgeLine + 1.0f;
        top = (int) std::floor (juce::jlimit (-1.0f, (float) pxH, (shape.getY() - reach) * scale)) - 1;
        bottom = (int) std::ceil (juce::jlimit (-1.0f, (float) pxH, (shape.getBottom() + reach) * scale)) + 1;
    }
    top = juce::jlimit (0, pxH - 1, top);
    bottom = juce::jlimit (top + 1, pxH, bottom);

    // The band's first row is the picture's row `top`: a shift by whole pixels leaves every
    // edge's coverage as it was at full size.
    makeCleared (ridgeImage, pxW, bottom - top);
    ridgeTop = top;
    {
        juce::Graphics layer (ridgeImage);
        layer.setOrigin ({ 0, -top });
        layer.addTransform (juce::AffineTransform::scale (scale));
        drawRidgePaths (layer, ridge, land, w, h, horizon, ink2, fill);
    }
    ridgeKey = key;
    ++ridgeBuilds;
    return true;
}

void Scene::blendRidge (juce::Image::BitmapData& to, juce::Rectangle<int> area) const noexcept
{
    // The ridge's pixels over the picture's, as a JUCE image blit blends them (premultiplied);
    // its clear pixels leave the picture as it is and its opaque ones replace it.
    const juce::Image::BitmapData from (ridgeImage, juce::Image::BitmapData::readOnly);
    area = area.getIntersection ({ 0, ridgeTop, std::min (from.width, to.width), from.height })
               .getIntersection ({ 0, 0, to.width, to.height });
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        const auto* src = reinterpret_cast<const juce::PixelARGB*> (from.getLinePointer (y - ridgeTop));
        auto* row = reinterpret_cast<juce::PixelARGB*> (to.getLinePointer (y));
        int x = area.getX();
        const int right = area.getRight();
        // Most of the band is either clear (above the outline) or the opaque land: four pixels
        // at a time are skipped or copied whole.
        for (; x + 4 <= right; x += 4)
        {
            const auto a = src[x].getNativeARGB(), b = src[x + 1].getNativeARGB(), c = src[x + 2].getNativeARGB(),
                       d = src[x + 3].getNativeARGB();
            if ((a | b | c | d) == 0)
                continue;
            if (std::min ({ src[x].getAlpha(), src[x + 1].getAlpha(), src[x + 2].getAlpha(), src[x + 3].getAlpha() }) == 255)
            {
                std::memcpy (row + x, src + x, 4 * sizeof (juce::PixelARGB));
                continue;
            }
            for (int i = x; i < x + 4; ++i)
                row[i].blend (src[i]);
        }
        for (; x < right; ++x)
            row[x].blend (src[x]);
    }
}

void Scene::composeBackdrop (int pxW, int pxH, juce::Colour fill, bool layersChanged)
{
    // The fill is the frame's own (while strobing it follows the unrounded heat), so it is
    // checked apart from the layers' keys.
    if (! layersChanged && fill == backdropFill && backdrop.isValid() && backdrop.getWidth() == pxW
        && backdrop.getHeight() == pxH && (int) skyBackdrop.size() == pxH)
        return;

    // Each row's sky over the fill, as an opaque fill under an image blit would blend them.
    skyBackdrop.assign ((size_t) pxH, fill.getPixelARGB());
    {
        const juce::Image::BitmapData column (backgroundImage, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < std::min (column.height, pxH); ++y)
            skyBackdrop[(size_t) y].blend (*reinterpret_cast<const juce::PixelARGB*> (column.getLinePointer (y)));
    }

    // Every pixel is written below, so the image needs no clearing.
    if (backdrop.isValid() && backdrop.getFormat() == juce::Image::ARGB && backdrop.getWidth() == pxW
        && backdrop.getHeight() == pxH)
        backdrop.duplicateIfShared();
    else
        backdrop = juce::Image (juce::Image::ARGB, pxW, pxH, false);
    {
        juce::Image::BitmapData to (backdrop, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < to.height; ++y)
            fillRow (to.getLinePointer (y), to.width, skyBackdrop[(size_t) y]);
        blendRidge (to, { 0, 0, pxW, pxH });
    }
    backdropFill = fill;
}

int Scene::paintSunArea (juce::Graphics& frameGraphics, float h, float scale, juce::Colour fill, const SceneColours& colours)
{
    // The sun sits between the sky and the ridge: over its bounds the frame goes back to the
    // sky alone, takes the sun, then the ridge again.
    const float radius = h * sunFraction * (0.85f + 0.3f * heat);
    if (! (radius > 0.0f) || ! std::isfinite (sun.x) || ! std::isfinite (sun.y))
        return 0;
    const auto box = juce::Rectangle<float> (sun.x - radius, sun.y - radius, 2.0f * radius, radius)
                         .transformedBy (juce::AffineTransform::scale (scale))
                         .expanded (2.0f)
                         .getSmallestIntegerContainer()
                         .getIntersection (glowImage.getBounds())
                         .getIntersection ({ 0, 0, glowImage.getWidth(), (int) skyBackdrop.size() });
    if (box.isEmpty())
        return 0;

    {
        juce::Image::BitmapData to (glowImage, juce::Image::BitmapData::writeOnly);
        for (int y = box.getY(); y < box.getBottom(); ++y)
            fillRow (to.getPixelPointer (box.getX(), y), box.getWidth(), skyBackdrop[(size_t) y]);
    }

    {
        juce::Graphics::ScopedSaveState saved (frameGraphics);
        frameGraphics.reduceClipRegion (box);
        frameGraphics.addTransform (juce::AffineTransform::scale (scale));
        paintSun (frameGraphics, h, fill, colours);
    }
    {
        juce::Image::BitmapData to (glowImage, juce::Image::BitmapData::readWrite);
        blendRidge (to, box);
    }
    return box.getBottom();
}

void Scene::lowerMaskToRow (std::vector<float>& mask, const std::vector<juce::Point<float>>& row, float scale,
                            int pxW) const noexcept
{
    for (size_t j = 1; j < row.size(); ++j)
    {
        auto a = row[j - 1] * scale, b = row[j] * scale;
        if (b.x < a.x)
            std::swap (a, b);
        if (! (std::isfinite (a.x) && std::isfinite (b.x) && std::isfinite (a.y) && std::isfinite (b.y)))
            continue;
        const float first = std::max (std::ceil (a.x), 0.0f);
        const float last = std::min (std::floor (b.x), (float) (pxW - 1));
        if (! (first <= last))
            continue;
        const float span = b.x - a.x;
        for (int c = (int) first; c <= (int) last; ++c)
        {
            const float y = span > 0.0f ? a.y + (b.y - a.y) * ((float) c - a.x) / span : a.y;
            mask[(size_t) c] = std::min (mask[(size_t) c], y);
        }
    }
}

void Scene::paintLight (float w, float h, float scale, int pxW, int pxH, juce::Colour ink2, juce::Colour fill,
                        const SceneColours& colours, float level)
{
    if (! glowImage.isValid() || glowImage.getWidth() != pxW || glowImage.getHeight() != pxH
        || glowBuffer.width != pxW || glowBuffer.height != pxH)
    {
        glowImage = juce::Image (juce::Image::ARGB, pxW, pxH, true);
        glowBuffer.resize (pxW, pxH);
        ++glowImageBuilds;
    }
    else
    {
        glowBuffer.clearDirtyRows();
    }

    // The ground's top edge, per pixel column.
    terrainMask.assign ((size_t) pxW, (float) pxH + 1.0f);
    for (const auto& row : terrain)
        lowerMaskToRow (terrainMask, row, scale, pxW);

    // The ground hides the sun and the ridge: its outline runs through the mask at every second
    // column (half a point below it) and from the last of them down to the floor, 40 points
    // below the picture, at the right edge. Per pixel column: the outline's height at its two
    // sides, the part of the column inside the outline, and the rows it touches.
    const float floorY = h + 40.0f;
    const auto outlineAt = [&] (int c) { return std::min (terrainMask[(size_t) c] / scale + 0.5f, floorY) * scale; };
    const int lastVertex = (pxW - 1) & ~1;
    const float rightEdge = w * scale, floorPixels = floorY * scale;
    groundColumns.resize ((size_t) pxW);
    int groundTop = pxH, groundFull = 0;
    for (int x = 0; x < pxW; ++x)
    {
        GroundColumn column;
        if (x < lastVertex)
        {
            const int e = x & ~1;
            const float ya = outlineAt (e), yb = outlineAt (e + 2);
            column.top = ya + (yb - ya) * (float) (x - e) * 0.5f;
            column.bottom = ya + (yb - ya) * (float) (x + 1 - e) * 0.5f;
            column.width = 1.0f;
        }
        else
        {
            const float ya = outlineAt (lastVertex), span = rightEdge - (float) lastVertex;
            const float slope = span > 0.0f ? (floorPixels - ya) / span : 0.0f;
            column.width = juce::jlimit (0.0f, 1.0f, rightEdge - (float) x);
            column.top = ya + slope * (float) (x - lastVertex);
            column.bottom = column.top + slope * column.width;
        }
        column.firstRow = (int) std::floor (std::min (column.top, column.bottom));
        column.fullRow = column.width >= 1.0f ? (int) std::ceil (std::max (column.top, column.bottom)) : pxH;
        groundTop = std::min (groundTop, column.firstRow);
        groundFull = std::max (groundFull, column.fullRow);
        groundColumns[(size_t) x] = column;
    }
    groundTop = juce::jlimit (0, pxH, groundTop);
    groundFull = juce::jlimit (groundTop, pxH, groundFull);
    const juce::PixelARGB fillPixel = fill.getPixelARGB();

    // The frame starts as the backdrop (fill, sky and ridge); rows the ground covers whole take
    // the fill at once.
    {
        const juce::Image::BitmapData from (backdrop, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData to (glowImage, juce::Image::BitmapData::writeOnly);
        const size_t rowBytes = (size_t) std::min (from.width, to.width) * (size_t) to.pixelStride;
        for (int y = 0; y < std::min (from.height, to.height); ++y)
        {
            if (y >= groundFull)
            {
                auto* row = reinterpret_cast<juce::PixelARGB*> (to.getLinePointer (y));
                std::fill (row, row + to.width, fillPixel);
            }
            else
            {
                std::memcpy (to.getLinePointer (y), from.getLinePointer (y), rowBytes);
            }
        }
    }

    int sunBottom = 0;
    {
        juce::Graphics frameGraphics (glowImage);
        sunBottom = paintSunArea (frameGraphics, h, scale, fill, colours);
    }

    // The ground over the sun and the ridge, each pixel covered by the share of it below the
    // outline (the integral of the clamped depth across the pixel's width).
    {
        juce::Image::BitmapData data (glowImage, juce::Image::BitmapData::readWrite);
        const auto area = [] (float v) { return v <= 0.0f ? 0.0f : (v <= 1.0f ? 0.5f * v * v : v - 0.5f); };
        const int end = std::min (data.height, std::max (groundFull, sunBottom));
        for (int y = groundTop; y < end; ++y)
        {
            auto* row = reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (y));
            for (int x = 0; x < std::min (data.width, pxW); ++x)
            {
                const auto& column = groundColumns[(size_t) x];
                if (y < column.firstRow)
                    continue;
                if (y >= column.fullRow)
                {
                    row[x] = fillPixel;
                    continue;
                }
                const float a = (float) (y + 1) - column.top, b = (float) (y + 1) - column.bottom;
                const float share = column.width * (a != b ? (area (a) - area (b)) / (a - b) : juce::jlimit (0.0f, 1.0f, a));
                const int amount = (int) (share * 256.0f);
                if (amount >= 255)
                    row[x] = fillPixel;
                else if (amount > 0)
                    row[x].blend (fillPixel, (juce::uint32) amount);
            }
        }
    }

    // Filaments, hidden behind the ground.
    glowBuffer.mask = &terrainMask;
    {
        LightPen pen (glowBuffer);
        const float m = level * 0.85f;
        const float ghostLevel = 0.55f * level;
        const auto hot = rgbOf (colours.hot, ghostLevel), electric = rgbOf (colours.electric, ghostLevel);
        const float ghostShift = scale * (3.0f * flash + 2.0f);
        for (const auto& f : filaments)
        {
            if (f.count < 2)
                continue;
            const float strength = f.width * m;
            const auto ink = rgbOf (ink2, strength);
            pen.setLight (ink.r, ink.g, ink.b, strength);
            for (int p = 1; p < f.count; ++p)
            {
                const auto a = filamentPoints[(size_t) (f.first + p - 1)] * scale;
                const auto b = filamentPoints[(size_t) (f.first + p)] * scale;
                pen.line (a.x, a.y, b.x, b.y);
                if (f.glitched)
                {
                    pen.setLight (hot.r, hot.g, hot.b, ghostLevel);
                    pen.line (a.x - ghostShift, a.y, b.x - ghostShift, b.y);
                    pen.setLight (electric.r, electric.g, electric.b, ghostLevel);
                    pen.line (a.x + ghostShift, a.y, b.x + ghostShift, b.y);
                    pen.setLight (ink.r, ink.g, ink.b, strength);
                }
            }
        }
    }

    // Terrain, nearest row first, each row hiding what lies behind it.
    rowMask.assign ((size_t) pxW, (float) pxH + 1.0f);
    glowBuffer.mask = &rowMask;
    {
        LightPen pen (glowBuffer);
        for (int r = (int) terrain.size() - 1; r >= 0; --r)
        {
            const auto& row = terrain[(size_t) r];
            const float b = (0.3f + 0.7f * (float) r / 24.0f) * (0.6f + 0.4f * level);
            const auto ink = rgbOf (ink2, b);
            pen.setLight (ink.r, ink.g, ink.b, b);
            for (size_t j = 1; j < row.size(); ++j)
            {
                const auto p0 = row[j - 1] * scale, p1 = row[j] * scale;
                pen.line (p0.x, p0.y, p1.x, p1.y);
            }
            lowerMaskToRow (rowMask, row, scale, pxW);
            if (r > 0)
            {
                const auto& behind = terrain[(size_t) (r - 1)];
                const auto vertical = rgbOf (ink2, 0.8f * b);
                pen.setLight (vertical.r, vertical.g, vertical.b, 0.8f * b);
                for (size_t j = 0; j < row.size() && j < behind.size(); j += 3)
                {
                    const auto p0 = row[j] * scale, p1 = behind[j] * scale;
                    pen.line (p0.x, p0.y, p1.x, p1.y);
                }
            }
        }
    }
    glowBuffer.mask = nullptr;

    convertLight (fill, colours.light);
}

void Scene::convertLight (juce::Colour fill, bool light)
{
    // The light goes straight into the frame: each lit pixel is converted to premultiplied
    // ARGB and blended over what the frame holds, exactly as an image of it drawn on top would
    // be. The sums are cleared on the way, while they are in the cache: the next frame's clear
    // then finds nothing left to do.
    auto& buffer = glowBuffer;
    juce::Image::BitmapData data (glowImage, juce::Image::BitmapData::readWrite);
    const int width = std::min (buffer.width, data.width);
    const int height = std::min (buffer.height, data.height);
    const bool blocks = buffer.hasBlocks();
    const int blockCount = blocks ? buffer.blocksPerRow : 1;
    const int blockWidth = blocks ? (1 << GlowBuffer::kBlockShift) : width;
    const LightConversion conversion (fill, light, strobe > 0.5f);

    const int top = std::max (0, buffer.dirtyTop);
    const int bottom = std::min (height - 1, buffer.dirtyBottom);
    for (int y = top; y <= bottom; ++y)
    {
        std::uint8_t* lit = blocks ? buffer.dirtyBlocks.data() + (size_t) y * (size_t) blockCount : nullptr;
        auto* out = reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (y));
        for (int block = 0; block < blockCount; ++block)
        {
            if (lit != nullptr)
            {
                if (lit[block] == 0)
                    continue;
                lit[block] = 0;
            }
            const int first = block * blockWidth, end = std::min (width, first + blockWidth);
            conversion.run (buffer.pixel (first, y), out + first, end - first);
        }
    }

    buffer.shownTop = buffer.dirtyTop;
    buffer.shownBottom = buffer.dirtyBottom;
}

//==============================================================================
void Scene::rasteriseLine (GlowBuffer& buffer, float x0, float y0, float x1, float y1, float red, float green,
                           float blue, float coverage) noexcept
{
    LightPen pen (buffer);
    pen.setLight (red, green, blue, coverage);
    pen.line (x0, y0, x1, y1);
}

//==============================================================================
void Scene::blendBand (juce::Image::BitmapData& frame, float y, float height, float scale, juce::Colour colour) noexcept
{
    if (! blendable (frame) || ! std::isfinite (y) || ! std::isfinite (height) || ! (scale > 0.0f))
        return;
    const float top = std::max (y * scale, 0.0f), bottom = std::min ((y + height) * scale, (float) frame.height);
    for (int row = (int) std::floor (top); (float) row < bottom; ++row)
    {
        const float share = std::min (bottom, (float) row + 1.0f) - std::max (top, (float) row);
        if (share > 0.0f)
            blendRow (frame, row, sourcePixel (colour, share));
    }
}

void Scene::drawCurve (juce::Image::BitmapData& frame, const juce::Point<float>* points, size_t count, float yOffset,
                       float thickness, juce::Colour colour) noexcept
{
    if (points == nullptr || count < 2 || ! blendable (frame) || ! (thickness > 0.0f) || ! std::isfinite (thickness)
        || ! std::isfinite (yOffset) || colour.getAlpha() == 0)
        return;
    // The walk goes column by column along x, so the points must run left to right.
    for (size_t i = 0; i < count; ++i)
        if (! std::isfinite (points[i].x) || (i > 0 && points[i].x < points[i - 1].x))
            return;

    const float frameHeight = (float) frame.height;
    const float alpha = colour.getFloatAlpha();
    const juce::uint32 red = colour.getRed(), green = colour.getGreen(), blue = colour.getBlue();

    // Segment i as the walk needs it: its slope and half its vertical thickness (a stroke t
    // wide is t x sqrt (1 + slope^2) tall), worked out once for all the columns it crosses.
    // The columns visit the segments in order, so a small ring of them is enough.
    struct Segment
    {
        size_t index = std::numeric_limits<size_t>::max();
        bool drawn = false;
        float x = 0.0f, y = 0.0f, endX = 0.0f, slope = 0.0f, half = 0.0f;
    };
    constexpr size_t kRing = 16;
    Segment ring[kRing];
    const auto segmentAt = [&] (size_t i) -> const Segment& {
        auto& segment = ring[i % kRing];
        if (segment.index == i)
            return segment;
        segment.index = i;
        const auto a = points[i], b = points[i + 1];
        segment.x = a.x;
        segment.endX = b.x;
        segment.y = a.y + yOffset;
        segment.slope = b.x > a.x ? (b.y - a.y) / (b.x - a.x) : 0.0f;
        segment.half = 0.5f * thickness * std::sqrt (1.0f + segment.slope * segment.slope);
        segment.drawn = b.x > a.x && std::isfinite (segment.y) && std::isfinite (b.y) && std::isfinite (segment.slope)
                        && std::isfinite (segment.half);
        return segment;
    };

    // The part of a segment inside the column: where it starts, how wide it is, its height at
    // the start and at the end. False when it has none.
    struct Part
    {
        float span, y, end;
    };
    const auto partOf = [] (const Segment& segment, float left, float right, Part& part) {
        const float from = std::max (left, segment.x), to = std::min (right, segment.endX);
        if (! segment.drawn || ! (to > from))
            return false;
        part.span = to - from;
        part.y = segment.y + (from - segment.x) * segment.slope;
        part.end = part.y + segment.slope * part.span;
        return std::isfinite (part.y) && std::isfinite (part.end);
    };

    // The share of a row that a part of a segment covers: the share of the row above the
    // stroke's lower edge less the share above its upper edge, integrated across the part.
    // Where the part is nearly level the edges are as good as straight across the row.
    const auto shareOf = [] (const Segment& segment, const Part& part, float row) {
        const float rise = part.end - part.y;
        if (std::abs (rise) < 0.25f)
        {
            const float middle = 0.5f * (part.y + part.end);
            const float overlap = std::min (row + 1.0f, middle + segment.half) - std::max (row, middle - segment.half);
            return overlap > 0.0f ? overlap * part.span : 0.0f;
        }
        return clampedIntegral (part.y + segment.half - row, segment.slope, part.span)
               - clampedIntegral (part.y - segment.half - row, segment.slope, part.span);
    };

    // Rows are summed per column first: the segments meeting in a column share it, and each
    // pixel is blended once with the whole of its coverage.
    constexpr int kChunk = 32;
    float coverage[kChunk];
    // The colour at full opacity as its red and blue, and its alpha and green, each pair in the
    // two halves of a word: one multiply scales a pair by the pixel's share of the alpha.
    const juce::uint32 pairRB = ((juce::uint32) red << 16) | blue, pairAG = (255u << 16) | green;
    const float alphaLevel = 256.0f * alpha;
    const auto blendAt = [&] (juce::uint8* at, float share) {
        const int level = (int) (alphaLevel * std::min (share, 1.0f) + 0.5f);
        if (level <= 0)
            return;
        const auto a = (juce::uint32) std::min (256, level);
        const juce::uint32 source = (((pairRB * a) >> 8) & 0x00ff00ffu) | ((pairAG * a) & 0xff00ff00u);
        auto* pixel = reinterpret_cast<juce::uint32*> (at);
        *pixel = blendOver (*pixel, source);
    };
    const int firstColumn = (int) juce::jlimit (0.0f, (float) frame.width, std::floor (points[0].x));
    const int endColumn = (int) juce::jlimit (0.0f, (float) frame.width, std::ceil (points[count - 1].x));
    const auto lineStride = (size_t) frame.lineStride;
    size_t first = 0;
    for (int column = firstColumn; column < endColumn; ++column)
    {
        const float left = (float) column, right = left + 1.0f;
        while (first + 2 < count && points[first + 1].x <= left)
            ++first;
        auto* const columnPixels = frame.data + (size_t) column * 4;

        // Most columns lie inside one segment: their pixels are blended as they are reached.
        if (points[first].x <= left && points[first + 1].x >= right)
        {
            const auto& segment = segmentAt (first);
            if (! segment.drawn)
                continue;
            Part part { 1.0f, segment.y + (left - segment.x) * segment.slope, 0.0f };
            part.end = part.y + segment.slope;
            const float upper = std::min (part.y, part.end) - segment.half;
            const float lower = std::max (part.y, part.end) + segment.half;
            if (! (lower > 0.0f) || ! (upper < frameHeight))
                continue;
            const int to = floorToInt (std::min (frameHeight - 1.0f, lower));
            for (int row = floorToInt (std::max (0.0f, upper)); row <= to; ++row)
                blendAt (columnPixels + (size_t) row * lineStride, shareOf (segment, part, (float) row));
            continue;
        }

        float top = std::numeric_limits<float>::infinity(), bottom = -top;
        Part part {};
        for (size_t i = first; i + 1 < count && points[i].x < right; ++i)
        {
            const auto& segment = segmentAt (i);
            if (! partOf (segment, left, right, part))
                continue;
            top = std::min (top, std::min (part.y, part.end) - segment.half);
            bottom = std::max (bottom, std::max (part.y, part.end) + segment.half);
        }
        if (! (bottom > 0.0f) || ! (top < frameHeight))
            continue;
        const int firstRow = floorToInt (std::max (0.0f, top));
        const int lastRow = floorToInt (std::min (frameHeight - 1.0f, bottom));

        for (int chunk = firstRow; chunk <= lastRow; chunk += kChunk)
        {
            const int rows = std::min (kChunk, lastRow - chunk + 1);
            std::fill (coverage, coverage + rows, 0.0f);
            for (size_t i = first; i + 1 < count && points[i].x < right; ++i)
            {
                const auto& segment = segmentAt (i);
                if (! partOf (segment, left, right, part))
                    continue;
                const float upper = std::min (part.y, part.end) - segment.half;
                const float lower = std::max (part.y, part.end) + segment.half;
                const int from = std::max (chunk, floorToInt (juce::jlimit (0.0f, frameHeight, upper)));
                const int to = std::min (chunk + rows - 1, floorToInt (juce::jlimit (-1.0f, frameHeight - 1.0f, lower)));
                for (int row = from; row <= to; ++row)
                    coverage[row - chunk] += shareOf (segment, part, (float) row);
            }
            for (int k = 0; k < rows; ++k)
                blendAt (columnPixels + (size_t) (chunk + k) * lineStride, coverage[k]);
        }
    }
}
} // namespace zelk::tornavel::ui
