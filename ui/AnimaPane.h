#pragma once

#include "engine/EngineDisplay.h"
#include "processor/ViewServices.h"
#include "ui/Scene.h"
#include "ui/TextReveal.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>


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

struct Touch;

// One interactive zone of the picture.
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

// The zones and the state of one gesture. Positions are in the owner's coordinates, whose
// origin is also the picture's. Message thread.
struct Touch
{
    std::vector<Zone> zones; // hit-tested in order, the first match wins
    std::function<void (const juce::String&)> onUndoName;
    std::function<void()> onDoubleClick;
    std::function<void (juce::RangedAudioParameter*, const juce::MouseEvent&)> onRightClick;
    juce::String status;     // name and value of the parameter being dragged
    float fine = 0.25f;      // drag scale while Shift is held
    float wheelScale = 60.0f; // pixels of synthetic drag per unit of wheel delta
    Zone* hovered = nullptr;
    Zone* active = nullptr;
    bool named = false;      // the current drag has named its undo step
    Drag dragState;          // the gesture's geometry (the method drag takes its name)
    juce::Array<juce::RangedAudioParameter*> touched; // gestures this drag has begun

    // Where the protocol sends repaints and cursors, and the picture's area in it.
    juce::Component* owner = nullptr;
    juce::Rectangle<float> area;

    bool hover (juce::Point<float> position);
    bool press (const juce::MouseEvent& e);
    bool drag (const juce::MouseEvent& e);
    bool release (juce::Point<float> position);
    bool wheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel);
    bool doubleClick (juce::Point<float> position);

    Zone* zoneAt (juce::Point<float> position);
    void endGestures();

private:
    void repaintOwner() const;
};
} // namespace zelk::anima

namespace zelk::tornavel::ui
{
// The animated picture above the step lanes: the scene renderer's landscape, engine A's filter
// response over it with the cut point as a handle, sparks in GLASS and small badges. Its two
// zones drag the cut point (EDGE sideways, BITE up and down) and the whole glass (RATE); a
// double-click toggles FRENO, a right-click opens the zone parameter's MIDI learn menu.
// Not a component: the step lane view owns it, feeds it its mouse events, its tick and its
// paint. Message thread only.
class AnimaPane
{
public:
    AnimaPane (ViewServices& services, juce::Component& owner);

    // Installs the touch callbacks and the zones "strike" and "glass"; run once by the owner.
    void setupZones();

    // What the owner hands over every tick and before every paint.
    struct OwnerState
    {
        juce::String hint;        // its hover hint, empty when none
        juce::String status;      // its drag readout, empty when none
        bool pressing = false;    // a lane press is in progress
        bool sceneChanged = false; // its scene change key moved since the last tick
    };

    // One tick of the editor's 33 ms timer with the display block just copied from engine A.
    void advance (const EngineDisplay& display, const OwnerState& state);

    // Refreshes the area from the owner's size and takes the owner's hint and readout.
    void refresh (const juce::String& ownerHint, const juce::String& ownerStatus);

    void paint (juce::Graphics& g);
    // The hovered zone's help as the scene shows it, in the words of the engine that plays.
    juce::String hoverHelp() const;

    // The repaint rule of a tick: animaRate 0 every tick, 1 every odd-numbered tick (counting
    // from 0) and on change, 2 only on change.
    static bool repaintDue (int animaRate, juce::uint32 tickNumber, bool changed) noexcept;

    // Sets a table parameter from a zone drag, opening its gesture on the first write.
    void setParamForTouch (zelk::anima::Touch& t, const juce::String& name, int index, float plainValue);

    // One response curve straight into a frame's pixels (pixelScale pixels per point).
    void drawResponseCurve (juce::Image::BitmapData& frame, float pixelScale, const FilterSnapshot& record,
                            juce::Colour colour, float alpha);

    // The cut point in the area's coordinates (shared by the strike zone and the overlay).
    juce::Point<float> cutPoint() const;

    // The table index of a parameter, -1 for one that is not among the 336 (a right-click on
    // such a zone opens nothing).
    int tableIndexOf (const juce::RangedAudioParameter* parameter) const;

    // The EDGE step values as the lanes show them: heard while the audio runs, else raw.
    void shownEdgeSteps (float* out) const;

    std::function<juce::String()> readoutText;
    std::function<void (const juce::String&)> onStatus;
    // The milliseconds the animation and its reveals run on; empty: the system's high-resolution
    // counter. A benchmark sets a clock of its own to draw the same frames on every run.
    std::function<double()> clockMs;
    double nowMs() const;
    // What a due repaint asks of the owner; empty: the whole owner. The step lane view asks for
    // the picture and only the lanes it changed.
    std::function<void()> onRepaintDue;
    int animaRate = 0;        // 0 every tick, 1 every other tick, 2 only on change
    double lastClockTime = 0; // ms
    double clock = 0;         // s, the timecode
    juce::uint32 frameCount = 0;
    ViewServices& services;
    juce::Component* owner = nullptr;
    juce::Rectangle<float> area;
    EngineDisplay snapshot;
    Scene scene;
    zelk::anima::Touch touch;
    SceneColours colours;
    TextReveal reveal;
    juce::String touchName, touchValue;
    juce::String hint;
    juce::String statusLine;
    float cutFlash = 0.0f;
    float frenoFade = 0.0f;
    float glow = 0.0f;
    std::int64_t lastGlowStep = 0;
    double lastFrameTime = 0; // ms
    float pressEdge = 0.0f, pressBite = 0.0f;
    int pressRate = 0;

    // Repaints asked of the owner by the repaint rule (the tests read it).
    int repaintsAsked = 0;
    // STILL: pictures drawn, and readout repaints asked between them (the tests read both).
    int stillPicturesDrawn = 0;
    int readoutRepaintsAsked = 0;

    static constexpr float kCutHitRadius = 30.0f;

private:
    // STILL stills the picture only. It is drawn once per change into an image kept in device
    // pixels, and every paint between changes shows that image; the readout over it follows the
    // music, and only its strip is repainted when its text moves.
    struct StillPicture
    {
        juce::Image image;
        float scale = 0.0f;
        int skin = -1;
        bool due = true;
    };
    StillPicture still;
    juce::String paintedReadout;
    void paintStillPicture (juce::Graphics& g, float dim);
    void repaintReadoutIfMoved();

    // A response curve as last drawn: its heights are kept while the filter and the size stay.
    struct CurveCache
    {
        bool valid = false;
        FilterSnapshot record;
        float width = 0.0f, height = 0.0f;
        std::vector<float> heights;             // per point, before the glitch
        std::vector<juce::Point<float>> points; // as drawn this frame, in pixels
    };
    CurveCache curveCaches[3]; // FINE STONE's filter, the filter, any other record

    // Whether the owner shows on a screen. Component::isShowing asks the window system on
    // every call whether the window is minimised (on X11 a round trip to the server); here the
    // components' own visibility is read every tick and the window's minimised state is asked
    // at most once a second.
    bool ownerShows();
    double minimisedAskedMs = -1.0e9;
    bool minimised = false;

public:
    // How the minimised state is asked; empty: the peer's isMinimised (the tests count the asks).
    std::function<bool (juce::ComponentPeer&)> minimisedQuery;

private:
    void updateColours();
    void paintOverlay (juce::Image& frame, float scale, float dim);
    void paintBadges (juce::Graphics& g);
    void beginNamedStep (const juce::String& text);
    float rawValue (int index) const;

    JUCE_DECLARE_NON_COPYABLE (AnimaPane)
};

// Begins the undo step the view's coming edit fills, under this name; a name given `forNow` (at
// a press) gives way to one made from what the edit changes.
void beginNamedUndoStep (ViewServices& services, const juce::String& text, bool forNow = false);
} // namespace zelk::tornavel::ui
