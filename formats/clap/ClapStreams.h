#pragma once

#include "formats/clap/ClapAbi.h"

#include <juce_core/juce_core.h>

namespace zelk::tornavel::clap
{
// The host's state streams. Either side may move fewer bytes than asked; both loops keep going
// until everything moved, the stream ends, or the stream reports an error.

// False on a write error or a stream that stops accepting bytes.
bool writeAll (const clap_ostream_t& stream, const void* data, size_t size);

// Reads until the stream ends. False on a read error or when the data would exceed `limit`.
bool readAll (const clap_istream_t& stream, juce::MemoryBlock& destination, size_t limit);
} // namespace zelk::tornavel::clap
