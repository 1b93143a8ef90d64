/*
 * Builds the MIDI links menu from the learned map and the MIDI settings, and carries out the id
 * chosen from it. Menus::showMidiLinks calls the builder, shows the menu, then hands the result to
 * the handler and puts the returned text on the status line. Builder and handler share nothing but
 * the ids, so the two must change together. The two functions at the end hold hooks that the
 * standalone program fills in.
 */
#include "editor/MidiLinksMenu.h"

#include "processor/Programs.h"

namespace zelk::tornavel::editor
{
namespace
{
juce::String channelText (int channel) { return channel == 0 ? juce::String ("OMNI") : juce::String (channel); }
} // namespace

juce::PopupMenu buildMidiLinksMenu (const MidiMap& map, int channel, bool programChangePicksPresets, bool standalone)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Right-click any knob, switch or fader > MIDI LEARN");

    int count = 0;
    for (int s = 0; s < MidiMap::kNumSlots; ++s)
    {
        // A slot is numbered (channel - 1) * 128 + controller, and holds the parameter's index
        // plus one, so that 0 can mean unlinked. Slot 330 therefore reads as CC 74 on channel 3,
        // and a value of 6 names parameter 5.
        const int value = map.links[(size_t) s].load();
        if (value == 0)
            continue;
        if (count < kListedLinks)
            menu.addItem (-1, "CC " + juce::String (s % 128) + "  ch " + juce::String (s / 128 + 1) + "   >   "
                                  + parameterDisplayName (value - 1), false);
        // Counting goes on past the listing limit: with 50 links, 48 are listed and the line below
        // says "... and 2 more". The same count enables the forget item.
        ++count;
    }
    if (count > kListedLinks)
        menu.addItem (-1, "... and " + juce::String (count - kListedLinks) + " more", false);
    if (count == 0)
        menu.addItem (-1, "Nothing learned yet", false);

    menu.addSeparator();
    menu.addItem (-1, "PROGRAM CHANGE picks a factory preset", false);
    if (map.isLearning())
        menu.addItem (MidiLinksIds::cancelLearn, "CANCEL MIDI LEARN");
    menu.addItem (MidiLinksIds::forgetAll, "Forget all MIDI learn", count > 0);

    menu.addSeparator();
    menu.addSectionHeader ("MIDI SETTINGS  (kept with the project)");
    juce::PopupMenu channels;
    channels.addItem (MidiLinksIds::omni, "OMNI  (every channel)", true, channel == 0);
    for (int n = 1; n <= 16; ++n)
        channels.addItem (MidiLinksIds::omni + n, "CHANNEL " + juce::String (n), true, channel == n);
    menu.addSubMenu ("LISTENS ON:  " + channelText (channel), channels);
    menu.addItem (MidiLinksIds::programChange, "PROGRAM CHANGE PICKS PRESETS", true, programChangePicksPresets);
    if (standalone)
        menu.addItem (MidiLinksIds::ports, "PORTS ...  (the standalone's audio and MIDI devices)");
    else
        menu.addItem (MidiLinksIds::hostPorts, "PORTS: the host's (in a DAW or PELDRAN, the host routes MIDI)", false);
    return menu;
}

juce::String handleMidiLinksResult (MidiSetup& midi, int result, const std::function<void()>& openPorts)
{
    // The text is built from the settings as they stand when it is called, so it must be called
    // after the change to show the new state.
    auto settingsReport = [&midi] {
        return "MIDI  |  CHANNEL " + channelText (midi.midiSettings().channel()) + "  |  PROGRAM CHANGE "
               + (midi.midiSettings().programChangePicksPresets() ? "ON" : "OFF");
    };

    if (result == MidiLinksIds::forgetAll)
    {
        midi.midiLinks().forgetAll(); // a map that cannot be written keeps the change in memory
        return "MIDI LEARN  |  ALL LINKS FORGOTTEN";
    }
    if (result == MidiLinksIds::cancelLearn)
    {
        midi.cancelMidiLearn();
        return "MIDI LEARN  |  CANCELLED";
    }
    // Channel ids run from 1000 for OMNI to 1016, so 1005 sets channel 5 and 1000 sets channel 0.
    // New ids must stay out of this range.
    if (result >= MidiLinksIds::omni && result <= MidiLinksIds::omni + 16)
    {
        midi.midiSettings().setChannel (result - MidiLinksIds::omni);
        return settingsReport();
    }
    if (result == MidiLinksIds::programChange)
    {
        midi.midiSettings().setProgramChangePicksPresets (! midi.midiSettings().programChangePicksPresets());
        return settingsReport();
    }
    if (result == MidiLinksIds::ports && openPorts)
    {
        openPorts();
        return "MIDI  |  PORTS";
    }
    return {};
}

std::function<void()>& standaloneDeviceSettings()
{
    // The function is returned by reference, so the standalone program sets it by assigning to the
    // result. Being a local static, it exists from the first call on, whichever side calls first.
    static std::function<void()> open;
    return open;
}

std::function<bool()>& standaloneInputMuted()
{
    static std::function<bool()> muted;
    return muted;
}
} // namespace zelk::tornavel::editor
