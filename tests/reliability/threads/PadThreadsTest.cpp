// The pad's axes moved from a host thread while the window touches and lets go of the pad on
// the message thread. The engine's listener hears the host's writes on the host's thread, and
// the release's own quiet write of the dot on the message thread: the flag that tells them
// apart is read on both. This test also runs under ThreadSanitizer.
#include "processor/ZelkTornavelProcessor.h"
#include "threads/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace zelk::test;
} // namespace

TEST (PadThreads, AHostThreadMovesThePadWhileTheWindowTouchesAndLetsGo)
{
    Watchdog watchdog ("the pad moved from two threads", kWatchdogLimit);
    zelk::tornavel::MidiMap ({}, "ZELK TORNAVEL").file().deleteFile();

    ZelkTornavelProcessor p;
    auto& pad = p.pad();
    ASSERT_NE (pad.axisParameters()[0], nullptr);
    ASSERT_NE (pad.axisParameters()[1], nullptr);
    pad.setPadProperty ("hold", false);
    pad.setDrive (false);

    std::atomic<bool> hostOn { true };
    std::thread host ([&] {
        HostRandom random (91);
        while (hostOn.load())
        {
            pad.axisParameters()[0]->setValueNotifyingHost (random.unit());
            pad.axisParameters()[1]->setValueNotifyingHost (random.unit());
        }
    });

#if defined(__SANITIZE_THREAD__)
    constexpr int kTouches = 300;
#else
    constexpr int kTouches = 3000;
#endif
    for (int i = 0; i < kTouches; ++i)
    {
        pad.beginTouch();
        pad.endTouch();
    }
    hostOn = false;
    host.join();

    // One more touch, alone: letting go puts the dot back where the touch began, and that
    // quiet write is no movement of the pad.
    pad.axisParameters()[0]->setValueNotifyingHost (0.25f);
    pad.axisParameters()[1]->setValueNotifyingHost (0.75f);
    pad.timerCallback();
    pad.beginTouch();
    pad.axisParameters()[0]->setValueNotifyingHost (0.9f);
    pad.axisParameters()[1]->setValueNotifyingHost (0.1f);
    pad.endTouch();
    EXPECT_NEAR (pad.axisParameters()[0]->getValue(), 0.25f, 1.0e-6f);
    EXPECT_NEAR (pad.axisParameters()[1]->getValue(), 0.75f, 1.0e-6f);
    EXPECT_FALSE (pad.isAxisPending (0));
    EXPECT_FALSE (pad.isAxisPending (1));
}
