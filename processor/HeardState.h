// What the audio thread publishes for the window at the end of its blocks: the plain value each
// table parameter had in the last sub-block (after VAIVEN, the pad and the LFOs), the three LFO
// outputs, when the last block ended, whether sound came in at the input, and where the VAIVEN
// ferry and the pad's puck were. Owns those atomics and calls nothing but the millisecond clock.
// The audio thread writes them (a test stands in for it through the same writers); any thread
// reads them. Every access is one atomic load or store: nothing waits, nothing allocates.
#pragma once

#include "params/ParamIndices.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace zelk::tornavel
{
class HeardState
{
public:
    static constexpr int numLfos = 3;

    HeardState() noexcept;

    //==============================================================================
    // Readers (any thread).

    // The plain value parameter `index` (below kNumTableParams) had in the last block.
    float value (int index) const noexcept { return values[index].load (std::memory_order_relaxed); }
    // LFO k's (0..2) output in the last block, -1..1.
    float lfo (int k) const noexcept { return lfoOutputs[juce::jlimit (0, numLfos - 1, k)].load (std::memory_order_relaxed); }
    // juce::Time::getMillisecondCounter at the end of the last block; 0 before the first.
    juce::uint32 stamp() const noexcept { return blockStamp.load(); }
    // Whether an input sample's magnitude ever exceeded the hearing level.
    bool inputIsHeard() const noexcept { return inputHeard.load(); }
    // Where the ferry (0 at A, 1 at the route's last shore) and the puck (x, y: 0..1) were.
    float ferry() const noexcept { return shownFerry.load(); }
    float puck (int axis) const noexcept { return shownPuck[axis == 0 ? 0 : 1].load(); }

    //==============================================================================
    // Writers (the audio thread, or a test standing in for it).

    // What a block used: `blockValues` holds kNumTableParams plain values.
    void publishValues (const float* blockValues) noexcept
    {
        for (int i = 0; i < kNumTableParams; ++i)
            values[i].store (blockValues[i], std::memory_order_relaxed);
    }
    void setValue (int index, float plain) noexcept { values[index].store (plain, std::memory_order_relaxed); }
    // The end of a block, now, or at the given millisecond count.
    void stampNow() noexcept { blockStamp.store (juce::Time::getMillisecondCounter()); }
    void setStamp (juce::uint32 milliseconds) noexcept { blockStamp.store (milliseconds); }
    void setLfo (int k, float output) noexcept { lfoOutputs[k].store (output, std::memory_order_relaxed); }
    // Once set, the input stays heard (the standalone's hint needs it only once).
    void markInputHeard() noexcept { inputHeard.store (true, std::memory_order_relaxed); }
    bool inputHeardYet() const noexcept { return inputHeard.load (std::memory_order_relaxed); }
    void setFerry (float position) noexcept { shownFerry.store (position, std::memory_order_relaxed); }
    void setPuck (int axis, float position) noexcept { shownPuck[axis == 0 ? 0 : 1].store (position, std::memory_order_relaxed); }

private:
    std::atomic<float> values[kNumTableParams];
    std::atomic<float> lfoOutputs[numLfos];
    std::atomic<juce::uint32> blockStamp { 0 };
    std::atomic<bool> inputHeard { false };
    std::atomic<float> shownFerry { 0.0f };
    std::atomic<float> shownPuck[2];

    JUCE_DECLARE_NON_COPYABLE (HeardState)
};
} // namespace zelk::tornavel
