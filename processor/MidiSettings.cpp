/*
 * Writes the MIDI settings one atomic at a time, clamping channels first, so another thread may
 * read a mix of old and new values during a reset.
 */
#include "processor/MidiSettings.h"

#include <algorithm>

namespace zelk::tornavel
{
void MidiSettings::setChannel (int newChannel) noexcept { listeningChannel.store (std::clamp (newChannel, omni, 16)); }

void MidiSettings::setOutChannel (int newChannel) noexcept { outputChannel.store (std::clamp (newChannel, 1, 16)); }

void MidiSettings::reset() noexcept
{
    listeningChannel.store (omni);
    programChangePicks.store (true);
    thruOn.store (false);
    outputChannel.store (1);
}
} // namespace zelk::tornavel
