// The RANDOM series on its own: ORIGINAL offered after the first roll, the snapshots kept for the
// swap each way, and the end of the series.
#include "processor/RandomSeries.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zelk::tornavel;

namespace
{
// Every entry gets the same number, so one entry read back at either end is enough to tell which
// snapshot it came from.
std::vector<float> filled (float value) { return std::vector<float> ((size_t) kNumTableParams, value); }

RandomSeries::Held named (const juce::String& name)
{
    RandomSeries::Held held;
    held.presetName = name;
    return held;
}

ShoreArray oneShore (const juce::String& name)
{
    ShoreArray shores;
    shores[1] = Shore { name, {} };
    return shores;
}
} // namespace

TEST (RandomSeries, AFirstRollStartsTheSeriesAndOffersOriginal)
{
    RandomSeries series;
    EXPECT_FALSE (series.offersOriginal());
    EXPECT_TRUE (series.rollStartsSeries());

    const auto before = filled (1.0f);
    // The sound from before the roll is kept first and the roll's result second; 1.0 and 2.0 mark
    // which of the two a later read returns.
    series.keepOriginal (before.data(), named ("BEFORE"), oneShore ("B"));
    RandomSeries::Roll roll;
    roll.target[5] = 0.5f;
    const auto rolled = filled (2.0f);
    series.keepRoll (roll, rolled.data(), named ("ROLLED"));

    EXPECT_TRUE (series.offersOriginal());
    EXPECT_FALSE (series.showsOriginal());
    EXPECT_FALSE (series.rollStartsSeries()) << "the next roll joins the series";
    ASSERT_TRUE (series.lastRoll().has_value());
    EXPECT_EQ (series.lastRoll()->target[5], 0.5f);
    EXPECT_EQ (series.originalValues()[kNumTableParams - 1], 1.0f);
    // The argument is only a fallback: since an identity was kept, BEFORE comes back and OTHER is
    // ignored.
    EXPECT_EQ (series.originalHeld (named ("OTHER")).presetName, "BEFORE");
    EXPECT_EQ (series.originalShores()[1]->name, "B");
    EXPECT_EQ (series.rolledValues()[0], 2.0f);
    EXPECT_EQ (series.rolledHeld().presetName, "ROLLED");
}

TEST (RandomSeries, ARollWhileOriginalShowsStartsANewSeries)
{
    RandomSeries series;
    const auto values = filled (0.0f);
    series.keepOriginal (values.data(), named ("A"), {});
    series.keepRoll ({}, values.data(), named ("R"));
    // R2 replaces the R stored by keepRoll and brings the shores with it, as keepRoll is given
    // none.
    series.keepRolledSound (values.data(), named ("R2"), oneShore ("H"));
    series.flipShown();

    EXPECT_TRUE (series.showsOriginal());
    EXPECT_TRUE (series.rollStartsSeries());
    EXPECT_EQ (series.rolledHeld().presetName, "R2");
    EXPECT_EQ (series.rolledShores()[1]->name, "H");

    // No keepOriginal comes before this call, so it is keepRoll itself that turns the display back
    // to the rolled sound.
    series.keepRoll ({}, values.data(), named ("R3"));
    EXPECT_FALSE (series.showsOriginal()) << "a roll shows";
}

TEST (RandomSeries, TheEndForgetsTheSnapshotAndTheLastRoll)
{
    RandomSeries series;
    series.startAt (true, true, true);
    ASSERT_TRUE (series.offersOriginal() && series.showsOriginal() && series.lastRoll().has_value());

    series.forgetLastRoll();
    EXPECT_FALSE (series.lastRoll().has_value());
    EXPECT_TRUE (series.offersOriginal()) << "the swap stays available";

    // The series is set up again because the roll is already forgotten; without this, the check
    // that end() clears it would pass for nothing.
    series.startAt (true, true, true);
    series.end();
    EXPECT_FALSE (series.offersOriginal() || series.showsOriginal() || series.lastRoll().has_value());
    EXPECT_EQ (series.originalHeld (named ("FALLBACK")).presetName, "FALLBACK") << "no identity was kept";
}
