#pragma once

#include "engine/EngineDisplay.h"
#include "processor/ViewServices.h"
#include "ui/scene/AnimaTouch.h"
#include "ui/scene/Scene.h"
#include "ui/widgets/ControlSprites.h"
#include "ui/widgets/TextReveal.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace zelk::tornavel::ui
{
// The animated picture above the step lanes: the scene renderer's landscape, engine A's filter
// response over it with the cut point as a handle, sparks in GLASS and small badges. Its two
// zones drag the cut point (EDGE sideways, BITE up and down) and the whole glass (RATE); a
// double-click toggles FRENO, a right-click opens the zone parameter's MIDI learn menu.
// Not a component: the step lane view owns it and hands it its mouse events, its tick and its
// paint; the gestures themselves run in a zelk::anima::Touch (AnimaTouch.h) the pane owns.
// It reads the processor through ViewServices and writes only through parameter gestures, the
// named undo steps and toggleFreno. Its state is its own: the owner and the editor set it up
// through the setters below and read it through the getters. Message thread only.
class AnimaPane
{
public:
    AnimaPane (ViewServices& services, juce::Component& owner);

    // Installs the touch callbacks and the zones "strike" and "glass"; run once by the owner.
    void setupZones();

    //==============================================================================
    // Wiring, set once by whoever builds the pane; an empty function leaves the default.
    // The readout badge's text (default: none).
    void setReadoutText (std::function<juce::String()> text);
    // Where the MIDI learn menu reports (default: nowhere).
    void setStatusCallback (std::function<void (const juce::String&)> status);
    // What a due repaint asks of the owner (default: the whole owner). The step lane view asks
    // for the picture and only the lanes it changed.
    void setRepaintDue (std::function<void()> repaint);
    // The milliseconds the animation and its reveals run on (default: the system's
    // high-resolution counter). A benchmark or a test sets a clock of its own to draw the same
    // frames on every run.
    void setClock (std::function<double()> milliseconds);
    // How the window's minimised state is asked (default: the peer's isMinimised).
    void setMinimisedQuery (std::function<bool (juce::ComponentPeer&)> query);
    // How a right-click opens a table parameter's MIDI learn menu (default: the menu at the owner).
    void setLearnMenu (std::function<void (int tableIndex)> open);

    // How often the picture is drawn: 0 every tick, 1 every other tick, 2 only on change (STILL);
    // clamped to 0..2.
    void setAnimaRate (int rate) noexcept;
    int animaRate() const noexcept { return repaintRate; }

    //==============================================================================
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

    // The picture's area in the owner: its full width, the top 56 % of its height.
    juce::Rectangle<float> area() const noexcept { return pictureArea; }
    // The milliseconds on the pane's clock.
    double nowMs() const;
    // The hovered zone's help as the scene shows it, in the words of the engine that plays.
    juce::String hoverHelp() const;

    // The repaint rule of a tick: animaRate 0 every tick, 1 every odd-numbered tick (counting
    // from 0) and on change, 2 only on change.
    static bool repaintDue (int animaRate, juce::uint32 tickNumber, bool changed) noexcept;

    //==============================================================================
    // The owner's mouse events while the pointer lies in the area or a zone drag runs; each
    // returns whether the picture took the event (AnimaTouch.h says how).
    bool hover (juce::Point<float> position);
    bool press (const juce::MouseEvent& e);
    bool drag (const juce::MouseEvent& e);
    bool release (juce::Point<float> position);
    bool wheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& details);
    bool doubleClick (juce::Point<float> position);
    // The pointer left the owner; returns whether the picture needs a repaint.
    bool leave();
    bool isDragging() const noexcept { return touch.active() != nullptr; }
    // Ends the change gestures a zone drag still holds (the owner closing mid-drag).
    void endGestures() { touch.endGestures(); }
    // The zones and the gesture under way, to read.
    const zelk::anima::Touch& gestures() const noexcept { return touch; }

    //==============================================================================
    // The cut point in the area's coordinates (shared by the strike zone and the overlay).
    juce::Point<float> cutPoint() const;

    // The table index of a parameter, -1 for one that is not among the table's (a right-click
    // on such a zone opens nothing).
    int tableIndexOf (const juce::RangedAudioParameter* parameter) const;

    // The EDGE step values as the lanes show them: heard while the audio runs, else raw.
    void shownEdgeSteps (float* out) const;

    // One response curve straight into a frame's pixels (pixelScale pixels per point).
    void drawResponseCurve (juce::Image::BitmapData& frame, float pixelScale, const FilterSnapshot& record,
                            juce::Colour colour, float alpha);

    // The landscape, for a test or a benchmark that sets its state or runs it on.
    Scene& scene() noexcept { return landscape; }

    // What the picture did, counted for the owner and the tests: repaints asked by the repaint
    // rule, ticks of a showing owner, and in STILL the pictures drawn and the readout repaints
    // asked between them.
    struct Counts
    {
        int repaintsAsked = 0;
        juce::uint32 framesShown = 0;
        int stillPicturesDrawn = 0;
        int readoutRepaintsAsked = 0;
    };
    const Counts& counts() const noexcept { return counted; }

    // The animation's state as the next paint draws it.
    const EngineDisplay& shownDisplay() const noexcept { return snapshot; } // the last tick's display block
    float cutFlash() const noexcept { return flash; }                      // 0..1, the cut point's flash
    double timecode() const noexcept { return clock; }                     // s, runs while the owner shows
    // The name of the parameter a zone drag set last, until the drag ends, and its reveal.
    const juce::String& touchedName() const noexcept { return touchName; }
    const TextReveal& nameReveal() const noexcept { return reveal; }

    static constexpr float kCutHitRadius = 30.0f;

private:
    ViewServices& services;
    juce::Component* owner = nullptr;
    zelk::anima::Touch touch;

    std::function<juce::String()> readoutText;
    std::function<void (const juce::String&)> onStatus;
    std::function<double()> clockMs;
    std::function<void()> onRepaintDue;
    std::function<bool (juce::ComponentPeer&)> minimisedQuery;
    std::function<void (int)> learnMenu;
    int repaintRate = 0;

    double lastClockTime = 0; // ms
    double clock = 0;         // s, the timecode
    Counts counted;
    juce::Rectangle<float> pictureArea;
    EngineDisplay snapshot;
    Scene landscape;
    SceneColours colours;
    TextReveal reveal;
    juce::String touchName, touchValue;
    juce::String hint;
    juce::String statusLine;
    float flash = 0.0f;
    float frenoFade = 0.0f;
    float glow = 0.0f;
    std::int64_t lastGlowStep = 0;
    double lastFrameTime = 0; // ms
    float pressEdge = 0.0f, pressBite = 0.0f;
    int pressRate = 0;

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
        std::vector<float> hertz;               // per point, its frequency (they follow the point count alone)
        std::vector<KeepCrossover> keep;        // per point, the KEEP crossover at keepHz (empty: none kept)
        float keepHz = 0.0f;
        std::vector<juce::Point<float>> points; // as drawn this frame, in pixels
    };
    CurveCache curveCaches[3]; // FINE STONE's filter, the filter, any other record

    // The badges' glyphs as images in device pixels, each in its place: the marks, the hint and
    // the state badges draw the same glyphs frame after frame, and the timecode and the readout
    // the same digits in the same places. The readouts of a drag, set in the proportional face,
    // put their glyphs somewhere new with every move and are drawn as they come.
    ControlSprites badgeLettering { 2u << 20 };
    // The coverage tables of the badges' fills, which stand in the same places frame after frame.
    KeptRectangles badgeBacks;

    // Whether the owner shows on a screen. Component::isShowing asks the window system on
    // every call whether the window is minimised (on X11 a round trip to the server); here the
    // components' own visibility is read every tick and the window's minimised state is asked
    // at most once a second.
    bool ownerShows();
    double minimisedAskedMs = -1.0e9;
    bool minimised = false;

    // Sets a table parameter from a zone drag, opening its gesture on the first write.
    void setParamForTouch (zelk::anima::Touch& t, const juce::String& name, int index, float plainValue);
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
