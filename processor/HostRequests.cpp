/*
 * Two kinds of work wait here for the message thread. A host row is put in the slot and wakes the
 * runner, which calls runRequests once no settling time is left. A state load is stored in pieces,
 * shows to the readers while its flag is set, and leaves through takeStateLoad.
 */
#include "processor/HostRequests.h"

#include <utility>

namespace zelk::tornavel
{
HostRequests::HostRequests (std::function<void()> run, std::function<void()> settle)
    : runRequests (std::move (run)), stateLoad (std::move (settle))
{
}

HostRequests::~HostRequests() = default;

void HostRequests::askForHostRow (int row)
{
    hostRow.put (row, nextStamp());
    hostRequestMs.store (juce::Time::getMillisecondCounter());
    requestRunner.triggerAsyncUpdate();
}

juce::uint32 HostRequests::hostRowSettling() const noexcept
{
    if (hostRow.peek().isEmpty())
        return 0;
    // Unsigned subtraction stays right when the millisecond counter wraps. A request 20 ms old
    // still has 40 to wait.
    const auto age = juce::Time::getMillisecondCounter() - hostRequestMs.load();
    return age < kSettleMs ? kSettleMs - age : 0;
}

std::optional<RandomTicket> HostRequests::takeRandom() noexcept
{
    // The count first: a restore counts itself before it clears the request, so a request
    // taken while a restore runs always carries a count the restore has moved past.
    const auto count = restores.load();
    if (! randomRequested.exchange (false))
        return std::nullopt;
    return count;
}

void HostRequests::dropForRestore() noexcept
{
    hostRow.clear();
    ++restores;
    randomRequested.store (false);
}

void HostRequests::holdLoadedTree (const juce::ValueTree& tree, const Held& held)
{
    stateLoad.load.tree = tree;
    stateLoad.load.held = held;
}

void HostRequests::holdLoadedShores (const ShoreArray& shores)
{
    stateLoad.load.shores = shores;
    stateLoad.waiting = true;
}

const HostRequests::Held* HostRequests::waitingHeld() const noexcept
{
    return stateLoad.waiting && stateLoad.load.held.has_value() ? &*stateLoad.load.held : nullptr;
}

const ShoreArray* HostRequests::waitingShores() const noexcept
{
    return stateLoad.waiting ? &stateLoad.load.shores : nullptr;
}

juce::ValueTree HostRequests::waitingTree() const
{
    // Assigning a ValueTree shares its data, so the deep copy keeps a caller's edits out of the
    // waiting load.
    if (stateLoad.waiting && stateLoad.load.tree.isValid())
        return stateLoad.load.tree.createCopy();
    return {};
}

std::optional<HostRequests::StateLoad> HostRequests::takeStateLoad()
{
    if (! stateLoad.waiting)
        return std::nullopt;
    StateLoad taken;
    // Tree and identity are emptied so that a later load bringing only shores cannot inherit them.
    taken.tree = std::exchange (stateLoad.load.tree, {});
    taken.held = std::exchange (stateLoad.load.held, std::nullopt);
    taken.shores = stateLoad.load.shores;
    stateLoad.waiting = false;
    return taken;
}

void HostRequests::RequestRunner::handleAsyncUpdate()
{
    // Starting the timer again replaces the running wait: rows asked for at 0 and 40 ms run at
    // about 100.
    if (const auto wait = owner.hostRowSettling(); wait > 0)
        startTimer ((int) wait);
    else
        owner.runRequests();
}

void HostRequests::RequestRunner::timerCallback()
{
    // JUCE timers repeat, so this one stops first; stopping afterwards would cancel a wait just
    // restarted.
    stopTimer();
    handleAsyncUpdate();
}
} // namespace zelk::tornavel
