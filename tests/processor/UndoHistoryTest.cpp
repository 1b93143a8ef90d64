// The undo history's own bookkeeping: whether a new step is pending, and the bound that keeps
// unnamed automatic writes from growing one step without limit.
#include "processor/UndoHistory.h"
#include "processor/UndoNames.h"
#include "processor/ZelkTornavelProcessor.h"

#include <gtest/gtest.h>

using namespace zelk::tornavel;

TEST (UndoHistory, KnowsWhenANewStepIsPending)
{
    ZelkTornavelProcessor p;
    auto& undo = p.undoManager;
    undo.clearUndoHistory();
    undo.beginNewTransaction (stampUndoName ("FIRST"));
    EXPECT_TRUE (newTransactionPending (undo));

    p.params[idx::edge]->setValueNotifyingHost (0.3f);
    p.apvts.copyState();
    EXPECT_FALSE (newTransactionPending (undo));

    undo.beginNewTransaction();
    EXPECT_TRUE (newTransactionPending (undo));
    undo.beginNewTransaction(); // beginning again while pending changes nothing
    EXPECT_TRUE (newTransactionPending (undo));

    p.params[idx::edge]->setValueNotifyingHost (0.6f);
    p.apvts.copyState();
    EXPECT_FALSE (newTransactionPending (undo));
    ASSERT_TRUE (undo.undo());
    EXPECT_TRUE (newTransactionPending (undo));
}

TEST (UndoHistory, AutomaticWritesNeverPileUpWithoutLimit)
{
    ZelkTornavelProcessor p;
    auto& undo = p.undoManager;
    undo.clearUndoHistory();
    undo.beginNewTransaction (stampUndoName ("PRESET  INIT"));

    // Automation of two parameters in turn: their tree writes cannot coalesce.
    int most = 0;
    for (int i = 0; i < 20000; ++i)
    {
        p.params[idx::edge]->setValueNotifyingHost ((float) (i % 100) / 100.0f);
        p.params[idx::bite]->setValueNotifyingHost ((float) (i % 97) / 97.0f);
        p.apvts.copyState();
        most = std::max (most, undo.getNumActionsInCurrentTransaction());
    }

    EXPECT_LE (most, UndoStepLimiter::kMaxActionsPerStep);
    EXPECT_GE (most, UndoStepLimiter::kMaxActionsPerStep - 1);
    const auto steps = undo.getUndoDescriptions();
    EXPECT_LE (steps.size(), 60);
    EXPECT_EQ (undoStepLabel (steps[0]), "CHANGE");

    // A whole preset step is never split.
    undo.beginNewTransaction (stampUndoName ("PRESET  X"));
    float values[kNumTableParams];
    for (int i = 0; i < kNumTableParams; ++i)
        values[i] = p.params[i]->convertFrom0to1 (p.params[i]->getValue() < 0.5f ? 1.0f : 0.0f);
    p.applyValues (values, stampUndoName ("PRESET  X"));
    EXPECT_EQ (undoStepLabel (undo.getUndoDescription()), "PRESET  X");
    EXPECT_GT (undo.getNumActionsInCurrentTransaction(), 300);
}
