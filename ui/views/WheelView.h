#pragma once

#include "engine/EngineDisplay.h"
#include "ui/scene/AnimaPane.h"
#include "ui/widgets/ControlSprites.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zelk::tornavel::ui
{
// The step sequencer surface: the ÁNIMA picture in its top 56 %, then four page tabs and the
// four lanes of one page of 16 steps (EDGE shards, BITE bars, SHAPE labels, STRIKES dots) with
// each lane's length bracket. Drawing across EDGE or BITE writes the steps, SHAPE opens the
// shape menu, STRIKES cycles the count, a bracket drags the length; every edit is one named
// undo step. Reads the raw and heard values and the editor's copy of engine A's display block;
// writes only through parameter gestures. Message thread only.
//
// Its parts: the geometry and the hit test (WheelViewGeometry.cpp), the painting
// (WheelViewPaint.cpp), the lanes' layer that redraws only the elements that changed
// (WheelViewLayer.cpp) and the editing with the frame tick (WheelViewEditing.cpp).
class WheelView : public juce::Component
{
public:
    // Zone codes of the hit test.
    enum LaneZone : int
    {
        none = 0,
        scene = 1,
        pageTab = 2,
        edgeLane = 3,
        biteLane = 4,
        shapeLane = 5,
        strikesLane = 6,
        edgeLength = 7,
        biteLength = 8,
        shapeLength = 9,
        strikesLength = 10
    };

    // The view's geometry for a size, as its layout table gives it.
    struct Geometry
    {
        juce::Rectangle<float> paneArea;
        float paneHeight = 0, laneWidth = 0, column = 0, tabWidth = 0, lanesTop = 0, edgeHeight = 0;
        juce::Rectangle<float> lanes[4];     // EDGE, BITE, SHAPE, STRIKES as drawn
        juce::Rectangle<float> strikesHit;   // the STRIKES lane's taller hit band
        juce::Rectangle<float> tab (int i) const;
        juce::Rectangle<float> tabHit (int i) const { return tab (i).expanded (2.0f); }
        int columnOf (float x) const;
    };
    static Geometry geometryFor (float width, float height);

    explicit WheelView (ViewServices& services);
    ~WheelView() override;

    // The editor's 33 ms frame step with the display block it has just copied from engine A.
    void tick (const EngineDisplay& display);

    static juce::String hintFor (float character, int zone);

    // Whether a press or a wheel turn in a zone writes BITE: always on the BITE lane, and on the
    // EDGE lane with Ctrl held, a key the common Linux desktops leave to the program. Alt does the
    // same where it reaches the window (openbox, XFCE and KDE keep Alt+drag to move windows).
    static bool writesBite (int zone, juce::ModifierKeys mods);

    // The picture's settings the editor gives: how often it is drawn (AnimaPane::setAnimaRate)
    // and where its MIDI learn menu reports.
    void setAnimaRate (int rate) noexcept { pane.setAnimaRate (rate); }
    int animaRate() const noexcept { return pane.animaRate(); }
    void setStatusCallback (std::function<void (const juce::String&)> status) { pane.setStatusCallback (std::move (status)); }

    // The repaint of a due animation frame: the picture, and the page tabs, columns and length
    // brackets that look different from what the last paints put on the screen; the whole view
    // when the lanes' layer cannot tell (before the first paint, a new skin, character or size).
    // Every other road repaints the whole view.
    void repaintAnimated();
    // The same without the picture, or only the lanes that changed (STILL between its frames).
    void repaintChangedLanes (bool withPicture);

    int hitTestZone (juce::Point<float> point, int& step) const;
    bool isOnLengthMarker (juce::Point<float> point, juce::Rectangle<float> lane, int length) const;
    void setParamWithGesture (int index, float plainValue);

    // The shape menu, as a builder and a result handler; showShapeMenu shows it asynchronously.
    static juce::PopupMenu buildShapeMenu (int step, int current, bool glass);
    void handleShapeMenuResult (int step, int result, bool glass);
    void showShapeMenu (int step);

    void drawLengthMarker (juce::Graphics& g, float top, float height, int length, int zone) const;

    // What the lanes' layer holds, painted straight into g: the background, the page tabs, the
    // page's columns and the length brackets.
    void paintLaneLayer (juce::Graphics& g);

    // The step's shape name and two-letter label in either character.
    static juce::String shapeName (int value, bool glass);
    static juce::String shapeLabel (int value, bool glass);

    // The value the lanes show for a table parameter: heard while the audio runs, else raw.
    float shownValue (int index) const;

    // The scene change key of a display block and the current raw values.
    std::int64_t sceneChangeKey (const EngineDisplay& display) const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<juce::String()> readoutText;
    ViewServices& services;
    AnimaPane pane;
    EngineDisplay lastSnapshot;
    int hoverZone = none;
    int hoverStep = -1;
    bool pressed = false;
    bool drawBite = false;
    int lastDrawnStep = -1;
    juce::Array<int> touched;
    juce::String statusText;
    int page = 0;
    bool followPage = true;
    float flash = 0.0f;
    std::int64_t lastStepCounter = 0;
    double lastTick = 0; // ms on the pane's clock
    std::int64_t sceneKey = 0;

    // The lanes' layer is kept as an image in device pixels between paints: drawn whole when the
    // size, scale, skin or character changes, else only where a tab, column or bracket looks
    // different from the last paint. Counts of both, for the tests.
    int laneLayerBuilds = 0;
    int laneLayerUpdates = 0;
    int laneElementsRedrawn = 0;
    // Columns mended from their kept pixels rather than drawn, for the tests.
    int laneColumnsCopied = 0;

private:
    // Everything one page tab, one column or one length bracket is drawn from: a layer element
    // is drawn again exactly when its look differs from the one in the layer.
    struct TabLook
    {
        bool shown = false, hovered = false, held = false, withinLongest = false;
        int playing = -1, withinLength = 0; // the playing bar, the bars inside the EDGE lane
        std::array<float, 16> edges {};
        bool operator== (const TabLook&) const;
    };
    struct ColumnLook
    {
        int step = 0, shape = 0, strikes = 1;
        float edge = 0, bite = 0, pulse = 0; // pulse: the playing shard's flash, 0 elsewhere
        std::array<bool, 4> within {}, playing {};
        bool ghost = false, hovered = false, vowelMark = false;
        bool operator== (const ColumnLook&) const;
    };
    // The shades a column's flash sets, as drawn: the shard's fill at its tip, its outline and
    // the vowel mark, each one alpha byte.
    struct ColumnShades
    {
        juce::uint8 fill = 0, outline = 0, vowel = 0;
    };
    static ColumnShades shadesOf (const ColumnLook& look);
    struct MarkerLook
    {
        int length = 0, page = 0;
        bool hovered = false;
        bool operator== (const MarkerLook&) const;
    };
    static constexpr int kLayerElements = 4 + 16 + 4; // tabs, columns, brackets, in paint order
    struct LaneLooks
    {
        std::array<TabLook, 4> tabs;
        std::array<ColumnLook, 16> columns;
        std::array<MarkerLook, 4> markers;
    };
    // What makes the whole layer differ: skin, character, size, scale and the sub-pixel phase of
    // the view's origin on the device.
    struct LayerKey
    {
        std::array<juce::Colour, 12> colours {};
        bool displayTypeface = false, glass = false;
        int width = 0, height = 0;
        float scale = 0, phaseX = 0, phaseY = 0;
        const void* lookAndFeel = nullptr;
        bool operator== (const LayerKey&) const;
    };
    struct DevicePlacement
    {
        float scale = 1, originX = 0, originY = 0;
    };

    LaneLooks currentLooks (const Geometry& geo) const;
    void paintLanes (juce::Graphics& g, const Geometry& geo, const LaneLooks& looks, const juce::RectangleList<int>* onlyInk);
    void paintLaneBackground (juce::Graphics& g, float w, float h, bool beyondEdges) const;
    juce::Rectangle<float> inkOf (int element, const Geometry& geo, const LaneLooks& looks) const;
    juce::Rectangle<int> layerPixels (juce::Rectangle<float> area) const;
    LayerKey layerKeyFor (const DevicePlacement& placement) const;
    static bool sameLayerElement (const LaneLooks& a, const LaneLooks& b, int element);
    bool updateLaneLayer (const Geometry& geo, const DevicePlacement& placement, const LaneLooks& looks,
                          juce::RectangleList<int>& mended);
    juce::Rectangle<int> viewAreaOf (juce::Rectangle<int> layerArea) const;
    void fillLayerBackground (juce::Rectangle<int> area);
    bool mendColumnAlone (int column, juce::Rectangle<int> area, const Geometry& geo, const juce::AffineTransform& toLayer,
                          const ColumnLook& look);
    juce::Path shardPath (const Geometry& geo, int column, const ColumnLook& look, float& apexX) const;

    juce::Image laneImage;
    LayerKey laneKey;
    LaneLooks layerLooks;
    std::vector<juce::PixelARGB> backgroundRows; // the layer's background, a colour a pixel row
    std::array<juce::Rectangle<int>, kLayerElements> layerInk; // each element's pixels in the layer
    // Layer pixels a paint mended outside its clip (a look changed between the repaint's ask and
    // its paint): the screen still shows them as before, so the next due frame repaints them.
    juce::RectangleList<int> unshownLayer;
    juce::Point<int> layerOrigin; // the device pixel of the layer's first pixel at the last paint

    // A column's pixels in the layer for one look, background and all. The playing shard's flash
    // runs through the same few shades at every step, so a column mended for a look it has shown
    // before is copied back instead of drawn; kept for the layer's skin, size and scale only,
    // the least recently used going first beyond a few megabytes.
    struct KeptColumn
    {
        juce::Rectangle<int> area;
        std::vector<juce::PixelARGB> pixels;
        juce::uint64 lastUse = 0;
    };
    std::unordered_map<std::string, KeptColumn> keptColumns;
    // The ink last worked out for each column and the look it was for, the flash aside (it moves
    // no pixel of the ink), for the layer's skin, size and scale.
    mutable std::array<std::optional<std::pair<ColumnLook, juce::Rectangle<float>>>, 16> columnInk;
    size_t keptColumnBytes = 0;
    juce::uint64 keptColumnUses = 0;
    juce::Path frameOutline;                                    // the frame, stroked
    juce::Point<int> frameOutlineSize;
    float frameOutlineScale = 0;
    // The frame as the view's rounded shape cuts it, kept in device pixels: only its own pixels
    // are blended, where filling the outline walks every row of the view.
    ControlSprites frameSprites;
    // The view's rounded shape as the renderer's table of its coverage on the device, for the
    // size, device transform and device area it was made for.
    std::optional<juce::EdgeTable> frameShape;
    juce::AffineTransform frameShapeTransform;
    juce::Rectangle<int> frameShapeArea;
    ShapeRuns frameShapeRuns;
    juce::Point<int> frameShapeSize;

    void refreshPane();
    juce::String currentHint() const;
    // The undo step of an edit; a press's name gives way to one made from what it changed.
    void beginStep (const juce::String& text, bool atPress = false);
    void endTouched();
    void drawAcross (juce::Point<float> position);
    void dragLength (juce::Point<float> position);
    float rawValue (int index) const;
    bool glassShown() const noexcept { return lastSnapshot.engineBlend >= 0.5f; }
    void paintTab (juce::Graphics& g, const Geometry& geo, int tab, const TabLook& look) const;
    // The paint inside the frame's rounded shape: the lanes' layer, the picture and the lanes
    // when they are drawn in place.
    void paintInsideFrame (juce::Graphics& g, const Geometry& geo, const LaneLooks& looks,
                           const std::optional<juce::RectangleList<int>>& deviceClip);
    void updateFrameOutline (float pixelScale);
    // Makes the view's rounded shape's table for the paint's device transform and clip when the
    // kept one is not; false when it cannot be kept.
    bool keepFrameShape (juce::Graphics& g);
    void paintColumn (juce::Graphics& g, const Geometry& geo, int column, const ColumnLook& look) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WheelView)
};
} // namespace zelk::tornavel::ui
