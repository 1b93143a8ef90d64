#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zelk::tornavel
{
// Lays engine B's output over engine A's, in place in engine A's buffer: sample i of every
// channel becomes A + w (B - A), with w ramping linearly from `fromWeight` to `toWeight` over the
// block and reaching `toWeight` exactly at the last sample. Audio thread; no allocation.
void crossfadeEngines (juce::AudioBuffer<float>& engineAOutput, const juce::AudioBuffer<float>& engineBOutput,
                       int numChannels, int numSamples, float fromWeight, float toWeight) noexcept;
} // namespace zelk::tornavel
