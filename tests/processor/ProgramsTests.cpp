// The host's program list and the processor's timer: learn reports, program changes and the
// five MIDI actions, with their status texts.
#include "MidiTestSupport.h"

#include "factory/FactoryPresets.h"
#include "processor/Programs.h"
#include "processor/UndoNames.h"

#include <thread>

using namespace zelk::tornavel;
using namespace zelk::test;

namespace
{
// Parameters and actions share one range of target numbers, so a link can hold either as a single
// int.
int actionTarget (MidiAction action) { return firstMidiAction + (int) action; }

int numRows() { return (int) factoryPresets().size(); }

// Keeps gestures and values in one list, so a test can check that the value arrived between the
// begin and the end of its gesture.
struct GestureLog : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float value) override { events.add ("value " + juce::String (value)); }
    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }
    juce::StringArray events;
};
} // namespace

// Drives the processor as a host would: a test plays MIDI, which leaves requests behind, and then
// calls timerCallback by hand to carry them out. What the tick did is read from the undo history,
// the parameters and the collected status texts.
class ProgramsTest : public MidiProcessorTest
{
protected:
    void SetUp() override
    {
        MidiProcessorTest::SetUp();
    }

    // A controller linked to an action, moved up once, then one timer tick.
    void fireAction (MidiAction action)
    {
        // Each action has its own controller, 100 plus its number, so several can be linked in one
        // test without replacing each other. Playing 0 before 127 provides a fresh rise on every
        // call, which lets the same action fire repeatedly.
        link (1, 100 + (int) action, actionTarget (action));
        play ({ controller (1, 100 + (int) action, 0), controller (1, 100 + (int) action, 127) });
        processor->timerCallback();
    }

    juce::String lastStepLabel() { return undoStepLabel (processor->undoHistory().getUndoDescription()); }
    int numSteps() { return processor->undoHistory().getUndoDescriptions().size(); }
    float raw (int index) { return processor->rawValue (index); }

    // Every status the processor reported so far, oldest first.
    juce::StringArray& statuses()
    {
        // takeStatuses empties the processor's queue, so the texts are gathered here and a second
        // call does not lose them. A test that calls clear() on the result drops both the queued
        // and the gathered texts.
        reported.addArray (processor->takeStatuses());
        return reported;
    }
    juce::StringArray reported;
};

TEST_F (ProgramsTest, HostSeesTheFactoryListAsPrograms)
{
    // The row count is pinned, because hosts address programs by number and the checks below rely
    // on it.
    ASSERT_EQ (numRows(), 206);
    EXPECT_EQ (processor->getNumPrograms(), 206);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    for (int i = 0; i < numRows(); ++i)
        EXPECT_EQ (processor->getProgramName (i), factoryPresets()[(size_t) i].name) << i;

    EXPECT_EQ (processor->getProgramName (0), "INIT");
    EXPECT_EQ (processor->getProgramName (-1), juce::String());
    EXPECT_EQ (processor->getProgramName (processor->getNumPrograms()), juce::String());
}

TEST_F (ProgramsTest, ChoosingAProgramLoadsItAsOneUndoStep)
{
    processor->setCurrentProgram (12);
    EXPECT_EQ (processor->getCurrentProgram(), 12);
    EXPECT_EQ (processor->presetIdentity().presetName(), factoryPresets()[12].name);
    EXPECT_EQ (lastStepLabel(), "PRESET  " + factoryPresets()[12].name);

    const int steps = numSteps();
    // setCurrentProgram ignores the row that is already current, whereas loadFactoryPreset called
    // twice with one row adds a second step for the identity.
    processor->setCurrentProgram (processor->getCurrentProgram());
    EXPECT_EQ (numSteps(), steps) << "the current program again changes nothing";

    processor->setCurrentProgram (-1);
    // The row count, 206, is one past the last valid program. Like -1 it is ignored and the
    // current program stays 12.
    processor->setCurrentProgram (numRows());
    EXPECT_EQ (processor->getCurrentProgram(), 12);
    EXPECT_EQ (numSteps(), steps);
    EXPECT_TRUE (statuses().isEmpty()) << "host choices are not MIDI";
}

TEST_F (ProgramsTest, TimerOffTheMessageThreadTakesNothing)
{
    // Fills all three places the timer reads from: a learned link, an action and a program change.
    // A tick that took even one of them off the message thread would show below.
    map().learnedKey = 75;
    map().pendingAction.put ((int) MidiAction::nextPreset, processor->nextRequestStamp());
    map().pendingProgram.put (3, processor->nextRequestStamp());

    std::thread other ([this] { processor->timerCallback(); });
    other.join();

    // peek looks at a request without taking it, so these checks do not themselves empty what they
    // examine.
    EXPECT_EQ (map().learnedKey.load(), 75);
    EXPECT_EQ (map().pendingAction.peek().value, (int) MidiAction::nextPreset);
    EXPECT_EQ (map().pendingProgram.peek().value, 3);
    EXPECT_EQ (processor->presetIdentity().factoryRow(), 0);
}

TEST_F (ProgramsTest, ALearnIsReportedAndSavedOnce)
{
    map().startLearn (idx::edge);
    play ({ controller (16, 74, 99) });
    processor->timerCallback();

    // The controller value 99 plays no part in the report; learning needs the channel and the CC
    // number.
    EXPECT_EQ (statuses(), juce::StringArray ({ "MIDI  |  EDGE  <  CC 74, CHANNEL 16" }));
    EXPECT_TRUE (midiMapFile().loadFileAsString().contains ("<LINK channel=\"16\" cc=\"74\" param=\"edge\"/>"));

    // Deleting the file makes a second write visible: if the next tick saved the map again, the
    // file would be back.
    midiMapFile().deleteFile();
    processor->timerCallback();
    EXPECT_FALSE (midiMapFile().exists()) << "written once per learned link";
    EXPECT_EQ (statuses().size(), 1);
}

TEST_F (ProgramsTest, LearnReportsNameActionsAndPadAxes)
{
    const struct
    {
        int target;
        const char* status;
    } cases[] = {
        { actionTarget (MidiAction::nextPreset), "MIDI  |  NEXT PRESET  <  CC 1, CHANNEL 1" },
        { idx::padZ, "MIDI  |  WXYZ Z  <  CC 1, CHANNEL 1" },
        { idx::engine, "MIDI  |  ENGINE  <  CC 1, CHANNEL 1" },
    };

    for (const auto& c : cases)
    {
        // Leaves one text per case to compare. The processor is kept, so the same controller is
        // learned for one target after another.
        statuses().clear();
        map().startLearn (c.target);
        play ({ controller (1, 1, 5) });
        processor->timerCallback();
        EXPECT_EQ (statuses(), juce::StringArray ({ c.status }));
    }
}

TEST_F (ProgramsTest, ALearnClearedBeforeTheTickIsNotReported)
{
    map().startLearn (idx::edge);
    play ({ controller (1, 74, 10) });
    // Forgetting must remove the link and also withdraw the report that is still waiting, or the
    // tick would announce a link that no longer exists.
    map().forget (idx::edge);

    processor->timerCallback();
    EXPECT_TRUE (statuses().isEmpty());
    EXPECT_EQ (map().learnedKey.load(), 0);
    EXPECT_TRUE (map().listLinks().empty());
}

TEST_F (ProgramsTest, ProgramChangeLoadsTheRowCountedFromZero)
{
    // Moves away from row 0 first. Otherwise program 0 would select the row already loaded and the
    // test could pass without any load.
    processor->setCurrentProgram (40);
    play ({ programChange (1, 0) });
    processor->timerCallback();

    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (statuses(), juce::StringArray ({ "MIDI  |  PROGRAM 0  |  INIT" }));
    EXPECT_EQ (lastStepLabel(), "PRESET  INIT");

    statuses().clear();
    // Sent on channel 3 where the first came on channel 1, so a program change is not tied to one
    // channel. 127 is the highest program number MIDI can send.
    play ({ programChange (3, 127) });
    processor->timerCallback();
    EXPECT_EQ (processor->getCurrentProgram(), 127);
    EXPECT_EQ (statuses(), juce::StringArray ("MIDI  |  PROGRAM 127  |  " + factoryPresets()[127].name));

    // A number beyond the list is dropped without a word.
    statuses().clear();
    // The row count lies above what a MIDI message can carry, so the request is put in place
    // directly, with a stamp like any other.
    map().pendingProgram.put (numRows(), processor->nextRequestStamp());
    processor->timerCallback();
    EXPECT_EQ (processor->getCurrentProgram(), 127);
    EXPECT_TRUE (statuses().isEmpty());
}

TEST_F (ProgramsTest, ProgramChangeComesBeforeNextPresetInOneTick)
{
    link (1, 1, actionTarget (MidiAction::nextPreset));
    play ({ programChange (1, 10), controller (1, 1, 127) });
    processor->timerCallback();

    // Program 10 is loaded first and NEXT then moves on to 11. In the reverse order NEXT would go
    // from 0 to 1 and the program change would end on row 10.
    EXPECT_EQ (processor->getCurrentProgram(), 11);
    juce::StringArray expected;
    expected.add ("MIDI  |  PROGRAM 10  |  " + factoryPresets()[10].name);
    expected.add ("MIDI  |  " + factoryPresets()[11].name);
    EXPECT_EQ (statuses(), expected);
}

TEST_F (ProgramsTest, NextAndPreviousWrapAtBothEnds)
{
    const int last = numRows() - 1;

    processor->setCurrentProgram (last);
    // With 206 rows the last index is 205: NEXT goes from 205 to 0, PREVIOUS from 0 back to 205
    // and then to 204.
    fireAction (MidiAction::nextPreset);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (statuses().strings.getLast(), "MIDI  |  INIT");

    fireAction (MidiAction::previousPreset);
    EXPECT_EQ (processor->getCurrentProgram(), last);
    EXPECT_EQ (statuses().strings.getLast(), "MIDI  |  " + factoryPresets()[(size_t) last].name);

    fireAction (MidiAction::previousPreset);
    EXPECT_EQ (processor->getCurrentProgram(), last - 1);

    // After a user preset the identity says row 0: NEXT goes to row 1.
    processor->setHeld ({ "MY OWN", 0, {}, {} });
    fireAction (MidiAction::nextPreset);
    EXPECT_EQ (processor->getCurrentProgram(), 1);
    EXPECT_EQ (lastStepLabel(), "PRESET  " + factoryPresets()[1].name);
}

TEST_F (ProgramsTest, FrenoByMidiTogglesWithItsTexts)
{
    ASSERT_LT (raw (idx::freno), 0.5f);

    fireAction (MidiAction::freno);
    EXPECT_GT (raw (idx::freno), 0.5f);
    EXPECT_EQ (statuses().strings.getLast(), "MIDI  |  FRENO  |  EVERYTHING HOLDS STILL");
    EXPECT_EQ (lastStepLabel(), "FRENO  ON");

    // The link from fireAction is still there, so the messages are enough. The controller has to
    // drop to 0 before 127 counts as a new rise.
    play ({ controller (1, 100 + (int) MidiAction::freno, 0), controller (1, 100 + (int) MidiAction::freno, 127) });
    processor->timerCallback();
    EXPECT_LT (raw (idx::freno), 0.5f);
    EXPECT_EQ (statuses().strings.getLast(), "MIDI  |  FRENO LET GO  |  THE STEPS MOVE AGAIN");
    EXPECT_EQ (lastStepLabel(), "FRENO  OFF");
}

TEST_F (ProgramsTest, TideByMidiIsAGestureThatLeavesTheHistoryAlone)
{
    constexpr int tide = idx::vaivenFirst + 3;
    // The index is counted from the start of the VAIVEN block, so the ID is checked first in case
    // the order of the table changes.
    ASSERT_EQ (paramSpecs()[tide].id, "vaivenTide");

    // The user's last step is the preset; TIDE, like a mapped controller, never joins it.
    processor->loadFactoryPreset (12);
    const auto steps = processor->undoHistory().getUndoDescriptions();
    // The list of names alone would miss an action that slipped into the open step, so the number
    // of actions in that step is noted too.
    const int actions = processor->undoHistory().getNumActionsInCurrentTransaction();

    GestureLog log;
    processor->parameter (tide).addListener (&log);
    fireAction (MidiAction::tide);
    // Removed before log goes out of scope, since the parameter keeps a pointer to it. The last
    // part of the test toggles TIDE again without the log.
    processor->parameter (tide).removeListener (&log);

    EXPECT_EQ (raw (tide), 1.0f);
    EXPECT_EQ (statuses().strings.getLast(), "MIDI  |  TIDE ON");
    // Exactly one value inside one gesture, which is what a host needs to record the change as a
    // single automation move.
    EXPECT_EQ (log.events, juce::StringArray ({ "begin", "value 1", "end" }));
    EXPECT_EQ (processor->undoHistory().getUndoDescriptions(), steps);
    EXPECT_EQ (processor->undoHistory().getNumActionsInCurrentTransaction(), actions);

    // Undo takes back the preset and leaves the tide where MIDI put it.
    ASSERT_TRUE (processor->undoHistory().undo());
    EXPECT_EQ (raw (tide), 1.0f);
    EXPECT_EQ (processor->getCurrentProgram(), 0);

    fireAction (MidiAction::tide);
    EXPECT_EQ (raw (tide), 0.0f);
    EXPECT_EQ (statuses().strings.getLast(), "MIDI  |  TIDE OFF");
    // A new action in the undo manager would discard the redo list. That redo is still possible
    // proves that this second toggle stayed out of the history as well.
    EXPECT_TRUE (processor->undoHistory().canRedo()) << "the preset can still be redone";
}

TEST_F (ProgramsTest, RandomWaitsForTheEditorWithoutAWord)
{
    const int steps = numSteps();
    fireAction (MidiAction::random);

    // The tick does no more than note the request. Rolling is left to whoever collects it with
    // takeRandomRequest, so there is no step and no text yet.
    EXPECT_TRUE (processor->hostRequests().randomWaits());
    EXPECT_TRUE (statuses().isEmpty());
    EXPECT_EQ (numSteps(), steps);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
}

TEST_F (ProgramsTest, ARandomRollsWithItsTicketUnlessAStateWasRestoredSinceItWasAsked)
{
    const juce::StringArray groups { "STEPS" };

    fireAction (MidiAction::random);
    const auto ticket = processor->takeRandomRequest();
    ASSERT_TRUE (ticket.has_value());
    EXPECT_FALSE (processor->takeRandomRequest().has_value()) << "taken once";
    // No state was restored since the ticket was handed out, so the roll goes ahead and adds one
    // step.
    EXPECT_TRUE (processor->rollRandom (groups, 1.0f, ticket));
    EXPECT_EQ (numSteps(), 1);

    // A session load lands between the window taking the request and its dock rolling: the
    // loaded state stays as it came, with no RANDOM step on top.
    fireAction (MidiAction::random);
    const auto late = processor->takeRandomRequest();
    ASSERT_TRUE (late.has_value());
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    // The restored state is the one just saved, so the refusal cannot come from changed values. It
    // is the restore itself that makes the ticket out of date.
    processor->setStateInformation (state.getData(), (int) state.getSize());
    std::vector<float> loaded ((size_t) ZelkTornavelProcessor::kNumParams);
    // Taken after the restore and compared with the values after the refused roll, which must not
    // have touched any parameter.
    processor->currentValues (loaded.data());

    EXPECT_FALSE (processor->rollRandom (groups, 1.0f, late));
    std::vector<float> after ((size_t) ZelkTornavelProcessor::kNumParams);
    processor->currentValues (after.data());
    EXPECT_EQ (after, loaded);
    // The step from the first roll is gone too, because restoring a state clears the undo history:
    // the count falls from 1 to 0.
    EXPECT_EQ (numSteps(), 0) << "the load ended the history and nothing was added";

    // The user's own ROLL carries no ticket and always rolls.
    EXPECT_TRUE (processor->rollRandom (groups, 1.0f));
}

TEST_F (ProgramsTest, UnknownActionNumbersDoNothing)
{
    // The five actions are numbered 0 to 4, so 5 is the first unknown one. A negative number must
    // not be taken for an action either.
    for (int action : { 5, 9, -7, 100 })
    {
        map().pendingAction.put (action, processor->nextRequestStamp());
        processor->timerCallback();
    }
    EXPECT_TRUE (statuses().isEmpty());
    EXPECT_FALSE (processor->hostRequests().randomWaits());
    EXPECT_EQ (numSteps(), 0);
}

TEST_F (ProgramsTest, ActionsRunWithNoEditorToReportToAndOnlyTheLastReportsWait)
{
    fireAction (MidiAction::freno);
    EXPECT_GT (raw (idx::freno), 0.5f);
    // From row 0, twenty steps forward end on row 20. Together with the FRENO text this makes 21
    // reports with nobody collecting them.
    for (int i = 0; i < 20; ++i)
        fireAction (MidiAction::nextPreset);
    EXPECT_EQ (processor->getCurrentProgram(), 20);

    const auto waiting = processor->takeStatuses();
    // The queue holds 16 texts, so the five oldest of the 21 are dropped, the FRENO text among
    // them.
    ASSERT_EQ (waiting.size(), 16);
    EXPECT_EQ (waiting[waiting.size() - 1], "MIDI  |  " + processor->presetIdentity().presetName()) << "the newest is kept";
    EXPECT_TRUE (processor->takeStatuses().isEmpty()) << "taken once";
}

TEST (ParameterDisplayName, NamesEveryKindOfTarget)
{
    // The empty names mark the borders of the target numbers: below the first parameter, right
    // after the last host parameter, and directly before and after the five actions.
    const struct
    {
        int target;
        const char* name;
    } cases[] = {
        { idx::edge, "EDGE" },
        { idx::engine, "ENGINE" },
        { idx::padX, "WXYZ X" },
        { idx::padY, "WXYZ Y" },
        { idx::padZ, "WXYZ Z" },
        { idx::padW, "WXYZ W" },
        { firstMidiAction, "RANDOM" },
        { firstMidiAction + 1, "NEXT PRESET" },
        { firstMidiAction + 2, "PREVIOUS PRESET" },
        { firstMidiAction + 3, "FRENO" },
        { firstMidiAction + 4, "TIDE" },
        { -1, "" },
        { kNumHostParams, "" },
        { firstMidiAction - 1, "" },
        { firstMidiAction + 5, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parameterDisplayName (c.target), juce::String (c.name)) << c.target;

    // For table parameters the shown name is the one in paramSpecs, so a renamed row changes the
    // MIDI texts as well.
    for (int i = 0; i < kNumTableParams; ++i)
        EXPECT_EQ (parameterDisplayName (i), paramSpecs()[(size_t) i].name) << i;
}
