#pragma once

// The hostile inputs of the XML readers (tests/fuzz/hostile_inputs.py writes them into the fuzz
// corpora as "hostile-*"): each reader's own, in name order, as bytes with their names.

#include <juce_core/juce_core.h>

#include <string>
#include <utility>
#include <vector>

namespace zelk::test
{
// target: a fuzz target's corpus folder ("state_block", "user_file", "midi_map_file", ...).
inline std::vector<std::pair<std::string, juce::MemoryBlock>> hostileInputs (const char* target)
{
    std::vector<std::pair<std::string, juce::MemoryBlock>> inputs;
    const juce::File folder (juce::String (ZELK_FUZZ_CORPUS_DIR) + "/" + target);
    auto files = folder.findChildFiles (juce::File::findFiles, false, "hostile-*");
    files.sort();
    for (const auto& file : files)
    {
        juce::MemoryBlock bytes;
        if (file.loadFileAsData (bytes))
            inputs.emplace_back (file.getFileName().toStdString(), std::move (bytes));
    }
    return inputs;
}
} // namespace zelk::test
