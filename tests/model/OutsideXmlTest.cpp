// The one reader of outside XML and of outside numbers: what it takes and what it refuses whole.
#include "model/NumberText.h"
#include "model/OutsideXml.h"

#include "tests/support/StateBlock.h"
#include "tests/support/XmlTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Named, not anonymous: the tests of a folder build as one unity source.
namespace outside_xml_test
{
using namespace zelk::tornavel;
using zelk::test::deepBehind;
using zelk::test::repeated;
using zelk::test::stateBlockOf;

// Hands over the length as well, so a zero byte inside the text reaches the reader instead of
// ending the text early.
juce::ValueTree readText (const std::string& text) { return readXmlTree (text.data(), text.size()); }
} // namespace outside_xml_test

using namespace outside_xml_test;

TEST (OutsideXml, RefusesWholeWhatIsNoPlainXmlOfOurs)
{
    struct Case
    {
        const char* what;
        std::string text;
    };
    // Each text breaks a rule the reader must keep. The tags one level past the limit are
    // balanced, so depth alone can refuse them. The text with the zero byte gives its length, 10
    // characters and the zero, because a plain literal would stop before it. In the bad UTF-8, C3
    // announces a second byte that 28 can't be.
    const Case cases[] = {
        { "depth behind a comment", deepBehind ("<!--", "-->", 5000) },
        { "depth behind CDATA", deepBehind ("<![CDATA[", "]]>", 5000) },
        { "depth behind a processing instruction", deepBehind ("<?p ", "?>", 5000) },
        { "depth in the open", "<a>" + repeated ("<z>", 100000) + repeated ("</z>", 100000) + "</a>" },
        { "one level past the limit", repeated ("<z>", kMaxXmlDepth + 1) + repeated ("</z>", kMaxXmlDepth + 1) },
        { "a document type", "<!DOCTYPE a><a/>" },
        { "entities doubling", "<!DOCTYPE a [<!ENTITY x \"xx\"><!ENTITY y \"&x;&x;&x;&x;\">]><a v=\"&y;\"/>" },
        { "entities naming each other", "<!DOCTYPE a [<!ENTITY x \"&y;\"><!ENTITY y \"&x;\">]><a v=\"&x;\"/>" },
        { "an outside entity", "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a v=\"&x;\"/>" },
        { "a parameter entity", "<!DOCTYPE a [<!ENTITY % p \"<!ENTITY x 'y'>\"> %p;]><a v=\"&x;\"/>" },
        { "an entity never declared", "<a v=\"&x;\"/>" },
        { "a character reference cut off", "<x>&#x" },
        { "a character reference cut off in an attribute", "<x v=\"&#x4" },
        { "a character reference to no character", "<a v=\"&#0;\"/>" },
        { "a character reference past Unicode", "<a v=\"&#x110000;\"/>" },
        { "a repeated attribute", "<a v=\"1\" v=\"2\"/>" },
        { "a second root", "<a/><a/>" },
        { "a tag left open", "<a><b/>" },
        { "a zero byte", std::string ("<a v=\"1\"/>\0", 11) },
        { "bytes that are no UTF-8", "<a v=\"\xC3\x28\"/>" },
        { "an encoding expat doesn't know", "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><a/>" },
        { "too many attributes", "<a" + [] {
              std::string attributes;
              // The `<=` makes one attribute more than the limit. Their names all differ, so the
              // rule against repeated attributes can't be what refuses the text.
              for (int i = 0; i <= kMaxXmlAttributes; ++i)
                  attributes += " a" + std::to_string (i) + "=\"1\"";
              return attributes;
          }() + "/>" },
        { "nothing", "" },
        { "no markup", "ZELK_TORNAVEL edge=100" },
    };
    // EXPECT rather than ASSERT, so that one run names every case the reader wrongly takes.
    for (const auto& c : cases)
        EXPECT_FALSE (readText (c.text).isValid()) << c.what;
}

TEST (OutsideXml, TakesWellFormedTextWithWhatItMayHold)
{
    // Comments, CDATA, processing instructions and text anywhere, a mark of UTF-8, the five
    // entities and character references: taken, and the attributes read as written.
    const std::string text = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a -->"
                             "<ZELK_TORNAVEL presetName=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x42;\">text<?p x?>"
                             "<![CDATA[</ZELK_TORNAVEL>]]><PARAM id=\"edge\" value=\"440\"/><!-- </PARAM> --></ZELK_TORNAVEL>\n<?end?>";
    const auto tree = readText (text);
    ASSERT_TRUE (tree.isValid());
    EXPECT_TRUE (tree.hasType ("ZELK_TORNAVEL"));
    // The five named entities give the first five characters, then &#65; is A in decimal and
    // &#x42; is B in hexadecimal.
    EXPECT_EQ (tree.getProperty ("presetName").toString(), "&<>\"'AB");
    // Only the PARAM element counts as a child: the text, CDATA, comment and processing
    // instruction leave none behind. The closing tags written inside the CDATA and the comment
    // must not end an element either.
    ASSERT_EQ (tree.getNumChildren(), 1);
    EXPECT_EQ (tree.getChild (0).getProperty ("value").toString(), "440");

    // The deepest and widest it takes.
    EXPECT_TRUE (readText (repeated ("<z>", kMaxXmlDepth) + repeated ("</z>", kMaxXmlDepth)).isValid());
    // Exactly as many attributes as the limit allows, the counterpart of the refused text above
    // that has one more. Together they pin the limit from both sides.
    std::string wide = "<a";
    for (int i = 0; i < kMaxXmlAttributes; ++i)
        wide += " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
    const auto widest = readText (wide + "/>");
    ASSERT_TRUE (widest.isValid());
    EXPECT_EQ (widest.getNumProperties(), kMaxXmlAttributes);
    EXPECT_EQ (widest.getPropertyName (7).toString(), "a7"); // in the order written

    // UTF-16 with its mark, as expat reads it.
    const std::string utf16 ("\xFF\xFE<\0a\0 \0v\0=\0\"\0\xE9\0\"\0/\0>\0", 22);
    // The 22 bytes are a two-byte mark, FF FE for little endian, and ten characters of two bytes
    // each. The length is spelled out because every second byte of the text is zero. E9 00 is
    // U+00E9, which is C3 A9 in UTF-8.
    const auto fromUtf16 = readText (utf16);
    ASSERT_TRUE (fromUtf16.isValid());
    EXPECT_EQ (fromUtf16.getProperty ("v").toString(), juce::String (juce::CharPointer_UTF8 ("\xC3\xA9")));
}

TEST (OutsideXml, NamesAreReadAsWrittenWhateverTheElementBeforeHeld)
{
    // Elements alike and unlike in a row, the same names at other places, names that start
    // alike, one of them not ASCII: each name is its own.
    const std::string text = "<ZELK_TORNAVEL><PARAM id=\"edge\" value=\"1\"/><PARAM id=\"bite\" value=\"2\"/>"
                             "<PARAM value=\"3\" id=\"knife\"/><PARAMS idx=\"4\" valueA=\"5\"/><PARAM id=\"a\"/>"
                             "<P\xC3\x89 \xC3\xA9=\"6\" id=\"b\"/></ZELK_TORNAVEL>";
    const auto tree = readText (text);
    ASSERT_TRUE (tree.isValid());
    // An ASSERT, because the loop below indexes the children by the expected list; a wrong count
    // should stop the test here.
    ASSERT_EQ (tree.getNumChildren(), 6);

    struct Expected
    {
        const char* type;
        // A list of pairs rather than a map, since the order is part of what is tested: the third
        // element has its value before its id.
        std::vector<std::pair<const char*, const char*>> properties; // in the order written
    };
    const std::vector<Expected> expected {
        { "PARAM", { { "id", "edge" }, { "value", "1" } } },
        { "PARAM", { { "id", "bite" }, { "value", "2" } } },
        { "PARAM", { { "value", "3" }, { "id", "knife" } } },
        { "PARAMS", { { "idx", "4" }, { "valueA", "5" } } },
        { "PARAM", { { "id", "a" } } },
        { "P\xC3\x89", { { "\xC3\xA9", "6" }, { "id", "b" } } },
    };
    for (int i = 0; i < (int) expected.size(); ++i)
    {
        const auto child = tree.getChild (i);
        const auto& want = expected[(size_t) i];
        EXPECT_EQ (child.getType().toString(), juce::String::fromUTF8 (want.type)) << "child " << i;
        // Checked before the inner loop, which would otherwise ask for properties that aren't
        // there or pass over extra ones.
        ASSERT_EQ (child.getNumProperties(), (int) want.properties.size()) << "child " << i;
        for (int p = 0; p < (int) want.properties.size(); ++p)
        {
            EXPECT_EQ (child.getPropertyName (p).toString(), juce::String::fromUTF8 (want.properties[(size_t) p].first)) << "child " << i;
            // Looks the value up by the name just read, so a value attached to the wrong name is
            // caught as well as a wrong name.
            EXPECT_EQ (child.getProperty (child.getPropertyName (p)).toString(), want.properties[(size_t) p].second) << "child " << i;
        }
    }
    // The names are JUCE's own: the same identifiers its pool gives everywhere else.
    EXPECT_TRUE (tree.getChild (0).hasType (juce::Identifier ("PARAM")));
    // JUCE compares identifiers by the address of their pooled text, not by their letters. A name
    // spelled the same but held elsewhere would print correctly and still be missed by every
    // property lookup, so the test compares addresses. Property 1 of child 2 is its id, which
    // stands after the value there.
    EXPECT_EQ (tree.getChild (2).getPropertyName (1).getCharPointer().getAddress(), juce::Identifier ("id").getCharPointer().getAddress());
}

TEST (OutsideXml, ATextCutAnywhereIsRefused)
{
    // A state with every kind of token in it, cut after each of its bytes.
    const std::string text = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c --><ZELK_TORNAVEL presetName=\"A&amp;B&#x41;\" "
                             "factory=\"3\"><![CDATA[d]]><?pi x?>&lt;&#65;<PARAM id=\"edge\" value=\"440.5e0\"/><PAD rate=\"2\"></PAD>"
                             "<VAIVEN><SHORE index=\"1\" name=\"&quot;B&apos;\" values=\"edge=1 bite=0.5\"/></VAIVEN></ZELK_TORNAVEL>";
    // The whole text has to be taken first; otherwise the refusals below could come from something
    // other than the cut.
    ASSERT_TRUE (readText (text).isValid());
    // Runs from the empty text to the one that lacks only its last `>`. ASSERT stops at the first
    // cut that is taken, since its neighbours would likely repeat the same failure.
    for (size_t cut = 0; cut < text.size(); ++cut)
        ASSERT_FALSE (readText (text.substr (0, cut)).isValid()) << "cut after " << cut << " bytes";
}

TEST (OutsideXml, StateBlocksAreReadWithinTheirLength)
{
    const std::string text = "<a v=\"1\"/>";
    // The pointer and the size come from two separate temporary blocks of equal content; both live
    // until the whole expression has been evaluated, so the pointer stays good during the call.
    EXPECT_TRUE (readXmlStateBlock (stateBlockOf (text).getData(), stateBlockOf (text).getSize()).isValid());

    auto longer = stateBlockOf (text);
    // The text's recorded length is left as it was while the block shrinks under it. A reader that
    // trusted the length would read beyond the memory it was given.
    longer.setSize (longer.getSize() - 3); // the length runs past the block's end
    EXPECT_FALSE (readXmlStateBlock (longer.getData(), longer.getSize()).isValid());
    auto other = stateBlockOf (text);
    // Only the first byte differs from the block accepted above, so the reader has to check how a
    // block begins and not just look for XML in it.
    static_cast<char*> (other.getData())[0] = 'X';
    EXPECT_FALSE (readXmlStateBlock (other.getData(), other.getSize()).isValid());
    // No data at all is refused like any other bad block, without the pointer being read.
    EXPECT_FALSE (readXmlStateBlock (nullptr, 0).isValid());
}

TEST (NumberText, ReadsOnlyFiniteDecimalNumbers)
{
    struct Case
    {
        const char* text;
        // Empty, written {} below, means that the text must be refused.
        std::optional<double> number;
    };
    // Size is judged by the value, not by the exponent alone. 1e39 is past a float but fits a
    // double; 1e9999999999 fits neither and is refused, while 1e-9999999999 is too small and
    // becomes 0. 0e500 is 0 whatever its exponent. Blanks around the number are allowed, but
    // anything else left over, as in 12abc, refuses the whole text.
    const Case cases[] = {
        { "0.5", 0.5 },         { " 0.5 ", 0.5 },       { "+2", 2.0 },          { "-3.25e2", -325.0 },
        { "1e-05", 1.0e-5 },    { ".5", 0.5 },          { "5.", 5.0 },          { "1e39", 1.0e39 },
        { "0e500", 0.0 },       { "1e9999999999", {} }, { "-1e9999999999", {} }, { "1e-9999999999", 0.0 },
        { "0x10", {} },         { "0x1p3", {} },        { "nan", {} },          { "NaN", {} },
        { "inf", {} },          { "-inf", {} },         { "Infinity", {} },     { "1,5", {} },
        { "1.2.3", {} },        { "12abc", {} },        { "", {} },             { "-", {} },
        { "e5", {} },           { "++1", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (readNumber (std::string_view (c.text)), c.number) << '"' << c.text << '"';

    const auto negativeZero = readNumber (std::string_view ("-0"));
    ASSERT_TRUE (negativeZero.has_value());
    // -0.0 == 0.0 holds in floating point, so the comparison alone can't tell whether the sign was
    // kept.
    EXPECT_TRUE (*negativeZero == 0.0 && std::signbit (*negativeZero));

    size_t used = 0;
    EXPECT_EQ (readLeadingNumber ("12.5 kHz", used), 12.5);
    // Counts the characters of "12.5" and not the blank after them, so a caller can go on to the
    // unit from there.
    EXPECT_EQ (used, 4u);
    // A leading number too large for a double gives none, rather than infinity or a shorter number
    // cut from its digits.
    EXPECT_FALSE (readLeadingNumber ("1e99999999999999 dB", used).has_value());
}

TEST (NumberText, PropertiesBecomeNumbersInRangeOrTheirFallback)
{
    // The arguments after the value are the fallback, the lowest and the highest result. A
    // fraction is cut off, so 1.9 becomes 1. A finite number outside the range goes to the nearer
    // end, so twenty nines become 16.
    EXPECT_EQ (intOf (juce::var ("7"), 1, 1, 16), 7);
    EXPECT_EQ (intOf (juce::var ("1.9"), 1, 1, 16), 1);
    EXPECT_EQ (intOf (juce::var ("99999999999999999999"), 1, 1, 16), 16);
    EXPECT_EQ (intOf (juce::var ("-1e300"), 1, 1, 16), 1);
    // Too large to be a number at all, so the fallback 3 comes back and not the upper end 16. A
    // missing property and a NaN take the same path.
    EXPECT_EQ (intOf (juce::var ("1e9999999999"), 3, 1, 16), 3);
    EXPECT_EQ (intOf (juce::var(), 3, 1, 16), 3);
    EXPECT_EQ (intOf (juce::var (12), 3, 1, 16), 12);
    EXPECT_EQ (intOf (juce::var (std::nan ("")), 3, 1, 16), 3);

    // Where the expected answer is the opposite of the fallback, the value itself must have
    // decided: "True" counts in spite of its capital, and "no" is false against a true fallback.
    // The missing property gives its fallback.
    EXPECT_TRUE (boolOf (juce::var ("1"), false));
    EXPECT_TRUE (boolOf (juce::var ("True"), false));
    EXPECT_FALSE (boolOf (juce::var ("0"), true));
    EXPECT_FALSE (boolOf (juce::var ("no"), true));
    EXPECT_TRUE (boolOf (juce::var ("1e9999999999"), true));
    EXPECT_FALSE (boolOf (juce::var ("junk"), false));
    EXPECT_TRUE (boolOf (juce::var(), true));
    EXPECT_FALSE (boolOf (juce::var (false), true));
}
