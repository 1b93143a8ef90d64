#include "processor/ZelkTornavelProcessor.h"

int ZelkTornavelProcessor::getNumPrograms() { return 1; }
int ZelkTornavelProcessor::getCurrentProgram() { return 0; }
void ZelkTornavelProcessor::setCurrentProgram (int) {}
const juce::String ZelkTornavelProcessor::getProgramName (int index) { return index == 0 ? "INIT" : juce::String(); }

void ZelkTornavelProcessor::timerCallback()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || ! mm->isThisTheMessageThread())
        return;
}
