/*
 * Paints small line icons, laid out in a 14-unit box, for two kinds of button. IconKey works out
 * its ink and backing from the button state and the current palette, then goes through the look
 * and feel's sprite store, or paints directly under another look and feel. Glyphs are drawn in
 * whatever colour the context already holds, so that must be set first.
 */
#include "ui/widgets/IconKey.h"

#include "ui/widgets/LookAndFeel.h"
#include "ui/widgets/Skins.h"

#include <cmath>

namespace zelk::tornavel::ui
{
namespace
{
// The glyph offsets below are written for a side of 14 (the centre is a plain 7), so changing this
// alone does not scale the icons.
constexpr float kBox = 14.0f;
constexpr float kPi = juce::MathConstants<float>::pi;

// Angles clockwise from twelve o'clock.
juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    // y grows downwards, hence the minus: angle 0 lands above the centre, pi / 2 to its right.
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

void dot (juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
}

void stroke (juce::Graphics& g, const juce::Path& path, float width, bool rounded)
{
    g.strokePath (path, juce::PathStrokeType (width, rounded ? juce::PathStrokeType::curved : juce::PathStrokeType::mitered,
                                              rounded ? juce::PathStrokeType::rounded : juce::PathStrokeType::butt));
}

// The arc of the ellipse centred at `centre` from angle `from` to `to`; returns its end point.
juce::Point<float> arc (juce::Graphics& g, juce::Point<float> centre, float from, float to)
{
    juce::Path path;
    path.addCentredArc (centre.x, centre.y, 5.5f, 5.0f, 0.0f, from, to, true);
    stroke (g, path, 1.4f, true);
    // Uses the same radii as the path above; if they differ, the arrowheads of undo and redo come
    // away from their arcs.
    return { centre.x + 5.5f * std::sin (to), centre.y - 5.0f * std::cos (to) };
}

void triangle (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
{
    juce::Path path;
    path.addTriangle (a, b, c);
    g.fillPath (path);
}

juce::Point<float> glyphCorner (const juce::Component& c)
{
    return { ((float) c.getWidth() - kBox) / 2.0f, ((float) c.getHeight() - kBox) / 2.0f };
}
} // namespace

IconKey::IconKey (const juce::String& keyName, int glyphNumber)
    : juce::Button (keyName), glyph (glyphNumber)
{
    setTooltip (keyName);
}

void IconKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& p = currentPalette();
    const float w = (float) getWidth(), h = (float) getHeight();
    const bool filled = down || getToggleState();
    // The first match wins: disabled beats toggled, toggled beats hover. A disabled key that is on
    // keeps its backing but takes the faint ink.
    const auto ink = ! isEnabled()      ? p[Palette::dim].withAlpha ((juce::uint8) 0x59)
                     : getToggleState() ? p[Palette::cool]
                     : highlighted      ? p[Palette::ink]
                                        : p[Palette::dim];
    const auto corner = glyphCorner (*this);

    // Captures locals by reference, so it must not outlive this call.
    const auto paint = [&] (juce::Graphics& target) {
        if (filled)
        {
            const juce::Rectangle<float> r (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f));
            if (p.useDisplayTypeface)
            {
                target.setColour (p[Palette::cool].withAlpha ((juce::uint8) 0x24));
                target.fillRoundedRectangle (r, 3.0f);
            }
            else
            {
                target.setColour (p[Palette::cool].withAlpha ((juce::uint8) 0x33));
                // The rectangle is 2 lower than the key, so this radius exceeds half its height
                // and the ends come out fully round.
                target.fillRoundedRectangle (r, h / 2.0f);
            }
        }
        target.setColour (ink);
        drawGlyph (target, glyph, corner);
    };

    // The window's look and feel keeps the key's look as an image.
    if (auto* look = dynamic_cast<zelk::tornavel::LookAndFeel*> (&getLookAndFeel()))
    {
        SpriteKey key;
        // Whatever changes the picture must be in the key, or an image of another state could be
        // shown. Hover and press need no entry of their own: they act only through the ink and the
        // filled flag.
        key << 'i' << &p << glyph << getWidth() << getHeight() << filled << ink.getARGB() << corner;
        look->controlSprites().draw (g, getLocalBounds(), key, paint);
        return;
    }
    paint (g);
}

void IconKey::drawGlyph (juce::Graphics& g, int glyph, juce::Point<float> o)
{
    const juce::Point<float> c (o.x + 7.0f, o.y + 7.0f);
    switch (glyph)
    {
        case random:
        {
            g.drawRoundedRectangle (o.x, o.y, kBox, kBox, 2.5f, 1.3f);
            for (auto [dx, dy] : { std::pair { 3.92f, 3.92f }, { 10.08f, 3.92f }, { 7.0f, 7.0f }, { 3.92f, 10.08f }, { 10.08f, 10.08f } })
                dot (g, { o.x + dx, o.y + dy }, 2.4f);
            break;
        }
        case undo:
        {
            // Runs anticlockwise over the top and ends near (1.8, 10.1) from the corner; the
            // arrowhead then reaches about 1.6 past the box's left edge.
            const auto end = arc (g, { o.x + 7.0f, o.y + 8.5f }, 1.2f, -1.9f);
            triangle (g, { end.x - 3.2f, end.y - 2.6f }, { end.x + 1.2f, end.y + 1.4f }, { end.x - 3.4f, end.y + 2.4f });
            break;
        }
        case redo:
        {
            // The mirror image of undo: angles and x offsets change sign, y offsets stay.
            const auto end = arc (g, { o.x + 7.0f, o.y + 8.5f }, -1.2f, 1.9f);
            triangle (g, { end.x + 3.2f, end.y - 2.6f }, { end.x - 1.2f, end.y + 1.4f }, { end.x + 3.4f, end.y + 2.4f });
            break;
        }
        case history:
        {
            g.drawEllipse (o.x, o.y, kBox, kBox, 1.3f);
            g.drawLine (c.x, c.y, c.x, o.y + 3.0f, 1.3f);
            g.drawLine (c.x, c.y, c.x + 3.5f, c.y + 1.5f, 1.3f);
            break;
        }
        case reset:
        {
            g.drawEllipse (o.x + 2.0f, o.y + 2.0f, 10.0f, 10.0f, 1.3f);
            const auto tip = polar (c, 4.0f, -2.4f);
            g.drawLine (c.x, c.y, tip.x, tip.y, 1.4f);
            // Same angle as the hand, at the lower left; radius 7.4 puts the dot clear of the
            // ring, whose radius is 5.
            dot (g, polar (c, 7.4f, -2.4f), 2.2f);
            break;
        }
        case midi:
        {
            g.drawEllipse (o.x, o.y, kBox, kBox, 1.3f);
            // Spread evenly about the bottom, 1.1 radians apart, which leaves a wider gap at the
            // top for the bar.
            for (float a : { kPi - 2.2f, kPi - 1.1f, kPi, kPi + 1.1f, kPi + 2.2f })
                dot (g, polar (c, 4.0f, a), 2.2f);
            g.fillRect (c.x - 1.3f, o.y + 0.6f, 2.6f, 2.0f);
            break;
        }
        case wave:
        {
            juce::Path path;
            for (int i = 0; i <= 28; ++i)
            {
                const float s = (float) i / 28.0f;
                // Two and a half cycles that fade to nothing at the right edge: at s = 0.1 the
                // height is 5 x 0.81 x 1 = 4.05 above the middle.
                const juce::Point<float> point (o.x + kBox * s, c.y - 5.0f * (1.0f - s) * (1.0f - s) * std::sin (5.0f * kPi * s));
                if (i == 0)
                    path.startNewSubPath (point);
                else
                    path.lineTo (point);
            }
            stroke (g, path, 1.3f, true);
            break;
        }
        case pad:
        {
            g.drawRoundedRectangle (o.x + 0.5f, o.y + 0.5f, 13.0f, 13.0f, 2.0f, 1.3f);
            g.drawLine (o.x + 2.0f, o.y + 5.04f, o.x + 12.0f, o.y + 5.04f, 0.7f);
            g.drawLine (o.x + 9.24f, o.y + 2.0f, o.x + 9.24f, o.y + 12.0f, 0.7f);
            // Sits where the two lines cross, so all three must move together.
            dot (g, { o.x + 9.24f, o.y + 5.04f }, 4.0f);
            break;
        }
        // An unknown number draws no icon, though the key still gets its backing.
        default:
            break;
    }
}

SkinButton::SkinButton() : juce::Button ("SKIN") {}

void SkinButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto& p = currentPalette();
    const auto o = glyphCorner (*this);
    g.setColour (highlighted ? p[Palette::ink] : p[Palette::dim]);
    g.drawEllipse (o.x, o.y, kBox, kBox, 1.3f);
    juce::Path half;
    // Zero to pi clockwise from the top fills the right half of the ring.
    half.addPieSegment (o.x, o.y, kBox, kBox, 0.0f, kPi, 0.0f);
    g.fillPath (half);
}
} // namespace zelk::tornavel::ui
