#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

namespace zelk::tornavel
{
// MIDI learn links: 16 channels x 128 controllers of atomic ints holding target + 1 (0 = free).
// The audio thread reads and writes the slots and the hand-over atomics; the message thread
// edits the links through the menus. No lock: everything shared is atomic.
class MidiMap
{
public:
    static constexpr int kNumSlots = 16 * 128;
    static constexpr int kActionBase = 100000;

    struct Link
    {
        int channel = 1;  // 1..16
        int controller = 0;
        int target = 0;
    };

    MidiMap (std::vector<juce::RangedAudioParameter*> parameterList, juce::String folder);

    // Music / "Ombrix" / folderName / "MIDI Map.xml".
    juce::File file() const;
    juce::ValueTree toTree() const;
    void load (const juce::ValueTree& tree, bool save);
    bool save() const;

    std::vector<juce::RangedAudioParameter*> params; // positions 0..339
    juce::String folderName;

    std::array<std::atomic<int>, kNumSlots> links {};
    std::array<std::atomic<int>, kNumSlots> lastValues {};
    std::atomic<int> learnTarget { -1 };
    std::atomic<int> learnedKey { 0 };
    std::atomic<int> pendingAction { -1 };
    std::atomic<int> pendingProgram { -1 };
};
} // namespace zelk::tornavel
