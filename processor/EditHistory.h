// What the window's keys, gestures and HISTORY panel ask of the undo history: UNDO and REDO, the
// names of the steps each can take, and the press road by which a press on the window becomes
// one undo step (begun at the press, recorded and named at the release). The processor
// implements it and settles a host's state load that still waits before a step is taken; the
// window's parts hold it, never the whole processor. Message thread.
#pragma once

#include <juce_core/juce_core.h>

namespace zelk::tornavel
{
class EditHistory
{
public:
    virtual ~EditHistory() = default;

    // One step back or forward; false when there was no step to take.
    virtual bool undo() = 0;
    virtual bool redo() = 0;
    // The steps' names, the newest undo first, and the redo steps, the next first (stamped:
    // see UndoNames.h).
    virtual juce::StringArray undoNames() const = 0;
    virtual juce::StringArray redoNames() const = 0;

    // A press in the window and its release: whatever the press changes is one undo step,
    // named at the release; a change that is not a parameter's is named "CHANGE".
    virtual void userPressBegan() = 0;
    virtual void userPressEnded() = 0;
    // Names the last step again if it holds no named change yet.
    virtual void nameUnnamedStep() = 0;
};
} // namespace zelk::tornavel
