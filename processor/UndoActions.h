#pragma once

#include "processor/ZelkTornavelProcessor.h"

namespace zelk::tornavel
{
// The processor's own undoable actions. Both keep JUCE's default size of 10 units and never
// coalesce with a neighbour. Message thread only, like the undo manager they live in.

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
