// What the processor's readers do with outside texts the one XML reader refuses, and with the
// texts that used to crash or misread.
#include "model/OutsideXml.h"
#include "processor/MidiMap.h"
#include "processor/UserFiles.h"
#include "processor/ZelkTornavelProcessor.h"

#include "tests/support/StateBlock.h"
#include "tests/support/XmlTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

// Named, not anonymous: the tests of a folder build as one unity source.
namespace outside_xml_readers_test
{
using namespace zelk::tornavel;
using zelk::test::deepBehind;
using zelk::test::repeated;
using zelk::test::stateBlockOf;

std::string stateTextOf (const juce::MemoryBlock& block)
{
    return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}

juce::MemoryBlock savedState (ZelkTornavelProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}
} // namespace outside_xml_readers_test

using namespace outside_xml_readers_test;

// HOME is the test run's own temporary folder (TestMain.cpp): the user's folders go after each test.
class OutsideXmlReaders : public ::testing::Test
{
protected:
    void SetUp() override { userFolder().deleteRecursively(); }
    void TearDown() override
    {
        userFolder().deleteRecursively();
        scratch.deleteRecursively();
    }
    static juce::File userFolder() { return presetsFolder().getParentDirectory(); }

    juce::File scratch = juce::File::createTempFile ("outside-xml");
};

TEST_F (OutsideXmlReaders, ADeepStateBehindACommentChangesNothing)
{
    ZelkTornavelProcessor p;
    p.loadFactoryPreset (3);
    const auto before = savedState (p);

    auto text = stateTextOf (before);
    const auto rootEnd = text.find ('>', text.find ("<ZELK_TORNAVEL"));
    text.insert (rootEnd + 1, "<!--" + repeated ("</z>", 5000) + "-->" + repeated ("<z>", 5000) + repeated ("</z>", 5000));
    const auto hostile = stateBlockOf (text);
    p.setStateInformation (hostile.getData(), (int) hostile.getSize());

    EXPECT_EQ (savedState (p), before);
}

TEST_F (OutsideXmlReaders, AMidiMapCutInsideACharacterReferenceLoadsNothingAndStaysOnDisk)
{
    const auto file = MidiMap ({}, "ZELK TORNAVEL").file();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData ("<x>&#x", 6));

    ZelkTornavelProcessor p; // reads the map as every new instance does
    EXPECT_TRUE (p.midiLinks().listLinks().empty());
    juce::MemoryBlock onDisk;
    ASSERT_TRUE (file.loadFileAsData (onDisk));
    EXPECT_EQ (onDisk, juce::MemoryBlock ("<x>&#x", 6));
}

TEST_F (OutsideXmlReaders, ALongExponentReadsAsNotANumberEverywhere)
{
    ZelkTornavelProcessor p;
    const auto edgeDefault = p.rawValue (idx::edge);
    const std::string text = "<ZELK_TORNAVEL presetName=\"X\" factory=\"1e9999999999\"><PARAM id=\"edge\" value=\"1e9999999999\"/>"
                             "<PARAM id=\"bite\" value=\"-1e9999999999\"/><PAD rate=\"1e9999999999\" size=\"1e9999999999\" on=\"1e9999999999\"/>"
                             "<MIDI_SETTINGS channel=\"1e9999999999\" programChange=\"1e9999999999\" outChannel=\"99999999999999999999\"/>"
                             "<VAIVEN><SHORE index=\"1e9999999999\" name=\"A\" values=\"edge=1\"/>"
                             "<SHORE index=\"2\" name=\"B\" values=\"edge=1e9999999999 bite=0.5\"/></VAIVEN></ZELK_TORNAVEL>";
    const auto block = stateBlockOf (text);
    p.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (p.rawValue (idx::edge), edgeDefault);
    EXPECT_EQ (p.presetIdentity().presetName(), "X");
    EXPECT_EQ (p.presetIdentity().factoryRow(), 0);
    EXPECT_EQ (p.midiSettings().channel(), 0);
    EXPECT_EQ (p.midiSettings().outChannel(), 16);
    EXPECT_EQ (p.pad().driveRate(), 2);
    EXPECT_FLOAT_EQ (p.pad().driveSize(), 0.7f);
    EXPECT_FALSE (p.storedShores()[1].has_value());
    ASSERT_TRUE (p.storedShores()[2].has_value());
    EXPECT_EQ (p.storedShores()[2]->values[(size_t) idx::bite], 0.5f);
    for (int i = 0; i < kNumTableParams; ++i)
        EXPECT_TRUE (std::isfinite (p.rawValue ((size_t) i))) << paramSpecs()[(size_t) i].id;

    // A user file with the same number: read as not a number, the rest kept.
    const auto values = readValuesText ("<ZELK_TORNAVEL><PARAM id=\"edge\" value=\"1e9999999999\"/><PARAM id=\"bite\" value=\"0.25\"/></ZELK_TORNAVEL>");
    ASSERT_TRUE (values.has_value());
    EXPECT_EQ ((*values)[(size_t) idx::edge], edgeDefault);
    EXPECT_EQ ((*values)[(size_t) idx::bite], 0.25f);
}

TEST_F (OutsideXmlReaders, AParametersIdOnAnotherElementIsReadAsANumberToo)
{
    // The parameter tree takes the first child whose id names a parameter, whatever its type: a
    // long exponent there reads as not a number, as a word does.
    const auto rateAfterLoading = [] (const std::string& value) {
        ZelkTornavelProcessor p;
        const auto block = stateBlockOf ("<ZELK_TORNAVEL presetName=\"X\"><PAREM id=\"rate\" value=\"" + value
                                         + "\"/><PARAM id=\"rate\" value=\"2\"/></ZELK_TORNAVEL>");
        p.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (p.presetIdentity().presetName(), "X");
        return p.rawValue (idx::rate);
    };
    const auto rate = rateAfterLoading ("1e9999999999");
    EXPECT_TRUE (std::isfinite (rate));
    EXPECT_EQ (rate, rateAfterLoading ("not a number"));
}

TEST_F (OutsideXmlReaders, AStateWithoutAPadSavesLoadsAndSavesTheSame)
{
    ZelkTornavelProcessor p;
    auto text = stateTextOf (savedState (p));
    const auto pad = text.find ("<PAD");
    ASSERT_NE (pad, std::string::npos);
    text.erase (pad, text.find ("/>", pad) + 2 - pad);
    const auto withoutPad = stateBlockOf (text);
    p.setStateInformation (withoutPad.getData(), (int) withoutPad.getSize());

    const auto first = savedState (p);
    p.setStateInformation (first.getData(), (int) first.getSize());
    p.pad().isOn(); // the pad panel and the pad's timer read the pad's settings
    const auto second = savedState (p);
    const auto firstText = stateTextOf (first), secondText = stateTextOf (second);
    EXPECT_NE (firstText.find ("<PAD"), std::string::npos);
    EXPECT_NE (secondText.find ("<PAD"), std::string::npos);
    EXPECT_TRUE (firstText == secondText);
}

TEST_F (OutsideXmlReaders, SettingsFilesAreMadeSafeForJucesOwnReader)
{
    ASSERT_TRUE (scratch.createDirectory());
    const auto file = scratch.getChildFile ("some.settings");

    // A file the reader refuses is set aside whole.
    const std::string deep = "<PROPERTIES><!--" + repeated ("</z>", 3000) + "-->" + repeated ("<z>", 3000) + "</PROPERTIES>";
    ASSERT_TRUE (file.replaceWithData (deep.data(), deep.size()));
    EXPECT_TRUE (readySettingsFile (file));
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (file.getSiblingFile ("some.settings.unreadable").getSize(), (juce::int64) deep.size());

    // A file it takes is written as JUCE writes it: a value that looks like XML becomes its
    // element, and a processing instruction inside an element is gone.
    const std::string odd = "<PROPERTIES><VALUE name=\"scale\" val=\"1.15\"/><?p?><VALUE name=\"x\" val=\"&lt;a&gt;b&lt;?y?&gt;c&lt;/a&gt;\"/></PROPERTIES>";
    ASSERT_TRUE (file.replaceWithData (odd.data(), odd.size()));
    EXPECT_TRUE (readySettingsFile (file));
    const auto written = file.loadFileAsString();
    EXPECT_FALSE (written.contains ("<?p")) << written;
    EXPECT_TRUE (written.contains ("<a/>")) << written;
    juce::PropertiesFile::Options options;
    juce::PropertiesFile properties (file, options);
    EXPECT_EQ (properties.getValue ("scale"), "1.15");

    // A file JUCE wrote is left as it is.
    const auto juceWritten = scratch.getChildFile ("juce.settings");
    {
        juce::PropertiesFile::Options juceOptions;
        juce::PropertiesFile byJuce (juceWritten, juceOptions);
        byJuce.setValue ("scale", 1.15);
        byJuce.setValue ("random", "50|STEPS WHEEL");
        ASSERT_TRUE (byJuce.saveIfNeeded());
    }
    const auto juceText = juceWritten.loadFileAsString();
    EXPECT_TRUE (readySettingsFile (juceWritten));
    EXPECT_EQ (juceWritten.loadFileAsString(), juceText);

    // Written once: the next start finds it as it left it.
    const auto modified = file.getLastModificationTime();
    juce::Thread::sleep (20);
    EXPECT_TRUE (readySettingsFile (file));
    EXPECT_EQ (file.getLastModificationTime(), modified);
}
