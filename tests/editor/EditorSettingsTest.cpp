// The editor settings file: what a stored value gives the window, and its defaults.
#include "editor/EditorSettings.h"

#include "GeometryPrinters.h"

#include <gtest/gtest.h>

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
                           { "1.75", { 1750, 1512 } }, { "0.7", { 700, 605 } }, { "nonsense", { 700, 605 } } };
    for (const auto& c : cases)
    {
        file->setValue ("scale", c.stored);
        EXPECT_EQ (windowSizeForScale (readWindowSettings (file.get()).scale), c.size) << c.stored;
    }
    file->removeValue ("scale");
    EXPECT_EQ (windowSizeForScale (readWindowSettings (file.get()).scale), juce::Point<int> (1000, 864));
    EXPECT_EQ (windowSizeForScale (std::numeric_limits<float>::quiet_NaN()), juce::Point<int> (1000, 864));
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
