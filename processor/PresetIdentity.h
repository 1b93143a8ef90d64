// The preset identity: the name of the preset that plays, its factory row (0 for anything that
// is not a factory row), and the names of the SOUND and SEQUENCE halves loaded over it. Owns
// those four values and calls nothing; the processor's setHeld is the one road by which they
// change, and presets, halves, RANDOM and undo steps carry them as a Held.
// The names are written and read on the message thread; the processor writes them while it
// holds its identity lock, so a host thread saving the state reads them whole under that lock.
// The factory row is atomic: hosts read the current program from their own threads, and a
// host's state restore stores it at once on whatever thread it comes.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace zelk::tornavel
{
class PresetIdentity
{
public:
    // The identity as one value.
    struct Held
    {
        juce::String presetName { "INIT" };
        int factoryIndex = 0;
        juce::String soundName;
        juce::String sequenceName;

        bool operator== (const Held& other) const
        {
            return presetName == other.presetName && factoryIndex == other.factoryIndex
                   && soundName == other.soundName && sequenceName == other.sequenceName;
        }
        bool operator!= (const Held& other) const { return ! operator== (other); }
    };

    Held current() const { return { name, row.load(), sound, sequence }; }
    const juce::String& presetName() const noexcept { return name; }
    const juce::String& soundName() const noexcept { return sound; }
    const juce::String& sequenceName() const noexcept { return sequence; }
    // Any thread.
    int factoryRow() const noexcept { return row.load(); }

    // Takes every value of `held`; true when the factory row moved.
    bool set (const Held& held);
    // Takes the factory row alone (a host's restore, before the names follow on the message
    // thread); true when it moved. Any thread.
    bool setFactoryRow (int newRow) noexcept { return row.exchange (newRow) != newRow; }

private:
    juce::String name { "INIT" };
    std::atomic<int> row { 0 };
    juce::String sound;
    juce::String sequence;
};
} // namespace zelk::tornavel
