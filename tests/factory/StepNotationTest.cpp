// The two lane notations of the factory rows: level digits, the KNIFE and GLASS shape letters,
// strike counts, and how each notation fills the rest of a lane.
#include "factory/StepNotation.h"
#include "model/ParamTable.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace zelk::tornavel;

namespace
{
// Starting every entry at -1 lets a test tell a step that was written as 0 from one that was never
// touched.
struct Values
{
    Values() { v.fill (-1.0f); } // a marker no notation writes
    float step (int firstIndex, int k) const { return v[(size_t) (firstIndex + k - 1)]; } // k from 1
    std::array<float, kNumTableParams> v;
};
} // namespace

TEST (StepNotation, LevelDigits)
{
    struct Case { char c; float level; };
    const Case cases[] = {
        { '0', 0.0f }, { '1', 1.0f / 15.0f }, { '8', 8.0f / 15.0f }, { '9', 9.0f / 15.0f },
        { 'A', 10.0f / 15.0f }, { 'F', 1.0f }, { 'G', 0.0f }, { ' ', 0.0f }, { '-', 0.0f },
    };
    // EXPECT_EQ compares floats exactly, so a level must be the same float as the digit's value
    // divided by 15. Characters past F, blanks and hyphens count as level 0, not as errors.
    for (const auto& c : cases)
        EXPECT_EQ (levelOfDigit (c.c), c.level) << c.c;

    for (const char* pair : { "aA", "bB", "cC", "dD", "eE", "fF" })
        EXPECT_EQ (levelOfDigit (pair[0]), levelOfDigit (pair[1])) << pair;
}

TEST (StepNotation, KnifeLevelStringsRepeatWithTheirOwnPeriod)
{
    {
        Values x;
        // Sixteen characters whose halves differ only at the end, B at step 8 and C at step 16, so
        // a fill that repeated every 8 steps would fail below.
        fillLevelSteps (x.v.data(), idx::edgeStep0, "68796A7B68796A7C");
        const float first[4] { 6.0f / 15, 8.0f / 15, 7.0f / 15, 9.0f / 15 };
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ (x.step (idx::edgeStep0, k), first[k - 1]);
        for (int k = 17; k <= 64; ++k)
            EXPECT_EQ (x.step (idx::edgeStep0, k), x.step (idx::edgeStep0, (k - 1) % 16 + 1)) << k;
        EXPECT_EQ (x.v[idx::edgeStep0 - 1], -1.0f); // nothing before the lane
        EXPECT_EQ (x.v[idx::biteStep0], -1.0f);     // nothing after it
    }
    {
        Values x;
        // With 27 characters the lane ends partway through the third pass: step 28 starts over at
        // character 1, and step 64 is (64 - 1) % 27 + 1 = 10.
        fillLevelSteps (x.v.data(), idx::biteStep0, "F9C7FAC8F9C7FBC8F9C7FAC8F9C");
        EXPECT_EQ (x.step (idx::biteStep0, 1), 1.0f);
        EXPECT_EQ (x.step (idx::biteStep0, 28), x.step (idx::biteStep0, 1));
        EXPECT_EQ (x.step (idx::biteStep0, 64), x.step (idx::biteStep0, 10));
        EXPECT_EQ (x.v[idx::shapeStep0], -1.0f);
    }
    {
        // 64 characters fill the lane exactly; anything after them is never read.
        std::string digits;
        // Stepping by 7 modulo 16 gives 0, 7, E, 5, C and so on, reaching every digit once in 16
        // steps, so a shifted or skipped character shows up.
        for (int k = 0; k < 64; ++k)
            digits += "0123456789ABCDEF"[(k * 7) % 16];
        Values x;
        fillLevelSteps (x.v.data(), idx::edgeStep0, (digits + "FFFF").c_str());
        for (int k = 1; k <= 64; ++k)
            EXPECT_EQ (x.step (idx::edgeStep0, k), levelOfDigit (digits[(size_t) k - 1])) << k;
        EXPECT_EQ (x.v[idx::biteStep0], -1.0f);
    }
    {
        Values lower, upper;
        fillLevelSteps (lower.v.data(), idx::edgeStep0, "0af3c");
        fillLevelSteps (upper.v.data(), idx::edgeStep0, "0AF3C");
        EXPECT_EQ (lower.v, upper.v);
    }
}

// The same letter can mean different codes in the two notations. Lower-case vowels agree at 5 to
// 9, while unknown characters and upper-case vowels fall back to 1 for KNIFE and 0 for GLASS.
// Unlike level digits, shape letters therefore depend on case.
TEST (StepNotation, ShapeLettersDifferBetweenTheCharacters)
{
    struct Case { char c; int knife; int glass; };
    const Case cases[] = {
        { 'H', 0, 2 }, { 'P', 1, 4 }, { 'B', 2, 1 }, { 'S', 3, 0 }, { 'N', 4, 3 },
        { 'L', 1, 0 }, { 'a', 5, 5 }, { 'e', 6, 6 }, { 'i', 7, 7 }, { 'o', 8, 8 }, { 'u', 9, 9 },
        { 'A', 1, 0 }, { 'E', 1, 0 }, { 'U', 1, 0 }, { '7', 1, 0 }, { ' ', 1, 0 }, { 'x', 1, 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (knifeShapeCode (c.c), c.knife) << c.c;
        EXPECT_EQ (glassShapeCode (c.c), c.glass) << c.c;
    }
}

TEST (StepNotation, KnifeShapeStringsRepeatAndAnEmptyStringWritesNothing)
{
    Values x;
    // In the KNIFE notation these five letters are codes 0 to 4 in order, so step k must hold (k -
    // 1) % 5; step 64 holds 3.
    fillShapeSteps (x.v.data(), "HPBSN");
    for (int k = 1; k <= 64; ++k)
        EXPECT_EQ (x.step (idx::shapeStep0, k), (float) ((k - 1) % 5)) << k;

    Values untouched;
    fillShapeSteps (untouched.v.data(), "");
    for (int k = 1; k <= 64; ++k)
        EXPECT_EQ (untouched.step (idx::shapeStep0, k), -1.0f);
}

TEST (StepNotation, StrikeCounts)
{
    Values knife;
    fillStrikeSteps (knife.v.data(), "1,2,1");
    // Three counts repeat every three steps, so the 2 lands on steps 2, 5, 8 and so on.
    for (int k = 1; k <= 64; ++k)
        EXPECT_EQ (knife.step (idx::strikesStep0, k), k % 3 == 2 ? 2.0f : 1.0f) << k;

    Values clamped;
    // Counts are held to 1..4: 0 becomes 1, 5 becomes 4, and an entry that is no number reads as
    // 1. Step 5 starts the list again.
    fillStrikeSteps (clamped.v.data(), "0,5,x,3");
    EXPECT_EQ (clamped.step (idx::strikesStep0, 1), 1.0f);
    EXPECT_EQ (clamped.step (idx::strikesStep0, 2), 4.0f);
    EXPECT_EQ (clamped.step (idx::strikesStep0, 3), 1.0f);
    EXPECT_EQ (clamped.step (idx::strikesStep0, 4), 3.0f);
    EXPECT_EQ (clamped.step (idx::strikesStep0, 5), 1.0f);

    Values glass;
    glassStrikeSteps (glass.v.data(), "1,2,3,4");
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ (glass.step (idx::strikesStep0, k), (float) k);
    EXPECT_EQ (glass.step (idx::strikesStep0, 5), -1.0f);

    Values none;
    fillStrikeSteps (none.v.data(), "");
    EXPECT_EQ (none.step (idx::strikesStep0, 1), -1.0f);
}

// GLASS strings do not repeat: steps past the end of the string keep what the array held before,
// here the marker.
TEST (StepNotation, GlassStringsWriteOnlyTheirOwnSteps)
{
    Values x;
    glassLevelSteps (x.v.data(), idx::edgeStep0, "2468");
    glassLevelSteps (x.v.data(), idx::biteStep0, "0f");
    glassShapeSteps (x.v.data(), "LBHNPaeiouA");
    const float edges[4] { 2.0f / 15, 4.0f / 15, 6.0f / 15, 8.0f / 15 };
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ (x.step (idx::edgeStep0, k), edges[k - 1]);
    EXPECT_EQ (x.step (idx::edgeStep0, 5), -1.0f);
    EXPECT_EQ (x.step (idx::biteStep0, 2), 1.0f);
    EXPECT_EQ (x.step (idx::biteStep0, 3), -1.0f);
    // The modulo does not stand for a repeat here: the first ten letters give 0 to 9, and the
    // eleventh, upper-case A, gives 0 as the GLASS fallback.
    for (int k = 1; k <= 11; ++k)
        EXPECT_EQ (x.step (idx::shapeStep0, k), (float) ((k - 1) % 10)) << k;
    EXPECT_EQ (x.step (idx::shapeStep0, 12), -1.0f);
}
