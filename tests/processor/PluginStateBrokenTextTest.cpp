// A state block whose text is not UTF-8 (a byte flipped on the way, a block from elsewhere) is
// not XML, and is ignored like any other unreadable block. JUCE's token splitter steps back
// over a stray continuation byte past the start of its token, so such text read as a shore
// used to corrupt the heap.
#include "processor/ZelkTornavelProcessor.h"

#include "tests/support/StateBlock.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace zelk::tornavel;

juce::MemoryBlock rawBlock (const std::string& text) { return zelk::test::stateBlockOf (text); }

std::string stateWith (const std::string& shoreValues, const std::string& presetName)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ZELK_TORNAVEL presetName=\"" + presetName
           + "\"><PARAM id=\"edge\" value=\"440\"/><VAIVEN><SHORE index=\"1\" name=\"B\" values=\"" + shoreValues
           + "\"/></VAIVEN></ZELK_TORNAVEL>";
}
} // namespace

TEST (PluginStateBrokenText, TextThatIsNotUtf8IsIgnored)
{
    struct Case
    {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        { "stray continuation bytes in a shore", stateWith ("edge=1 \x80\xA0 bite=0.5", "Mine") },
        { "a stray continuation byte ending a shore", stateWith ("edge=1 \xA0", "Mine") },
        { "a lead byte without its continuation", stateWith ("edge=1 \xE2\x82 bite=0.5", "Mine") },
        { "a broken preset name", stateWith ("edge=1", "Mi\xFFne") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ZelkTornavelProcessor p;
        const float edgeBefore = p.rawValue (idx::edge);
        const auto block = rawBlock (c.text);
        p.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_EQ (p.rawValue (idx::edge), edgeBefore);
        EXPECT_EQ (p.presetIdentity().presetName(), "INIT");
        EXPECT_FALSE (p.storedShores()[1].has_value());
    }
}

TEST (PluginStateBrokenText, TheSameTextInUtf8Loads)
{
    ZelkTornavelProcessor p;
    const auto block = rawBlock (stateWith ("edge=1 bite=0.5", "Min\xC3\xA9"));
    p.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_NEAR (p.rawValue (idx::edge), 440.0f, 0.01f);
    EXPECT_EQ (p.presetIdentity().presetName(), juce::String (juce::CharPointer_UTF8 ("Min\xC3\xA9")));
    ASSERT_TRUE (p.storedShores()[1].has_value());
    EXPECT_EQ (p.storedShores()[1]->values[(size_t) idx::bite], 0.5f);
}
