/*
 * Keeps the recent values of one LFO in a ring and draws them as a scrolling line, newest at the
 * right under a dot. push() stores a value and asks for a repaint only when the picture would
 * change; paint() records the on state it drew, which the next push() compares with the current
 * one.
 */
#include "ui/LfoScope.h"

#include "processor/ParamTable.h"
#include "ui/Skins.h"

#include <algorithm>

namespace zelk::tornavel::ui
{
LfoScope::LfoScope (ViewServices& s, int index)
    : services (s), lfoIndex (juce::jlimit (0, 2, index))
{
}

void LfoScope::push (float value)
{
    // jlimit() would let a NaN through, so anything not finite, infinities included, becomes 0
    // before it can reach the path.
    const float v = std::isfinite (value) ? juce::jlimit (-1.0f, 1.0f, value) : 0.0f;
    // The ring shifts by one: the line stays as it is only when all sixty values equal the new one.
    const bool lineMoves = std::any_of (history.begin(), history.end(), [v] (float h) { return h != v; });
    history[(size_t) head] = v;
    // Between calls head is both the next slot to write and the oldest value, which is where
    // paint() starts reading.
    head = (head + 1) % kHistory;
    if (lineMoves || isLfoOn() != paintedOn)
        repaint();
}

bool LfoScope::isLfoOn() const
{
    return services.rawValue (idx::lfo (lfoIndex, idx::lfoOn)) > 0.5f;
}

void LfoScope::paint (juce::Graphics& g)
{
    const auto& p = currentPalette();
    const float w = (float) getWidth(), h = (float) getHeight();

    const juce::Rectangle<float> box (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f));
    g.setColour (p[Palette::well]);
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (p[Palette::line]);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    const float inner = juce::jmax (0.0f, w - 10.0f);
    const float height = juce::jmax (0.0f, h - 8.0f);
    // With a height of 40 the middle is 20, and values 1 and -1 land at 4 and 36.
    const float middle = height / 2.0f + 4.0f;
    if (inner > 0.0f)
    {
        g.setColour (p[Palette::shade]);
        g.fillRect (5.0f, (float) juce::roundToInt (middle), inner, 1.0f);
    }

    juce::Path line;
    for (int i = 0; i < kHistory; ++i)
    {
        const float value = history[(size_t) ((head + i) % kHistory)];
        const juce::Point<float> point (5.0f + (float) i * inner / (float) (kHistory - 1), middle - value * height / 2.0f);
        if (i == 0)
            line.startNewSubPath (point);
        else
            line.lineTo (point);
    }

    paintedOn = isLfoOn();
    const auto colour = paintedOn ? p[Palette::cool].withAlpha ((juce::uint8) 230) : p[Palette::dim].withAlpha ((juce::uint8) 115);
    g.setColour (colour);
    g.strokePath (line, juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    const float newest = history[(size_t) ((head + kHistory - 1) % kHistory)];
    g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre ({ 5.0f + inner, middle - newest * height / 2.0f }));
}
} // namespace zelk::tornavel::ui
