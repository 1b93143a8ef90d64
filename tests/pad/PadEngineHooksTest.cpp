// What a pad engine is built with: the hooks its owner hands to the constructor (the restore lock,
// the settling of a waiting restore, the undo manager, the clock) and the defaults of those it
// leaves out. The engines here sit on a small processor of their own and are ticked by hand.
#include "pad/PadEngine.h"
#include "support/BareProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{
// The four pad parameters, then two targets; the parameter tree has an undo manager of its own.
struct SmallPadHost : zelk::test::BareProcessor
{
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout parameters;
        for (const char* id : { "padX", "padY", "padZ", "padW", "edge", "bite" })
            parameters.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id, 0.0f, 1.0f, 0.5f));
        return parameters;
    }

    std::unique_ptr<zelk::pad::Engine> buildEngine (zelk::pad::EngineHooks hooks = {})
    {
        zelk::pad::PadTemplate edgeAndBite;
        edgeAndBite.name = "EDGE AND BITE";
        edgeAndBite.t[0] = "edge";
        edgeAndBite.t[1] = "bite";
        return std::make_unique<zelk::pad::Engine> (apvts, std::vector<int> { 4, 5 }, nullptr, zelk::pad::PadTemplateList { edgeAndBite },
                                                    juce::File(), false, "pad", std::move (hooks));
    }

    juce::UndoManager treeUndo;
    juce::AudioProcessorValueTreeState apvts { *this, &treeUndo, "HOST", layout() };
};

TEST (PadEngineHooks, ThePanelsChangesGoToTheTreesUndoManagerUnlessTheOwnerGivesOne)
{
    for (const bool ownerGivesOne : { false, true })
    {
        SCOPED_TRACE (ownerGivesOne ? "the owner's undo manager" : "no undo manager given");
        SmallPadHost host;
        juce::UndoManager owners;
        zelk::pad::EngineHooks hooks;
        hooks.undoManager = ownerGivesOne ? &owners : nullptr;
        auto engine = host.buildEngine (std::move (hooks));
        ASSERT_EQ (engine->axisTarget (0), 0) << "the first template is in place, without undo";
        ASSERT_FALSE (host.treeUndo.canUndo());

        host.treeUndo.beginNewTransaction();
        owners.beginNewTransaction();
        engine->setPadProperty ("hold", true);
        EXPECT_EQ (owners.canUndo(), ownerGivesOne);
        EXPECT_EQ (host.treeUndo.canUndo(), ! ownerGivesOne);
    }
}

// DRIVE's free phase advances by the time the given clock reports between two ticks; each tick
// first settles a restore that waits.
TEST (PadEngineHooks, ATickSettlesARestoreThenRunsOnTheGivenClock)
{
    SmallPadHost host;
    double now = 5000.0;
    int settled = 0;
    zelk::pad::EngineHooks hooks;
    hooks.clock = [&now] { return now; };
    hooks.settleRestore = [&settled] { ++settled; };
    auto engine = host.buildEngine (std::move (hooks));
    engine->setDrive (true); // CIRCLE, "1 BAR" (4 quarter notes a cycle), 120 BPM standing

    engine->timerCallback(); // the first tick has no time behind it
    EXPECT_EQ (engine->drivePhase(), 0.0);
    now += 200.0;
    engine->timerCallback();
    EXPECT_NEAR (engine->drivePhase(), 0.1, 1.0e-12); // 0.2 s at two quarter notes a second
    EXPECT_EQ (settled, 2);
}

// While a host's restore holds the lock, a tick neither settles nor moves anything; the next
// tick after the restore does both.
TEST (PadEngineHooks, ATickWaitsWhileTheRestoreLockIsHeld)
{
    SmallPadHost host;
    juce::CriticalSection restoreLock;
    int settled = 0;
    zelk::pad::EngineHooks hooks;
    hooks.restoreLock = &restoreLock;
    hooks.settleRestore = [&settled] { ++settled; };
    auto engine = host.buildEngine (std::move (hooks));
    engine->setDrive (true);
    auto& padX = *host.apvts.getParameter ("padX");
    const float before = padX.getValue();

    juce::WaitableEvent locked, restored;
    std::thread restore ([&] {
        const juce::ScopedLock hold (restoreLock);
        locked.signal();
        restored.wait();
    });
    locked.wait();
    engine->timerCallback();
    EXPECT_EQ (settled, 0);
    EXPECT_EQ (padX.getValue(), before);
    restored.signal();
    restore.join();

    engine->timerCallback();
    EXPECT_EQ (settled, 1);
    EXPECT_NE (padX.getValue(), before) << "DRIVE moves the dot";
}
} // namespace
