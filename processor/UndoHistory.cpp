#include "processor/UndoHistory.h"

#include "processor/UndoNames.h"

namespace zelk::tornavel
{
bool newTransactionPending (const juce::UndoManager& undo)
{
    return undo.getNumActionsInCurrentTransaction() == 0;
}

UndoStepLimiter::UndoStepLimiter (juce::UndoManager& undo, juce::ValueTree& watched)
    : undoManager (undo), tree (watched)
{
    tree.addListener (this);
}

UndoStepLimiter::~UndoStepLimiter()
{
    tree.removeListener (this);
}

void UndoStepLimiter::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    limit();
}

// Called while the change's action is performed, before JUCE adds it to the open step, so a
// new step begun here takes that action as its first.
void UndoStepLimiter::limit()
{
    if (undoManager.isPerformingUndoRedo())
        return;
    if (undoManager.getNumActionsInCurrentTransaction() >= kMaxActionsPerStep)
        undoManager.beginNewTransaction (stampUndoName ({}));
}
} // namespace zelk::tornavel
