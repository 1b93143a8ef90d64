// The MIDI map file, "MIDI Map.xml", shared by every instance of the user: read as a new
// instance reads it, then its links answer controllers and are written back.
#include "../FuzzRig.h"
#include "../FuzzTarget.h"

#include "processor/MidiMap.h"

using namespace zelk::fuzz;
using zelk::tornavel::MidiMap;

namespace
{
// Every linked controller at its two ends and its middle, and a program change.
juce::MidiBuffer movesOf (const std::vector<MidiMap::Link>& links)
{
    juce::MidiBuffer midi;
    int at = 0;
    for (const auto& link : links)
        for (const int value : { 0, 127, 64 })
            midi.addEvent (juce::MidiMessage::controllerEvent (link.channel, link.controller, value), (at++) % 64);
    midi.addEvent (juce::MidiMessage::programChange (1, 7), 63);
    return midi;
}
} // namespace

ZELK_FUZZ_TARGET (midi_map_file)
{
    auto& p = startInput();
    auto& map = p.midiLinks();
    const auto file = map.file();
    expect (file.getParentDirectory().createDirectory() && file.replaceWithData (data, size), "the input file is written");

    const auto before = map.listLinks();
    const auto tree = treeOfFile (file);
    map.readFile();
    const auto links = map.listLinks();
    if (! tree.isValid() || ! tree.hasType ("MIDI_MAP"))
        expect (links == before, "a map file the reader refuses changes no link");

    for (const auto& link : links)
        expect (map.isValidTarget (link.target), "every loaded link names a parameter or one of the five actions");

    // Written back and read again, the same links.
    expect (map.save(), "the map file is written");
    map.readFile();
    expect (map.listLinks() == links, "a saved map file reads back the same links");

    // The links answer their controllers on the audio thread; the actions they raise run on
    // the processor's timer.
    expectSound (p, movesOf (links));
    p.timerCallback();
    expectSound (p);
    expectStateRoundTrip (p);
}

ZELK_FUZZ_SEEDS (midi_map_file)
{
    auto& p = startInput();
    auto& map = p.midiLinks();
    const auto seeds = juce::File (folder);
    const int numTargets = (int) map.params.size();
    for (int n = 0; n < 5; ++n)
    {
        juce::ValueTree tree ("MIDI_MAP");
        for (int i = 0; i < 4 + 6 * n; ++i)
        {
            juce::ValueTree link ("LINK", { { "channel", 1 + (i * 5 + n) % 16 }, { "cc", (i * 37 + n * 11) % 128 } });
            if (i % 5 == 4)
                link.setProperty ("action", (i + n) % zelk::tornavel::kNumMidiActions, nullptr);
            else
                link.setProperty ("param", map.params[(size_t) ((i * 53 + n * 17) % numTargets)]->getParameterID(), nullptr);
            tree.appendChild (link, nullptr);
        }
        map.load (tree, true);
        map.file().copyFileTo (seeds.getChildFile ("map-" + juce::String (n) + ".xml"));
    }
}
