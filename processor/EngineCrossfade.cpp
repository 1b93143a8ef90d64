#include "processor/EngineCrossfade.h"

#include <algorithm>

namespace zelk::tornavel
{
void crossfadeEngines (juce::AudioBuffer<float>& engineAOutput, const juce::AudioBuffer<float>& engineBOutput,
                       int numChannels, int numSamples, float fromWeight, float toWeight) noexcept
{
    const int channels = std::min ({ numChannels, engineAOutput.getNumChannels(), engineBOutput.getNumChannels() });
    const int samples = std::min ({ numSamples, engineAOutput.getNumSamples(), engineBOutput.getNumSamples() });
    if (channels <= 0 || samples <= 0)
        return;

    // The last sample takes the target itself rather than a sum of steps, so the next block's
    // ramp starts exactly where this one ended.
    const float step = (toWeight - fromWeight) / static_cast<float> (std::max (numSamples, 1));
    const int ramped = samples == numSamples ? samples - 1 : samples;
    for (int ch = 0; ch < channels; ++ch)
    {
        auto* a = engineAOutput.getWritePointer (ch);
        const auto* b = engineBOutput.getReadPointer (ch);
        for (int i = 0; i < ramped; ++i)
        {
            const float w = fromWeight + static_cast<float> (i + 1) * step;
            a[i] += w * (b[i] - a[i]);
        }
        if (ramped < samples)
            a[ramped] += toWeight * (b[ramped] - a[ramped]);
    }
}
} // namespace zelk::tornavel
