/*
 * Builds the MIDI menus for one target or a list of targets, opens them without blocking and
 * carries out the chosen item on the map. A show function builds the menu from the links the map
 * holds at that moment; the result id comes back later and goes to the matching handler, which
 * changes the map and reports through the status callback. Builders and handlers share nothing but
 * the numbering of MidiMenuIds, so both sides must change together. The map is held by reference
 * while a menu is open and must outlive it.
 */
#include "ui/widgets/MidiLearnMenus.h"

#include "processor/Programs.h"

namespace zelk::tornavel::ui
{
namespace
{
const juce::String kLearnHint ("  -  then move a knob or fader on your controller");

juce::String linkText (const MidiMap::Link& link)
{
    return "  (CC " + juce::String (link.controller) + ", channel " + juce::String (link.channel) + ")";
}

void report (const StatusCallback& status, const juce::String& text)
{
    if (status)
        status (text);
}

void learn (MidiMap& map, int target, const StatusCallback& status)
{
    // Replaces any learn that was waiting; the audio thread makes the link, the processor's
    // timer saves the map and reports it.
    map.startLearn (target);
    // Reads the target back, so the prompt appears only when the map really holds this target as
    // the one waiting.
    if (map.waitingTarget() == target)
        report (status, "MIDI LEARN  |  " + parameterDisplayName (target) + "  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");
}

void forget (MidiMap& map, int target, const StatusCallback& status)
{
    map.forget (target);
    report (status, "MIDI  |  " + parameterDisplayName (target) + "  |  FORGOTTEN");
}

void cancel (MidiMap& map, const StatusCallback& status)
{
    map.cancelLearn();
    report (status, "MIDI LEARN  |  CANCELLED");
}

// The menu follows the anchor's look and feel and opens at the pointer.
void show (juce::PopupMenu menu, juce::Component* anchor, std::function<void (int)> handler)
{
    if (anchor != nullptr)
        menu.setLookAndFeel (&anchor->getLookAndFeel());
    const auto options = midiMenuOptions (anchor, juce::Desktop::getMousePosition());
    juce::Component::SafePointer<juce::Component> alive (anchor);
    // A null pointer in the callback could mean a deleted anchor or none given at all; this flag
    // tells the two apart, so a menu without an anchor still delivers its result.
    const bool anchored = anchor != nullptr;
    menu.showMenuAsync (options, [alive, anchored, handler = std::move (handler)] (int result)
    {
        // A menu whose anchor went away was dismissed with it.
        if (result == 0 || (anchored && alive == nullptr))
            return;
        handler (result);
    });
}
} // namespace

juce::PopupMenu::Options midiMenuOptions (juce::Component* anchor, juce::Point<int> pointer)
{
    // An empty area is a point: JUCE puts a corner of the menu there, where a whole component
    // would have the menu open beside it (below the pad panel, 300 px from the click).
    const auto atPointer = juce::Rectangle<int>().withPosition (pointer);
    return juce::PopupMenu::Options().withTargetComponent (anchor).withTargetScreenArea (atPointer);
}

std::optional<MidiMap::Link> firstLinkOf (const MidiMap& map, int target)
{
    // A link is stored as target + 1, so target 0 is matched by a stored 1. Slots run through 128
    // controllers per channel: slot 135 is channel 135 / 128 + 1 = 2, controller 135 % 128 = 7.
    for (int slot = 0; slot < MidiMap::kNumSlots; ++slot)
        if (map.links[(size_t) slot].load() == target + 1)
            return MidiMap::Link { slot / 128 + 1, slot % 128, target };
    return std::nullopt;
}

juce::PopupMenu buildMidiMenu (const MidiMap& map, int target)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (parameterDisplayName (target) + "  |  MIDI");
    menu.addItem (MidiMenuIds::learn, "MIDI LEARN" + kLearnHint);
    if (const auto link = firstLinkOf (map, target))
        menu.addItem (MidiMenuIds::forget, "FORGET MIDI" + linkText (*link));
    if (map.isLearning())
        menu.addItem (MidiMenuIds::cancel, "CANCEL MIDI LEARN");
    return menu;
}

juce::PopupMenu buildMidiMenuFor (const MidiMap& map, const std::vector<int>& targets, const juce::String& title)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (title + "  |  MIDI");
    for (size_t i = 0; i < targets.size(); ++i)
    {
        // The ids carry positions, not targets: i = 2 gives 104 to learn and 105 to forget. The
        // handler must therefore get the same list in the same order.
        const int id = MidiMenuIds::groupFirst + 2 * (int) i;
        const auto name = parameterDisplayName (targets[i]);
        menu.addItem (id, "MIDI LEARN " + name + kLearnHint);
        if (const auto link = firstLinkOf (map, targets[i]))
            menu.addItem (id + 1, "FORGET MIDI " + name + linkText (*link));
    }
    if (map.isLearning())
        menu.addItem (MidiMenuIds::cancel, "CANCEL MIDI LEARN");
    return menu;
}

void handleMidiMenuResult (MidiMap& map, int target, int result, const StatusCallback& status)
{
    switch (result)
    {
        case MidiMenuIds::learn: learn (map, target, status); break;
        case MidiMenuIds::forget: forget (map, target, status); break;
        case MidiMenuIds::cancel: cancel (map, status); break;
        default: break;
    }
}

void handleMidiMenuForResult (MidiMap& map, const std::vector<int>& targets, int result, const StatusCallback& status)
{
    if (result == MidiMenuIds::cancel)
    {
        cancel (map, status);
        return;
    }
    // Must come before the division, which rounds towards zero: an id of 99 would give -1 / 2 = 0
    // and act on the first target.
    if (result < MidiMenuIds::groupFirst)
        return;
    const size_t index = (size_t) ((result - MidiMenuIds::groupFirst) / 2);
    if (index >= targets.size())
        return;
    // An even offset learns and an odd one forgets: 105 has offset 5, so it forgets the link of
    // index 2.
    if ((result - MidiMenuIds::groupFirst) % 2 == 0)
        learn (map, targets[index], status);
    else
        forget (map, targets[index], status);
}

void showMidiMenu (MidiMap& map, int target, juce::Component* anchor, StatusCallback status)
{
    show (buildMidiMenu (map, target), anchor, [&map, target, status = std::move (status)] (int result)
    {
        handleMidiMenuResult (map, target, result, status);
    });
}

void showMidiMenuFor (MidiMap& map, std::vector<int> targets, juce::String title,
                      juce::Component* anchor, StatusCallback status)
{
    // Built in a statement of its own, because the capture below moves the list away and the order
    // in which call arguments are evaluated is not fixed.
    auto menu = buildMidiMenuFor (map, targets, title);
    show (std::move (menu), anchor, [&map, targets = std::move (targets), status = std::move (status)] (int result)
    {
        handleMidiMenuForResult (map, targets, result, status);
    });
}
} // namespace zelk::tornavel::ui
