// The pad engine's listeners run on whichever thread moves a pad parameter or replaces the
// state; they only raise flags that the timer takes on the message thread.
#include "PadRig.h"

#include <atomic>
#include <thread>

using namespace zelk::test;

namespace
{
TEST (PadThreads, AxesAutomatedFromAHostThreadReachTheirTargets)
{
    PadRig rig;
    auto& x = rig.param ("padX");
    auto& z = rig.param ("padZ");
    std::atomic<bool> done { false };

    std::thread host ([&] {
        for (int i = 0; i <= 2000; ++i)
        {
            x.setValueNotifyingHost ((float) (i % 100) / 100.0f);
            z.setValueNotifyingHost ((float) (i % 37) / 37.0f);
        }
        x.setValueNotifyingHost (0.625f);
        z.setValueNotifyingHost (0.375f);
        done = true;
    });
    while (! done)
        rig.tick();
    host.join();
    rig.tick();

    EXPECT_NEAR (rig.value ("edge"), 0.625f, 1.0e-5f);
    EXPECT_NEAR (rig.value ("sharp"), 0.375f, 1.0e-5f);
}

TEST (PadThreads, AStateLoadedOnAHostThreadResyncsOnTheNextTick)
{
    PadRig a;
    a.applyNamed ("THE MOUTH");
    a.set ("padX", 0.9f);
    const auto block = a.saveState();

    PadRig b;
    b.set ("padX", 0.1f);
    b.tick(); // edge 0.1, a touch open
    ASSERT_TRUE (b.engine.isTouching());
    const int count = b.engine.changeCount();

    std::thread host ([&] { b.loadState (block); });
    host.join();
    EXPECT_TRUE (b.engine.isResyncPending());
    EXPECT_GT (b.engine.changeCount(), count);

    b.tick();
    EXPECT_FALSE (b.engine.isTouching());
    EXPECT_EQ (b.engine.templateName(), "THE MOUTH");
    EXPECT_NEAR (b.value ("voiceSize"), a.value ("voiceSize"), 1.0e-5f) << "the loaded X counts as passed on";
    EXPECT_NEAR (b.value ("edge"), a.value ("edge"), 1.0e-5f);
}
} // namespace
