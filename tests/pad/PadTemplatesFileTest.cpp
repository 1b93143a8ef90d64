/*
 * Checks how lists of pad templates are written to XML files and read back. One test goes through
 * the engine's own file by way of PadRig; the others call the file reader and writer directly on
 * scratch files. Input text is first put on disk and then parsed, so broken XML takes the same
 * route as a real file. The scratch files share one folder, which the last test locks for a
 * moment, so these tests must not run at the same time under one HOME.
 */
#include "PadRig.h"

using namespace zelk::test;
using zelk::pad::PadTemplate;
using zelk::pad::PadTemplateList;

namespace
{
// Under the test's own HOME: test processes run side by side, and one of them makes its folder
// read-only for a while.
juce::File scratchFile (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("pad-templates-test");
    folder.createDirectory();
    return folder.getChildFile (name);
}

PadTemplateList readText (const juce::String& text)
{
    // Each call overwrites the same file, so a case sees only its own text, but two calls must not
    // overlap.
    auto file = scratchFile ("read.xml");
    file.replaceWithText (text);
    return zelk::pad::readTemplatesFile (file);
}

void expectSame (const PadTemplate& a, const PadTemplate& b)
{
    // EXPECT rather than ASSERT, so one differing field doesn't hide the others.
    EXPECT_EQ (a.name, b.name);
    EXPECT_EQ (a.corners, b.corners);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (a.t[i], b.t[i]);
        EXPECT_EQ (a.c[i], b.c[i]);
        EXPECT_EQ (a.d[i], b.d[i]);
    }
}

TEST (PadTemplateFile, RoundTripThroughTheEnginesFile)
{
    PadRig rig;
    // Has to come before the save below, and holds only if no earlier run left a template file
    // behind.
    EXPECT_TRUE (zelk::pad::loadUserTemplates (rig.engine).empty()) << "no file yet";
    EXPECT_EQ (rig.engine.templatesFile().getFileName(), "Pad Templates.xml");
    EXPECT_EQ (rig.engine.templatesFile().getParentDirectory(), zelk::tornavel::presetsFolder().getParentDirectory());

    auto list = rig.engine.builtInTemplates();
    PadTemplate mine;
    // Non-ASCII letters, quotes, angle brackets and an ampersand all have to survive XML escaping
    // and the UTF-8 encoding.
    mine.name = juce::CharPointer_UTF8 ("MÍO \"<&>\"");
    mine.t[0] = "edge";
    mine.c[3] = "kick";
    mine.d[3] = true;
    list.push_back (mine);
    ASSERT_TRUE (zelk::pad::saveUserTemplates (rig.engine, list));

    const auto back = zelk::pad::loadUserTemplates (rig.engine);
    // Stops here on a size mismatch, since the loop indexes back by the positions of list.
    ASSERT_EQ (back.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i)
        expectSame (back[i], list[i]);
}

TEST (PadTemplateFile, WrittenInTheDefaultXmlTextFormat)
{
    PadTemplate t;
    t.name = "A";
    t.corners = true;
    t.c[0] = "bite";
    t.d[1] = true;
    const auto file = scratchFile ("format.xml");
    ASSERT_TRUE (zelk::pad::writeTemplatesFile (file, { t }));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PADTEMPLATES>\r\n"));
    // Unset fields are written out as well: t0 is an empty string and d0 is 0, while c0 and d1
    // carry the values set above.
    EXPECT_TRUE (text.contains ("<TEMPLATE name=\"A\" corners=\"1\" t0=\"\" c0=\"bite\" d0=\"0\" t1=\"\" c1=\"\" d1=\"1\""));
    // With each CRLF pair removed, any line feed left over would be a bare one.
    EXPECT_FALSE (text.replace ("\r\n", "").contains ("\n")) << "CRLF line ends";
    EXPECT_GE (juce::StringArray::fromLines (text.trim()).size(), 5) << "the element's attributes wrap";
}

TEST (PadTemplateFile, ReadsEveryChildWhateverItsTag)
{
    const auto list = readText ("<OTHER><TEMPLATE name=\"ONE\" corners=\"yes\" c0=\"edge\" d0=\" true\"/>"
                                "<SOMETHING t2=\"bite\" d1=\"no\" corners=\"0\"/>"
                                "<X name=\"THREE\" d3=\"1\" corners=\"T\"><NESTED name=\"IGNORED\"/></X></OTHER>");
    // Three, not four: NESTED sits inside the third child, and only direct children of the root
    // become templates.
    ASSERT_EQ (list.size(), 3u);
    EXPECT_EQ (list[0].name, "ONE");
    EXPECT_TRUE (list[0].corners);
    EXPECT_EQ (list[0].c[0], "edge");
    EXPECT_TRUE (list[0].d[0]) << "leading white space before a true word";
    EXPECT_EQ (list[1].name, "") << "a child without a name";
    EXPECT_FALSE (list[1].corners);
    EXPECT_EQ (list[1].t[2], "bite");
    EXPECT_FALSE (list[1].d[1]);
    EXPECT_TRUE (list[2].corners);
    EXPECT_TRUE (list[2].d[3]);
}

TEST (PadTemplateFile, BrokenFilesLoadWhatTheyCanAndNeverCrash)
{
    struct Case
    {
        const char* what;
        juce::String text;
        size_t expected;
    };
    const auto deep = juce::String::repeatedString ("<a>", 200000);
    // Every tag is closed here, so depth alone accounts for the expected empty list; the unclosed
    // string is a separate case.
    const auto deepClosed = deep + juce::String::repeatedString ("</a>", 200000);
    const auto many = "<PADTEMPLATES>" + juce::String::repeatedString ("<TEMPLATE name=\"T\"/>", 3000) + "</PADTEMPLATES>";

    const Case cases[] = {
        { "empty", "", 0 },
        { "not XML", "Pad templates, one a line", 0 },
        { "cut short", "<PADTEMPLATES><TEMPLATE name=\"A\"/><TEMPLATE na", 0 },
        { "a root without children", "<PADTEMPLATES/>", 0 },
        { "binary", juce::String::fromUTF8 ("\xff\xfe\x00\x01<\x80>", 6), 0 },
        { "nested far too deep", deepClosed, 0 },
        { "deep and unclosed", deep, 0 },
        { "attributes of every kind", "<P><T name=\"\" corners=\"maybe\" t0=\"\xc3\xa9\" d0=\"\" d1=\"-1\" t9=\"x\"/></P>", 1 },
        { "thousands of templates", many, 3000 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (readText (c.text).size(), c.expected) << c.what;

    EXPECT_TRUE (zelk::pad::readTemplatesFile (scratchFile ("missing.xml")).empty());
    EXPECT_TRUE (zelk::pad::readTemplatesFile (scratchFile ("")).empty()) << "a folder";
}

TEST (PadTemplateFile, AFailedWriteIsReportedAndLeavesTheOldFile)
{
    const auto file = scratchFile ("kept.xml");
    PadTemplate t;
    t.name = "OLD";
    ASSERT_TRUE (zelk::pad::writeTemplatesFile (file, { t }));

    // A folder in the way of the parent folder: nothing can be created there.
    const auto blocker = scratchFile ("blocker");
    blocker.replaceWithText ("a file, not a folder");
    // The parent of this path is the plain file just written, so the folder can't be created and
    // the writer must return false.
    EXPECT_FALSE (zelk::pad::writeTemplatesFile (blocker.getChildFile ("Pad Templates.xml"), { t }));

    // The folder refuses new files: the temporary file cannot be made, the old file stays.
    const auto folder = file.getParentDirectory();
    folder.setReadOnly (true);
    t.name = "NEW";
    const bool written = zelk::pad::writeTemplatesFile (file, { t });
    // Unlocked before any assertion, because a failing ASSERT returns at once and would leave the
    // folder read-only for later scratch files.
    folder.setReadOnly (false);
    // Some accounts can write despite the read-only flag; the write then succeeds and there is no
    // old content to check.
    if (! written)
    {
        const auto back = zelk::pad::readTemplatesFile (file);
        ASSERT_EQ (back.size(), 1u);
        EXPECT_EQ (back[0].name, "OLD");
    }
}
} // namespace
