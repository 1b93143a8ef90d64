// The two sound engines VAIVEN plays and their crossfade: engine A renders in place in the
// host's buffer, engine B (a fresh clone of A whenever it comes back) renders a copy of the input
// of its own, and B's output is laid over A's with a weight ramped from block to block. Owns the
// engines, the values each renders, B's input copy, the weight and whether B plays. Calls the
// engines and crossfadeEngines (EngineCrossfade.h).
// Threads: prepare runs where the host prepares (the audio thread rests); the values and every
// render belong to the audio thread; the readers serve engineDisplay (copyDisplay takes the
// engine's own display lock) and checks made while the audio thread rests.
#pragma once

#include "engine/SoundEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zelk::tornavel
{
class EnginePair
{
public:
    // Both engines at `sampleRate`, B's input copy sized for `numChannels` (at least 2) by
    // `maximumBlock` samples (at least 1); B rests and its weight starts at 0.
    void prepare (double sampleRate, int numChannels, int maximumBlock);

    //==============================================================================
    // The audio thread.

    // The kNumTableParams plain values engine A and engine B render with; the callback's stages
    // (the snapshot, VAIVEN, the LFOs) write them before each render.
    float* valuesOfA() noexcept { return valuesA; }
    float* valuesOfB() noexcept { return valuesB; }

    // Whether a block fits B's input copy: B sits out a block that does not.
    bool fitsEngineB (int numSamples, int numChannels) const noexcept
    {
        return numSamples <= dryCopy.getNumSamples() && numChannels <= dryCopy.getNumChannels();
    }

    // The block's start: with B needed, B comes back as a clone of A (its weight starting at
    // `targetWeight`) and takes its own copy of the input; without, B rests.
    void beginBlock (bool engineBNeeded, float targetWeight, const juce::AudioBuffer<float>& input,
                     int numChannels, int numSamples) noexcept;

    // Sub-block [start, start + n) of `buffer`'s first `channels` channels: A renders in place,
    // B (when needed) on its copy. Inline: it runs for every sub-block of the callback.
    void renderSubBlock (juce::AudioBuffer<float>& buffer, int channels, int start, int n,
                         const TransportInfo& info, bool engineBNeeded) noexcept
    {
        juce::AudioBuffer<float> viewA (buffer.getArrayOfWritePointers(), channels, start, n);
        first.render (valuesA, viewA, info);

        if (engineBNeeded)
        {
            juce::AudioBuffer<float> viewB (dryCopy.getArrayOfWritePointers(), channels, start, n);
            second.render (valuesB, viewB, info);
        }
    }

    // The block's end: B's output over A's in `buffer`, ramped from the last block's weight to
    // `targetWeight`, which the next block starts from.
    void endBlock (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float targetWeight) noexcept;

    //==============================================================================
    // Readers.

    const SoundEngine& engineA() const noexcept { return first; }
    const SoundEngine& engineB() const noexcept { return second; }
    const float* valuesOfA() const noexcept { return valuesA; }
    const float* valuesOfB() const noexcept { return valuesB; }
    // B's share at the end of the last block it played, 0..1, and whether it plays.
    float crossfadeWeight() const noexcept { return crossfade; }
    bool engineBActive() const noexcept { return secondActive; }
    // The size of B's input copy, as prepare made it.
    int preparedChannels() const noexcept { return dryCopy.getNumChannels(); }
    int preparedSamples() const noexcept { return dryCopy.getNumSamples(); }

private:
    SoundEngine first;
    SoundEngine second;
    juce::AudioBuffer<float> dryCopy;  // B's input, then its output
    float valuesA[kNumTableParams] {};
    float valuesB[kNumTableParams] {};
    float crossfade = 0.0f;            // B's weight at the end of the last block it played
    bool secondActive = false;
};
} // namespace zelk::tornavel
