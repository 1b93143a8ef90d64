#pragma once

#include "processor/ZelkTornavelProcessor.h"
#include "support/AllocationCounter.h"
#include "support/AudioThread.h"
#include "support/HostSimulation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// What the threaded tests share: a prepared stereo instance, the audio thread's verdict, and a
// patient wait on the message thread.
namespace zelk::test
{
// Far longer than any of these tests takes, even under ThreadSanitizer on a slow machine.
constexpr auto kWatchdogLimit = std::chrono::seconds (240);

inline void prepareStereo (ZelkTornavelProcessor& p, double rate, int maxBlock)
{
    ASSERT_TRUE (p.setBusesLayout (layoutWithChannels (2)));
    p.setRateAndBufferSizeDetails (rate, maxBlock);
    p.prepareToPlay (rate, maxBlock);
}

inline void expectCleanAudio (const AudioThread& audio)
{
    EXPECT_EQ (audio.fault(), "");
    if (allocationCountingAvailable())
    {
        EXPECT_EQ (audio.allocations(), 0u) << "the audio thread allocated";
    }
}

// Polls `done` until it holds or the time runs out.
template <typename Predicate>
bool waitUntil (Predicate done, std::chrono::seconds timeout = std::chrono::seconds (60))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (! done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    return true;
}
} // namespace zelk::test
