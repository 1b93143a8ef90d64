#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zelk::tornavel::ui
{
class ControlSprites;
class KeptRectangles;
}

// The drawing routines that every view, panel and the editor share. Message thread; they keep
// nothing between calls and read the current skin each time.
namespace zelk::tornavel
{
// The display font of the current skin for a nominal size: ZELK draws titles in the default
// face (1.3 x below 16, at least 14), NOCHE in Syncopate Bold at 0.72 x.
juce::Font displayFont (float size);

// The platform's monospaced face at height 10, as badges and small numerals use it.
juce::Font smallMonoFont();

// The lettering of labels, captions, lists and buttons: the default face at `height`, spaced
// 0.06.
juce::Font letteringFont (float height = 14.0f);

// The small lettering of badges, lane labels and shore names: the monospaced face at 10,
// spaced 0.04.
juce::Font smallLetteringFont();

// A label's colour at rest: the skin's dim ink, made readable on its panel (contrast 5:1).
juce::Colour dimLabelColour();

// A label's colour out of reach (disabled, beyond a lane's length, a step to redo): the skin's
// dim ink muted towards its panel.
juce::Colour fadedLabelColour();

// How a panel title splits: a leading word made only of digits becomes the badge.
struct PanelTitle
{
    juce::String badge;
    juce::String rest;
};
PanelTitle splitPanelTitle (const juce::String& title);

// A panel frame with its title; `lit` brightens outline, badge and title (a module that is on).
void drawPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& title, bool lit);

// One line of text as Graphics::drawText (colour, font, area, justification, no ellipsis) draws
// it, each glyph blended from an image kept for it in its place: the same pixels, made once.
void drawKeptText (juce::Graphics& g, ui::ControlSprites& kept, const juce::String& text, const juce::Font& font,
                   juce::Colour colour, juce::Rectangle<float> area, juce::Justification justification);

// A small text badge on a translucent fill. The font's height is raised to at least 10 (small)
// or 14, and the caller's font keeps that height. Returns the badge rectangle. With `kept`, the
// lettering (not a katakana reveal) is drawn by drawKeptText; with `backs`, the fill comes from
// the coverage table kept for its place (ui::fillRectangleKept).
juce::Rectangle<float> drawBadge (juce::Graphics& g, const juce::String& text, float x, float y, juce::Font& font,
                                  juce::Colour fill, juce::Colour ink, bool rightAligned, bool muted, bool small,
                                  ui::ControlSprites* kept = nullptr, ui::KeptRectangles* backs = nullptr);
} // namespace zelk::tornavel
