#pragma once

#include "processor/ViewServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The VAIVEN shore strip. LINE mode: the eight shore boxes A..H and the route line the ferry
// runs along; a drag on the line moves the ferry. PAD mode (while the PAD switch is on): the
// square whose corners W, X, Y, Z are shores A..D, the puck that blends them, the tide's path,
// and a row per corner. A click on B..H (or a corner row) fills that shore from the knobs, a
// factory preset or a user preset, or empties it. The strip keeps no sound state: it moves the
// ferry and the puck through parameter gestures and replaces shores through changeShores, each
// a named undo step. Message thread only; the published positions are atomics it only loads.
namespace zelk::tornavel::ui
{
class VaivenStrip : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    explicit VaivenStrip (ViewServices& services);
    ~VaivenStrip() override;

    std::function<void (const juce::String&)> onStatus;
    ViewServices& services;
    bool draggingFerry = false;
    bool draggingPuck = false;

    // The strip's measures for a size and a route.
    struct Geometry
    {
        Geometry (float width, float height, float rawRoute);

        float width, height;
        float slot;  // width of one shore's place
        int count;   // shores on the route, 2..8
        float span;  // length of the route line
        float side;  // the pad square's side D

        juce::Rectangle<float> box (int shore) const;       // LINE mode shore box
        juce::Rectangle<float> cornerRow (int corner) const; // PAD mode row W..Z
        juce::Point<float> padPoint (float x, float y) const; // pad 0..1 (y up) to pixels: the corners
        // Where the puck, the knobs' ring and the tide's path sit for 0..1 (y up): the ring stays
        // inside the square and clear of the corner letters' bands along its top and bottom.
        juce::Point<float> travelPoint (float x, float y) const;
        bool insidePad (juce::Point<float> p) const;
        float ferryAt (float x) const;                   // normalised ferry for a press at x
        juce::Point<float> puckAt (juce::Point<float> p) const; // PAD X, PAD Y for a press at p
    };
    Geometry geometry() const;
    bool padMode() const;

    // What a press at a point does in the current mode.
    enum class PressKind
    {
        nothing,
        knobsNote, // shore A (or corner W): it is always the knobs
        shoreMenu, // the menu of `shore`
        ferryDrag,
        puckDrag,
        midiMenu // the pad's MIDI learn menu (right button)
    };
    struct PressTarget
    {
        PressKind kind = PressKind::nothing;
        int shore = 0;
    };
    PressTarget pressTargetAt (juce::Point<float> p, bool rightButton) const;

    // The tooltip at a point: over a shore's key its whole name (the key itself may only have
    // room for its first letters), elsewhere the help of the mode shown (the line's
    // shores A .. H, or the pad's corners W .. Z).
    juce::String tooltipAt (juce::Point<float> p) const;
    juce::String getTooltip() override;

    // The menu of shore k (1..7, B..H) with the user presets `files`, and what its choice does.
    // Ids: 1 the knobs now, 2 EMPTY, 100 + factory row, 1000 + index in `files`.
    juce::PopupMenu buildShoreMenu (int shore, const juce::Array<juce::File>& files) const;
    void handleShoreMenuResult (int shore, int result, const juce::Array<juce::File>& files);

    // The user presets a shore menu offers, sorted by name.
    static juce::Array<juce::File> userPresetFiles();

    // The editor's 33 ms tick: repaints the strip when anything it shows (the switches, the
    // route, the shores, the ferry and puck, heard or set, the skin) moved since the last tick.
    void tick();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    // Everything the strip's picture is drawn from, besides its size.
    struct Shown
    {
        int skin = -1;
        bool pad = false, on = false, tideOn = false;
        float route = 0, ferry = 0, heardFerry = 0, padX = 0, padY = 0, puckX = 0, puckY = 0, tideShape = 0;
        std::array<juce::String, 8> shoreNames;
        std::array<bool, 8> stored {};
        bool operator== (const Shown& other) const;
    };
    Shown shownNow() const;
    Shown lastShown;

    float raw (int index) const;
    void setParameter (int index, float normalised);
    void report (const juce::String& text) const;
    void showShoreMenu (int shore);
    void moveFerry (float x);
    void movePuck (juce::Point<float> p);
    void paintLine (juce::Graphics& g, const Geometry& geo);
    void paintPad (juce::Graphics& g, const Geometry& geo);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VaivenStrip)
};
} // namespace zelk::tornavel::ui
