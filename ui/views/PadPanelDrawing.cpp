// The pad panel's painting: frame, legend, the pad with its grid, trail, DRIVE path, corner
// lines or crosshair and dials, the value line, the dot and the PAD OFF veil.
#include "pad/DrivePaths.h"
#include "ui/views/PadPanel.h"

#include <cmath>

namespace zelk::pad
{
namespace
{
constexpr float kCornerRadius = 3.0f;
constexpr float kTrailDiameter = 5.0f;
constexpr int kDrivePathPoints = 97;

// A fraction as an alpha byte: clamped to 0..1 and taken to the nearest 1/255.
juce::Colour withFraction (juce::Colour c, double alpha)
{
    return c.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0, 1.0, alpha) * 255.0));
}

juce::Colour withByte (juce::Colour c, int alpha)
{
    return c.withAlpha ((juce::uint8) alpha);
}
} // namespace

juce::String Panel::legend()
{
    // The legend names Ctrl, the key that moves Z on the common Linux desktops (Alt does too
    // where the desktop leaves Alt+drag to the program).
    return "DRAG X / Y   CTRL-DRAG Z   SHIFT-DRAG W   RIGHT-CLICK: MIDI LEARN";
}

void Panel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    // 1-2. Background and frame, on every paint: the timer's repaint of the pad reaches 4 px
    // beyond it, into the frame's fill, and must show there what a whole paint shows.
    g.setColour (withByte (style.background, 0xf5));
    g.fillRoundedRectangle (bounds, kCornerRadius);
    if (style.drawFrame)
    {
        style.drawFrame (g, bounds, style.title);
    }
    else
    {
        g.setColour (style.line);
        g.drawRoundedRectangle (bounds.reduced (0.5f), kCornerRadius, 1.0f);
        g.setColour (style.text);
        g.setFont (font (14.0f));
        g.drawText (style.title, juce::Rectangle<int> (14, 12, 200, 24), juce::Justification::centredLeft, false);
    }

    // 3. Legend, and 4. the DRIVE size above its slider: both lie outside the timer's repaints.
    g.setColour (style.dimText);
    const juce::Rectangle<int> legendArea (64, 12, juce::jmax (0, getWidth() - 150), 24);
    if (g.clipRegionIntersects (legendArea))
    {
        g.setFont (font (11.0f));
        const auto templateName = engine.templateName();
        g.drawText ((templateName.isNotEmpty() ? templateName + "   " : juce::String()) + legend(), legendArea,
                    juce::Justification::centredLeft, true);
    }
    const auto slider = sizeSlider.getBounds();
    const juce::Rectangle<int> sizeArea (slider.getX(), slider.getY() - 16, slider.getWidth(), 14);
    if (g.clipRegionIntersects (sizeArea))
    {
        g.setFont (font (11.0f));
        g.drawText ("SIZE  " + juce::String (juce::roundToInt (engine.driveSize() * 100.0f)) + "%", sizeArea,
                    juce::Justification::centredLeft, true);
    }

    paintPad (g);
}

void Panel::paintPad (juce::Graphics& g) const
{
    const auto pad = padBounds.toFloat();
    const auto inner = innerArea();

    // 5. The pad and its grid.
    g.setColour (style.well);
    g.fillRoundedRectangle (pad, kCornerRadius);
    g.setColour (style.line);
    g.drawRoundedRectangle (pad.getX() + 0.5f, pad.getY() + 0.5f, juce::jmax (0.0f, pad.getWidth() - 1.0f),
                            juce::jmax (0.0f, pad.getHeight() - 1.0f), kCornerRadius, 1.0f);
    g.setColour (withByte (style.line, 0x80));
    for (float f : { 0.25f, 0.5f, 0.75f })
    {
        g.fillRect (std::floor (inner.getX() + f * inner.getWidth()), inner.getY(), 1.0f, inner.getHeight());
        g.fillRect (inner.getX(), std::floor (inner.getY() + f * inner.getHeight()), inner.getWidth(), 1.0f);
    }

    // 6. The trail.
    for (const auto& point : trail)
    {
        if (point.age >= 1.0f)
            continue;
        g.setColour (withFraction (style.accent, (1.0 - point.age) * 0.35));
        const auto at = padPoint (point.x, point.y);
        g.fillEllipse (juce::Rectangle<float> (kTrailDiameter, kTrailDiameter).withCentre (at));
    }

    // 7. The DRIVE path (DRIFT wanders, so its circle stands for it).
    if (engine.isDriveOn())
    {
        const auto centre = engine.driveCentre();
        const double size = engine.driveSize();
        const int shape = engine.driveShape() == drift ? circle : engine.driveShape();
        juce::Path path;
        for (int i = 0; i < kDrivePathPoints; ++i)
        {
            const auto offset = driveOffset (shape, i / (double) (kDrivePathPoints - 1));
            const auto at = padPoint ((float) juce::jlimit (0.0, 1.0, centre.x + 0.5 * size * offset.x),
                                      (float) juce::jlimit (0.0, 1.0, centre.y + 0.5 * size * offset.y));
            if (i == 0)
                path.startNewSubPath (at);
            else
                path.lineTo (at);
        }
        g.setColour (withByte (style.accent, 0x40));
        g.strokePath (path, juce::PathStrokeType (1.0f));
    }

    // 8-9. Corner lines and labels, or the crosshair, dials and values.
    const float x = juce::jlimit (0.0f, 1.0f, axisValue (0)), y = juce::jlimit (0.0f, 1.0f, axisValue (1));
    const auto dot = padPoint (x, y);
    g.setFont (font (10.5f));
    if (engine.isCorners())
        paintCorners (g, dot, x, y);
    else
        paintAxes (g, dot);

    // 10. The dot.
    g.setColour (engine.isHandOnPad() ? style.accent : style.text);
    g.fillEllipse (juce::Rectangle<float> (kDotDiameter, kDotDiameter).withCentre (dot));

    // 11. The PAD OFF veil.
    if (! engine.isOn())
    {
        g.setColour (withByte (style.background, 0xb2));
        g.fillRoundedRectangle (pad, kCornerRadius);
        g.setColour (style.dimText);
        g.setFont (font (14.0f));
        g.drawText ("PAD OFF  |  press ON", padBounds, juce::Justification::centred, true);
    }
}

void Panel::paintCorners (juce::Graphics& g, juce::Point<float> dot, float x, float y) const
{
    const auto inner = innerArea();
    const float weights[4] = { (1.0f - x) * y, x * y, (1.0f - x) * (1.0f - y), x * (1.0f - y) };
    const juce::Point<float> corners[4] = { inner.getTopLeft(), inner.getTopRight(), inner.getBottomLeft(), inner.getBottomRight() };
    const juce::Justification places[4] = { juce::Justification::topLeft, juce::Justification::topRight,
                                            juce::Justification::bottomLeft, juce::Justification::bottomRight };
    const auto labelArea = inner.reduced (4.0f).getSmallestIntegerContainer();

    for (int slot = 0; slot < 4; ++slot)
    {
        const float w = weights[slot];
        g.setColour (withFraction (style.accent, 0.08 + 0.6 * w));
        g.drawLine ({ dot, corners[slot] }, 1.0f + 2.0f * w);

        g.setColour (withFraction (style.text, 0.4 + 0.6 * w));
        const auto label = slotLetter (slot, true) + (engine.direction (slot) ? " - " : " + ") + nameOf (engine.cornerTarget (slot));
        g.drawText (label, labelArea, places[slot], true);
    }
}

void Panel::paintAxes (juce::Graphics& g, juce::Point<float> dot) const
{
    const auto inner = innerArea();

    g.setColour (withByte (style.text, 0x2e));
    g.fillRect (std::floor (dot.x), inner.getY(), 1.0f, inner.getHeight());
    g.fillRect (inner.getX(), std::floor (dot.y), inner.getWidth(), 1.0f);

    const int xTarget = engine.axisTarget (0), yTarget = engine.axisTarget (1);
    const auto labelArea = inner.reduced (4.0f).getSmallestIntegerContainer();
    g.setColour (style.dimText);
    g.drawText ("X  " + nameOf (xTarget), labelArea, juce::Justification::bottomRight, true);
    g.drawText ("Y  " + nameOf (yTarget), labelArea, juce::Justification::topLeft, true);

    drawDial (g, dot, 2);
    drawDial (g, dot, 3);

    // The value line beside the dot.
    const auto line = valueLine();
    if (line.isEmpty())
        return;

    const auto box = valueLineBox (dot);
    g.setColour (style.text);
    // Right of a dot in the left half, read from the dot; left of one in the right half.
    g.drawText (line, box, box.getX() > dot.x ? juce::Justification::centredLeft : juce::Justification::centredRight, true);
}

juce::String Panel::valueLine() const
{
    const auto valueOf = [this] (int position) {
        const float value = engine.candidates()[(size_t) position]->getValue();
        const auto shown = shownValueText ? shownValueText (position, value) : juce::String();
        return nameOf (position) + " " + (shown.isNotEmpty() ? shown : targetValueText (engine.candidates(), position, value));
    };
    const int xTarget = engine.axisTarget (0), yTarget = engine.axisTarget (1);
    juce::String line;
    if (xTarget >= 0)
        line = valueOf (xTarget);
    if (yTarget >= 0)
        line << "   " << valueOf (yTarget); // the blanks lead the Y part even without an X target
    return line;
}

juce::Rectangle<int> Panel::valueLineBox (juce::Point<float> dot) const
{
    // Above the dot, kept clear of the Y name at the top and of the X name at the bottom.
    const auto inner = innerArea();
    const float top = dot.y - 34.0f < inner.getY() + 14.0f ? inner.getY() + 14.0f
                                                           : juce::jmin (dot.y - 34.0f, inner.getBottom() - 30.0f);
    const bool leftHalf = dot.x < inner.getCentreX();
    return juce::Rectangle<float> (leftHalf ? dot.x + 26.0f : dot.x - 262.0f, top, 236.0f, 12.0f).toNearestInt();
}

// Angles run clockwise from straight up. Z sweeps from 0.85 pi back over the top to 0.15 pi
// on the dot's right; W from 1.15 pi on over the top to 1.85 pi on its left.
void Panel::drawDial (juce::Graphics& g, juce::Point<float> dot, int axis) const
{
    const bool isZ = axis == 2;
    const float pi = juce::MathConstants<float>::pi;
    const float start = isZ ? 0.85f * pi : 1.15f * pi;
    const float sweep = isZ ? -0.7f * pi : 0.7f * pi;
    const float value = juce::jlimit (0.0f, 1.0f, axisValue (axis));

    const auto arc = [&] (float from, float to) {
        juce::Path p;
        p.addCentredArc (dot.x, dot.y, kDialRadius, kDialRadius, 0.0f, from, to, true);
        return p;
    };
    g.setColour (withByte (style.text, 0x4c));
    g.strokePath (arc (start, start + sweep), juce::PathStrokeType (2.5f));
    g.setColour (style.text);
    if (value > 0.0f)
        g.strokePath (arc (start, start + value * sweep), juce::PathStrokeType (kDialStroke));

    const auto letterCentre = dot.translated (isZ ? 25.0f : -25.0f, 0.0f);
    g.drawText (isZ ? "Z" : "W", juce::Rectangle<float> (10.0f, 12.0f).withCentre (letterCentre), juce::Justification::centred, false);
}
} // namespace zelk::pad
