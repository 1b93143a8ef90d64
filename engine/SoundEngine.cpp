#include "engine/SoundEngine.h"

namespace zelk::tornavel
{
void SoundEngine::reset (double sampleRate)
{
    state = State {};
    state.sampleRate = sampleRate > 0.0 ? sampleRate : 48000.0;
}

void SoundEngine::render (const float*, juce::AudioBuffer<float>&, const TransportInfo&)
{
}
} // namespace zelk::tornavel
