// The plug-in state block as a host hands it back: setStateInformation with the bytes of a
// session file.
#include "../FuzzRig.h"
#include "../FuzzTarget.h"

#include <limits>

using namespace zelk::fuzz;

ZELK_FUZZ_TARGET (state_block)
{
    auto& p = startInput();
    const auto before = stateOf (p);

    p.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));

    // What the reader refuses changes nothing.
    if (! treeOfBlock (data, size).isValid())
        expectUnchanged (p, before, "a block the reader can't read changes nothing");

    expectStateRoundTrip (p);
    expectSound (p);
}

ZELK_FUZZ_SEEDS (state_block)
{
    int n = 0;
    for (const auto& state : sampleStates())
        writeSeed (folder, "state-" + juce::String (n++), state);
}
