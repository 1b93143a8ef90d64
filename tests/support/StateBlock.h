#pragma once

// A host's state block around a text of our choosing: "VC2!", the text's length (32 bits,
// little-endian), the text and a zero, as JUCE keeps XML in a memory block.

#include <juce_core/juce_core.h>

#include <string>

namespace zelk::test
{
inline juce::MemoryBlock stateBlockOf (const std::string& text)
{
    juce::MemoryBlock block;
    block.append ("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.size());
    block.append (&length, 4);
    block.append (text.data(), text.size());
    block.append ("", 1);
    return block;
}
} // namespace zelk::test
