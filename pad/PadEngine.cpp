#include "pad/PadEngine.h"

#include "pad/DrivePaths.h"
#include "processor/NumberText.h"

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

juce::Identifier slotProperty (const char* letter, int slot)
{
    return juce::Identifier (letter + juce::String (slot));
}

float clampUnit (double v)
{
    return (float) juce::jlimit (0.0, 1.0, v);
}
} // namespace

Engine::Engine (juce::AudioProcessorValueTreeState& state,
                std::vector<int> candidateIndices,
                std::function<juce::String (int)> sectionTitleFunction,
                PadTemplateList builtIns,
                juce::File userTemplatesFile,
                bool randomAllowed,
                juce::String prefix)
    : apvts (state),
      undoManager (state.undoManager),
      candidateTableIndices (std::move (candidateIndices)),
      sectionTitleOf (std::move (sectionTitleFunction)),
      builtInTemplates (std::move (builtIns)),
      templatesFile (std::move (userTemplatesFile)),
      allowRandom (randomAllowed),
      idPrefix (std::move (prefix))
{
    // The processor's parameters are in table order, so a table index addresses its parameter.
    const auto& all = apvts.processor.getParameters();
    for (int index : candidateTableIndices)
        if (juce::isPositiveAndBelow (index, all.size()))
            if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (all[index]))
                params.push_back (p);

    for (int i = 0; i < 4; ++i)
    {
        const auto id = idPrefix + axisLetters[i];
        axisIds[i] = id;
        padParams[i] = apvts.getParameter (id);
        apvts.addParameterListener (id, this);
        lastAxis[i] = padParams[i] != nullptr ? clampUnit (padParams[i]->getValue()) : 0.0f;
        if (! std::isfinite (lastAxis[i]))
            lastAxis[i] = 0.0f;
    }

    ensureTargets();
    apvts.state.addListener (this);
}

void Engine::start()
{
    running = true;
    lastTickMs = 0.0;
    startTimer (kTimerMs);
}

void Engine::stopTimer()
{
    running = false;
    juce::Timer::stopTimer();
}

void Engine::wake()
{
    if (! running)
        return;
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
    if (wakeUpWaiting.exchange (false))
        wake();
}

bool Engine::hasWork() const
{
    if (resyncPending || wakeUpWaiting)
        return true;
    for (const auto& dirty : axisDirty)
        if (dirty)
            return true;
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
    stopTimer();
    apvts.state.removeListener (this);
    for (const auto& id : axisIds)
        apvts.removeParameterListener (id, this);
}

//==============================================================================
juce::ValueTree Engine::padTree() const
{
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
    return intOf (padTree().getProperty ("shape"), 0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

float Engine::driveSize() const
{
    const auto size = numberOf (padTree().getProperty ("size"));
    return size.has_value() ? (float) juce::jlimit (0.1, 1.0, *size) : 0.7f;
}

bool Engine::direction (int slot) const
{
    return boolOf (padTree().getProperty (slotProperty ("d", slot)), false);
}

juce::String Engine::templateName() const
{
    return padTree().getProperty ("template").toString();
}

int Engine::targetFromProperty (const juce::Identifier& property) const
{
    const auto id = padTree().getProperty (property).toString();
    if (id.isEmpty())
        return -1;
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i]->getParameterID() == id)
            return (int) i;
    return -1;
}

int Engine::axisTarget (int slot) const { return targetFromProperty (slotProperty ("t", slot)); }
int Engine::cornerTarget (int slot) const { return targetFromProperty (slotProperty ("c", slot)); }
int Engine::targetIndex (int slot) const { return isCorners() ? cornerTarget (slot) : axisTarget (slot); }

//==============================================================================
void Engine::setPadProperty (const juce::String& name, const juce::var& value)
{
    padTree().setProperty (name, value, undoManager);
    ++changeCount;
}

void Engine::setDrive (bool on)
{
    if (on == isDriveOn())
        return;
    if (on)
    {
        driveCentre = { axisValue (0), axisValue (1) };
        drivePhase = 0.0;
        driftSegment.reset();
    }
    else
    {
        releaseTargets();
    }
    setPadProperty ("drive", on);
}

void Engine::applyTemplate (const PadTemplate& t, bool withUndo)
{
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
    ++changeCount;
}

void Engine::ensureTargets()
{
    const auto tree = padTree();
    if (tree.hasProperty ("t0") || tree.hasProperty ("c0") || builtInTemplates.empty())
        return;
    applyTemplate (builtInTemplates.front(), false);
}

//==============================================================================
float Engine::axisValue (int axis) const
{
    if (padParams[axis] == nullptr)
        return 0.0f;
    const float v = padParams[axis]->getValue();
    return std::isfinite (v) ? clampUnit (v) : lastAxis[axis];
}

float Engine::paramValue (int position) const
{
    return params[(size_t) position]->getValue();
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
        if (p < 0 || std::any_of (touched.begin(), touched.end(), [p] (const auto& t) { return t.position == p; }))
            continue;
        touched.push_back ({ p, paramValue (p) });
        params[(size_t) p]->beginChangeGesture();
    }
}

void Engine::closeTouch()
{
    touching = false;
    for (const auto& t : touched)
        params[(size_t) t.position]->endChangeGesture();
    touched.clear();
}

void Engine::releaseTargets()
{
    if (! touching)
        return;
    closeTouch();
    ++changeCount;
}

void Engine::endTouch()
{
    if (isDriveOn())
    {
        driveCentre = { axisValue (0), axisValue (1) };
        drivePhase = 0.0;
        driftSegment.reset();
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
        auto* p = params[(size_t) t.position];
        p->setValueNotifyingHost (t.startValue);
        p->endChangeGesture();
    }
    touched.clear();

    // The dot goes back where the touch began; that is no movement of the pad.
    quietWrite = true;
    const float start[2] = { touchStart.x, touchStart.y };
    for (int axis = 0; axis < 2; ++axis)
        if (padParams[axis] != nullptr)
            padParams[axis]->setValueNotifyingHost (start[axis]);
    quietWrite = false;
    for (int axis = 0; axis < 2; ++axis)
    {
        axisDirty[axis] = false;
        lastAxis[axis] = axisValue (axis);
    }
    ++changeCount;
}

//==============================================================================
void Engine::parameterChanged (const juce::String& parameterID, float)
{
    if (quietWrite)
        return;
    for (int axis = 0; axis < 4; ++axis)
        if (parameterID == axisIds[axis])
        {
            axisDirty[axis] = true;
            wake();
        }
}

void Engine::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    if (tree.hasType (padType))
    {
        ++changeCount;
        wake(); // DRIVE switched on, targets gone: the next tick sees to it
    }
}

void Engine::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (child.hasType (padType))
    {
        ++changeCount;
        wake();
    }
}

void Engine::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.hasType (padType))
    {
        ++changeCount;
        wake();
    }
}

// May run on the host's thread during a state load: only flags the timer.
void Engine::valueTreeRedirected (juce::ValueTree&)
{
    resyncPending = true;
    ++changeCount;
    wake();
}

//==============================================================================
void Engine::writeTargets (bool xOrYMoved, const bool moved[4])
{
    if (isCorners())
    {
        if (! xOrYMoved)
            return;
        const double x = lastAxis[0], y = lastAxis[1];
        const double weights[4] = { (1.0 - x) * y, x * y, (1.0 - x) * (1.0 - y), x * (1.0 - y) };
        int targets[4];
        for (int slot = 0; slot < 4; ++slot)
            targets[slot] = cornerTarget (slot);

        for (int slot = 0; slot < 4; ++slot)
        {
            const int p = targets[slot];
            if (p < 0 || std::find (targets, targets + slot, p) != targets + slot)
                continue;

            double base = paramValue (p);
            for (const auto& t : touched)
                if (t.position == p)
                    base = t.startValue;

            double value = base;
            for (int j = 0; j < 4; ++j)
                if (targets[j] == p)
                    value += ((direction (j) ? 0.0 : 1.0) - base) * weights[j];

            if (std::isfinite (value))
                params[(size_t) p]->setValueNotifyingHost (clampUnit (value));
        }
        return;
    }

    for (int axis = 0; axis < 4; ++axis)
    {
        if (! moved[axis])
            continue;
        const int p = axisTarget (axis);
        if (p >= 0)
            params[(size_t) p]->setValueNotifyingHost (lastAxis[axis]);
    }
}

void Engine::writeAxis (int axis, float value)
{
    if (padParams[axis] != nullptr && std::isfinite (value))
        padParams[axis]->setValueNotifyingHost (clampUnit (value));
}

void Engine::runDrive (double dt)
{
    const double beats = driveCycleBeats (driveRate());
    const double songPosition = ppq.load();
    double phase = 0.0;
    if (playing.load() && std::isfinite (songPosition))
    {
        phase = songPosition / beats;
    }
    else
    {
        double tempo = bpm.load();
        if (! std::isfinite (tempo) || tempo <= 1.0)
            tempo = 120.0;
        drivePhase += dt * tempo / 60.0 / beats;
        if (! std::isfinite (drivePhase))
            drivePhase = 0.0;
        phase = drivePhase;
    }

    const double size = driveSize();
    float x = driveCentre.x, y = driveCentre.y;

    if (driveShape() == drift)
    {
        const double q = juce::jlimit (-kLargestDriftQuarter, kLargestDriftQuarter, 4.0 * phase);
        const double segment = std::floor (q);
        if (driftSegment != (juce::int64) segment)
        {
            driftFrom = driftSegment.has_value() ? driftTo : driveCentre;
            const float ux = driftRandom.nextFloat();
            const float uy = driftRandom.nextFloat();
            driftTo = { clampUnit (driveCentre.x + size * 0.5 * (2.0 * ux - 1.0)),
                        clampUnit (driveCentre.y + size * 0.5 * (2.0 * uy - 1.0)) };
            driftSegment = (juce::int64) segment;
        }
        const auto w = (float) easedGlide (q - segment);
        x = driftFrom.x + w * (driftTo.x - driftFrom.x);
        y = driftFrom.y + w * (driftTo.y - driftFrom.y);
    }
    else
    {
        const auto offset = driveOffset (driveShape(), phase);
        x = clampUnit (driveCentre.x + size * 0.5 * offset.x);
        y = clampUnit (driveCentre.y + size * 0.5 * offset.y);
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
        hold.emplace (*restoreLock);
        if (! hold->isLocked())
            return; // a state is being restored: the next tick re-syncs to it
    }
    if (settleRestore)
        settleRestore();

    const juce::ScopedValueSetter<bool> own (writingByItself, true);

    // 1. A replaced state: what it brought counts as already passed on.
    if (resyncPending.exchange (false))
    {
        if (touching)
            closeTouch();
        for (int axis = 0; axis < 4; ++axis)
        {
            axisDirty[axis] = false;
            lastAxis[axis] = axisValue (axis);
        }
        driveCentre = { lastAxis[0], lastAxis[1] };
    }

    // 2.
    ensureTargets();

    // 3. Which axes moved since the last tick.
    bool moved[4] {};
    bool anyMoved = false;
    for (int axis = 0; axis < 4; ++axis)
    {
        if (! axisDirty[axis].exchange (false) || padParams[axis] == nullptr)
            continue;
        const float v = padParams[axis]->getValue();
        if (! std::isfinite (v))
            continue; // a host's broken value moves nothing
        const float now = clampUnit (v);
        if (std::abs ((double) now - (double) lastAxis[axis]) > kStillThreshold)
        {
            lastAxis[axis] = now;
            moved[axis] = anyMoved = true;
        }
    }

    // 4. Pass the movement on to the targets.
    if (anyMoved)
    {
        ++changeCount;
        if (isOn())
        {
            lastWriteMs = (juce::uint32) (juce::int64) clock();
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
        return;
    }

    // 7. A touch nobody holds closes a while after its last write.
    if (touching && ! handTouch && (juce::uint32) ((juce::uint32) (juce::int64) now - lastWriteMs) > kTouchCloseMs)
    {
        closeTouch();
        ++changeCount;
    }

    // Nothing left to do: the timer rests until a change wakes it.
    if (! hasWork())
        juce::Timer::stopTimer();
}
} // namespace zelk::pad
