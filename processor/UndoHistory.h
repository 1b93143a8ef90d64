#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace zelk::tornavel
{
// True when the next action performed through `undo` opens a new step: a transaction was
// begun (or an undo or redo ran) and nothing has been added since. JUCE 7 keeps its own flag
// private; its public count of the open step's actions is 0 exactly then.
bool newTransactionPending (const juce::UndoManager& undo);

// One parameter of a step: its place among the processor's parameters (the table's
// kNumTableParams, then the pad's four) and its normalised value before and after the step.
struct ParameterChange
{
    juce::RangedAudioParameter* parameter = nullptr;
    int index = -1;
    float before = 0.0f;
    float after = 0.0f;
};

// How parameter changes reach the undo history. The parameter tree keeps no history of its
// own: only the musician's edits and the program's named steps become steps, each recorded as
// the values before and after what it changed.
//
// The musician's edits are the change gestures that the window's controls, views and panels
// make on the message thread. A gesture's first begin remembers the parameter's value; when no
// gesture is open any more (or, for a press in the window, at its release) the values that moved
// become one step, named after them. Everything else writes around it: host automation and
// MIDI-mapped controllers make no gestures on the message thread, and the program's own writes
// (its named steps, which record themselves, undo and redo, the pad engine's timer, MIDI TIDE)
// run inside OwnWrites or are told apart by `writesAreAutomatic`. So automation never opens,
// joins, splits or evicts a step, and the history's bound counts the musician's steps only.
// Message thread only; gestures on other threads are ignored.
class UserSteps : private juce::AudioProcessorParameter::Listener
{
public:
    explicit UserSteps (juce::UndoManager& undo);
    ~UserSteps() override;

    // Starts listening to the processor's parameters, in processor order. `automatic` tells
    // whether gestures made now are the program's own (the pad engine's timer).
    void listenTo (std::vector<juce::RangedAudioParameter*> parameters, std::function<bool()> automatic);

    // While one lives, gestures on the message thread are the program's own and not recorded.
    class OwnWrites
    {
    public:
        explicit OwnWrites (UserSteps& s) : steps (s) { ++steps.ownWrites; }
        ~OwnWrites() { --steps.ownWrites; }

    private:
        UserSteps& steps;
        JUCE_DECLARE_NON_COPYABLE (OwnWrites)
    };

    // Begins a step that the coming edit fills, under an already stamped name. A name given
    // `forNow` (a lane edit's name at its press) gives way to one made from what the step holds.
    void beginStep (const juce::String& stampedName, bool forNow = false);

    // Adds what the program wrote itself to the step that is open (its named steps).
    void record (std::vector<ParameterChange> changes);

    // A press in the window and its release: whatever the press changes is one step, recorded
    // and named at the release.
    void pressBegan();
    void pressEnded();

    // Names the open step "CHANGE" when it holds something and has no name yet (a change that
    // is not a parameter's, such as a pad setting).
    void nameUnnamedStep();

    // The name of a step that changed these parameters: one gives its name with its old and
    // new text, several the first one's name and the count of the others.
    static juce::String describe (const std::vector<ParameterChange>& changes);

private:
    struct Pending
    {
        int index = -1;
        float before = 0.0f;
        int open = 0;
    };

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void gestureBegan (int index);
    void gestureEnded (int index);
    // Records what the pending gestures changed as one step; with `keepOpenGestures`, those
    // still open wait for their end.
    void commit (bool keepOpenGestures = false);

    juce::UndoManager& undoManager;
    std::vector<juce::RangedAudioParameter*> params;
    std::function<bool()> writesAreAutomatic;
    std::vector<Pending> pending;
    int ownWrites = 0;
    bool pressOpen = false;
    juce::String givenName; // stamped; what beginStep named the step the coming edit fills
    bool givenForNow = false;

    JUCE_DECLARE_NON_COPYABLE (UserSteps)
};
} // namespace zelk::tornavel
