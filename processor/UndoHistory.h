#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace zelk::tornavel
{
// True when the next action performed through `undo` opens a new step: a transaction was
// begun (or an undo or redo ran) and nothing has been added since. JUCE 7 keeps its own flag
// private; its public count of the open step's actions is 0 exactly then.
bool newTransactionPending (const juce::UndoManager& undo);

// Keeps writes that nobody names (host automation, MIDI-mapped controllers, the pad) from
// piling up without limit in one undo step: once the open step holds kMaxActionsPerStep
// actions, the next change of the watched tree begins a new, unnamed step. JUCE's own limit
// on stored units and steps then drops the oldest steps, so the history stays bounded.
// Lives on the message thread, where the parameter tree is written.
class UndoStepLimiter : private juce::ValueTree::Listener
{
public:
    // Above one whole preset or RANDOM step (336 values and a few identity actions), so a step
    // that the program writes at once is never split.
    static constexpr int kMaxActionsPerStep = 512;

    // `watched` must outlive the limiter; listening to the tree object itself (not a copy)
    // keeps the limiter attached when the tree's state is replaced.
    UndoStepLimiter (juce::UndoManager& undo, juce::ValueTree& watched);
    ~UndoStepLimiter() override;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { limit(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { limit(); }
    void limit();

    juce::UndoManager& undoManager;
    juce::ValueTree& tree;

    JUCE_DECLARE_NON_COPYABLE (UndoStepLimiter)
};
} // namespace zelk::tornavel
