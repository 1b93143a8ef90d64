// The processor's window is made here, in the editor's folder: the processor itself never names
// the editor, so the window's code depends on the processor and not the other way round.
#include "editor/WindowAtoms.h"
#include "editor/ZelkTornavelEditor.h"
#include "processor/ZelkTornavelProcessor.h"

juce::AudioProcessorEditor* ZelkTornavelProcessor::createEditor()
{
    zelk::tornavel::editor::prepareWindowAtoms();
    return new ZelkTornavelEditor (*this);
}
