#pragma once

#include "ui/widgets/ControlLook.h"
#include "ui/widgets/ControlSprites.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The look and feel of the editor: every stock control, menu and tooltip in the current skin.
// Controls steer it through the look they carry (ui/widgets/ControlLook.h): a key's style, a knob's side
// and whether its arc is bipolar, and the heard marks that the editor's timer sets.
// Message thread only. applyPalette() again after every skin change.
namespace zelk::tornavel
{
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();
    ~LookAndFeel() override;

    // Makes this the process-wide default. The default is handed back when this look and feel
    // goes: to the most recent other one still installed (another open window keeps its skin,
    // menus and tooltips), else to JUCE's own.
    void installAsDefault();

    // Copies the current palette into JUCE's colour ids.
    void applyPalette();

    void drawWell (juce::Graphics& g, juce::Rectangle<float> r, bool highlighted);

    // Whether the still looks of knobs, keys, boxes and labels are kept as images (on unless a
    // test compares them with the looks drawn anew), and how many are kept.
    void keepSprites (bool keep);
    size_t keptSprites() const noexcept { return sprites.size(); }
    // The kept images, for the window's own controls that draw themselves (ui/widgets/IconKey).
    ui::ControlSprites& controlSprites() noexcept { return sprites; }
    juce::TextLayout tooltipLayout (const juce::String& text, float maxWidth);
    // The button's heard state when it carries one, else its toggle state.
    static bool readHeard (const juce::Button& button);
    // The normalised heard value of a slider, when it carries one.
    static std::optional<float> heardPosition (const juce::Component& component);

    // Where a rotary knob's ticks sit and which are lit; drawRotarySlider draws from this.
    struct RotaryLayout
    {
        juce::Point<float> centre;
        float diameter = 0, radius = 0;
        int tickCount = 20;
        float startAngle = 0, endAngle = 0;
        float valueAngle = 0, originAngle = 0, litEndAngle = 0;
        bool enabled = true;

        float tickAngle (int i) const noexcept;
        bool tickLit (int i) const noexcept;
        int litTickCount() const noexcept;
    };
    static RotaryLayout rotaryLayout (int x, int y, int width, int height, float sliderPos,
                                      float startAngle, float endAngle, const juce::Slider& slider);

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    int getPopupMenuBorderSize() override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

private:
    struct KnobColours
    {
        juce::Colour unlit, accent, heard, body, rim, pointer;
    };
    static void paintKnobFace (juce::Graphics&, const RotaryLayout&, const KnobColours&);
    void paintKeyFace (juce::Graphics&, float w, float h, ui::KeyStyle, bool shown, bool toggled, bool highlighted);
    void paintBoxFace (juce::Graphics&, int width, int height, bool over, bool differs, bool enabled);
    static void paintKnobHands (juce::Graphics&, const RotaryLayout&, const KnobColours&, bool heard);

    void releaseDefault();

    // The controls' still looks in device pixels (knob faces, wells, keys' texts).
    ui::ControlSprites sprites;

    juce::Typeface::Ptr uiTypeface;
    bool installedAsDefault = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace zelk::tornavel
