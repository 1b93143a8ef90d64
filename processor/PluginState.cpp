#include "processor/ZelkTornavelProcessor.h"

void ZelkTornavelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto tree = apvts.copyState();
    tree.setProperty ("presetName", presetName, nullptr);
    tree.setProperty ("factory", factoryIndex, nullptr);
    tree.setProperty ("version", "0.5.0", nullptr);
    tree.setProperty ("soundName", soundName, nullptr);
    tree.setProperty ("sequenceName", sequenceName, nullptr);
    tree.appendChild (midiMap->toTree(), nullptr);

    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void ZelkTornavelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return;

    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    if (auto map = tree.getChildWithName ("MIDI_MAP"); map.isValid())
    {
        midiMap->load (map, true);
        tree.removeChild (map, nullptr);
    }

    if (tree.hasType ("ZELK_TORNAVEL"))
    {
        presetName = tree.getProperty ("presetName", "INIT").toString();
        factoryIndex = juce::jmax (0, (int) tree.getProperty ("factory", 0));
        soundName = tree.getProperty ("soundName").toString();
        sequenceName = tree.getProperty ("sequenceName").toString();
        apvts.replaceState (tree);
    }

    undoManager.clearUndoHistory();
}
