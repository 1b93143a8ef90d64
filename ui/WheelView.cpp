#include "ui/WheelView.h"

#include "processor/ParamTable.h"
#include "processor/ZelkTornavelProcessor.h"
#include "ui/DrawingHelpers.h"
#include "ui/Skins.h"

#include <algorithm>
#include <cmath>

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
const char* const kLaneNames[kLanes] { "EDGE", "BITE", "SHAPE", "STRIKES" };

// SHAPE step value -> name and two-letter label, KNIFE then GLASS.
const char* const kKnifeShapeNames[10] { "HONE", "POINT", "BLADE", "STROP", "NICK", "A", "E", "I", "O", "U" };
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

juce::String hintText (const char* utf8) { return juce::String (juce::CharPointer_UTF8 (utf8)); }

// Rounds to the nearest integer, halves to even, as a 32-bit number; non-finite gives 0.
std::int32_t roundEven (float v)
{
    if (! std::isfinite (v))
        return 0;
    return (std::int32_t) juce::jlimit (-2147483648.0, 2147483647.0, (double) std::nearbyint (v));
}

juce::Font smallFont() { return smallMonoFont().withExtraKerningFactor (0.04f); }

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
    return { kLeft + (float) i * (tabWidth + 6.0f), paneHeight + 4.0f, tabWidth, 9.0f };
}

int WheelView::Geometry::columnOf (float x) const
{
    if (! (column > 0.0f) || ! std::isfinite (x))
        return 0;
    return juce::jlimit (0, kStepsPerPage - 1, (int) std::floor ((x - kLeft) / column));
}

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
    g.edgeHeight = below - std::min (below, 39.0f);
    const float t0 = g.lanesTop, e = g.edgeHeight, width = g.laneWidth;
    g.lanes[0] = { kLeft, t0, width, e };
    g.lanes[1] = { kLeft, t0 + e + 2.0f, width, 10.0f };
    g.lanes[2] = { kLeft, t0 + e + 13.0f, width, 13.0f };
    g.lanes[3] = { kLeft, t0 + e + 26.0f, width, 10.0f };
    g.strikesHit = { kLeft, t0 + e + 22.0f, width, 18.0f };
    return g;
}

//==============================================================================
WheelView::WheelView (ZelkTornavelProcessor& p)
    : processor (p), pane (p, *this)
{
    pane.setupZones();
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

float WheelView::shownValue (int index) const
{
    return heardIsCurrent (processor) ? processor.heardValues[index].load (std::memory_order_relaxed) : rawValue (index);
}

juce::String WheelView::shapeName (int value, bool glass)
{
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
    const float markerX = kLeft + (float) (length - kStepsPerPage * page) * geo.column;
    return point.y >= lane.getY() - 1.0f && point.y <= lane.getBottom() + 1.0f && std::abs (point.x - markerX) < 4.0f;
}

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

    return isOnLengthMarker (p, geo.lanes[lane], lastSnapshot.laneLength[lane]) ? edgeLength + lane : edgeLane + lane;
}

//==============================================================================
void WheelView::setParamWithGesture (int index, float plainValue)
{
    if (index < 0 || index >= kNumTableParams || ! std::isfinite (plainValue))
        return;
    auto* parameter = processor.params[index];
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

void WheelView::endTouched()
{
    if (touched.isEmpty())
        return;
    for (int index : touched)
        processor.params[index]->endChangeGesture();
    touched.clearQuick();
    // The edit's values land in its own step now, not whenever the tree's timer runs.
    processor.apvts.copyState();
}

void WheelView::refreshPane()
{
    pane.refresh (currentHint(), statusText);
}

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
    if (touch.active == nullptr && touch.hovered != nullptr)
    {
        touch.hovered = nullptr;
        repaint();
    }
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
    hoverZone = zone;
    hoverStep = step;
    pressed = zone != none;
    lastDrawnStep = -1;
    drawBite = zone == biteLane || e.mods.isAltDown();

    switch (zone)
    {
        case pageTab:
            page = juce::jlimit (0, kPages - 1, step);
            followPage = false;
            hoverStep = -1;
            pressed = false;
            break;
        case edgeLane:
        case biteLane:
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
        case strikesLength: beginStep ("LANE LENGTH"); break;
        default: break;
    }
    repaint();
}

void WheelView::drawAcross (juce::Point<float> position)
{
    const auto geo = geometryFor ((float) getWidth(), (float) getHeight());
    const int step = page * kStepsPerPage + geo.columnOf (position.x);
    const auto target = drawBite && hoverZone == biteLane ? geo.lanes[1] : geo.lanes[0];
    const float height = target.getHeight();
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
        const float held = rawValue (first + from);
        for (int i = std::min (from, step); i <= std::max (from, step); ++i)
        {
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
        processor.apvts.copyState();
        repaint();
        return;
    }
    endTouched();
    pressed = false;
    statusText = {};
    int step = -1;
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
    const int value = result <= 100 ? result - 1 : result - 101;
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
    const bool glass = glassShown();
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
    auto k = (std::uint64_t) (d.stepIndex / 16) * 1000003ull;
    if (d.frenoHold > 0.5f)
        k += 7;
    if (d.engineBlend > 0.5f)
        k += 13;
    for (int index : { idx::edge, idx::bite, idx::rate, idx::stone, idx::range, idx::sharp })
        k = 31ull * k + (std::uint64_t) (std::int64_t) roundEven (1000.0f * rawValue (index));
    for (int s = 0; s < idx::laneSteps; s += 3)
        k = 17ull * k + (std::uint64_t) (std::int64_t) roundEven (100.0f * rawValue (idx::edgeStep0 + s));
    return (std::int64_t) k;
}

void WheelView::tick (const EngineDisplay& d)
{
    const auto now = juce::Time::getMillisecondCounter();
    const float dt = lastTick == 0 ? 0.033f : std::min (0.2f, (float) (now - lastTick) / 1000.0f);
    lastTick = now;

    if (d.stepIndex != lastStepCounter && d.stepSkipped == 0 && d.frenoHold < 0.5f)
        flash = 1.0f;
    lastStepCounter = d.stepIndex;
    lastSnapshot = d;
    flash = std::max (flash - 4.0f * dt, d.strikeFlash);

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
void WheelView::drawLengthMarker (juce::Graphics& g, float top, float height, int length, int zone) const
{
    if (! (kStepsPerPage * page < length && length <= kStepsPerPage * page + kStepsPerPage))
        return;
    const auto geo = geometryFor ((float) getWidth(), (float) getHeight());
    const auto& palette = currentPalette();
    const float x = kLeft + (float) (length - kStepsPerPage * page) * geo.column;
    const bool hovered = hoverZone == zone;

    g.setColour (hovered ? palette[Palette::ink] : palette[Palette::dim].withAlpha (alphaByte (0.6f)));
    g.drawLine (x, top + 1.0f, x, top + height - 1.0f, hovered ? 1.5f : 1.0f);
    g.drawLine (x, top + 1.0f, x - 3.0f, top + 1.0f, 1.0f);
    g.drawLine (x, top + height - 1.0f, x - 3.0f, top + height - 1.0f, 1.0f);
}

void WheelView::paintTabs (juce::Graphics& g, const Geometry& geo)
{
    const auto& palette = currentPalette();
    const auto& d = lastSnapshot;
    const int longest = *std::max_element (std::begin (d.laneLength), std::end (d.laneLength));
    auto small = smallFont();

    for (int i = 0; i < kPages; ++i)
    {
        const auto tab = geo.tab (i);
        const bool shown = i == page;
        const float q = tab.getWidth() / 16.0f;

        g.setColour (palette[Palette::well].brighter (shown ? 0.15f : 0.05f));
        g.fillRoundedRectangle (tab, 2.0f);

        for (int j = 0; j < kStepsPerPage; ++j)
        {
            const int t = kStepsPerPage * i + j;
            const float barHeight = std::max (1.0f, 7.0f * shownValue (idx::edgeStep0 + t));
            if (t == d.lanePos[0] && d.running != 0)
                g.setColour (palette[Palette::cool].brighter (0.5f));
            else if (t < d.laneLength[0])
                g.setColour (palette[Palette::cool].withAlpha ((juce::uint8) 0x8c));
            else
                g.setColour (palette[Palette::dim].withAlpha ((juce::uint8) 0x33));
            g.fillRect (juce::Rectangle<float> (tab.getX() + 0.2f * q + (float) j * q, tab.getY() + 8.0f - barHeight, 0.6f * q, barHeight));
        }

        const bool hovered = hoverZone == pageTab && hoverStep == i;
        const auto outline = shown ? palette[Palette::cool] : hovered ? palette[Palette::ink] : palette[Palette::dim];
        const juce::uint8 alpha = shown ? 0xe6 : (kStepsPerPage * i < longest ? 0x80 : 0x40);
        g.setColour (outline.withAlpha (alpha));
        g.drawRoundedRectangle (tab, 2.0f, shown ? 1.1f : 0.7f);

        if (shown && ! followPage)
        {
            g.setColour (palette[Palette::dim].withAlpha ((juce::uint8) 0xcc));
            g.setFont (small);
            g.drawText ("HELD", juce::Rectangle<float> (tab.getX(), tab.getY(), std::max (0.0f, tab.getWidth() - 3.0f), 9.0f),
                        juce::Justification::centredRight, false);
        }
    }
}

void WheelView::paintColumn (juce::Graphics& g, const Geometry& geo, int j)
{
    const auto& palette = currentPalette();
    const auto& d = lastSnapshot;
    const bool glass = glassShown();
    const float c = geo.column, e0 = geo.edgeHeight, t0 = geo.lanesTop;
    const float bottom = t0 + e0;

    const int s = kStepsPerPage * page + j;
    const float x = kLeft + (float) j * c, centre = x + c / 2.0f;
    const float e = shownValue (idx::edgeStep0 + s), b = shownValue (idx::biteStep0 + s);
    const bool in = s < d.laneLength[0];
    const bool playing = in && s == d.lanePos[0];
    const bool ghost = d.voice2.inUse == 1 && s == d.lagPos[0];
    const bool hovered = hoverStep == s && (hoverZone == edgeLane || hoverZone == biteLane);
    const float f = playing ? 0.55f + 0.45f * flash : 0.0f;
    const float m = in ? 1.0f : 0.28f;
    const float top = bottom - (0.92f * e + 0.08f) * e0;
    const float height = bottom - top;

    // 1. The shard: a blade in KNIFE, a splinter of the step's own shape in GLASS.
    juce::Path shard;
    float apexX = centre, left = x + 2.0f;
    if (! glass)
    {
        shard.startNewSubPath (centre - 0.22f * c, bottom);
        shard.lineTo (centre - 0.22f * c, top + 0.22f * height);
        shard.quadraticTo (centre - 0.22f * c, top, centre + 0.154f * c, top);
        shard.lineTo (centre + 0.22f * c, top + 0.12f * height);
        shard.lineTo (centre + 0.22f * c, bottom);
        shard.closeSubPath();
    }
    else
    {
        float u[5];
        for (int i = 0; i < 5; ++i)
            u[i] = hash24 ((std::uint32_t) s * sceneHash::p5 + kSplinterSeeds[i]);
        const float right = x + c - 2.0f, span = right - left;
        apexX = left + (0.3f + 0.4f * u[0]) * span;
        shard.startNewSubPath (left, bottom);
        shard.lineTo (left + 0.08f * u[2] * span, top + (0.15f + 0.3f * u[1]) * height);
        shard.lineTo (apexX, top);
        shard.lineTo (right - 0.1f * u[4] * span, top + (0.1f + 0.35f * u[3]) * height);
        shard.lineTo (right, bottom);
        shard.closeSubPath();
    }

    // 2. Fill.
    g.setGradientFill (juce::ColourGradient (palette[Palette::cool].withAlpha (alphaByte ((0.4f * f + 0.35f * b + 0.1f) * m)), apexX, top,
                                             palette[Palette::well].withAlpha ((juce::uint8) 0xe6), apexX, bottom, false));
    g.fillPath (shard);

    // 3. Outline.
    const juce::PathStrokeType flat (playing ? 1.3f : 0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const auto outline = playing ? palette[Palette::cool].brighter (0.4f)
                         : hovered ? palette[Palette::ink]
                                   : palette[Palette::dim].interpolatedWith (palette[Palette::cool], b);
    g.setColour (outline.withAlpha (alphaByte ((0.55f + 0.45f * std::max (f, b)) * m)));
    g.strokePath (shard, flat);

    // 4. Vowel mark, GLASS only, while VOICE sounds the step's vowel.
    const int shapeValue = (int) shownValue (idx::shapeStep0 + s);
    if (glass && s < d.laneLength[2] && shapeValue >= 5 && shapeValue <= 9 && shownValue (idx::voiceOn) >= 0.5f)
    {
        g.setColour (palette[Palette::warm].withAlpha (alphaByte ((0.55f + 0.45f * f) * m)));
        g.strokePath (shard, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        if (height > 16.0f)
        {
            g.setFont (displayFont (9.0f));
            g.drawText (shapeLabel (shapeValue, true), juce::Rectangle<float> (x, bottom - 15.0f, c, 12.0f), juce::Justification::centred, false);
        }
    }

    // 5. Cut line.
    g.setColour (palette[Palette::ink].withAlpha (alphaByte ((glass ? 0.6f * b : 0.6f * b + 0.15f) * m)));
    if (! glass)
        g.drawLine (centre + 0.22f * c, top + 0.12f * height, centre + 0.22f * c, bottom - 2.0f, 0.7f);
    else
        g.drawLine (apexX, top + 3.0f, apexX - 0.3f * (apexX - left), bottom - 3.0f, 0.7f);

    // 6. The step the lagging FINE STONE filter is on.
    if (ghost)
    {
        g.setColour (palette[Palette::warm].withAlpha ((juce::uint8) 0xe6));
        g.drawLine (x + 2.0f, top - 3.0f, x + c - 2.0f, top - 3.0f, 1.2f);
    }

    // 7. BITE bar.
    const bool biteIn = s < d.laneLength[1];
    const float biteHeight = std::max (1.0f, 10.0f * b);
    const auto biteColour = biteIn && s == d.lanePos[1] ? palette[Palette::cool].brighter (0.3f) : palette[Palette::dim];
    g.setColour (biteColour.withAlpha ((juce::uint8) (biteIn ? 0xd9 : 0x40)));
    g.fillRect (juce::Rectangle<float> (x + 0.3f * c, t0 + e0 + 12.0f - biteHeight, 0.4f * c, biteHeight));

    // 8. SHAPE label.
    const bool vowel = shapeValue >= 5 && shapeValue <= 9;
    const auto readable = readableColour (palette[Palette::dim], palette[Palette::panel], 5.0);
    const auto faded = mutedInk (palette[Palette::dim], palette[Palette::panel]);
    juce::Colour labelColour = faded;
    if (s < d.laneLength[2])
        labelColour = s == d.lanePos[2] ? palette[Palette::cool].brighter (0.4f)
                      : vowel           ? palette[Palette::warm].withAlpha ((juce::uint8) 0xd9)
                                        : readable;
    g.setColour (labelColour);
    g.setFont (vowel ? displayFont (10.0f) : smallFont());
    g.drawText (shapeLabel (shapeValue, glass), juce::Rectangle<float> (x, t0 + e0 + 13.0f, c, 13.0f), juce::Justification::centred, false);

    // 9. STRIKES dots.
    const int count = juce::jlimit (1, 4, (int) shownValue (idx::strikesStep0 + s));
    g.setColour (s < d.laneLength[3] ? (s == d.lanePos[3] ? palette[Palette::cool].brighter (0.4f) : readable) : faded);
    for (int k = 0; k < count; ++k)
        g.fillEllipse (x + (c - (4.0f * (float) count - 1.6f)) / 2.0f + 4.0f * (float) k, t0 + e0 + 29.8f, 2.4f, 2.4f);
}

void WheelView::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto& palette = currentPalette();
    const auto geo = geometryFor (w, h);

    juce::Graphics::ScopedSaveState saved (g);
    juce::Path clip;
    clip.addRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
    g.reduceClipRegion (clip);

    // Background. The picture paints its whole area opaquely (sky, ground), so the gradient is
    // left out under it; the margin keeps the rounded corners and the picture's border pixels,
    // which the picture covers only in part, as they were.
    refreshPane();
    {
        juce::Graphics::ScopedSaveState background (g);
        const auto hidden = pane.area.reduced (5.0f).getSmallestIntegerContainer();
        if (! hidden.isEmpty())
            g.excludeClipRegion (hidden);
        const auto well = palette[Palette::well];
        const auto topColour = glassShown() ? well.interpolatedWith (juce::Colour (0xff0b1a17), 0.6f) : well.brighter (0.05f);
        g.setGradientFill (juce::ColourGradient (topColour, 0.0f, 0.0f, well.darker (0.5f), 0.0f, h, false));
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, h));
    }

    // The picture.
    pane.paint (g);

    // Tabs and the page's columns.
    paintTabs (g, geo);
    for (int j = 0; j < kStepsPerPage; ++j)
        paintColumn (g, geo, j);

    // Length brackets.
    const float t0 = geo.lanesTop, e = geo.edgeHeight;
    const auto& lengths = lastSnapshot.laneLength;
    drawLengthMarker (g, t0, e, lengths[0], edgeLength);
    drawLengthMarker (g, t0 + e + 2.0f, 10.0f, lengths[1], biteLength);
    drawLengthMarker (g, t0 + e + 13.0f, 13.0f, lengths[2], shapeLength);
    drawLengthMarker (g, t0 + e + 26.0f, 10.0f, lengths[3], strikesLength);

    // Frame.
    g.setColour (palette.useDisplayTypeface ? palette[Palette::line].brighter (0.1f) : palette[Palette::line]);
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f), 4.0f, 1.0f);
}
} // namespace zelk::tornavel::ui
