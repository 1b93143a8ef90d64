/*
 * Saves and loads the processor's state as a host does and checks what comes back. Blocks come
 * either from a processor that was set up and saved, or from handwritten XML wrapped in the same
 * binary layout; they are loaded into a processor whose parameters, preset identity, MIDI
 * settings, links, shores and undo history are then read. Most values are moved off their defaults
 * before a load, so that a part kept, replaced or reset can be told apart. Loading links also
 * writes the map file on disk, which outlives a processor, so the test that checks this file
 * deletes it before and after.
 */
#include "factory/FactoryPresets.h"
#include "processor/ZelkTornavelProcessor.h"

#include <gtest/gtest.h>

using namespace zelk::tornavel;

namespace
{
juce::MemoryBlock saveState (ZelkTornavelProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void loadState (ZelkTornavelProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// A block in the host's layout around the given XML text.
juce::MemoryBlock blockOf (const juce::String& xmlText)
{
    auto xml = juce::parseXML (xmlText);
    juce::MemoryBlock block;
    // Text that does not parse leaves the block empty. Otherwise JUCE writes the magic, the
    // length, the text and a closing zero.
    if (xml != nullptr)
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

void setPlain (ZelkTornavelProcessor& p, int index, float value)
{
    // The host call takes a normalised value, so the plain one is converted first. The trip there
    // and back can round, which is why many checks on plain values allow a small tolerance.
    p.parameter (index).setValueNotifyingHost (p.parameter (index).convertTo0to1 (value));
}

// A control of the window sets it: one gesture, one undo step.
void userSetsPlain (ZelkTornavelProcessor& p, int index, float value)
{
    // The gesture around the change is what makes it an undo step; the tests that need canUndo()
    // to be true before a load use this helper for it.
    p.parameter (index).beginChangeGesture();
    setPlain (p, index, value);
    p.parameter (index).endChangeGesture();
}

float plain (ZelkTornavelProcessor& p, int index)
{
    return p.rawValue (index);
}

juce::File mapFile()
{
    // The path is spelled out instead of asked of the map, so moving the file would make the map
    // test fail.
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile ("Ombrix/ZELK TORNAVEL/MIDI Map.xml");
}

juce::ValueTree stateTree (const juce::MemoryBlock& block)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    // An unreadable block gives an invalid tree, whose properties are void and whose children are
    // invalid, so the checks fail without a crash.
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}
} // namespace

TEST (PluginState, BlockLayoutAndDefaultChildren)
{
    ZelkTornavelProcessor p;
    const auto block = saveState (p);
    // Nine bytes are the frame alone: four of magic, four of length and the closing zero. The
    // assertion guards the raw reads below.
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    // The length counts the text without the frame: a block of 1009 bytes must say 1000.
    EXPECT_EQ (length, block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    const juce::String text (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (bytes + 8)), (size_t) length);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ZELK_TORNAVEL"));
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto tree = stateTree (block);
    EXPECT_EQ (tree.getProperty ("presetName").toString(), "INIT");
    EXPECT_EQ ((int) tree.getProperty ("factory"), 0);
    EXPECT_EQ (tree.getProperty ("version").toString(), "0.5.0");
    const auto settings = tree.getChildWithName ("MIDI_SETTINGS");
    ASSERT_TRUE (settings.isValid());
    EXPECT_EQ ((int) settings.getProperty ("channel"), 0);
    // Compared as text to fix the written form: a conversion to bool would also take "true".
    EXPECT_EQ (settings.getProperty ("programChange").toString(), "1");
    EXPECT_EQ (settings.getProperty ("thru").toString(), "0");
    EXPECT_EQ ((int) settings.getProperty ("outChannel"), 1);
    // The map and VAIVEN children are written even when there are no links or shores to put in
    // them.
    EXPECT_TRUE (tree.getChildWithName ("MIDI_MAP").isValid());
    EXPECT_TRUE (tree.getChildWithName ("VAIVEN").isValid());
    EXPECT_EQ (tree.getChildWithName ("VAIVEN").getNumChildren(), 0);

    int params = 0;
    for (const auto& child : tree)
        params += child.hasType ("PARAM") ? 1 : 0;
    EXPECT_EQ (params, kNumHostParams);
}

TEST (PluginState, RoundTripBringsEverythingBack)
{
    ZelkTornavelProcessor a;
    setPlain (a, idx::edge, 440.0f);
    setPlain (a, idx::rate, 9.0f);
    setPlain (a, idx::engine, 1.0f);
    a.parameterTree().getParameter ("padZ")->setValueNotifyingHost (0.25f);
    a.setHeld ({ "Night Bus", 12, "Warm", "Pulse" });
    a.midiSettings().setChannel (5);
    a.midiSettings().setProgramChangePicksPresets (false);
    a.midiSettings().setThru (true);
    a.midiSettings().setOutChannel (9);
    // Each channel has 128 slots, one for each controller, so this is channel 5, controller 21.
    // The stored number is the parameter's index plus one, which leaves 0 to mean no link.
    a.midiLinks().links[4 * 128 + 21].store (idx::bite + 1);

    ZelkTornavelProcessor::ShoreArray shores;
    ZelkTornavelProcessor::Shore c;
    c.name = "CLOUD";
    defaultValues (c.values.data());
    // Neither this value nor the next fits in six significant digits, so the shore comes back
    // rounded: 1234.567 as 1234.57 and a third as 0.333333.
    c.values[idx::edge] = 1234.567f;
    c.values[idx::swing] = 1.0f / 3.0f;
    // FRENO and the tempo get values other than their defaults to show that a shore does not save
    // them.
    c.values[idx::freno] = 1.0f;
    c.values[idx::tempo] = 200.0f;
    shores[2] = c;
    a.setShores (shores);

    const auto block = saveState (a);
    ZelkTornavelProcessor b;
    // The target gets an undo step of its own, so the empty history after the load must be the
    // load's doing.
    userSetsPlain (b, idx::bite, 0.1f);
    ASSERT_TRUE (b.undoHistory().canUndo());
    loadState (b, block);

    for (int i = 0; i < kNumHostParams; ++i)
        EXPECT_FLOAT_EQ (b.getParameters()[i]->getValue(), a.getParameters()[i]->getValue()) << i;
    EXPECT_EQ (b.presetIdentity().presetName(), "Night Bus");
    EXPECT_EQ (b.presetIdentity().factoryRow(), 12);
    EXPECT_EQ (b.presetIdentity().soundName(), "Warm");
    EXPECT_EQ (b.presetIdentity().sequenceName(), "Pulse");
    EXPECT_EQ (b.midiSettings().channel(), 5);
    EXPECT_FALSE (b.midiSettings().programChangePicksPresets());
    EXPECT_TRUE (b.midiSettings().thru());
    EXPECT_EQ (b.midiSettings().outChannel(), 9);
    EXPECT_EQ (b.midiLinks().links[4 * 128 + 21].load(), idx::bite + 1);
    EXPECT_FALSE (b.undoHistory().canUndo());

    ASSERT_TRUE (b.storedShores()[2].has_value());
    EXPECT_FALSE (b.storedShores()[1].has_value());
    EXPECT_EQ (b.storedShores()[2]->name, "CLOUD");
    // The tolerance is smaller than the 0.003 between 1234.567 and 1234.57, so a value saved in
    // full would fail here.
    EXPECT_NEAR (b.storedShores()[2]->values[idx::edge], 1234.57f, 1e-3f);
    EXPECT_NEAR (b.storedShores()[2]->values[idx::swing], 0.333333f, 1e-6f);
    EXPECT_EQ (b.storedShores()[2]->values[idx::freno], 0.0f);  // never stored: back to its default
    EXPECT_EQ (b.storedShores()[2]->values[idx::tempo], 110.0f);

    // Load and save cycles never pile up copies of the children.
    loadState (b, saveState (b));
    loadState (b, saveState (b));
    const auto tree = stateTree (saveState (b));
    // A child kept in the tree by a load and added again by the next save would be counted twice.
    int maps = 0, settings = 0, vaivens = 0;
    for (const auto& child : tree)
    {
        maps += child.hasType ("MIDI_MAP") ? 1 : 0;
        settings += child.hasType ("MIDI_SETTINGS") ? 1 : 0;
        vaivens += child.hasType ("VAIVEN") ? 1 : 0;
    }
    EXPECT_EQ (maps, 1);
    EXPECT_EQ (settings, 1);
    EXPECT_EQ (vaivens, 1);
}

TEST (PluginState, ShoreTextHasSixSignificantDigits)
{
    ZelkTornavelProcessor p;
    ZelkTornavelProcessor::ShoreArray shores;
    ZelkTornavelProcessor::Shore b;
    b.name = "B";
    defaultValues (b.values.data());
    // Small enough to need an exponent, which must be written as 2e-05.
    b.values[idx::swing] = 2e-5f;
    shores[1] = b;
    p.setShores (shores);

    // The one filled shore is the first child although it sits in slot 1: empty slots write
    // nothing, and the index attribute carries the place.
    const auto shore = stateTree (saveState (p)).getChildWithName ("VAIVEN").getChild (0);
    EXPECT_EQ ((int) shore.getProperty ("index"), 1);
    const auto values = shore.getProperty ("values").toString();
    EXPECT_TRUE (values.startsWith ("rate=4 direction=0 swing=2e-05 glide=0.1 edge=1800")) << values;
    juce::StringArray tokens;
    tokens.addTokens (values, " ", {});
    const auto& vaiven = kTableSections[section::vaiven];
    // The run is inclusive at both ends, hence the plus one; the other one taken off is FRENO.
    EXPECT_EQ (tokens.size(), kNumTableParams - 1 - (vaiven.last - vaiven.first + 1)); // all but FRENO and VAIVEN's run
    EXPECT_FALSE (values.contains ("freno="));
    EXPECT_FALSE (values.contains ("tempo="));
}

TEST (PluginState, MissingAndOutOfRangeAttributes)
{
    struct Case { const char* attributes; const char* settings; int factory; int channel; int outChannel; const char* name; };
    const Case cases[] = {
        { "factory=\"500\"", "", 205, 0, 1, "INIT" },
        { "factory=\"-3\" presetName=\"Mine\"", "<MIDI_SETTINGS channel=\"20\" outChannel=\"0\"/>", 0, 16, 1, "Mine" },
        { "", "<MIDI_SETTINGS channel=\"-1\" outChannel=\"99\"/>", 0, 0, 16, "INIT" },
    };
    for (const auto& c : cases)
    {
        ZelkTornavelProcessor p;
        // Settings other than the defaults show that a state without MIDI_SETTINGS resets them: in
        // the first case channel 7 must become 0.
        p.midiSettings().setChannel (7);
        p.midiSettings().setProgramChangePicksPresets (false);
        loadState (p, blockOf (juce::String ("<ZELK_TORNAVEL ") + c.attributes + ">" + c.settings + "</ZELK_TORNAVEL>"));
        EXPECT_EQ (p.presetIdentity().factoryRow(), c.factory) << c.attributes;
        EXPECT_EQ (p.midiSettings().channel(), c.channel) << c.settings;
        EXPECT_EQ (p.midiSettings().outChannel(), c.outChannel) << c.settings;
        EXPECT_EQ (p.presetIdentity().presetName(), c.name);
        if (juce::String (c.settings).isEmpty())
        {
            EXPECT_TRUE (p.midiSettings().programChangePicksPresets());
            EXPECT_FALSE (p.midiSettings().thru());
        }
    }
}

TEST (PluginState, ShoreEntriesAreCheckedAndClamped)
{
    ZelkTornavelProcessor p;
    // The later entry for slot 2 wins whole. Slot 0, slot 8, an entry without an index and a child
    // of another type are all passed over.
    loadState (p, blockOf ("<ZELK_TORNAVEL><VAIVEN>"
                           "<SHORE index=\"2\" name=\"first\" values=\"edge=500\"/>"
                           "<SHORE index=\"2\" name=\"second\" values=\"edge=99999 bite nonsense=3 swing=abc sharp=nan glide=inf\"/>"
                           "<SHORE index=\"0\" name=\"zero\" values=\"\"/>"
                           "<SHORE index=\"8\" name=\"eight\" values=\"\"/>"
                           "<OTHER index=\"3\" name=\"other\" values=\"\"/>"
                           "<SHORE name=\"none\" values=\"\"/>"
                           "</VAIVEN></ZELK_TORNAVEL>"));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (p.storedShores()[(size_t) i].has_value(), i == 2) << i;
    ASSERT_TRUE (p.storedShores()[2].has_value());
    const auto& s = *p.storedShores()[2];
    EXPECT_EQ (s.name, "second");
    // 99999 is held at the top of the range, and the first entry's 500 is gone.
    EXPECT_EQ (s.values[idx::edge], 12000.0f);
    // An id without a value reads as 0, not as its default of 0.5; a word, as for swing, reads as
    // 0 too.
    EXPECT_EQ (s.values[idx::bite], 0.0f);
    EXPECT_EQ (s.values[idx::swing], 0.0f);
    EXPECT_EQ (s.values[idx::sharp], 0.0f);  // not a finite number: read as 0
    EXPECT_EQ (s.values[idx::glide], 0.0f);
    EXPECT_EQ (s.values[idx::rate], 4.0f);   // missing ids keep their defaults

    ZelkTornavelProcessor q;
    loadState (q, blockOf ("<ZELK_TORNAVEL><VAIVEN><SHORE index=\"1\" values=\"edge\"/></VAIVEN></ZELK_TORNAVEL>"));
    ASSERT_TRUE (q.storedShores()[1].has_value());
    // The missing value reads as 0 again, but here the range starts at 60, so it is raised to
    // that.
    EXPECT_EQ (q.storedShores()[1]->values[idx::edge], 60.0f);

    // No VAIVEN child: every shore ends empty.
    loadState (q, blockOf ("<ZELK_TORNAVEL/>"));
    for (const auto& shore : q.storedShores())
        EXPECT_FALSE (shore.has_value());
}

TEST (PluginState, UnreadableBlocksChangeNothing)
{
    ZelkTornavelProcessor p;
    setPlain (p, idx::edge, 700.0f);
    auto held = p.currentHeld();
    held.presetName = "Keep";
    p.setHeld (held);
    p.midiSettings().setChannel (3);
    userSetsPlain (p, idx::bite, 0.2f);
    ASSERT_TRUE (p.undoHistory().canUndo());

    // The right magic with a length of zero, one byte short of the smallest frame.
    const unsigned char eight[8] = { 'V', 'C', '2', '!', 0, 0, 0, 0 };
    juce::MemoryBlock notXml;
    {
        juce::MemoryOutputStream out (notXml, false);
        out.write ("VC2!", 4);
        out.writeInt (9);
        // The eight characters and the literal's own zero make the nine bytes announced, so magic
        // and length are right and only the XML parse can refuse this block.
        out.write ("not <xml", 9);
    }
    juce::MemoryBlock badMagic = blockOf ("<ZELK_TORNAVEL presetName=\"X\"/>");
    static_cast<char*> (badMagic.getData())[0] = 'X';
    juce::MemoryBlock zeroLength = blockOf ("<ZELK_TORNAVEL presetName=\"X\"/>");
    // Clears the length field and leaves the text whole behind it.
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);

    p.setStateInformation (eight, 8);
    p.setStateInformation (nullptr, 100);
    p.setStateInformation (eight, -1);
    loadState (p, notXml);
    loadState (p, badMagic);
    loadState (p, zeroLength);

    EXPECT_NEAR (plain (p, idx::edge), 700.0f, 0.05f);
    EXPECT_EQ (p.presetIdentity().presetName(), "Keep");
    EXPECT_EQ (p.midiSettings().channel(), 3);
    // A refused block leaves the undo history too, while a block that is read clears it.
    EXPECT_TRUE (p.undoHistory().canUndo());

    // A block cut off on the way (shorter than its length field) is refused whole: nothing
    // falls back to defaults.
    ZelkTornavelProcessor other;
    // Unlike the 0.2 held by p, so a partly loaded block would show.
    setPlain (other, idx::bite, 0.9f);
    auto otherHeld = other.currentHeld();
    otherHeld.presetName = "Other";
    other.setHeld (otherHeld);
    const auto full = saveState (other);
    // Starts with the header and one byte of text, and stops before the size that lacks just the
    // closing zero, which is tried separately below. The step samples the sizes in between.
    for (size_t size = 9; size < full.getSize() - 1; size += 53)
    {
        juce::MemoryBlock truncated (full.getData(), size);
        loadState (p, truncated);
        EXPECT_EQ (p.presetIdentity().presetName(), "Keep") << size;
        EXPECT_NEAR (plain (p, idx::edge), 700.0f, 0.05f) << size;
        EXPECT_NEAR (plain (p, idx::bite), 0.2f, 1e-4f) << size;
    }
    // Without its closing zero the block is still whole.
    juce::MemoryBlock noZero (full.getData(), full.getSize() - 1);
    loadState (p, noZero);
    EXPECT_EQ (p.presetIdentity().presetName(), "Other");
}

TEST (PluginState, ForeignRootLoadsOnlyTheSharedParts)
{
    ZelkTornavelProcessor p;
    setPlain (p, idx::edge, 700.0f);
    auto held = p.currentHeld();
    held.presetName = "Keep";
    p.setHeld (held);
    p.randomSeries().startAt (true, false);
    userSetsPlain (p, idx::bite, 0.2f);
    ASSERT_TRUE (p.undoHistory().canUndo());

    // Under another root the parameter and the preset name are ignored, but the MIDI settings are
    // still taken.
    loadState (p, blockOf ("<OTHER presetName=\"X\"><PARAM id=\"edge\" value=\"100\"/>"
                           "<MIDI_SETTINGS channel=\"4\"/></OTHER>"));
    EXPECT_NEAR (plain (p, idx::edge), 700.0f, 0.05f);
    EXPECT_EQ (p.presetIdentity().presetName(), "Keep");
    EXPECT_TRUE (p.offersOriginal());
    EXPECT_EQ (p.midiSettings().channel(), 4);
    // The history is cleared even though no parameter changed.
    EXPECT_FALSE (p.undoHistory().canUndo());

    // Our own type ends the RANDOM roll memory.
    p.randomSeries().startAt (true, true);
    loadState (p, blockOf ("<ZELK_TORNAVEL/>"));
    EXPECT_FALSE (p.offersOriginal());
    EXPECT_FALSE (p.showsOriginal());
    EXPECT_FALSE (p.randomSeries().lastRoll().has_value());
}

TEST (PluginState, NonFiniteParameterValuesTakeTheDefault)
{
    ZelkTornavelProcessor p;
    // A parameter that is not finite takes its default, whereas in a shore it reads as 0. The
    // valid rate shows that bad neighbours do not stop the load.
    loadState (p, blockOf ("<ZELK_TORNAVEL><PARAM id=\"edge\" value=\"nan\"/><PARAM id=\"bite\" value=\"inf\"/>"
                           "<PARAM id=\"rate\" value=\"7\"/></ZELK_TORNAVEL>"));
    EXPECT_NEAR (plain (p, idx::edge), 1800.0f, 0.05f);
    EXPECT_FLOAT_EQ (plain (p, idx::bite), 0.5f);
    EXPECT_EQ (plain (p, idx::rate), 7.0f);
    for (int i = 0; i < kNumTableParams; ++i)
        EXPECT_TRUE (std::isfinite (plain (p, i))) << i;
}

TEST (PluginState, MapChildrenReplaceLinksOnlyWhenTheyHoldSome)
{
    const auto file = mapFile();
    // Deleted before the processor is built, because its constructor reads the file and would
    // bring in links left by an earlier run.
    file.deleteFile();

    ZelkTornavelProcessor p;
    // Slot 74 is channel 1, controller 74.
    p.midiLinks().links[74].store (idx::edge + 1);

    // An empty map (as a state saved with no links carries) leaves links and file alone.
    loadState (p, blockOf ("<ZELK_TORNAVEL><MIDI_MAP/></ZELK_TORNAVEL>"));
    EXPECT_EQ (p.midiLinks().links[74].load(), idx::edge + 1);
    EXPECT_FALSE (file.exists());

    // Links replace the map and rewrite the file; only the first map counts, every copy leaves.
    loadState (p, blockOf ("<ZELK_TORNAVEL><MIDI_MAP><LINK channel=\"2\" cc=\"7\" param=\"bite\"/></MIDI_MAP>"
                           "<MIDI_MAP><LINK channel=\"3\" cc=\"8\" param=\"sharp\"/></MIDI_MAP></ZELK_TORNAVEL>"));
    // The old link is gone, so loaded links replace the map and are not merged into it.
    EXPECT_EQ (p.midiLinks().links[74].load(), 0);
    // Channel 2 starts at slot 128, so controller 7 is slot 135.
    EXPECT_EQ (p.midiLinks().links[128 + 7].load(), idx::bite + 1);
    EXPECT_EQ (p.midiLinks().links[256 + 8].load(), 0);
    EXPECT_TRUE (file.existsAsFile());
    // The child is taken out of the live tree once read; a save writes it anew from the links.
    EXPECT_FALSE (p.parameterTree().state.getChildWithName ("MIDI_MAP").isValid());
    // Otherwise processors built later would start with this test's link.
    file.deleteFile();
}
