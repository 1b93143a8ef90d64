/*
 * Draws the filter's response as a glowing picture over the upper part of its owner component, and
 * turns mouse input there into parameter changes. On a tick, advance() sizes the picture through
 * refresh(), eases the flash, glow and fade, copies the engine's display into snapshot, steps the
 * landscape and decides whether to ask for a repaint. paint() reads that shared state, and while
 * pictureArea is empty it draws nothing and the zones refuse hits. Mouse calls go through touch to
 * the zones made in setupZones(), whose drags reach the host in setParamForTouch(), which also
 * keeps the name and value the badges show.
 */
#include "ui/scene/AnimaPane.h"

#include "engine/FilterSnapshot.h"
#include "model/ParamTable.h"
#include "processor/UndoNames.h"
#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/MidiLearnMenus.h"
#include "ui/widgets/Skins.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <cstring>


//==============================================================================
namespace zelk::tornavel::ui
{
namespace
{
// The share of the picture's height that the curve, the cut point and the frequency marks are laid
// out in; they line up only because they use this same value.
constexpr float kHorizon = 0.72f;
constexpr float kStrikeDragMin = 60.0f, kStrikeDragMax = 12000.0f;
// The highest RATE index a drag can reach, so with 0 there are thirteen positions.
constexpr int kRateSteps = 12;


// 100 gives "100", 1000 gives "1.0k" and 10000 gives "10.0k".
juce::String frequencyMarkText (int hz)
{
    return hz < 1000 ? juce::String (hz) : juce::String ((double) hz / 1000.0, 1) + "k";
}

// The response at the cut point, as a height fraction below the curve's top (+24 dB).
float responseFraction (const FilterSnapshot& record, float hz, const KeepCrossover& keep)
{
    // A zero, negative or NaN magnitude never reaches log10(); it counts as the -36 dB floor, so
    // the result stays finite.
    const float m = filterMagnitudeAt (record, hz, keep);
    const float dB = (m > 0.0f && std::isfinite (m)) ? std::max (20.0f * std::log10 (m), -36.0f) : -36.0f;
    // The 60 dB from +24 down to -36 map to 0 to 1: +24 dB gives 0, 0 dB gives 0.4 and -36 dB
    // gives 1.
    return (24.0f - std::min (dB, 24.0f)) / 60.0f;
}

// Where a cutoff lies across the picture, on a logarithmic scale of three decades from 20 Hz. 2000
// Hz gives log10 (100) / 3 = 0.667; 20 Hz would give 0 and is held at 0.05, so the cut point stays
// clear of the edges. A cutoff that is not finite is placed as 1000 Hz.
float cutFraction (float cutHz)
{
    const float hz = std::isfinite (cutHz) ? cutHz : 1000.0f;
    return juce::jlimit (0.05f, 0.95f, std::log10 (std::max (hz, 20.0f) / 20.0f) / 3.0f);
}

// Whether two filter records draw the same response (field by field: the record has padding).
bool sameResponse (const FilterSnapshot& a, const FilterSnapshot& b)
{
    static_assert (sizeof (FilterSnapshot) == 96, "compare every field of the record");
    // Floats are compared by their bits, so a NaN equals the same NaN and does not make the
    // curve's cache rebuild on each paint. The cost is that 0 and -0 count as different, which
    // only causes a needless rebuild.
    const auto same = [] (const float* x, const float* y, int n) { return std::memcmp (x, y, sizeof (float) * (size_t) n) == 0; };
    return a.inUse == b.inUse && same (&a.cutoffHz, &b.cutoffHz, 1) && same (&a.damping, &b.damping, 1)
           && same (&a.knifeLow, &b.knifeLow, 1) && same (&a.knifeBand, &b.knifeBand, 1) && same (&a.knifeHigh, &b.knifeHigh, 1)
           && a.stages == b.stages && same (&a.formantWeight, &b.formantWeight, 1) && same (&a.formantScale, &b.formantScale, 1)
           && same (a.formantHz, b.formantHz, 3) && same (a.formantK, b.formantK, 3) && same (a.formantGain, b.formantGain, 3)
           && same (&a.keepHz, &b.keepHz, 1) && a.glassShown == b.glassShown && same (&a.glassLow, &b.glassLow, 1)
           && same (&a.glassBand, &b.glassBand, 1) && same (&a.glassHigh, &b.glassHigh, 1)
           && same (&a.glassBoost, &b.glassBoost, 1);
}

bool isGlass (const EngineDisplay& d) { return d.engineBlend >= 0.5f; }
bool frenoEngaged (const EngineDisplay& d) { return d.frenoHold > 0.5f; }
} // namespace

void beginNamedUndoStep (ViewServices& services, const juce::String& text, bool forNow)
{
    services.beginUserStep (stampUndoName (text), forNow);
}

// owner is kept as a plain pointer and touch is built on the same component, so the component has
// to outlive the pane.
AnimaPane::AnimaPane (ViewServices& s, juce::Component& ownerComponent)
    : services (s), owner (&ownerComponent), touch (ownerComponent)
{
    // The scene's shapes are built for the frames drawn, not for every tick.
    landscape.shapesOnRender = true;
}

// Finds the parameter by its address in the table, since the touch zones hand back a pointer while
// the menus need an index. Null, or a parameter outside the table, gives -1.
int AnimaPane::tableIndexOf (const juce::RangedAudioParameter* parameter) const
{
    if (parameter != nullptr)
        for (int i = 0; i < kNumTableParams; ++i)
            if (&services.parameter (i) == parameter)
                return i;
    return -1;
}

float AnimaPane::rawValue (int index) const
{
    return services.rawValue (index);
}

void AnimaPane::beginNamedStep (const juce::String& text)
{
    beginNamedUndoStep (services, text);
}

// The cut point in points from the picture's top left corner, not the owner's. The frequency is
// worked back from the clamped position rather than taken from the cutoff, so the point sits on
// the drawn curve even at the limits: a cutoff of 20 Hz is held at 0.05 and read at 20 * 10^0.15,
// about 28 Hz.
juce::Point<float> AnimaPane::cutPoint() const
{
    const float t = cutFraction (snapshot.voice1.cutoffHz);
    const float x = pictureArea.getWidth() * t;
    const float hz = 20.0f * std::pow (10.0f, 3.0f * t);
    const float yf = responseFraction (snapshot.voice1, hz, keepCrossoverAt (snapshot.voice1.keepHz, hz));
    const float horizonHeight = pictureArea.getHeight() * kHorizon;
    // The same mapping as the heights in drawResponseCurve(); change one and the point leaves the
    // curve. At a horizon of 144 points, 0 dB lies at 122 * 0.4 + 16 = 64.8.
    float y = (horizonHeight - 22.0f) * yf + 16.0f;
    // In a very low picture horizonHeight - 8 falls below 14 and the two limits cross. This form
    // still gives a value then, where juce::jlimit expects its lower limit not to exceed the
    // upper.
    y = y < 14.0f ? 14.0f : std::min (y, horizonHeight - 8.0f);
    return { x, y };
}

// The callbacks and zones capture this, so the pane has to stay at one address for as long as
// touch may call them.
void AnimaPane::setupZones()
{
    zelk::anima::Touch::Callbacks callbacks;
    callbacks.onUndoName = [this] (const juce::String& text) { beginNamedStep (text); };
    callbacks.onDoubleClick = [this] { services.toggleFreno(); };
    callbacks.onRightClick = [this] (juce::RangedAudioParameter* parameter, const juce::MouseEvent&) {
        const int index = tableIndexOf (parameter);
        if (index < 0)
            return;
        // A menu given through setLearnMenu() takes the place of the standard MIDI menu.
        if (learnMenu)
            learnMenu (index);
        else
            showMidiMenu (services.midiLinks(), index, owner, onStatus);
    };
    touch.setCallbacks (std::move (callbacks));

    // Both zones note the values at the press, and their drags add the offset to these rather than
    // to the parameter's present value. Rounding or clamping during a drag therefore does not
    // build up.
    const auto storePress = [this] (juce::Point<float>) {
        pressEdge = rawValue (idx::edge);
        pressBite = rawValue (idx::bite);
        pressRate = (int) rawValue (idx::rate);
    };

    zelk::anima::Zone strike;
    strike.id = "strike";
    strike.help = juce::String (juce::CharPointer_UTF8 ("THE CUT: SIDEWAYS = EDGE  \xc2\xb7  PRESS IN (DOWN) = BITE"));
    strike.axisLock = true;
    strike.cursor = juce::MouseCursor::DraggingHandCursor;
    strike.hitTest = [this] (juce::Point<float> p) {
        if (pictureArea.isEmpty() || ! pictureArea.contains (p))
            return false;
        // p is in the owner's coordinates and cutPoint() in the picture's, so the picture's
        // position comes off first. This disc lies over the glass zone, whose own test accepts the
        // same points.
        return (p - pictureArea.getPosition()).getDistanceFrom (cutPoint()) < kCutHitRadius;
    };
    strike.onPress = storePress;
    strike.onDrag = [this] (const zelk::anima::Drag& d, zelk::anima::Touch& t) {
        if (pictureArea.getWidth() <= 0.0f || pictureArea.getHeight() <= 0.0f)
            return;
        if (d.axis == 2)
        {
            // A drag across the whole width covers three decades, the same scale the curve is
            // drawn on, so the cut moves along with the pointer. From 1000 Hz, a quarter of the
            // width to the right gives 1000 * 10^0.75, about 5623 Hz. If the power overflows, the
            // value at the press is used.
            const float edge = pressEdge * std::pow (10.0f, 3.0f * d.offset.x / pictureArea.getWidth());
            setParamForTouch (t, "EDGE", idx::edge, juce::jlimit (kStrikeDragMin, kStrikeDragMax, std::isfinite (edge) ? edge : pressEdge));
        }
        else
        {
            // The wheel's vertical offset counts the opposite way to a drag's.
            const float dy = d.fromWheel ? -d.offset.y : d.offset.y;
            // Nine tenths of the picture's height covers the full range: in a picture 200 points
            // high, an offset of 90 adds 90 / 180 = 0.5.
            setParamForTouch (t, "BITE", idx::bite, juce::jlimit (0.0f, 1.0f, pressBite + dy / (0.9f * pictureArea.getHeight())));
        }
    };
    strike.label = [] (int axis) { return juce::String (axis == 2 ? "EDGE" : "BITE"); };
    strike.parameter = [this] (int axis) { return &services.parameter (axis == 2 ? idx::edge : idx::bite); };

    zelk::anima::Zone glass;
    glass.id = "glass";
    glass.help = "THE GLASS: UP = FASTER, DOWN = SLOWER (RATE)";
    glass.cursor = juce::MouseCursor::UpDownResizeCursor;
    glass.hitTest = [this] (juce::Point<float> p) { return ! pictureArea.isEmpty() && pictureArea.contains (p); };
    glass.onPress = storePress;
    glass.onDrag = [this] (const zelk::anima::Drag& d, zelk::anima::Touch& t) {
        // One step for 18 points, rounded to the nearest whole step: from 5, an offset of 30 gives
        // 1.67, so 2, and the rate becomes 7.
        const float steps = (float) pressRate + std::nearbyint (d.offset.y / 18.0f);
        setParamForTouch (t, "RATE", idx::rate, juce::jlimit (0.0f, (float) kRateSteps, steps));
    };
    glass.label = [] (int) { return juce::String ("RATE"); };
    glass.parameter = [this] (int) { return &services.parameter (idx::rate); };

    std::vector<zelk::anima::Zone> zones;
    zones.push_back (std::move (strike));
    zones.push_back (std::move (glass));
    touch.setZones (std::move (zones));
}

// Takes the value in the parameter's own units and converts it to the host's 0 to 1. An index
// outside the table or a value that is not finite changes nothing, neither the parameter nor the
// text shown.
void AnimaPane::setParamForTouch (zelk::anima::Touch& t, const juce::String& name, int index, float plainValue)
{
    if (index < 0 || index >= kNumTableParams || ! std::isfinite (plainValue))
        return;
    auto* parameter = &services.parameter (index);
    // The gesture is held before the value goes out, since hosts expect automation changes to
    // arrive within one.
    t.holdGesture (*parameter);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));

    // The reveal starts only when the name changes, or it would begin again with each movement of
    // a drag. press() clears touchName, so a new press on the same parameter starts it afresh.
    if (name != touchName)
        reveal.start (name, nowMs());
    touchName = name;
    // Read back after the change, so the text shows the value the parameter settled on rather than
    // the one asked for.
    touchValue = parameter->getCurrentValueAsText();
    t.setStatus (name + "  " + touchValue);
}

double AnimaPane::nowMs() const
{
    return clockMs ? clockMs() : juce::Time::getMillisecondCounterHiRes();
}

void AnimaPane::setReadoutText (std::function<juce::String()> text) { readoutText = std::move (text); }
void AnimaPane::setStatusCallback (std::function<void (const juce::String&)> status) { onStatus = std::move (status); }
void AnimaPane::setRepaintDue (std::function<void()> repaint) { onRepaintDue = std::move (repaint); }
void AnimaPane::setClock (std::function<double()> milliseconds) { clockMs = std::move (milliseconds); }
void AnimaPane::setMinimisedQuery (std::function<bool (juce::ComponentPeer&)> query) { minimisedQuery = std::move (query); }
void AnimaPane::setLearnMenu (std::function<void (int)> open) { learnMenu = std::move (open); }
// 0 repaints on each shown tick, 1 on every second one, 2 only when something changed; other
// values are brought into that range. repaintDue() holds the rule.
void AnimaPane::setAnimaRate (int rate) noexcept { repaintRate = juce::jlimit (0, 2, rate); }

bool AnimaPane::hover (juce::Point<float> position) { return touch.hover (position); }
bool AnimaPane::doubleClick (juce::Point<float> position) { return touch.doubleClick (position); }
bool AnimaPane::leave() { return touch.leave(); }

bool AnimaPane::press (const juce::MouseEvent& e)
{
    // Cleared before touch sees the press, so a value set during the press itself already counts
    // as a new name.
    touchName = {};
    return touch.press (e);
}

bool AnimaPane::drag (const juce::MouseEvent& e) { return touch.drag (e); }

bool AnimaPane::release (juce::Point<float> position)
{
    const bool took = touch.release (position);
    if (took)
        touchName = {};
    return took;
}

bool AnimaPane::wheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& details)
{
    const bool drove = touch.wheel (e, details);
    // Cleared after the event whether or not it drove anything, so no name is left behind from a
    // wheel turn.
    touchName = {};
    return drove;
}

void AnimaPane::refresh (const juce::String& ownerHint, const juce::String& ownerStatus)
{
    const float w = (float) owner->getWidth(), h = (float) owner->getHeight();
    // The picture takes the upper 56 percent of the owner: 280 points of 500.
    pictureArea = { 0.0f, 0.0f, w, std::min (h, std::round (0.56f * h)) };
    hint = ownerHint;
    statusLine = ownerStatus;
}

void AnimaPane::shownEdgeSteps (float* out) const
{
    // The values the audio really used while it runs; the stamp is read before the clock so a
    // block finishing in between never makes the age wrap.
    const auto stamp = services.lastBlockStamp();
    const auto now = juce::Time::getMillisecondCounter();
    // A stamp of 0 means no block yet. A stamp ahead of the clock counts as fresh and is tested
    // first, because the unsigned subtraction would otherwise give a huge age. With a stamp of
    // 1000, 1300 is still heard and 1400 is not.
    const bool heard = stamp != 0 && (now < stamp || now - stamp < 400);
    for (int s = 0; s < idx::laneSteps; ++s)
        out[s] = heard ? services.heardValue (idx::edgeStep0 + s)
                       : rawValue (idx::edgeStep0 + s);
}

void AnimaPane::advance (const EngineDisplay& display, const OwnerState& state)
{
    // 1, 2.
    refresh (state.hint, state.status);

    // 3.
    const double now = nowMs();
    // The first frame counts as a thirtieth of a second. Later ones are held between 0 and 0.2
    // seconds, so a clock that steps back or a long stall cannot throw the easing and the
    // landscape far ahead.
    const float dt = lastFrameTime == 0 ? 1.0f / 30.0f : (float) juce::jlimit (0.0, 0.2, (now - lastFrameTime) / 1000.0);
    lastFrameTime = now;

    // 4. The cut point flashes on every step that really came.
    if (display.stepIndex != lastGlowStep && display.stepSkipped == 0 && display.frenoHold < 0.5f && display.running != 0)
        flash = 1.0f;
    // Noted even when the step did not flash, so a skipped step cannot set off a late flash once
    // the conditions change.
    lastGlowStep = display.stepIndex;
    // The flash falls by 3 a second, from 1 to nothing in a third of a second, but never below
    // what the engine reports.
    flash = std::max (flash - 3.0f * dt, display.strikeFlash);

    // 5, 6.
    frenoFade += std::min (5.0f * dt, 1.0f) * (display.frenoHold - frenoFade);
    // The curve is held at 0 or above because a negative base with a fractional power gives NaN,
    // which would stay in glow for good. A curve of 0.5 and a drive of 0.5 give 0.22 + 0.4 = 0.62,
    // and mode 2 raises that to 0.87.
    const float g = juce::jlimit (0.0f, 1.0f, std::pow (std::max (display.glowCurve, 0.0f), 2.2f) + 0.8f * display.glowDrive
                                                  + (display.glowMode == 2 ? 0.25f : 0.0f));
    // Each frame closes part of the gap to the target: at a thirtieth of a second a fifteenth here
    // and a sixth for frenoFade. The share stops at 1 so that neither can overshoot.
    glow += std::min (2.0f * dt, 1.0f) * (g - glow);

    // 7, 8.
    snapshot = display;
    float edgeSteps[idx::laneSteps];
    shownEdgeSteps (edgeSteps);
    landscape.advance (pictureArea.getWidth(), pictureArea.getHeight(), dt, snapshot, flash, edgeSteps);

    // 9. Repaint rule.
    const bool changed = state.sceneChanged || state.pressing || touch.active() != nullptr || reveal.isRunning (now);
    const double clockNow = nowMs();
    const double step = lastClockTime == 0 ? 1.0 / 30.0 : juce::jlimit (0.0, 0.2, (clockNow - lastClockTime) / 1000.0);
    // Updated before the early return below, so time spent hidden is not added to the timecode
    // when the owner shows again.
    lastClockTime = clockNow;
    // While hidden, the animation state above has still moved on, but the timecode, the counts and
    // the repaints stand still.
    if (! ownerShows())
        return;
    if (! frenoEngaged (snapshot))
        clock += step;
    // Read before the count goes up, so the first shown tick is number 0 and rate 1 repaints on 1,
    // 3, 5 unless something changed.
    const auto tickNumber = counted.framesShown;
    counted.framesShown += 1;

    if (repaintDue (repaintRate, tickNumber, changed))
    {
        ++counted.repaintsAsked;
        // Set before the repaint is asked for, so that whichever paint follows draws the still
        // picture again instead of reusing the old one.
        still.due = true;
        if (onRepaintDue)
            onRepaintDue();
        else
            owner->repaint();
    }
    else if (repaintRate == 2)
    {
        // Only the readout may have changed here. still.due stays as it is, so the kept picture
        // can be reused under the new lettering.
        repaintReadoutIfMoved();
    }
}

void AnimaPane::repaintReadoutIfMoved()
{
    // Compared with the text paintBadges() last drew, so repaints are asked for until the new text
    // is really on screen.
    if (! readoutText || readoutText() == paintedReadout)
        return;
    // The readout's badge and the space it may grow into, along the top of the picture.
    ++counted.readoutRepaintsAsked;
    owner->repaint (pictureArea.withHeight (std::min (pictureArea.getHeight(), 24.0f)).getSmallestIntegerContainer());
}

// Whether the owner can be seen at all: it and its parents are visible, it has a window, and that
// window is not minimised.
bool AnimaPane::ownerShows()
{
    if (owner == nullptr)
        return false;
    for (auto* c = owner; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    auto* peer = owner->getTopLevelComponent()->getPeer();
    if (peer == nullptr)
        return false;
    const double now = nowMs();
    // The window is asked at most once a second, so the answer may be up to a second old. A clock
    // that has gone back asks at once rather than waiting to catch up.
    if (now - minimisedAskedMs >= 1000.0 || now < minimisedAskedMs)
    {
        minimised = minimisedQuery ? minimisedQuery (*peer) : peer->isMinimised();
        minimisedAskedMs = now;
    }
    return ! minimised;
}

// Depends on its arguments alone. At rate 1 a change also repaints on the even ticks.
bool AnimaPane::repaintDue (int animaRate, juce::uint32 tickNumber, bool changed) noexcept
{
    if (animaRate == 2)
        return changed;
    if (animaRate == 1)
        return (tickNumber % 2u) == 1u || changed;
    return true;
}

void AnimaPane::updateColours()
{
    const auto& palette = currentPalette();
    auto background = palette[Palette::well];
    // In GLASS the background goes halfway to near black, and the light test below uses the
    // result. A grey of 0.8 counts as light in KNIFE, but in GLASS it becomes about 0.41 and gets
    // the accents for dark grounds.
    if (isGlass (snapshot))
        background = background.interpolatedWith (juce::Colour (0xff050608), 0.5f);
    colours.background = background.withAlpha (1.0f);
    colours.ink = palette[Palette::ink].withAlpha (1.0f);
    colours.warm = palette[Palette::warm].withAlpha (1.0f);
    colours.cool = palette[Palette::cool].withAlpha (1.0f);
    const float r = background.getFloatRed(), gr = background.getFloatGreen(), b = background.getFloatBlue();
    // The weights add up to 1, so a plain grey gives its own level and the limit lies at mid grey.
    colours.light = std::sqrt (0.241f * r * r + 0.691f * gr * gr + 0.068f * b * b) > 0.5f;
    colours.hot = juce::Colour (colours.light ? 0xffc42e26u : 0xffff3a4au);
    colours.electric = juce::Colour (colours.light ? 0xff147896u : 0xff3ae6ffu);
}

void AnimaPane::paint (juce::Graphics& g)
{
    if (pictureArea.getWidth() <= 0.0f || pictureArea.getHeight() <= 0.0f)
        return;

    // Comes first because the picture, the overlay and the badges all take their colours from
    // here.
    updateColours();
    const float dim = 1.0f - 0.45f * frenoFade;
    if (repaintRate == 2)
        paintStillPicture (g, dim);
    else
        landscape.render (g, pictureArea, colours, 0.45f * dim, [this, dim] (juce::Image& frame, float scale) {
            paintOverlay (frame, scale, dim);
        });

    juce::Graphics::ScopedSaveState saved (g);
    // The clip is given in the owner's coordinates, so it has to be set before the origin moves to
    // the picture's corner, which paintBadges() measures from.
    g.reduceClipRegion (pictureArea.getSmallestIntegerContainer());
    g.setOrigin (pictureArea.getPosition().toInt());
    // The badges go on top at each paint and are not part of the still picture, so the readout and
    // the timecode can change over a picture that is reused.
    paintBadges (g);
}

// Draws the picture into an image kept between paints and copies that until a repaint is due or
// the size, scale or skin changes. The colours, dim and overlay stay as they were when the image
// was made.
void AnimaPane::paintStillPicture (juce::Graphics& g, float dim)
{
    const float scale = juce::jlimit (1.0f, 2.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int width = juce::jmax (1, (int) std::ceil (pictureArea.getWidth() * scale));
    const int height = juce::jmax (1, (int) std::ceil (pictureArea.getHeight() * scale));
    if (still.due || ! still.image.isValid() || still.image.getWidth() != width || still.image.getHeight() != height
        || still.scale != scale || still.skin != currentSkin)
    {
        // Left uncleared, since fillAll() covers all of it next.
        still.image = juce::Image (juce::Image::RGB, width, height, false);
        juce::Graphics picture (still.image);
        picture.fillAll (colours.background);
        picture.addTransform (juce::AffineTransform::scale (scale));
        // The image has its own origin, so the picture is rendered at zero and moved to its place
        // only when copied below.
        landscape.render (picture, pictureArea.withZeroOrigin(), colours, 0.45f * dim, [this, dim] (juce::Image& frame, float frameScale) {
            paintOverlay (frame, frameScale, dim);
        });
        still.scale = scale;
        still.skin = currentSkin;
        still.due = false;
        ++counted.stillPicturesDrawn;
    }

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (pictureArea.toNearestInt());
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // The image holds scale pixels to a point, so it is shrunk by the same factor and then moved
    // into place.
    g.drawImageTransformed (still.image, juce::AffineTransform::scale (1.0f / scale).translated (pictureArea.getPosition()));
}

namespace
{
// One spark: the quadratic curve from `start` through `control` to `end` (points), stroked 0.6
// wide into the frame's pixels. The curve runs left to right or back at most once, so it is
// cut where it turns and each half is drawn from left to right.
void drawSpark (juce::Image::BitmapData& pixels, float scale, juce::Point<float> start, juce::Point<float> control,
                juce::Point<float> end, juce::Colour colour)
{
    const auto at = [&] (float t) {
        const float u = 1.0f - t;
        return (start * (u * u) + control * (2.0f * u * t) + end * (t * t)) * scale;
    };
    // The curve turns in x where its derivative is zero, at (start - control) / (start - 2 control
    // + end). With x values of 0, 10 and 5 that is -10 / -15 = 0.67. A denominator near zero means
    // x moves evenly and there is no turn.
    const float turnDenominator = start.x - 2.0f * control.x + end.x;
    float turn = 1.0f;
    if (std::abs (turnDenominator) > 1.0e-6f)
    {
        const float t = (start.x - control.x) / turnDenominator;
        if (t > 0.0f && t < 1.0f)
            turn = t;
    }
    // The length of the two control legs, measured along the axes in pixels, which the curve's own
    // length cannot exceed. One step is taken for about 3 pixels, so a reach of 60 gives 20 steps.
    const float reach = (std::abs (control.x - start.x) + std::abs (end.x - control.x) + std::abs (control.y - start.y)
                         + std::abs (end.y - control.y)) * scale;
    if (! std::isfinite (reach))
        return;
    const int steps = juce::jlimit (4, 32, (int) (reach / 3.0f));

    // Room for the longest run: 32 steps over an undivided curve make 33 points. Raising the step
    // limit means raising this too.
    std::array<juce::Point<float>, 34> run;
    for (const auto& [from, to] : { std::pair { 0.0f, turn }, std::pair { turn, 1.0f } })
    {
        // With no turn the second half runs from 1 to 1 and is passed over here.
        if (! (to > from))
            continue;
        const int count = std::max (2, (int) std::ceil ((float) steps * (to - from)) + 1);
        // Dividing by count - 1 puts the first and last points exactly on from and to, so the two
        // halves meet at the turn.
        for (int k = 0; k < count; ++k)
            run[(size_t) k] = at (from + (to - from) * (float) k / (float) (count - 1));
        if (run[(size_t) count - 1].x < run[0].x)
            std::reverse (run.begin(), run.begin() + count);
        // Near the turn rounding may step back by a hair; the walk needs x never to decrease.
        for (int k = 1; k < count; ++k)
            run[(size_t) k].x = std::max (run[(size_t) k].x, run[(size_t) k - 1].x);
        Scene::drawCurve (pixels, run.data(), (size_t) count, 0.0f, 0.6f * scale, colour);
    }
}
} // namespace

void AnimaPane::paintOverlay (juce::Image& frame, float scale, float dim)
{
    const auto& palette = currentPalette();

    // 1, 2. The lagging FINE STONE filter, then the filter itself, drawn straight into the
    // frame's pixels: filling stroke outlines costs far more than walking the thin lines.
    // 3. 4. The sparks too: a dozen curved strokes from the cut point.
    const auto cut = cutPoint();
    {
        // The pixel access ends with this block, before the Graphics below opens the same image.
        juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readWrite);
        // Drawn first, so the main curve lies over it.
        if (snapshot.voice2.inUse == 1)
            drawResponseCurve (pixels, scale, snapshot.voice2, palette[Palette::warm], 0.6f * dim);
        drawResponseCurve (pixels, scale, snapshot.voice1, colours.ink.interpolatedWith (colours.cool, 0.3f),
                           (0.7f + 0.3f * flash) * dim);

        // Sparks, in GLASS only: the generator restarts every paint so they keep their shapes.
        if (isGlass (snapshot))
        {
            // From 4 sparks at no glow to 13 at full. As the generator starts from the same state,
            // a change in the count adds or drops sparks at the end and leaves the others in
            // place.
            const int count = (int) (9.0f * glow) + 4;
            const auto colour = colours.ink.withAlpha (alphaByte (juce::jlimit (0.0f, 1.0f, 1.4f * glow) * (0.35f * flash + 0.18f)));
            SceneRandom sparks;
            sparks.state = 31;
            for (int i = 0; i < count; ++i)
            {
                const float r1 = sparks.next(), r2 = sparks.next(), r3 = sparks.next();
                const float angle = juce::MathConstants<float>::twoPi * r1;
                const float length = (0.5f * r3 + 0.5f) * (0.4f * glow + 0.06f) * pictureArea.getWidth();
                // The vertical part is flattened to 0.55, so the sparks spread in a wide ellipse.
                const float s = 0.55f * std::sin (angle), c = std::cos (angle);
                // How far the control point is pushed off the middle of the spark: r2 = 0.5 gives
                // a straight line, r2 = 1 nearly a quarter of the length.
                const float bend = (r2 - 0.5f) * 1.4f * length * 0.35f;
                drawSpark (pixels, scale, cut, { c * length / 2.0f + cut.x - s * bend, bend * c + s * length / 2.0f + cut.y },
                           { c * length + cut.x, s * length + cut.y }, colour);
            }
        }
    }

    // The rings are two small strokes, drawn on the frame in points.
    juce::Graphics g (frame);
    // From here on drawing is in points, as cutPoint() gives them, while the curves above were
    // scaled by hand.
    g.addTransform (juce::AffineTransform::scale (scale));

    // 5. Rings at the cut point.
    const float r = 2.0f * flash + 3.0f * snapshot.glowCurve + 3.0f;
    g.setColour (colours.ink.withAlpha (alphaByte ((0.35f * flash + 0.55f) * dim)));
    g.drawEllipse (cut.x - r, cut.y - r, 2.0f * r, 2.0f * r, 0.9f);
    // At rest the inner radius is 3 and this one 5.1; with flash and glowCurve both at 1 they are
    // 8 and 13.6.
    const float outer = 1.7f * r;
    g.setColour (colours.cool.withAlpha (alphaByte (0.25f * dim)));
    g.drawEllipse (cut.x - outer, cut.y - outer, 2.0f * outer, 2.0f * outer, 0.6f);
}

void AnimaPane::drawResponseCurve (juce::Image::BitmapData& frame, float pixelScale, const FilterSnapshot& record,
                                   juce::Colour colour, float alpha)
{
    const float w = pictureArea.getWidth(), h = pictureArea.getHeight();
    // A point for about every 3 points of width and at least 60 segments: a width of 400 gives
    // 133.
    const int segments = std::max (60, (int) w / 3);
    const float horizonHeight = h * kHorizon;
    // The cache is chosen by the record's address, so pass snapshot's own voices; copies of them
    // would share the third cache and push each other out of it.
    auto& cache = curveCaches[&record == &snapshot.voice2 ? 0 : (&record == &snapshot.voice1 ? 1 : 2)];

    // The heights follow the filter and the size alone.
    if (! cache.valid || cache.width != w || cache.height != h || ! sameResponse (cache.record, record))
    {
        // The frequencies depend only on the number of segments, spaced evenly in the logarithm
        // from 20 Hz to 20 kHz.
        if (cache.hertz.size() != (size_t) segments + 1)
        {
            cache.hertz.resize ((size_t) segments + 1);
            for (int i = 0; i <= segments; ++i)
                cache.hertz[(size_t) i] = 20.0f * std::pow (10.0f, 3.0f * ((float) i / (float) segments));
            // Each crossover value belongs to the frequency at the same index, so new frequencies
            // make the old ones useless; emptied, they fail the size test below and are worked out
            // again.
            cache.keep.clear();
        }
        // The KEEP crossover moves far less often than the filter: it is kept per point.
        if (cache.keep.size() != cache.hertz.size() || std::memcmp (&cache.keepHz, &record.keepHz, sizeof (float)) != 0)
        {
            cache.keep.resize (cache.hertz.size());
            for (size_t i = 0; i < cache.keep.size(); ++i)
                cache.keep[i] = keepCrossoverAt (record.keepHz, cache.hertz[i]);
            cache.keepHz = record.keepHz;
        }
        cache.heights.resize ((size_t) segments + 1);
        for (int i = 0; i <= segments; ++i)
            cache.heights[(size_t) i]
                = (horizonHeight - 22.0f) * responseFraction (record, cache.hertz[(size_t) i], cache.keep[(size_t) i]) + 16.0f;
        cache.record = record;
        cache.width = w;
        cache.height = h;
        cache.valid = true;
    }

    // The row glitch tears bands of the curve sideways every second frame; the points are
    // placed anew each frame, in the frame's pixels.
    cache.points.resize (cache.heights.size());
    for (int i = 0; i <= segments; ++i)
    {
        const float u = (float) i / (float) segments;
        const float y0 = cache.heights[(size_t) i];
        // x follows u alone and so never decreases, which drawCurves() needs: it draws nothing for
        // points that step back.
        cache.points[(size_t) i] = juce::Point<float> (u * w, y0 + 0.25f * landscape.rowGlitch (y0)) * pixelScale;
    }

    // Three strokes: the thin one 1.2 points above and below, the thicker one on the curve.
    const auto rgb = colour.withAlpha (1.0f);
    Scene::CurveStroke strokes[3];
    for (int j = -1; j <= 1; ++j)
    {
        const bool centre = j == 0;
        strokes[j + 1] = { 1.2f * (float) j * pixelScale, (centre ? 0.9f : 0.6f) * pixelScale,
                           rgb.withAlpha (alphaByte ((centre ? 0.85f : 0.3f) * alpha)) };
    }
    Scene::drawCurves (frame, cache.points.data(), cache.points.size(), strokes, 3);
}

juce::String AnimaPane::hoverHelp() const
{
    // With no zone under the pointer the text is empty, and paintBadges() falls back to the hint.
    if (touch.hovered() == nullptr)
        return {};
    // A double-click holds everything still, and is named as the key that does the same:
    // FRENO while the KNIFE plays, ESPEJO while the GLASS does.
    return touch.hovered()->help + juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  DOUBLE-CLICK: "))
           + (isGlass (snapshot) ? "ESPEJO" : "FRENO");
}

void AnimaPane::paintBadges (juce::Graphics& g)
{
    const float w = pictureArea.getWidth(), h = pictureArea.getHeight();
    auto small = smallLetteringFont();
    auto large = displayFont (13.0f);
    const auto fill = colours.background, ink = colours.ink;
    auto* kept = &badgeLettering;

    // The marks' texts never change: made once rather than formatted every frame.
    static const std::pair<int, juce::String> marks[] { { 100, frequencyMarkText (100) }, { 1000, frequencyMarkText (1000) },
                                                        { 10000, frequencyMarkText (10000) } };
    for (const auto& [hz, mark] : marks)
    {
        // The same logarithmic scale as the curve, plus 4 points of clearance: in a picture 300
        // wide, 100 Hz lies at 300 * 0.233 + 4, about 74.
        const float x = w * std::log10 ((float) hz / 20.0f) / 3.0f + 4.0f;
        drawBadge (g, mark, x, h * kHorizon - 6.0f, small, fill, ink, false, true, true, kept, &badgeBacks);
    }

    // Kept for repaintReadoutIfMoved(), which would otherwise ask for a repaint on tick after
    // tick.
    paintedReadout = readoutText ? readoutText() : juce::String();
    drawBadge (g, paintedReadout, 12.0f, 18.0f, small, fill, ink, false, false, true, kept, &badgeBacks);

    const auto whole = (long long) std::floor (std::max (clock, 0.0));
    const int frames = (int) ((clock - std::floor (clock)) * 30.0);
    // Minutes, seconds and thirtieths of a second: a clock of 75.5 gives 01:15:15. Minutes run on
    // past 59, as there is no field for hours.
    const auto timecode = juce::String::formatted ("%02d:%02d:%02d", (int) (whole / 60), (int) (whole % 60), frames);
    drawBadge (g, timecode, 12.0f, h - 8.0f, small, fill, ink, false, true, true, kept, &badgeBacks);

    // One badge at the bottom right, by rank: the parameter being dragged, the owner's status, the
    // touch status, the hover help and last the hint.
    if (touch.active() != nullptr && touchName.isNotEmpty())
    {
        drawBadge (g, reveal.textAt (nowMs()) + "  " + touchValue, w - 12.0f, h - 8.0f, large, fill, ink, true, false, false, nullptr, &badgeBacks);
    }
    else if (statusLine.isNotEmpty())
    {
        drawBadge (g, statusLine, w - 12.0f, h - 8.0f, large, fill, ink, true, false, false, nullptr, &badgeBacks);
    }
    else
    {
        // A zone drag's status moves with the drag; the hover help and the hint stay.
        juce::String text = touch.status();
        const bool dragStatus = text.isNotEmpty();
        if (text.isEmpty())
            text = hoverHelp();
        if (text.isEmpty())
            text = hint;
        drawBadge (g, text, w - 12.0f, h - 8.0f, small, fill, ink, true, true, true, dragStatus ? nullptr : kept, &badgeBacks);
    }

    // The hold takes the top right corner ahead of the waiting notice, so the two never overlap.
    if (frenoEngaged (snapshot))
        drawBadge (g, isGlass (snapshot) ? "ESPEJO" : "FRENO", w - 12.0f, 20.0f, large, fill, ink, true, false, false, kept, &badgeBacks);
    else if (snapshot.running == 0)
        drawBadge (g, "WAITING FOR THE MUSIC", w - 12.0f, 18.0f, small, fill, ink, true, true, true, kept, &badgeBacks);
}
} // namespace zelk::tornavel::ui
