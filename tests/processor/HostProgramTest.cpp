// The host's program display follows every road that moves the factory row: loads, MIDI
// program changes and actions, undo and redo, state loads. The host's own choice is not told
// back to it, and a host that re-sends the program the plug-in has changes nothing.
#include "MidiTestSupport.h"

#include "factory/FactoryPresets.h"
#include "processor/UndoNames.h"

#include <chrono>
#include <functional>
#include <thread>

using namespace zelk::tornavel;
using namespace zelk::test;

namespace
{
// What a host wrapper hears: the program each "program changed" notice reports.
struct HostEar : juce::AudioProcessorListener
{
    explicit HostEar (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostEar() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.programChanged)
            toldPrograms.push_back (processor.getCurrentProgram());
    }

    juce::AudioProcessor& processor;
    std::vector<int> toldPrograms;
};

juce::MemoryBlock stateOf (ZelkTornavelProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}
} // namespace

class HostProgram : public MidiProcessorTest
{
protected:
    void SetUp() override
    {
        MidiProcessorTest::SetUp();
        ear = std::make_unique<HostEar> (*processor);
    }

    void TearDown() override
    {
        ear.reset();
        MidiProcessorTest::TearDown();
    }

    std::vector<int>& told() { return ear->toldPrograms; }

    std::unique_ptr<HostEar> ear;
};

TEST_F (HostProgram, EveryRoadThatMovesTheRowTellsTheHost)
{
    struct Road
    {
        const char* name;
        std::function<void (ZelkTornavelProcessor&)> take;
        int row;
    };

    const int last = (int) factoryPresets().size() - 1;
    const Road roads[] = {
        { "a factory load", [] (ZelkTornavelProcessor& p) { p.loadFactoryPreset (12); }, 12 },
        { "a MIDI program change", [this] (ZelkTornavelProcessor& p) { play ({ programChange (1, 30) }); p.timerCallback(); }, 30 },
        { "NEXT PRESET", [this] (ZelkTornavelProcessor& p) {
              link (1, 20, firstMidiAction + (int) MidiAction::nextPreset);
              play ({ controller (1, 20, 0), controller (1, 20, 127) });
              p.timerCallback(); }, 31 },
        { "PREVIOUS PRESET", [this] (ZelkTornavelProcessor& p) {
              link (1, 21, firstMidiAction + (int) MidiAction::previousPreset);
              play ({ controller (1, 21, 0), controller (1, 21, 127) });
              p.timerCallback(); }, 30 },
        { "an undo of a preset step", [] (ZelkTornavelProcessor& p) { p.undoHistory().undo(); }, 31 },
        { "a redo of it", [] (ZelkTornavelProcessor& p) { p.undoHistory().redo(); }, 30 },
        { "the identity setter", [] (ZelkTornavelProcessor& p) { p.setHeld ({ "MINE", 0, {}, {} }); }, 0 },
        { "a state load", [last] (ZelkTornavelProcessor& p) {
              ZelkTornavelProcessor other;
              other.setHeld ({ "THE LAST", last, {}, {} });
              const auto block = stateOf (other);
              p.setStateInformation (block.getData(), (int) block.getSize()); }, last },
    };

    for (const auto& road : roads)
    {
        told().clear();
        road.take (*processor);
        EXPECT_EQ (processor->getCurrentProgram(), road.row) << road.name;
        ASSERT_EQ (told().size(), 1u) << road.name;
        EXPECT_EQ (told().front(), road.row) << road.name << ": the host reads the new row when told";
    }
}

TEST_F (HostProgram, TheHostsOwnChoiceIsNotToldBackAndResendingChangesNothing)
{
    processor->setCurrentProgram (44);
    EXPECT_EQ (processor->getCurrentProgram(), 44);
    EXPECT_TRUE (told().empty());

    const auto steps = processor->undoHistory().getUndoDescriptions().size();
    const auto before = stateOf (*processor);
    processor->setCurrentProgram (44);
    processor->timerCallback();
    EXPECT_EQ (processor->undoHistory().getUndoDescriptions().size(), steps);
    EXPECT_TRUE (stateOf (*processor) == before);
    EXPECT_TRUE (told().empty());

    // A load that leaves the row where it was tells nothing either.
    processor->loadFactoryPreset (44);
    EXPECT_TRUE (told().empty());
}

TEST_F (HostProgram, AChangeOffTheMessageThreadIsToldByTheNextTick)
{
    processor->loadFactoryPreset (7);
    processor->loadFactoryPreset (8);
    told().clear();

    // An undo run on a host's thread: nothing is told there.
    std::thread host ([this] { processor->undoHistory().undo(); });
    host.join();
    EXPECT_EQ (processor->getCurrentProgram(), 7);
    EXPECT_TRUE (told().empty());

    processor->timerCallback();
    EXPECT_EQ (told(), std::vector<int> { 7 });
    processor->timerCallback();
    EXPECT_EQ (told().size(), 1u) << "told once";
}

TEST_F (HostProgram, AStateLoadOnAHostThreadShowsItsRowAtOnceAndTheRestOnTheMessageThread)
{
    ZelkTornavelProcessor source;
    source.setHeld ({ "FAR AWAY", 99, "S", "Q" });
    ZelkTornavelProcessor::ShoreArray shores;
    shores[3] = ZelkTornavelProcessor::Shore { "C", {} };
    defaultValues (shores[3]->values.data());
    source.setShores (shores);
    const auto block = stateOf (source);

    processor->loadFactoryPreset (3);
    told().clear();

    std::thread host ([&] { processor->setStateInformation (block.getData(), (int) block.getSize()); });
    host.join();

    // The host reads its program at once; a save made now already carries the whole load.
    EXPECT_EQ (processor->getCurrentProgram(), 99);
    EXPECT_TRUE (stateOf (*processor) == block);
    // The message thread's data has not moved yet.
    EXPECT_EQ (processor->presetIdentity().presetName(), factoryPresets()[3].name);
    EXPECT_FALSE (processor->storedShores()[3].has_value());

    processor->hostRequests().settleStateLoadNowIfNeeded();
    EXPECT_EQ (processor->presetIdentity().presetName(), "FAR AWAY");
    EXPECT_EQ (processor->presetIdentity().soundName(), "S");
    EXPECT_EQ (processor->presetIdentity().sequenceName(), "Q");
    ASSERT_TRUE (processor->storedShores()[3].has_value());
    EXPECT_EQ (processor->storedShores()[3]->name, "C");
    EXPECT_EQ (processor->undoHistory().getUndoDescriptions().size(), 0);

    processor->timerCallback();
    EXPECT_EQ (told(), std::vector<int> { 99 });
}

TEST_F (HostProgram, AUserActionAfterAHostThreadLoadLandsOnTopOfIt)
{
    ZelkTornavelProcessor source;
    source.setHeld ({ "LOADED", 20, {}, {} });
    const auto block = stateOf (source);

    std::thread host ([&] { processor->setStateInformation (block.getData(), (int) block.getSize()); });
    host.join();

    // The user's load runs before the hand-over was delivered: the host's load settles first.
    processor->loadFactoryPreset (21);
    EXPECT_EQ (processor->presetIdentity().presetName(), factoryPresets()[21].name);
    EXPECT_EQ (processor->getCurrentProgram(), 21);
    processor->undoHistory().undo();
    EXPECT_EQ (processor->presetIdentity().presetName(), "LOADED");
    EXPECT_EQ (processor->getCurrentProgram(), 20);
}

TEST_F (HostProgram, UndoAndRedoAfterAHostThreadLoadSettleItFirst)
{
    // The host restores its session on its own thread and the user presses UNDO or REDO before
    // the hand-over reaches the message thread: the load settles first and ends the history, so
    // the key takes no step over the loaded values.
    ZelkTornavelProcessor source;
    source.loadFactoryPreset (40);
    const auto block = stateOf (source);
    const float loadedEdge = source.rawValue (idx::edge);

    struct Key
    {
        const char* name;
        bool redo;
    };
    for (const auto& key : { Key { "UNDO", false }, Key { "REDO", true } })
    {
        processor->loadFactoryPreset (21);
        ASSERT_NE (processor->rawValue (idx::edge), loadedEdge) << "the two presets must differ";
        if (key.redo)
        {
            ASSERT_TRUE (processor->undo());
        }

        std::thread host ([&] { processor->setStateInformation (block.getData(), (int) block.getSize()); });
        host.join();

        EXPECT_FALSE (key.redo ? processor->redo() : processor->undo()) << key.name << ": the load ended the history";
        EXPECT_EQ (processor->presetIdentity().presetName(), factoryPresets()[40].name) << key.name;
        EXPECT_EQ (processor->getCurrentProgram(), 40) << key.name;
        EXPECT_NEAR (processor->rawValue (idx::edge), loadedEdge, loadedEdge * 1.0e-5f) << key.name;
        EXPECT_EQ (processor->undoHistory().getUndoDescriptions().size(), 0) << key.name;
        EXPECT_EQ (processor->undoHistory().getRedoDescriptions().size(), 0) << key.name;
    }
}

TEST (HostProgramThreads, HostsReadOnlyRowsOfTheListWhileLoadsAndStatesComeIn)
{
    // A host thread reads the program while the message thread loads factory rows and states,
    // among them states that carry a row outside the list (a newer version's, a broken file):
    // every read is a row of the list, the clamped row of such a state included.
    midiMapFile().deleteFile();
    ZelkTornavelProcessor p;
    const int rows = p.getNumPrograms();

    std::vector<juce::MemoryBlock> strayStates;
    for (int stray : { rows, rows + 1000, -1, -50 })
    {
        ZelkTornavelProcessor source;
        auto xml = juce::AudioProcessor::getXmlFromBinary (stateOf (source).getData(), (int) stateOf (source).getSize());
        ASSERT_NE (xml, nullptr);
        xml->setAttribute ("factory", stray);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        strayStates.push_back (block);
    }

    std::atomic<bool> done { false };
    std::atomic<int> outOfList { 0 }, reads { 0 };
    std::thread host ([&] {
        while (! done.load())
        {
            const int row = p.getCurrentProgram();
            if (row < 0 || row >= rows)
                ++outOfList;
            ++reads;
        }
    });

    for (int i = 0; i < 40; ++i)
    {
        p.loadFactoryPreset ((i * 37) % rows);
        const auto& state = strayStates[(size_t) i % strayStates.size()];
        p.setStateInformation (state.getData(), (int) state.getSize());
        const int row = p.getCurrentProgram();
        EXPECT_TRUE (row >= 0 && row < rows) << row;
    }
    while (reads.load() < 1000)
        std::this_thread::yield();
    done.store (true);
    host.join();
    EXPECT_EQ (outOfList.load(), 0);
}

//==============================================================================
// Program requests from every road apply in the order they were made, and a restored state is
// final: nothing asked for before it lands after it.
namespace
{
// Runs a host's request on a thread of its own and waits for it.
void fromAHostThread (const std::function<void()>& request)
{
    std::thread host (request);
    host.join();
}

// Lets a host's request settle, as the message thread does before it applies one.
void letTheHostRequestSettle()
{
    std::this_thread::sleep_for (std::chrono::milliseconds (zelk::tornavel::HostRequests::kSettleMs + 10));
}
} // namespace

TEST_F (HostProgram, RequestsFromTheHostAndFromMidiApplyInTheOrderMade)
{
    struct Case
    {
        const char* name;
        bool midiFirst;
        int expected;
    };
    const Case cases[] = { { "MIDI 30, then the host 60", true, 60 }, { "the host 60, then MIDI 30", false, 30 } };

    for (const auto& c : cases)
    {
        processor->loadFactoryPreset (5);
        if (c.midiFirst)
            play ({ programChange (1, 30) });
        fromAHostThread ([this] { processor->setCurrentProgram (60); });
        if (! c.midiFirst)
            play ({ programChange (1, 30) });

        // The hand-over and the timer, in either order, once the host's request has settled.
        letTheHostRequestSettle();
        processor->hostRequests().runRequestsNowIfNeeded();
        processor->timerCallback();
        EXPECT_EQ (processor->presetIdentity().factoryRow(), c.expected) << c.name;
        EXPECT_EQ (processor->getCurrentProgram(), c.expected) << c.name;
        EXPECT_EQ (processor->presetIdentity().presetName(), factoryPresets()[(size_t) c.expected].name) << c.name;
    }
}

TEST_F (HostProgram, NextPresetAfterAHostsRequestStepsFromTheHostsRow)
{
    link (1, 20, firstMidiAction + (int) MidiAction::nextPreset);
    processor->loadFactoryPreset (5);

    fromAHostThread ([this] { processor->setCurrentProgram (60); });
    play ({ controller (1, 20, 0), controller (1, 20, 127) });
    processor->timerCallback();
    EXPECT_EQ (processor->presetIdentity().factoryRow(), 5) << "both wait while the host's request settles";
    letTheHostRequestSettle();
    processor->timerCallback();
    EXPECT_EQ (processor->presetIdentity().factoryRow(), 61);
}

TEST_F (HostProgram, AHostsRequestSettlesSoARestoreRightAfterItDropsIt)
{
    ZelkTornavelProcessor source;
    source.loadFactoryPreset (33);
    const auto block = stateOf (source);

    // The host sets its program, then at once restores its session; the message thread runs
    // in between, as it may.
    fromAHostThread ([this] { processor->setCurrentProgram (140); });
    processor->hostRequests().runRequestsNowIfNeeded();
    processor->timerCallback();
    EXPECT_EQ (processor->presetIdentity().factoryRow(), 0) << "not applied before it settled";
    fromAHostThread ([&] { processor->setStateInformation (block.getData(), (int) block.getSize()); });

    letTheHostRequestSettle();
    processor->hostRequests().settleStateLoadNowIfNeeded();
    processor->timerCallback();
    EXPECT_EQ (processor->getCurrentProgram(), 33);
    EXPECT_EQ (processor->presetIdentity().presetName(), factoryPresets()[33].name);

    // Left alone, it lands once it has settled.
    fromAHostThread ([this] { processor->setCurrentProgram (140); });
    letTheHostRequestSettle();
    processor->timerCallback();
    EXPECT_EQ (processor->presetIdentity().factoryRow(), 140);
}

TEST_F (HostProgram, ALoadFromTheWindowComesAfterTheRequestsThatWait)
{
    play ({ programChange (1, 30) });
    processor->loadFactoryPreset (12); // the editor's preset menu
    EXPECT_EQ (processor->presetIdentity().factoryRow(), 12);
    processor->timerCallback();
    EXPECT_EQ (processor->presetIdentity().factoryRow(), 12) << "the program change was applied before the load, not after it";
    EXPECT_EQ (processor->undoHistory().getUndoDescriptions().size(), 2);
}

TEST_F (HostProgram, ARestoredStateDropsEveryRequestMadeBeforeIt)
{
    link (1, 21, firstMidiAction + (int) MidiAction::freno);
    link (1, 22, firstMidiAction + (int) MidiAction::random);

    ZelkTornavelProcessor source;
    source.loadFactoryPreset (77);
    const auto block = stateOf (source);
    std::vector<float> saved;
    for (auto* p : source.getParameters())
        saved.push_back (p->getValue());

    struct Road
    {
        const char* name;
        std::function<void()> ask;
    };
    const Road roads[] = {
        { "a host's program", [this] { fromAHostThread ([this] { processor->setCurrentProgram (140); }); } },
        { "a MIDI program change", [this] { play ({ programChange (1, 90) }); } },
        { "NEXT PRESET", [this] {
              link (1, 20, firstMidiAction + (int) MidiAction::nextPreset);
              play ({ controller (1, 20, 0), controller (1, 20, 127) }); } },
        { "FRENO", [this] { play ({ controller (1, 21, 0), controller (1, 21, 127) }); } },
        { "RANDOM, taken by the timer but not rolled yet", [this] {
              play ({ controller (1, 22, 0), controller (1, 22, 127) });
              processor->timerCallback(); } },
    };

    for (const auto& road : roads)
    {
        processor->loadFactoryPreset (3);
        road.ask();

        // The host restores its session, on its own thread or on the message thread.
        for (const bool onHostThread : { true, false })
        {
            if (onHostThread)
                fromAHostThread ([&] { processor->setStateInformation (block.getData(), (int) block.getSize()); });
            else
                processor->setStateInformation (block.getData(), (int) block.getSize());

            EXPECT_EQ (processor->getCurrentProgram(), 77) << road.name << ", read at once";
            processor->hostRequests().runRequestsNowIfNeeded();
            processor->hostRequests().settleStateLoadNowIfNeeded();
            processor->timerCallback();

            EXPECT_EQ (processor->getCurrentProgram(), 77) << road.name;
            EXPECT_EQ (processor->presetIdentity().presetName(), factoryPresets()[77].name) << road.name;
            EXPECT_FALSE (processor->hostRequests().randomWaits()) << road.name;
            const auto& parameters = processor->getParameters();
            for (int i = 0; i < parameters.size(); ++i)
                ASSERT_NEAR (parameters[i]->getValue(), saved[(size_t) i], 1.0e-6f) << road.name << ": " << parameters[i]->getName (64);
            road.ask(); // asked again for the restore on the message thread
        }
    }
}

TEST_F (HostProgram, ASwitchTheHostLeftBetweenStepsReadsTheRestoredValue)
{
    const auto block = stateOf (*processor); // FRENO off, DRY on
    auto* freno = &processor->parameter (idx::freno);
    auto* dry = &processor->parameter (idx::mixerFirst + 1);
    ASSERT_EQ (dry->getName (16), "DRY");

    for (const float between : { 0.3f, 0.54f, 0.97f })
    {
        freno->setValueNotifyingHost (between);
        dry->setValueNotifyingHost (between);
        fromAHostThread ([&] { processor->setStateInformation (block.getData(), (int) block.getSize()); });
        EXPECT_EQ (freno->getValue(), 0.0f) << between;
        EXPECT_EQ (dry->getValue(), 1.0f) << between;
    }
}

TEST (HostProgramThreads, TwoRequestsFromHostThreadsInARowEndOnTheLastAndTheHostHearsIt)
{
    midiMapFile().deleteFile();
    ZelkTornavelProcessor p;
    HostEar ear (p);
    p.loadFactoryPreset (10);
    ear.toldPrograms.clear();

    fromAHostThread ([&] { p.setCurrentProgram (50); });
    EXPECT_EQ (p.getCurrentProgram(), 50) << "the host reads what it asked for";
    fromAHostThread ([&] { p.setCurrentProgram (10); });
    EXPECT_EQ (p.getCurrentProgram(), 10);

    letTheHostRequestSettle();
    p.hostRequests().runRequestsNowIfNeeded();
    p.timerCallback();
    EXPECT_EQ (p.presetIdentity().factoryRow(), 10);
    EXPECT_EQ (p.getCurrentProgram(), 10);
    EXPECT_TRUE (ear.toldPrograms.empty() || ear.toldPrograms.back() == 10) << "the host was told " << ear.toldPrograms.back();

    // And when the last differs from the row the plug-in was on.
    fromAHostThread ([&] { p.setCurrentProgram (50); });
    fromAHostThread ([&] { p.setCurrentProgram (20); });
    letTheHostRequestSettle();
    p.hostRequests().runRequestsNowIfNeeded();
    p.timerCallback();
    EXPECT_EQ (p.presetIdentity().factoryRow(), 20);
    ASSERT_FALSE (ear.toldPrograms.empty());
    EXPECT_EQ (ear.toldPrograms.back(), 20);
}
