// What waits for the message thread: a factory row a host asked for on a thread of its own, a
// MIDI RANDOM that waits for the open window, a factory row move the host is still to be told
// of, and a host's state load. Owns the host's request slot and the request clock that stamps
// every program request and MIDI action, the moment the host's request was made, the RANDOM
// request with the count of state restores, the flag of the row to tell, and the waiting state
// load. Calls only the two hooks it is given at construction, on the message thread: `run`
// applies the requests that wait (soon after a host's request, once it has settled), `settle`
// applies the waiting state load.
// The slot, the clock, the RANDOM request, the count and the flag are atomics for any thread
// (the audio thread stamps MIDI requests). The waiting state load is written by a host's restore
// on whatever thread it comes and read by saves: the processor holds its identity lock for
// every call on it.
#pragma once

#include "processor/PresetIdentity.h"
#include "processor/RequestSlot.h"
#include "processor/SoundActions.h"
#include "processor/ViewServices.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

namespace zelk::tornavel
{
class HostRequests
{
public:
    using Held = PresetIdentity::Held;

    // A host's request settles this long before the message thread applies it. Hosts that hand
    // a session to the plug-in set its parameters, the program among them, and restore its
    // state right after; some of them also send the plug-in's own reports of a load back to
    // it later. Settled, the request is dropped by the restore and nothing comes back.
    static constexpr juce::uint32 kSettleMs = 60;

    HostRequests (std::function<void()> run, std::function<void()> settle);
    ~HostRequests();

    // The next stamp of the request clock; any thread.
    std::uint32_t nextStamp() noexcept { return clock.fetch_add (1) + 1; }

    // A factory row a host asked for off the message thread: stamped, timed, and run on the
    // message thread once it has settled. The last row asked for wins.
    void askForHostRow (int row);
    RequestSlot::Request peekHostRow() const noexcept { return hostRow.peek(); }
    RequestSlot::Request takeHostRow() noexcept { return hostRow.take(); }
    // The milliseconds the waiting host request still has to settle, 0 when none waits.
    juce::uint32 hostRowSettling() const noexcept;

    // The MIDI action RANDOM, set by the processor's timer for the open window.
    void askForRandom() noexcept { randomRequested.store (true); }
    bool randomWaits() const noexcept { return randomRequested.load(); }
    // The ticket of a MIDI RANDOM that waits; taking it clears it. Nothing when none waits.
    std::optional<RandomTicket> takeRandom() noexcept;
    // How many state restores there have been.
    RandomTicket restoresSoFar() const noexcept { return restores.load(); }

    // A restore drops the host's row and the RANDOM request and counts itself.
    void dropForRestore() noexcept;

    // The factory row moved where the host could not be told at once; told later on the
    // message thread.
    void tellProgramLater() noexcept { programToTell.store (true); }
    // Whether the row is still to be told; asking clears it.
    bool takeProgramToTell() noexcept { return programToTell.exchange (false); }

    // A host's state load waiting for the message thread (the caller holds the identity lock).
    struct StateLoad
    {
        juce::ValueTree tree;     // invalid when the block was not of the product's own type
        std::optional<Held> held; // empty then too
        ShoreArray shores;
    };
    // A restore of the product's own type: its tree and identity wait.
    void holdLoadedTree (const juce::ValueTree& tree, const Held& held);
    // Every restore: its shores wait, and the load is waiting from now on.
    void holdLoadedShores (const ShoreArray& shores);
    // Settles the waiting load on the message thread soon.
    void settleSoon() { stateLoad.triggerAsyncUpdate(); }
    // What a save reads of a waiting load: its identity and its tree when it has them, its
    // shores; nothing while no load waits.
    const Held* waitingHeld() const noexcept;
    const ShoreArray* waitingShores() const noexcept;
    juce::ValueTree waitingTree() const;
    // The waiting load, taken out; nothing when none waits.
    std::optional<StateLoad> takeStateLoad();

    // What the message loop would deliver, delivered now: the requests that wait to be run and
    // the waiting state load. Message thread.
    void runRequestsNowIfNeeded() { requestRunner.handleUpdateNowIfNeeded(); }
    bool requestsRunPending() const noexcept { return requestRunner.isUpdatePending(); }
    void settleStateLoadNowIfNeeded() { stateLoad.handleUpdateNowIfNeeded(); }

private:
    // Runs the requests on the message thread soon after a host's request, once it has settled.
    struct RequestRunner : public juce::AsyncUpdater,
                           private juce::Timer
    {
        explicit RequestRunner (HostRequests& r) : owner (r) {}
        ~RequestRunner() override
        {
            stopTimer();
            cancelPendingUpdate();
        }
        void handleAsyncUpdate() override;
        void timerCallback() override;

        HostRequests& owner;
    };

    struct WaitingStateLoad : public juce::AsyncUpdater
    {
        explicit WaitingStateLoad (std::function<void()> s) : settle (std::move (s)) {}
        ~WaitingStateLoad() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { settle(); }

        std::function<void()> settle;
        bool waiting = false;
        StateLoad load;
    };

    std::function<void()> runRequests;

    RequestSlot hostRow;
    std::atomic<std::uint32_t> clock { 0 };
    std::atomic<juce::uint32> hostRequestMs { 0 }; // when the host's request was made

    std::atomic<bool> randomRequested { false };
    std::atomic<RandomTicket> restores { 0 };

    std::atomic<bool> programToTell { false };

    RequestRunner requestRunner { *this };
    WaitingStateLoad stateLoad;
};
} // namespace zelk::tornavel
