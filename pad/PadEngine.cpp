/*
 * Turns movement of the four pad axes into values of other host parameters, driven by a
 * message-thread timer. The listener callbacks do little more than raise flags and call wake();
 * timerCallback() takes the flags, opens a touch and writes the targets named in the state's PAD
 * child. A touch wraps these writes in host change gestures and keeps the start values, which
 * corner blends build on and endTouch() can put back. DRIVE moves the dot by writing the X and Y
 * parameters, so its movement reaches the targets by the same path a tick later. wake() acts only
 * while `running` is set, which start() does.
 */
#include "pad/PadEngine.h"

#include "model/NumberText.h"
#include "pad/DrivePaths.h"

#include <cmath>
#include <limits>

namespace zelk::pad
{
namespace
{
const juce::Identifier padType { "PAD" };
const char* const axisLetters[] = { "X", "Y", "Z", "W" };

constexpr int kTimerMs = 16;
// A dot that moved this little (in normalised units) has not moved. Float storage rounds a
// step of this size by up to one unit in the last place at 1.0, so that much is allowed for.
constexpr double kStillThreshold = 1.0e-6 + 1.0 / 8388608.0;
// How long a touch that nobody holds stays open after its last target write.
constexpr juce::uint32 kTouchCloseMs = 400;
// The longest step of time one tick may take, so a stalled message thread never jumps DRIVE.
constexpr double kMaxTickSeconds = 0.25;
// Song positions beyond this carry no fraction of a DRIFT segment anyway.
constexpr double kLargestDriftQuarter = 1.0e15;

// Builds the per-slot keys of the PAD tree, such as "t0" for an axis target, "c0" for a corner
// target and "d0" for its direction. Saved states hold these names.
juce::Identifier slotProperty (const char* letter, int slot)
{
    return juce::Identifier (letter + juce::String (slot));
}

// NaN passes through jlimit because both of its comparisons are false, so callers with outside
// values also test std::isfinite.
float clampUnit (double v)
{
    return (float) juce::jlimit (0.0, 1.0, v);
}
} // namespace

Engine::Engine (juce::AudioProcessorValueTreeState& state,
                std::vector<int> tableIndices,
                std::function<juce::String (int)> titleOfSection,
                PadTemplateList builtInList,
                juce::File userFile,
                bool allowRandom,
                juce::String prefix,
                EngineHooks hooks)
    : apvts (state),
      candidateIndices (std::move (tableIndices)),
      sectionTitleFunction (std::move (titleOfSection)),
      builtIns (std::move (builtInList)),
      userTemplatesFile (std::move (userFile)),
      randomAllowed (allowRandom),
      idPrefix (std::move (prefix)),
      undoManager (hooks.undoManager != nullptr ? hooks.undoManager : state.undoManager),
      restoreLock (hooks.restoreLock),
      settleRestore (std::move (hooks.settleRestore)),
      clock (std::move (hooks.clock))
{
    // The processor's parameters are in table order, so a table index addresses its parameter.
    const auto& all = apvts.processor.getParameters();
    // From here on a target is a position in candidateParams, not a table index. An index without
    // a ranged parameter is skipped and moves later positions down, yet sectionTitle() passes the
    // same positions to the title function, so the two lists have to match.
    for (int index : candidateIndices)
        if (juce::isPositiveAndBelow (index, all.size()))
            if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (all[index]))
                candidateParams.push_back (p);

    for (int i = 0; i < 4; ++i)
    {
        const auto id = idPrefix + axisLetters[i];
        axisIds[i] = id;
        axisParams[(size_t) i] = apvts.getParameter (id);
        apvts.addParameterListener (id, this);
        // Starting from the present value keeps the first tick from taking the initial position
        // for a movement.
        lastAxis[i] = axisParams[(size_t) i] != nullptr ? clampUnit (axisParams[(size_t) i]->getValue()) : 0.0f;
        if (! std::isfinite (lastAxis[i]))
            lastAxis[i] = 0.0f;
    }

    // Runs before the tree listener is added, so filling in the default template causes no
    // callback into a half-built engine.
    ensureTargets();
    apvts.state.addListener (this);
}

void Engine::start()
{
    running = true;
    // Zero marks "no earlier tick", which makes the first time step 0.
    lastTickMs = 0.0;
    startTimer (kTimerMs);
}

void Engine::stopTimer()
{
    // Clearing `running` keeps wake() from starting the timer again. When timerCallback() goes to
    // rest it calls juce::Timer::stopTimer() directly instead, so that a later change can still
    // wake it.
    running = false;
    juce::Timer::stopTimer();
}

void Engine::wake()
{
    if (! running)
        return;
    // Away from the message thread only a flag is left. takeWakeUp() acts on it later, or the next
    // tick clears it if the timer is still running.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        wakeUpWaiting = true;
        return;
    }
    if (! isTimerRunning())
    {
        lastTickMs = 0.0; // the first tick after a rest steps DRIVE by nothing
        startTimer (kTimerMs);
    }
}

void Engine::takeWakeUp()
{
    // exchange reads and clears the flag in one step, so a request raised at the same moment is
    // not lost between the two.
    if (wakeUpWaiting.exchange (false))
        wake();
}

bool Engine::hasWork() const
{
    // This has to cover whatever timerCallback() may still need to do; work that is not listed
    // here would wait until some unrelated change wakes the timer.
    if (resyncPending || wakeUpWaiting)
        return true;
    for (const auto& dirty : axisDirty)
        if (dirty)
            return true;
    // A held pad needs no ticks of its own, since its axis changes call wake(). Without a hand, an
    // open touch needs its timeout and DRIVE needs steady steps.
    return (touching && ! handTouch) || (isDriveOn() && ! handTouch && isOn());
}

void Engine::handOnPad (bool onPad)
{
    handTouch = onPad;
    if (! onPad)
        wake(); // a touch left open closes a while later, or DRIVE carries on
}

Engine::~Engine()
{
    // The timer goes first so that no tick starts during teardown; then the registrations of the
    // constructor are undone.
    stopTimer();
    apvts.state.removeListener (this);
    for (const auto& id : axisIds)
        apvts.removeParameterListener (id, this);
}

juce::String Engine::sectionTitle (int position) const
{
    return sectionTitleFunction ? sectionTitleFunction (position) : juce::String();
}

//==============================================================================
juce::ValueTree Engine::padTree() const
{
    // Even a reading call can create the PAD child. That is done without undo, so merely looking
    // at the pad adds no undo step.
    return apvts.state.getOrCreateChildWithName (padType, nullptr);
}

using zelk::tornavel::boolOf;
using zelk::tornavel::intOf;
using zelk::tornavel::numberOf;

// The pad's properties may come from a host's state or a preset: read with the outside-number
// reader, never by JUCE's casts of a text.
bool Engine::isOn() const { return boolOf (padTree().getProperty ("on"), true); }
bool Engine::isCorners() const { return boolOf (padTree().getProperty ("corners"), false); }
bool Engine::isHold() const { return boolOf (padTree().getProperty ("hold"), false); }
bool Engine::isDriveOn() const { return boolOf (padTree().getProperty ("drive"), false); }
int Engine::driveRate() const { return intOf (padTree().getProperty ("rate"), 2, 0, 5); }
int Engine::driveShape() const
{
    // The full int range is let through on purpose of the fallback in driveOffset(), which draws a
    // circle for a shape it does not know.
    return intOf (padTree().getProperty ("shape"), 0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

float Engine::driveSize() const
{
    // A missing or unreadable size counts as 0.7. runDrive() uses half of it, so the dot then
    // travels up to 0.35 to each side of the centre.
    const auto size = numberOf (padTree().getProperty ("size"));
    return size.has_value() ? (float) juce::jlimit (0.1, 1.0, *size) : 0.7f;
}

bool Engine::direction (int slot) const
{
    // In corner mode a set flag makes the corner pull its target towards 0 instead of 1.
    return boolOf (padTree().getProperty (slotProperty ("d", slot)), false);
}

juce::String Engine::templateName() const
{
    return padTree().getProperty ("template").toString();
}

int Engine::targetFromProperty (const juce::Identifier& property) const
{
    // Targets are stored by parameter id, not position, so a saved pad keeps its targets when the
    // candidate list changes. An empty or unknown id gives -1, which callers treat as an unused
    // slot.
    const auto id = padTree().getProperty (property).toString();
    if (id.isEmpty())
        return -1;
    for (size_t i = 0; i < candidateParams.size(); ++i)
        if (candidateParams[i]->getParameterID() == id)
            return (int) i;
    return -1;
}

int Engine::axisTarget (int slot) const { return targetFromProperty (slotProperty ("t", slot)); }
int Engine::cornerTarget (int slot) const { return targetFromProperty (slotProperty ("c", slot)); }
// Axis and corner targets are stored side by side, so switching the mode loses neither set.
int Engine::targetIndex (int slot) const { return isCorners() ? cornerTarget (slot) : axisTarget (slot); }

//==============================================================================
void Engine::setPadProperty (const juce::String& name, const juce::var& value)
{
    padTree().setProperty (name, value, undoManager);
    ++changeCounter;
}

void Engine::setDrive (bool on)
{
    // Without this, a repeated "on" would take the dot's momentary place on the path as the new
    // centre.
    if (on == isDriveOn())
        return;
    if (on)
    {
        centreOfDrive = { axisValue (0), axisValue (1) };
        freeRunningPhase = 0.0;
        currentDriftSegment.reset();
    }
    else
    {
        releaseTargets();
    }
    // Written last, so the centre and phase are already set when the tree listeners hear of the
    // switch.
    setPadProperty ("drive", on);
}

void Engine::applyTemplate (const PadTemplate& t, bool withUndo)
{
    // The open gestures belong to the old targets; they have to end before the slots name others.
    releaseTargets();

    auto* undo = withUndo ? undoManager : nullptr;
    auto tree = padTree();
    tree.setProperty ("corners", t.corners, undo);
    for (int slot = 0; slot < 4; ++slot)
    {
        tree.setProperty (slotProperty ("t", slot), t.t[slot], undo);
        tree.setProperty (slotProperty ("c", slot), t.c[slot], undo);
        tree.setProperty (slotProperty ("d", slot), t.d[slot], undo);
    }
    tree.setProperty ("template", t.name, undo);
    ++changeCounter;
}

void Engine::ensureTargets()
{
    const auto tree = padTree();
    // Tests that the property exists, not that it has content, so a slot that was emptied
    // deliberately is not filled again. The template goes in without undo because no user action
    // caused it.
    if (tree.hasProperty ("t0") || tree.hasProperty ("c0") || builtIns.empty())
        return;
    applyTemplate (builtIns.front(), false);
}

//==============================================================================
float Engine::axisValue (int axis) const
{
    if (axisParams[(size_t) axis] == nullptr)
        return 0.0f;
    const float v = axisParams[(size_t) axis]->getValue();
    // A non-finite host value is replaced by the last good one.
    return std::isfinite (v) ? clampUnit (v) : lastAxis[axis];
}

float Engine::paramValue (int position) const
{
    return candidateParams[(size_t) position]->getValue();
}

void Engine::beginTouch()
{
    if (touching)
        return;
    touching = true;
    touchStart = { axisValue (0), axisValue (1) };
    touched.clear();
    for (int slot = 0; slot < 4; ++slot)
    {
        const int p = targetIndex (slot);
        // A parameter that sits in several slots gets one gesture and one start value, so begin
        // and end calls stay paired.
        if (p < 0 || std::any_of (touched.begin(), touched.end(), [p] (const auto& t) { return t.position == p; }))
            continue;
        touched.push_back ({ p, paramValue (p) });
        candidateParams[(size_t) p]->beginChangeGesture();
    }
}

// Ends the gestures and leaves the targets at their current values; putting the start values back
// is left to endTouch().
void Engine::closeTouch()
{
    touching = false;
    for (const auto& t : touched)
        candidateParams[(size_t) t.position]->endChangeGesture();
    touched.clear();
}

void Engine::releaseTargets()
{
    if (! touching)
        return;
    closeTouch();
    ++changeCounter;
}

void Engine::endTouch()
{
    if (isDriveOn())
    {
        // DRIVE goes on from where the hand let go: that point becomes the new centre, and the
        // free-running phase and DRIFT start afresh.
        centreOfDrive = { axisValue (0), axisValue (1) };
        freeRunningPhase = 0.0;
        currentDriftSegment.reset();
        releaseTargets();
        return;
    }
    if (! touching)
        return;
    if (isHold())
    {
        releaseTargets();
        return;
    }

    touching = false;
    for (const auto& t : touched)
    {
        auto* p = candidateParams[(size_t) t.position];
        // The return to the start value is written inside the gesture, so the host sees it as part
        // of the same movement.
        p->setValueNotifyingHost (t.startValue);
        p->endChangeGesture();
    }
    touched.clear();

    // The dot goes back where the touch began; that is no movement of the pad.
    quietWrite = true;
    const float start[2] = { touchStart.x, touchStart.y };
    for (int axis = 0; axis < 2; ++axis)
        if (axisParams[(size_t) axis] != nullptr)
            axisParams[(size_t) axis]->setValueNotifyingHost (start[axis]);
    quietWrite = false;
    for (int axis = 0; axis < 2; ++axis)
    {
        // Drops movement flagged before the release. Otherwise the next tick would open a new
        // touch and push the restored targets away again. Only X and Y return; Z and W stay where
        // they are.
        axisDirty[axis] = false;
        lastAxis[axis] = axisValue (axis);
    }
    ++changeCounter;
}

//==============================================================================
void Engine::parameterChanged (const juce::String& parameterID, float)
{
    // Set while endTouch() puts the dot back, so that write is not taken for a movement.
    if (quietWrite)
        return;
    for (int axis = 0; axis < 4; ++axis)
        if (parameterID == axisIds[axis])
        {
            // Can be reached from whichever thread changes the parameter, so it only marks the
            // axis; the value is read in the tick. The flag is raised before wake() so that the
            // tick finds it.
            axisDirty[axis] = true;
            wake();
        }
}

void Engine::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    // The listener hears the whole state tree, and changes outside the PAD child do not concern
    // it.
    if (tree.hasType (padType))
    {
        ++changeCounter;
        wake(); // DRIVE switched on, targets gone: the next tick sees to it
    }
}

void Engine::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (child.hasType (padType))
    {
        ++changeCounter;
        wake();
    }
}

void Engine::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.hasType (padType))
    {
        ++changeCounter;
        wake();
    }
}

// May run on the host's thread during a state load: only flags the timer.
void Engine::valueTreeRedirected (juce::ValueTree&)
{
    resyncPending = true;
    ++changeCounter;
    wake();
}

//==============================================================================
void Engine::writeTargets (bool xOrYMoved, const bool moved[4])
{
    if (isCorners())
    {
        // Z and W play no part in the corner blend.
        if (! xOrYMoved)
            return;
        const double x = lastAxis[0], y = lastAxis[1];
        // The corners are top left, top right, bottom left, bottom right, and the weights add up
        // to 1. At x = 0.25, y = 0.75 they are 0.5625, 0.1875, 0.1875 and 0.0625.
        const double weights[4] = { (1.0 - x) * y, x * y, (1.0 - x) * (1.0 - y), x * (1.0 - y) };
        int targets[4];
        for (int slot = 0; slot < 4; ++slot)
            targets[slot] = cornerTarget (slot);

        for (int slot = 0; slot < 4; ++slot)
        {
            const int p = targets[slot];
            // A parameter on several corners is handled once, at its first slot, where the sum
            // below gathers its other corners too. Separate writes would overwrite one another.
            if (p < 0 || std::find (targets, targets + slot, p) != targets + slot)
                continue;

            // The blend starts from the value at the start of the touch. Starting from the current
            // value would add the pull again on each tick.
            double base = paramValue (p);
            for (const auto& t : touched)
                if (t.position == p)
                    base = t.startValue;

            // With base 0.4 and a single corner of weight 0.5625, the result is 0.4 + 0.6 * 0.5625
            // = 0.7375, or 0.4 - 0.4 * 0.5625 = 0.175 with the direction flag set.
            double value = base;
            for (int j = 0; j < 4; ++j)
                if (targets[j] == p)
                    value += ((direction (j) ? 0.0 : 1.0) - base) * weights[j];

            if (std::isfinite (value))
                candidateParams[(size_t) p]->setValueNotifyingHost (clampUnit (value));
        }
        return;
    }

    for (int axis = 0; axis < 4; ++axis)
    {
        // A resting axis writes nothing, so its target can be changed elsewhere without being
        // pulled back. If two moving axes share a target, the later axis wins.
        if (! moved[axis])
            continue;
        const int p = axisTarget (axis);
        if (p >= 0)
            candidateParams[(size_t) p]->setValueNotifyingHost (lastAxis[axis]);
    }
}

void Engine::writeAxis (int axis, float value)
{
    // Goes through the host parameter, so parameterChanged() flags the axis and the next tick
    // passes the movement on.
    if (axisParams[(size_t) axis] != nullptr && std::isfinite (value))
        axisParams[(size_t) axis]->setValueNotifyingHost (clampUnit (value));
}

void Engine::runDrive (double dt)
{
    const double beats = driveCycleBeats (driveRate());
    const double songPosition = ppq.load();
    double phase = 0.0;
    if (playing.load() && std::isfinite (songPosition))
    {
        // While the song plays, the phase comes from its position, so the same bar puts a fixed
        // path at the same point. At 4 beats a cycle, quarter 6 is phase 1.5.
        phase = songPosition / beats;
    }
    else
    {
        double tempo = bpm.load();
        if (! std::isfinite (tempo) || tempo <= 1.0)
            tempo = 120.0;
        // Beats elapsed divided by beats per cycle: 0.016 s at 120 BPM with 4 beats a cycle adds
        // 0.016 * 2 / 4 = 0.008.
        freeRunningPhase += dt * tempo / 60.0 / beats;
        if (! std::isfinite (freeRunningPhase))
            freeRunningPhase = 0.0;
        phase = freeRunningPhase;
    }

    const double size = driveSize();
    float x = centreOfDrive.x, y = centreOfDrive.y;

    if (driveShape() == drift)
    {
        // A cycle has four DRIFT segments. The limit also keeps the segment number within the
        // 64-bit integer it is cast to below.
        const double q = juce::jlimit (-kLargestDriftQuarter, kLargestDriftQuarter, 4.0 * phase);
        const double segment = std::floor (q);
        // An empty optional differs from any number, so a reset always starts a new segment.
        if (currentDriftSegment != (juce::int64) segment)
        {
            // Each glide starts where the last one was heading, which keeps the path unbroken; the
            // first one starts at the centre. The two draws are separate statements so that x
            // always takes the first.
            driftFrom = currentDriftSegment.has_value() ? driftTo : centreOfDrive;
            const float ux = driftRandom.nextFloat();
            const float uy = driftRandom.nextFloat();
            driftTo = { clampUnit (centreOfDrive.x + size * 0.5 * (2.0 * ux - 1.0)),
                        clampUnit (centreOfDrive.y + size * 0.5 * (2.0 * uy - 1.0)) };
            currentDriftSegment = (juce::int64) segment;
        }
        const auto w = (float) easedGlide (q - segment);
        x = driftFrom.x + w * (driftTo.x - driftFrom.x);
        y = driftFrom.y + w * (driftTo.y - driftFrom.y);
    }
    else
    {
        const auto offset = driveOffset (driveShape(), phase);
        // Near an edge the clamp flattens the path; the centre itself does not move.
        x = clampUnit (centreOfDrive.x + size * 0.5 * offset.x);
        y = clampUnit (centreOfDrive.y + size * 0.5 * offset.y);
    }

    writeAxis (0, x);
    writeAxis (1, y);
}

void Engine::timerCallback()
{
    wakeUpWaiting = false; // awake: this tick takes what woke it
    std::optional<juce::ScopedTryLock> hold;
    if (restoreLock != nullptr)
    {
        // Only tries the lock, so the message thread never waits for a restore. The timer keeps
        // running for the retry, and the optional holds the lock until the tick returns.
        hold.emplace (*restoreLock);
        if (! hold->isLocked())
            return; // a state is being restored: the next tick re-syncs to it
    }
    if (settleRestore)
        settleRestore();

    // Stays true for the rest of the tick and is reset on every way out.
    const juce::ScopedValueSetter<bool> own (writingByItself, true);

    // 1. A replaced state: what it brought counts as already passed on.
    if (resyncPending.exchange (false))
    {
        // The start values belong to the state that was replaced, so the touch is closed without
        // writing them back.
        if (touching)
            closeTouch();
        for (int axis = 0; axis < 4; ++axis)
        {
            axisDirty[axis] = false;
            lastAxis[axis] = axisValue (axis);
        }
        centreOfDrive = { lastAxis[0], lastAxis[1] };
    }

    // 2.
    ensureTargets();

    // 3. Which axes moved since the last tick.
    bool moved[4] {};
    bool anyMoved = false;
    for (int axis = 0; axis < 4; ++axis)
    {
        // The flag is cleared before the value is read: a change that arrives in between raises it
        // again and is seen next tick.
        if (! axisDirty[axis].exchange (false) || axisParams[(size_t) axis] == nullptr)
            continue;
        const float v = axisParams[(size_t) axis]->getValue();
        if (! std::isfinite (v))
            continue; // a host's broken value moves nothing
        const float now = clampUnit (v);
        if (std::abs ((double) now - (double) lastAxis[axis]) > kStillThreshold)
        {
            // Updated only when the threshold is passed, so a very slow movement adds up until it
            // counts.
            lastAxis[axis] = now;
            moved[axis] = anyMoved = true;
        }
    }

    // 4. Pass the movement on to the targets.
    if (anyMoved)
    {
        ++changeCounter;
        if (isOn())
        {
            // The cast goes through a 64-bit integer because converting a double too large for 32
            // bits directly is undefined.
            lastWriteMs = (juce::uint32) (juce::int64) clock();
            // Has to come before the write, so that the start values are those from before it and
            // the gestures are open.
            beginTouch();
            writeTargets (moved[0] || moved[1], moved);
        }
    }

    // 5. Time since the last tick.
    const double now = clock();
    const double dt = lastTickMs > 0.0 ? juce::jlimit (0.0, kMaxTickSeconds, (now - lastTickMs) / 1000.0) : 0.0;
    lastTickMs = now;

    // 6. DRIVE moves the dot; the targets follow on the next tick.
    if (isDriveOn() && ! handTouch && isOn())
    {
        runDrive (dt);
        // Returns before the rest check, so the timer keeps ticking as long as DRIVE runs.
        return;
    }

    // 7. A touch nobody holds closes a while after its last write.
    if (touching && ! handTouch && (juce::uint32) ((juce::uint32) (juce::int64) now - lastWriteMs) > kTouchCloseMs)
    {
        // The unsigned difference tested above stays right when the 32-bit millisecond count
        // wraps. The targets keep their values.
        closeTouch();
        ++changeCounter;
    }

    // Nothing left to do: the timer rests until a change wakes it.
    if (! hasWork())
        juce::Timer::stopTimer();
}
} // namespace zelk::pad
