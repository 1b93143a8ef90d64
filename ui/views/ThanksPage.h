#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <limits>
#include <vector>

// The thanks page: a full-surface overlay listing the people the product is dedicated to, and
// the invisible spot over the printed product name that opens it. The lines fade in one after
// another, a soft light band drifts across, names light up under the mouse; a click or Escape,
// Return or Space closes it. Message thread only.
namespace zelk::thanks
{
// One row of the dedication list. Texts are 8-bit, read as Latin-1.
struct ThanksRow
{
    int kind;           // 0 section heading, 1 name, 4 opening dedication, other: closing dedication
    const char* text;
    const char* detail; // dedications only
};

constexpr int kNumThanksRows = 80;
extern const ThanksRow thanksRows[kNumThanksRows];

// Lies over the product name in the header; paints nothing.
class NameSpot : public juce::Component,
                 public juce::SettableTooltipClient
{
public:
    NameSpot();

    std::function<void()> onClick;

    void mouseUp (const juce::MouseEvent& e) override;
};

class Page : public juce::Component,
             private juce::Timer
{
public:
    // One laid-out line or name.
    struct Item
    {
        juce::String text;
        juce::Font font;
        juce::Rectangle<float> bounds; // page coordinates before scrolling
        int style = 1;                 // 1 bright, 2 muted, 3 ruled heading, 4 name (hoverable)
        float order = 0.0f;            // place in the fade-in sequence
    };

    explicit Page (juce::String productName);
    ~Page() override;

    // Opens the page over `surface`: sized to it, visible, focused, fade-in from the top.
    void showOver (juce::Component& surface);

    std::function<void()> onClose;
    juce::String productName;
    std::vector<Item> items;
    float scroll = 0.0f;        // px the content is scrolled up
    float time = 0.0f;          // s of animation clock since the last showOver
    float contentHeight = 0.0f; // px, set by the layout
    int hovered = -1;           // index in items of the name under the mouse

    // How far the content can scroll at the current size.
    float maxScroll() const;
    // The footer line for the current layout.
    juce::String footerText() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;

    // The clock step; public so that tests and benchmarks can run the animation by hand.
    void timerCallback() override;
    // Whether a frame painted now would differ from the last one painted: always while lines
    // fade in, afterwards only when the light band has moved on a step.
    bool frameChanged() const;

    using juce::Timer::isTimerRunning;
    using juce::Timer::getTimerInterval;

private:
    // What a frame needs that only a new size changes: the glyphs of each item set in its box
    // (relative to the box's rounded top left), the width of each ruled heading, and the still
    // background and the band's glow as images.
    struct Glyphs
    {
        juce::GlyphArrangement glyphs;
        float textWidth = 0.0f;
    };

    void layOut (int width, int height);
    void cacheFrameParts();
    void composeBackdrop (int bandX);
    // The light band's centre at the current clock, in whole steps of 8 px: the band drifts
    // under 30 px/s as a glow 550 px wide, so the steps are never seen, and the backdrop is
    // rebuilt, and a settled page repainted, once per step.
    int bandPosition() const;
    // The clock time after which only the band's drift changes a frame.
    float settledAfter() const;
    void scrollBy (float delta);
    void close();

    std::vector<Glyphs> itemGlyphs;
    juce::Image background; // the gradient
    juce::Image lightBand;  // the radial glow, centred in the image
    juce::Image backdrop;   // background, the glow at backdropBandX, the grooves: one blit a frame
    int backdropBandX = std::numeric_limits<int>::min();
    int paintedBandX = std::numeric_limits<int>::min();
    float paintedTime = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Page)
};

// The width of the union of the glyph boxes of `text` set on one line in `font`; glyphs
// without a box (spaces) count for nothing.
float textWidth (const juce::Font& font, const juce::String& text);

// An ink made readable on the page (the headings, the footer): at least 3:1 on the screen
// against the lightest ground behind any line.
juce::Colour readableInk (juce::Colour ink);
} // namespace zelk::thanks
