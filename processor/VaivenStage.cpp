#include "processor/ZelkTornavelProcessor.h"

#include "engine/ParamValues.h"

#include <algorithm>

using namespace zelk::tornavel;

namespace
{
constexpr int kVaivenOn = idx::vaivenFirst;          // VAIVÉN
constexpr int kVaivenPosition = idx::vaivenFirst + 1; // VAIVÉN POSITION
constexpr int kPadX = idx::vaivenFirst + 9;           // PAD X
constexpr int kPadY = idx::vaivenFirst + 10;          // PAD Y
} // namespace

// The VAIVEN stage of the audio callback: decides the values each engine renders and engine
// B's share at the end of the block (audio thread).
ZelkTornavelProcessor::VaivenOutcome ZelkTornavelProcessor::runVaivenStage (int numSamples, int numChannels,
                                                                            const BlockTransport& transport)
{
    juce::ignoreUnused (numSamples, numChannels, transport);
    VaivenOutcome outcome;

    if (! isOn (blockValues[kVaivenOn]))
    {
        // Off, the ferry and the puck follow their knobs, so turning VAIVEN on starts from there.
        ferryPosition = std::clamp (blockValues[kVaivenPosition], 0.0f, 1.0f);
        shownFerry.store (ferryPosition, std::memory_order_relaxed);
        puckPosition[0] = std::clamp (blockValues[kPadX], 0.0f, 1.0f);
        puckPosition[1] = std::clamp (blockValues[kPadY], 0.0f, 1.0f);
        shownPuck[0].store (puckPosition[0], std::memory_order_relaxed);
        shownPuck[1].store (puckPosition[1], std::memory_order_relaxed);
        return outcome;
    }

    // Pick up newly published shores; a busy lock keeps the copy we have.
    if (shoresLock.tryEnter())
    {
        if (audioLanes.version != publishedLanes.version)
        {
            for (size_t lane = 1; lane < audioLanes.lanes.size(); ++lane)
            {
                audioLanes.present[lane] = publishedLanes.present[lane];
                if (publishedLanes.present[lane]
                    && publishedLanes.lanes[lane].size() == audioLanes.lanes[lane].size())
                    std::copy (publishedLanes.lanes[lane].begin(), publishedLanes.lanes[lane].end(),
                               audioLanes.lanes[lane].begin());
            }
            audioLanes.version = publishedLanes.version;
        }
        shoresLock.exit();
    }

    // Every missing shore sounds as the knobs, so without stored shores both engines would
    // render the same values: engine A alone says it all.
    std::copy (std::begin (blockValues), std::end (blockValues), std::begin (valuesB));
    return outcome;
}
