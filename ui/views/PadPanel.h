#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "pad/PadEngine.h"

#include <array>
#include <functional>
#include <vector>

namespace zelk::pad
{
// The look the editor hands to the pad panel.
struct Style
{
    juce::String title;
    juce::Colour background; // panel background; the PAD OFF veil
    juce::Colour well;       // the pad area
    juce::Colour text;       // labels, crosshair, dials, values, the resting dot
    juce::Colour dimText;    // legend, SIZE, axis labels, PAD OFF
    juce::Colour accent;     // trail, DRIVE path, corner lines, the held dot
    juce::Colour line;       // pad outline and grid
    std::function<juce::Font (float height)> font;                                        // may be empty
    std::function<void (juce::Graphics&, juce::Rectangle<float>, const juce::String&)> drawFrame; // may be empty
};

// One recent dot position: pad values 0..1 and its age (0 new, 1 gone).
struct TrailPoint
{
    float x = 0.0f, y = 0.0f;
    float age = 1.0f;
};

// The editor of the XY pad: target keys, mode keys, the pad area and the DRIVE column. It keeps
// no state of its own beyond what it draws: every setting lives in the engine's "PAD" child and
// every change goes through the engine, so closing the panel changes nothing. Changes made
// elsewhere (undo, automation, templates, DRIVE) show through the engine's change count, which
// its 33 ms timer watches. Message thread only.
class Panel : public juce::Component,
              private juce::Timer
{
public:
    using MidiLearnFunction = std::function<void (std::vector<int> axes, juce::String title, juce::Component* anchor)>;
    using StatusFunction = std::function<void (const juce::String&)>;

    Panel (Engine& engine, Style style, MidiLearnFunction onMidiLearn, StatusFunction onStatus);
    ~Panel() override;

    // Called by CLOSE and by Escape; set by the owner after construction.
    std::function<void()> onClose;

    // The window's words for a target (a position in the engine's params) where the sound that
    // plays names it otherwise than the parameter does: its name, and its value text for a
    // normalised value. An empty text, or no function, keeps the parameter's own. Set by the owner.
    std::function<juce::String (int position)> shownName;
    std::function<juce::String (int position, float normalised)> shownValueText;

    // Brings every key, toggle, tooltip and the slider from the engine; relayouts when the mode
    // changed; repaints.
    void refresh();

    // The value text of a target: its text in at most 12 characters and its unit.
    static juce::String targetValueText (const std::vector<juce::RangedAudioParameter*>& params, int position, float value);
    // The keys, as the line above the pad names them (after the template's name).
    static juce::String legend();
    // The live values beside the dot in AXES mode: the X target's, then "   " and the Y target's.
    juce::String valueLine() const;

    // The pad's marks: the dot, and in AXES mode the Z and W dials around it.
    static constexpr float kDotDiameter = 12.0f, kDialRadius = 16.0f, kDialStroke = 3.5f;
    // Where pad values sit on screen (y grows upwards): the dot, and in AXES its dials, stay
    // inside the pad and clear of the bands along its top and bottom that hold the corner names.
    juce::Rectangle<float> travelArea() const;
    juce::Point<float> padPoint (float x, float y) const;

    //==============================================================================
    // The menus, each a builder and a result handler, so both are tested alone; the show
    // functions pop the built menu up asynchronously and hand its result to the handler.
    juce::PopupMenu buildTargetMenu (int slot) const;
    void handleTargetChoice (int slot, int result);

    static juce::PopupMenu buildChoiceMenu (const juce::String& title, int current, int count, const char* (*nameOf) (int));

    juce::PopupMenu buildTemplatesMenu (const PadTemplateList& userTemplates) const;
    void handleTemplatesChoice (int result, const PadTemplateList& userTemplatesWhenOpened);

    // The name dialog and what its SAVE does with the typed name.
    std::unique_ptr<juce::AlertWindow> makeTemplateNameDialog();
    void handleTemplateName (int result, const juce::String& typed);

    // The RANDOM and RESET keys.
    void randomiseTargets();
    void resetPad();

    static const char* shapeName (int index);
    static const char* rateName (int index);
    // "X", "Y", "Z", "W" in AXES mode; "W", "X", "Y", "Z" in CORNERS mode.
    static juce::String slotLetter (int slot, bool corners);
    // What a press on the pad drags: -1 X and Y, 2 Z, 3 W. In AXES mode Ctrl (or Alt, where the
    // desktop lets it reach the window: openbox, XFCE and KDE move windows on Alt+drag) drags Z,
    // Shift without them W; CORNERS always drags X and Y.
    static int dragAxisFor (bool corners, juce::ModifierKeys mods);

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void timerCallback() override;

    //==============================================================================
    Engine& engine;
    Style style;
    MidiLearnFunction onMidiLearn;
    StatusFunction onStatus;

    juce::TextButton targetButtons[4];
    juce::TextButton signButtons[4];
    juce::TextButton onButton, modeButton, holdButton, resetButton, templatesButton, randomButton, closeButton,
        driveButton, shapeButton, rateButton;
    juce::Slider sizeSlider;

    juce::Rectangle<int> padBounds;
    juce::Random random;
    int dragAxis = -1;        // -1: X and Y; 2: Z; 3: W
    int dragStartY = 0;
    int lastChangeCount = -1;
    float dragStartValue = 0.0f;
    bool lastCorners = false;
    std::array<TrailPoint, 32> trail {};
    int trailHead = 0;
    float lastX = -1.0f, lastY = -1.0f;

private:
    void showTargetMenu (int slot);
    void showChoice (juce::Button& anchor, const juce::String& title, int current, int count,
                     const char* (*itemName) (int), std::function<void (int)> chosen);
    void showTemplates();
    void askTemplateName();

    void status (const juce::String& text) const;
    juce::String nameOf (int position) const;
    juce::String idOf (int position) const;
    juce::Font font (float height) const;
    float axisValue (int axis) const;
    void setAxis (int axis, float value);
    void moveDotTo (juce::Point<float> mouse);
    // Ends a hand's touch as a release does: the pad's gestures, then the engine's touch.
    // False when no hand was on the pad.
    bool letGo();

    // The pad area less 8 px on every side: its grid, corner lines and corner names.
    juce::Rectangle<float> innerArea() const;

    void drawDial (juce::Graphics& g, juce::Point<float> dot, int axis) const;
    void paintPad (juce::Graphics& g) const;
    void paintCorners (juce::Graphics& g, juce::Point<float> dot, float x, float y) const;
    void paintAxes (juce::Graphics& g, juce::Point<float> dot) const;
    juce::Rectangle<int> valueLineBox (juce::Point<float> dot) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};
} // namespace zelk::pad
