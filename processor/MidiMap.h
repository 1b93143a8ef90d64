#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/RequestSlot.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace zelk::tornavel
{
// The MIDI-learnable actions. As a link target an action is firstMidiAction + its number;
// smaller targets are positions in MidiMap::params.
enum class MidiAction : int
{
    random = 0,
    nextPreset = 1,
    previousPreset = 2,
    freno = 3,
    tide = 4
};

constexpr int firstMidiAction = 100000;
constexpr int kNumMidiActions = 5;

// The link target of an action.
constexpr int midiActionTarget (MidiAction action) { return firstMidiAction + (int) action; }

// MIDI learn links: one per (channel, controller) pair, 16 x 128 slots holding target + 1
// (0 = free), shared by every instance of the user through "MIDI Map.xml".
//
// No lock: the links and the four hand-over values are atomic. The audio thread reads the links
// and completes learns (completeLearn); the message thread edits links through the menus and
// takes the hand-over values in the processor's timer. lastValues is the audio thread's own.
class MidiMap
{
public:
    static constexpr int kNumSlots = 16 * 128;

    // One used slot, as the tree stores it and the editor's MIDI menu lists it.
    struct Link
    {
        int channel = 1;    // 1..16
        int controller = 0; // 0..127
        int target = 0;     // parameter position, or firstMidiAction + action

        bool operator== (const Link& other) const
        {
            return channel == other.channel && controller == other.controller && target == other.target;
        }
    };

    MidiMap (std::vector<juce::RangedAudioParameter*> parameterList, juce::String folder);

    static constexpr int slotOf (int channel, int controller) noexcept { return (channel - 1) * 128 + controller; }

    // True for a parameter position that holds a parameter, or one of the five actions.
    bool isValidTarget (int target) const noexcept;

    //==============================================================================
    // The file and the tree (message thread, or the host's state thread).

    // Music / "Ombrix" / folderName / "MIDI Map.xml".
    juce::File file() const;
    // "MIDI_MAP" with one "LINK" per used slot, in slot order.
    juce::ValueTree toTree() const;
    // Replaces every link by the tree's; a tree of another type changes nothing.
    void load (const juce::ValueTree& tree, bool save);
    // Writes toTree to file() (through a temporary file); false when nothing was written.
    bool save() const;

    // Reads the file as a new instance does: `load` of its links without saving. A missing or
    // unreadable file, or one the outside-XML reader refuses, loads nothing.
    void readFile();
    std::vector<Link> listLinks() const;

    //==============================================================================
    // The editor's MIDI menus (message thread).

    // The next controller message completes the learn on the audio thread. An unknown
    // target is refused.
    void startLearn (int target) noexcept;
    // Cancels the learn that waits; false when none waited.
    bool cancelLearn() noexcept { return learnTarget.exchange (-1) >= 0; }
    bool isLearning() const noexcept { return learnTarget.load() >= 0; }
    // The target the learn waits for, -1 when none waits.
    int waitingTarget() const noexcept { return learnTarget.load(); }
    // Frees every slot linked to the target, then saves.
    void forget (int target);
    void forgetAll();

    //==============================================================================
    // Audio thread: when a learn is pending, links `slot` to its target (and only that slot),
    // hands the slot over in learnedKey and returns true.
    bool completeLearn (int slot) noexcept;

    //==============================================================================
    std::vector<juce::RangedAudioParameter*> params; // kNumHostParams positions, the pad's four last
    juce::String folderName;

    std::array<std::atomic<int>, kNumSlots> links {};
    std::array<std::uint8_t, kNumSlots> lastValues {}; // audio thread only
    std::atomic<int> learnTarget { -1 };
    std::atomic<int> learnedKey { 0 };      // slot + 1 of the link just learned, 0 = none
    // Stamped by the processor's request clock, so the message thread applies them in turn with
    // the host's program requests.
    RequestSlot pendingAction;  // a MidiAction number
    RequestSlot pendingProgram; // a program change number 0..127
};
} // namespace zelk::tornavel
