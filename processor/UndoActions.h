#pragma once

#include "processor/ZelkTornavelProcessor.h"

#include <vector>

namespace zelk::tornavel
{
// The processor's own undoable actions. Message thread only, like the undo manager they live in.

// Sets the parameters a step changed back and forth: the user's edits and the parameter writes
// of the processor's named steps. Made after the values were written, so the first perform
// changes nothing; redo writes `after`, undo `before`, each with a host gesture. Ten units per
// parameter, as the tree's own property actions counted; it merges with the swap just before
// it in the same step, so a step holds one swap however often it was added to.
class ParameterSwap : public juce::UndoableAction
{
public:
    explicit ParameterSwap (std::vector<ParameterChange> changes);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction* next) override;

    const std::vector<ParameterChange>& getChanges() const { return changes; }

private:
    std::vector<ParameterChange> changes;
    bool skipFirstPerform = true;
};

// HeldSwap and ShoresSwap keep JUCE's default size of 10 units and never coalesce with a
// neighbour.

// Swaps the preset identity (preset name, factory index, half names). Made after the caller
// has already set the new identity, so the first perform changes nothing; redo sets `after`
// again and undo restores `before`.
class HeldSwap : public juce::UndoableAction
{
public:
    using Held = ZelkTornavelProcessor::Held;

    HeldSwap (ZelkTornavelProcessor& processor, Held before, Held after);

    bool perform() override;
    bool undo() override;

private:
    ZelkTornavelProcessor& owner;
    Held before, after;
    bool skipFirstPerform = true;
};

// Swaps the eight VAIVEN shores. The change kind sets `after` on perform; the reset kind (the
// editor's RESET of the shores) empties every shore. Undo restores `before` in both kinds.
class ShoresSwap : public juce::UndoableAction
{
public:
    using ShoreArray = ZelkTornavelProcessor::ShoreArray;

    // The change kind.
    ShoresSwap (ZelkTornavelProcessor& processor, ShoreArray before, ShoreArray after);
    // The reset kind.
    ShoresSwap (ZelkTornavelProcessor& processor, ShoreArray before);

    bool perform() override;
    bool undo() override;

private:
    ZelkTornavelProcessor& owner;
    ShoreArray before, after;
    bool resets = false;
};
} // namespace zelk::tornavel
