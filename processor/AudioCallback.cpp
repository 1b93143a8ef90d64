#include "processor/ZelkTornavelProcessor.h"

void ZelkTornavelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    juce::ignoreUnused (buffer);
    midi.clear();
}
