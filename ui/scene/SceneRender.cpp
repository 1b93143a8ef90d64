// One frame of the scene: the backdrop copied, the sun, the ground, the filaments' and the
// terrain's light, the horizon, the pane's overlay, the tear lines and the scanlines, all put
// together in the frame image and drawn onto the target in one blit.
#include "ui/scene/Scene.h"

#include "ui/raster/CpuFeatures.h"
#include "ui/raster/DeviceBlit.h"
#include "ui/raster/LineRasteriser.h"
#include "ui/raster/PixelRows.h"
#include "ui/raster/RasterMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #include <immintrin.h>
#endif

namespace zelk::tornavel::ui
{
namespace
{
using namespace sceneHash;
using namespace pixelRows;
using rasterMath::kPi;
using rasterMath::unitClamp;

// The three tear lines' seeds.
constexpr std::uint32_t kTearSeeds[3] { 2918798773u, 3293560166u, 3668321559u };

struct Rgb
{
    float r, g, b;
};

Rgb rgbOf (juce::Colour c, float scale) noexcept
{
    return { c.getFloatRed() * scale, c.getFloatGreen() * scale, c.getFloatBlue() * scale };
}

// values.assign (count, value), four values a store and four stores a turn (the library's
// fill goes one value at a time).
void assignAll (std::vector<float>& values, size_t count, float value)
{
    values.resize (count);
    float* at = values.data();
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 four = _mm_set1_ps (value);
    for (; i + 16 <= count; i += 16)
    {
        _mm_storeu_ps (at + i, four);
        _mm_storeu_ps (at + i + 4, four);
        _mm_storeu_ps (at + i + 8, four);
        _mm_storeu_ps (at + i + 12, four);
    }
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps (at + i, four);
#endif
    for (; i < count; ++i)
        at[i] = value;
}
} // namespace

void Scene::render (juce::Graphics& g, juce::Rectangle<float> area, const SceneColours& colours, float level,
                    const Overlay& overlay)
{
    buildDueShapes();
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

        // The scanlines: per pixel row, its colour at the share of the row they cover.
        scanlineRows.assign ((size_t) framePixels.height, 0.0f);
        for (float y = 0.0f; y < h; y += 2.0f)
            addBandCoverage (scanlineRows, y * scale, (y + 1.0f) * scale);
        const juce::Colour scanline (colours.light ? 0x1cffffffu : 0x38000000u);
        scanlineSources.resize (scanlineRows.size());
        for (size_t row = 0; row < scanlineRows.size(); ++row)
            scanlineSources[row] = scanlineRows[row] > 0.0f ? sourcePixel (scanline, scanlineRows[row]) : 0u;
    }

    // The blit lays the scanlines over the rows on their way to the target; drawn the ordinary
    // way, the frame takes them first.
    const auto frameToArea = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                 .getTransformToFit (glowImage.getBounds().toFloat(), { 0.0f, 0.0f, w, h });
    if (! blitOpaqueImage (g, glowImage, frameToArea, scanlineSources.data()))
    {
        {
            juce::Image::BitmapData framePixels (glowImage, juce::Image::BitmapData::readWrite);
            for (int row = 0; row < framePixels.height && row < (int) scanlineSources.size(); ++row)
                blendRow (framePixels, row, scanlineSources[(size_t) row]);
        }
        g.drawImageTransformed (glowImage, frameToArea);
    }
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

namespace
{
// Segments of a terrain row in pixels, side by side: each one's ends in order along x and the
// columns it covers, from first to last (none where first lies beyond last, as it does for a
// segment with an end that is not finite).
struct MaskSegments
{
    static constexpr int capacity = 64;
    float ax[capacity], ay[capacity], bx[capacity], by[capacity];
    std::int32_t first[capacity], last[capacity];
    int count = 0;
};

// Lowers the mask to each segment in turn, column by column.
void lowerMaskToSegments (float* mask, const MaskSegments& s) noexcept
{
    for (int i = 0; i < s.count; ++i)
    {
        if (s.first[i] > s.last[i])
            continue;
        const float span = s.bx[i] - s.ax[i], rise = s.by[i] - s.ay[i], ax = s.ax[i], ay = s.ay[i];
        if (span > 0.0f)
        {
            for (int c = s.first[i]; c <= s.last[i]; ++c)
                mask[c] = std::min (mask[c], ay + rise * ((float) c - ax) / span);
        }
        else
        {
            for (int c = s.first[i]; c <= s.last[i]; ++c)
                mask[c] = std::min (mask[c], ay);
        }
    }
}

// Each row's heights become the highest of its own and the nearer row's.
void hideBehindNearer (float* heights, const float* nearer, size_t columns) noexcept
{
    for (size_t c = 0; c < columns; ++c)
        heights[c] = std::min (nearer[c], heights[c]);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #define ZELK_MASK_EIGHT 1
 #define ZELK_MASK_AVX2 __attribute__ ((target ("avx2")))

// The same two loops eight columns at a time where the processor has AVX2: each column's
// height is worked out by the same operations in the same order (no fused multiply-adds), and
// a segment's last columns are read and written through a mask of those it covers.
ZELK_MASK_AVX2 void lowerMaskToSegmentsEight (float* mask, const MaskSegments& s) noexcept
{
    const __m256i lanes = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7), eight = _mm256_set1_epi32 (8);
    for (int i = 0; i < s.count; ++i)
    {
        const int first = s.first[i], last = s.last[i];
        if (first > last)
            continue;
        const float span = s.bx[i] - s.ax[i], rise = s.by[i] - s.ay[i];
        if (span > 0.0f)
        {
            const __m256 spans = _mm256_set1_ps (span), rises = _mm256_set1_ps (rise);
            const __m256 xs = _mm256_set1_ps (s.ax[i]), ys = _mm256_set1_ps (s.ay[i]);
            const __m256i beyond = _mm256_set1_epi32 (last + 1);
            __m256i columns = _mm256_add_epi32 (_mm256_set1_epi32 (first), lanes);
            for (int c = first; c <= last; c += 8)
            {
                const __m256i covered = _mm256_cmpgt_epi32 (beyond, columns);
                const __m256 heights = _mm256_maskload_ps (mask + c, covered);
                const __m256 line = _mm256_add_ps (ys, _mm256_div_ps (_mm256_mul_ps (rises, _mm256_sub_ps (_mm256_cvtepi32_ps (columns), xs)), spans));
                // std::min (height, line): the line where it lies below the height.
                _mm256_maskstore_ps (mask + c, covered, _mm256_min_ps (line, heights));
                columns = _mm256_add_epi32 (columns, eight);
            }
        }
        else
        {
            for (int c = first; c <= last; ++c)
                mask[c] = std::min (mask[c], s.ay[i]);
        }
    }
}

// The even and the odd values of sixteen, in order: the shuffles work within each half, the
// permutes put the halves' quarters back in order.
ZELK_MASK_AVX2 inline __m256 evensOfEight (__m256 low, __m256 high) noexcept
{
    const __m256 mixed = _mm256_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
    return _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (mixed), _MM_SHUFFLE (3, 1, 2, 0)));
}

ZELK_MASK_AVX2 inline __m256 oddsOfEight (__m256 low, __m256 high) noexcept
{
    const __m256 mixed = _mm256_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1));
    return _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (mixed), _MM_SHUFFLE (3, 1, 2, 0)));
}

// Where |v| lies below the limit.
ZELK_MASK_AVX2 inline __m256 lowerMagnitudes (__m256 v, __m256 magnitude, __m256 limit) noexcept
{
    return _mm256_cmp_ps (_mm256_and_ps (v, magnitude), limit, _CMP_LT_OS);
}

// Gathers the eight segments from points[0] on, as lowerMaskToRow gathers four: false (and
// nothing gathered) where a finite end lies too far out to count its column in integers.
ZELK_MASK_AVX2 bool gatherEightSegments (const juce::Point<float>* points, float scale, int pxW, MaskSegments& s) noexcept
{
    static_assert (sizeof (juce::Point<float>) == 2 * sizeof (float), "points are x, y pairs");
    const float* from = &points[0].x;
    const __m256 scales = _mm256_set1_ps (scale);
    // x and y of points 0..7 and 1..8.
    const __m256 a03 = _mm256_loadu_ps (from), a47 = _mm256_loadu_ps (from + 8);
    const __m256 b03 = _mm256_loadu_ps (from + 2), b47 = _mm256_loadu_ps (from + 10);
    __m256 xa = _mm256_mul_ps (evensOfEight (a03, a47), scales), ya = _mm256_mul_ps (oddsOfEight (a03, a47), scales);
    __m256 xb = _mm256_mul_ps (evensOfEight (b03, b47), scales), yb = _mm256_mul_ps (oddsOfEight (b03, b47), scales);
    const __m256 swap = _mm256_cmp_ps (xb, xa, _CMP_LT_OS);
    const __m256 x0 = _mm256_blendv_ps (xa, xb, swap), y0 = _mm256_blendv_ps (ya, yb, swap);
    const __m256 x1 = _mm256_blendv_ps (xb, xa, swap), y1 = _mm256_blendv_ps (yb, ya, swap);
    xa = x0;
    ya = y0;
    xb = x1;
    yb = y1;
    const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    const __m256 infinity = _mm256_set1_ps (std::numeric_limits<float>::infinity()), countable = _mm256_set1_ps (4194304.0f);
    const __m256 finiteLanes = _mm256_and_ps (_mm256_and_ps (lowerMagnitudes (xa, magnitude, infinity), lowerMagnitudes (xb, magnitude, infinity)),
                                              _mm256_and_ps (lowerMagnitudes (ya, magnitude, infinity), lowerMagnitudes (yb, magnitude, infinity)));
    const int finiteBits = _mm256_movemask_ps (finiteLanes);
    const __m256 near = _mm256_and_ps (lowerMagnitudes (xa, magnitude, countable), lowerMagnitudes (xb, magnitude, countable));
    if ((_mm256_movemask_ps (near) & finiteBits) != finiteBits)
        return false;
    const __m256i truncatedA = _mm256_cvttps_epi32 (xa), truncatedB = _mm256_cvttps_epi32 (xb);
    __m256i first = _mm256_sub_epi32 (truncatedA, _mm256_castps_si256 (_mm256_cmp_ps (_mm256_cvtepi32_ps (truncatedA), xa, _CMP_LT_OS)));
    __m256i last = _mm256_add_epi32 (truncatedB, _mm256_castps_si256 (_mm256_cmp_ps (_mm256_cvtepi32_ps (truncatedB), xb, _CMP_GT_OS)));
    first = _mm256_max_epi32 (first, _mm256_setzero_si256());
    last = _mm256_min_epi32 (last, _mm256_set1_epi32 (pxW - 1));
    first = _mm256_blendv_epi8 (_mm256_set1_epi32 (std::numeric_limits<std::int32_t>::max()), first, _mm256_castps_si256 (finiteLanes));
    const int n = s.count;
    _mm256_storeu_ps (s.ax + n, xa);
    _mm256_storeu_ps (s.ay + n, ya);
    _mm256_storeu_ps (s.bx + n, xb);
    _mm256_storeu_ps (s.by + n, yb);
    _mm256_storeu_si256 (reinterpret_cast<__m256i*> (s.first + n), first);
    _mm256_storeu_si256 (reinterpret_cast<__m256i*> (s.last + n), last);
    s.count = n + 8;
    return true;
}

ZELK_MASK_AVX2 void hideBehindNearerEight (float* heights, const float* nearer, size_t columns) noexcept
{
    size_t c = 0;
    for (; c + 8 <= columns; c += 8)
        _mm256_storeu_ps (heights + c, _mm256_min_ps (_mm256_loadu_ps (heights + c), _mm256_loadu_ps (nearer + c)));
    for (; c < columns; ++c)
        heights[c] = std::min (nearer[c], heights[c]);
}
// The part of a pixel the ground covers in one row, as the loop in paintLight() takes it: the
// integral of the clamped depth v across the pixel's width.
ZELK_MASK_AVX2 inline __m256 groundArea (__m256 v) noexcept
{
    const __m256 half = _mm256_set1_ps (0.5f);
    const __m256 inner = _mm256_blendv_ps (_mm256_sub_ps (v, half), _mm256_mul_ps (_mm256_mul_ps (half, v), v),
                                           _mm256_cmp_ps (v, _mm256_set1_ps (1.0f), _CMP_LE_OQ));
    return _mm256_andnot_ps (_mm256_cmp_ps (v, _mm256_setzero_ps(), _CMP_LE_OQ), inner);
}

// juce::maskPixelComponents and juce::clampPixelComponents, eight at a time.
ZELK_MASK_AVX2 inline __m256i pixelComponents (__m256i v) noexcept
{
    return _mm256_and_si256 (_mm256_srli_epi32 (v, 8), _mm256_set1_epi32 (0x00ff00ff));
}

ZELK_MASK_AVX2 inline __m256i clampedComponents (__m256i v) noexcept
{
    return _mm256_and_si256 (_mm256_or_si256 (v, _mm256_sub_epi32 (_mm256_set1_epi32 (0x01000100), pixelComponents (v))),
                             _mm256_set1_epi32 (0x00ff00ff));
}

// The ground's outline across eight columns at a time (the spans of four vertices), as the
// four-wide loop in paintLight() sets them up: the same operations lane by lane. Starts from the
// outline's height at column 0 (`right`, left at the last vertex reached) and returns the
// columns set up; the highest first row and the lowest full row go into groundTop and groundFull.
template <typename Column>
ZELK_MASK_AVX2 int setUpGroundEight (const float* mask, float scale, float floorY, int lastVertex, float& right, Column* columns,
                                     int& groundTop, int& groundFull) noexcept
{
    static_assert (sizeof (Column) == 5 * sizeof (float) && offsetof (Column, top) == 0 && offsetof (Column, fullRow) == 16,
                   "a column is its five numbers in a row");
    const __m256 half = _mm256_set1_ps (0.5f), sign = _mm256_set1_ps (-0.0f);
    const __m256 leftSteps = _mm256_setr_ps (0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    const __m256 rightSteps = _mm256_setr_ps (1.0f, 2.0f, 1.0f, 2.0f, 1.0f, 2.0f, 1.0f, 2.0f);
    const __m256i leftVertices = _mm256_setr_epi32 (0, 0, 1, 1, 2, 2, 3, 3), rightVertices = _mm256_setr_epi32 (1, 1, 2, 2, 3, 3, 4, 4);
    __m256i tops = _mm256_set1_epi32 (groundTop), fulls = _mm256_set1_epi32 (groundFull);
    alignas (32) float vertices[8] {};
    alignas (32) std::int32_t fullRows[8];
    int x = 0;
    for (; x + 8 <= lastVertex; x += 8)
    {
        // outlineAt() of the next four vertices.
        const __m128 heights = _mm_i32gather_ps (mask + x, _mm_setr_epi32 (2, 4, 6, 8), 4);
        const __m128 next = _mm_mul_ps (
            _mm_min_ps (_mm_set1_ps (floorY), _mm_add_ps (_mm_div_ps (heights, _mm_set1_ps (scale)), _mm_set1_ps (0.5f))), _mm_set1_ps (scale));
        vertices[0] = right;
        _mm_storeu_ps (vertices + 1, next);
        const __m256 known = _mm256_load_ps (vertices);
        const __m256 ya = _mm256_permutevar8x32_ps (known, leftVertices), yb = _mm256_permutevar8x32_ps (known, rightVertices);
        right = vertices[4];
        const __m256 rise = _mm256_sub_ps (yb, ya);
        const __m256 top = _mm256_add_ps (ya, _mm256_mul_ps (_mm256_mul_ps (rise, leftSteps), half));
        const __m256 bottom = _mm256_add_ps (ya, _mm256_mul_ps (_mm256_mul_ps (rise, rightSteps), half));
        const __m256 least = _mm256_min_ps (bottom, top), most = _mm256_xor_ps (_mm256_max_ps (bottom, top), sign);
        const __m256i leastWhole = _mm256_cvttps_epi32 (least), mostWhole = _mm256_cvttps_epi32 (most);
        const __m256i firstRow = _mm256_add_epi32 (leastWhole, _mm256_castps_si256 (_mm256_cmp_ps (_mm256_cvtepi32_ps (leastWhole), least, _CMP_GT_OS)));
        const __m256i fullRow = _mm256_sub_epi32 (
            _mm256_setzero_si256(), _mm256_add_epi32 (mostWhole, _mm256_castps_si256 (_mm256_cmp_ps (_mm256_cvtepi32_ps (mostWhole), most, _CMP_GT_OS))));
        tops = _mm256_min_epi32 (tops, firstRow);
        fulls = _mm256_max_epi32 (fulls, fullRow);
        // Each column's first four numbers in a row (a 4 x 4 transpose in each half), then its full row.
        const __m256 widths = _mm256_set1_ps (1.0f), firsts = _mm256_castsi256_ps (firstRow);
        const __m256 tb0 = _mm256_unpacklo_ps (top, bottom), tb1 = _mm256_unpackhi_ps (top, bottom);
        const __m256 wf0 = _mm256_unpacklo_ps (widths, firsts), wf1 = _mm256_unpackhi_ps (widths, firsts);
        const __m256 c0 = _mm256_shuffle_ps (tb0, wf0, _MM_SHUFFLE (1, 0, 1, 0)), c1 = _mm256_shuffle_ps (tb0, wf0, _MM_SHUFFLE (3, 2, 3, 2));
        const __m256 c2 = _mm256_shuffle_ps (tb1, wf1, _MM_SHUFFLE (1, 0, 1, 0)), c3 = _mm256_shuffle_ps (tb1, wf1, _MM_SHUFFLE (3, 2, 3, 2));
        auto* out = reinterpret_cast<float*> (columns + x);
        _mm_storeu_ps (out, _mm256_castps256_ps128 (c0));
        _mm_storeu_ps (out + 5, _mm256_castps256_ps128 (c1));
        _mm_storeu_ps (out + 10, _mm256_castps256_ps128 (c2));
        _mm_storeu_ps (out + 15, _mm256_castps256_ps128 (c3));
        _mm_storeu_ps (out + 20, _mm256_extractf128_ps (c0, 1));
        _mm_storeu_ps (out + 25, _mm256_extractf128_ps (c1, 1));
        _mm_storeu_ps (out + 30, _mm256_extractf128_ps (c2, 1));
        _mm_storeu_ps (out + 35, _mm256_extractf128_ps (c3, 1));
        _mm256_store_si256 (reinterpret_cast<__m256i*> (fullRows), fullRow);
        for (int i = 0; i < 8; ++i)
            columns[x + i].fullRow = fullRows[i];
    }
    alignas (32) std::int32_t reduced[8];
    _mm256_store_si256 (reinterpret_cast<__m256i*> (reduced), tops);
    for (int value : reduced)
        groundTop = std::min (groundTop, value);
    _mm256_store_si256 (reinterpret_cast<__m256i*> (reduced), fulls);
    for (int value : reduced)
        groundFull = std::max (groundFull, value);
    return x;
}

 // The ground's pixels (see paintLight()), eight columns side by side: each column's rows from
// its first to its first whole one, one row of all eight at a time, each pixel's share and
// blend worked out by the same operations as the loop there (no fused multiply-adds; the blend
// is juce::PixelARGB::blend's, in 32-bit lanes), then the fill below them down to the end.
// Columns are read as the loop keeps them: top, bottom, width, first row, full row.
template <typename Column>
ZELK_MASK_AVX2 void blendGroundEdgesEight (juce::uint8* pixels, int lineStride, const Column* columns, int groundTop, int end,
                                          juce::uint32 fill) noexcept
{
    static_assert (sizeof (Column) == 5 * sizeof (float) && offsetof (Column, top) == 0 && offsetof (Column, bottom) == 4
                       && offsetof (Column, width) == 8 && offsetof (Column, firstRow) == 12 && offsetof (Column, fullRow) == 16,
                   "a column is its five numbers in a row");
    const float* from = &columns[0].top;
    const __m256i fields = _mm256_setr_epi32 (0, 5, 10, 15, 20, 25, 30, 35);
    const __m256 top = _mm256_i32gather_ps (from, fields, 4), bottom = _mm256_i32gather_ps (from + 1, fields, 4);
    const __m256 width = _mm256_i32gather_ps (from + 2, fields, 4);
    const auto* ints = reinterpret_cast<const int*> (from);
    const __m256i firstRow = _mm256_i32gather_epi32 (ints + 3, fields, 4), fullRow = _mm256_i32gather_epi32 (ints + 4, fields, 4);
    const __m256i ends = _mm256_set1_epi32 (end);
    const __m256i first = _mm256_max_epi32 (_mm256_set1_epi32 (groundTop), firstRow);
    const __m256i inside = _mm256_cmpgt_epi32 (ends, first);
    // The rows each column walks: none from the end on, else up to its first whole row.
    const __m256i whole = _mm256_max_epi32 (first, _mm256_min_epi32 (fullRow, ends));
    const __m256i counts = _mm256_and_si256 (inside, _mm256_sub_epi32 (whole, first));
    alignas (32) int countOf[8], wholeOf[8];
    _mm256_store_si256 (reinterpret_cast<__m256i*> (countOf), counts);
    // The first row each column covers whole (the end where it covers none).
    _mm256_store_si256 (reinterpret_cast<__m256i*> (wholeOf), _mm256_blendv_epi8 (ends, whole, inside));
    int most = 0;
    for (int count : countOf)
        most = std::max (most, count);

    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps (1.0f);
    const __m256i evens = _mm256_set1_epi32 (0x00ff00ff);
    const __m256i fillEvens = _mm256_set1_epi32 ((int) (fill & 0x00ff00ffu)), fillOdds = _mm256_set1_epi32 ((int) ((fill >> 8) & 0x00ff00ffu));
    const __m256i fills = _mm256_set1_epi32 ((int) fill);
    const __m256i stride = _mm256_set1_epi32 (lineStride / 4), lanes = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);
    auto* words = reinterpret_cast<juce::uint32*> (pixels);
    for (int k = 0; k < most; ++k)
    {
        const __m256i step = _mm256_set1_epi32 (k);
        const __m256i walking = _mm256_cmpgt_epi32 (counts, step);
        const __m256i y = _mm256_add_epi32 (first, step);
        const __m256 below = _mm256_cvtepi32_ps (_mm256_add_epi32 (y, _mm256_set1_epi32 (1)));
        const __m256 a = _mm256_sub_ps (below, top), b = _mm256_sub_ps (below, bottom);
        const __m256 slope = _mm256_div_ps (_mm256_sub_ps (groundArea (a), groundArea (b)), _mm256_sub_ps (a, b));
        // jlimit (0, 1, a): 0 below 0, 1 above 1, else a (a NaN stays).
        const __m256 limited = _mm256_blendv_ps (_mm256_blendv_ps (a, one, _mm256_cmp_ps (one, a, _CMP_LT_OQ)), zero,
                                                 _mm256_cmp_ps (a, zero, _CMP_LT_OQ));
        const __m256 share = _mm256_mul_ps (width, _mm256_blendv_ps (limited, slope, _mm256_cmp_ps (a, b, _CMP_NEQ_UQ)));
        const __m256i amount = _mm256_cvttps_epi32 (_mm256_mul_ps (share, _mm256_set1_ps (256.0f)));
        const __m256i covered = _mm256_cmpgt_epi32 (amount, _mm256_set1_epi32 (254));
        const __m256i touched = _mm256_and_si256 (walking, _mm256_cmpgt_epi32 (amount, _mm256_setzero_si256()));
        const int touchedLanes = _mm256_movemask_ps (_mm256_castsi256_ps (touched));
        if (touchedLanes == 0)
            continue;
        const __m256i at = _mm256_add_epi32 (_mm256_mullo_epi32 (y, stride), lanes);
        const __m256i pixel = _mm256_mask_i32gather_epi32 (_mm256_setzero_si256(), reinterpret_cast<const int*> (words), at, touched, 4);
        // juce::PixelARGB::blend (fill, amount).
        __m256i rb = pixelComponents (_mm256_mullo_epi32 (amount, fillEvens));
        __m256i ag = pixelComponents (_mm256_mullo_epi32 (amount, fillOdds));
        const __m256i alpha = _mm256_sub_epi32 (_mm256_set1_epi32 (0x100), _mm256_srli_epi32 (ag, 16));
        rb = _mm256_add_epi32 (rb, pixelComponents (_mm256_mullo_epi32 (_mm256_and_si256 (pixel, evens), alpha)));
        ag = _mm256_add_epi32 (ag, pixelComponents (_mm256_mullo_epi32 (_mm256_and_si256 (_mm256_srli_epi32 (pixel, 8), evens), alpha)));
        const __m256i blended = _mm256_or_si256 (clampedComponents (rb), _mm256_slli_epi32 (clampedComponents (ag), 8));
        alignas (32) juce::uint32 results[8];
        alignas (32) int places[8];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (results), _mm256_blendv_epi8 (blended, fills, covered));
        _mm256_store_si256 (reinterpret_cast<__m256i*> (places), at);
        for (int lane = 0; lane < 8; ++lane)
            if ((touchedLanes & (1 << lane)) != 0)
                words[places[lane]] = results[lane];
    }

    // Then the rows they cover whole: each column alone down to the lowest of their first whole
    // rows, then all eight, one store a row.
    int shared = 0;
    for (int row : wholeOf)
        shared = std::max (shared, row);
    const auto wordStride = (size_t) lineStride / 4u;
    for (int lane = 0; lane < 8; ++lane)
        for (int y = wholeOf[lane]; y < shared; ++y)
            words[(size_t) y * wordStride + (size_t) lane] = fill;
    for (int y = shared; y < end; ++y)
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (words + (size_t) y * wordStride), fills);
}
 #undef ZELK_MASK_AVX2
#endif
} // namespace

void Scene::lowerMaskToRow (float* mask, const std::vector<juce::Point<float>>& row, float scale, int pxW) const noexcept
{
    // The segments are gathered with their columns, then lowered a batch at a time.
    MaskSegments segments;
#if defined(ZELK_MASK_EIGHT)
    const bool wide = cpu::wideKernels();
#endif
    const auto lowerGathered = [&] {
#if defined(ZELK_MASK_EIGHT)
        if (wide)
            lowerMaskToSegmentsEight (mask, segments);
        else
#endif
            lowerMaskToSegments (mask, segments);
        segments.count = 0;
    };

    size_t j = 1;
#if defined(__SSE2__)
    // Four segments at a time while four follow: their ends put in order, checked and turned
    // into their first and last columns side by side, then gathered all four. Whole columns are
    // counted in integers, which gives the float ceiling's and floor's columns while every end
    // lies within 2^22 pixels (the picture's are far closer; a farther group goes one by one).
    const __m128 scales = _mm_set1_ps (scale), magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 infinity = _mm_set1_ps (std::numeric_limits<float>::infinity()), countable = _mm_set1_ps (4194304.0f);
    const __m128i lastColumn = _mm_set1_epi32 (pxW - 1);
    const __m128i noColumn = _mm_set1_epi32 (std::numeric_limits<std::int32_t>::max());
#if defined(ZELK_MASK_EIGHT)
    // Eight at a time first where the processor has AVX2.
    for (; wide && j + 8 <= row.size(); j += 8)
    {
        if (segments.count + 8 > MaskSegments::capacity)
            lowerGathered();
        if (! gatherEightSegments (row.data() + (j - 1), scale, pxW, segments))
            break;
    }
#endif
    for (; j + 4 <= row.size(); j += 4)
    {
        __m128 xa, ya, xb, yb;
        lineWalk::fourLinesEnds (row.data() + (j - 1), scales, xa, ya, xb, yb);
        // Each segment's ends in order along x.
        const __m128 swap = _mm_cmplt_ps (xb, xa);
        const auto pick = lineWalk::pickFour;
        const __m128 x0 = pick (swap, xb, xa), y0 = pick (swap, yb, ya), x1 = pick (swap, xa, xb), y1 = pick (swap, ya, yb);
        xa = x0;
        ya = y0;
        xb = x1;
        yb = y1;
        const auto finite = [&] (__m128 v) { return _mm_cmplt_ps (_mm_and_ps (v, magnitude), infinity); };
        const __m128 finiteLanes = _mm_and_ps (_mm_and_ps (finite (xa), finite (xb)), _mm_and_ps (finite (ya), finite (yb)));
        const int finiteBits = _mm_movemask_ps (finiteLanes);
        const __m128 near = _mm_and_ps (_mm_cmplt_ps (_mm_and_ps (xa, magnitude), countable),
                                        _mm_cmplt_ps (_mm_and_ps (xb, magnitude), countable));
        // A finite end too far out to count in integers: this group goes one segment at a time.
        if ((_mm_movemask_ps (near) & finiteBits) != finiteBits)
            break;
        const __m128i truncatedA = _mm_cvttps_epi32 (xa), truncatedB = _mm_cvttps_epi32 (xb);
        __m128i first = _mm_sub_epi32 (truncatedA, _mm_castps_si128 (_mm_cmplt_ps (_mm_cvtepi32_ps (truncatedA), xa)));
        __m128i last = _mm_add_epi32 (truncatedB, _mm_castps_si128 (_mm_cmpgt_ps (_mm_cvtepi32_ps (truncatedB), xb)));
        first = _mm_and_si128 (first, _mm_cmpgt_epi32 (first, _mm_setzero_si128()));
        const __m128i beyond = _mm_cmpgt_epi32 (last, lastColumn);
        last = _mm_or_si128 (_mm_and_si128 (beyond, lastColumn), _mm_andnot_si128 (beyond, last));
        // A segment with an end that is not finite covers no column.
        const __m128i finiteColumns = _mm_castps_si128 (finiteLanes);
        first = _mm_or_si128 (_mm_and_si128 (finiteColumns, first), _mm_andnot_si128 (finiteColumns, noColumn));
        if (segments.count + 4 > MaskSegments::capacity)
            lowerGathered();
        const int n = segments.count;
        _mm_storeu_ps (segments.ax + n, xa);
        _mm_storeu_ps (segments.ay + n, ya);
        _mm_storeu_ps (segments.bx + n, xb);
        _mm_storeu_ps (segments.by + n, yb);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (segments.first + n), first);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (segments.last + n), last);
        segments.count = n + 4;
    }
#endif
    for (; j < row.size(); ++j)
    {
        auto a = row[j - 1] * scale, b = row[j] * scale;
        if (b.x < a.x)
            std::swap (a, b);
        if (! (std::isfinite (a.x) && std::isfinite (b.x) && std::isfinite (a.y) && std::isfinite (b.y)))
            continue;
        const float first = std::max (std::ceil (a.x), 0.0f);
        const float last = std::min (std::floor (b.x), (float) (pxW - 1));
        if (first <= last)
        {
            if (segments.count == MaskSegments::capacity)
                lowerGathered();
            const int n = segments.count++;
            segments.ax[n] = a.x;
            segments.ay[n] = a.y;
            segments.bx[n] = b.x;
            segments.by[n] = b.y;
            segments.first[n] = (int) first;
            segments.last[n] = (int) last;
        }
    }
    lowerGathered();
}

void Scene::paintLight (float w, float h, float scale, int pxW, int pxH, juce::Colour ink2, juce::Colour fill,
                        const SceneColours& colours, float level)
{
    if (! glowImage.isValid() || glowImage.getWidth() != pxW || glowImage.getHeight() != pxH
        || glowBuffer.width != pxW || glowBuffer.height != pxH || inkBuffer.width != pxW || inkBuffer.height != pxH)
    {
        glowImage = juce::Image (juce::Image::ARGB, pxW, pxH, true);
        glowBuffer.resize (pxW, pxH);
        inkBuffer.resize (pxW, pxH);
        ++glowImageBuilds;
    }
    else
    {
        // The conversion cleared what it converted; the rows it did stay marked until now.
        glowBuffer.clearDirtyRows();
        inkBuffer.dirtyTop = inkBuffer.height;
        inkBuffer.dirtyBottom = -1;
    }

    // Each terrain row's height per pixel column (below the picture where it has none), and the
    // ground's top edge, the highest of them.
    const float none = (float) pxH + 1.0f;
    const size_t columns = (size_t) pxW;
    assignAll (rowHeights, terrain.size() * columns, none);
    for (size_t r = 0; r < terrain.size(); ++r)
        lowerMaskToRow (rowHeights.data() + r * columns, terrain[r], scale, pxW);
    // Each row's heights then become the highest of its own and those of every row nearer the
    // viewer (after it): what hides the terrain behind it, and for the first row the ground's
    // top edge.
    for (size_t r = terrain.size(); r-- > 1;)
    {
        const float* nearer = rowHeights.data() + r * columns;
        float* heights = rowHeights.data() + (r - 1) * columns;
#if defined(ZELK_MASK_EIGHT)
        if (cpu::wideKernels())
            hideBehindNearerEight (heights, nearer, columns);
        else
#endif
            hideBehindNearer (heights, nearer, columns);
    }
    if (terrain.empty())
        terrainMask.assign (columns, none);
    else
        terrainMask.assign (rowHeights.begin(), rowHeights.begin() + (std::ptrdiff_t) columns);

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
    // The outline's heights at the vertices either side of the column: two columns share
    // them, and each vertex's right height is the next one's left.
    float left = 0.0f, right = pxW > 0 ? outlineAt (0) : 0.0f;
    int columnsSetUp = 0;
#if defined(__SSE2__)
    // Four columns, the spans of two vertices, at a time: the loop's own arithmetic below, lane
    // by lane (std::min (a, b) is b < a ? b : a, as _mm_min_ps (b, a); so for max). Taken where
    // the wider loops run, so that drawing with and without them holds it to the loop's bits.
    if (cpu::wideKernels())
    {
 #if defined(ZELK_MASK_EIGHT)
        // Eight columns at a time first.
        if (pxW > 0)
            columnsSetUp = setUpGroundEight (terrainMask.data(), scale, floorY, lastVertex, right, groundColumns.data(), groundTop, groundFull);
 #endif
        const __m128 half = _mm_set1_ps (0.5f), sign = _mm_set1_ps (-0.0f);
        const __m128 leftSteps = _mm_setr_ps (0.0f, 1.0f, 0.0f, 1.0f), rightSteps = _mm_setr_ps (1.0f, 2.0f, 1.0f, 2.0f);
        const auto floorOf = [] (__m128 v) {
            const __m128i i = _mm_cvttps_epi32 (v);
            return _mm_add_epi32 (i, _mm_castps_si128 (_mm_cmpgt_ps (_mm_cvtepi32_ps (i), v))); // i - 1 where i > v
        };
        alignas (16) float tops[4], bottoms[4];
        alignas (16) int firstRows[4], fullRows[4];
        for (; columnsSetUp + 4 <= lastVertex; columnsSetUp += 4)
        {
            const float a = right, b = outlineAt (columnsSetUp + 2), c = outlineAt (columnsSetUp + 4);
            const __m128 ya = _mm_setr_ps (a, a, b, b), yb = _mm_setr_ps (b, b, c, c);
            const __m128 rise = _mm_sub_ps (yb, ya);
            const __m128 top = _mm_add_ps (ya, _mm_mul_ps (_mm_mul_ps (rise, leftSteps), half));
            const __m128 bottom = _mm_add_ps (ya, _mm_mul_ps (_mm_mul_ps (rise, rightSteps), half));
            _mm_store_ps (tops, top);
            _mm_store_ps (bottoms, bottom);
            _mm_store_si128 (reinterpret_cast<__m128i*> (firstRows), floorOf (_mm_min_ps (bottom, top)));
            _mm_store_si128 (reinterpret_cast<__m128i*> (fullRows),
                             _mm_sub_epi32 (_mm_setzero_si128(), floorOf (_mm_xor_ps (_mm_max_ps (bottom, top), sign))));
            for (int i = 0; i < 4; ++i)
            {
                groundColumns[(size_t) (columnsSetUp + i)] = { tops[i], bottoms[i], 1.0f, firstRows[i], fullRows[i] };
                groundTop = std::min (groundTop, firstRows[i]);
                groundFull = std::max (groundFull, fullRows[i]);
            }
            right = c;
        }
    }
#endif
    for (int x = columnsSetUp; x < pxW; ++x)
    {
        GroundColumn column;
        if (x < lastVertex)
        {
            const int e = x & ~1;
            if (e == x)
            {
                left = right;
                right = outlineAt (e + 2);
            }
            const float ya = left, yb = right;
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
        column.firstRow = rasterMath::floorToInt (std::min (column.top, column.bottom));
        column.fullRow = column.width >= 1.0f ? -rasterMath::floorToInt (-std::max (column.top, column.bottom)) : pxH;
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
        const int groundColumnCount = std::min (data.width, pxW);
        // The first row a column covers whole (the end where it covers none).
        const auto wholeFrom = [&] (int x) {
            const auto& column = groundColumns[(size_t) x];
            const int first = std::max (groundTop, column.firstRow);
            return first >= end ? end : std::max (first, std::min (column.fullRow, end));
        };
        // Column by column: each walks only its own rows, the few its outline crosses (eight
        // columns side by side where the processor has AVX2, each eight filled whole below at once)...
        int edgesDone = 0;
#if defined(ZELK_MASK_EIGHT)
        if (cpu::wideKernels() && data.pixelStride == 4)
            for (; edgesDone + 8 <= groundColumnCount; edgesDone += 8)
                blendGroundEdgesEight (data.getLinePointer (0) + (size_t) edgesDone * 4u, data.lineStride, groundColumns.data() + edgesDone,
                                       groundTop, end, fillPixel.getNativeARGB());
#endif
        for (int x = edgesDone; x < groundColumnCount; ++x)
        {
            const auto& column = groundColumns[(size_t) x];
            const int first = std::max (groundTop, column.firstRow), whole = wholeFrom (x);
            if (first >= end)
                continue;
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (first) + (size_t) x * (size_t) data.pixelStride);
            for (int y = first; y < whole; ++y, pixel = juce::addBytesToPointer (pixel, data.lineStride))
            {
                const float a = (float) (y + 1) - column.top, b = (float) (y + 1) - column.bottom;
                const float share = column.width * (a != b ? (area (a) - area (b)) / (a - b) : juce::jlimit (0.0f, 1.0f, a));
                const int amount = (int) (share * 256.0f);
                if (amount >= 255)
                    *pixel = fillPixel;
                else if (amount > 0)
                    pixel->blend (fillPixel, (juce::uint32) amount);
            }
        }
        // ... then the ones it covers whole, four neighbouring columns at a time: below the
        // lowest of their first whole rows, one store of four pixels a row.
        // (The line stride is held apart: read through the frame it would be read anew after
        // every store.)
        const auto lineStride = (size_t) data.lineStride, pixelStride = (size_t) data.pixelStride;
        const auto fillColumn = [&] (int x, int from, int to) {
            if (from >= to)
                return;
            auto* at = data.getLinePointer (from) + (size_t) x * pixelStride;
            for (int y = from; y < to; ++y, at += lineStride)
                *reinterpret_cast<juce::PixelARGB*> (at) = fillPixel;
        };
        // Where the processor has AVX2, eight columns at a time.
        const auto lowestWholeRow = [&] (int x, int count) {
            int from[8], shared = 0;
            for (int i = 0; i < count; ++i)
            {
                from[i] = wholeFrom (x + i);
                shared = std::max (shared, from[i]);
            }
            for (int i = 0; i < count; ++i)
                fillColumn (x + i, from[i], shared);
            return shared;
        };
        int x = edgesDone; // the columns filled with their edges
#if defined(__SSE2__)
        if (cpu::wideKernels())
            for (; x + 8 <= groundColumnCount; x += 8)
            {
                const int shared = lowestWholeRow (x, 8);
                if (shared < end)
                    fillEightDown (data.getLinePointer (shared) + (size_t) x * pixelStride, lineStride, end - shared,
                                   fillPixel.getNativeARGB());
            }
        const __m128i fourFills = _mm_set1_epi32 ((int) fillPixel.getNativeARGB());
        for (; x + 4 <= groundColumnCount; x += 4)
        {
            const int shared = lowestWholeRow (x, 4);
            if (shared >= end)
                continue;
            auto* at = data.getLinePointer (shared) + (size_t) x * pixelStride;
            for (int y = shared; y < end; ++y, at += lineStride)
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (at), fourFills);
        }
#endif
        for (; x < groundColumnCount; ++x)
            fillColumn (x, wholeFrom (x), end);
    }

    // Filaments, hidden behind the ground: the ink's lines into the ink buffer, the ghosts of
    // the torn ones into the colour buffer.
    glowBuffer.mask = &terrainMask;
    inkBuffer.mask = &terrainMask;
    {
        CoveragePen ink (inkBuffer);
        GlowPen ghosts (glowBuffer);
        const float m = level * 0.85f;
        const float ghostLevel = 0.55f * level;
        const auto hot = rgbOf (colours.hot, ghostLevel), electric = rgbOf (colours.electric, ghostLevel);
        const float ghostShift = scale * (3.0f * flash + 2.0f);
        for (const auto& f : filaments)
        {
            if (f.count < 2)
                continue;
            ink.setStrength (f.width * m);
            const auto* points = filamentPoints.data() + f.first;
            ink.polyline (points, (size_t) f.count, scale);
            if (! f.glitched)
                continue;
            // The ghosts light the other buffer, so drawing them after the ink's lines leaves
            // every sum of both buffers in the order it had.
            for (int p = 1; p < f.count; ++p)
            {
                const auto a = points[p - 1] * scale, b = points[p] * scale;
                ghosts.setLight (hot.r, hot.g, hot.b, ghostLevel);
                ghosts.line (a.x - ghostShift, a.y, b.x - ghostShift, b.y);
                ghosts.setLight (electric.r, electric.g, electric.b, ghostLevel);
                ghosts.line (a.x + ghostShift, a.y, b.x + ghostShift, b.y);
            }
        }
    }
    glowBuffer.mask = nullptr;

    // Terrain, nearest row first, each row hiding what lies behind it.
    assignAll (rowMask, (size_t) pxW, (float) pxH + 1.0f);
    inkBuffer.mask = &rowMask;
    {
        CoveragePen ink (inkBuffer);
        for (int r = (int) terrain.size() - 1; r >= 0; --r)
        {
            const auto& row = terrain[(size_t) r];
            const float b = (0.3f + 0.7f * (float) r / 24.0f) * (0.6f + 0.4f * level);
            ink.setStrength (b);
            ink.polyline (row.data(), row.size(), scale);
            const float* hiding = rowHeights.data() + (size_t) r * columns;
            std::copy (hiding, hiding + columns, rowMask.begin());
            if (r > 0)
            {
                const auto& behind = terrain[(size_t) (r - 1)];
                ink.setStrength (0.8f * b);
                // Every third point to the same point of the row behind.
                const size_t shared = std::min (row.size(), behind.size());
                ink.linesBetween (row.data(), behind.data(), (shared + 2) / 3, 3, scale);
            }
        }
    }
    inkBuffer.mask = nullptr;

    convertLight (ink2, fill, colours.light);
}

void Scene::convertLight (juce::Colour ink2, juce::Colour fill, bool light)
{
    // The light goes straight into the frame: each lit pixel is converted to premultiplied
    // ARGB and blended over what the frame holds, exactly as an image of it drawn on top would
    // be. The sums are cleared on the way, while they are in the cache. The ink is converted
    // from its weights alone, except in the blocks of 16 columns that the ghosts' colours
    // reached too: there it is added to their sums first.
    auto& ghosts = glowBuffer;
    auto& ink = inkBuffer;
    juce::Image::BitmapData data (glowImage, juce::Image::BitmapData::readWrite);
    const int width = std::min ({ data.width, ink.width, ghosts.width });
    const int height = std::min ({ data.height, ink.height, ghosts.height });
    const bool inverted = strobe > 0.5f;
    const CoverageConversion inkConversion (ink2, fill, light, inverted, &ink);
    const GlowConversion ghostConversion (fill, light, inverted);
    const bool blocks = ghosts.hasBlocks();
    constexpr int blockWidth = 1 << GlowBuffer::kBlockShift;

    const int ghostTop = std::max (0, ghosts.dirtyTop), ghostBottom = std::min (height - 1, ghosts.dirtyBottom);
    const int top = std::min (std::max (0, ink.dirtyTop), ghostTop);
    const int bottom = std::max (std::min (height - 1, ink.dirtyBottom), ghostBottom);
    for (int y = top; y <= bottom; ++y)
    {
        auto* out = reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (y));
        float* weights = ink.row (y);
        if (! blocks || y < ghostTop || y > ghostBottom)
        {
            inkConversion.run (weights, out, width);
            continue;
        }
        std::uint8_t* coloured = ghosts.dirtyBlocks.data() + (size_t) y * (size_t) ghosts.blocksPerRow;
        int from = 0; // the first column not yet converted
        for (int block = 0; block < ghosts.blocksPerRow; ++block)
        {
            if (coloured[block] == 0)
                continue;
            coloured[block] = 0;
            const int first = block * blockWidth, end = std::min (width, first + blockWidth);
            if (first >= end)
                break;
            inkConversion.run (weights + from, out + from, first - from);
            inkConversion.addInto (weights + first, ghosts.pixel (first, y), end - first);
            ghostConversion.run (ghosts.pixel (first, y), out + first, end - first);
            from = end;
        }
        inkConversion.run (weights + from, out + from, width - from);
    }

    ghosts.shownTop = ghosts.dirtyTop;
    ghosts.shownBottom = ghosts.dirtyBottom;
}
} // namespace zelk::tornavel::ui
