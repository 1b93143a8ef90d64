#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The gesture handler of a picture drawn inside a component: the zones a pointer can grab, and
// the state of the one gesture under way. It owns the zones, the hovered and the dragged zone,
// the drag's geometry and the change gestures the drag has begun on parameters. It calls only
// what it is given (the zones' functions and its three callbacks) and the owner component's
// repaint and cursor; it knows nothing of the picture. Message thread only.
namespace zelk::anima
{
// One mouse gesture's geometry.
struct Drag
{
    juce::Point<float> start;    // press position
    juce::Point<float> offset;   // scaled distance from the start
    juce::Point<float> position; // start + offset
    int axis = 0;                // 0 undecided, 1 vertical, 2 sideways
    bool fromWheel = false;      // synthesised from a wheel step
};

class Touch;

// One interactive zone of the picture: what it answers to and what a drag on it does.
struct Zone
{
    juce::String id;
    juce::String help;                                   // hover text
    std::function<bool (juce::Point<float>)> hitTest;
    bool axisLock = false;                               // a drag first picks one axis
    int cursor = juce::MouseCursor::NormalCursor;        // a JUCE standard cursor type
    std::function<void (juce::Point<float>)> onPress;
    std::function<void (const Drag&, Touch&)> onDrag;
    std::function<juce::String (int axis)> label;        // the undo step's name
    std::function<juce::RangedAudioParameter* (int axis)> parameter; // what a right-click learns
};

// The zones and one gesture over them. Positions are in the owner's coordinates. Each gesture
// function returns whether the touch handled the event: idle (no zone held), pressed (a zone
// held, no axis yet, nothing changed), dragging (axis fixed, undo step named, gestures begun),
// released (gestures ended, status cleared). A wheel step runs through all of them at once.
class Touch
{
public:
    struct Callbacks
    {
        std::function<void (const juce::String&)> onUndoName; // a drag's first move names its undo step
        std::function<void()> onDoubleClick;
        std::function<void (juce::RangedAudioParameter*, const juce::MouseEvent&)> onRightClick;
    };

    // The component that gets the repaints and the cursor.
    explicit Touch (juce::Component& owner);

    void setZones (std::vector<Zone> zonesInHitOrder); // hit-tested in order, the first match wins
    void setCallbacks (Callbacks callbacks);

    bool hover (juce::Point<float> position);
    bool press (const juce::MouseEvent& e);
    bool drag (const juce::MouseEvent& e);
    bool release (juce::Point<float> position);
    bool wheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel);
    bool doubleClick (juce::Point<float> position);
    // The pointer left the owner: the hovered zone is let go unless a drag holds it. Returns
    // whether that changed anything.
    bool leave();
    // Ends the change gestures the current drag has begun.
    void endGestures();

    // What a zone's drag calls: the parameter's change gesture is begun once per drag and ended
    // with it, and the status names what the drag set.
    void holdGesture (juce::RangedAudioParameter& parameter);
    void setStatus (const juce::String& text) { statusText = text; }

    const Zone* zoneAt (juce::Point<float> position) const;
    const Zone* hovered() const noexcept { return hoveredZone; }
    const Zone* active() const noexcept { return activeZone; }
    // Name and value of the parameter being dragged; empty between drags.
    const juce::String& status() const noexcept { return statusText; }
    // Whether change gestures begun by a drag are still open.
    bool holdsGestures() const noexcept { return ! touched.isEmpty(); }

    static constexpr float kFine = 0.25f;      // drag scale while Shift is held
    static constexpr float kWheelScale = 60.0f; // pixels of synthetic drag per unit of wheel delta

private:
    void repaintOwner() const;

    juce::Component& owner;
    std::vector<Zone> zones;
    Callbacks callbacks;
    juce::String statusText;
    const Zone* hoveredZone = nullptr;
    const Zone* activeZone = nullptr;
    bool named = false; // the current drag has named its undo step
    Drag dragState;
    juce::Array<juce::RangedAudioParameter*> touched; // gestures this drag has begun

    JUCE_DECLARE_NON_COPYABLE (Touch)
};
} // namespace zelk::anima
