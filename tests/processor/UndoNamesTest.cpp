// Stamped undo-step names and the labels the history shows.
#include "processor/UndoNames.h"

#include <gtest/gtest.h>

using namespace zelk::tornavel;

namespace
{
// None of the texts stamped in these tests holds this control character, so the first one in a
// stamped name marks where the text ends and the time begins.
const juce::String kSeparator = juce::String::charToString (0x1f);
}

TEST (UndoNames, StampedNamesCarryTheTimeAndGiveTheirTextBack)
{
    for (const char* text : { "PRESET  Metal Choir", "FRENO  ON", "RANDOM  WHEEL STEPS  (BOLD)", "x" })
    {
        const auto stamped = stampUndoName (text);
        EXPECT_EQ (undoStepLabel (stamped), text);
        const auto time = stamped.fromFirstOccurrenceOf (kSeparator, false, false);
        // Milliseconds since 1970 take 13 digits from 2001 until 2286.
        EXPECT_EQ (time.length(), 13) << time;
        EXPECT_TRUE (time.containsOnly ("0123456789")) << time;
        // The clock is read again after the stamp was made, so the two times may differ; one
        // minute is ample.
        EXPECT_NEAR ((double) time.getLargeIntValue(), (double) juce::Time::currentTimeMillis(), 60000.0);
    }

    const auto nonAscii = juce::String (juce::CharPointer_UTF8 ("VAIV\xc3\x89N  THE PUCK"));
    EXPECT_EQ (undoStepLabel (stampUndoName (nonAscii)), nonAscii);
}

TEST (UndoNames, Labels)
{
    struct Case { juce::String name; juce::String label; };
    // An empty text, stamped or not, and a name that begins with the separator leave nothing
    // before the cut, so the label falls back to "CHANGE".
    const Case cases[] = {
        { stampUndoName ({}), "CHANGE" },
        { "", "CHANGE" },
        { "PRESET  INIT", "PRESET  INIT" },                          // never stamped: shown whole
        { "A" + kSeparator + "B" + kSeparator + "123", "A" },       // cut at the first separator
        { kSeparator + "1700000000000", "CHANGE" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (undoStepLabel (c.name), c.label) << c.name;
}

TEST (UndoNames, StepsStampedInTheSameMillisecondCarryTheSameTime)
{
    for (int attempt = 0; attempt < 1000; ++attempt)
    {
        const auto t0 = juce::Time::currentTimeMillis();
        const auto a = stampUndoName ("A");
        const auto b = stampUndoName ("B");
        // An unchanged reading after both stamps means they fell in one millisecond and must
        // match; otherwise the attempt proves nothing and is repeated.
        if (juce::Time::currentTimeMillis() != t0)
            continue;
        EXPECT_EQ (a.fromFirstOccurrenceOf (kSeparator, false, false), b.fromFirstOccurrenceOf (kSeparator, false, false));
        return;
    }
    GTEST_SKIP() << "the clock never held still for two stamps";
}
