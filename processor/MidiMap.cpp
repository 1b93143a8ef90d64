#include "processor/MidiMap.h"
#include "model/NumberText.h"
#include "model/OutsideXml.h"

namespace zelk::tornavel
{
MidiMap::MidiMap (std::vector<juce::RangedAudioParameter*> parameterList, juce::String folder)
    : params (std::move (parameterList)), folderName (std::move (folder))
{
    for (auto& link : links)
        link.store (0);
}

bool MidiMap::isValidTarget (int target) const noexcept
{
    if (target >= firstMidiAction)
        return target - firstMidiAction < kNumMidiActions;

    return target >= 0 && target < (int) params.size() && params[(size_t) target] != nullptr;
}

juce::File MidiMap::file() const
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
        .getChildFile ("Ombrix")
        .getChildFile (folderName)
        .getChildFile ("MIDI Map.xml");
}

std::vector<MidiMap::Link> MidiMap::listLinks() const
{
    std::vector<Link> result;
    for (int slot = 0; slot < kNumSlots; ++slot)
        if (const int link = links[(size_t) slot].load(); link != 0)
            result.push_back ({ slot / 128 + 1, slot % 128, link - 1 });
    return result;
}

juce::ValueTree MidiMap::toTree() const
{
    juce::ValueTree tree ("MIDI_MAP");
    for (const auto& link : listLinks())
    {
        // A link that names nothing would be skipped by load: it is not written at all.
        if (! isValidTarget (link.target))
            continue;

        juce::ValueTree child ("LINK");
        child.setProperty ("channel", link.channel, nullptr);
        child.setProperty ("cc", link.controller, nullptr);
        if (link.target >= firstMidiAction)
            child.setProperty ("action", link.target - firstMidiAction, nullptr);
        else
            child.setProperty ("param", params[(size_t) link.target]->getParameterID(), nullptr);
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
        const int channel = intOf (child.getProperty ("channel"), 1, 1, 16);
        const int controller = intOf (child.getProperty ("cc"), 0, 0, 127);
        int target = -1;

        if (child.hasProperty ("action"))
        {
            // Only the five actions: any other number would sit in the map as a dead link.
            const int action = intOf (child.getProperty ("action"), -1, -1, kNumMidiActions);
            if (action >= 0 && action < kNumMidiActions)
                target = firstMidiAction + action;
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
            links[(size_t) slotOf (juce::jlimit (1, 16, channel), juce::jlimit (0, 127, controller))].store (target + 1);
    }

    if (shouldSave)
        save();
}

void MidiMap::readFile()
{
    // A file the reader refuses loads nothing: the links stay as they are, and the file is
    // left for the musician to look at.
    load (readXmlFile (file()), false);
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

void MidiMap::startLearn (int target) noexcept
{
    if (isValidTarget (target))
        learnTarget.store (target);
}

void MidiMap::forget (int target)
{
    // One exchange a slot: a link the audio thread learns into a slot meanwhile survives.
    for (auto& link : links)
    {
        int expected = target + 1;
        link.compare_exchange_strong (expected, 0);
    }
    save();
}

void MidiMap::forgetAll()
{
    for (auto& link : links)
        link.store (0);
    save();
}

bool MidiMap::completeLearn (int slot) noexcept
{
    // Claim the learn first, so that a learn completes exactly once even while the editor
    // starts or cancels one at the same moment.
    int target = learnTarget.load();
    while (target >= 0 && ! learnTarget.compare_exchange_weak (target, -1))
    {
    }

    if (target < 0)
        return false;

    // A learn leaves exactly one slot linked to its target.
    for (auto& link : links)
        if (link.load() == target + 1)
            link.store (0);

    links[(size_t) slot].store (target + 1);
    learnedKey.store (slot + 1);
    return true;
}
} // namespace zelk::tornavel
