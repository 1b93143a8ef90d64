// The FONT LICENCES window's text: every embedded licence under its heading.
#include "editor/FontLicences.h"

#include <gtest/gtest.h>

using namespace zelk::tornavel::editor;

// Checks one string at several points: the first heading at the very start, the rule of 40 dashes
// between blank lines before the SYNCOPATE heading, words from the licence texts, and a length
// that headings alone would not reach.
TEST (FontLicences, EveryEmbeddedLicenceUnderItsHeading)
{
    const auto text = fontLicencesText();
    EXPECT_TRUE (text.startsWith ("SAIRA CONDENSED (the lettering): SIL Open Font License 1.1\n\n"));
    EXPECT_TRUE (text.contains ("\n\n" + juce::String::repeatedString ("-", 40) + "\n\nSYNCOPATE (the name, NOCHE skin): Apache License 2.0\n\n"));
    EXPECT_TRUE (text.contains ("DESCIFRE KANA"));
    EXPECT_TRUE (text.contains ("Apache License"));
    EXPECT_TRUE (text.contains ("SIL OPEN FONT LICENSE") || text.contains ("SIL Open Font License"));
    EXPECT_GT (text.length(), 10000) << "the full licence texts, not just their names";
}
