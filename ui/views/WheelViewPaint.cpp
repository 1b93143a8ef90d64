// The wheel view's painting: the page tabs, the columns (shard, BITE bar, SHAPE label, STRIKES
// dots), the length brackets and the background, and the paint that lays the lanes' layer, the
// picture and the frame onto the window.
#include "ui/views/WheelView.h"

#include "ui/raster/DeviceBlit.h"
#include "ui/views/WheelLanes.h"
#include "ui/widgets/ControlSprites.h"
#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/Skins.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zelk::tornavel::ui
{
namespace
{
using namespace wheelLanes;

// The splinter hashes of a GLASS shard, in the order the shape uses them.
constexpr std::uint32_t kSplinterSeeds[5] { 668265263u, 2004795789u, 1336530526u, 3341326315u, 2673061052u };

// Where the view's origin lands on the device and at what scale, when the mapping is a plain
// scale and offset (no rotation or shear, the same scale on both axes); nothing otherwise.
std::optional<juce::AffineTransform> scaleAndOffsetOf (juce::Graphics& g)
{
    const auto t = deviceTransformOf (g);
    if (! t.has_value())
        return std::nullopt;
    const bool plain = t->mat01 == 0.0f && t->mat10 == 0.0f && t->mat00 >= 0.05f && t->mat00 <= 16.0f
                       && std::abs (t->mat00 - t->mat11) <= 1.0e-5f * t->mat00 && std::isfinite (t->mat02)
                       && std::isfinite (t->mat12) && std::abs (t->mat02) < 1.0e6f && std::abs (t->mat12) < 1.0e6f;
    return plain ? t : std::nullopt;
}
} // namespace

void WheelView::drawLengthMarker (juce::Graphics& g, float top, float height, int length, int zone) const
{
    if (! (kStepsPerPage * page < length && length <= kStepsPerPage * page + kStepsPerPage))
        return;
    const auto geo = geometryFor ((float) getWidth(), (float) getHeight());
    const auto& palette = currentPalette();
    const float x = kLeft + (float) (length - kStepsPerPage * page) * geo.column;
    const bool hovered = hoverZone == zone;

    g.setColour (hovered ? palette[Palette::ink] : palette[Palette::dim].withAlpha (alphaByte (0.6f)));
    g.drawLine (x, top + 1.0f, x, top + height - 1.0f, hovered ? 1.5f : 1.0f);
    g.drawLine (x, top + 1.0f, x - 3.0f, top + 1.0f, 1.0f);
    g.drawLine (x, top + height - 1.0f, x - 3.0f, top + height - 1.0f, 1.0f);
}

void WheelView::paintTab (juce::Graphics& g, const Geometry& geo, int i, const TabLook& look) const
{
    const auto& palette = currentPalette();
    const auto tab = geo.tab (i);
    const float q = tab.getWidth() / 16.0f;

    g.setColour (palette[Palette::well].brighter (look.shown ? 0.15f : 0.05f));
    g.fillRoundedRectangle (tab, 2.0f);

    for (int j = 0; j < kStepsPerPage; ++j)
    {
        const float barHeight = std::max (1.0f, 7.0f * look.edges[(size_t) j]);
        if (j == look.playing)
            g.setColour (palette[Palette::cool].brighter (0.5f));
        else if (j < look.withinLength)
            g.setColour (palette[Palette::cool].withAlpha ((juce::uint8) 0x8c));
        else
            g.setColour (palette[Palette::dim].withAlpha ((juce::uint8) 0x33));
        g.fillRect (juce::Rectangle<float> (tab.getX() + 0.2f * q + (float) j * q, tab.getY() + 8.0f - barHeight, 0.6f * q, barHeight));
    }

    const auto outline = look.shown ? palette[Palette::cool] : look.hovered ? palette[Palette::ink] : palette[Palette::dim];
    const juce::uint8 alpha = look.shown ? 0xe6 : (look.withinLongest ? 0x80 : 0x40);
    g.setColour (outline.withAlpha (alpha));
    g.drawRoundedRectangle (tab, 2.0f, look.shown ? 1.1f : 0.7f);

    if (look.held)
    {
        g.setColour (palette[Palette::dim].withAlpha ((juce::uint8) 0xcc));
        g.setFont (smallLetteringFont());
        g.drawText ("HELD", juce::Rectangle<float> (tab.getX(), tab.getY(), std::max (0.0f, tab.getWidth() - 3.0f), 9.0f),
                    juce::Justification::centredRight, false);
    }
}

juce::Path WheelView::shardPath (const Geometry& geo, int j, const ColumnLook& look, float& apexX) const
{
    const float c = geo.column, bottom = geo.lanesTop + geo.edgeHeight;
    const float x = kLeft + (float) j * c, centre = x + c / 2.0f;
    const float top = bottom - (0.92f * look.edge + 0.08f) * geo.edgeHeight;
    const float height = bottom - top;

    juce::Path shard;
    apexX = centre;
    if (! glassShown())
    {
        // A blade.
        shard.startNewSubPath (centre - 0.22f * c, bottom);
        shard.lineTo (centre - 0.22f * c, top + 0.22f * height);
        shard.quadraticTo (centre - 0.22f * c, top, centre + 0.154f * c, top);
        shard.lineTo (centre + 0.22f * c, top + 0.12f * height);
        shard.lineTo (centre + 0.22f * c, bottom);
        shard.closeSubPath();
    }
    else
    {
        // A splinter of the step's own shape, the same from frame to frame.
        float u[5];
        for (int i = 0; i < 5; ++i)
            u[i] = hash24 ((std::uint32_t) look.step * sceneHash::p5 + kSplinterSeeds[i]);
        const float left = x + 2.0f, right = x + c - 2.0f, span = right - left;
        apexX = left + (0.3f + 0.4f * u[0]) * span;
        shard.startNewSubPath (left, bottom);
        shard.lineTo (left + 0.08f * u[2] * span, top + (0.15f + 0.3f * u[1]) * height);
        shard.lineTo (apexX, top);
        shard.lineTo (right - 0.1f * u[4] * span, top + (0.1f + 0.35f * u[3]) * height);
        shard.lineTo (right, bottom);
        shard.closeSubPath();
    }
    return shard;
}

WheelView::ColumnShades WheelView::shadesOf (const ColumnLook& look)
{
    const float f = look.pulse, b = look.bite;
    const float m = look.within[0] ? 1.0f : 0.28f;
    return { alphaByte ((0.4f * f + 0.35f * b + 0.1f) * m), alphaByte ((0.55f + 0.45f * std::max (f, b)) * m),
             look.vowelMark ? alphaByte ((0.55f + 0.45f * f) * m) : juce::uint8 { 0 } };
}

void WheelView::paintColumn (juce::Graphics& g, const Geometry& geo, int j, const ColumnLook& look) const
{
    const auto& palette = currentPalette();
    const bool glass = glassShown();
    const float c = geo.column, e0 = geo.edgeHeight, t0 = geo.lanesTop;
    const float bottom = t0 + e0;

    const float x = kLeft + (float) j * c, left = x + 2.0f;
    const float b = look.bite;
    const bool playing = look.playing[0];
    const float m = look.within[0] ? 1.0f : 0.28f;
    const float top = bottom - (0.92f * look.edge + 0.08f) * e0;
    const float height = bottom - top;

    // 1. The shard: a blade in KNIFE, a splinter of the step's own shape in GLASS.
    float apexX = 0.0f;
    const auto shard = shardPath (geo, j, look, apexX);

    // 2. Fill.
    const auto shades = shadesOf (look);
    g.setGradientFill (juce::ColourGradient (palette[Palette::cool].withAlpha (shades.fill), apexX, top,
                                             palette[Palette::well].withAlpha ((juce::uint8) 0xe6), apexX, bottom, false));
    g.fillPath (shard);

    // 3. Outline.
    const juce::PathStrokeType flat (playing ? 1.3f : 0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const auto outline = playing ? palette[Palette::cool].brighter (0.4f)
                         : look.hovered ? palette[Palette::ink]
                                        : palette[Palette::dim].interpolatedWith (palette[Palette::cool], b);
    g.setColour (outline.withAlpha (shades.outline));
    g.strokePath (shard, flat);

    // 4. Vowel mark, GLASS only, while VOICE sounds the step's vowel.
    if (look.vowelMark)
    {
        g.setColour (palette[Palette::warm].withAlpha (shades.vowel));
        g.strokePath (shard, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        if (height > 16.0f)
        {
            g.setFont (displayFont (9.0f));
            g.drawText (shapeLabel (look.shape, true), juce::Rectangle<float> (x, bottom - 15.0f, c, 12.0f), juce::Justification::centred, false);
        }
    }

    // 5. Cut line.
    g.setColour (palette[Palette::ink].withAlpha (alphaByte ((glass ? 0.6f * b : 0.6f * b + 0.15f) * m)));
    if (! glass)
        g.drawLine (x + c / 2.0f + 0.22f * c, top + 0.12f * height, x + c / 2.0f + 0.22f * c, bottom - 2.0f, 0.7f);
    else
        g.drawLine (apexX, top + 3.0f, apexX - 0.3f * (apexX - left), bottom - 3.0f, 0.7f);

    // 6. The step the lagging FINE STONE filter is on.
    if (look.ghost)
    {
        g.setColour (palette[Palette::warm].withAlpha ((juce::uint8) 0xe6));
        g.drawLine (x + 2.0f, top - 3.0f, x + c - 2.0f, top - 3.0f, 1.2f);
    }

    // 7. BITE bar.
    const bool biteIn = look.within[1];
    const float biteHeight = std::max (1.0f, 10.0f * b);
    const auto biteColour = look.playing[1] ? palette[Palette::cool].brighter (0.3f) : palette[Palette::dim];
    g.setColour (biteColour.withAlpha ((juce::uint8) (biteIn ? 0xd9 : 0x40)));
    g.fillRect (juce::Rectangle<float> (x + 0.3f * c, t0 + e0 + 12.0f - biteHeight, 0.4f * c, biteHeight));

    // 8. SHAPE label.
    const bool vowel = look.shape >= 5 && look.shape <= 9;
    const auto readable = dimLabelColour();
    const auto faded = fadedLabelColour();
    juce::Colour labelColour = faded;
    if (look.within[2])
        labelColour = look.playing[2] ? palette[Palette::cool].brighter (0.4f)
                      : vowel         ? palette[Palette::warm].withAlpha ((juce::uint8) 0xd9)
                                      : readable;
    g.setColour (labelColour);
    g.setFont (vowel ? displayFont (10.0f) : smallLetteringFont());
    g.drawText (shapeLabel (look.shape, glass), juce::Rectangle<float> (x, t0 + e0 + 13.0f, c, 13.0f), juce::Justification::centred, false);

    // 9. STRIKES dots.
    const int count = look.strikes;
    g.setColour (look.within[3] ? (look.playing[3] ? palette[Palette::cool].brighter (0.4f) : readable) : faded);
    for (int k = 0; k < count; ++k)
        g.fillEllipse (x + (c - (4.0f * (float) count - 1.6f)) / 2.0f + 4.0f * (float) k, t0 + e0 + 29.8f, 2.4f, 2.4f);
}

void WheelView::paintLaneBackground (juce::Graphics& g, float w, float h, bool beyondEdges) const
{
    const auto well = currentPalette()[Palette::well];
    const auto topColour = glassShown() ? well.interpolatedWith (juce::Colour (0xff0b1a17), 0.6f) : well.brighter (0.05f);
    g.setGradientFill (juce::ColourGradient (topColour, 0.0f, 0.0f, well.darker (0.5f), 0.0f, h, false));
    // The layer is opaque: the device pixels the view's edges cut through are filled whole, the
    // clip of the copy cuts them as it cut the background painted in place.
    // Only what the clip lets through is filled: a mended strip of the layer costs its own rows.
    const juce::Rectangle<float> area (0.0f, 0.0f, w, h);
    g.fillRect ((beyondEdges ? area.expanded (1.0f) : area).getIntersection (g.getClipBounds().toFloat().expanded (1.0f)));
}

void WheelView::paintLanes (juce::Graphics& g, const Geometry& geo, const LaneLooks& looks, const juce::RectangleList<int>* onlyInk)
{
    // With onlyInk, the layer is being mended where it changed: an element is drawn when its
    // pixels reach into the mended area, in the same order as a whole paint.
    int drawn = 0;
    const auto wanted = [&] (int element) {
        const bool draw = onlyInk == nullptr || onlyInk->intersectsRectangle (layerInk[(size_t) element]);
        drawn += draw ? 1 : 0;
        return draw;
    };

    for (int i = 0; i < kPages; ++i)
        if (wanted (i))
            paintTab (g, geo, i, looks.tabs[(size_t) i]);
    for (int j = 0; j < kStepsPerPage; ++j)
        if (wanted (kPages + j))
            paintColumn (g, geo, j, looks.columns[(size_t) j]);

    const float t0 = geo.lanesTop, e = geo.edgeHeight;
    const float tops[kLanes] { t0, t0 + e + 2.0f, t0 + e + 13.0f, t0 + e + 26.0f };
    const float heights[kLanes] { e, 10.0f, 13.0f, 10.0f };
    for (int lane = 0; lane < kLanes; ++lane)
        if (wanted (kPages + kStepsPerPage + lane))
            drawLengthMarker (g, tops[lane], heights[lane], looks.markers[(size_t) lane].length, edgeLength + lane);

    if (onlyInk != nullptr)
        laneElementsRedrawn += drawn;
}

void WheelView::paintLaneLayer (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto geo = geometryFor (w, h);
    paintLaneBackground (g, w, h, false);
    paintLanes (g, geo, currentLooks (geo), nullptr);
}

void WheelView::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto& palette = currentPalette();
    const auto geo = geometryFor (w, h);
    const auto looks = currentLooks (geo);

    // The device pixels this paint reaches (a window's repaint), before the frame's shape cuts them.
    const auto deviceClip = deviceClipOf (g);
    auto framePlacement = ControlSprites::placementOf (g, getLocalBounds());
    if (framePlacement.has_value() && deviceClip.has_value() && ! deviceClip->isEmpty())
    {
        // The renderer fills the frame over the clip's bounds and stops a shape reaching past
        // their right side a 256th of a pixel short; the kept frame is drawn over the same
        // right side where the clip reaches past the view's (a window's clip never does).
        auto& device = framePlacement->device;
        const int right = deviceClip->getBounds().getRight();
        if (right > device.getRight() && right - device.getX() <= 4096)
            device.setRight (right);
    }
    const auto frameColour = palette.useDisplayTypeface ? palette[Palette::line].brighter (0.1f) : palette[Palette::line];
    updateFrameOutline (g.getInternalContext().getPhysicalPixelScaleFactor());
    paintInsideFrame (g, geo, looks, deviceClip);

    // The frame, cut by the same rounded shape. Kept, it holds that cut already and is blended
    // outside the clip.
    const auto frameInPlace = [this, w, h, frameColour] (juce::Graphics& target) {
        juce::Graphics::ScopedSaveState saved (target);
        juce::Path shape;
        shape.addRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
        target.reduceClipRegion (shape);
        target.setColour (frameColour);
        target.fillPath (frameOutline);
    };
    if (! framePlacement.has_value())
    {
        frameInPlace (g);
        return;
    }
    SpriteKey key;
    key << frameColour.getARGB() << frameOutlineSize << frameOutlineScale;
    auto sprite = frameSprites.get (*framePlacement, key, frameInPlace);
    if (frameSprites.size() > 1)
    {
        // Only the frame of the current size, scale, place and skin is kept.
        frameSprites.clear();
        sprite = frameSprites.get (*framePlacement, key, frameInPlace);
    }
    if (! ControlSprites::blend (g, *framePlacement, *sprite))
        frameInPlace (g);
}

void WheelView::updateFrameOutline (float pixelScale)
{
    // The outline is stroked once a size and scale, as the renderer would stroke it.
    if (frameOutlineSize == juce::Point<int> (getWidth(), getHeight()) && frameOutlineScale == pixelScale)
        return;
    const float w = (float) getWidth(), h = (float) getHeight();
    juce::Path frame;
    frame.addRoundedRectangle (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f), 4.0f);
    frameOutline.clear();
    juce::PathStrokeType (1.0f).createStrokedPath (frameOutline, frame, {}, pixelScale);
    frameOutlineSize = { getWidth(), getHeight() };
    frameOutlineScale = pixelScale;
}

bool WheelView::keepFrameShape (juce::Graphics& g)
{
    // The rounded shape's table of coverage is made once a size, device transform and right side
    // of the clip; the clip it gives is the one its path gives.
    const auto transform = deviceTransformOf (g);
    const auto clip = deviceClipOf (g);
    if (! transform.has_value() || ! clip.has_value() || clip->isEmpty())
        return false;
    const auto device = getLocalBounds().toFloat().transformedBy (*transform).getSmallestIntegerContainer();
    const int right = clip->getBounds().getRight();
    if (device.isEmpty() || right <= device.getX() || std::abs (device.getX()) > 100000 || std::abs (device.getY()) > 100000
        || right - device.getX() > 8192 || device.getHeight() > 8192)
        return false;
    const auto area = device.withRight (right);
    if (! frameShape.has_value() || ! (frameShapeTransform == *transform) || frameShapeArea != area
        || frameShapeSize != juce::Point<int> (getWidth(), getHeight()))
    {
        juce::Path shape;
        shape.addRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), 4.0f);
        frameShape.emplace (area, shape, *transform);
        frameShapeRuns = ShapeRuns::of (*frameShape);
        frameShapeTransform = *transform;
        frameShapeArea = area;
        frameShapeSize = { getWidth(), getHeight() };
    }
    return true;
}

void WheelView::paintInsideFrame (juce::Graphics& g, const Geometry& geo, const LaneLooks& looks,
                                  const std::optional<juce::RectangleList<int>>& deviceClip)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    juce::Graphics::ScopedSaveState saved (g);
    const bool shapeKept = keepFrameShape (g);
    const auto cutToShape = [&g, shapeKept, w, h, this] {
        if (shapeKept && reduceClipToDeviceShape (g, *frameShape))
            return;
        juce::Path clip;
        clip.addRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
        g.reduceClipRegion (clip);
    };

    // The picture paints its whole area opaquely (sky, ground), so the background is left out
    // under it; the margin keeps the rounded corners and the picture's border pixels, which the
    // picture covers only in part, as they were. The lanes lie below the picture's rows, so the
    // layer that holds them with the background goes down first, in one copy.
    refreshPane();
    const auto hidden = pane.area().reduced (5.0f).getSmallestIntegerContainer();
    const auto device = scaleAndOffsetOf (g);
    juce::RectangleList<int> mended;
    const bool layered = device.has_value() && updateLaneLayer (geo, { device->mat00, device->mat02, device->mat12 }, looks, mended);

    const auto layerToView = juce::AffineTransform::translation (-laneKey.phaseX, -laneKey.phaseY).scaled (1.0f / laneKey.scale);

    // What the screen shows of the layer: a due frame repaints only the lanes that changed since
    // the layer was last copied, so what a paint mended outside its clip is kept for the next.
    if (layered)
    {
        layerOrigin = { juce::roundToInt (device->mat02 - laneKey.phaseX), juce::roundToInt (device->mat12 - laneKey.phaseY) };
        unshownLayer.add (mended);
        unshownLayer.clipTo (laneImage.getBounds());
        if (deviceClip.has_value())
        {
            auto shown = *deviceClip;
            shown.offsetAll (-layerOrigin);
            unshownLayer.subtract (shown);
        }
    }
    else if (laneImage.isValid())
    {
        // The lanes are drawn in place: the layer no longer tells what the screen shows.
        unshownLayer = laneImage.getBounds();
    }
    // The layer goes down inside the shape from the shape's own runs, before the clip is cut to
    // it for the picture; the device pixels well inside the picture's are left to it.
    bool laid = false;
    if (layered && shapeKept)
    {
        const auto inside = hidden.toFloat().transformedBy (*device);
        const auto leftOut = juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (inside.getX()), (int) std::ceil (inside.getY()),
                                                                       (int) std::floor (inside.getRight()),
                                                                       (int) std::floor (inside.getBottom()));
        juce::Graphics::ScopedSaveState copying (g);
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        laid = blitOpaqueImageInShape (g, laneImage, layerToView, frameShapeRuns, hidden.isEmpty() ? juce::Rectangle<int>() : leftOut);
    }
    cutToShape();
    if (! laid)
    {
        juce::Graphics::ScopedSaveState background (g);
        if (! hidden.isEmpty())
            g.excludeClipRegion (hidden);
        if (layered)
        {
            g.setOpacity (1.0f);
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            if (! blitOpaqueImage (g, laneImage, layerToView))
                g.drawImageTransformed (laneImage, layerToView);
        }
        else
        {
            paintLaneBackground (g, w, h, false);
        }
    }

    // The picture.
    pane.paint (g);

    if (! layered)
        paintLanes (g, geo, looks, nullptr);
}
} // namespace zelk::tornavel::ui
