// The MIDI map: its file, its tree, loading, forgetting and learning.
#include "MidiTestSupport.h"

using namespace zelk::tornavel;
using zelk::test::midiMapFile;
using zelk::test::MidiProcessorTest;

namespace
{
// A void channel or cc leaves the property out altogether, which is how the tests build incomplete
// links. The key is "param" or "action", and the value is taken as given, even one a reader has to
// drop.
juce::ValueTree linkTree (const juce::var& channel, const juce::var& cc, const char* key, const juce::var& value)
{
    juce::ValueTree child ("LINK");
    if (! channel.isVoid())
        child.setProperty ("channel", channel, nullptr);
    if (! cc.isVoid())
        child.setProperty ("cc", cc, nullptr);
    child.setProperty (key, value, nullptr);
    return child;
}

juce::ValueTree mapTree (std::initializer_list<juce::ValueTree> children)
{
    juce::ValueTree tree ("MIDI_MAP");
    for (const auto& child : children)
        tree.appendChild (child, nullptr);
    return tree;
}
} // namespace

class MidiMapTest : public MidiProcessorTest
{
};

TEST_F (MidiMapTest, SavesTheFileExactlyAsJuceWritesItWithCrlfLineEnds)
{
    // Parameters are saved by their id and actions by their number counted from firstMidiAction,
    // so RANDOM becomes 0. Changing an id or the order of MidiAction would change what existing
    // files mean.
    link (1, 74, idx::edge);
    link (10, 20, firstMidiAction + (int) MidiAction::random);

    ASSERT_TRUE (map().save());

    // Compared as a whole, declaration, blank line and indents included, because any change in
    // layout changes the file.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (midiMapFile().loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<MIDI_MAP>\r\n"
               "  <LINK channel=\"1\" cc=\"74\" param=\"edge\"/>\r\n"
               "  <LINK channel=\"10\" cc=\"20\" action=\"0\"/>\r\n"
               "</MIDI_MAP>\r\n");

    // Written through a temporary file that is gone afterwards.
    for (const auto& entry : midiMapFile().getParentDirectory().findChildFiles (juce::File::findFiles, false))
        EXPECT_FALSE (entry.getFileName().contains ("_temp")) << entry.getFileName();
}

TEST_F (MidiMapTest, EmptyMapSavesAnEmptyRoot)
{
    ASSERT_TRUE (map().save());
    EXPECT_EQ (midiMapFile().loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<MIDI_MAP/>\r\n");
}

TEST_F (MidiMapTest, FileRoundTripsThroughANewInstanceWithoutRewritingIt)
{
    link (1, 74, idx::edge);
    link (1, 75, idx::edge); // a file may link one target twice
    link (3, 0, idx::padW);
    link (16, 127, firstMidiAction + (int) MidiAction::tide);
    link (2, 64, idx::engine);
    ASSERT_TRUE (map().save());

    const auto written = midiMapFile().loadFileAsString();
    const auto expected = map().listLinks();
    // An old date makes even a rewrite with the same bytes visible: it would set the time anew.
    midiMapFile().setLastModificationTime (juce::Time (2001, 0, 1, 0, 0));

    // Building the instance is what reads the file; no load call is needed.
    ZelkTornavelProcessor second;
    EXPECT_EQ (second.midiLinks().listLinks(), expected);
    EXPECT_EQ (second.midiLinks().toTree().toXmlString(), map().toTree().toXmlString());
    EXPECT_EQ (midiMapFile().loadFileAsString(), written);
    EXPECT_EQ (midiMapFile().getLastModificationTime(), juce::Time (2001, 0, 1, 0, 0));
}

TEST_F (MidiMapTest, ListsLinksInSlotOrder)
{
    // Linked out of order on purpose: the list goes by channel and then by controller, not by when
    // a link was made.
    link (16, 127, idx::rate);
    link (1, 0, idx::freno);
    link (2, 3, firstMidiAction + (int) MidiAction::nextPreset);

    const std::vector<MidiMap::Link> expected {
        { 1, 0, idx::freno },
        { 2, 3, firstMidiAction + (int) MidiAction::nextPreset },
        { 16, 127, idx::rate },
    };
    EXPECT_EQ (map().listLinks(), expected);

    const auto tree = map().toTree();
    ASSERT_EQ (tree.getNumChildren(), 3);
    // A link carries either an action or a param, never both. NEXT PRESET is action 1.
    EXPECT_EQ (tree.getChild (1).getProperty ("action"), juce::var (1));
    EXPECT_FALSE (tree.getChild (1).hasProperty ("param"));
    EXPECT_EQ (tree.getChild (2).getProperty ("param"), juce::var ("rate"));
}

TEST_F (MidiMapTest, LoadClampsAndSkipsLinksAsAReaderMust)
{
    struct Case
    {
        const char* what;
        juce::ValueTree child;
        std::vector<MidiMap::Link> links;
    };

    // Numbers out of range are clamped and the link is kept, while a target that cannot be found
    // drops the link. Clamping a target would link the controller to something the file never
    // named.
    const Case cases[] = {
        { "channel 0 and cc 200 clamp to 1 and 127", linkTree (0, 200, "param", "edge"), { { 1, 127, idx::edge } } },
        { "channel 17 clamps to 16", linkTree (17, -3, "param", "edge"), { { 16, 0, idx::edge } } },
        { "missing channel and cc read as 1 and 0", linkTree ({}, {}, "param", "padX"), { { 1, 0, idx::padX } } },
        { "an action", linkTree (10, 20, "action", 4), { { 10, 20, firstMidiAction + 4 } } },
        { "an action above 4 is dropped", linkTree (1, 1, "action", 5), {} },
        { "a negative action is dropped", linkTree (1, 1, "action", -1), {} },
        { "an unknown id is dropped", linkTree (1, 1, "param", "nope"), {} },
        { "ids compare exactly", linkTree (1, 1, "param", "Edge"), {} },
    };

    for (const auto& c : cases)
    {
        // If load kept old links, this one would turn up in every case, also in those that expect
        // none.
        link (5, 5, idx::rate); // every load starts by clearing the old links
        map().load (mapTree ({ c.child }), false);
        EXPECT_EQ (map().listLinks(), c.links) << c.what;
    }
    // Each load above was told not to save, so even the clamped links must not have created a
    // file.
    EXPECT_FALSE (midiMapFile().exists());
}

TEST_F (MidiMapTest, LaterLinkForTheSameSlotWins)
{
    // The slot decides, not the target: the second link replaces the first on channel 1, while the
    // third may point at RATE as well. Only a learn limits a target to one slot.
    map().load (mapTree ({ linkTree (1, 7, "param", "edge"), linkTree (1, 7, "param", "rate"),
                           linkTree (2, 7, "param", "rate") }),
                false);
    const std::vector<MidiMap::Link> expected { { 1, 7, idx::rate }, { 2, 7, idx::rate } };
    EXPECT_EQ (map().listLinks(), expected);
}

TEST_F (MidiMapTest, LoadingAnotherTreeTypeChangesNothingEvenWithSave)
{
    link (1, 74, idx::edge);
    juce::ValueTree other ("MIDI_MAPS");
    other.appendChild (linkTree (1, 1, "param", "rate"), nullptr);

    // The type of the tree has to be checked before the old links are cleared and before anything
    // is saved. An invalid tree is refused in the same way.
    map().load (other, true);
    map().load (juce::ValueTree(), true);

    const std::vector<MidiMap::Link> expected { { 1, 74, idx::edge } };
    EXPECT_EQ (map().listLinks(), expected);
    EXPECT_FALSE (midiMapFile().exists());
}

TEST_F (MidiMapTest, LoadWithSaveWritesTheFile)
{
    map().load (mapTree ({ linkTree (4, 9, "param", "padZ") }), true);
    EXPECT_EQ (midiMapFile().loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<MIDI_MAP>\r\n"
               "  <LINK channel=\"4\" cc=\"9\" param=\"padZ\"/>\r\n</MIDI_MAP>\r\n");
}

TEST_F (MidiMapTest, AnUnreadableFileLeavesEveryLinkFree)
{
    // Text that is not XML, a good link under the wrong root, and an empty file. The second shows
    // that the root's name is checked and not just the links in it.
    for (const char* text : { "not xml at all", "<OTHER><LINK channel=\"1\" cc=\"1\" param=\"edge\"/></OTHER>", "" })
    {
        ASSERT_TRUE (midiMapFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (midiMapFile().replaceWithText (text));
        ZelkTornavelProcessor fresh;
        EXPECT_TRUE (fresh.midiLinks().listLinks().empty()) << text;
        // A user may still want to repair the file by hand, so reading must not replace it with an
        // empty map.
        EXPECT_EQ (midiMapFile().loadFileAsString(), juce::String (text)) << "the file is left alone";
    }
}

TEST_F (MidiMapTest, ForgetFreesEverySlotOfTheTargetAndRewritesTheFile)
{
    link (1, 74, idx::edge);
    link (2, 74, idx::edge);
    link (3, 1, idx::rate);

    // Every slot is searched, as a file or a direct link can give one target several slots. Links
    // to other targets stay.
    map().forget (idx::edge);

    const std::vector<MidiMap::Link> expected { { 3, 1, idx::rate } };
    EXPECT_EQ (map().listLinks(), expected);
    ASSERT_TRUE (midiMapFile().exists());
    // A new instance reads the file, which proves that forget saved the change and did not only
    // free the slots in memory.
    ZelkTornavelProcessor reader;
    EXPECT_EQ (reader.midiLinks().listLinks(), expected);

    map().forgetAll();
    EXPECT_TRUE (map().listLinks().empty());
    // The file is kept with an empty root and not deleted.
    EXPECT_EQ (midiMapFile().loadFileAsString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<MIDI_MAP/>\r\n");
}

TEST_F (MidiMapTest, LearnStateFollowsStartAndCancel)
{
    EXPECT_FALSE (map().isLearning());

    map().startLearn (idx::padZ);
    EXPECT_TRUE (map().isLearning());
    EXPECT_EQ (map().learnTarget.load(), idx::padZ);

    map().startLearn (firstMidiAction + (int) MidiAction::freno); // a new learn replaces the target
    // FRENO is action 3, so the target is firstMidiAction + 3; the learn for padZ is gone and is
    // not queued.
    EXPECT_EQ (map().learnTarget.load(), firstMidiAction + 3);

    map().cancelLearn();
    EXPECT_FALSE (map().isLearning());

    // Targets that name nothing are refused.
    for (int bad : { -1, kNumHostParams, firstMidiAction - 1, firstMidiAction + kNumMidiActions })
    {
        map().startLearn (bad);
        EXPECT_FALSE (map().isLearning()) << bad;
    }
}

TEST_F (MidiMapTest, CompletingALearnLeavesExactlyOneSlotOnTheTarget)
{
    link (1, 10, idx::padZ);
    link (5, 11, idx::padZ);
    link (6, 12, idx::rate);

    // The return value tells the caller whether the message was used by a learn, and so whether it
    // should still play.
    EXPECT_FALSE (map().completeLearn (MidiMap::slotOf (2, 2))) << "no learn pending";

    map().startLearn (idx::padZ);
    // Takes over the new slot and frees both old ones, on channels 1 and 5; the link to RATE is
    // not touched.
    EXPECT_TRUE (map().completeLearn (MidiMap::slotOf (9, 99)));

    // Slots store the target plus one, so that 0 can mean a free slot although 0 is also a valid
    // parameter index.
    EXPECT_EQ (map().links[(size_t) MidiMap::slotOf (9, 99)].load(), idx::padZ + 1);
    EXPECT_EQ (map().learnedKey.load(), MidiMap::slotOf (9, 99) + 1);
    EXPECT_FALSE (map().isLearning());
    const std::vector<MidiMap::Link> expected { { 6, 12, idx::rate }, { 9, 99, idx::padZ } };
    EXPECT_EQ (map().listLinks(), expected);

    // The file is written by this separate call. In use a learn completes inside processBlock,
    // where a file must not be written.
    ASSERT_TRUE (map().save());
    EXPECT_TRUE (midiMapFile().loadFileAsString().contains ("<LINK channel=\"9\" cc=\"99\" param=\"padZ\"/>"));
}
