#pragma once

// What every fuzz target shares: one processor for the whole run, set back to the same start
// before each input, and the checks of what the product promises about outside data.

#include "processor/ZelkTornavelProcessor.h"

#include <cstddef>
#include <cstdint>

namespace zelk::fuzz
{
// Reports a broken promise and stops the run (libFuzzer keeps the input as a crash).
[[noreturn]] void fail (const char* what);
inline void expect (bool ok, const char* what)
{
    if (! ok)
        fail (what);
}

// The processor, made on first use with HOME in a temporary folder (the user's files, the MIDI
// map and the pad templates land there) and prepared for 48 kHz, 64-sample blocks.
ZelkTornavelProcessor& processor();

// Back to the start: a factory preset with a stored shore, a MIDI link, MIDI settings that
// are not the defaults, and one undo step that a refused input must leave in place.
ZelkTornavelProcessor& startInput();
void startInput (ZelkTornavelProcessor& p);

// Prepared as processor() is (a processor a target makes itself).
void prepare (ZelkTornavelProcessor& p);

juce::MemoryBlock stateOf (ZelkTornavelProcessor& p);

// Nothing changed since `before` (a stateOf), and the start's undo step is still there.
void expectUnchanged (ZelkTornavelProcessor& p, const juce::MemoryBlock& before, const char* what);

// Every parameter finite and inside its range, every stored shore and the audio thread's
// lanes finite; then a few short blocks (with `midi` in the first) come out finite.
void expectSound (ZelkTornavelProcessor& p, const juce::MidiBuffer& midi = {});

// The processor's state, saved and loaded again, saves the same (with ZELK_FUZZ_DUMP=<folder>
// in the environment, a difference leaves the two blocks there as "first" and "second").
void expectStateRoundTrip (ZelkTornavelProcessor& p);
void dumpBlocks (const juce::MemoryBlock& first, const juce::MemoryBlock& second);

// The tree of a file's bytes as the outside-XML reader reads it: what a reader may accept at most.
juce::ValueTree treeOfFile (const juce::File& file);

// The tree of a state block, read as the processor reads it.
juce::ValueTree treeOfBlock (const void* data, std::size_t size);

// Seeds: the state blocks of a few factory presets with shores, links and MIDI settings.
std::vector<juce::MemoryBlock> sampleStates();
void writeSeed (const char* folder, const juce::String& name, const void* data, std::size_t size);
inline void writeSeed (const char* folder, const juce::String& name, const juce::MemoryBlock& block)
{
    writeSeed (folder, name, block.getData(), block.getSize());
}
} // namespace zelk::fuzz
