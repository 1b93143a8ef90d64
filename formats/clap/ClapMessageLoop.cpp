/*
 * Runs JUCE's Linux message queue from calls the host makes on its main thread. The constructor
 * looks up the host's timer and descriptor support, then starts a timer and mirrors JUCE's
 * descriptors where that support is complete. From then on a timer tick brings the descriptors up
 * to date and dispatches pending messages, while a ready descriptor goes straight to its JUCE
 * callback. The list of registered descriptors holds just those the host accepted; refreshing,
 * event filtering and teardown all work from it.
 */
#include "formats/clap/ClapMessageLoop.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>

namespace juce
{
// JUCE's Linux message pump (juce_events); dispatches what is ready without waiting.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace zelk::tornavel::clap
{
namespace
{
constexpr uint32_t kTimerPeriodMs = 10;
constexpr int kMaxRoundsPerDispatch = 64; // never starve the host's own main loop
} // namespace

// Hears JUCE adding or removing a descriptor (the X display opens with the first window).
struct HostMessageLoop::DescriptorWatcher final : private juce::LinuxEventLoopInternal::Listener
{
    explicit DescriptorWatcher (HostMessageLoop& o) : owner (o)
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
    }

    ~DescriptorWatcher() override
    {
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
    }

    void fdCallbacksChanged() override
    {
        // The refresh edits the registered list without a lock and calls the host's main-thread
        // functions, so it must not run on another thread.
        if (juce::MessageManager::existsAndIsCurrentThread())
            owner.refreshDescriptors();
        else
            owner.host.request_callback (&owner.host); // picked up on the main thread
    }

    HostMessageLoop& owner;
};

HostMessageLoop::HostMessageLoop (const clap_host_t& h) : host (h)
{
    const clap_host_thread_check_t* threads = nullptr;
    if (host.get_extension != nullptr)
    {
        timers = static_cast<const clap_host_timer_support_t*> (host.get_extension (&host, CLAP_EXT_TIMER_SUPPORT));
        descriptors = static_cast<const clap_host_posix_fd_support_t*> (host.get_extension (&host, CLAP_EXT_POSIX_FD_SUPPORT));
        threads = static_cast<const clap_host_thread_check_t*> (host.get_extension (&host, CLAP_EXT_THREAD_CHECK));
    }

    // JUCE's message thread is the one that first made the message manager. Should an earlier
    // instance have made it elsewhere, the thread the host names as its main thread takes over.
    auto* messages = juce::MessageManager::getInstance();
    if (! messages->isThisTheMessageThread() && threads != nullptr && threads->is_main_thread != nullptr
        && threads->is_main_thread (&host))
        messages->setCurrentThreadAsMessageThread();

    // A half-filled extension counts as absent, so later code tests only the table pointer before
    // calling through it.
    if (timers != nullptr && (timers->register_timer == nullptr || timers->unregister_timer == nullptr))
        timers = nullptr;
    if (descriptors != nullptr
        && (descriptors->register_fd == nullptr || descriptors->unregister_fd == nullptr))
        descriptors = nullptr;

    // A refused timer leaves the id invalid, so ownsTimer matches nothing and the destructor has
    // nothing to unregister.
    if (timers != nullptr && ! timers->register_timer (&host, kTimerPeriodMs, &hostTimer))
        hostTimer = CLAP_INVALID_ID;

    if (descriptors != nullptr)
    {
        // Listening starts before the first refresh, so a descriptor added in between is still
        // noticed.
        watcher = std::make_unique<DescriptorWatcher> (*this);
        refreshDescriptors();
    }
}

HostMessageLoop::~HostMessageLoop()
{
    // The watcher goes first, so no notification can change the registered list during teardown.
    watcher.reset();

    if (descriptors != nullptr)
        for (const int fd : registered)
            descriptors->unregister_fd (&host, fd);

    if (timers != nullptr && hostTimer != CLAP_INVALID_ID)
        timers->unregister_timer (&host, hostTimer);
}

void HostMessageLoop::dispatchPending()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    for (int round = 0; round < kMaxRoundsPerDispatch; ++round)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}

void HostMessageLoop::onTimer (clap_id)
{
    refreshDescriptors();
    dispatchPending();
}

void HostMessageLoop::onFd (int fd, clap_posix_fd_flags_t)
{
    // An event for a descriptor that has already left the list is dropped.
    if (std::find (registered.begin(), registered.end(), fd) == registered.end())
        return;

    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

void HostMessageLoop::refreshDescriptors()
{
    if (descriptors == nullptr)
        return;

    // With 5 and 7 registered and JUCE now wanting 7 and 9, 5 is unregistered, 7 stays untouched
    // and 9 is added.
    const auto wanted = juce::LinuxEventLoopInternal::getRegisteredFds();

    for (auto it = registered.begin(); it != registered.end();)
    {
        if (std::find (wanted.begin(), wanted.end(), *it) == wanted.end())
        {
            descriptors->unregister_fd (&host, *it);
            it = registered.erase (it);
        }
        else
        {
            ++it;
        }
    }

    // A descriptor the host refuses stays out of the list, so the next timer tick offers it again.
    for (const int fd : wanted)
        if (std::find (registered.begin(), registered.end(), fd) == registered.end()
            && descriptors->register_fd (&host, fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR))
            registered.push_back (fd);
}
} // namespace zelk::tornavel::clap
