// The lanes' layer: an image in device pixels kept between paints, drawn whole for a new size,
// scale, skin or character and mended only where a tab, a column or a length bracket looks
// different; and the repaint of a due animation frame that it makes possible.
#include "ui/views/WheelView.h"

#include "model/ParamTable.h"
#include "ui/views/WheelLanes.h"
#include "ui/widgets/ControlSprites.h"
#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/Skins.h"

#include <algorithm>
#include <cmath>

namespace zelk::tornavel::ui
{
namespace
{
using namespace wheelLanes;

// The fraction of a device pixel by which an origin misses the grid, in the 256ths the renderer
// resolves, in [0, 1).
float phaseOf (float origin)
{
    const float phase = std::round ((origin - std::floor (origin)) * 256.0f) / 256.0f;
    return phase >= 1.0f ? 0.0f : phase;
}

constexpr int kMaxLayerPixels = 8192;
} // namespace

bool WheelView::TabLook::operator== (const TabLook& o) const
{
    return shown == o.shown && hovered == o.hovered && held == o.held && withinLongest == o.withinLongest
           && playing == o.playing && withinLength == o.withinLength && edges == o.edges;
}

bool WheelView::ColumnLook::operator== (const ColumnLook& o) const
{
    return step == o.step && shape == o.shape && strikes == o.strikes && edge == o.edge && bite == o.bite && pulse == o.pulse
           && within == o.within && playing == o.playing && ghost == o.ghost && hovered == o.hovered && vowelMark == o.vowelMark;
}

bool WheelView::MarkerLook::operator== (const MarkerLook& o) const
{
    return length == o.length && page == o.page && hovered == o.hovered;
}

bool WheelView::LayerKey::operator== (const LayerKey& o) const
{
    return colours == o.colours && displayTypeface == o.displayTypeface && glass == o.glass && width == o.width
           && height == o.height && scale == o.scale && phaseX == o.phaseX && phaseY == o.phaseY && lookAndFeel == o.lookAndFeel;
}

WheelView::LaneLooks WheelView::currentLooks (const Geometry&) const
{
    const auto& d = lastSnapshot;
    const bool heard = heardIsCurrent (services);
    const auto shown = [this, heard] (int index) {
        return heard ? services.heardValue (index) : rawValue (index);
    };
    LaneLooks looks;

    const int longest = *std::max_element (std::begin (d.laneLength), std::end (d.laneLength));
    for (int i = 0; i < kPages; ++i)
    {
        auto& tab = looks.tabs[(size_t) i];
        const int first = kStepsPerPage * i;
        tab.shown = i == page;
        tab.hovered = hoverZone == pageTab && hoverStep == i;
        tab.held = tab.shown && ! followPage;
        tab.withinLongest = first < longest;
        tab.playing = d.running != 0 && d.lanePos[0] >= first && d.lanePos[0] < first + kStepsPerPage ? d.lanePos[0] - first : -1;
        tab.withinLength = juce::jlimit (0, kStepsPerPage, d.laneLength[0] - first);
        for (int j = 0; j < kStepsPerPage; ++j)
            tab.edges[(size_t) j] = shown (idx::edgeStep0 + first + j);
    }

    const bool glass = glassShown();
    const bool voice = shown (idx::voiceOn) >= 0.5f;
    for (int j = 0; j < kStepsPerPage; ++j)
    {
        auto& column = looks.columns[(size_t) j];
        const int s = kStepsPerPage * page + j;
        column.step = s;
        column.edge = shown (idx::edgeStep0 + s);
        column.bite = shown (idx::biteStep0 + s);
        column.shape = (int) shown (idx::shapeStep0 + s);
        column.strikes = juce::jlimit (1, 4, (int) shown (idx::strikesStep0 + s));
        for (int lane = 0; lane < kLanes; ++lane)
        {
            column.within[(size_t) lane] = s < d.laneLength[lane];
            column.playing[(size_t) lane] = column.within[(size_t) lane] && s == d.lanePos[lane];
        }
        column.ghost = d.voice2.inUse == 1 && s == d.lagPos[0];
        column.hovered = hoverStep == s && (hoverZone == edgeLane || hoverZone == biteLane);
        // In STILL the playing shard shows without its flash: the lanes follow the music, step
        // by step, with no fade to redraw on every tick between the steps.
        const float pulseFlash = animaRate() == 2 ? 0.0f : flash;
        column.pulse = column.playing[0] ? 0.55f + 0.45f * pulseFlash : 0.0f;
        column.vowelMark = glass && column.within[2] && column.shape >= 5 && column.shape <= 9 && voice;
    }

    for (int lane = 0; lane < kLanes; ++lane)
        looks.markers[(size_t) lane] = { d.laneLength[lane], page, hoverZone == edgeLength + lane };
    return looks;
}

juce::Rectangle<float> WheelView::inkOf (int element, const Geometry& geo, const LaneLooks& looks) const
{
    // The area an element may touch. The renderer's anti-aliasing never reaches past the
    // geometry, so the bounds of what is drawn are enough; texts get a unit for a glyph's
    // overhang.
    if (element < kPages)
        return geo.tab (element).expanded (1.5f);

    if (element < kPages + kStepsPerPage)
    {
        const int j = element - kPages;
        const auto& look = looks.columns[(size_t) j];
        auto flashless = look;
        flashless.pulse = 0.0f;
        auto& known = columnInk[(size_t) j];
        if (known.has_value() && known->first == flashless)
            return known->second;
        const float c = geo.column, t0 = geo.lanesTop, e0 = geo.edgeHeight, bottom = t0 + e0;
        const float x = kLeft + (float) j * c, centre = x + c / 2.0f;
        const float top = bottom - (0.92f * look.edge + 0.08f) * e0;

        // The shard with its outline: the stroke's own bounds hold the mitres, the curve's control
        // points grown by half the width hold a curve flattened finer on the device.
        float apexX = 0.0f;
        const auto shard = shardPath (geo, j, look, apexX);
        const float stroke = std::max (look.playing[0] ? 1.3f : 0.8f, look.vowelMark ? 1.0f : 0.0f);
        juce::Path stroked;
        juce::PathStrokeType (stroke, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (stroked, shard);
        auto ink = stroked.getBounds().getUnion (shard.getBounds().expanded (stroke / 2.0f)).expanded (0.25f);

        const auto text = [&ink, centre] (const juce::Font& font, const juce::String& label, juce::Rectangle<float> box) {
            const float width = font.getStringWidthFloat (label) + 2.0f;
            const float height = std::max (box.getHeight(), font.getHeight()) + 2.0f;
            ink = ink.getUnion ({ centre - width / 2.0f, box.getCentreY() - height / 2.0f, width, height });
        };
        if (look.vowelMark)
            text (displayFont (9.0f), shapeLabel (look.shape, true), { x, bottom - 15.0f, c, 12.0f });
        if (look.ghost)
            ink = ink.getUnion (juce::Rectangle<float>::leftTopRightBottom (std::min (x + 2.0f, x + c - 2.0f), top - 3.6f,
                                                                            std::max (x + 2.0f, x + c - 2.0f), top - 2.4f));
        ink = ink.getUnion ({ x + 0.3f * c, bottom + 12.0f - std::max (1.0f, 10.0f * look.bite), 0.4f * c, std::max (1.0f, 10.0f * look.bite) });
        const bool vowel = look.shape >= 5 && look.shape <= 9;
        text (vowel ? displayFont (10.0f) : smallLetteringFont(), shapeLabel (look.shape, glassShown()), { x, bottom + 13.0f, c, 13.0f });
        const float dots = 4.0f * (float) look.strikes - 1.6f;
        ink = ink.getUnion ({ centre - dots / 2.0f, bottom + 29.8f, dots, 2.4f });
        known.emplace (flashless, ink);
        return ink;
    }

    const int lane = element - kPages - kStepsPerPage;
    const auto& marker = looks.markers[(size_t) lane];
    if (! (kStepsPerPage * marker.page < marker.length && marker.length <= kStepsPerPage * marker.page + kStepsPerPage))
        return {};
    const float x = kLeft + (float) (marker.length - kStepsPerPage * marker.page) * geo.column;
    const auto band = geo.lanes[lane];
    return juce::Rectangle<float>::leftTopRightBottom (x - 3.0f, band.getY(), x + 0.75f, band.getBottom()).expanded (0.25f);
}

juce::Rectangle<int> WheelView::layerPixels (juce::Rectangle<float> area) const
{
    if (area.isEmpty() || ! laneImage.isValid())
        return {};
    const float s = laneKey.scale;
    const auto pixel = [] (float v) { return (int) juce::jlimit (-1.0e6f, 1.0e6f, v); };
    const int left = pixel (std::floor (s * area.getX() + laneKey.phaseX));
    const int top = pixel (std::floor (s * area.getY() + laneKey.phaseY));
    const int right = pixel (std::ceil (s * area.getRight() + laneKey.phaseX));
    const int bottom = pixel (std::ceil (s * area.getBottom() + laneKey.phaseY));
    return juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom).getIntersection (laneImage.getBounds());
}

WheelView::LayerKey WheelView::layerKeyFor (const DevicePlacement& placement) const
{
    const auto& palette = currentPalette();
    LayerKey key;
    key.colours = palette.colours;
    key.displayTypeface = palette.useDisplayTypeface;
    key.glass = glassShown();
    key.width = getWidth();
    key.height = getHeight();
    key.scale = placement.scale;
    key.phaseX = phaseOf (placement.originX);
    key.phaseY = phaseOf (placement.originY);
    key.lookAndFeel = &juce::LookAndFeel::getDefaultLookAndFeel(); // whose typefaces the fonts resolve to
    return key;
}

bool WheelView::sameLayerElement (const LaneLooks& a, const LaneLooks& b, int element)
{
    if (element < kPages)
        return a.tabs[(size_t) element] == b.tabs[(size_t) element];
    if (element < kPages + kStepsPerPage)
        return a.columns[(size_t) (element - kPages)] == b.columns[(size_t) (element - kPages)];
    return a.markers[(size_t) (element - kPages - kStepsPerPage)] == b.markers[(size_t) (element - kPages - kStepsPerPage)];
}

bool WheelView::updateLaneLayer (const Geometry& geo, const DevicePlacement& placement, const LaneLooks& looks,
                                 juce::RectangleList<int>& mended)
{
    const auto key = layerKeyFor (placement);

    const float w = (float) key.width, h = (float) key.height, s = key.scale;
    const int pixelsWide = (int) std::ceil (s * w + key.phaseX), pixelsHigh = (int) std::ceil (s * h + key.phaseY);
    if (pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > kMaxLayerPixels || pixelsHigh > kMaxLayerPixels)
        return false;
    const auto toLayer = juce::AffineTransform::scale (s).translated (key.phaseX, key.phaseY);

    if (! (key == laneKey) || ! laneImage.isValid())
    {
        // Opaque throughout (the background fills it whole), and of the window's own pixel format,
        // so it goes onto the window as a plain copy.
        laneImage = juce::Image (juce::Image::ARGB, pixelsWide, pixelsHigh, true);
        laneKey = key;
        keptColumns.clear();
        keptColumnBytes = 0;
        columnInk = {};
        {
            juce::Graphics layer (laneImage);
            layer.addTransform (toLayer);
            paintLaneBackground (layer, w, h, true);
            // The background is one colour a pixel row (a vertical gradient over whole pixels):
            // mending restores it from these rows instead of filling the gradient again.
            backgroundRows.resize ((size_t) pixelsHigh);
            const juce::Image::BitmapData pixels (laneImage, 0, 0, 1, pixelsHigh, juce::Image::BitmapData::readOnly);
            for (int y = 0; y < pixelsHigh; ++y)
                backgroundRows[(size_t) y] = *reinterpret_cast<const juce::PixelARGB*> (pixels.getLinePointer (y));
            paintLanes (layer, geo, looks, nullptr);
        }
        layerLooks = looks;
        for (int element = 0; element < kLayerElements; ++element)
            layerInk[(size_t) element] = layerPixels (inkOf (element, geo, looks));
        ++laneLayerBuilds;
        mended = laneImage.getBounds();
        return true;
    }

    // Mend the layer where an element's look changed: its old and new pixels.
    const auto before = layerInk;
    std::array<bool, kLayerElements> differs {};
    juce::RectangleList<int> changed;
    for (int element = 0; element < kLayerElements; ++element)
    {
        if (sameLayerElement (looks, layerLooks, element))
            continue;
        differs[(size_t) element] = true;
        changed.add (before[(size_t) element]);
        layerInk[(size_t) element] = layerPixels (inkOf (element, geo, looks));
        changed.add (layerInk[(size_t) element]);
    }
    layerLooks = looks;
    changed.clipTo (laneImage.getBounds());
    mended = changed;
    if (changed.isEmpty())
        return true;

    // A column whose old and new pixels no other element reaches holds nothing but the background
    // and itself there: it is mended on its own, from its kept pixels when it has looked so
    // before. Everything else is drawn again where it changed, in paint order.
    juce::RectangleList<int> drawn;
    const auto reachedByOthers = [this, &before] (int element, juce::Rectangle<int> area) {
        for (int other = 0; other < kLayerElements; ++other)
            if (other != element && (area.intersects (before[(size_t) other]) || area.intersects (layerInk[(size_t) other])))
                return true;
        return false;
    };
    for (int element = 0; element < kLayerElements; ++element)
    {
        if (! differs[(size_t) element])
            continue;
        const auto area = before[(size_t) element].getUnion (layerInk[(size_t) element]).getIntersection (laneImage.getBounds());
        const int column = element - kPages;
        if (column >= 0 && column < kStepsPerPage && ! area.isEmpty() && ! reachedByOthers (element, area))
        {
            if (mendColumnAlone (column, area, geo, toLayer, looks.columns[(size_t) column]))
                continue;
        }
        drawn.add (before[(size_t) element]);
        drawn.add (layerInk[(size_t) element]);
    }
    drawn.clipTo (laneImage.getBounds());
    if (! drawn.isEmpty())
    {
        for (const auto& area : drawn)
            fillLayerBackground (area);
        juce::Graphics layer (laneImage);
        layer.reduceClipRegion (drawn);
        layer.addTransform (toLayer);
        paintLanes (layer, geo, looks, &drawn);
    }
    ++laneLayerUpdates;
    return true;
}

void WheelView::fillLayerBackground (juce::Rectangle<int> area)
{
    const juce::Image::BitmapData pixels (laneImage, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < area.getHeight(); ++y)
    {
        auto* line = pixels.getLinePointer (y);
        const auto colour = backgroundRows[(size_t) (area.getY() + y)];
        for (int x = 0; x < area.getWidth(); ++x)
            *reinterpret_cast<juce::PixelARGB*> (line + x * pixels.pixelStride) = colour;
    }
}

bool WheelView::mendColumnAlone (int column, juce::Rectangle<int> area, const Geometry& geo, const juce::AffineTransform& toLayer,
                                 const ColumnLook& look)
{
    // The look as drawn: the flash counts only through the shades it gives.
    const auto shades = shadesOf (look);
    auto drawnLook = look;
    drawnLook.pulse = 0.0f;
    SpriteKey key;
    key << column << drawnLook.step << drawnLook.shape << drawnLook.strikes << drawnLook.edge << drawnLook.bite << drawnLook.within
        << drawnLook.playing << drawnLook.ghost << drawnLook.hovered << drawnLook.vowelMark << shades.fill << shades.outline
        << shades.vowel;

    const auto ink = layerInk[(size_t) kPages + (size_t) column].getIntersection (laneImage.getBounds());
    const auto copy = [this] (juce::Rectangle<int> where, juce::PixelARGB* kept, bool intoLayer) {
        const juce::Image::BitmapData pixels (laneImage, where.getX(), where.getY(), where.getWidth(), where.getHeight(),
                                              intoLayer ? juce::Image::BitmapData::writeOnly : juce::Image::BitmapData::readOnly);
        for (int y = 0; y < where.getHeight(); ++y)
        {
            auto* line = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
            auto* row = kept + (size_t) y * (size_t) where.getWidth();
            if (intoLayer)
                std::copy (row, row + where.getWidth(), line);
            else
                std::copy (line, line + where.getWidth(), row);
        }
    };
    if (laneImage.getFormat() != juce::Image::ARGB)
        return false;

    fillLayerBackground (area);
    ++laneElementsRedrawn;
    if (const auto found = keptColumns.find (key.bytes); found != keptColumns.end() && found->second.area == ink)
    {
        found->second.lastUse = ++keptColumnUses;
        if (! ink.isEmpty())
            copy (ink, found->second.pixels.data(), true);
        ++laneColumnsCopied;
        return true;
    }

    {
        juce::Graphics layer (laneImage);
        layer.reduceClipRegion (area);
        layer.addTransform (toLayer);
        paintColumn (layer, geo, column, look);
    }

    // Kept up to a few megabytes, the least recently used going first.
    constexpr size_t kKeptBytes = 6u << 20;
    const size_t bytes = (size_t) ink.getWidth() * (size_t) ink.getHeight() * sizeof (juce::PixelARGB);
    if (bytes > kKeptBytes / 8)
        return true;
    while (keptColumnBytes + bytes > kKeptBytes && ! keptColumns.empty())
    {
        auto oldest = keptColumns.begin();
        for (auto it = keptColumns.begin(); it != keptColumns.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse)
                oldest = it;
        keptColumnBytes -= oldest->second.pixels.size() * sizeof (juce::PixelARGB);
        keptColumns.erase (oldest);
    }
    auto& kept = keptColumns[std::move (key.bytes)];
    keptColumnBytes -= kept.pixels.size() * sizeof (juce::PixelARGB);
    kept.area = ink;
    kept.pixels.resize ((size_t) ink.getWidth() * (size_t) ink.getHeight());
    kept.lastUse = ++keptColumnUses;
    keptColumnBytes += bytes;
    if (! ink.isEmpty())
        copy (ink, kept.pixels.data(), false);
    return true;
}

juce::Rectangle<int> WheelView::viewAreaOf (juce::Rectangle<int> layerArea) const
{
    // Layer pixel p covers the view's units from (p - phase) / scale to (p + 1 - phase) / scale;
    // rounded outward, the repaint covers every device pixel of the area.
    const double s = laneKey.scale;
    if (layerArea.isEmpty() || ! (s > 0.0))
        return {};
    const auto unit = [s] (int pixel, float phase) { return ((double) pixel - (double) phase) / s; };
    const auto whole = [] (double v) { return (int) juce::jlimit (-1.0e6, 1.0e6, v); };
    return juce::Rectangle<int>::leftTopRightBottom (whole (std::floor (unit (layerArea.getX(), laneKey.phaseX))),
                                                     whole (std::floor (unit (layerArea.getY(), laneKey.phaseY))),
                                                     whole (std::ceil (unit (layerArea.getRight(), laneKey.phaseX))),
                                                     whole (std::ceil (unit (layerArea.getBottom(), laneKey.phaseY))));
}

void WheelView::repaintAnimated()
{
    repaintChangedLanes (true);
}

void WheelView::repaintChangedLanes (bool withPicture)
{
    const auto geo = geometryFor ((float) getWidth(), (float) getHeight());

    // The layer tells what the lanes show only for the skin, character and size it was drawn in;
    // before the first paint, or after a change of those, the whole view is due.
    auto key = layerKeyFor ({ laneKey.scale, 0.0f, 0.0f });
    key.phaseX = laneKey.phaseX;
    key.phaseY = laneKey.phaseY;
    if (! laneImage.isValid() || ! (key == laneKey))
    {
        repaint();
        return;
    }

    // The picture changes every frame. Of the lanes, only the elements whose look differs from
    // the one the layer was last painted with, where they were and where they will be, and what
    // an earlier paint mended without showing.
    const auto looks = currentLooks (geo);
    juce::RectangleList<int> lanes (unshownLayer);
    for (int element = 0; element < kLayerElements; ++element)
    {
        if (sameLayerElement (looks, layerLooks, element))
            continue;
        lanes.add (layerInk[(size_t) element]);
        lanes.add (layerPixels (inkOf (element, geo, looks)));
    }

    // The picture's paint is clipped to its area in whole units; the device pixels on its edges,
    // which it covers only in part, are inside that area's repaint and are composed whole again.
    juce::RectangleList<int> asked;
    if (withPicture)
        asked.add (geo.paneArea.getSmallestIntegerContainer());
    for (const auto& area : lanes)
        asked.add (viewAreaOf (area));
    asked.clipTo (getLocalBounds());
    asked.consolidate();
    for (const auto& area : asked)
        repaint (area);
}
} // namespace zelk::tornavel::ui
