// What the surface paints behind its controls, its static layer cached.
#include "editor/SurfacePainter.h"

#include "editor/Controls.h"
#include "editor/EditorLayout.h"
#include "editor/Frame.h"
#include "editor/ModuleZones.h"
#include "ui/raster/DeviceBlit.h"
#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/EmbeddedFonts.h"
#include "ui/widgets/Skins.h"

#include <cmath>

namespace zelk::tornavel::editor
{
namespace
{
using zelk::tornavel::Palette;

constexpr float kTitleFontSize = 24.0f;
constexpr float kTitleGap = 0.45f; // of the display font's height, between the two title words
constexpr int kTitleBandBottom = 60; // below every glyph of the title, katakana included
constexpr int kStaticTilePixels = 64;  // the static layer is drawn in parts at most this wide and high

juce::Font sectionFont()
{
    juce::Font font (10.0f);
    font.setExtraKerningFactor (0.04f);
    return font;
}
} // namespace

SurfacePainter::SurfacePainter (const Controls& c, Frame& f, bool isStandalone) : controls (c), frame (f), standalone (isStandalone)
{
}

int SurfacePainter::titleWidth()
{
    const auto font = zelk::tornavel::displayFont (kTitleFontSize);
    return (int) (font.getStringWidthFloat ("ZELK") + kTitleGap * font.getHeight() + font.getStringWidthFloat ("TORNAVEL"));
}

//==============================================================================
void SurfacePainter::paint (juce::Graphics& g, bool padMode)
{
    // The step lanes paint over all of their bounds but the corners, on every frame: nothing
    // of the surface's own shows there, so none of it is painted there.
    const auto& wheel = controls.get<Control::wheel>();
    if (wheel.isVisible())
        for (const auto& r : wheelCover (wheel.getBounds()))
            g.excludeClipRegion (r);
    if (g.isClipEmpty())
        return;

    const int litMask = frame.litModules();
    const float pixelScale = juce::jmax (0.1f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const bool stale = ! cache.image.isValid() || cache.skin != zelk::tornavel::currentSkin
                       || std::abs (cache.pixelScale - pixelScale) > 1.0e-4f || cache.padMode != padMode
                       || cache.litMask != litMask || cache.engine != controls.engineShown(); // captions follow the engine
    if (stale)
    {
        const int w = (int) std::ceil (kDesignWidth * pixelScale), h = (int) std::ceil (kDesignHeight * pixelScale);
        // ARGB (opaque throughout) like the window's own image: the copy onto the window is then
        // a plain copy of rows rather than a conversion of every pixel.
        cache.image = juce::Image (juce::Image::ARGB, w, h, false);
        juce::Graphics layer (cache.image);
        // The surface may end inside the layer's last row or column (864 x 0.7 = 604.8 rows);
        // that pixel is copied whole onto the window, so it holds the surface's edge over the
        // window's background, as a paint straight onto the window would leave it.
        layer.fillAll (zelk::tornavel::currentPalette()[zelk::tornavel::Palette::background]);
        layer.addTransform (juce::AffineTransform::scale (pixelScale));
        paintStaticLayer (layer, litMask);
        cache.skin = zelk::tornavel::currentSkin;
        cache.pixelScale = pixelScale;
        cache.padMode = padMode;
        cache.litMask = litMask;
        cache.engine = controls.engineShown();
        ++cache.builds;
    }

    {
        juce::Graphics::ScopedSaveState state (g);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        // Copied row by row where its pixels meet the window's one to one (the usual case).
        if (! zelk::tornavel::ui::blitOpaqueImage (g, cache.image, juce::AffineTransform::scale (1.0f / pixelScale)))
            drawStaticLayerWithin (g, cache.image.getBounds(), pixelScale);
    }

    const auto& palette = zelk::tornavel::currentPalette();
    // The title lies left of the "<" key, within the top row.
    if (g.clipRegionIntersects ({ 0, 0, controls.get<Control::prevPresetButton>().getX(), kTitleBandBottom }))
        paintTitle (g);

    const auto& statusText = frame.statusText();
    if (statusText.isNotEmpty())
    {
        g.setFont (zelk::tornavel::letteringFont());
        g.setColour (palette[Palette::ink].withAlpha ((juce::uint8) 0xd9));
        g.drawFittedText (statusText, statusTextBounds(), juce::Justification::centred, 1, 0.7f);
    }

    const auto& hintText = frame.hint();
    if (hintText.isNotEmpty())
    {
        const auto zone = zoneBounds (glassZone);
        g.setFont (zelk::tornavel::letteringFont());
        g.setColour (palette[Palette::gold]);
        g.drawText (hintText, zone.getX() + 160, zone.getY() + 9, zone.getWidth() - 326, 14, juce::Justification::centredRight, true);
    }

    const float frenoHold = frame.engineDisplay().frenoHold;
    const auto freno = controls.get<Control::frenoButton>().getBounds();
    if (frenoHold > 0.02f && g.clipRegionIntersects (freno.expanded (6)))
    {
        g.setColour (palette[Palette::ink].withAlpha (zelk::tornavel::alphaByte (0.25f * frenoHold)));
        g.drawRoundedRectangle (freno.toFloat().expanded (3.0f), 5.0f, 2.0f);
    }
}

void SurfacePainter::drawStaticLayerWithin (juce::Graphics& g, juce::Rectangle<int> pixels, float pixelScale)
{
    // A frame's clip is a few small rectangles; one draw of the whole image would walk its mask
    // over every row of the surface. So the image is halved until a part misses the clip (and is
    // left out) or is small enough to draw.
    juce::Graphics::ScopedSaveState state (g);
    if (! g.reduceClipRegion ((pixels.toFloat() / pixelScale).getSmallestIntegerContainer()))
        return;
    if (pixels.getWidth() > kStaticTilePixels || pixels.getHeight() > kStaticTilePixels)
    {
        const auto halves = pixels.getWidth() >= pixels.getHeight()
                                ? std::make_pair (pixels.withWidth (pixels.getWidth() / 2), pixels.withTrimmedLeft (pixels.getWidth() / 2))
                                : std::make_pair (pixels.withHeight (pixels.getHeight() / 2), pixels.withTrimmedTop (pixels.getHeight() / 2));
        drawStaticLayerWithin (g, halves.first, pixelScale);
        drawStaticLayerWithin (g, halves.second, pixelScale);
        return;
    }
    g.drawImageTransformed (cache.image.getClippedImage (pixels),
                            juce::AffineTransform::translation ((float) pixels.getX(), (float) pixels.getY()).scaled (1.0f / pixelScale));
}

void SurfacePainter::paintStaticLayer (juce::Graphics& g, int litMask)
{
    const auto& palette = zelk::tornavel::currentPalette();
    const auto background = palette[Palette::background];
    const float width = (float) kDesignWidth, height = (float) kDesignHeight;

    g.setGradientFill (juce::ColourGradient::vertical (background.brighter (0.06f), 0.0f, background.darker (0.25f), height));
    g.fillRect (0.0f, 0.0f, width, height);

    // Dust: the same 140 specks on every paint.
    juce::Random random (2026);
    const auto ink = palette[Palette::ink];
    for (int i = 0; i < 140; ++i)
    {
        const float x = random.nextFloat() * width;
        const float y = random.nextFloat() * height;
        const float d = 0.6f + 1.3f * random.nextFloat();
        const float a = 0.03f + 0.05f * random.nextFloat();
        g.setColour (ink.withAlpha (zelk::tornavel::alphaByte (a)));
        g.fillEllipse (x, y, d, d);
    }

    // The preset well: from the "<" key to the ">" key, at the preset key's height.
    {
        const auto preset = controls.get<Control::presetButton>().getBounds();
        const auto well = juce::Rectangle<int>::leftTopRightBottom (preset.getX() - 26, preset.getY(), preset.getRight() + 26,
                                                                    preset.getBottom()).toFloat();
        g.setColour (palette[Palette::well]);
        g.fillRoundedRectangle (well, 3.0f);
        g.setColour (palette[Palette::line]);
        g.drawRoundedRectangle (well, 3.0f, 1.0f);
    }

    for (int z = 0; z < kNumModuleZones; ++z)
        zelk::tornavel::drawPanel (g, zoneBounds (z).toFloat(), utf8 (moduleZones()[(size_t) z].title), (litMask & (1 << z)) != 0);

    {
        const auto lfo = zoneBounds (lfoZone);
        const int top = lfo.getY() + 34, bottom = lfo.getBottom() - 12;
        if (bottom > top)
        {
            g.setColour (palette[Palette::shade]);
            for (int x : { lfo.getX() + 316, lfo.getX() + 628 })
                g.fillRect (x, top, 1, bottom - top);
        }
    }

    // Captions under the knobs and faders, then the small section texts in the same colour.
    g.setColour (zelk::tornavel::dimLabelColour());
    g.setFont (zelk::tornavel::letteringFont());
    for (const auto& [slider, caption] : controls.captions())
        if (slider->isVisible())
            g.drawText (caption, slider->getX() - 18, slider->getBottom(), slider->getWidth() + 36, 15, juce::Justification::centred, true);

    g.setFont (sectionFont());
    const auto& tempoKnob = controls.get<Control::tempoKnob>();
    const auto& directionBox = controls.get<Control::directionBox>();
    const auto& stoneBox = controls.get<Control::stoneBox>();
    const auto& ferryKnob = controls.get<Control::ferryKnob>();
    const auto& padXKnob = controls.get<Control::padXKnob>();
    if (standalone)
        g.drawText ("THE APP'S OWN CLOCK", tempoKnob.getRight() + 8, tempoKnob.getY() + 12, 120, 12, juce::Justification::centredLeft, false);
    g.drawText ("DIRECTION", directionBox.getX(), directionBox.getBottom() + 2, directionBox.getWidth(), 11, juce::Justification::centred, false);
    g.drawText ("STONE", stoneBox.getX(), stoneBox.getBottom() + 2, stoneBox.getWidth(), 11, juce::Justification::centred, false);
    if (ferryKnob.isVisible())
        g.drawText ("FROM A TO THE LAST SHORE", ferryKnob.getRight() + 16, controls.get<Control::tideShapeBox>().getY() + 6, 150, 12,
                    juce::Justification::centredLeft, false);
    else
        g.drawText (juce::String (juce::CharPointer_UTF8 ("PAD X  \xc2\xb7  PAD Y   RIGHT-CLICK: MIDI LEARN")), padXKnob.getX(),
                    padXKnob.getBottom() + 1, 240, 11, juce::Justification::centredLeft, false);
}

void SurfacePainter::paintTitle (juce::Graphics& g)
{
    const auto& palette = zelk::tornavel::currentPalette();
    const auto font = zelk::tornavel::displayFont (kTitleFontSize);
    g.setFont (font);
    g.setColour (palette[Palette::dim].brighter (0.2f));
    g.drawText ("ZELK", 24, 12, 120, 32, juce::Justification::centredLeft, true);

    // The product word dims while FRENO holds.
    g.setColour (palette[Palette::ink].interpolatedWith (palette[Palette::dim], 0.6f * frame.engineDisplay().frenoHold));
    const int x2 = (int) font.getStringWidthFloat ("ZELK") + (int) (kTitleGap * font.getHeight()) + 24;
    const double now = juce::Time::getMillisecondCounterHiRes();

    const auto& title = frame.titleReveal();
    if (title.slots.empty() || now >= title.endTime)
    {
        g.drawText (title.text, x2, 12, 260, 32, juce::Justification::centredLeft, false);
        return;
    }

    // Letter by letter: each slot owns a cell as wide as its own character.
    const auto kana = zelk::tornavel::kanaTypeface();
    const float baseline = (float) juce::roundToInt (28.0f + (font.getAscent() - font.getDescent()) / 2.0f);
    const auto clipRight = g.getClipBounds().getRight();
    float cellLeft = (float) x2;
    for (const auto& slot : title.slots)
    {
        const float cellWidth = font.getStringWidthFloat (juce::String::charToString ((juce::juce_wchar) slot.character));
        if (! slot.candidates.empty())
        {
            int shown = 0;
            if (now >= slot.startTime)
                shown = juce::jlimit (0, (int) slot.candidates.size() - 1, (int) std::floor ((now - slot.startTime) / 95.0));
            const auto glyph = (juce::juce_wchar) slot.candidates[(size_t) shown];
            // A katakana stands in its letter's cell no taller than the capitals, in either skin.
            auto glyphFont = font;
            if (glyph >= 0x30a0 && glyph <= 0x30ff && kana != nullptr)
                glyphFont = zelk::tornavel::ui::kanaFontWithin (font, glyph, cellWidth);
            const auto text = juce::String::charToString (glyph);
            const int x = juce::roundToInt (cellLeft + (cellWidth - glyphFont.getStringWidthFloat (text)) / 2.0f);
            if (x <= clipRight)
            {
                g.setFont (glyphFont);
                g.drawSingleLineText (text, x, (int) baseline);
            }
        }
        cellLeft += cellWidth;
    }
}
} // namespace zelk::tornavel::editor
