#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

#include "processor/MidiMap.h"

// The right-click MIDI menus: learn a controller for a target, forget its links, cancel a learn
// that waits. A target is a table parameter, a pad parameter (idx::padX .. idx::padW) or an
// action 100000 + n. They act on the processor's MIDI map with single atomic writes (the audio thread
// shares it) and keep no state. Message thread.
//
// Each menu is a builder (the items for the map as it is now) and a handler (what a chosen id
// does), so both are testable without a display; show* opens one asynchronously.
namespace zelk::tornavel::ui
{
using StatusCallback = std::function<void (const juce::String&)>;

namespace MidiMenuIds
{
constexpr int learn = 1;       // single target
constexpr int forget = 2;      // single target
constexpr int cancel = 3;      // either menu
constexpr int groupFirst = 100; // group: 100 + 2 i learns target i, 101 + 2 i forgets it
} // namespace MidiMenuIds

// The lowest slot linked to the target: by channel, then by controller number.
std::optional<MidiMap::Link> firstLinkOf (const MidiMap& map, int target);

juce::PopupMenu buildMidiMenu (const MidiMap& map, int target);
juce::PopupMenu buildMidiMenuFor (const MidiMap& map, const std::vector<int>& targets, const juce::String& title);

// 0 (dismissed) and ids that match nothing do nothing. `status` may be empty.
void handleMidiMenuResult (MidiMap& map, int target, int result, const StatusCallback& status);
void handleMidiMenuForResult (MidiMap& map, const std::vector<int>& targets, int result, const StatusCallback& status);

// Where a menu opens: at the pointer on the screen (where the right-click was), in the scale of
// the anchor's window, which dismisses the menu when it goes away.
juce::PopupMenu::Options midiMenuOptions (juce::Component* anchor, juce::Point<int> pointer);

// Opens the menu at the pointer, in the anchor's look and feel, and returns at once.
void showMidiMenu (MidiMap& map, int target, juce::Component* anchor, StatusCallback status);
void showMidiMenuFor (MidiMap& map, std::vector<int> targets, juce::String title,
                      juce::Component* anchor, StatusCallback status);
} // namespace zelk::tornavel::ui
