// The morph's geometry on its own: the pad's weights and pair, the crossing's straight line.
#include "processor/VaivenMorph.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zelk::tornavel;

TEST (VaivenMorph, RankingPrefersTheLowestShoreOnATie)
{
    struct Case { float w[4]; int dominant, runnerUp; };
    const Case cases[] {
        { { 0.25f, 0.25f, 0.25f, 0.25f }, 0, 1 },
        { { 0.0f, 1.0f, 0.0f, 0.0f }, 1, 0 },
        { { 0.0f, 0.0f, 0.0f, 1.0f }, 3, 0 },
        { { 0.1f, 0.2f, 0.3f, 0.4f }, 3, 2 },
        { { 0.2f, 0.3f, 0.3f, 0.2f }, 1, 2 },
        { { 0.4f, 0.1f, 0.4f, 0.1f }, 0, 2 },
    };
    for (const auto& c : cases)
    {
        const auto ranking = vaiven::rankShores (c.w);
        EXPECT_EQ (ranking.dominant, c.dominant);
        EXPECT_EQ (ranking.runnerUp, c.runnerUp);
    }
}

TEST (VaivenMorph, PairChangesOnlyTheSlotOfTheShoreThatLeftTheTopTwo)
{
    struct Case { int before[2]; float w[4]; int after[2]; };
    const Case cases[] {
        // Both already held: nothing moves, whichever slot each is in.
        { { 1, 0 }, { 0.3f, 0.6f, 0.05f, 0.05f }, { 1, 0 } },
        // The dominant arrives; the runner-up keeps its engine.
        { { 0, 1 }, { 0.3f, 0.1f, 0.5f, 0.1f }, { 0, 2 } },
        { { 2, 0 }, { 0.3f, 0.1f, 0.1f, 0.5f }, { 3, 0 } },
        // Neither is held: the dominant takes the lighter slot, the runner-up the other.
        { { 0, 1 }, { 0.0f, 0.1f, 0.3f, 0.6f }, { 3, 2 } },
        { { 0, 1 }, { 0.1f, 0.0f, 0.3f, 0.6f }, { 2, 3 } },
        // Equal weights in both slots: slot 0 goes first.
        { { 0, 1 }, { 0.0f, 0.0f, 0.4f, 0.6f }, { 3, 2 } },
        // Only the runner-up arrives: it takes the slot that does not hold the dominant.
        { { 3, 0 }, { 0.1f, 0.2f, 0.0f, 0.7f }, { 3, 1 } },
    };
    for (const auto& c : cases)
    {
        int pair[2] { c.before[0], c.before[1] };
        vaiven::updatePair (pair, vaiven::rankShores (c.w), c.w);
        EXPECT_EQ (pair[0], c.after[0]) << c.before[0] << c.before[1];
        EXPECT_EQ (pair[1], c.after[1]) << c.before[0] << c.before[1];
        EXPECT_NE (pair[0], pair[1]);
    }
}

TEST (VaivenMorph, EngineBWeightOnThePad)
{
    const int pair[2] { 0, 1 };
    const float centre[4] { 0.25f, 0.25f, 0.25f, 0.25f };
    EXPECT_FLOAT_EQ (vaiven::padWeightOfB (pair, centre), 0.5f);
    const float leaning[4] { 0.3f, 0.1f, 0.4f, 0.2f };
    EXPECT_FLOAT_EQ (vaiven::padWeightOfB (pair, leaning), 0.25f);
    const float elsewhere[4] { 0.0f, 0.0f, 0.5f, 0.5f };
    EXPECT_FLOAT_EQ (vaiven::padWeightOfB (pair, elsewhere), 0.5f);
}

TEST (VaivenMorph, PuckCrossesInAStraightLineAtConstantSpeed)
{
    // From W to Z at 0.1 a block: the diagonal is sqrt 2 long, so 15 blocks, on the diagonal.
    double puck[2] { 0.0, 0.0 };
    const double target[2] { 1.0, 1.0 };
    int blocks = 0;
    while ((puck[0] != 1.0 || puck[1] != 1.0) && blocks < 100)
    {
        const double before[2] { puck[0], puck[1] };
        vaiven::crossPuck (puck, target, 0.1);
        ++blocks;
        EXPECT_DOUBLE_EQ (puck[0], puck[1]);
        if (blocks < 15)
        {
            EXPECT_NEAR (std::hypot (puck[0] - before[0], puck[1] - before[1]), 0.1, 1.0e-12);
        }
    }
    EXPECT_EQ (blocks, 15);

    // A step of 0 stands still; a step past the target lands on it.
    double still[2] { 0.2, 0.3 };
    vaiven::crossPuck (still, target, 0.0);
    EXPECT_EQ (still[0], 0.2);
    vaiven::crossPuck (still, target, 5.0);
    EXPECT_EQ (still[0], 1.0);
    EXPECT_EQ (still[1], 1.0);
}

TEST (VaivenMorph, PadTidesStayOnThePad)
{
    const double targets[][2] { { 0.0, 0.0 }, { 0.5, 0.5 }, { 1.0, 0.2 } };
    for (int shape = -1; shape <= 4; ++shape)
        for (const auto& target : targets)
            for (int k = 0; k < 200; ++k)
            {
                double puck[2] {};
                vaiven::padTidePuck (shape, k / 200.0, target, puck);
                EXPECT_TRUE (puck[0] >= 0.0 && puck[0] <= 1.0 && puck[1] >= 0.0 && puck[1] <= 1.0) << shape;
            }

    // The circle runs around the centre held within 0.3..0.7, starting to its right.
    double puck[2] {};
    vaiven::padTidePuck (vaiven::sine, 0.0, targets[0], puck);
    EXPECT_NEAR (puck[0], 0.6, 1.0e-12);
    EXPECT_NEAR (puck[1], 0.3, 1.0e-12);
    vaiven::padTidePuck (vaiven::sine, 0.25, targets[1], puck);
    EXPECT_NEAR (puck[0], 0.5, 1.0e-12);
    EXPECT_NEAR (puck[1], 0.8, 1.0e-12);
    // HOLD rests on a corner, then glides to the next.
    vaiven::padTidePuck (vaiven::hold, 0.3, targets[1], puck);
    EXPECT_EQ (puck[0], 1.0);
    EXPECT_EQ (puck[1], 0.0);
    vaiven::padTidePuck (vaiven::hold, 0.4375, targets[1], puck);
    EXPECT_EQ (puck[0], 1.0);
    EXPECT_NEAR (puck[1], 0.5, 1.0e-12);
}

TEST (VaivenMorph, BlockBeatsFallBackSafely)
{
    EXPECT_DOUBLE_EQ (vaiven::blockBeats (480, 48000.0, 120.0), 0.02);
    EXPECT_DOUBLE_EQ (vaiven::blockBeats (480, 48000.0, 0.0), 0.02);     // no tempo: 120
    EXPECT_DOUBLE_EQ (vaiven::blockBeats (480, 48000.0, 5.0), 480.0 / 48000.0 * 20.0 / 60.0);
    EXPECT_DOUBLE_EQ (vaiven::blockBeats (480, 48000.0, 5000.0), 480.0 / 48000.0 * 999.0 / 60.0);
    EXPECT_EQ (vaiven::blockBeats (480, 0.0, 120.0), 0.0);
    EXPECT_EQ (vaiven::blockBeats (480, std::nan (""), 120.0), 0.0);
    EXPECT_DOUBLE_EQ (vaiven::blockBeats (480, 48000.0, std::nan ("")), 0.02);

    EXPECT_EQ (vaiven::tideCycleBeats (-3.0f), 1.0);
    EXPECT_EQ (vaiven::tideCycleBeats (2.0f), 4.0);
    EXPECT_EQ (vaiven::tideCycleBeats (99.0f), 256.0);
    EXPECT_EQ (vaiven::crossingBeats (-1.0f), 0.0);
    EXPECT_EQ (vaiven::crossingBeats (4.9f), 4.0);
    EXPECT_EQ (vaiven::crossingBeats (12.0f), 64.0);
    EXPECT_EQ (vaiven::tideFraction (-1.0e-300), 0.0);
    EXPECT_EQ (vaiven::tideFraction (std::nan ("")), 0.0);
    EXPECT_DOUBLE_EQ (vaiven::tideFraction (-0.25), 0.75);
}
