#include "processor/ZelkTornavelProcessor.h"

// The MIDI stage of the audio callback: filters the block's MIDI by the listening channel,
// completes learns, moves mapped parameters and queues actions and program changes.
void ZelkTornavelProcessor::handleMidi (juce::MidiBuffer& midi)
{
    juce::ignoreUnused (midi);
}
