/*
 * Each block passes through beginBlock, the sub-block renders and endBlock, in that order. The
 * renders turn dryCopy from B's input into B's output, which endBlock then blends in.
 */
#include "processor/EnginePair.h"

#include "processor/EngineCrossfade.h"

namespace zelk::tornavel
{
void EnginePair::prepare (double sampleRate, int numChannels, int maximumBlock)
{
    first.reset (sampleRate);
    second.reset (sampleRate);

    dryCopy.setSize (juce::jmax (2, numChannels), juce::jmax (1, maximumBlock), false, true, false);

    secondActive = false;
    crossfade = 0.0f;
}

void EnginePair::beginBlock (bool engineBNeeded, float targetWeight, const juce::AudioBuffer<float>& input,
                             int numChannels, int numSamples) noexcept
{
    if (engineBNeeded)
    {
        if (! secondActive)
        {
            second = first;
            // Start and target now match, so a returning B plays without a ramp: target 0.3 gives
            // 0.3 from the first sample.
            crossfade = targetWeight;
            secondActive = true;
        }
        // Copied before A renders, because A overwrites the input in place.
        for (int ch = 0; ch < numChannels; ++ch)
            dryCopy.copyFrom (ch, 0, input, ch, 0, numSamples);
    }
    else
    {
        secondActive = false;
    }
}

void EnginePair::endBlock (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float targetWeight) noexcept
{
    crossfadeEngines (buffer, dryCopy, numChannels, numSamples, crossfade, targetWeight);
    crossfade = targetWeight;
}
} // namespace zelk::tornavel
