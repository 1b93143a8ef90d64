#pragma once

#include "processor/MidiMap.h"
#include "processor/MidiSetup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The MIDI key's menu: every learned link, forgetting them all, cancelling a learn that waits,
// and the MIDI settings (listening channel, program changes, and in the standalone program the
// audio and MIDI devices). A builder and a handler, testable without a display. Message thread.
namespace zelk::tornavel::editor
{
namespace MidiLinksIds
{
constexpr int forgetAll = 1;
constexpr int cancelLearn = 2;
constexpr int omni = 1000;          // + n: listen on channel n
constexpr int programChange = 1020;
constexpr int ports = 1041;         // standalone program only
constexpr int hostPorts = 1063;     // the note shown inside a host
} // namespace MidiLinksIds

constexpr int kListedLinks = 48;

juce::PopupMenu buildMidiLinksMenu (const MidiMap& map, int channel, bool programChangePicksPresets, bool standalone);

// Acts on a chosen id through the processor's MIDI setup (processor/MidiSetup.h) and returns
// the status text (empty: nothing to report). `openPorts` opens the standalone program's device
// settings; only the standalone menu offers it.
juce::String handleMidiLinksResult (MidiSetup& midi, int result, const std::function<void()>& openPorts);

// The standalone program's audio and MIDI settings dialog, set by the standalone program
// itself; empty inside a host.
std::function<void()>& standaloneDeviceSettings();
// Whether the standalone program's input is muted by JUCE's feedback guard (its settings and
// the bar above the window unmute it), set by the standalone program itself; empty inside a host.
std::function<bool()>& standaloneInputMuted();
} // namespace zelk::tornavel::editor
