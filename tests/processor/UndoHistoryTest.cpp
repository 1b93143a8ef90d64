// The undo history's own bookkeeping: which writes become steps (the user's gestures and the
// program's named steps) and which never reach it (automation, mapped controllers, the pad's
// timer, MIDI TIDE), and the bound that counts the user's steps only.
#include "processor/UndoActions.h"
#include "processor/UndoHistory.h"
#include "processor/UndoNames.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/StringArrayPrinter.h"

#include <gtest/gtest.h>

#include <thread>

using namespace zelk::tornavel;

namespace
{
float plainOf (ZelkTornavelProcessor& p, int index)
{
    return p.parameter (index).convertFrom0to1 (p.parameter (index).getValue());
}

// A control of the window: one complete gesture on the message thread.
void userSets (ZelkTornavelProcessor& p, int index, float plain)
{
    auto* param = &p.parameter (index);
    param->beginChangeGesture();
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
    param->endChangeGesture();
}

// What JUCE's VST3 wrapper does with a host's automation point: no gesture of the plug-in's.
void hostAutomates (ZelkTornavelProcessor& p, int index, float normalised)
{
    p.parameter (index).setValue (normalised);
    p.parameter (index).sendValueChangedMessageToListeners (normalised);
}

juce::StringArray labels (const juce::UndoManager& undo)
{
    juce::StringArray result;
    for (const auto& name : undo.getUndoDescriptions())
        result.add (undoStepLabel (name));
    return result;
}
} // namespace

TEST (UndoHistory, KnowsWhenANewStepIsPending)
{
    ZelkTornavelProcessor p;
    auto& undo = p.undoHistory();
    undo.clearUndoHistory();
    undo.beginNewTransaction (stampUndoName ("FIRST"));
    EXPECT_TRUE (newTransactionPending (undo));

    p.toggleFreno();
    EXPECT_FALSE (newTransactionPending (undo));

    undo.beginNewTransaction();
    EXPECT_TRUE (newTransactionPending (undo));
    undo.beginNewTransaction(); // beginning again while pending changes nothing
    EXPECT_TRUE (newTransactionPending (undo));

    userSets (p, idx::swing, 0.4f);
    EXPECT_FALSE (newTransactionPending (undo));
    ASSERT_TRUE (undo.undo());
    EXPECT_TRUE (newTransactionPending (undo));
}

TEST (UndoHistory, AUsersGestureIsOneStepNamedAfterItsChange)
{
    ZelkTornavelProcessor p;
    auto& undo = p.undoHistory();
    auto* swing = &p.parameter (idx::swing);
    const auto before = swing->getCurrentValueAsText();

    userSets (p, idx::swing, 0.4f);
    EXPECT_EQ (labels (undo), juce::StringArray ("SWING  " + before.trim() + " > " + swing->getCurrentValueAsText().trim()));
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 1);

    // Each gesture of its own is a step of its own.
    userSets (p, idx::swing, 0.2f);
    userSets (p, idx::bite, 0.9f);
    EXPECT_EQ (labels (undo).size(), 3);

    // A gesture that ends where it began changes nothing and leaves no step.
    userSets (p, idx::bite, 0.9f);
    EXPECT_EQ (labels (undo).size(), 3);

    ASSERT_TRUE (undo.undo());
    EXPECT_NEAR (plainOf (p, idx::bite), p.parameter (idx::bite).convertFrom0to1 (p.parameter (idx::bite).getDefaultValue()), 1.0e-6f);
    ASSERT_TRUE (undo.redo());
    EXPECT_NEAR (plainOf (p, idx::bite), 0.9f, 1.0e-6f);
}

TEST (UndoHistory, OverlappingGesturesAreOneStepAndNameTheFirstParameter)
{
    ZelkTornavelProcessor p;
    auto* bite = &p.parameter (idx::bite);
    auto* edge = &p.parameter (idx::edge);
    bite->beginChangeGesture();
    edge->beginChangeGesture();
    bite->setValueNotifyingHost (0.8f);
    edge->setValueNotifyingHost (0.3f);
    edge->setValueNotifyingHost (0.35f);
    bite->endChangeGesture();
    EXPECT_FALSE (p.undoHistory().canUndo()) << "recorded once no gesture is open";
    edge->endChangeGesture();

    EXPECT_EQ (labels (p.undoHistory()), juce::StringArray ("EDGE + 1 MORE"));
}

TEST (UndoHistory, APressIsOneStepWithWhateverElseItChanged)
{
    ZelkTornavelProcessor p;
    auto& undo = p.undoHistory();
    auto* x = p.pad().axisParameters()[0];

    // A press on the pad panel: a setting of the pad, then the dot moved by the hand.
    p.userPressBegan();
    p.pad().setPadProperty ("hold", true);
    x->beginChangeGesture();
    x->setValueNotifyingHost (0.9f);
    x->endChangeGesture();
    EXPECT_FALSE (undo.canUndo() && labels (undo)[0].startsWith ("WXYZ")) << "recorded at the release";
    p.userPressEnded();

    ASSERT_EQ (labels (undo).size(), 1);
    EXPECT_TRUE (labels (undo)[0].startsWith ("WXYZ X  ")) << labels (undo)[0];
    ASSERT_TRUE (undo.undo());
    EXPECT_FALSE (p.pad().isHold());
    EXPECT_EQ (x->getValue(), 0.5f);

    // A press that changes only a setting is named when the window names it.
    p.userPressBegan();
    p.pad().setPadProperty ("hold", true);
    p.userPressEnded();
    p.nameUnnamedStep();
    EXPECT_EQ (labels (undo), juce::StringArray ("CHANGE"));
}

TEST (UndoHistory, APressWhoseReleaseNeverCameIsStillAStepOfItsOwn)
{
    ZelkTornavelProcessor p;
    p.userPressBegan();
    userSets (p, idx::swing, 0.4f);

    // The next press's knob begins its gesture before the window hears of the press.
    auto* bite = &p.parameter (idx::bite);
    bite->beginChangeGesture();
    p.userPressBegan();
    bite->setValueNotifyingHost (0.9f);
    bite->endChangeGesture();
    p.userPressEnded();

    const auto names = labels (p.undoHistory());
    ASSERT_EQ (names.size(), 2) << names.joinIntoString (" | ");
    EXPECT_TRUE (names[0].startsWith ("BITE  ")) << names[0];
    EXPECT_TRUE (names[1].startsWith ("SWING  ")) << names[1];
}

TEST (UndoHistory, WritesThatAreNotTheUsersNeverReachTheHistoryFromAnyThread)
{
    ZelkTornavelProcessor p;
    auto& undo = p.undoHistory();
    p.pad().stopTimer();
    p.loadFactoryPreset (3);
    userSets (p, idx::swing, 0.3f);
    const auto steps = undo.getUndoDescriptions();
    const int openActions = undo.getNumActionsInCurrentTransaction();

    // Host automation, on the message thread too (a host's own controls).
    for (int i = 0; i < 500; ++i)
        hostAutomates (p, idx::edge, (float) (i % 50) / 50.0f);

    // A mapped controller on the audio thread, even one that wrapped its write in a gesture.
    std::thread audio ([&p] {
        for (int i = 0; i < 500; ++i)
        {
            auto* bite = &p.parameter (idx::bite);
            bite->beginChangeGesture();
            bite->setValueNotifyingHost ((float) (i % 40) / 40.0f);
            bite->endChangeGesture();
        }
    });
    audio.join();

    // The pad engine's timer moving its targets, and MIDI TIDE.
    p.pad().axisParameters()[0]->setValueNotifyingHost (0.9f);
    p.pad().timerCallback();
    p.midiLinks().pendingAction.put ((int) MidiAction::tide, p.nextRequestStamp());
    p.timerCallback();
    EXPECT_GT (p.rawValue (idx::vaivenFirst + 3), 0.5f) << "TIDE went on";

    // The parameter tree's own flush.
    p.parameterTree().copyState();

    EXPECT_EQ (undo.getUndoDescriptions(), steps);
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), openActions);
    EXPECT_FALSE (undo.canRedo());

    // One undo takes back the user's SWING and nothing the automation moved.
    const float edgeNow = p.parameter (idx::edge).getValue();
    ASSERT_TRUE (undo.undo());
    EXPECT_NEAR (plainOf (p, idx::swing), 0.0f, 1.0e-6f);
    EXPECT_EQ (p.parameter (idx::edge).getValue(), edgeNow);
    EXPECT_EQ (undoStepLabel (undo.getUndoDescription()), "PRESET  " + p.getProgramName (3));
}

TEST (UndoHistory, AStepMadeWhileAutomationRunsHoldsOnlyTheUsersChange)
{
    ZelkTornavelProcessor p;
    auto* follow = &p.parameter (idx::followOn);
    const float edgeBefore = p.parameter (idx::edge).getValue();

    follow->beginChangeGesture();
    hostAutomates (p, idx::edge, 0.9f);
    follow->setValueNotifyingHost (1.0f);
    hostAutomates (p, idx::bite, 0.1f);
    follow->endChangeGesture();

    ASSERT_EQ (labels (p.undoHistory()).size(), 1);
    EXPECT_TRUE (labels (p.undoHistory())[0].startsWith ("FOLLOW  ")) << labels (p.undoHistory())[0];
    ASSERT_TRUE (p.undoHistory().undo());
    EXPECT_EQ (follow->getValue(), 0.0f);
    EXPECT_EQ (p.parameter (idx::edge).getValue(), 0.9f) << "automation keeps its value; undo restores the user's";
    EXPECT_NE (p.parameter (idx::edge).getValue(), edgeBefore);
}

TEST (UndoHistory, NamedStepsHoldWhatTheProgramWroteAndUndoIt)
{
    ZelkTornavelProcessor p;
    auto& undo = p.undoHistory();
    float before[kNumTableParams];
    p.currentValues (before);

    p.loadFactoryPreset (10);
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 2) << "the values as one action, then the identity";
    float loaded[kNumTableParams];
    p.currentValues (loaded);

    hostAutomates (p, idx::edge, 0.01f);
    ASSERT_TRUE (undo.undo());
    for (int i = 0; i < kNumTableParams; ++i)
        EXPECT_NEAR (plainOf (p, i), before[i], 1.0e-3f * std::max (1.0f, std::abs (before[i]))) << i;
    EXPECT_EQ (p.getCurrentProgram(), 0);

    ASSERT_TRUE (undo.redo());
    for (int i = 0; i < kNumTableParams; ++i)
        EXPECT_NEAR (plainOf (p, i), loaded[i], 1.0e-3f * std::max (1.0f, std::abs (loaded[i]))) << i;
    EXPECT_EQ (p.getCurrentProgram(), 10);
}

TEST (UndoHistory, TheBoundCountsTheUsersStepsOnly)
{
    ZelkTornavelProcessor p;
    auto& undo = p.undoHistory();

    // Sixty small steps of the user's, then long automation: it costs the history nothing.
    for (int i = 0; i < 60; ++i)
        userSets (p, idx::swing, (i % 2) == 0 ? 0.5f : 0.25f);
    const auto users = labels (undo);
    ASSERT_EQ (users.size(), 60);
    for (int i = 0; i < 20000; ++i)
    {
        hostAutomates (p, idx::edge, (float) (i % 100) / 100.0f);
        hostAutomates (p, idx::bite, (float) (i % 97) / 97.0f);
        if (i % 50 == 0)
            p.parameterTree().copyState();
    }
    EXPECT_EQ (labels (undo), users);

    // 120 preset loads of a few hundred values each: far beyond 30000 units, so the oldest
    // steps go, but at least 50 stay, and none of them is split.
    for (int i = 0; i < 120; ++i)
        p.loadFactoryPreset (1 + i % 100);
    const auto names = labels (undo);
    EXPECT_GE (names.size(), 50);
    EXPECT_LT (names.size(), 120);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_TRUE (names[i].startsWith ("PRESET  ")) << names[i];
    EXPECT_EQ (names[0], "PRESET  " + p.getProgramName (1 + 119 % 100));
}

TEST (UndoHistory, SwapsOfOneStepMergeIntoOne)
{
    ZelkTornavelProcessor p;
    auto* edge = &p.parameter (idx::edge);
    auto* bite = &p.parameter (idx::bite);
    ParameterSwap first ({ { edge, idx::edge, 0.1f, 0.2f }, { bite, idx::bite, 0.5f, 0.6f } });
    ParameterSwap second ({ { edge, idx::edge, 0.2f, 0.7f } });
    std::unique_ptr<juce::UndoableAction> merged (first.createCoalescedAction (&second));
    ASSERT_NE (merged, nullptr);
    EXPECT_EQ (merged->getSizeInUnits(), 20);

    // EDGE's range rounds its normalised value a little.
    merged->undo();
    EXPECT_NEAR (edge->getValue(), 0.1f, 1.0e-6f);
    EXPECT_NEAR (bite->getValue(), 0.5f, 1.0e-6f);
    merged->perform(); // a redo: both were already performed when they were added
    EXPECT_NEAR (edge->getValue(), 0.7f, 1.0e-6f);
    EXPECT_NEAR (bite->getValue(), 0.6f, 1.0e-6f);

    HeldSwap held (p, {}, {});
    EXPECT_EQ (first.createCoalescedAction (&held), nullptr);
}
