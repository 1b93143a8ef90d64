#pragma once

#include "formats/clap/ClapAbi.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace zelk::tornavel::clap
{
// JUCE's message loop inside a CLAP host on Linux.
//
// While one instance lives, JUCE's message manager exists and the host's main thread is JUCE's
// message thread, so the processor's timers, the editor and the host's main-thread calls never
// run concurrently. The host's main loop runs JUCE's: a host timer dispatches whatever JUCE has
// pending, and where the host offers file-descriptor support, the descriptors JUCE waits on (its
// message queue, the X display once a window exists) join the host's poll loop so messages and
// input are handled as they arrive. A host offering neither still gets pending messages
// dispatched on each main-thread callback.
//
// Main thread only, from construction (the plug-in's init) to destruction.
class HostMessageLoop final
{
public:
    explicit HostMessageLoop (const clap_host_t& host);
    ~HostMessageLoop();

    // Dispatches what JUCE has pending, a bounded number of rounds.
    void dispatchPending();

    void onTimer (clap_id timerId);
    void onFd (int fd, clap_posix_fd_flags_t flags);

    // Brings the host's set of descriptors in line with JUCE's.
    void refreshDescriptors();

    bool ownsTimer (clap_id timerId) const noexcept { return timerId == hostTimer && timerId != CLAP_INVALID_ID; }

private:
    struct DescriptorWatcher;

    // Declared first: JUCE outlives everything below.
    juce::SharedResourcePointer<juce::ScopedJuceInitialiser_GUI> juceLifetime;

    const clap_host_t& host;
    const clap_host_timer_support_t* timers = nullptr;
    const clap_host_posix_fd_support_t* descriptors = nullptr;
    clap_id hostTimer = CLAP_INVALID_ID;
    std::vector<int> registered;
    std::unique_ptr<DescriptorWatcher> watcher;
};
} // namespace zelk::tornavel::clap
