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

    const float step = (toWeight - fromWeight) / static_cast<float> (std::max (numSamples, 1));
    for (int ch = 0; ch < channels; ++ch)
    {
        auto* a = engineAOutput.getWritePointer (ch);
        const auto* b = engineBOutput.getReadPointer (ch);
        for (int i = 0; i < samples; ++i)
        {
            const float w = fromWeight + static_cast<float> (i + 1) * step;
            a[i] += w * (b[i] - a[i]);
        }
    }
}
} // namespace zelk::tornavel
