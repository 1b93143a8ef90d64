// The wheel view's behaviour: what it reads (raw and heard values, shape names, hints), the edits
// a press, a stroke, a drag, the wheel and the shape menu make as named undo steps, and the
// editor's frame tick.
#include "ui/views/WheelView.h"

#include "model/ParamTable.h"
#include "ui/views/WheelLanes.h"

#include <algorithm>
#include <cmath>

namespace zelk::tornavel::ui
{
namespace wheelLanes
{
bool heardIsCurrent (const ViewServices& services)
{
    // Stamp first: a block that ends after the clock read must not make the age wrap.
    const auto stamp = services.lastBlockStamp();
    const auto now = juce::Time::getMillisecondCounter();
    // A stamp of 0 gives false whatever the clock says. The limit is exclusive: with a stamp of
    // 1000, a clock of 1399 still counts as current and 1400 does not.
    return stamp != 0 && (now < stamp || now - stamp < 400);
}
} // namespace wheelLanes

namespace
{
using namespace wheelLanes;

// Per lane: its first step parameter, its length parameter and its readout name.
constexpr int kLaneFirstStep[kLanes] { idx::edgeStep0, idx::biteStep0, idx::shapeStep0, idx::strikesStep0 };
// Indexed by a bracket's zone code minus edgeLength, so the order has to match the four length
// zones.
const char* const kLaneNames[kLanes] { "EDGE", "BITE", "SHAPE", "STRIKES" };

// SHAPE step value -> name and two-letter label, KNIFE then GLASS.
const char* const kKnifeShapeNames[10] { "HONE", "POINT", "BLADE", "STROP", "NICK", "A", "E", "I", "O", "U" };
const char* const kKnifeShapeLabels[10] { "HO", "PT", "BL", "ST", "NK", "A", "E", "I", "O", "U" };
const char* const kGlassShapeNames[10] { "LP", "BP", "HP", "NOTCH", "PEAK", "A", "E", "I", "O", "U" };
// The index is the stored SHAPE value in all four tables. Values 5 to 9 are the same vowels in
// both characters; only 0 to 4 read differently.
const char* const kGlassShapeLabels[10] { "LP", "BP", "HP", "NO", "PK", "A", "E", "I", "O", "U" };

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

// The middle dots in the hints are two-byte UTF-8 sequences, which juce::String decodes properly
// only when told the encoding; its plain char pointer constructor expects ASCII.
juce::String hintText (const char* utf8) { return juce::String (juce::CharPointer_UTF8 (utf8)); }

// Rounds to the nearest integer, halves to even, as a 32-bit number; non-finite gives 0.
std::int32_t roundEven (float v)
{
    if (! std::isfinite (v))
        return 0;
    // With the default rounding mode, nearbyint gives 2 for 2.5 and 4 for 3.5. The clamp runs in
    // double because a float cannot hold 2147483647 exactly, and casting a value outside the
    // integer's range is undefined.
    return (std::int32_t) juce::jlimit (-2147483648.0, 2147483647.0, (double) std::nearbyint (v));
}
} // namespace

//==============================================================================
WheelView::WheelView (ViewServices& s)
    : services (s), pane (s, *this)
{
    pane.setupZones();
    pane.setRepaintDue ([this] { repaintAnimated(); });
    // readoutText is looked up at each call, so it may be set or replaced after construction;
    // while it is empty the pane gets an empty string.
    pane.setReadoutText ([this] { return readoutText ? readoutText() : juce::String(); });
}

WheelView::~WheelView()
{
    // A view closed mid-edit still closes the gestures it opened.
    endTouched();
    // The pane keeps its own gestures apart from the ones listed in touched, so both have to be
    // closed here.
    pane.endGestures();
}

float WheelView::rawValue (int index) const
{
    return services.rawValue (index);
}

float WheelView::shownValue (int index) const
{
    // For display only: the edits in this file start from rawValue, so a stroke or wheel turn
    // builds on the set value and not on the heard one.
    return heardIsCurrent (services) ? services.heardValue (index) : rawValue (index);
}

juce::String WheelView::shapeName (int value, bool glass)
{
    // Out-of-range values take the nearest end of the table: 12 reads as U, -1 as the first shape.
    const int v = juce::jlimit (0, 9, value);
    return glass ? kGlassShapeNames[v] : kKnifeShapeNames[v];
}

juce::String WheelView::shapeLabel (int value, bool glass)
{
    const int v = juce::jlimit (0, 9, value);
    return glass ? kGlassShapeLabels[v] : kKnifeShapeLabels[v];
}

juce::String WheelView::hintFor (float character, int zone)
{
    const bool glass = character >= 0.5f;
    switch (zone)
    {
        case pageTab: return hintText ("CLICK: SHOW THAT PAGE OF 16 (A LANE RUNS UP TO 64)  \xc2\xb7  DOUBLE-CLICK: FOLLOW THE PLAYING PAGE");
        case edgeLane: // the second lane is drawn with Ctrl held, the key that reaches the window on every common desktop
            return glass ? hintText ("DRAW ACROSS THE SHARDS: EACH ONE'S CUT  \xc2\xb7  WITH CTRL: ITS RES")
                         : hintText ("DRAW ACROSS THE STEPS: EDGE  \xc2\xb7  WITH CTRL: BITE");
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

bool WheelView::writesBite (int zone, juce::ModifierKeys mods)
{
    return zone == biteLane || (zone == edgeLane && (mods.isCtrlDown() || mods.isAltDown()));
}

//==============================================================================
void WheelView::setParamWithGesture (int index, float plainValue)
{
    // Rejected before a gesture opens, so a bad index or a NaN leaves nothing in touched for
    // endTouched to close.
    if (index < 0 || index >= kNumTableParams || ! std::isfinite (plainValue))
        return;
    auto* parameter = &services.parameter (index);
    // A stroke can write the same parameter many times; touched lets its gesture begin only once,
    // and endTouched then ends it once. Each edit must therefore finish with endTouched, or the
    // host goes on seeing the parameter as held.
    if (! touched.contains (index))
    {
        touched.add (index);
        parameter->beginChangeGesture();
    }
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void WheelView::beginStep (const juce::String& text, bool atPress)
{
    // The edits here call this before their first parameter write, so that the changes fall under
    // the new name.
    beginNamedUndoStep (services, text, atPress);
}

void WheelView::endTouched()
{
    // Calling this again with nothing open does nothing; mouseUp relies on that after a STRIKES
    // click, which has already closed its gesture.
    if (touched.isEmpty())
        return;
    for (int index : touched)
        services.parameter (index).endChangeGesture();
    touched.clearQuick();
}

void WheelView::refreshPane()
{
    pane.refresh (currentHint(), statusText);
}

juce::String WheelView::currentHint() const
{
    // Empty over the picture, whose zone code lies below pageTab, and during a press, when
    // statusText reports the edit instead.
    return hoverZone >= pageTab && ! pressed ? hintFor (lastSnapshot.engineBlend, hoverZone) : juce::String();
}

//==============================================================================
void WheelView::mouseMove (const juce::MouseEvent& e)
{
    refreshPane();
    if (pane.area().contains (e.position))
    {
        if (hoverZone != none || hoverStep != -1)
        {
            hoverZone = none;
            hoverStep = -1;
        }
        pane.hover (e.position);
        return;
    }

    pane.hover (e.position);
    int step = -1;
    const int zone = hitTestZone (e.position, step);
    // Moves within one column change neither value and so ask for no repaint.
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
    if (pane.leave())
        repaint();
    // During a press the hover stays, because drawAcross and dragLength read hoverZone to know
    // which lane they are editing, even once the pointer has left the view.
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
    if (pane.area().contains (e.position))
    {
        // The pane handles its own drag; clearing pressed keeps mouseDrag from treating the
        // movement as a lane edit.
        pressed = false;
        const bool hit = pane.press (e);
        if (hit && ! e.mods.isPopupMenu())
            repaint();
        return;
    }
    if (e.mods.isPopupMenu() || e.mods.isRightButtonDown())
        return;

    int step = -1;
    // For a page tab, step comes back as the tab's number; for a lane it is the step within the
    // whole lane, not within the page, as the uses below need.
    const int zone = hitTestZone (e.position, step);
    hoverZone = zone;
    hoverStep = step;
    pressed = zone != none;
    // No step drawn yet: the first drawAcross writes just the step under the pointer instead of a
    // line from an earlier stroke.
    lastDrawnStep = -1;
    // Decided once for the whole stroke, so letting go of Ctrl halfway does not switch the
    // parameter being written.
    drawBite = writesBite (zone, e.mods);

    switch (zone)
    {
        case pageTab:
            page = juce::jlimit (0, kPages - 1, step);
            // Choosing a page by hand stops tick from moving it until a tab is double-clicked.
            followPage = false;
            hoverStep = -1;
            pressed = false;
            break;
        case edgeLane:
        case biteLane:
            beginStep (drawBite ? "STEPS  BITE" : "STEPS  EDGE", true);
            drawAcross (e.position);
            break;
        case shapeLane:
            pressed = false;
            // The undo step is begun only when the menu returns a choice, so dismissing it leaves
            // none.
            showShapeMenu (step);
            break;
        case strikesLane:
        {
            pressed = false;
            const int index = idx::strikesStep0 + step;
            // k is the count modulo 4, kept in 0 to 3 even for a negative raw value. A click steps
            // up and wraps: 1 gives 2, and 4 (k = 0) gives 1. Shift steps down: 3 gives 2, and 1
            // gives (1 + 2) % 4 + 1 = 4.
            const int k = ((int) rawValue (index) % 4 + 4) % 4;
            const int count = e.mods.isShiftDown() ? (k + 2) % 4 + 1 : k + 1;
            beginStep ("STRIKES " + juce::String (step + 1) + "  " + juce::String (count), true);
            setParamWithGesture (index, (float) count);
            endTouched();
            break;
        }
        case edgeLength:
        case biteLength:
        case shapeLength:
        // The press only names the step; the length changes with the first drag, measured from the
        // pointer's position.
        case strikesLength: beginStep ("LANE LENGTH", true); break;
        default: break;
    }
    repaint();
}

void WheelView::drawAcross (juce::Point<float> position)
{
    const auto geo = geometryFor ((float) getWidth(), (float) getHeight());
    // Page 2, column 5 is step 2 * 16 + 5 = 37, counted from 0; the texts show it as 38.
    const int step = page * kStepsPerPage + geo.columnOf (position.x);
    // The pointer is measured against the lane that was pressed. With Ctrl on the EDGE lane,
    // drawBite is set while hoverZone stays edgeLane, so BITE is written from the height within
    // the EDGE lane.
    const auto target = drawBite && hoverZone == biteLane ? geo.lanes[1] : geo.lanes[0];
    const float height = target.getHeight();
    // 0 at the lane's bottom and 1 at its top, held there when the pointer goes beyond. A lane
    // without height would divide by zero, so it gives 1 above its bottom and 0 otherwise.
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
        // Read before the loop starts writing. From step 3 at 0.2 to step 7 at 1.0 the loop writes
        // 0.2, 0.4, 0.6, 0.8 and 1.0. Strokes to the left work too, as both differences turn
        // negative.
        const float held = rawValue (first + from);
        for (int i = std::min (from, step); i <= std::max (from, step); ++i)
        {
            // Staying within one step takes the new value directly, since the line's formula would
            // divide zero by zero.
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
    // The zone codes and the table's length parameters both run in lane order, so one offset from
    // 0 to 3 serves the parameter and the name.
    const int lane = hoverZone - edgeLength;
    const float columns = geo.column > 0.0f ? (position.x - kLeft) / geo.column : 0.0f;
    // Rounds to the nearest column edge: on page 1, 4.6 columns from the left give 16 + 5 = 21.
    // Dragging left of the lanes goes below the page's first step, but never under 1. The inner
    // clamp keeps the sum small before the outer one applies.
    const int length = juce::jlimit (1, 64, page * kStepsPerPage + roundEven (juce::jlimit (-1000.0f, 1000.0f, columns)));
    setParamWithGesture (idx::edgeLength + lane, (float) length);
    statusText = juce::String (kLaneNames[lane]) + " LENGTH  " + juce::String (length);
    repaint();
}

void WheelView::mouseDrag (const juce::MouseEvent& e)
{
    if (pane.isDragging())
    {
        pane.drag (e);
        return;
    }
    if (! pressed || e.mods.isRightButtonDown())
        return;
    if (hoverZone == edgeLane || hoverZone == biteLane)
        drawAcross (e.position);
    else if (hoverZone >= edgeLength && hoverZone <= strikesLength)
        dragLength (e.position);
}

void WheelView::mouseUp (const juce::MouseEvent& e)
{
    if (pane.isDragging())
    {
        pane.release (e.position);
        repaint();
        return;
    }
    endTouched();
    pressed = false;
    statusText = {};
    int step = -1;
    // hoverZone was frozen during the press, so it is worked out afresh for where the pointer
    // ended up.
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
        // JUCE reports the double click after the presses that form it, so this overrides the
        // followPage = false those presses set.
        followPage = true;
        repaint();
    }
    else if (zone == scene)
    {
        refreshPane();
        pane.doubleClick (e.position);
    }
}

void WheelView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    int step = -1;
    const int zone = hitTestZone (e.position, step);
    if (zone == scene)
    {
        refreshPane();
        const bool drove = pane.wheel (e, wheel);
        if (drove)
            repaint();
        return;
    }
    if (zone != edgeLane && zone != biteLane)
        return;

    const float fine = e.mods.isShiftDown() ? 0.25f : 1.0f;
    const bool bite = writesBite (zone, e.mods);
    const int index = (bite ? idx::biteStep0 : idx::edgeStep0) + step;
    beginStep (juce::String (bite ? "BITE " : "EDGE ") + juce::String (step + 1));
    // A quarter of the wheel's delta is added: from 0.5, a deltaY of 0.4 gives 0.6, or 0.525 with
    // Shift.
    setParamWithGesture (index, juce::jlimit (0.0f, 1.0f, rawValue (index) + fine * wheel.deltaY * 0.25f));
    endTouched();
    repaint();
}

//==============================================================================
juce::PopupMenu WheelView::buildShapeMenu (int step, int current, bool glass)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ((glass ? "SHARD " : "STEP ") + juce::String (step + 1));
    for (int v = 0; v < 10; ++v)
    {
        if (v == 5)
            menu.addSeparator();
        // Item ids start at 1 because JUCE returns 0 for a dismissed menu. Ids 1 to 10 set one
        // step and 101 to 110 every step, so 4 and 104 both mean value 3; handleShapeMenuResult
        // undoes these offsets.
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
    const int value = result <= 100 ? result - 1 : result - 101;
    // Also catches ids 11 to 100, which belong to neither group and come out as values 10 to 99.
    if (value < 0 || value > 9 || step < 0 || step >= idx::laneSteps)
        return;
    const auto name = shapeName (value, glass);

    if (result >= 101)
    {
        // Every step of the lane, also those beyond its length.
        beginStep ("EVERY STEP  " + name);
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
    // Captured with the callback, so the undo step is named as the menu showed the shape even if
    // the character changes while it is open.
    const bool glass = glassShown();
    const int current = (int) rawValue (idx::shapeStep0 + step);
    buildShapeMenu (step, current, glass)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [view = juce::Component::SafePointer<WheelView> (this), step, glass] (int result) {
                            // The menu is asynchronous and the view may be deleted before it
                            // answers; the SafePointer is then null.
                            if (view != nullptr)
                                view->handleShapeMenuResult (step, result, glass);
                        });
}

//==============================================================================
std::int64_t WheelView::sceneChangeKey (const EngineDisplay& d) const
{
    // Unsigned arithmetic wraps where the signed key would overflow.
    std::uint64_t k = (std::uint64_t) (d.stepIndex / 16) * std::uint64_t { 1000003 };
    if (d.frenoHold > 0.5f)
        k += 7;
    if (d.engineBlend > 0.5f)
        k += 13;
    // Multiplying before each addition makes the key depend on order, so two settings swapping
    // values normally change it. Rounding to thousandths hides smaller movements.
    for (int index : { idx::edge, idx::bite, idx::rate, idx::stone, idx::range, idx::sharp })
        k = std::uint64_t { 31 } * k + (std::uint64_t) (std::int64_t) roundEven (1000.0f * rawValue (index));
    // Samples every third EDGE step, to the nearest hundredth.
    for (int s = 0; s < idx::laneSteps; s += 3)
        k = std::uint64_t { 17 } * k + (std::uint64_t) (std::int64_t) roundEven (100.0f * rawValue (idx::edgeStep0 + s));
    return (std::int64_t) k;
}

void WheelView::tick (const EngineDisplay& d)
{
    const double now = pane.nowMs();
    // The first tick has no predecessor and assumes one 33 ms frame. Later gaps are held to 0 to
    // 0.2 s, so a stall cannot produce a huge time step.
    const float dt = lastTick == 0 ? 0.033f : (float) juce::jlimit (0.0, 0.2, (now - lastTick) / 1000.0);
    lastTick = now;

    if (d.stepIndex != lastStepCounter && d.stepSkipped == 0 && d.frenoHold < 0.5f)
        flash = 1.0f;
    // Stored even when no flash was set, so a step that arrived during a hold does not flash once
    // the hold ends.
    lastStepCounter = d.stepIndex;
    lastSnapshot = d;
    // Fades from 1 to 0 in a quarter of a second, about 0.13 a frame, but never below the engine's
    // own strike flash.
    flash = std::max (flash - 4.0f * dt, d.strikeFlash);

    // Integer division finds the page: position 37 is on page 2.
    if (followPage && d.running != 0)
        page = juce::jlimit (0, kPages - 1, d.lanePos[0] / kStepsPerPage);

    const auto key = sceneChangeKey (d);
    const bool changed = key != sceneKey;
    sceneKey = key;

    // A copy, because advance changes the counts and the later reference sees the new ones.
    const auto before = pane.counts(); // frames count only the ticks of a view that shows
    pane.advance (d, { currentHint(), statusText, pressed, changed });

    // STILL stills the picture only: the lanes' playhead follows the music on every tick.
    const auto& after = pane.counts();
    // Only when the pane counted a frame without asking for a repaint; a repaint it did ask for
    // goes through repaintAnimated, which covers the lanes as well.
    if (pane.animaRate() == 2 && after.framesShown != before.framesShown && after.repaintsAsked == before.repaintsAsked)
        repaintChangedLanes (false);
}

void WheelView::resized()
{
    refreshPane();
}
} // namespace zelk::tornavel::ui
