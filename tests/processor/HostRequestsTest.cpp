// What waits for the message thread, on its own: the request clock, the MIDI RANDOM with its
// restore ticket, and a host's state load as saves read it and the message thread takes it.
#include "processor/HostRequests.h"

#include <gtest/gtest.h>

using namespace zelk::tornavel;

namespace
{
// Both callbacks only count their calls, so a test can tell whether anything was run. They capture
// this, so the fixture has to stay where it was built. The counters stand before requests, because
// members are initialised in that order.
struct Requests
{
    int runs = 0;
    int settles = 0;
    HostRequests requests { [this] { ++runs; }, [this] { ++settles; } };
};

Shore namedShore (const juce::String& name)
{
    Shore shore;
    shore.name = name;
    return shore;
}
} // namespace

TEST (HostRequests, EveryStampIsNewerThanTheOneBefore)
{
    Requests r;
    const auto first = r.requests.nextStamp();
    const auto second = r.requests.nextStamp();
    // Asked both ways: equal stamps would fail the first check, and a comparison that says yes to
    // every pair would fail the second.
    EXPECT_TRUE (madeBefore (first, second));
    EXPECT_FALSE (madeBefore (second, first));
}

TEST (HostRequests, ARandomIsTakenOnceWithTheRestoresCountedWhenItWasTaken)
{
    Requests r;
    EXPECT_FALSE (r.requests.takeRandom().has_value()) << "none asked for";

    r.requests.askForRandom();
    r.requests.dropForRestore();
    EXPECT_FALSE (r.requests.randomWaits()) << "a restore drops the waiting RANDOM";
    EXPECT_EQ (r.requests.restoresSoFar(), 1u);

    r.requests.askForRandom();
    ASSERT_TRUE (r.requests.randomWaits());
    const auto ticket = r.requests.takeRandom();
    // Whether one waited is tested apart from the ticket's value, since the ticket is a count of
    // restores and not a flag. Here it is 1 for the single dropForRestore above.
    ASSERT_TRUE (ticket.has_value());
    EXPECT_EQ (*ticket, 1u);
    EXPECT_FALSE (r.requests.takeRandom().has_value()) << "taken once";
}

TEST (HostRequests, ARestoreEmptiesTheHostsRowSlot)
{
    Requests r;
    EXPECT_EQ (r.requests.hostRowSettling(), 0u) << "nothing waits, nothing settles";
    r.requests.dropForRestore();
    EXPECT_TRUE (r.requests.peekHostRow().isEmpty());
    EXPECT_TRUE (r.requests.takeHostRow().isEmpty());
}

TEST (HostRequests, TheRowToTellIsToldOnce)
{
    Requests r;
    EXPECT_FALSE (r.requests.takeProgramToTell());
    r.requests.tellProgramLater();
    EXPECT_TRUE (r.requests.takeProgramToTell());
    EXPECT_FALSE (r.requests.takeProgramToTell());
}

TEST (HostRequests, AWaitingLoadIsWhatASaveReadsUntilItIsTaken)
{
    Requests r;
    EXPECT_EQ (r.requests.waitingHeld(), nullptr);
    EXPECT_EQ (r.requests.waitingShores(), nullptr);
    EXPECT_FALSE (r.requests.waitingTree().isValid());
    EXPECT_FALSE (r.requests.takeStateLoad().has_value());

    juce::ValueTree tree ("ZELK_TORNAVEL");
    HostRequests::Held held;
    held.presetName = "Loaded";
    held.factoryIndex = 3;
    ShoreArray shores;
    // Only slot 2 is filled, and the same index is read back after the hold and after the take, so
    // shores that moved to another slot would show.
    shores[2] = namedShore ("C");

    r.requests.holdLoadedTree (tree, held);
    EXPECT_EQ (r.requests.waitingHeld(), nullptr) << "the load waits only once its shores are there";
    // The shores come last because they complete the load; before this call the tree and held
    // alone are not visible to a save.
    r.requests.holdLoadedShores (shores);

    ASSERT_NE (r.requests.waitingHeld(), nullptr);
    EXPECT_EQ (*r.requests.waitingHeld(), held);
    ASSERT_NE (r.requests.waitingShores(), nullptr);
    EXPECT_EQ ((*r.requests.waitingShores())[2]->name, "C");
    const auto copy = r.requests.waitingTree();
    EXPECT_TRUE (copy.hasType ("ZELK_TORNAVEL"));
    // ValueTree compares by the shared object behind it, not by content. The right type with an
    // unequal tree therefore means a separate copy, which a save can use without touching the tree
    // that waits.
    EXPECT_NE (copy, tree) << "a save reads a copy";

    const auto taken = r.requests.takeStateLoad();
    ASSERT_TRUE (taken.has_value());
    // Equal this time, by the same rule: the take hands over the very tree that was held.
    EXPECT_EQ (taken->tree, tree);
    EXPECT_EQ (taken->held, std::optional<HostRequests::Held> (held));
    EXPECT_EQ (taken->shores[2]->name, "C");
    EXPECT_FALSE (r.requests.takeStateLoad().has_value()) << "taken once";
    EXPECT_EQ (r.requests.waitingShores(), nullptr);
    // Neither counter can go down, so a sum of 0 means both callbacks stayed silent.
    EXPECT_EQ (r.runs + r.settles, 0) << "nothing was handed to the message loop";
}

TEST (HostRequests, AForeignLoadWaitsWithItsShoresAlone)
{
    Requests r;
    ShoreArray shores;
    shores[1] = namedShore ("B");
    r.requests.holdLoadedShores (shores);

    EXPECT_EQ (r.requests.waitingHeld(), nullptr);
    EXPECT_FALSE (r.requests.waitingTree().isValid());
    ASSERT_NE (r.requests.waitingShores(), nullptr);
    // A load without tree or held still counts as a load: the outer optional is filled, and only
    // the parts inside are empty. A caller must check each part before using it.
    const auto taken = r.requests.takeStateLoad();
    ASSERT_TRUE (taken.has_value());
    EXPECT_FALSE (taken->tree.isValid());
    EXPECT_FALSE (taken->held.has_value());
    EXPECT_EQ (taken->shores[1]->name, "B");
}
