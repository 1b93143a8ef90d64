// The MIDI settings: the channels held within their ranges, and the defaults a state without
// settings gets.
#include "processor/MidiSettings.h"

#include <gtest/gtest.h>

using zelk::tornavel::MidiSettings;

TEST (MidiSettings, ChannelsAreHeldWithinTheirRanges)
{
    struct Case
    {
        int asked, listening, output;
    };
    // Both setters get the same number because their lower ends differ: 0 stays 0 for listening
    // but becomes 1 for output, and -5 stops at each one's own minimum. Above the range, 17 and
    // 1000 both stop at 16.
    const Case cases[] = { { -5, 0, 1 }, { 0, 0, 1 }, { 1, 1, 1 }, { 9, 9, 9 }, { 16, 16, 16 }, { 17, 16, 16 }, { 1000, 16, 16 } };
    for (const auto& c : cases)
    {
        MidiSettings settings;
        settings.setChannel (c.asked);
        settings.setOutChannel (c.asked);
        EXPECT_EQ (settings.channel(), c.listening) << c.asked;
        EXPECT_EQ (settings.outChannel(), c.output) << c.asked;
    }
}

TEST (MidiSettings, ResetGivesWhatAStateWithoutSettingsHolds)
{
    MidiSettings settings;
    // Each setting leaves its default first, so a reset that skipped one would fail below.
    settings.setChannel (5);
    settings.setProgramChangePicksPresets (false);
    settings.setThru (true);
    settings.setOutChannel (9);

    settings.reset();

    // Comparing with an untouched object as well ties the constructor and reset to the same
    // defaults.
    const MidiSettings fresh;
    EXPECT_EQ (settings.channel(), MidiSettings::omni);
    EXPECT_TRUE (settings.programChangePicksPresets());
    EXPECT_FALSE (settings.thru());
    EXPECT_EQ (settings.outChannel(), 1);
    EXPECT_EQ (fresh.channel(), settings.channel());
    EXPECT_EQ (fresh.programChangePicksPresets(), settings.programChangePicksPresets());
    EXPECT_EQ (fresh.thru(), settings.thru());
    EXPECT_EQ (fresh.outChannel(), settings.outChannel());
}
