// The scene's cached layers: the sky (one column), the ridge (the band of rows it covers) and the
// backdrop composed from them with the fill, each redrawn only when its key changes.
#include "ui/scene/Scene.h"

#include "ui/raster/PixelRows.h"
#include "ui/raster/RasterMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zelk::tornavel::ui
{
namespace
{
using namespace pixelRows;
using rasterMath::unitClamp;

juce::uint32 bitsOf (float v) noexcept
{
    juce::uint32 bits = 0;
    std::memcpy (&bits, &v, sizeof (bits));
    return bits;
}

Scene::LayerKey layerKey (juce::Colour ink, juce::Colour fill, float horizon, float heatStep, int pxW, int pxH) noexcept
{
    return { true, ink.getARGB(), fill.getARGB(), bitsOf (horizon), bitsOf (heatStep), pxW, pxH };
}
} // namespace

bool Scene::paintSkyLayer (float w, float scale, int pxW, int pxH, juce::Colour ink2, juce::Colour fill)
{
    const float heatStep = std::round (12.0f * heat) / 12.0f;
    const auto key = layerKey (ink2, fill, horizon, heatStep, pxW, pxH);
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
    const auto key = layerKey (ink2, fill, horizon, 0.0f, pxW, pxH);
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
} // namespace zelk::tornavel::ui
