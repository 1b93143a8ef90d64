#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/SoundEngine.h"
#include "model/ParamTable.h"
#include "pad/PadEngine.h"
#include "processor/EditHistory.h"
#include "processor/EnginePair.h"
#include "processor/HeardState.h"
#include "processor/HostRequests.h"
#include "processor/MidiMap.h"
#include "processor/MidiSettings.h"
#include "processor/MidiSetup.h"
#include "processor/PresetActions.h"
#include "processor/PresetIdentity.h"
#include "processor/RandomSeries.h"
#include "processor/RequestSlot.h"
#include "processor/SoundActions.h"
#include "processor/StatusQueue.h"
#include "processor/UndoHistory.h"
#include "processor/UserFiles.h"
#include "processor/VaivenStage.h"
#include "processor/ViewServices.h"
#include "processor/WindowFeed.h"

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// One plug-in instance: the host's AudioProcessor, composed of the parts it owns, each of which
// says in its header what it holds and on which thread: what the audio thread publishes
// (HeardState), the VAIVEN morph (VaivenStage), the two engines (EnginePair), the preset
// identity, the RANDOM series, what waits for the message thread (HostRequests), the MIDI
// settings and the status queue; beside them the parameter tree with its undo history, the MIDI
// map and the pad engine. The window reaches it through the interfaces below, no data is public.
// The audio thread runs only processBlock; everything else runs on the message thread unless
// a comment says otherwise.
class ZelkTornavelProcessor : public juce::AudioProcessor,
                              public juce::Timer,
                              public zelk::tornavel::ViewServices,
                              public zelk::tornavel::WindowFeed,
                              public zelk::tornavel::PresetActions,
                              public zelk::tornavel::EditHistory,
                              public zelk::tornavel::SoundActions,
                              public zelk::tornavel::MidiSetup
{
public:
    static constexpr int kNumParams = zelk::tornavel::kNumTableParams;

    // The preset identity that presets, halves, RANDOM and undo steps carry (PresetIdentity.h).
    using Held = zelk::tornavel::PresetIdentity::Held;

    // A stored VAIVEN snapshot, and the eight of them (ViewServices.h).
    using Shore = zelk::tornavel::Shore;
    using ShoreArray = zelk::tornavel::ShoreArray;

    ZelkTornavelProcessor();
    ~ZelkTornavelProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "ZELK TORNAVEL"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 2.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override; // made in editor/EditorCreation.cpp
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    int getNumPrograms() override;
    // The row the plug-in is on, or the one it was last asked for while that load waits.
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // A copy of the parameter tree's state with the five identity attributes set; the live
    // tree is not changed. The content of the state and of the user's files.
    juce::ValueTree stateTreeWithIdentity();

    //==============================================================================
    // Preset rules and undoable actions (message thread).
    // Applies a factory row as one "PRESET  " step under the preset rules; rows outside the
    // list are ignored. Safe on any thread: off the message thread the load is handed over.
    void loadFactoryPreset (int row) override;
    // Overwrites what a preset load keeps from the live state (FRENO, TEMPO, MIX LOCK, the
    // VAIVEN group, and the mixer while MIX LOCK is on).
    void keepLiveValues (float* values) const;
    // Opens a step under an already stamped name and writes, with host gestures, the values
    // that differ by more than 1e-6; the tree is flushed at once so they land in that step.
    void applyValues (const float* values, const juce::String& stampedStepName) override;
    void toggleFreno() override;
    // The KNIFE (0) and GLASS (1) keys: switches the engine as the user's step "ENGINE  KNIFE" or
    // "ENGINE  GLASS"; nothing when that engine already plays.
    void pickEngine (int engine);
    // Records the change from `before` to the current identity in the open step.
    void addHeldStep (const Held& before);
    // UNDO and REDO (the keys, Ctrl+Z, Ctrl+Y, HISTORY): a host's state load that still waits
    // is settled first, so a step never lands on values the load has replaced (the load ends
    // the history). False when there was no step to take.
    bool undo() override;
    bool redo() override;
    // The undo history's step names, the newest first, and those that can be redone, the next
    // first (stamped: see UndoNames.h).
    juce::StringArray undoNames() const override { return undoManager.getUndoDescriptions(); }
    juce::StringArray redoNames() const override { return undoManager.getRedoDescriptions(); }
    // The undo history itself, for those that read or clear it beyond the names (the tests).
    juce::UndoManager& undoHistory() noexcept { return undoManager; }
    const juce::UndoManager& undoHistory() const noexcept { return undoManager; }
    // Sets the shores as an undo step named by `stepName` (stamped here); an empty name joins
    // the open step.
    void changeShores (const ShoreArray& newShores, const juce::String& stepName) override;
    // Stores and publishes the shores outside the undo history; values that are not numbers
    // take their default and every value is held within its range.
    void setShores (const ShoreArray& newShores);
    // The shores as setShores stores them: A empty, numbers finite and within range.
    static ShoreArray cleanShores (const ShoreArray& newShores);

    //==============================================================================
    // User files, halves, RANDOM, ORIGINAL and RESET (message thread). The editor's menus and
    // docks call these and only report what they return.

    // MY PRESETS: applies a user preset file as one "PRESET  " + name step under the preset
    // rules; the identity becomes the file's name, factory row 0, no half names; the RANDOM
    // series ends. A file that gives no values changes nothing and returns false.
    bool loadUserPreset (const juce::File& file) override;
    // Applies the SOUND half of a value set (after the preset rules) as one "SOUND  " + name
    // step, or the SEQUENCE half as one "SEQUENCE  " + name step; sets that half's name and
    // ends the RANDOM series. A step is added even when no value changes.
    void loadSound (const float* values, const juce::String& name) override;
    void loadSequence (const float* values, const juce::String& name) override;
    // SAVE: writes the current settings to `file` with the extension "tornavel" forced; the
    // preset name becomes the file's name only once the whole file is written (no undo step).
    // Returns the file written, or an empty File when nothing was written.
    juce::File savePreset (const juce::File& file) override;
    // The half savers: the current settings as a sound or sequence file ("holds" says which);
    // the processor does not change. Returns the file written, or an empty File.
    juce::File saveHalf (const juce::File& file, bool sequence) override;
    // What the save choosers propose: the preset name (or the half's name, or the preset name
    // when that is empty) made a legal file name, in its folder.
    juce::File proposedPresetFile() const override;
    juce::File proposedHalfFile (bool sequence) const override;

    // A MIDI RANDOM the open window took (takeRandomRequest): how many state restores there had
    // been when it was taken.
    using RandomTicket = zelk::tornavel::RandomTicket;
    // ROLL: rolls the named groups ("WHEEL" .. "LFO", "VAIVEN") by `amount` (0..1) as one
    // undo step named "RANDOM  " + the names + "  (" + the strength word + ")". A roll made
    // for a MIDI RANDOM carries its ticket, and is dropped when a state was restored since it
    // was asked for. False when nothing was rolled.
    bool rollRandom (const juce::StringArray& groups, float amount, std::optional<RandomTicket> ticket = std::nullopt) override;
    // The ORIGINAL key: between the values, identity and shores from before the RANDOM series
    // and those of the last roll, one undo step each way ("ORIGINAL", "BACK TO RANDOM").
    // Nothing without a roll snapshot.
    void swapOriginal() override;
    // RESET: the table parameters of the ticked groups back to their defaults, and with SHORES
    // every stored shore emptied, as one "RESET  " + names step. Returns the names acted on, in
    // chip order (SHORES only when a shore was stored); nothing reset opens no step.
    juce::StringArray applyReset (const juce::StringArray& tickedNames) override;
    // Ends the RANDOM series: no ORIGINAL until the next roll (loads, VAIVEN KEEP).
    void endRollSeries();
    // VAIVEN KEEP: the blend that is heard (where the ferry or the puck is) becomes the knobs, as
    // one "VAIVÉN  KEEP" step, and the RANDOM series ends. False, changing nothing, while VAIVEN
    // is off.
    bool keepVaivenBlend();

    // The kNumTableParams current plain values, as the parameters hold them.
    void currentValues (float* values) const override;

    Held currentHeld() const override { return identity.current(); }
    // The identity's values one by one, as its header says who may read them where.
    const zelk::tornavel::PresetIdentity& presetIdentity() const noexcept { return identity; }

    // The one road by which the preset identity changes: factory, user-preset and half loads,
    // MIDI program changes and actions, undo and redo, state loads, ORIGINAL / BACK TO RANDOM
    // and the preset saver all come through here. When the factory row moves, the host is
    // told on the message thread (its program parameter follows); `hostChoseIt` is set only
    // for the host's own setCurrentProgram, which needs no telling. Message thread.
    void setHeld (const Held& held, bool hostChoseIt = false);

    //==============================================================================
    // What the open window reads on its tick and binds its controls to (message thread).

    juce::AudioProcessorValueTreeState& parameterTree() noexcept override { return apvts; }
    // Engine A's display block, copied under its lock.
    zelk::tornavel::EngineDisplay engineDisplay() const noexcept override { return enginePair.engineA().copyDisplay(); }
    // Writes into `display` what a render publishes of these kNumParams values alone once its
    // glide has landed (the character, the lane lengths): what the window shows while no audio
    // block has run since the parameters moved.
    static void showValuesAtRest (zelk::tornavel::EngineDisplay& display, const float* values) noexcept
    {
        zelk::tornavel::SoundEngine::showValuesAtRest (display, values);
    }
    // LFO k's (0..2) output in the last audio block, -1..1.
    float heardLfo (int k) const noexcept override { return heardState.lfo (k); }
    // Whether sound came in at the input lately (the standalone's hint).
    bool inputIsHeard() const noexcept override { return heardState.inputIsHeard(); }
    // Whether ORIGINAL is offered (a roll snapshot is kept), and whether it is what shows now.
    bool offersOriginal() const noexcept override { return series.offersOriginal(); }
    bool showsOriginal() const noexcept override { return series.showsOriginal(); }
    // The RANDOM series (RandomSeries.h): its last roll, the ORIGINAL snapshot, its generator.
    zelk::tornavel::RandomSeries& randomSeries() noexcept { return series; }
    // What waits for the message thread (HostRequests.h): a host's program request, a MIDI
    // RANDOM, a host's state load.
    zelk::tornavel::HostRequests& hostRequests() noexcept { return requestQueue; }
    // The XY pad's engine, which the pad panel shows and plays.
    zelk::pad::Engine& pad() noexcept override { return *padEngine; }
    // A press in the window and its release: whatever the press changes is one undo step,
    // recorded and named at the release; a change that is not a parameter's is named "CHANGE".
    void userPressBegan() override { userSteps.pressBegan(); }
    void userPressEnded() override { userSteps.pressEnded(); }
    void nameUnnamedStep() override { userSteps.nameUnnamedStep(); }

    //==============================================================================
    // MIDI learn and settings, as the editor's keys and the MIDI key's menu change them
    // (message thread; the audio thread reads the settings every block).

    // Cancels the learn that waits; false when none waited.
    bool cancelMidiLearn() override;
    // The listening channel, the program-change switch, MIDI thru and its output channel
    // (MidiSettings.h says who may write them on which thread).
    zelk::tornavel::MidiSettings& midiSettings() noexcept override { return midiSetup; }
    const zelk::tornavel::MidiSettings& midiSettings() const noexcept override { return midiSetup; }
    // Tells the musician something (a MIDI learn completed, a program change, a MIDI action):
    // the text waits in the status queue (StatusQueue.h) for the open window to take it on its
    // tick. Message thread.
    void reportStatus (const juce::String& text);
    // What was reported since the last call, oldest first.
    juce::StringArray takeStatuses() override;
    // The target a MIDI learn waits for, -1 when none waits.
    int midiLearnTarget() const noexcept override { return midiMap != nullptr ? midiMap->waitingTarget() : -1; }
    // True in the standalone program, false inside a host.
    bool runsStandalone() const override { return wrapperType == wrapperType_Standalone; }

    //==============================================================================
    // The audio side's parts, each header says what it holds and who may touch it on which
    // thread. Tests reach the audio thread's state through them.

    // What the audio thread publishes for the window (HeardState.h): its writers are the audio
    // thread's, or a test's standing in for it.
    zelk::tornavel::HeardState& heard() noexcept { return heardState; }
    const zelk::tornavel::HeardState& heard() const noexcept { return heardState; }
    // The VAIVEN morph's shores, lanes and positions (VaivenStage.h). The shores change only
    // through setShores and changeShores.
    zelk::tornavel::VaivenStage& vaiven() noexcept { return vaivenStage; }
    const zelk::tornavel::VaivenStage& vaiven() const noexcept { return vaivenStage; }
    // The two engines, their values and their crossfade (EnginePair.h), read only.
    const zelk::tornavel::EnginePair& engines() const noexcept { return enginePair; }
    // Where the LFOs are, in quarter notes: a playing host's song position, else moved on by
    // what the engines render (the standalone's own clock); a stopped host holds it. Audio
    // thread; set it only while that thread rests.
    double lfoClockBeats() const noexcept { return beatClock; }
    void setLfoClockBeats (double beats) noexcept { beatClock = beats; }
    // The MIDI filter's own storage of the events that pass: reserved by prepareToPlay and
    // never handed to the host, so it stays put block after block (audio thread).
    const juce::MidiBuffer& midiFilterStorage() const noexcept { return scratchMidi; }

    //==============================================================================
    // The requests that wait for the message thread, the timer and the views' services.

    // The ticket of a MIDI RANDOM that waits for the open window to roll it; taking it clears
    // it. Nothing when none waits.
    std::optional<RandomTicket> takeRandomRequest() override { return requestQueue.takeRandom(); }
    // The next stamp of the request clock, which orders program requests and MIDI actions.
    std::uint32_t nextRequestStamp() noexcept { return requestQueue.nextStamp(); }

    // The 100 ms timer: learn report, program change, MIDI action (message thread only).
    void timerCallback() override;

    // Applies a state load that waits for the message thread now. Every message-thread
    // operation that reads or changes the identity, the shores or the RANDOM series calls it
    // first, so a user's action never lands under an older host load.
    void settleHostStateLoad() override;

    // The services the hosted views use (ViewServices.cpp).
    juce::RangedAudioParameter& parameter (int index) const override;
    float rawValue (int index) const override;
    float heardValue (int index) const override;
    juce::uint32 lastBlockStamp() const override;
    void beginUserStep (const juce::String& stampedName, bool forNow) override;
    zelk::tornavel::MidiMap& midiLinks() const override;
    juce::String currentPresetName() const override;
    const ShoreArray& storedShores() const override;
    float heardFerry() const override;
    float heardPuck (int axis) const override;

private:
    // The message side's members, in the order the processor's life depends on.

    // Held by everything that changes the sound as a whole: a state restore and a save, on
    // whatever thread the host calls them, and on the message thread every load, roll, swap,
    // reset, FRENO and TIDE, the program requests and the pad engine's tick. A restore waits
    // for the one in progress, and whatever starts after it finds it whole. Nothing that holds
    // it waits for the message thread. Declared early: it outlives every member that takes it.
    juce::CriticalSection workLock;

    juce::UndoManager undoManager { 30000, 50 };
    // The parameter tree keeps no undo history of its own: parameter changes reach the undo
    // manager only as the user's steps and the program's named steps (userSteps).
    juce::AudioProcessorValueTreeState apvts;

    juce::RangedAudioParameter* params[kNumParams] {};
    std::atomic<float>* rawValues[kNumParams] {};

    // Held while the identity (written only through setHeld, and a host's restore for the
    // factory row), the shores and a host's waiting state load change, so a host thread saving
    // the state reads them whole.
    juce::CriticalSection identityLock;

    zelk::tornavel::RandomSeries series;

    std::unique_ptr<zelk::tornavel::MidiMap> midiMap;
    std::unique_ptr<zelk::pad::Engine> padEngine;

    // Turns the user's edits and the program's named steps into undo steps; nothing else that
    // writes a parameter reaches the history. Declared after the pad engine, so it goes first.
    zelk::tornavel::UserSteps userSteps { undoManager };

    // A factory load that a host asks for on another thread (setCurrentProgram) waits there for
    // the message thread, where the identity, the undo history and the RANDOM series live; MIDI
    // program changes and actions wait in the MIDI map. All of them are stamped by its clock
    // when asked for and applied in that order, and a state restore drops every one still
    // waiting. A host's state load waits there too, guarded by identityLock.
    zelk::tornavel::HostRequests requestQueue { [this] { runPendingRequests(); }, [this] { settleHostStateLoad(); } };

    // Holds workLock and settles a host's state load that still waits, before any work on the
    // message thread reads or changes the identity, the shores or the RANDOM series.
    struct ScopedWork
    {
        explicit ScopedWork (ZelkTornavelProcessor& p);
        const juce::ScopedLock hold;
    };

    // Applies the program requests and MIDI actions that wait, in the order they were made,
    // a host's request at once too (message thread; elsewhere nothing happens).
    void runPendingRequests();

    // The owned parts; each header says what it holds and who may touch it on which thread.
    zelk::tornavel::MidiSettings midiSetup;
    zelk::tornavel::StatusQueue statuses;
    zelk::tornavel::PresetIdentity identity;

    // The audio side's parts: what the audio thread publishes, the VAIVEN morph, the engines.
    zelk::tornavel::HeardState heardState;
    zelk::tornavel::VaivenStage vaivenStage { params };
    zelk::tornavel::EnginePair enginePair;
    double beatClock = 0.0;                        // the LFOs' clock (audio thread)
    juce::MidiBuffer scratchMidi;                  // the MIDI filter's own storage (audio thread)
    static constexpr int kMidiScratchBytes = 8192; // what prepareToPlay reserves in scratchMidi

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    // Stages of the audio callback (audio thread).
    void handleMidi (juce::MidiBuffer& midi);
    void answerController (int channel, int controller, int value);

    // The identity and shores as a save must write them: a waiting host load's when there is
    // one. Any thread.
    Held heldForSaving();
    ShoreArray shoresForSaving();

    // Puts a loaded tree in place of the parameter tree's state, stores a loaded identity and
    // shores, ends the roll series and the undo history. Message thread.
    void applyLoadedState (juce::ValueTree tree, const std::optional<Held>& held, const ShoreArray& cleanShores);

    // Sets every parameter a loaded tree names to its value, on the calling thread.
    void setParametersFrom (const juce::ValueTree& tree);
    // Writes the parameters' current values into a tree of the parameter tree's type, where
    // they differ from what it holds, and adds the parameters it lacks.
    void writeCurrentValuesInto (juce::ValueTree& tree);

    // Publishes already cleaned shores to the audio thread's lanes. Any thread.
    void publishShoreLanes (const ShoreArray& cleanShores);

    // Tells the host that the factory row moved, now on the message thread, else by the timer.
    void tellHostProgramMoved();

    // A program request from any thread: applied now on the message thread (after the requests
    // that wait), else handed over. Rows outside the list are ignored.
    void requestFactoryRow (int row, bool hostChoseIt);
    // The load itself (message thread, holding workLock).
    void applyFactoryRow (int row, bool hostChoseIt);

    // The requests that wait, in the order they were made, taken out of their slots.
    struct TakenRequest
    {
        enum class Kind { hostProgram, midiProgram, midiAction };
        Kind kind;
        zelk::tornavel::RequestSlot::Request request;
    };
    std::vector<TakenRequest> takePendingRequests();
    void applyRequests (const std::vector<TakenRequest>& requests);
    // A restore empties every slot: nothing asked for before it lands after it.
    void dropPendingRequests();


    // Writes the values that differ by more than 1e-6 with host gestures into the open undo
    // step and flushes the tree, so they land in it. applyValues begins the step first.
    void writeValues (const float* values);
    // One half of a value set as a named step, the identity's half name set to `name`.
    void loadHalf (const float* values, const juce::String& name, bool sequence);
    juce::File writeStateFile (const juce::File& file, const juce::String& name, const char* holds);

    // The timer's MIDI actions (message thread).
    void performMidiAction (int action);
    void toggleTide();

    // The block's transport as the play head reports it, with the fallbacks applied.
    struct BlockTransport
    {
        bool standalone = false;   // the standalone wrapper: TEMPO and the engine's own clock
        double tempo = 120.0;      // as reported (the engines fall back when not above 1)
        double safeTempo = 120.0;  // above 1: what positions advance by
        double hostPosition = 0.0; // quarter notes at the block's first sample
        bool hasPosition = false;
        double beatsPerBar = 4.0;  // quarter notes in a bar
        bool playing = false;
    };

    // What the VAIVEN stage decides for the block.
    struct VaivenOutcome
    {
        bool engineBNeeded = false;
        float targetWeight = 0.0f; // engine B's share at the end of the block
    };

    BlockTransport readTransport();
    VaivenOutcome runVaivenStage (int numSamples, int numChannels, const BlockTransport& transport);
    void runLfoStage (const float* baseA, const float* baseB, double beatsPerBar, bool engineBNeeded);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelkTornavelProcessor)
};
