#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "pad/PadTemplates.h"

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace zelk::pad
{
// What the engine may call besides the parameter tree it is built on, all given when it is built;
// its owner changes none of them after. What a field leaves out has a default: no restore lock,
// the parameter tree's own undo manager, the steady clock.
struct EngineHooks
{
    // The lock a host's state restore holds (the processor's work lock); null when nothing
    // else restores a state. A tick that finds it taken waits for the next one, so no write the
    // timer worked out before a restore lands after it.
    juce::CriticalSection* restoreLock = nullptr;
    // Called by each tick while it holds restoreLock: puts a restored tree that waits in place,
    // so the timer never works from the pad settings of a session the host has left.
    std::function<void()> settleRestore;
    // Where the panel's changes of the "PAD" child are recorded; null: the parameter tree's own.
    juce::UndoManager* undoManager = nullptr;
    // Milliseconds on a steady clock, read by the timer; a test gives its own to run DRIVE
    // deterministically.
    std::function<double()> clock { [] { return juce::Time::getMillisecondCounterHiRes(); } };
};

// Turns the four pad parameters (X, Y, Z, W) into values of up to four chosen target
// parameters, in AXES mode (one target per axis) or CORNERS mode (the dot blends each corner's
// target towards the end of its range). DRIVE moves the dot by itself along one of six paths.
//
// Its settings live in the "PAD" child of the parameter tree's state, so they travel with the
// plug-in state, and the panel's changes of them can be undone. Its own work runs on the
// message thread on a 16 ms timer; the parameter and tree listeners may run on any thread and
// only raise atomic flags that the timer takes. What the timer writes (DRIVE, the targets
// following the pad) is automatic, like host automation: it makes no undo step.
//
// Owns: the list of candidate targets and the four pad parameters it found, the touch it holds
// open on the targets, the DRIVE path's state, the transport the audio thread hands over, the
// built-in templates and where the user's are kept. It may call: the parameter tree (its
// parameters and "PAD" child), the hooks it was built with, and the message thread's timer.
// Threads: built on any thread; the settings, touches and reads below are message-thread calls
// unless they say otherwise.
class Engine : public juce::Timer,
               public juce::AudioProcessorValueTreeState::Listener,
               public juce::ValueTree::Listener
{
public:
    // Built on the parameter tree of a processor whose parameters are in table order:
    // tableIndices name the candidate targets, titleOfSection gives a candidate's section
    // title (null: no sections), builtInList the templates offered first, userFile where the
    // user's templates are kept, prefix the pad parameters' ids (prefix + "X" .. "W").
    Engine (juce::AudioProcessorValueTreeState& state,
            std::vector<int> tableIndices,
            std::function<juce::String (int)> titleOfSection,
            PadTemplateList builtInList,
            juce::File userFile,
            bool allowRandom,
            juce::String prefix,
            EngineHooks hooks = {});
    ~Engine() override;

    // Starts the 16 ms timer; the hooks came with the constructor. The timer runs on the
    // message thread, which in a plug-in may be another thread than the one that builds the
    // engine: the owner calls start() once the engine is built, and starting the timer
    // publishes to the message thread everything the constructor set, the hooks among it.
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

    struct Point
    {
        float x = 0.5f, y = 0.5f;
    };

    // The host's transport, as the audio thread hands it over every block.
    struct Transport
    {
        double bpm = 120.0;
        double ppq = 0.0;     // the song position in quarter notes
        bool playing = false; // the host plays with a position DRIVE may follow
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

    // Target positions in candidates(), or -1 for an inactive slot.
    int axisTarget (int slot) const;
    int cornerTarget (int slot) const;
    int targetIndex (int slot) const;

    // The "PAD" child, created without an undo step when absent.
    juce::ValueTree padTree() const;

    //==============================================================================
    // What the engine was built with; fixed from construction on, so any thread may read them.
    // The candidate targets by target position, and their table indices.
    const std::vector<juce::RangedAudioParameter*>& candidates() const noexcept { return candidateParams; }
    const std::vector<int>& candidateTableIndices() const noexcept { return candidateIndices; }
    // The title of the section a candidate belongs to; empty for none, or when the engine
    // groups no targets by section.
    juce::String sectionTitle (int position) const;
    const PadTemplateList& builtInTemplates() const noexcept { return builtIns; }
    // Where the user's templates are kept.
    const juce::File& templatesFile() const noexcept { return userTemplatesFile; }
    bool allowsRandom() const noexcept { return randomAllowed; }
    // The pad parameters X, Y, Z, W; null where one is missing.
    const std::array<juce::RangedAudioParameter*, 4>& axisParameters() const noexcept { return axisParams; }

    //==============================================================================
    // What the engine is doing (message thread unless said).
    // Moves on every change of the pad's settings, touches and axes, on any thread: a view
    // that remembers it knows when to refresh.
    int changeCount() const noexcept { return changeCounter.load(); }
    // True while the timer writes: its gestures are the engine's own, not the user's.
    bool isWritingByItself() const noexcept { return writingByItself; }
    // A touch holds the targets' change gestures open.
    bool isTouching() const noexcept { return touching; }
    // The panel has a hand on the pad: DRIVE waits, the touch stays open.
    bool isHandOnPad() const noexcept { return handTouch; }
    // The axis's value as last passed on to the targets (0..1).
    float passedAxis (int axis) const noexcept { return lastAxis[axis]; }
    // The axis moved since the last tick and waits to be passed on (any thread).
    bool isAxisPending (int axis) const noexcept { return axisDirty[axis].load(); }
    // A replaced state waits for the next tick to be taken (any thread).
    bool isResyncPending() const noexcept { return resyncPending.load(); }
    // Where DRIVE's shape is centred, and its phase in cycles while the transport stands.
    Point driveCentre() const noexcept { return centreOfDrive; }
    double drivePhase() const noexcept { return freeRunningPhase; }
    // The DRIFT glide under way: its segment (empty before the first) and where it ends.
    std::optional<juce::int64> driftSegment() const noexcept { return currentDriftSegment; }
    Point driftTarget() const noexcept { return driftTo; }
    Transport transport() const noexcept
    {
        return { bpm.load (std::memory_order_relaxed), ppq.load (std::memory_order_relaxed),
                 playing.load (std::memory_order_relaxed) };
    }

    //==============================================================================
    // Writes one "PAD" property as one undoable change.
    void setPadProperty (const juce::String& name, const juce::var& value);
    void setDrive (bool on);
    // The next DRIFT glide starts at the centre (a new shape was chosen, even the same one).
    void restartDrift() { currentDriftSegment.reset(); }
    // Writes a template into the "PAD" child, into the open undo step when withUndo is true.
    void applyTemplate (const PadTemplate& t, bool withUndo);
    // Applies the first built-in template without undo when the "PAD" child names no targets.
    void ensureTargets();

    // Touches: the panel's press opens one, its release ends it.
    void beginTouch();
    void releaseTargets();
    void endTouch();
    void handOnPad (bool onPad);

    // The audio thread hands over the transport every block: no lock, no allocation.
    void setTransport (const Transport& t) noexcept
    {
        bpm.store (t.bpm, std::memory_order_relaxed);
        ppq.store (t.ppq, std::memory_order_relaxed);
        playing.store (t.playing, std::memory_order_relaxed);
    }
    // A state is being loaded on any thread, before its values are set: the pad axes it
    // brings count as already passed on, and the next tick takes the tree that follows.
    void takeLoadedAxesAsPassedOn() noexcept
    {
        resyncPending = true;
        ++changeCounter;
    }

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

private:
    // Tests and benchmarks that drive an engine the processor built reach the few things no
    // owner changes after construction (its clock, its templates file, its section titles)
    // through this, which only their code defines.
    friend struct EngineTestAccess;

    struct TouchedTarget
    {
        int position = -1;       // in candidates()
        float startValue = 0.0f; // normalised, when the touch began
    };

    // Starts the timer when the engine runs and has work; from another thread, leaves the
    // wake-up for takeWakeUp.
    void wake();
    bool hasWork() const;

    float axisValue (int axis) const;
    float paramValue (int position) const;
    void closeTouch();
    void writeTargets (bool xOrYMoved, const bool moved[4]);
    void runDrive (double dt);
    void writeAxis (int axis, float value);
    int targetFromProperty (const juce::Identifier& property) const;

    // What it was built with and works on; set by the constructor, read on any thread.
    juce::AudioProcessorValueTreeState& apvts;
    std::vector<juce::RangedAudioParameter*> candidateParams; // by target position
    std::vector<int> candidateIndices;                          // their table indices
    std::function<juce::String (int)> sectionTitleFunction;
    PadTemplateList builtIns;
    juce::File userTemplatesFile;
    bool randomAllowed = true;
    juce::String idPrefix { "pad" };
    std::array<juce::RangedAudioParameter*, 4> axisParams {}; // X, Y, Z, W; null when missing
    juce::String axisIds[4]; // made once: the listener may run on the audio thread

    // The hooks (see EngineHooks); the undo manager is resolved to the tree's own when none
    // was given. Read by the timer and the setters on the message thread.
    juce::UndoManager* undoManager = nullptr;
    juce::CriticalSection* restoreLock = nullptr;
    std::function<void()> settleRestore;
    std::function<double()> clock;

    // The timer's state, message thread only.
    bool writingByItself = false;
    float lastAxis[4] {};
    bool touching = false;
    bool handTouch = false;
    Point touchStart;
    std::vector<TouchedTarget> touched;
    juce::uint32 lastWriteMs = 0;

    // Flags the listeners raise and counters they move, on any thread.
    std::atomic<bool> axisDirty[4] {};
    std::atomic<bool> quietWrite { false }; // read by the listener, on any thread
    std::atomic<bool> resyncPending { false };
    std::atomic<int> changeCounter { 0 }; // moves on host threads too
    std::atomic<bool> running { false };  // between start() and stopTimer()
    std::atomic<bool> wakeUpWaiting { false };

    // Transport handed over by the audio thread every block.
    std::atomic<double> bpm { 120.0 };
    std::atomic<double> ppq { 0.0 };
    std::atomic<bool> playing { false };

    // DRIVE's path, message thread only.
    Point centreOfDrive;
    double freeRunningPhase = 0.0; // cycles, while the transport stands
    double lastTickMs = 0.0;
    std::optional<juce::int64> currentDriftSegment; // empty: the next glide starts at the centre
    Point driftFrom { 0.0f, 0.0f };
    Point driftTo { 0.0f, 0.0f };
    juce::Random driftRandom;

    JUCE_DECLARE_NON_COPYABLE (Engine)
};
} // namespace zelk::pad
