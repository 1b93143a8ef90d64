// The scene's drawing calls, handed to the rasteriser: a band and curves blended over the frame
// (the pane's overlay draws with them too), and one line of light for the tests.
#include "ui/scene/Scene.h"
#include "ui/raster/LineRasteriser.h"
#include "ui/raster/PixelRows.h"

namespace zelk::tornavel::ui
{
void Scene::blendBand (juce::Image::BitmapData& frame, float y, float height, float scale, juce::Colour colour) noexcept
{
    pixelRows::blendBand (frame, y, height, scale, colour);
}

void Scene::drawCurve (juce::Image::BitmapData& frame, const juce::Point<float>* points, size_t count, float yOffset,
                       float thickness, juce::Colour colour) noexcept
{
    const CurveStroke stroke { yOffset, thickness, colour };
    drawCurves (frame, points, count, &stroke, 1);
}

void Scene::drawCurves (juce::Image::BitmapData& frame, const juce::Point<float>* points, size_t count,
                        const CurveStroke* strokes, size_t strokeCount) noexcept
{
    curveWalk::drawCurves (frame, points, count, strokes, strokeCount);
}

void Scene::rasteriseLine (GlowBuffer& buffer, float x0, float y0, float x1, float y1, float red, float green,
                           float blue, float coverage) noexcept
{
    GlowPen pen (buffer);
    pen.setLight (red, green, blue, coverage);
    pen.line (x0, y0, x1, y1);
}
} // namespace zelk::tornavel::ui
