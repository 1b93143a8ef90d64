// The editor settings file: where it lives (and the move from its earlier place), what a stored
// value gives the window, and its defaults.
#include "editor/EditorSettings.h"

#include "GeometryPrinters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
using namespace zelk::tornavel::editor;

// A settings file of its own in the test's temporary home, emptied for every case.
struct SettingsFile : public ::testing::Test
{
    void SetUp() override
    {
        file = openSettingsFile();
        file->clear();
    }
    std::unique_ptr<juce::PropertiesFile> file;
};
} // namespace

TEST_F (SettingsFile, LiesInTheOmbrixFolderUnderTheProductsName)
{
    EXPECT_EQ (file->getFile().getFileName(), "ZELK TORNAVEL.settings");
    EXPECT_EQ (file->getFile().getParentDirectory().getFileName(), "Ombrix");
    EXPECT_TRUE (file->getFile().isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)))
        << "tests never touch a real user's files";
}

TEST_F (SettingsFile, SkinIsNocheUnlessZeroIsStored)
{
    EXPECT_EQ (readWindowSettings (file.get()).skin, 1) << "missing key";
    file->setValue ("skin", 7);
    EXPECT_EQ (readWindowSettings (file.get()).skin, 1);
    file->setValue ("skin", juce::var (0));
    EXPECT_EQ (readWindowSettings (file.get()).skin, 0);
    EXPECT_EQ (readWindowSettings (nullptr).skin, 1);
}

TEST_F (SettingsFile, ScaleGivesTheWindowSize)
{
    struct Case { const char* stored; juce::Point<int> size; };
    const Case cases[] = { { "0.5", { 700, 605 } }, { "2.0", { 1750, 1512 } }, { "1.15", { 1150, 994 } },
                           { "1.75", { 1750, 1512 } }, { "0.7", { 700, 605 } }, { "nonsense", { 1000, 864 } },
                           { "1e9999999999", { 1000, 864 } } }; // no number: as if none were stored
    for (const auto& c : cases)
    {
        file->setValue ("scale", c.stored);
        EXPECT_EQ (windowSizeForScale (readWindowSettings (file.get()).scale), c.size) << c.stored;
    }
    file->removeValue ("scale");
    EXPECT_EQ (windowSizeForScale (readWindowSettings (file.get()).scale), juce::Point<int> (1000, 864));
    EXPECT_EQ (windowSizeForScale (std::numeric_limits<float>::quiet_NaN()), juce::Point<int> (1000, 864));
}

TEST (WindowSizeOnScreen, AStoredSizeThatDoesNotFitOpensAtTheLargestThatDoes)
{
    // The room is what the editor has on the screen: the usable area less the window's frame.
    struct Case { float wanted; juce::Point<int> room; float opens; };
    const Case cases[] = {
        { 1.75f, { 1366, 668 }, 0.7f },   // a laptop: 130 % and 175 % are far too tall
        { 1.3f, { 1366, 668 }, 0.7f },
        { 1.75f, { 1384, 1000 }, 1.15f }, // a 1400 x 1100 screen under a title bar and a panel
        { 1.3f, { 1920, 1050 }, 1.15f },
        { 1.3f, { 1920, 1200 }, 1.3f },   // fits: kept
        { 1.0f, { 900, 700 }, 0.7f },
        { 0.85f, { 500, 400 }, 0.7f },    // nothing fits: the smallest
        { 1.75f, { 0, 0 }, 1.75f },       // no screen to measure
        { 1.1f, { 1140, 1000 }, 1.1f },   // a size between the menu's, where it fits
        { 1.1f, { 1099, 1000 }, 1.0f },
    };
    for (const auto& c : cases)
    {
        const float opens = largestFittingScale (c.wanted, c.room);
        EXPECT_FLOAT_EQ (opens, c.opens) << c.wanted << " in " << c.room.toString();
        EXPECT_TRUE (c.room.x <= 0 || opens == kViewSizes[0] || scaleFits (opens, c.room)) << c.wanted;
    }
    EXPECT_TRUE (scaleFits (1.0f, { 1000, 864 }));
    EXPECT_FALSE (scaleFits (1.0f, { 1000, 863 }));
    EXPECT_FALSE (scaleFits (1.0f, { 999, 864 }));
}

TEST (WindowSizeOnScreen, TheViewMenuAndTheStartAgreeOnWhatFits)
{
    // The room a standalone window leaves the editor once its frame is measured: its title bar
    // and borders (8 x 34), with the input's notice above (8 x 64). The view menu offers a size
    // where it fits; stored, a size opens where the menu would offer it, else at the largest
    // size the menu offers.
    struct Case { juce::Point<int> room; float largestOffered; };
    const Case cases[] = {
        { { 1920 - 8, 1080 - 34 }, 1.15f }, // 1158 x 1028
        { { 1920 - 8, 1080 - 64 }, 1.15f },
        { { 1366 - 8, 768 - 34 }, 0.85f },  // 858 x 768: the whole screen's height
        { { 1366 - 8, 768 - 64 }, 0.7f },   // the notice takes 85 % away
        { { 1280 - 8, 800 - 34 }, 0.85f },
        { { 2560 - 8, 1440 - 34 }, 1.5f },
    };
    for (const auto& c : cases)
        for (const float size : kViewSizes)
        {
            const bool offered = scaleFits (size, c.room);
            EXPECT_EQ (offered, size <= c.largestOffered) << size << " in " << c.room.toString();
            const float opens = largestFittingScale (size, c.room);
            EXPECT_FLOAT_EQ (opens, offered ? size : c.largestOffered) << size << " in " << c.room.toString();
        }
}

TEST_F (SettingsFile, AnimaRateAndDescifre)
{
    struct Case { int rate; bool descifre; int expectedRate; bool expectedDescifre; };
    const Case cases[] = { { 5, true, 2, false }, { 2, true, 2, false }, { -1, false, 0, false }, { -1, true, 0, true },
                           { 1, false, 1, false }, { 0, true, 0, true } };
    for (const auto& c : cases)
    {
        file->setValue ("animaRate", c.rate);
        file->setValue ("descifre", c.descifre);
        const auto s = readWindowSettings (file.get());
        EXPECT_EQ (s.animaRate, c.expectedRate) << c.rate;
        EXPECT_EQ (s.descifre, c.expectedDescifre) << c.rate;
    }
    file->clear();
    EXPECT_EQ (readWindowSettings (file.get()).animaRate, 0);
    EXPECT_TRUE (readWindowSettings (file.get()).descifre);
}

//==============================================================================
namespace
{
// XDG_CONFIG_HOME pointed at a fresh folder of the test's own, put back afterwards; nothing at
// the earlier place (~/Ombrix, in the test's temporary home) when a case starts.
struct ConfigHome : public ::testing::Test
{
    void SetUp() override
    {
        if (const char* value = std::getenv ("XDG_CONFIG_HOME"))
            previous = value;
        config = juce::File::createTempFile ("config");
        ASSERT_TRUE (config.createDirectory());
        point (config.getFullPathName().toRawUTF8());
        earlierFolder().deleteRecursively();
    }
    void TearDown() override
    {
        point (previous.empty() ? nullptr : previous.c_str());
        config.deleteRecursively();
        earlierFolder().deleteRecursively();
    }

    static void point (const char* value)
    {
        if (value == nullptr)
            ::unsetenv ("XDG_CONFIG_HOME");
        else
            ::setenv ("XDG_CONFIG_HOME", value, 1);
    }
    static juce::File home() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }
    static juce::File earlierFolder() { return home().getChildFile ("Ombrix"); }
    static void write (const juce::File& file, const char* scale)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n")
                                           + "  <VALUE name=\"scale\" val=\"" + scale + "\"/>\n</PROPERTIES>\n"));
    }

    std::string previous;
    juce::File config;
};
} // namespace

TEST_F (ConfigHome, TheFileIsCreatedUnderXdgConfigHome)
{
    {
        auto file = openSettingsFile();
        file->setValue ("scale", 1.3);
        ASSERT_TRUE (file->saveIfNeeded());
    }
    const auto expected = config.getChildFile ("Ombrix").getChildFile ("ZELK TORNAVEL.settings");
    EXPECT_EQ (settingsFile(), expected);
    EXPECT_TRUE (expected.existsAsFile());
    EXPECT_NEAR (readWindowSettings (openSettingsFile().get()).scale, 1.3f, 1e-6f);
    EXPECT_FALSE (earlierFolder().exists()) << "no visible folder in the user's home";
}

TEST_F (ConfigHome, AFileAtTheEarlierPlaceIsReadOnceAndMoved)
{
    const auto earlier = earlierFolder().getChildFile ("ZELK TORNAVEL.settings");
    EXPECT_EQ (earlierSettingsFile(), earlier) << "JUCE's Linux default for the folder name";
    write (earlier, "1.3");

    EXPECT_NEAR (readWindowSettings (openSettingsFile().get()).scale, 1.3f, 1e-6f);
    EXPECT_TRUE (settingsFile().existsAsFile());
    EXPECT_TRUE (settingsFile().isAChildOf (config));
    EXPECT_FALSE (earlier.exists());
    EXPECT_FALSE (earlierFolder().exists()) << "the folder it leaves empty goes too";

    write (earlier, "0.85"); // an older version run since: the file that moved stays in charge
    EXPECT_NEAR (readWindowSettings (openSettingsFile().get()).scale, 1.3f, 1e-6f);
    EXPECT_TRUE (earlier.existsAsFile()) << "left where it is";
}

TEST_F (ConfigHome, TheEarlierFolderStaysWhenItHoldsMore)
{
    write (earlierSettingsFile(), "1.3");
    ASSERT_TRUE (earlierFolder().getChildFile ("notes.txt").replaceWithText ("mine"));
    EXPECT_NEAR (readWindowSettings (openSettingsFile().get()).scale, 1.3f, 1e-6f);
    EXPECT_FALSE (earlierSettingsFile().exists());
    EXPECT_TRUE (earlierFolder().getChildFile ("notes.txt").existsAsFile());
}

TEST_F (ConfigHome, UnsetEmptyOrRelativeMeansDotConfigInTheHome)
{
    const auto fallback = home().getChildFile (".config").getChildFile ("Ombrix").getChildFile ("ZELK TORNAVEL.settings");
    for (const char* value : { static_cast<const char*> (nullptr), "", "relative/config" })
    {
        point (value);
        EXPECT_EQ (settingsFile(), fallback) << (value == nullptr ? "unset" : value);
    }
}
