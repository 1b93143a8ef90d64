// The preset identity: what a set takes, and when the factory row is told as moved.
#include "processor/PresetIdentity.h"

#include <gtest/gtest.h>

using zelk::tornavel::PresetIdentity;

TEST (PresetIdentity, StartsAsInitOnRowZero)
{
    const PresetIdentity identity;
    EXPECT_EQ (identity.current(), PresetIdentity::Held {});
    EXPECT_EQ (identity.presetName(), "INIT");
    EXPECT_EQ (identity.factoryRow(), 0);
}

TEST (PresetIdentity, ASetTakesEveryValueAndSaysWhetherTheRowMoved)
{
    PresetIdentity identity;
    const PresetIdentity::Held night { "Night Bus", 12, "Warm", "Pulse" };
    EXPECT_TRUE (identity.set (night));
    EXPECT_EQ (identity.current(), night);
    EXPECT_EQ (identity.soundName(), "Warm");
    EXPECT_EQ (identity.sequenceName(), "Pulse");

    // The return value speaks of the row alone. Going from row 12 to row 12 gives false, yet the
    // new preset name is stored and the empty sound and sequence names are accepted.
    EXPECT_FALSE (identity.set ({ "Renamed", 12, "", "" })) << "the same row does not move";
    EXPECT_EQ (identity.presetName(), "Renamed");
}

TEST (PresetIdentity, TheRowAloneLeavesTheNames)
{
    PresetIdentity identity;
    identity.set ({ "Mine", 3, "S", "Q" });
    // Moving from row 3 to row 40 returns true, and asking for 40 again returns false. The names
    // must come through both calls untouched.
    EXPECT_TRUE (identity.setFactoryRow (40));
    EXPECT_FALSE (identity.setFactoryRow (40));
    EXPECT_EQ (identity.current(), (PresetIdentity::Held { "Mine", 40, "S", "Q" }));
}
