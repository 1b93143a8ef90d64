// The skin key's view menu: what is ticked and enabled, and what each choice changes and stores.
#include "MenuItems.h"
#include "editor/EditorSettings.h"
#include "editor/ViewMenu.h"
#include "ui/Skins.h"

#include <gtest/gtest.h>

namespace
{
using namespace zelk::tornavel::editor;

// Ids come back in menu order, so the vectors compared against it must list the skin first, then
// size, rate and DESCIFRE.
std::vector<int> tickedIds (const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    for (const auto& item : shownItems (menu))
        if (item.ticked)
            ids.push_back (item.id);
    return ids;
}

// Stands in for the editor by keeping the last value each action received. The start values are
// ones no choice here sends: 0 is a real skin and a real rate, so those two start at -1.
struct Recorder
{
    int skin = -1, rate = -1, licences = 0;
    float scale = 0.0f;
    // The lambdas capture this, so the Recorder must outlive the actions it hands out. They are
    // matched by position: skin, scale, rate, licences.
    ViewMenuActions actions()
    {
        return { [this] (int s) { skin = s; }, [this] (float s) { scale = s; }, [this] (int r) { rate = r; },
                 [this] { ++licences; } };
    }
};

// Choices land in two places that outlast a single test, the settings file and the global
// descifreEnabled. SetUp empties the one and switches the other on, so every test starts with no
// stored choice.
struct ViewMenuSettings : public ::testing::Test
{
    void SetUp() override
    {
        file = openSettingsFile();
        file->clear();
        zelk::tornavel::descifreEnabled = true;
    }
    // The flag is global, so a test that ends with it off would otherwise pass that on to whatever
    // runs next in the process.
    void TearDown() override { zelk::tornavel::descifreEnabled = true; }
    std::unique_ptr<juce::PropertiesFile> file;
};
} // namespace

TEST (ViewMenu, ItemsInOrderWithTheirTexts)
{
    // The state reads skin, window width, rate, DESCIFRE. A width of 1000 stands for 100 %.
    const auto items = shownItems (buildViewMenu ({ 1, 1000, 0, true }));
    std::vector<juce::String> texts;
    for (const auto& item : items)
        texts.push_back (item.text);
    const std::vector<juce::String> expected {
        "SKIN", "NOCHE", "ZELK", "SIZE  (or drag the bottom-right corner)", "70 %", "85 %", "100 %", "115 %", "130 %",
        "150 %", "175 %", juce::String (juce::CharPointer_UTF8 ("\xc3\x81NIMA  (THE DRAWING)")), "30 FPS", "15 FPS",
        "STILL  (A FRAME PER CHANGE: BIG SESSIONS, OLD MACS)", "DESCIFRE  (NAMES DECIPHER AS THEY ARRIVE)", "LICENCE",
        "FONT LICENCES..."
    };
    EXPECT_EQ (texts, expected);
    // Ids are checked apart from order because handleViewMenuResult receives only the id.
    EXPECT_EQ (findItem (items, 14)->text, "130 %");
    EXPECT_EQ (findItem (items, 50)->text, "FONT LICENCES...");
}

TEST (ViewMenu, TicksFollowSkinSizeRateAndDescifre)
{
    struct Case { ViewMenuState state; std::vector<int> ticked; };
    // Skin ids run against the skin values: skin 1 ticks id 1, skin 0 ticks id 2. A size is ticked
    // only when the width matches it, so 850 ticks 11 (85 %), while rates 0, 1 and 2 tick 40, 41
    // and 42.
    const Case cases[] {
        { { 1, 1000, 0, true }, { 1, 12, 40, 43 } },
        { { 0, 850, 1, false }, { 2, 11, 41 } },
        { { 1, 800, 0, true }, { 1, 40, 43 } },   // dragged to 0.8: no size is ticked
        { { 1, 1300, 2, true }, { 1, 14, 42 } },  // STILL: DESCIFRE is neither ticked nor enabled
        { { 0, 1750, 0, true }, { 2, 16, 40, 43 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tickedIds (buildViewMenu (c.state)), c.ticked) << c.state.windowWidth << " " << c.state.animaRate;

    EXPECT_FALSE (findItem (shownItems (buildViewMenu ({ 1, 1000, 2, true })), 43)->enabled);
    EXPECT_TRUE (findItem (shownItems (buildViewMenu ({ 1, 1000, 1, false })), 43)->enabled);
}

TEST_F (ViewMenuSettings, SkinSizeAndLicencesGoToTheEditor)
{
    Recorder r;
    handleViewMenuResult (1, file.get(), r.actions());
    EXPECT_EQ (r.skin, 1);
    handleViewMenuResult (2, file.get(), r.actions());
    EXPECT_EQ (r.skin, 0);
    handleViewMenuResult (14, file.get(), r.actions());
    EXPECT_FLOAT_EQ (r.scale, 1.3f);
    handleViewMenuResult (16, file.get(), r.actions());
    EXPECT_FLOAT_EQ (r.scale, 1.75f);
    handleViewMenuResult (50, file.get(), r.actions());
    EXPECT_EQ (r.licences, 1);

    Recorder untouched;
    // JUCE returns 0 when a popup is dismissed without a choice; 17 and 44 lie just past the last
    // size and DESCIFRE.
    for (int result : { 0, -1, 17, 44, 99 })
        handleViewMenuResult (result, file.get(), untouched.actions());
    EXPECT_EQ (untouched.skin, -1);
    EXPECT_EQ (untouched.scale, 0.0f);
    EXPECT_EQ (untouched.rate, -1);
}

TEST_F (ViewMenuSettings, StillTurnsDescifreOffAndFifteenBringsTheSavedChoiceBack)
{
    Recorder r;
    handleViewMenuResult (42, file.get(), r.actions());
    EXPECT_EQ (r.rate, 2);
    EXPECT_FALSE (zelk::tornavel::descifreEnabled);
    // The fallback of -1 is no valid rate, so a key that was never written fails here.
    EXPECT_EQ (file->getIntValue ("animaRate", -1), 2);
    EXPECT_EQ (readWindowSettings (file.get()).animaRate, 2);

    // Leaving STILL reads the stored DESCIFRE choice again. STILL switched only the live flag off
    // and stored nothing, so the default, on, returns.
    handleViewMenuResult (41, file.get(), r.actions());
    EXPECT_EQ (r.rate, 1);
    EXPECT_TRUE (zelk::tornavel::descifreEnabled) << "no stored choice: DESCIFRE is on";

    // Id 43 flips the current flag, here from on to off, and stores the result; the next two
    // choices show that a trip through STILL keeps it.
    handleViewMenuResult (43, file.get(), r.actions());
    EXPECT_FALSE (zelk::tornavel::descifreEnabled);
    EXPECT_FALSE (file->getBoolValue ("descifre", true));
    handleViewMenuResult (42, file.get(), r.actions());
    handleViewMenuResult (40, file.get(), r.actions());
    EXPECT_FALSE (zelk::tornavel::descifreEnabled) << "the stored choice was off";

    // What a restart reads back.
    auto reopened = openSettingsFile();
    // A new PropertiesFile loads from disk while the first is still open, so this passes only if
    // the choices were already saved. The rate is 0 because 40 was chosen last.
    const auto stored = readWindowSettings (reopened.get());
    EXPECT_EQ (stored.animaRate, 0);
    EXPECT_FALSE (stored.descifre);
}

TEST_F (ViewMenuSettings, WorksWithoutASettingsFile)
{
    Recorder r;
    // With nowhere to store a choice, the actions and the live flag must still work, and leaving
    // STILL falls back to DESCIFRE on.
    handleViewMenuResult (42, nullptr, r.actions());
    EXPECT_FALSE (zelk::tornavel::descifreEnabled);
    handleViewMenuResult (40, nullptr, r.actions());
    EXPECT_TRUE (zelk::tornavel::descifreEnabled);
    handleViewMenuResult (43, nullptr, r.actions());
    EXPECT_FALSE (zelk::tornavel::descifreEnabled);
    EXPECT_EQ (r.rate, 0);
}

TEST (FontLicences, EveryEmbeddedLicenceUnderItsHeading)
{
    const auto text = fontLicencesText();
    EXPECT_TRUE (text.startsWith ("SAIRA CONDENSED (the lettering): SIL Open Font License 1.1\n\n"));
    // A rule of 40 dashes between blank lines separates one licence from the next heading.
    EXPECT_TRUE (text.contains ("\n\n" + juce::String::repeatedString ("-", 40) + "\n\nSYNCOPATE (the name, NOCHE skin): Apache License 2.0\n\n"));
    EXPECT_TRUE (text.contains ("DESCIFRE KANA"));
    EXPECT_TRUE (text.contains ("Apache License"));
    EXPECT_TRUE (text.contains ("SIL OPEN FONT LICENSE") || text.contains ("SIL Open Font License"));
    EXPECT_GT (text.length(), 10000) << "the full licence texts, not just their names";
}
