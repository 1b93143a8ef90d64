// What the window's MIDI key, its menu and its Escape key ask of the processor, and what the
// processor tells the musician: the MIDI links and the learn that waits, the MIDI settings, the
// status texts that wait for the open window (a learn completed, a program change, a MIDI
// action), and whether this is the standalone program (whose MIDI menu offers its devices and
// whose window hints at its input). The processor implements it; the window's parts hold it,
// never the whole processor. Message thread; the audio thread shares the map and the settings,
// as their headers say.
#pragma once

#include "processor/MidiMap.h"
#include "processor/MidiSettings.h"

#include <juce_core/juce_core.h>

namespace zelk::tornavel
{
class MidiSetup
{
public:
    virtual ~MidiSetup() = default;

    // The MIDI links and the learn that waits.
    virtual MidiMap& midiLinks() const = 0;
    // Cancels the learn that waits; false when none waited. The target it waits for, -1 when
    // none waits.
    virtual bool cancelMidiLearn() = 0;
    virtual int midiLearnTarget() const noexcept = 0;
    // The listening channel, the program-change switch, MIDI thru and its output channel.
    virtual MidiSettings& midiSettings() noexcept = 0;
    virtual const MidiSettings& midiSettings() const noexcept = 0;

    // What the processor reported since the last call, oldest first.
    virtual juce::StringArray takeStatuses() = 0;
    // True in the standalone program, false inside a host.
    virtual bool runsStandalone() const = 0;
};
} // namespace zelk::tornavel
