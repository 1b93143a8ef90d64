#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelk::tornavel::ui
{
// A square key without text that draws one of eight small vector glyphs in a 14 x 14 box.
// Its text becomes its name and tooltip. Message thread.
class IconKey : public juce::Button
{
public:
    enum Glyph : int
    {
        random = 0,
        undo = 1,
        redo = 2,
        history = 3,
        reset = 4,
        midi = 5,
        wave = 6,
        pad = 7
    };

    IconKey (const juce::String& keyName, int glyphNumber);
    // A key without a name that draws glyph 0 until told otherwise.
    IconKey() : IconKey ({}, 0) {}

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    // The glyph alone, in the current colour, in the 14 x 14 box at `corner`; nothing outside 0..7.
    static void drawGlyph (juce::Graphics& g, int glyph, juce::Point<float> corner);

    int glyph = 0;
};

// The round key that opens the view menu: a circle with its right half filled.
class SkinButton : public juce::Button
{
public:
    SkinButton();
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};
} // namespace zelk::tornavel::ui
