/*
 * Shows and edits four lanes of up to 64 steps, one page of 16 at a time, below an animated
 * picture pane. Mouse handlers turn a point into a zone and step, begin a named undo step, set
 * parameters and close the gestures they opened. Each tick stores the engine's snapshot, from
 * which comparable looks are made for the tabs, columns and length markers. Painting keeps the
 * lanes in an image, mends it where a look changed and copies it to the window, while due frames
 * ask for those areas and the picture.
 */
#include "ui/WheelView.h"

#include "processor/ParamTable.h"
#include "processor/ZelkTornavelProcessor.h"
#include "ui/DeviceBlit.h"
#include "ui/DrawingHelpers.h"
#include "ui/Skins.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zelk::tornavel::ui
{
namespace
{
constexpr int kStepsPerPage = 16;
constexpr int kPages = 4;
constexpr int kLanes = 4;
constexpr float kLeft = 10.0f; // lanes and tabs start here

// Per lane: its first step parameter, its length parameter and its readout name.
constexpr int kLaneFirstStep[kLanes] { idx::edgeStep0, idx::biteStep0, idx::shapeStep0, idx::strikesStep0 };
// The order is that of the lane zones, the length zones and the length parameters, which are
// reached elsewhere by adding the lane number to the EDGE entry.
const char* const kLaneNames[kLanes] { "EDGE", "BITE", "SHAPE", "STRIKES" };

// SHAPE step value -> name and two-letter label, KNIFE then GLASS.
const char* const kKnifeShapeNames[10] { "HONE", "POINT", "BLADE", "STROP", "NICK", "A", "E", "I", "O", "U" };
// The five vowels sit at 5 to 9 in both characters; the menu's separator and the vowel tests in
// the painting rely on that split.
const char* const kKnifeShapeLabels[10] { "HO", "PT", "BL", "ST", "NK", "A", "E", "I", "O", "U" };
const char* const kGlassShapeNames[10] { "LP", "BP", "HP", "NOTCH", "PEAK", "A", "E", "I", "O", "U" };
const char* const kGlassShapeLabels[10] { "LP", "BP", "HP", "NO", "PK", "A", "E", "I", "O", "U" };

// The splinter hashes of a GLASS shard, in the order the shape uses them.
constexpr std::uint32_t kSplinterSeeds[5] { 668265263u, 2004795789u, 1336530526u, 3341326315u, 2673061052u };

// Mouse cursor by zone code.
juce::MouseCursor::StandardCursorType cursorFor (int zone)
{
    switch (zone)
    {
        case WheelView::pageTab:
        case WheelView::shapeLane:
        case WheelView::strikesLane: return juce::MouseCursor::PointingHandCursor;
        case WheelView::edgeLane:
        case WheelView::biteLane: return juce::MouseCursor::CrosshairCursor;
        case WheelView::edgeLength:
        case WheelView::biteLength:
        case WheelView::shapeLength:
        case WheelView::strikesLength: return juce::MouseCursor::LeftRightResizeCursor;
        default: return juce::MouseCursor::NormalCursor;
    }
}

// The literals hold UTF-8 bytes for the middle dot, so they need to be decoded as UTF-8 and not as
// plain characters.
juce::String hintText (const char* utf8) { return juce::String (juce::CharPointer_UTF8 (utf8)); }

// Rounds to the nearest integer, halves to even, as a 32-bit number; non-finite gives 0.
std::int32_t roundEven (float v)
{
    if (! std::isfinite (v))
        return 0;
    // The limits are applied as doubles because a float cannot hold 2147483647 exactly. 2.5
    // becomes 2 and 3.5 becomes 4 in the default rounding mode.
    return (std::int32_t) juce::jlimit (-2147483648.0, 2147483647.0, (double) std::nearbyint (v));
}

juce::Font smallFont() { return smallMonoFont().withExtraKerningFactor (0.04f); }

// Tells whether the values the engine last reported are fresh enough to show. A stamp of 0 means
// there is none yet; with a stamp of 1000 they count up to clock 1399 and no longer at 1400.
bool heardIsCurrent (const ZelkTornavelProcessor& p)
{
    // Stamp first: a block that ends after the clock read must not make the age wrap.
    const auto stamp = p.heardStamp.load();
    const auto now = juce::Time::getMillisecondCounter();
    return stamp != 0 && (now < stamp || now - stamp < 400);
}
} // namespace

//==============================================================================
juce::Rectangle<float> WheelView::Geometry::tab (int i) const
{
    // Four tabs and three gaps of 6 fill the lane width exactly, which is where the 18 in
    // geometryFor comes from.
    return { kLeft + (float) i * (tabWidth + 6.0f), paneHeight + 4.0f, tabWidth, 9.0f };
}

int WheelView::Geometry::columnOf (float x) const
{
    // Written as a negated comparison so that a column width that is not a number is refused too.
    // Points beside the lanes are held to column 0 or 15.
    if (! (column > 0.0f) || ! std::isfinite (x))
        return 0;
    return juce::jlimit (0, kStepsPerPage - 1, (int) std::floor ((x - kLeft) / column));
}

// Splits the view from the top down; EDGE takes whatever the fixed rows leave. For 340 by 240 the
// pane is 134 high, the lanes start at 154, columns are 20 wide and EDGE is 47 high. Painting,
// hit-testing and the ink bounds share these figures.
WheelView::Geometry WheelView::geometryFor (float w, float h)
{
    Geometry g;
    g.paneHeight = std::min (h, std::round (0.56f * h));
    g.paneArea = { 0.0f, 0.0f, w, g.paneHeight };
    g.laneWidth = std::max (0.0f, w - 20.0f);
    g.column = g.laneWidth / (float) kStepsPerPage;
    g.tabWidth = (g.laneWidth - 18.0f) / 4.0f;
    g.lanesTop = std::min (h, g.paneHeight + 20.0f);
    const float below = h - g.lanesTop;
    // The 39 units are BITE, SHAPE and STRIKES with their gaps and a small margin below. In a low
    // view EDGE shrinks to 0 and not below.
    g.edgeHeight = below - std::min (below, 39.0f);
    const float t0 = g.lanesTop, e = g.edgeHeight, width = g.laneWidth;
    g.lanes[0] = { kLeft, t0, width, e };
    g.lanes[1] = { kLeft, t0 + e + 2.0f, width, 10.0f };
    g.lanes[2] = { kLeft, t0 + e + 13.0f, width, 13.0f };
    g.lanes[3] = { kLeft, t0 + e + 26.0f, width, 10.0f };
    // The click area is taller than the dots' row and reaches 4 units up into SHAPE; hitTestZone
    // tests SHAPE first, so the overlap belongs to SHAPE.
    g.strikesHit = { kLeft, t0 + e + 22.0f, width, 18.0f };
    return g;
}

//==============================================================================
WheelView::WheelView (ZelkTornavelProcessor& p)
    : processor (p), pane (p, *this)
{
    pane.setupZones();
    pane.onRepaintDue = [this] { repaintAnimated(); };
    // The outer callback is looked up when the pane asks, so it may be set after construction or
    // left empty.
    pane.readoutText = [this] { return readoutText ? readoutText() : juce::String(); };
}

WheelView::~WheelView()
{
    // A view closed mid-edit still closes the gestures it opened.
    endTouched();
    pane.touch.endGestures();
}

float WheelView::rawValue (int index) const
{
    return processor.rawValues[index]->load();
}

// Shows what the engine last used while its report is fresh, and the parameter itself otherwise.
// Editing code reads rawValue instead, so that it builds on the stored value.
float WheelView::shownValue (int index) const
{
    return heardIsCurrent (processor) ? processor.heardValues[index].load (std::memory_order_relaxed) : rawValue (index);
}

juce::String WheelView::shapeName (int value, bool glass)
{
    // Values outside 0 to 9 take the nearest end, which keeps the table lookup in range.
    const int v = juce::jlimit (0, 9, value);
    return glass ? kGlassShapeNames[v] : kKnifeShapeNames[v];
}

juce::String WheelView::shapeLabel (int value, bool glass)
{
    const int v = juce::jlimit (0, 9, value);
    return glass ? kGlassShapeLabels[v] : kKnifeShapeLabels[v];
}

// Returns an empty text for zones without a hint. From character 0.5 upwards the GLASS wording is
// used.
juce::String WheelView::hintFor (float character, int zone)
{
    const bool glass = character >= 0.5f;
    switch (zone)
    {
        case pageTab: return hintText ("CLICK: SHOW THAT PAGE OF 16 (A LANE RUNS UP TO 64)  \xc2\xb7  DOUBLE-CLICK: FOLLOW THE PLAYING PAGE");
        case edgeLane:
            return glass ? hintText ("DRAW ACROSS THE SHARDS: EACH ONE'S CUT  \xc2\xb7  WITH OPTION: ITS RES")
                         : hintText ("DRAW ACROSS THE STEPS: EDGE  \xc2\xb7  WITH OPTION: BITE");
        case biteLane: return glass ? "DRAW ACROSS: RES (HOW EACH SHARD RINGS)" : "DRAW ACROSS: BITE (HOW HARD EACH STEP PRESSES)";
        case shapeLane:
            return glass ? "CLICK: THE SHARD'S SHAPE (LP BP HP NOTCH PEAK, A E I O U)"
                         : "CLICK: THE STEP'S SHAPE (HONE POINT BLADE STROP NICK, A E I O U)";
        case strikesLane: return "CLICK: HOW MANY TIMES THE STEP STRIKES";
        case edgeLength: return "DRAG: EDGE LENGTH";
        case biteLength: return "DRAG: BITE LENGTH";
        case shapeLength: return "DRAG: SHAPE LENGTH";
        case strikesLength: return "DRAG: STRIKES LENGTH";
        default: return {};
    }
}

//==============================================================================
bool WheelView::isOnLengthMarker (juce::Point<float> point, juce::Rectangle<float> lane, int length) const
{
    const auto geo = geometryFor ((float) getWidth(), (float) getHeight());
    // The marker stands on the right edge of the lane's last step: with columns of 20, a length of
    // 12 on the first page puts it at x = 250, and points less than 4 units away hit it.
    const float markerX = kLeft + (float) (length - kStepsPerPage * page) * geo.column;
    return point.y >= lane.getY() - 1.0f && point.y <= lane.getBottom() + 1.0f && std::abs (point.x - markerX) < 4.0f;
}

// Finds what lies under a point. step is the page number for a tab, the absolute step 0 to 63 in
// the lane area, and -1 outside the view or over the picture. It can be set even when the zone is
// none.
int WheelView::hitTestZone (juce::Point<float> p, int& step) const
{
    step = -1;
    const float w = (float) getWidth(), h = (float) getHeight();
    if (p.x < 0.0f || p.y < 0.0f || p.x >= w || p.y >= h)
        return none;

    const auto geo = geometryFor (w, h);
    if (p.y < geo.paneHeight)
        return scene;

    for (int i = 0; i < kPages; ++i)
        if (geo.tabHit (i).contains (p))
        {
            step = i;
            return pageTab;
        }

    step = page * kStepsPerPage + geo.columnOf (p.x);
    // The side limits apply to the lower three lanes. EDGE also takes points in the left and right
    // margins, so a stroke can start slightly beside its first or last column.
    const bool withinLanes = p.x >= kLeft && p.x < kLeft + geo.laneWidth;
    const auto inRows = [&p] (juce::Rectangle<float> r) { return p.y >= r.getY() && p.y < r.getBottom(); };

    int lane = -1;
    if (inRows (geo.lanes[0]))
        lane = 0;
    else if (withinLanes && inRows (geo.lanes[1]))
        lane = 1;
    else if (withinLanes && inRows (geo.lanes[2]))
        lane = 2;
    else if (withinLanes && inRows (geo.strikesHit))
        lane = 3;
    if (lane < 0)
        return none;

    // A length marker wins over the step beneath it. Adding the lane number needs the lane zones
    // and the length zones each to follow one another in lane order.
    return isOnLengthMarker (p, geo.lanes[lane], lastSnapshot.laneLength[lane]) ? edgeLength + lane : edgeLane + lane;
}

//==============================================================================
void WheelView::setParamWithGesture (int index, float plainValue)
{
    // An index outside the table or a value that is not finite leaves both the parameter and the
    // gesture list unchanged.
    if (index < 0 || index >= kNumTableParams || ! std::isfinite (plainValue))
        return;
    auto* parameter = processor.params[index];
    // A parameter's gesture is opened once per edit however many values follow, and stays open
    // until endTouched. A drag thus reaches the host as one gesture per step it crosses.
    if (! touched.contains (index))
    {
        touched.add (index);
        parameter->beginChangeGesture();
    }
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void WheelView::beginStep (const juce::String& text)
{
    beginNamedUndoStep (processor, text);
}

// Closes the gestures opened through setParamWithGesture. It is called at the end of an edit and
// from the destructor, so it has to do nothing when the list is empty.
void WheelView::endTouched()
{
    if (touched.isEmpty())
        return;
    for (int index : touched)
        processor.params[index]->endChangeGesture();
    // The list is emptied after the loop, so the next edit opens its gestures afresh.
    touched.clearQuick();
    // The edit's values land in its own step now, not whenever the tree's timer runs.
    processor.apvts.copyState();
}

void WheelView::refreshPane()
{
    pane.refresh (currentHint(), statusText);
}

// Relies on none and scene coming before pageTab among the zones. While a lane is pressed the hint
// gives way to statusText, which shows the value being drawn.
juce::String WheelView::currentHint() const
{
    return hoverZone >= pageTab && ! pressed ? hintFor (lastSnapshot.engineBlend, hoverZone) : juce::String();
}

//==============================================================================
void WheelView::mouseMove (const juce::MouseEvent& e)
{
    refreshPane();
    if (pane.area.contains (e.position))
    {
        // No repaint is asked for here: the hover is part of the looks, so the next animated
        // repaint finds the column or tab that lost it.
        if (hoverZone != none || hoverStep != -1)
        {
            hoverZone = none;
            hoverStep = -1;
        }
        pane.touch.hover (e.position);
        return;
    }

    pane.touch.hover (e.position);
    int step = -1;
    const int zone = hitTestZone (e.position, step);
    if (zone != hoverZone || step != hoverStep)
    {
        hoverZone = zone;
        hoverStep = step;
        repaint();
    }
    setMouseCursor (cursorFor (zone));
}

void WheelView::mouseExit (const juce::MouseEvent&)
{
    auto& touch = pane.touch;
    // During a touch in the pane the hovered item is kept, because the drag may run outside the
    // view.
    if (touch.active == nullptr && touch.hovered != nullptr)
    {
        touch.hovered = nullptr;
        repaint();
    }
    // While a lane is pressed hoverZone must stay, since mouseDrag chooses its action by it.
    if (! pressed && hoverZone != none)
    {
        hoverZone = none;
        hoverStep = -1;
        repaint();
    }
}

void WheelView::mouseDown (const juce::MouseEvent& e)
{
    refreshPane();
    if (pane.area.contains (e.position))
    {
        // A press in the picture belongs to the pane; clearing pressed keeps the lane drag from
        // acting on it.
        pressed = false;
        pane.touchName = {};
        const bool hit = pane.touch.press (e);
        if (hit && ! e.mods.isPopupMenu())
            repaint();
        return;
    }
    if (e.mods.isPopupMenu() || e.mods.isRightButtonDown())
        return;

    int step = -1;
    const int zone = hitTestZone (e.position, step);
    // The zone is held for the whole press, so a stroke carries on in its lane when the pointer
    // leaves it.
    hoverZone = zone;
    hoverStep = step;
    pressed = zone != none;
    // -1 marks the start of a stroke: the first step is set alone, with no line drawn from an
    // earlier one.
    lastDrawnStep = -1;
    drawBite = zone == biteLane || e.mods.isAltDown();

    switch (zone)
    {
        case pageTab:
            page = juce::jlimit (0, kPages - 1, step);
            // A click pins the page, and tick stops following the playing one until a double-click
            // on a tab.
            followPage = false;
            // For a tab, step was a page number, which must not be left behind as a hovered lane
            // step.
            hoverStep = -1;
            pressed = false;
            break;
        case edgeLane:
        case biteLane:
            // The undo step is begun before the first value changes. Its gestures stay open
            // through the drag and are closed in mouseUp.
            beginStep (drawBite ? "STEPS  BITE" : "STEPS  EDGE");
            drawAcross (e.position);
            break;
        case shapeLane:
            pressed = false;
            showShapeMenu (step);
            break;
        case strikesLane:
        {
            pressed = false;
            const int index = idx::strikesStep0 + step;
            // The remainder is made non-negative, and a count of 4 becomes 0. A click then goes 1,
            // 2, 3, 4 and back to 1; with shift it goes down, so 3 gives (3 + 2) % 4 + 1 = 2 and 1
            // gives 4.
            const int k = ((int) rawValue (index) % 4 + 4) % 4;
            const int count = e.mods.isShiftDown() ? (k + 2) % 4 + 1 : k + 1;
            beginStep ("STRIKES " + juce::String (step + 1) + "  " + juce::String (count));
            setParamWithGesture (index, (float) count);
            endTouched();
            break;
        }
        case edgeLength:
        case biteLength:
        case shapeLength:
        // The press itself leaves the length alone; it changes with the first drag.
        case strikesLength: beginStep ("LANE LENGTH"); break;
        default: break;
    }
    repaint();
}

// Sets the step under the pointer, and those skipped since the last event, from the pointer's
// height in the lane. The caller must have begun the undo step and set hoverZone, drawBite and
// lastDrawnStep.
void WheelView::drawAcross (juce::Point<float> position)
{
    const auto geo = geometryFor ((float) getWidth(), (float) getHeight());
    const int step = page * kStepsPerPage + geo.columnOf (position.x);
    // With the option key held over EDGE, BITE is written but read off against the tall EDGE lane,
    // which gives a finer drag.
    const auto target = drawBite && hoverZone == biteLane ? geo.lanes[1] : geo.lanes[0];
    const float height = target.getHeight();
    // The lane's bottom is 0 and its top 1. A lane squeezed to no height still answers, with 1
    // above its bottom and 0 from there down.
    const float v = height > 0.0f ? juce::jlimit (0.0f, 1.0f, (target.getBottom() - position.y) / height)
                                  : (position.y < target.getBottom() ? 1.0f : 0.0f);
    const int first = drawBite ? idx::biteStep0 : idx::edgeStep0;

    if (lastDrawnStep < 0)
    {
        setParamWithGesture (first + step, v);
    }
    else
    {
        // A fast stroke skips columns between events: fill them on the straight line from the
        // last drawn step's value to this one.
        const int from = lastDrawnStep;
        // Read back from the parameter, so the line starts at the value actually stored for the
        // last drawn step.
        const float held = rawValue (first + from);
        for (int i = std::min (from, step); i <= std::max (from, step); ++i)
        {
            // From step 4 at 0.2 to step 8 at 0.8 the steps between get 0.35, 0.5 and 0.65. It
            // also works leftwards, where both differences are negative. The first case avoids
            // dividing by zero when the pointer stays in one column.
            const float value = from == step ? v
                                             : juce::jlimit (0.0f, 1.0f, held + (v - held) * (float) (i - from) / (float) (step - from));
            setParamWithGesture (first + i, value);
        }
    }

    lastDrawnStep = step;
    hoverStep = step;
    statusText = juce::String (drawBite ? "BITE " : "EDGE ") + juce::String (step + 1) + "  "
                 + juce::String (roundEven (100.0f * v)) + "%";
    repaint();
}

void WheelView::dragLength (juce::Point<float> position)
{
    const auto geo = geometryFor ((float) getWidth(), (float) getHeight());
    const int lane = hoverZone - edgeLength;
    const float columns = geo.column > 0.0f ? (position.x - kLeft) / geo.column : 0.0f;
    // Snaps to the nearest column edge: on the second page, 6.6 columns in gives 16 + 7 = 23.
    // Dragging left past the page shortens the lane into earlier pages, down to 1. The inner limit
    // keeps the sum far from overflow.
    const int length = juce::jlimit (1, 64, page * kStepsPerPage + roundEven (juce::jlimit (-1000.0f, 1000.0f, columns)));
    setParamWithGesture (idx::edgeLength + lane, (float) length);
    statusText = juce::String (kLaneNames[lane]) + " LENGTH  " + juce::String (length);
    repaint();
}

void WheelView::mouseDrag (const juce::MouseEvent& e)
{
    if (pane.touch.active != nullptr)
    {
        pane.touch.drag (e);
        return;
    }
    if (! pressed || e.mods.isRightButtonDown())
        return;
    // The zone latched at the press decides, not the one now under the pointer.
    if (hoverZone == edgeLane || hoverZone == biteLane)
        drawAcross (e.position);
    else if (hoverZone >= edgeLength && hoverZone <= strikesLength)
        dragLength (e.position);
}

void WheelView::mouseUp (const juce::MouseEvent& e)
{
    if (pane.touch.active != nullptr)
    {
        pane.touch.release (e.position);
        pane.touchName = {};
        // The pane's edit is written to the state tree at once, as endTouched does for the lanes.
        processor.apvts.copyState();
        repaint();
        return;
    }
    endTouched();
    pressed = false;
    statusText = {};
    int step = -1;
    // The pointer may have ended somewhere else than the pressed zone, so the hover is worked out
    // afresh.
    hoverZone = hitTestZone (e.position, step);
    hoverStep = step;
    repaint();
}

void WheelView::mouseDoubleClick (const juce::MouseEvent& e)
{
    int step = -1;
    const int zone = hitTestZone (e.position, step);
    if (zone == pageTab)
    {
        // The click before it has already pinned the page in mouseDown, so following is switched
        // on again here. The page itself moves at the next tick while the engine runs.
        followPage = true;
        repaint();
    }
    else if (zone == scene)
    {
        refreshPane();
        pane.touch.doubleClick (e.position);
    }
}

void WheelView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    int step = -1;
    const int zone = hitTestZone (e.position, step);
    if (zone == scene)
    {
        refreshPane();
        // The state is copied and the view repainted just when the pane reports that the wheel
        // changed something.
        const bool drove = pane.touch.wheel (e, wheel);
        pane.touchName = {};
        if (drove)
        {
            processor.apvts.copyState();
            repaint();
        }
        return;
    }
    if (zone != edgeLane && zone != biteLane)
        return;

    // A wheel delta of 1 moves the value by 0.25, or by 0.0625 with shift. Each wheel event is an
    // undo step of its own, with its gesture closed at once.
    const float fine = e.mods.isShiftDown() ? 0.25f : 1.0f;
    const bool bite = zone == biteLane || e.mods.isAltDown();
    const int index = (bite ? idx::biteStep0 : idx::edgeStep0) + step;
    beginStep (juce::String (bite ? "BITE " : "EDGE ") + juce::String (step + 1));
    setParamWithGesture (index, juce::jlimit (0.0f, 1.0f, rawValue (index) + fine * wheel.deltaY * 0.25f));
    endTouched();
    repaint();
}

//==============================================================================
juce::PopupMenu WheelView::buildShapeMenu (int step, int current, bool glass)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ((glass ? "SHARD " : "STEP ") + juce::String (step + 1));
    // Item ids 1 to 10 set this step and 101 to 110 set the whole lane; 0 is left free because the
    // menu returns it when dismissed. handleShapeMenuResult undoes this numbering.
    for (int v = 0; v < 10; ++v)
    {
        if (v == 5)
            menu.addSeparator();
        menu.addItem (v + 1, shapeName (v, glass), true, v == current);
    }
    menu.addSeparator();
    juce::PopupMenu every;
    for (int v = 0; v < 10; ++v)
        every.addItem (v + 101, shapeName (v, glass));
    menu.addSubMenu ("EVERY STEP", every);
    return menu;
}

void WheelView::handleShapeMenuResult (int step, int result, bool glass)
{
    if (result < 1)
        return;
    // 4 and 104 both mean shape 3. Ids between the two ranges give a value above 9 and are dropped
    // below.
    const int value = result <= 100 ? result - 1 : result - 101;
    if (value < 0 || value > 9 || step < 0 || step >= idx::laneSteps)
        return;
    const auto name = shapeName (value, glass);

    if (result >= 101)
    {
        // Every step of the lane, also those beyond its length.
        beginStep ("EVERY STEP  " + name);
        // All 64 changes belong to the one undo step begun above, and their gestures are closed
        // together after the branch.
        for (int s = 0; s < idx::laneSteps; ++s)
            setParamWithGesture (idx::shapeStep0 + s, (float) value);
    }
    else
    {
        beginStep ("SHAPE " + juce::String (step + 1) + "  " + name);
        setParamWithGesture (idx::shapeStep0 + step, (float) value);
    }
    endTouched();
    repaint();
}

void WheelView::showShapeMenu (int step)
{
    if (step < 0 || step >= idx::laneSteps)
        return;
    const bool glass = glassShown();
    // The ticked entry comes from the stored parameter, not from the value last heard.
    const int current = (int) rawValue (idx::shapeStep0 + step);
    buildShapeMenu (step, current, glass)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [view = juce::Component::SafePointer<WheelView> (this), step, glass] (int result) {
                            if (view != nullptr)
                                view->handleShapeMenuResult (step, result, glass);
                        });
}

//==============================================================================
std::int64_t WheelView::sceneChangeKey (const EngineDisplay& d) const
{
    // Unsigned arithmetic wraps where the signed key would overflow.
    std::uint64_t k = (std::uint64_t) (d.stepIndex / 16) * std::uint64_t { 1000003 };
    // The two additions give four distinct sums, 0, 7, 13 and 20, so each combination of hold and
    // character changes the key in its own way.
    if (d.frenoHold > 0.5f)
        k += 7;
    if (d.engineBlend > 0.5f)
        k += 13;
    // Multiplying before each addition makes the order count, so two controls that swap values
    // still change the key. Rounding to thousandths hides movements too small to matter.
    for (int index : { idx::edge, idx::bite, idx::rate, idx::stone, idx::range, idx::sharp })
        k = std::uint64_t { 31 } * k + (std::uint64_t) (std::int64_t) roundEven (1000.0f * rawValue (index));
    // Samples every third EDGE step, 0 to 63, in hundredths.
    for (int s = 0; s < idx::laneSteps; s += 3)
        k = std::uint64_t { 17 } * k + (std::uint64_t) (std::int64_t) roundEven (100.0f * rawValue (idx::edgeStep0 + s));
    return (std::int64_t) k;
}

// Takes in one engine snapshot. Flash, snapshot and page are updated before the pane advances, so
// callbacks it makes see this tick's state.
void WheelView::tick (const EngineDisplay& d)
{
    const double now = pane.nowMs();
    // The first tick has no predecessor and counts as 33 ms. A long pause counts as at most 0.2
    // seconds, so the animation does not leap.
    const float dt = lastTick == 0 ? 0.033f : (float) juce::jlimit (0.0, 0.2, (now - lastTick) / 1000.0);
    lastTick = now;

    // Must run before lastStepCounter is overwritten. A skipped step or a hold starts no flash.
    if (d.stepIndex != lastStepCounter && d.stepSkipped == 0 && d.frenoHold < 0.5f)
        flash = 1.0f;
    lastStepCounter = d.stepIndex;
    lastSnapshot = d;
    // The flash fades from 1 in a quarter of a second, already within the tick that lit it, but
    // does not fall below the engine's own strikeFlash.
    flash = std::max (flash - 4.0f * dt, d.strikeFlash);

    // The page follows EDGE's position, so step 37 shows page 2. A stopped engine leaves the page
    // where it was.
    if (followPage && d.running != 0)
        page = juce::jlimit (0, kPages - 1, d.lanePos[0] / kStepsPerPage);

    const auto key = sceneChangeKey (d);
    const bool changed = key != sceneKey;
    sceneKey = key;

    pane.advance (d, { currentHint(), statusText, pressed, changed });
}

void WheelView::resized()
{
    refreshPane();
}

//==============================================================================
namespace
{
// Where the view's origin lands on the device and at what scale, when the mapping is a plain
// scale and offset (no rotation or shear, the same scale on both axes); nothing otherwise.
std::optional<juce::AffineTransform> scaleAndOffsetOf (juce::Graphics& g)
{
    const auto t = deviceTransformOf (g);
    if (! t.has_value())
        return std::nullopt;
    // The finite and size checks on the offsets protect the later conversion to whole pixels. A
    // mapping refused here makes paint draw the lanes in place instead of through the layer.
    const bool plain = t->mat01 == 0.0f && t->mat10 == 0.0f && t->mat00 >= 0.05f && t->mat00 <= 16.0f
                       && std::abs (t->mat00 - t->mat11) <= 1.0e-5f * t->mat00 && std::isfinite (t->mat02)
                       && std::isfinite (t->mat12) && std::abs (t->mat02) < 1.0e6f && std::abs (t->mat12) < 1.0e6f;
    return plain ? t : std::nullopt;
}

// The fraction of a device pixel by which an origin misses the grid, in the 256ths the renderer
// resolves, in [0, 1).
float phaseOf (float origin)
{
    // An origin of 12.3 gives 77 / 256, about 0.301. One of 12.999 rounds up to a full pixel and
    // is returned as 0, so that the result stays below 1.
    const float phase = std::round ((origin - std::floor (origin)) * 256.0f) / 256.0f;
    return phase >= 1.0f ? 0.0f : phase;
}

// Longest side of the layer image. A larger view gets no layer and its lanes are drawn in place.
constexpr int kMaxLayerPixels = 8192;
} // namespace

// Equal looks mean the tab's pixels are reused as they are, so everything paintTab takes from the
// look has to be compared; a field left out would leave old pixels standing.
bool WheelView::TabLook::operator== (const TabLook& o) const
{
    return shown == o.shown && hovered == o.hovered && held == o.held && withinLongest == o.withinLongest
           && playing == o.playing && withinLength == o.withinLength && edges == o.edges;
}

// The floats are compared exactly, so even the smallest change redraws the column. pulse differs
// from frame to frame while the flash fades, which redraws the playing column.
bool WheelView::ColumnLook::operator== (const ColumnLook& o) const
{
    return step == o.step && shape == o.shape && strikes == o.strikes && edge == o.edge && bite == o.bite && pulse == o.pulse
           && within == o.within && playing == o.playing && ghost == o.ghost && hovered == o.hovered && vowelMark == o.vowelMark;
}

// The page counts because the marker's place is measured from the page's first step.
bool WheelView::MarkerLook::operator== (const MarkerLook& o) const
{
    return length == o.length && page == o.page && hovered == o.hovered;
}

// A difference in any of these makes the whole layer be painted anew, since they affect pixels
// across it.
bool WheelView::LayerKey::operator== (const LayerKey& o) const
{
    return colours == o.colours && displayTypeface == o.displayTypeface && glass == o.glass && width == o.width
           && height == o.height && scale == o.scale && phaseX == o.phaseX && phaseY == o.phaseY && lookAndFeel == o.lookAndFeel;
}

// Gathers what the lanes show into plain values that can be compared with those the layer was
// painted from. State that changes the lanes' pixels must end up here or in the layer's key, or
// the layer will not be mended for it.
WheelView::LaneLooks WheelView::currentLooks (const Geometry&) const
{
    const auto& d = lastSnapshot;
    // Asked once, so that all looks of a frame come from the same source even if the report goes
    // stale halfway.
    const bool heard = heardIsCurrent (processor);
    const auto shown = [this, heard] (int index) {
        return heard ? processor.heardValues[index].load (std::memory_order_relaxed) : rawValue (index);
    };
    LaneLooks looks;

    const int longest = *std::max_element (std::begin (d.laneLength), std::end (d.laneLength));
    for (int i = 0; i < kPages; ++i)
    {
        auto& tab = looks.tabs[(size_t) i];
        const int first = kStepsPerPage * i;
        tab.shown = i == page;
        tab.hovered = hoverZone == pageTab && hoverStep == i;
        // Held marks the tab of a page pinned by a click.
        tab.held = tab.shown && ! followPage;
        tab.withinLongest = first < longest;
        // The playing step counted within this page, or -1 when the engine is stopped or playing
        // elsewhere.
        tab.playing = d.running != 0 && d.lanePos[0] >= first && d.lanePos[0] < first + kStepsPerPage ? d.lanePos[0] - first : -1;
        // For a length of 20 the tabs give 16, 4, 0 and 0.
        tab.withinLength = juce::jlimit (0, kStepsPerPage, d.laneLength[0] - first);
        for (int j = 0; j < kStepsPerPage; ++j)
            tab.edges[(size_t) j] = shown (idx::edgeStep0 + first + j);
    }

    const bool glass = glassShown();
    const bool voice = shown (idx::voiceOn) >= 0.5f;
    for (int j = 0; j < kStepsPerPage; ++j)
    {
        auto& column = looks.columns[(size_t) j];
        const int s = kStepsPerPage * page + j;
        column.step = s;
        column.edge = shown (idx::edgeStep0 + s);
        column.bite = shown (idx::biteStep0 + s);
        column.shape = (int) shown (idx::shapeStep0 + s);
        column.strikes = juce::jlimit (1, 4, (int) shown (idx::strikesStep0 + s));
        for (int lane = 0; lane < kLanes; ++lane)
        {
            column.within[(size_t) lane] = s < d.laneLength[lane];
            // A position beyond the lane's length lights nothing.
            column.playing[(size_t) lane] = column.within[(size_t) lane] && s == d.lanePos[lane];
        }
        column.ghost = d.voice2.inUse == 1 && s == d.lagPos[0];
        column.hovered = hoverStep == s && (hoverZone == edgeLane || hoverZone == biteLane);
        // Runs from 0.55 to 1 on the step EDGE is playing and is 0 elsewhere, so a fading flash
        // touches one column and not the whole page.
        column.pulse = column.playing[0] ? 0.55f + 0.45f * flash : 0.0f;
        column.vowelMark = glass && column.within[2] && column.shape >= 5 && column.shape <= 9 && voice;
    }

    for (int lane = 0; lane < kLanes; ++lane)
        looks.markers[(size_t) lane] = { d.laneLength[lane], page, hoverZone == edgeLength + lane };
    return looks;
}

//==============================================================================
void WheelView::drawLengthMarker (juce::Graphics& g, float top, float height, int length, int zone) const
{
    // The marker shows on the page where the lane ends: a length of 16 is drawn at the right edge
    // of page 0 and not at the left edge of page 1. inkOf repeats this test and has to agree with
    // it.
    if (! (kStepsPerPage * page < length && length <= kStepsPerPage * page + kStepsPerPage))
        return;
    const auto geo = geometryFor ((float) getWidth(), (float) getHeight());
    const auto& palette = currentPalette();
    const float x = kLeft + (float) (length - kStepsPerPage * page) * geo.column;
    // Page and hover are read from the view, not from the look, so the looks passed to paintLanes
    // must come from the view's present state.
    const bool hovered = hoverZone == zone;

    g.setColour (hovered ? palette[Palette::ink] : palette[Palette::dim].withAlpha (alphaByte (0.6f)));
    g.drawLine (x, top + 1.0f, x, top + height - 1.0f, hovered ? 1.5f : 1.0f);
    g.drawLine (x, top + 1.0f, x - 3.0f, top + 1.0f, 1.0f);
    g.drawLine (x, top + height - 1.0f, x - 3.0f, top + height - 1.0f, 1.0f);
}

void WheelView::paintTab (juce::Graphics& g, const Geometry& geo, int i, const TabLook& look) const
{
    const auto& palette = currentPalette();
    const auto tab = geo.tab (i);
    const float q = tab.getWidth() / 16.0f;

    g.setColour (palette[Palette::well].brighter (look.shown ? 0.15f : 0.05f));
    g.fillRoundedRectangle (tab, 2.0f);

    for (int j = 0; j < kStepsPerPage; ++j)
    {
        const float barHeight = std::max (1.0f, 7.0f * look.edges[(size_t) j]);
        if (j == look.playing)
            g.setColour (palette[Palette::cool].brighter (0.5f));
        else if (j < look.withinLength)
            g.setColour (palette[Palette::cool].withAlpha ((juce::uint8) 0x8c));
        else
            g.setColour (palette[Palette::dim].withAlpha ((juce::uint8) 0x33));
        g.fillRect (juce::Rectangle<float> (tab.getX() + 0.2f * q + (float) j * q, tab.getY() + 8.0f - barHeight, 0.6f * q, barHeight));
    }

    const auto outline = look.shown ? palette[Palette::cool] : look.hovered ? palette[Palette::ink] : palette[Palette::dim];
    const juce::uint8 alpha = look.shown ? 0xe6 : (look.withinLongest ? 0x80 : 0x40);
    g.setColour (outline.withAlpha (alpha));
    g.drawRoundedRectangle (tab, 2.0f, look.shown ? 1.1f : 0.7f);

    if (look.held)
    {
        g.setColour (palette[Palette::dim].withAlpha ((juce::uint8) 0xcc));
        g.setFont (smallFont());
        g.drawText ("HELD", juce::Rectangle<float> (tab.getX(), tab.getY(), std::max (0.0f, tab.getWidth() - 3.0f), 9.0f),
                    juce::Justification::centredRight, false);
    }
}

// Builds the outline used for both painting and measuring a step. apexX returns where the fill's
// gradient and the cut line start: the column's centre for a blade, the splinter's tip in GLASS.
juce::Path WheelView::shardPath (const Geometry& geo, int j, const ColumnLook& look, float& apexX) const
{
    const float c = geo.column, bottom = geo.lanesTop + geo.edgeHeight;
    const float x = kLeft + (float) j * c, centre = x + c / 2.0f;
    // EDGE 0 still gives 8% of the lane's height and 1 fills it. paintColumn and inkOf work out
    // the same top and must change along with this.
    const float top = bottom - (0.92f * look.edge + 0.08f) * geo.edgeHeight;
    const float height = bottom - top;

    juce::Path shard;
    apexX = centre;
    if (! glassShown())
    {
        // A blade.
        shard.startNewSubPath (centre - 0.22f * c, bottom);
        shard.lineTo (centre - 0.22f * c, top + 0.22f * height);
        shard.quadraticTo (centre - 0.22f * c, top, centre + 0.154f * c, top);
        shard.lineTo (centre + 0.22f * c, top + 0.12f * height);
        shard.lineTo (centre + 0.22f * c, bottom);
        shard.closeSubPath();
    }
    else
    {
        // A splinter of the step's own shape, the same from frame to frame.
        float u[5];
        // Hashing the absolute step number ties the shape to the step, not to the column, so each
        // page shows its own splinters.
        for (int i = 0; i < 5; ++i)
            u[i] = hash24 ((std::uint32_t) look.step * sceneHash::p5 + kSplinterSeeds[i]);
        const float left = x + 2.0f, right = x + c - 2.0f, span = right - left;
        // The tip lies between 30% and 70% of the span; in a column 20 wide that is 4.8 to 11.2
        // units from the left side.
        apexX = left + (0.3f + 0.4f * u[0]) * span;
        shard.startNewSubPath (left, bottom);
        shard.lineTo (left + 0.08f * u[2] * span, top + (0.15f + 0.3f * u[1]) * height);
        shard.lineTo (apexX, top);
        shard.lineTo (right - 0.1f * u[4] * span, top + (0.1f + 0.35f * u[3]) * height);
        shard.lineTo (right, bottom);
        shard.closeSubPath();
    }
    return shard;
}

// Paints one step through the four lanes, from the shard down to the dots. Whatever reaches a new
// place here also needs room in inkOf, or mending the layer would cut it off or leave traces.
void WheelView::paintColumn (juce::Graphics& g, const Geometry& geo, int j, const ColumnLook& look) const
{
    const auto& palette = currentPalette();
    const bool glass = glassShown();
    const float c = geo.column, e0 = geo.edgeHeight, t0 = geo.lanesTop;
    const float bottom = t0 + e0;

    const float x = kLeft + (float) j * c, left = x + 2.0f;
    const float b = look.bite;
    const bool playing = look.playing[0];
    const float f = look.pulse;
    // Steps beyond EDGE's length are dimmed to 28%. This governs the shard and its marks; BITE,
    // SHAPE and STRIKES follow their own lengths further down.
    const float m = look.within[0] ? 1.0f : 0.28f;
    const float top = bottom - (0.92f * look.edge + 0.08f) * e0;
    const float height = bottom - top;

    // 1. The shard: a blade in KNIFE, a splinter of the step's own shape in GLASS.
    float apexX = 0.0f;
    const auto shard = shardPath (geo, j, look, apexX);

    // 2. Fill.
    g.setGradientFill (juce::ColourGradient (palette[Palette::cool].withAlpha (alphaByte ((0.4f * f + 0.35f * b + 0.1f) * m)), apexX, top,
                                             palette[Palette::well].withAlpha ((juce::uint8) 0xe6), apexX, bottom, false));
    g.fillPath (shard);

    // 3. Outline.
    const juce::PathStrokeType flat (playing ? 1.3f : 0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const auto outline = playing ? palette[Palette::cool].brighter (0.4f)
                         : look.hovered ? palette[Palette::ink]
                                        : palette[Palette::dim].interpolatedWith (palette[Palette::cool], b);
    g.setColour (outline.withAlpha (alphaByte ((0.55f + 0.45f * std::max (f, b)) * m)));
    g.strokePath (shard, flat);

    // 4. Vowel mark, GLASS only, while VOICE sounds the step's vowel.
    if (look.vowelMark)
    {
        g.setColour (palette[Palette::warm].withAlpha (alphaByte ((0.55f + 0.45f * f) * m)));
        g.strokePath (shard, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        // A low shard has no room for the label, so the warm outline stands alone.
        if (height > 16.0f)
        {
            g.setFont (displayFont (9.0f));
            g.drawText (shapeLabel (look.shape, true), juce::Rectangle<float> (x, bottom - 15.0f, c, 12.0f), juce::Justification::centred, false);
        }
    }

    // 5. Cut line.
    g.setColour (palette[Palette::ink].withAlpha (alphaByte ((glass ? 0.6f * b : 0.6f * b + 0.15f) * m)));
    if (! glass)
        g.drawLine (x + c / 2.0f + 0.22f * c, top + 0.12f * height, x + c / 2.0f + 0.22f * c, bottom - 2.0f, 0.7f);
    else
        g.drawLine (apexX, top + 3.0f, apexX - 0.3f * (apexX - left), bottom - 3.0f, 0.7f);

    // 6. The step the lagging FINE STONE filter is on.
    if (look.ghost)
    {
        g.setColour (palette[Palette::warm].withAlpha ((juce::uint8) 0xe6));
        g.drawLine (x + 2.0f, top - 3.0f, x + c - 2.0f, top - 3.0f, 1.2f);
    }

    // 7. BITE bar.
    const bool biteIn = look.within[1];
    // The bar grows upwards from the lane's lower edge, 12 units below EDGE, and stays at least 1
    // unit high.
    const float biteHeight = std::max (1.0f, 10.0f * b);
    const auto biteColour = look.playing[1] ? palette[Palette::cool].brighter (0.3f) : palette[Palette::dim];
    g.setColour (biteColour.withAlpha ((juce::uint8) (biteIn ? 0xd9 : 0x40)));
    g.fillRect (juce::Rectangle<float> (x + 0.3f * c, t0 + e0 + 12.0f - biteHeight, 0.4f * c, biteHeight));

    // 8. SHAPE label.
    const bool vowel = look.shape >= 5 && look.shape <= 9;
    const auto readable = readableColour (palette[Palette::dim], palette[Palette::panel], 5.0);
    const auto faded = mutedInk (palette[Palette::dim], palette[Palette::panel]);
    // Steps beyond the SHAPE length keep this faded colour; within it, playing goes before vowel
    // and vowel before the plain colour.
    juce::Colour labelColour = faded;
    if (look.within[2])
        labelColour = look.playing[2] ? palette[Palette::cool].brighter (0.4f)
                      : vowel         ? palette[Palette::warm].withAlpha ((juce::uint8) 0xd9)
                                      : readable;
    g.setColour (labelColour);
    g.setFont (vowel ? displayFont (10.0f) : smallFont());
    g.drawText (shapeLabel (look.shape, glass), juce::Rectangle<float> (x, t0 + e0 + 13.0f, c, 13.0f), juce::Justification::centred, false);

    // 9. STRIKES dots.
    const int count = look.strikes;
    g.setColour (look.within[3] ? (look.playing[3] ? palette[Palette::cool].brighter (0.4f) : readable) : faded);
    // The dots are 2.4 wide and 4 apart, so a row measures 4 * count - 1.6: four dots take 14.4
    // units, centred in the column.
    for (int k = 0; k < count; ++k)
        g.fillEllipse (x + (c - (4.0f * (float) count - 1.6f)) / 2.0f + 4.0f * (float) k, t0 + e0 + 29.8f, 2.4f, 2.4f);
}

void WheelView::paintLaneBackground (juce::Graphics& g, float w, float h, bool beyondEdges) const
{
    const auto well = currentPalette()[Palette::well];
    const auto topColour = glassShown() ? well.interpolatedWith (juce::Colour (0xff0b1a17), 0.6f) : well.brighter (0.05f);
    g.setGradientFill (juce::ColourGradient (topColour, 0.0f, 0.0f, well.darker (0.5f), 0.0f, h, false));
    // The layer is opaque: the device pixels the view's edges cut through are filled whole, the
    // clip of the copy cuts them as it cut the background painted in place.
    // Only what the clip lets through is filled: a mended strip of the layer costs its own rows.
    const juce::Rectangle<float> area (0.0f, 0.0f, w, h);
    g.fillRect ((beyondEdges ? area.expanded (1.0f) : area).getIntersection (g.getClipBounds().toFloat().expanded (1.0f)));
}

// Elements are numbered tabs 0 to 3, columns 4 to 19, markers 20 to 23. inkOf, sameLayerElement
// and layerInk use the same numbers.
void WheelView::paintLanes (juce::Graphics& g, const Geometry& geo, const LaneLooks& looks, const juce::RectangleList<int>* onlyInk)
{
    // With onlyInk, the layer is being mended where it changed: an element is drawn when its
    // pixels reach into the mended area, in the same order as a whole paint.
    int drawn = 0;
    const auto wanted = [&] (int element) {
        // layerInk must already hold the new bounds here; with the old ones an element that grew
        // or moved could be passed over.
        const bool draw = onlyInk == nullptr || onlyInk->intersectsRectangle (layerInk[(size_t) element]);
        drawn += draw ? 1 : 0;
        return draw;
    };

    for (int i = 0; i < kPages; ++i)
        if (wanted (i))
            paintTab (g, geo, i, looks.tabs[(size_t) i]);
    for (int j = 0; j < kStepsPerPage; ++j)
        if (wanted (kPages + j))
            paintColumn (g, geo, j, looks.columns[(size_t) j]);

    const float t0 = geo.lanesTop, e = geo.edgeHeight;
    // These repeat the lanes' places from geometryFor and must stay equal to them, since
    // hit-testing and inkOf use the rectangles there.
    const float tops[kLanes] { t0, t0 + e + 2.0f, t0 + e + 13.0f, t0 + e + 26.0f };
    const float heights[kLanes] { e, 10.0f, 13.0f, 10.0f };
    for (int lane = 0; lane < kLanes; ++lane)
        if (wanted (kPages + kStepsPerPage + lane))
            drawLengthMarker (g, tops[lane], heights[lane], looks.markers[(size_t) lane].length, edgeLength + lane);

    if (onlyInk != nullptr)
        laneElementsRedrawn += drawn;
}

// Paints the lanes and their background straight from the current state, without using or changing
// the stored layer.
void WheelView::paintLaneLayer (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto geo = geometryFor (w, h);
    paintLaneBackground (g, w, h, false);
    paintLanes (g, geo, currentLooks (geo), nullptr);
}

juce::Rectangle<float> WheelView::inkOf (int element, const Geometry& geo, const LaneLooks& looks) const
{
    // The area an element may touch. The renderer's anti-aliasing never reaches past the
    // geometry, so the bounds of what is drawn are enough; texts get a unit for a glyph's
    // overhang.
    if (element < kPages)
        return geo.tab (element).expanded (1.5f);

    if (element < kPages + kStepsPerPage)
    {
        const int j = element - kPages;
        const auto& look = looks.columns[(size_t) j];
        const float c = geo.column, t0 = geo.lanesTop, e0 = geo.edgeHeight, bottom = t0 + e0;
        const float x = kLeft + (float) j * c, centre = x + c / 2.0f;
        const float top = bottom - (0.92f * look.edge + 0.08f) * e0;

        // The shard with its outline: the stroke's own bounds hold the mitres, the curve's control
        // points grown by half the width hold a curve flattened finer on the device.
        float apexX = 0.0f;
        const auto shard = shardPath (geo, j, look, apexX);
        // The playing outline is 1.3 wide and others 0.8; the vowel mark adds a stroke of 1.0 on
        // the same path, so the wider of the two counts.
        const float stroke = std::max (look.playing[0] ? 1.3f : 0.8f, look.vowelMark ? 1.0f : 0.0f);
        juce::Path stroked;
        juce::PathStrokeType (stroke, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (stroked, shard);
        auto ink = stroked.getBounds().getUnion (shard.getBounds().expanded (stroke / 2.0f)).expanded (0.25f);

        const auto text = [&ink, centre] (const juce::Font& font, const juce::String& label, juce::Rectangle<float> box) {
            // Measured from the text itself, because a label can be wider than its narrow column.
            const float width = font.getStringWidthFloat (label) + 2.0f;
            const float height = std::max (box.getHeight(), font.getHeight()) + 2.0f;
            ink = ink.getUnion ({ centre - width / 2.0f, box.getCentreY() - height / 2.0f, width, height });
        };
        if (look.vowelMark)
            text (displayFont (9.0f), shapeLabel (look.shape, true), { x, bottom - 15.0f, c, 12.0f });
        // The line is 1.2 thick around top - 3, hence the two heights. In columns narrower than 4
        // its ends change sides, and min and max put them in order.
        if (look.ghost)
            ink = ink.getUnion (juce::Rectangle<float>::leftTopRightBottom (std::min (x + 2.0f, x + c - 2.0f), top - 3.6f,
                                                                            std::max (x + 2.0f, x + c - 2.0f), top - 2.4f));
        ink = ink.getUnion ({ x + 0.3f * c, bottom + 12.0f - std::max (1.0f, 10.0f * look.bite), 0.4f * c, std::max (1.0f, 10.0f * look.bite) });
        const bool vowel = look.shape >= 5 && look.shape <= 9;
        text (vowel ? displayFont (10.0f) : smallFont(), shapeLabel (look.shape, glassShown()), { x, bottom + 13.0f, c, 13.0f });
        const float dots = 4.0f * (float) look.strikes - 1.6f;
        ink = ink.getUnion ({ centre - dots / 2.0f, bottom + 29.8f, dots, 2.4f });
        return ink;
    }

    const int lane = element - kPages - kStepsPerPage;
    const auto& marker = looks.markers[(size_t) lane];
    // A marker that is not on the shown page has no ink, so moving to another page adds just its
    // old place to the area to mend.
    if (! (kStepsPerPage * marker.page < marker.length && marker.length <= kStepsPerPage * marker.page + kStepsPerPage))
        return {};
    const float x = kLeft + (float) (marker.length - kStepsPerPage * marker.page) * geo.column;
    const auto band = geo.lanes[lane];
    // The ticks reach 3 units to the left; 0.75 to the right is half the width of the hovered
    // line.
    return juce::Rectangle<float>::leftTopRightBottom (x - 3.0f, band.getY(), x + 0.75f, band.getBottom()).expanded (0.25f);
}

// Turns an area of the view into layer pixels, rounded outwards and cut to the image. It uses the
// scale and phase in laneKey, so the key has to be stored before areas are measured for a new
// layer.
juce::Rectangle<int> WheelView::layerPixels (juce::Rectangle<float> area) const
{
    if (area.isEmpty() || ! laneImage.isValid())
        return {};
    const float s = laneKey.scale;
    const auto pixel = [] (float v) { return (int) juce::jlimit (-1.0e6f, 1.0e6f, v); };
    const int left = pixel (std::floor (s * area.getX() + laneKey.phaseX));
    const int top = pixel (std::floor (s * area.getY() + laneKey.phaseY));
    const int right = pixel (std::ceil (s * area.getRight() + laneKey.phaseX));
    const int bottom = pixel (std::ceil (s * area.getBottom() + laneKey.phaseY));
    return juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom).getIntersection (laneImage.getBounds());
}

// Just the fraction of the origin goes into the key: moving the window by whole device pixels
// keeps the layer, moving it by part of a pixel rebuilds it.
WheelView::LayerKey WheelView::layerKeyFor (const DevicePlacement& placement) const
{
    const auto& palette = currentPalette();
    LayerKey key;
    key.colours = palette.colours;
    key.displayTypeface = palette.useDisplayTypeface;
    key.glass = glassShown();
    key.width = getWidth();
    key.height = getHeight();
    key.scale = placement.scale;
    key.phaseX = phaseOf (placement.originX);
    key.phaseY = phaseOf (placement.originY);
    key.lookAndFeel = &juce::LookAndFeel::getDefaultLookAndFeel(); // whose typefaces the fonts resolve to
    return key;
}

bool WheelView::sameLayerElement (const LaneLooks& a, const LaneLooks& b, int element)
{
    if (element < kPages)
        return a.tabs[(size_t) element] == b.tabs[(size_t) element];
    if (element < kPages + kStepsPerPage)
        return a.columns[(size_t) (element - kPages)] == b.columns[(size_t) (element - kPages)];
    return a.markers[(size_t) (element - kPages - kStepsPerPage)] == b.markers[(size_t) (element - kPages - kStepsPerPage)];
}

// Brings the layer in line with the looks, by a full build when the key changed and by mending
// otherwise. mended returns the pixels that differ from before. False means no layer can be made
// for this size, and the caller must draw in place.
bool WheelView::updateLaneLayer (const Geometry& geo, const DevicePlacement& placement, const LaneLooks& looks,
                                 juce::RectangleList<int>& mended)
{
    const auto key = layerKeyFor (placement);

    const float w = (float) key.width, h = (float) key.height, s = key.scale;
    const int pixelsWide = (int) std::ceil (s * w + key.phaseX), pixelsHigh = (int) std::ceil (s * h + key.phaseY);
    if (pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > kMaxLayerPixels || pixelsHigh > kMaxLayerPixels)
        return false;
    // The layer keeps the view's fraction of a pixel, so its pixels lie exactly on those of the
    // device.
    const auto toLayer = juce::AffineTransform::scale (s).translated (key.phaseX, key.phaseY);

    if (! (key == laneKey) || ! laneImage.isValid())
    {
        // Opaque throughout (the background fills it whole), and of the window's own pixel format,
        // so it goes onto the window as a plain copy.
        laneImage = juce::Image (juce::Image::ARGB, pixelsWide, pixelsHigh, true);
        laneKey = key;
        {
            juce::Graphics layer (laneImage);
            layer.addTransform (toLayer);
            paintLaneBackground (layer, w, h, true);
            // The background is one colour a pixel row (a vertical gradient over whole pixels):
            // mending restores it from these rows instead of filling the gradient again.
            backgroundRows.resize ((size_t) pixelsHigh);
            // Must happen after the background and before the lanes, while the first pixel column
            // holds nothing else.
            const juce::Image::BitmapData pixels (laneImage, 0, 0, 1, pixelsHigh, juce::Image::BitmapData::readOnly);
            for (int y = 0; y < pixelsHigh; ++y)
                backgroundRows[(size_t) y] = *reinterpret_cast<const juce::PixelARGB*> (pixels.getLinePointer (y));
            paintLanes (layer, geo, looks, nullptr);
        }
        // The looks and ink bounds describe what is now in the image; later calls compare against
        // them to find what changed.
        layerLooks = looks;
        for (int element = 0; element < kLayerElements; ++element)
            layerInk[(size_t) element] = layerPixels (inkOf (element, geo, looks));
        ++laneLayerBuilds;
        mended = laneImage.getBounds();
        return true;
    }

    // Mend the layer where an element's look changed: its old and new pixels.
    juce::RectangleList<int> changed;
    for (int element = 0; element < kLayerElements; ++element)
    {
        if (sameLayerElement (looks, layerLooks, element))
            continue;
        // The old bounds go in before they are replaced, so that an element which shrank or moved
        // is wiped where it was.
        changed.add (layerInk[(size_t) element]);
        layerInk[(size_t) element] = layerPixels (inkOf (element, geo, looks));
        changed.add (layerInk[(size_t) element]);
    }
    layerLooks = looks;
    changed.clipTo (laneImage.getBounds());
    mended = changed;
    // Nothing changed, so the layer counts as usable and no update is recorded.
    if (changed.isEmpty())
        return true;

    for (const auto& area : changed)
    {
        const juce::Image::BitmapData pixels (laneImage, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                              juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
        {
            auto* line = pixels.getLinePointer (y);
            // area.getY() turns the row within the area into the image's row, which picks its
            // background colour. Each pixel is overwritten, so the lanes below are painted on a
            // fresh ground.
            const auto colour = backgroundRows[(size_t) (area.getY() + y)];
            for (int x = 0; x < area.getWidth(); ++x)
                *reinterpret_cast<juce::PixelARGB*> (line + x * pixels.pixelStride) = colour;
        }
    }
    juce::Graphics layer (laneImage);
    // The clip is set before the transform because the changed areas are in layer pixels. It also
    // keeps neighbours drawn again for an overlap from laying their translucent colours twice over
    // pixels that were not wiped.
    layer.reduceClipRegion (changed);
    layer.addTransform (toLayer);
    paintLanes (layer, geo, looks, &changed);
    ++laneLayerUpdates;
    return true;
}

juce::Rectangle<int> WheelView::viewAreaOf (juce::Rectangle<int> layerArea) const
{
    // Layer pixel p covers the view's units from (p - phase) / scale to (p + 1 - phase) / scale;
    // rounded outward, the repaint covers every device pixel of the area.
    const double s = laneKey.scale;
    // At scale 1.5 and phase 0, pixels 3 to 7 cover 2 to 4.67 units and give the area from 2 to 5.
    if (layerArea.isEmpty() || ! (s > 0.0))
        return {};
    const auto unit = [s] (int pixel, float phase) { return ((double) pixel - (double) phase) / s; };
    const auto whole = [] (double v) { return (int) juce::jlimit (-1.0e6, 1.0e6, v); };
    return juce::Rectangle<int>::leftTopRightBottom (whole (std::floor (unit (layerArea.getX(), laneKey.phaseX))),
                                                     whole (std::floor (unit (layerArea.getY(), laneKey.phaseY))),
                                                     whole (std::ceil (unit (layerArea.getRight(), laneKey.phaseX))),
                                                     whole (std::ceil (unit (layerArea.getBottom(), laneKey.phaseY))));
}

// Asks for the smallest repaint that brings the window up to date. It measures but leaves the
// layer and its records alone; the mending happens in paint.
void WheelView::repaintAnimated()
{
    const auto geo = geometryFor ((float) getWidth(), (float) getHeight());

    // The layer tells what the lanes show only for the skin, character and size it was drawn in;
    // before the first paint, or after a change of those, the whole view is due.
    auto key = layerKeyFor ({ laneKey.scale, 0.0f, 0.0f });
    // The real placement is known only while painting, so scale and phase are taken from the layer
    // itself and cannot differ here. If the window has moved, updateLaneLayer finds out in the
    // next paint.
    key.phaseX = laneKey.phaseX;
    key.phaseY = laneKey.phaseY;
    if (! laneImage.isValid() || ! (key == laneKey))
    {
        repaint();
        return;
    }

    // The picture changes every frame. Of the lanes, only the elements whose look differs from
    // the one the layer was last painted with, where they were and where they will be, and what
    // an earlier paint mended without showing.
    const auto looks = currentLooks (geo);
    // Starts from what an earlier paint changed in the layer but could not show, or those pixels
    // would stay old on the screen.
    juce::RectangleList<int> lanes (unshownLayer);
    for (int element = 0; element < kLayerElements; ++element)
    {
        if (sameLayerElement (looks, layerLooks, element))
            continue;
        lanes.add (layerInk[(size_t) element]);
        lanes.add (layerPixels (inkOf (element, geo, looks)));
    }

    // The picture's paint is clipped to its area in whole units; the device pixels on its edges,
    // which it covers only in part, are inside that area's repaint and are composed whole again.
    juce::RectangleList<int> asked (geo.paneArea.getSmallestIntegerContainer());
    for (const auto& area : lanes)
        asked.add (viewAreaOf (area));
    asked.clipTo (getLocalBounds());
    // Joins neighbouring areas, so fewer repaints are asked for.
    asked.consolidate();
    for (const auto& area : asked)
        repaint (area);
}

// Lays down the lanes' layer, the picture and the frame, in that order. If there is no usable
// layer, the background goes down first and the lanes follow the picture.
void WheelView::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto& palette = currentPalette();
    const auto geo = geometryFor (w, h);
    const auto looks = currentLooks (geo);

    // The device pixels this paint reaches (a window's repaint), before the frame's shape cuts them.
    const auto deviceClip = deviceClipOf (g);

    juce::Graphics::ScopedSaveState saved (g);
    juce::Path clip;
    clip.addRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
    g.reduceClipRegion (clip);

    // The picture paints its whole area opaquely (sky, ground), so the background is left out
    // under it; the margin keeps the rounded corners and the picture's border pixels, which the
    // picture covers only in part, as they were. The lanes lie below the picture's rows, so the
    // layer that holds them with the background goes down first, in one copy.
    refreshPane();
    const auto hidden = pane.area.reduced (5.0f).getSmallestIntegerContainer();
    const auto device = scaleAndOffsetOf (g);
    juce::RectangleList<int> mended;
    const bool layered = device.has_value() && updateLaneLayer (geo, { device->mat00, device->mat02, device->mat12 }, looks, mended);

    // What the screen shows of the layer: a due frame repaints only the lanes that changed since
    // the layer was last copied, so what a paint mended outside its clip is kept for the next.
    if (layered)
    {
        // The layer's corner on the device in whole pixels: an origin of 12.3 with its phase of
        // about 0.301 gives 12. It relates the device's clip to layer pixels.
        layerOrigin = { juce::roundToInt (device->mat02 - laneKey.phaseX), juce::roundToInt (device->mat12 - laneKey.phaseY) };
        // The new changes are added before the shown part is taken away, so what this paint mends
        // and displays is not asked for again.
        unshownLayer.add (mended);
        unshownLayer.clipTo (laneImage.getBounds());
        if (deviceClip.has_value())
        {
            auto shown = *deviceClip;
            // Moves the clip from device pixels to layer pixels, the units unshownLayer is kept
            // in.
            shown.offsetAll (-layerOrigin);
            unshownLayer.subtract (shown);
        }
    }
    else if (laneImage.isValid())
    {
        // The lanes are drawn in place: the layer no longer tells what the screen shows.
        unshownLayer = laneImage.getBounds();
    }
    {
        juce::Graphics::ScopedSaveState background (g);
        // The exclusion sits inside its own saved state, because the pane has to paint that very
        // area right after.
        if (! hidden.isEmpty())
            g.excludeClipRegion (hidden);
        if (layered)
        {
            g.setOpacity (1.0f);
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            // The inverse of the transform the layer was painted with: take off the phase, then
            // divide by the scale. The pixels land one to one, so low resampling quality loses
            // nothing.
            const auto layerToView = juce::AffineTransform::translation (-laneKey.phaseX, -laneKey.phaseY).scaled (1.0f / laneKey.scale);
            // When the direct copy is not possible, the same image is drawn through the ordinary
            // path.
            if (! blitOpaqueImage (g, laneImage, layerToView))
                g.drawImageTransformed (laneImage, layerToView);
        }
        else
        {
            paintLaneBackground (g, w, h, false);
        }
    }

    // The picture.
    pane.paint (g);

    if (! layered)
        paintLanes (g, geo, looks, nullptr);

    // Frame: its outline is stroked once a size and scale, as the renderer would stroke it.
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The outline depends on the size and the pixel scale alone; the colour is set at each paint,
    // so a change of skin needs no new stroke.
    if (frameOutlineSize != juce::Point<int> (getWidth(), getHeight()) || frameOutlineScale != pixelScale)
    {
        juce::Path frame;
        // Inset by half a unit so that the 1 unit stroke lies wholly inside the view.
        frame.addRoundedRectangle (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f), 4.0f);
        frameOutline.clear();
        juce::PathStrokeType (1.0f).createStrokedPath (frameOutline, frame, {}, pixelScale);
        frameOutlineSize = { getWidth(), getHeight() };
        frameOutlineScale = pixelScale;
    }
    g.setColour (palette.useDisplayTypeface ? palette[Palette::line].brighter (0.1f) : palette[Palette::line]);
    g.fillPath (frameOutline);
}
} // namespace zelk::tornavel::ui
