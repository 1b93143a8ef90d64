// The MIDI key's menu: the links it lists, what it offers when, and what each choice changes.
#include "editor/MidiLinksMenu.h"
#include "processor/Programs.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/ViewHarness.h"

#include <gtest/gtest.h>

namespace
{
using namespace zelk::tornavel;
using namespace zelk::tornavel::editor;

// Builds the menu from a real processor's MIDI map and settings, flattens it to a list of items,
// and compares ids, texts and states. Choices go straight to handleMidiLinksResult by id, so no
// menu is ever opened on screen. Each test starts from a map with no links and no learn waiting.
// The map belongs to the processor, and the fixture keeps the last built menu because submenu
// pointers in the list lead into it.
struct LinksMenu : public ::testing::Test
{
    void SetUp() override
    {
        processor = std::make_unique<ZelkTornavelProcessor>();
        map = &processor->midiLinks();
        ASSERT_NE (map, nullptr);
        // A slot holds its target plus one, so zero means no link and target 0 is stored as 1.
        for (auto& slot : map->links)
            slot.store (0);
        map->learnTarget.store (-1);
    }
    std::vector<zelk::test::MenuItem> items (bool standalone = false)
    {
        // Kept in the member, not a local: the items returned carry plain submenu pointers, which
        // the next call to items() makes stale.
        menu = buildMidiLinksMenu (*map, processor->midiSettings().channel(), processor->midiSettings().programChangePicksPresets(), standalone);
        return zelk::test::topMenuItems (menu);
    }

    std::unique_ptr<ZelkTornavelProcessor> processor;
    MidiMap* map = nullptr;
    juce::PopupMenu menu;
};
} // namespace

TEST_F (LinksMenu, FiftyLinksListFortyEightAndTheRestCounted)
{
    // A slot is the channel, counted from 0, times 128 plus the CC number. With i = 4 the slot is
    // 148 = 1 * 128 + 20, shown as CC 20 on channel 2, and it stores 5 for target 4.
    for (int i = 0; i < 50; ++i)
        map->links[(size_t) (i * 37)].store (i + 1); // targets 0..49, spread over channels
    const auto shown = items();
    ASSERT_GE (shown.size(), 50u);
    EXPECT_TRUE (shown[0].isHeader);
    EXPECT_EQ (shown[0].text, "Right-click any knob, switch or fader > MIDI LEARN");
    EXPECT_EQ (shown[1].text, "CC 0  ch 1   >   " + parameterDisplayName (0));
    EXPECT_EQ (shown[5].text, "CC 20  ch 2   >   " + parameterDisplayName (4)); // slot 148
    // Row 0 is the heading, so the 48 listed links fill rows 1 to 48 and row 49 counts the
    // remaining 50 - 48 = 2. The link rows are for reading only: disabled, and sharing the id -1.
    for (size_t i = 1; i <= 48; ++i)
    {
        EXPECT_EQ (shown[i].id, -1);
        EXPECT_FALSE (shown[i].isEnabled);
        EXPECT_TRUE (shown[i].text.startsWith ("CC "));
    }
    EXPECT_EQ (shown[49].text, "... and 2 more");
    EXPECT_FALSE (shown[49].isEnabled);
    EXPECT_TRUE (zelk::test::findMenuItem (shown, 1)->isEnabled) << "Forget all MIDI learn";
    EXPECT_EQ (zelk::test::findMenuItem (shown, 2), nullptr) << "no learn waits";
}

TEST_F (LinksMenu, NothingLearnedAndTheSettingsPart)
{
    processor->midiSettings().setChannel (0);
    processor->midiSettings().setProgramChangePicksPresets (true);
    const auto shown = items();
    std::vector<juce::String> texts;
    for (const auto& item : shown)
        if (! item.isSeparator)
            texts.push_back (item.text);
    const std::vector<juce::String> expected { "Right-click any knob, switch or fader > MIDI LEARN",
                                               "Nothing learned yet",
                                               "PROGRAM CHANGE picks a factory preset",
                                               "Forget all MIDI learn",
                                               "MIDI SETTINGS  (kept with the project)",
                                               "LISTENS ON:  OMNI",
                                               "PROGRAM CHANGE PICKS PRESETS",
                                               "PORTS: the host's (in a DAW or PELDRAN, the host routes MIDI)" };
    EXPECT_EQ (texts, expected);
    EXPECT_FALSE (zelk::test::findMenuItem (shown, 1)->isEnabled);
    EXPECT_TRUE (zelk::test::findMenuItem (shown, 1020)->isTicked);
    EXPECT_FALSE (zelk::test::findMenuItem (shown, 1063)->isEnabled);
    EXPECT_EQ (zelk::test::findMenuItem (shown, 1041), nullptr);

    // Index 7 counts the separators that texts leaves out. LISTENS ON is the sixth text, at index
    // 5, so two separators stand before it.
    const auto* listens = shown[7].subMenu;
    ASSERT_NE (listens, nullptr);
    const auto channels = zelk::test::topMenuItems (*listens);
    // OMNI and 16 channels, with ids of 1000 plus the channel, where channel 0 stands for OMNI.
    ASSERT_EQ (channels.size(), 17u);
    EXPECT_EQ (channels[0].id, 1000);
    EXPECT_EQ (channels[0].text, "OMNI  (every channel)");
    EXPECT_TRUE (channels[0].isTicked);
    EXPECT_EQ (channels[16].id, 1016);
    EXPECT_EQ (channels[16].text, "CHANNEL 16");
}

TEST_F (LinksMenu, StandaloneOffersThePortsAndAPendingLearnItsCancel)
{
    // Any target other than -1 means a learn is waiting, which is what brings item 2 into the
    // menu.
    map->learnTarget.store (12);
    processor->midiSettings().setChannel (5);
    const auto shown = items (true);
    EXPECT_EQ (zelk::test::findMenuItem (shown, 2)->text, "CANCEL MIDI LEARN");
    EXPECT_EQ (zelk::test::findMenuItem (shown, 1041)->text, "PORTS ...  (the standalone's audio and MIDI devices)");
    EXPECT_TRUE (zelk::test::findMenuItem (shown, 1041)->isEnabled);
    EXPECT_EQ (zelk::test::findMenuItem (shown, 1063), nullptr);
    bool listensOnFive = false;
    for (const auto& item : shown)
        listensOnFive |= item.text == "LISTENS ON:  5";
    EXPECT_TRUE (listensOnFive);

    int opened = 0;
    // The ports choice only runs the callback it is given and reports it; the count shows that it
    // ran exactly once.
    EXPECT_EQ (handleMidiLinksResult (*processor, 1041, [&opened] { ++opened; }), "MIDI  |  PORTS");
    EXPECT_EQ (opened, 1);
    EXPECT_EQ (handleMidiLinksResult (*processor, 2, {}), "MIDI LEARN  |  CANCELLED");
    EXPECT_EQ (map->learnTarget.load(), -1);
}

TEST_F (LinksMenu, ChoicesChangeTheMapAndTheSettings)
{
    map->links[5].store (3);
    map->links[700].store (9);
    EXPECT_EQ (handleMidiLinksResult (*processor, 1, {}), "MIDI LEARN  |  ALL LINKS FORGOTTEN");
    for (const auto& slot : map->links)
        EXPECT_EQ (slot.load(), 0);
    EXPECT_TRUE (map->file().existsAsFile()) << "the emptied map is saved";

    processor->midiSettings().setProgramChangePicksPresets (true);
    // The report names both settings whichever one changed, so program change is put in a known
    // state first.
    EXPECT_EQ (handleMidiLinksResult (*processor, 1007, {}), "MIDI  |  CHANNEL 7  |  PROGRAM CHANGE ON");
    EXPECT_EQ (processor->midiSettings().channel(), 7);
    EXPECT_EQ (handleMidiLinksResult (*processor, 1020, {}), "MIDI  |  CHANNEL 7  |  PROGRAM CHANGE OFF");
    EXPECT_FALSE (processor->midiSettings().programChangePicksPresets());
    EXPECT_EQ (handleMidiLinksResult (*processor, 1000, {}), "MIDI  |  CHANNEL OMNI  |  PROGRAM CHANGE OFF");
    EXPECT_EQ (processor->midiSettings().channel(), 0);

    // Results that must change nothing: 0 for a dismissed menu, -1 from a link row, 3 with no
    // item, 1017 just past channel 16, 1041 without a callback to open the ports, and 1063 from
    // the disabled ports line.
    for (int result : { 0, -1, 3, 1017, 1041, 1063 })
        EXPECT_EQ (handleMidiLinksResult (*processor, result, {}), "") << result;
    EXPECT_EQ (processor->midiSettings().channel(), 0);
}
