#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "pad/PadTemplates.h"

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace zelk::pad
{
// Turns the four pad parameters (X, Y, Z, W) into values of up to four chosen target
// parameters, in AXES mode (one target per axis) or CORNERS mode (the dot blends each corner's
// target towards the end of its range). DRIVE moves the dot by itself along one of six paths.
//
// Its settings live in the "PAD" child of the parameter tree's state, so they travel with the
// plug-in state, and the panel's changes of them can be undone. Its own work runs on the
// message thread on a 16 ms timer; the parameter and tree listeners may run on any thread and
// only raise atomic flags that the timer takes. What the timer writes (DRIVE, the targets
// following the pad) is automatic, like host automation: it makes no undo step.
class Engine : public juce::Timer,
               public juce::AudioProcessorValueTreeState::Listener,
               public juce::ValueTree::Listener
{
public:
    Engine (juce::AudioProcessorValueTreeState& state,
            std::vector<int> candidateIndices,
            std::function<juce::String (int)> sectionTitleFunction,
            PadTemplateList builtIns,
            juce::File userTemplatesFile,
            bool randomAllowed,
            juce::String prefix);
    ~Engine() override;

    // Starts the 16 ms timer. The owner calls it once it has set the hooks below (restoreLock,
    // settleRestore, undoManager): the timer runs on the message thread, which in a plug-in may
    // be another thread than the one that builds the engine, and starting it publishes them.
    // The timer runs only while the engine has work (an axis moved, DRIVE runs, a touch waits
    // to close, a state was replaced); it stops itself after a tick that leaves none, and the
    // next change wakes it.
    void start();
    // Stops the timer for good: nothing wakes it again until start() (the tests tick by hand).
    void stopTimer();
    // Takes a wake-up that a change on another thread (the audio thread, a host's) left for
    // the message thread, which cannot be woken from there without a lock: the processor's
    // timer calls it.
    void takeWakeUp();
    bool isTicking() const { return isTimerRunning(); }

    struct TouchedTarget
    {
        int position = -1;       // in params
        float startValue = 0.0f; // normalised, when the touch began
    };

    struct Point
    {
        float x = 0.5f, y = 0.5f;
    };

    //==============================================================================
    // The "PAD" child's properties, each with its default when absent (message thread).
    bool isOn() const;
    bool isCorners() const;
    bool isHold() const;
    bool isDriveOn() const;
    int driveRate() const;     // 0..5
    int driveShape() const;
    float driveSize() const;   // 0.1..1
    bool direction (int slot) const;
    juce::String templateName() const;

    // Target positions in params, or -1 for an inactive slot.
    int axisTarget (int slot) const;
    int cornerTarget (int slot) const;
    int targetIndex (int slot) const;

    // The "PAD" child, created without an undo step when absent.
    juce::ValueTree padTree() const;

    //==============================================================================
    // Writes one "PAD" property as one undoable change.
    void setPadProperty (const juce::String& name, const juce::var& value);
    void setDrive (bool on);
    // Writes a template into the "PAD" child, into the open undo step when withUndo is true.
    void applyTemplate (const PadTemplate& t, bool withUndo);
    // Applies the first built-in template without undo when the "PAD" child names no targets.
    void ensureTargets();

    // Touches: the panel's press opens one, its release ends it.
    void beginTouch();
    void releaseTargets();
    void endTouch();
    void handOnPad (bool onPad);

    //==============================================================================
    // Listener entry points.
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}
    void valueTreeRedirected (juce::ValueTree& tree) override;
    void timerCallback() override;

    //==============================================================================
    juce::AudioProcessorValueTreeState& apvts;
    // Where the panel's changes of the "PAD" child are recorded; the parameter tree's own undo
    // manager unless the owner gives another.
    juce::UndoManager* undoManager = nullptr;
    // True while the timer writes: its gestures are the engine's own, not the user's.
    bool writingByItself = false;
    std::vector<juce::RangedAudioParameter*> params;   // the candidates, by target position
    std::vector<int> candidateTableIndices;             // their table indices
    std::function<juce::String (int)> sectionTitleOf;
    PadTemplateList builtInTemplates;
    juce::File templatesFile;
    bool allowRandom = true;
    juce::String idPrefix { "pad" };
    juce::RangedAudioParameter* padParams[4] {};        // X, Y, Z, W; null when missing
    std::atomic<bool> axisDirty[4] {};
    float lastAxis[4] {};
    bool touching = false;
    bool handTouch = false;
    std::atomic<bool> quietWrite { false }; // read by the listener, on any thread
    std::atomic<bool> resyncPending { false };
    Point touchStart;
    std::vector<TouchedTarget> touched;
    juce::uint32 lastWriteMs = 0;
    std::atomic<int> changeCount { 0 }; // moves on host threads too

    // Transport handed over by the audio thread every block.
    std::atomic<double> bpm { 120.0 };
    std::atomic<double> ppq { 0.0 };
    std::atomic<bool> playing { false };

    Point driveCentre;
    double drivePhase = 0.0;  // cycles, while the transport stands
    double lastTickMs = 0.0;
    std::optional<juce::int64> driftSegment; // empty: the next glide starts at the centre
    Point driftFrom { 0.0f, 0.0f };
    Point driftTo { 0.0f, 0.0f };
    juce::Random driftRandom;

    // Milliseconds on a steady clock; tests replace it to run DRIVE deterministically.
    std::function<double()> clock { [] { return juce::Time::getMillisecondCounterHiRes(); } };

    // The lock a host's state restore holds (the processor's work lock); null when nothing
    // else restores a state. A tick that finds it taken waits for the next one, so no write the
    // timer worked out before a restore lands after it. Holding it, a tick first calls
    // settleRestore, which puts a restored tree that waits in place, so the timer never works
    // from the pad settings of a session the host has left.
    juce::CriticalSection* restoreLock = nullptr;
    std::function<void()> settleRestore;

private:
    // Starts the timer when the engine runs and has work; from another thread, leaves the
    // wake-up for takeWakeUp.
    void wake();
    bool hasWork() const;

    std::atomic<bool> running { false };   // between start() and stopTimer()
    std::atomic<bool> wakeUpWaiting { false };

    float axisValue (int axis) const;
    float paramValue (int position) const;
    void closeTouch();
    void writeTargets (bool xOrYMoved, const bool moved[4]);
    void runDrive (double dt);
    void writeAxis (int axis, float value);
    int targetFromProperty (const juce::Identifier& property) const;

    juce::String axisIds[4]; // made once: the listener may run on the audio thread

    JUCE_DECLARE_NON_COPYABLE (Engine)
};
} // namespace zelk::pad
