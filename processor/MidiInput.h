#pragma once

#include <juce_core/juce_core.h>

namespace zelk::tornavel
{
// The listening filter of the MIDI stage, by an event's first byte: channel voice events pass
// on the listening channel (1..16; 0 = OMNI passes every channel), program changes only while
// they pick presets; everything that is not a channel voice event (system messages) passes.
bool passesMidiFilter (juce::uint8 status, int listeningChannel, bool programChangePicksPresets) noexcept;
} // namespace zelk::tornavel
