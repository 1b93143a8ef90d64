#include "processor/MidiMap.h"

namespace zelk::tornavel
{
MidiMap::MidiMap (std::vector<juce::RangedAudioParameter*> parameterList, juce::String folder)
    : params (std::move (parameterList)), folderName (std::move (folder))
{
}

juce::File MidiMap::file() const
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
        .getChildFile ("Ombrix")
        .getChildFile (folderName)
        .getChildFile ("MIDI Map.xml");
}

juce::ValueTree MidiMap::toTree() const
{
    juce::ValueTree tree ("MIDI_MAP");
    for (int slot = 0; slot < kNumSlots; ++slot)
    {
        const int link = links[(size_t) slot].load();
        if (link == 0)
            continue;

        const int target = link - 1;
        juce::ValueTree child ("LINK");
        child.setProperty ("channel", slot / 128 + 1, nullptr);
        child.setProperty ("cc", slot % 128, nullptr);
        if (target >= kActionBase)
            child.setProperty ("action", target - kActionBase, nullptr);
        else if (target >= 0 && target < (int) params.size() && params[(size_t) target] != nullptr)
            child.setProperty ("param", params[(size_t) target]->getParameterID(), nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

void MidiMap::load (const juce::ValueTree& tree, bool shouldSave)
{
    if (! tree.isValid() || ! tree.hasType ("MIDI_MAP"))
        return;

    for (auto& link : links)
        link.store (0);

    for (const auto& child : tree)
    {
        const int channel = child.getProperty ("channel", 1);
        const int cc = child.getProperty ("cc", 0);
        int target = -1;

        if (child.hasProperty ("action"))
        {
            const int action = child.getProperty ("action");
            if (action >= 0 && action <= 4)
                target = kActionBase + action;
        }
        else
        {
            const auto id = child.getProperty ("param").toString();
            for (size_t i = 0; i < params.size(); ++i)
                if (params[i] != nullptr && params[i]->getParameterID() == id)
                {
                    target = (int) i;
                    break;
                }
        }

        if (target >= 0)
        {
            const int slot = (juce::jlimit (1, 16, channel) - 1) * 128 + juce::jlimit (0, 127, cc);
            links[(size_t) slot].store (target + 1);
        }
    }

    if (shouldSave)
        save();
}

bool MidiMap::save() const
{
    const auto target = file();
    if (! target.getParentDirectory().createDirectory())
        return false;

    if (auto xml = toTree().createXml())
        return xml->writeTo (target);
    return false;
}
} // namespace zelk::tornavel
