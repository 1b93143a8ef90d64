// The VAIVEN stage as the audio callback runs it: which values each engine renders, engine B's
// share at the end of the block, the ferry and the puck, the tide and the crossing.
#include "VaivenTestRig.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace zelk::test;
namespace vp = zelk::test::vaivenParam;

namespace
{
// Marks that tell the shores apart: EDGE blends; ENGINE, DIRECTION and EDGE LENGTH switch.
constexpr float kEdgeOf[] { 1800.0f, 4000.0f, 250.0f, 9000.0f, 600.0f, 3000.0f, 120.0f, 7000.0f };

// Shore 3, for example, gets EDGE 9000, ENGINE 1, DIRECTION 3, EDGE LENGTH 5 and BITE 0.3. j
// indexes kEdgeOf, so it must stay within 0 to 7; the tests here pass 1 to 7, because shore 0 is
// the knobs.
void storeMarked (VaivenRig& rig, int j)
{
    rig.store (j, { { idx::edge, kEdgeOf[j] },
                    { idx::engine, (float) (j % 2) },
                    { idx::direction, (float) (j % 5) },
                    { idx::edgeLength, (float) (j + 2) },
                    { idx::bite, 0.1f * (float) j } });
}

// Every switched marker of shore j is on the engine reading `values`.
void expectSwitchesOf (const VaivenRig& rig, int j, const float* values, const char* engine)
{
    // Compared exactly, because a switched value is taken whole from one shore and not mixed.
    // ENGINE only tells odd from even and DIRECTION repeats after five (shores 2 and 7 both give
    // 2), so EDGE LENGTH is the marker that differs for each stored shore.
    for (int i : { idx::engine, idx::direction, idx::edgeLength })
        EXPECT_EQ (values[i], rig.shoreValue (j, i)) << engine << " should hold shore " << j << " for index " << i;
}
} // namespace

TEST (VaivenStage, TwoShoresAQuarterOfTheWay)
{
    VaivenRig rig;
    storeMarked (rig, 1);
    rig.set (vp::on, 1.0f);
    rig.set (vp::route, 0.0f); // 2 SHORES
    rig.set (vp::position, 0.25f);
    rig.block();

    EXPECT_FLOAT_EQ (rig.onA (idx::edge), rig.blend (idx::edge, 0, 1, 0.25f));
    // Both engines read the same blended values; only the switched ones differ between them. The
    // crossfade by weightOfB therefore mixes two sets of switches, not two blends.
    EXPECT_FLOAT_EQ (rig.onB (idx::edge), rig.onA (idx::edge));
    // BITE goes from the knob's 0.5 towards shore B's 0.1: a quarter of the way is 0.5 - 0.1 =
    // 0.4.
    EXPECT_FLOAT_EQ (rig.onA (idx::bite), 0.5f + 0.25f * (0.1f - 0.5f));
    expectSwitchesOf (rig, 0, rig.p.engines().valuesOfA(), "engine A");
    expectSwitchesOf (rig, 1, rig.p.engines().valuesOfB(), "engine B");
    EXPECT_FLOAT_EQ (rig.weightOfB(), 0.25f);
    EXPECT_TRUE (rig.p.engines().engineBActive());
}

TEST (VaivenStage, FourShoresHalfwayAndOnShoreC)
{
    VaivenRig rig;
    for (int j = 1; j <= 3; ++j)
        storeMarked (rig, j);
    rig.set (vp::on, 1.0f);
    rig.set (vp::route, 2.0f); // 4 SHORES

    // 0.5 is x = 1.5: between B and C, with C (even) on engine A and B (odd) on engine B.
    rig.set (vp::position, 0.5f);
    rig.block();
    EXPECT_FLOAT_EQ (rig.onA (idx::edge), rig.blend (idx::edge, 1, 2, 0.5f));
    expectSwitchesOf (rig, 2, rig.p.engines().valuesOfA(), "engine A");
    expectSwitchesOf (rig, 1, rig.p.engines().valuesOfB(), "engine B");
    EXPECT_NEAR (rig.weightOfB(), 0.5f, 1.0e-6f);

    // 2/3 is shore C itself: engine A alone.
    rig.set (vp::position, 2.0f / 3.0f);
    rig.block();
    // Two thirds has no exact float, so the position times three segments need not be exactly 2;
    // the blend and the weight are compared with a tolerance.
    EXPECT_NEAR (rig.onA (idx::edge), kEdgeOf[2], 1.0e-2f);
    expectSwitchesOf (rig, 2, rig.p.engines().valuesOfA(), "engine A");
    // Engine B has no weight here yet already holds shore D. Its change from B's switches to D's
    // falls where only engine A is heard, which is what keeps the passage of a shore free of a
    // jump.
    expectSwitchesOf (rig, 3, rig.p.engines().valuesOfB(), "engine B");
    EXPECT_NEAR (rig.weightOfB(), 0.0f, 1.0e-6f);
}

// Even shores live on engine A and odd ones on engine B, so the end of the route is heard on a
// different engine as the route grows: three shores end on C with weight 0, four end on D with
// weight 1.
TEST (VaivenStage, FerryAtTheEndHearsTheLastShoreAlone)
{
    for (int shores = 2; shores <= 8; ++shores)
    {
        VaivenRig rig;
        for (int j = 1; j < shores; ++j)
            storeMarked (rig, j);
        rig.set (vp::on, 1.0f);
        rig.set (vp::route, (float) (shores - 2));
        rig.set (vp::position, 1.0f);
        rig.block();

        const int last = shores - 1;
        const bool onB = last % 2 == 1;
        // The weight must be exactly 0 or 1, since any remainder would let the neighbouring shore
        // leak through. The blended EDGE below only has to match within a relative rounding error.
        EXPECT_EQ (rig.weightOfB(), onB ? 1.0f : 0.0f) << shores;
        EXPECT_NEAR (rig.onA (idx::edge), kEdgeOf[last], kEdgeOf[last] * 1.0e-5f) << shores;
        expectSwitchesOf (rig, last, onB ? rig.p.engines().valuesOfB() : rig.p.engines().valuesOfA(), onB ? "engine B" : "engine A");
    }
}

TEST (VaivenStage, OneBarCrossingOnThreeShoresTakes200BlocksToReachB)
{
    // 120 BPM, 48 kHz, 480 samples: 0.02 beats a block; 4 beats for one shore of two segments.
    VaivenRig rig;
    storeMarked (rig, 1);
    storeMarked (rig, 2);
    rig.set (vp::route, 1.0f); // 3 SHORES
    rig.set (vp::crossing, vp::oneBarCrossing);
    rig.block(); // VAIVEN off: the ferry sits on the knob, 0
    rig.set (vp::on, 1.0f);
    rig.set (vp::position, 0.5f);

    int blocks = 0;
    float last = 0.0f;
    // The limit of 1000 blocks ends the loop if the ferry stalls short of the knob; the count of
    // 200 then fails instead of the test hanging.
    while (rig.p.heard().ferry() < 0.5f && blocks < 1000)
    {
        rig.block();
        ++blocks;
        // One block is 0.02 beats of the 4 that a segment takes, and a segment is half of this
        // route: 0.02 / 4 / 2 = 0.0025. The knob at 0.5 is then 200 equal steps away.
        EXPECT_NEAR (rig.p.heard().ferry() - last, 0.0025f, 2.0e-6f) << blocks;
        last = rig.p.heard().ferry();
    }
    EXPECT_EQ (blocks, 200);
    // The last step has to land on the knob itself, without overshoot or a rounding remainder, and
    // the next block must leave the ferry there.
    EXPECT_EQ (rig.p.heard().ferry(), 0.5f);
    rig.block();
    EXPECT_EQ (rig.p.heard().ferry(), 0.5f);
    expectSwitchesOf (rig, 1, rig.p.engines().valuesOfB(), "engine B");
    EXPECT_EQ (rig.weightOfB(), 1.0f);
}

// A rate of 0 given to blockBeats yields 0 beats, which would leave the ferry standing still. With
// 48 kHz in its place, the first block moves it by the same 0.0025 as in the crossing test above.
TEST (VaivenStage, CrossingKeepsTimeAt48kWhenTheHostGivesNoRate)
{
    VaivenRig rig (480, 0.0);
    rig.set (vp::route, 1.0f);
    rig.set (vp::crossing, vp::oneBarCrossing);
    rig.set (vp::on, 1.0f);
    rig.set (vp::position, 1.0f);
    rig.block();
    EXPECT_NEAR (rig.p.heard().ferry(), 0.0025f, 1.0e-7f);
}

TEST (VaivenStage, PadCentreWeighsFourShoresAlike)
{
    VaivenRig rig;
    for (int j = 1; j <= 3; ++j)
        storeMarked (rig, j);
    rig.set (vp::on, 1.0f);
    rig.set (vp::pad, 1.0f);
    rig.set (vp::padX, 0.5f);
    rig.set (vp::padY, 0.5f);
    rig.block();

    // Dominant A (the lowest of four equals) on engine A, runner-up B on engine B.
    expectSwitchesOf (rig, 0, rig.p.engines().valuesOfA(), "engine A");
    expectSwitchesOf (rig, 1, rig.p.engines().valuesOfB(), "engine B");
    // Engine B's share is counted within the pair only: 0.25 / (0.25 + 0.25) = 0.5, although
    // shores C and D hold the other half of the pad's weight.
    EXPECT_FLOAT_EQ (rig.weightOfB(), 0.5f);
    // Blended values take in all four shores, not just the two on the engines: 0.25 x 1.1 = 0.275.
    EXPECT_NEAR (rig.onA (idx::bite), 0.25f * (0.5f + 0.1f + 0.2f + 0.3f), 1.0e-6f);
    EXPECT_EQ (rig.p.vaiven().pairShore (0), 0);
    EXPECT_EQ (rig.p.vaiven().pairShore (1), 1);
}

TEST (VaivenStage, PadStepTideVisitsTheCornersAsABDC)
{
    // TIDE RATE 1/4: one beat a cycle, 50 blocks of 0.02 beats; each corner for a quarter.
    VaivenRig rig;
    for (int j = 1; j <= 3; ++j)
        storeMarked (rig, j);
    rig.set (vp::on, 1.0f);
    rig.set (vp::pad, 1.0f);
    rig.set (vp::tide, 1.0f);
    rig.set (vp::tideRate, vp::quarterTide);
    rig.set (vp::tideShape, vp::step);

    struct Corner { float x, y; int shore; };
    // Listed in the order of the visits, with the shore that sits at each corner. The tour goes
    // round the edge of the pad, so D at (1, 1) comes before C at (0, 1).
    const Corner tour[] { { 0, 0, 0 }, { 1, 0, 1 }, { 1, 1, 3 }, { 0, 1, 2 } };
    std::vector<int> visits;
    std::vector<int> blocksAt (4, 0);
    for (int block = 0; block < 100; ++block)
    {
        rig.block();
        const float x = rig.p.heard().puck (0), y = rig.p.heard().puck (1);
        int corner = -1;
        for (int k = 0; k < 4; ++k)
            if (x == tour[k].x && y == tour[k].y)
                corner = k;
        // This has to be an assertion that stops the test, because corner indexes the arrays below
        // and would still be -1.
        ASSERT_GE (corner, 0) << "the puck left the corners at block " << block;
        ++blocksAt[(size_t) corner];
        if (visits.empty() || visits.back() != tour[corner].shore)
            visits.push_back (tour[corner].shore);

        // The corner's shore is heard alone, on whichever engine holds it.
        const int shore = tour[corner].shore;
        EXPECT_NEAR (rig.onA (idx::edge), rig.shoreValue (shore, idx::edge), 1.0e-5f * rig.shoreValue (shore, idx::edge));
        // On the pad a shore has no fixed engine: a newcomer takes the slot of the shore that left
        // the pair. The test asks which slot holds the corner's shore and reads that engine's
        // share.
        const float heardWeight = rig.p.vaiven().pairShore (1) == shore ? rig.weightOfB() : 1.0f - rig.weightOfB();
        EXPECT_EQ (heardWeight, 1.0f) << block;
        expectSwitchesOf (rig, shore, rig.p.vaiven().pairShore (1) == shore ? rig.p.engines().valuesOfB() : rig.p.engines().valuesOfA(), "the heard engine");
    }

    // Two cycles make eight visits; the 100th block ends at about phase 2 and may already begin a
    // ninth. The check also keeps the range copied below inside the vector.
    ASSERT_GE (visits.size(), 8u);
    EXPECT_EQ (std::vector<int> (visits.begin(), visits.begin() + 8), (std::vector<int> { 0, 1, 3, 2, 0, 1, 3, 2 }));
    // A quarter of 50 blocks is 12.5, so a visit lasts 12 or 13 blocks and two visits come to 25,
    // give or take one.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR (blocksAt[(size_t) k], 25, 1) << k;
}

TEST (VaivenStage, OneBarTideFollowsAPlayingHost)
{
    VaivenRig rig;
    SetPlayHead head;
    rig.p.setPlayHead (&head);
    storeMarked (rig, 1);
    rig.set (vp::on, 1.0f);
    rig.set (vp::tide, 1.0f);
    rig.set (vp::tideRate, vp::oneBarTide);
    rig.set (vp::tideShape, vp::ramp);

    // RAMP: the ferry is the phase, host position / 4, and it restarts with the song.
    for (const double position : { 1.0, 3.0, 6.0, 0.0, 2.0, 17.0 })
    {
        head.play (120.0, position);
        rig.block();
        // The phase keeps its whole cycles while the ferry shows only the fraction: position 17
        // gives phase 4.25 and ferry 0.25.
        EXPECT_NEAR (rig.p.vaiven().tidePhase(), position / 4.0, 1.0e-12) << position;
        EXPECT_NEAR (rig.p.heard().ferry(), position / 4.0 - std::floor (position / 4.0), 1.0e-6) << position;
    }

    // A stopped host hands the tide back to its own clock, from where it is.
    head.play (120.0, 40.0, false);
    rig.block();
    // Position 40 is ignored once the host stops, as it would put the ferry at 0. The tide goes on
    // from the 0.25 left by position 17 and adds one block of 0.02 beats over a 4-beat cycle,
    // giving 0.255.
    EXPECT_NEAR (rig.p.heard().ferry(), 0.25 + 0.02 / 4.0, 1.0e-6);
    // The processor keeps a plain pointer to head, and head, declared after rig, is destroyed
    // first.
    rig.p.setPlayHead (nullptr);
}

// At 1e308 a double has no fraction left, and for -1e-300 one minus the tiny remainder rounds up
// to 1, outside a phase's range. One rig runs through all the cases, so a NaN kept in its state
// would also show in the cases that follow.
TEST (VaivenStage, HugeOrMissingHostPositionsKeepTheTideFinite)
{
    VaivenRig rig;
    SetPlayHead head;
    rig.p.setPlayHead (&head);
    rig.set (vp::on, 1.0f);
    rig.set (vp::tide, 1.0f);
    rig.set (vp::tideRate, vp::quarterTide);
    for (const float shape : { vp::sine, vp::ramp, vp::step, vp::hold })
        for (const bool pad : { false, true })
            for (const double position : { 1.0e308, -1.0e308, 1.0e300, -3.5e18, std::numeric_limits<double>::quiet_NaN(),
                                           std::numeric_limits<double>::infinity(), -0.0, -1.0e-300 })
            {
                rig.set (vp::tideShape, shape);
                rig.set (vp::pad, pad ? 1.0f : 0.0f);
                head.play (120.0, position);
                rig.block();
                for (const float shown : { rig.p.heard().ferry(), rig.p.heard().puck (0), rig.p.heard().puck (1) })
                {
                    // Written as two comparisons because both are false for NaN, so this catches
                    // it as well as values out of range.
                    EXPECT_TRUE (shown >= 0.0f && shown <= 1.0f) << position;
                }
                EXPECT_TRUE (rig.weightOfB() >= 0.0f && rig.weightOfB() <= 1.0f) << position;
            }
    rig.p.setPlayHead (nullptr);
}

TEST (VaivenStage, EmptyShoreCSoundsLikeTheKnobsAtCornerY)
{
    VaivenRig rig;
    storeMarked (rig, 1);
    rig.set (idx::edge, 700.0f);
    rig.set (idx::direction, 3.0f);
    rig.set (vp::on, 1.0f);
    rig.set (vp::pad, 1.0f);
    rig.set (vp::padX, 0.0f);
    rig.set (vp::padY, 1.0f);
    rig.block();

    for (int i = 0; i < idx::vaivenFirst; ++i)
    {
        const float knob = rig.knob (i);
        EXPECT_NEAR (rig.onA (i), knob, 1.0e-5f * std::max (1.0f, std::abs (knob))) << i;
        // At corner Y the weights are 0, 0, 1, 0: C leads and A, the lowest of the tied rest, is
        // runner-up. Both amount to the knobs, so even the switched values match on both engines.
        EXPECT_NEAR (rig.onB (i), knob, 1.0e-5f * std::max (1.0f, std::abs (knob))) << i;
    }
    // Makes sure shore B really differs from the knobs; otherwise the loop above would pass even
    // if B were heard.
    EXPECT_NE (rig.shoreValue (1, idx::edge), 700.0f);
}

TEST (VaivenStage, WithTheTideOnCrossingDoesNothing)
{
    for (const bool pad : { false, true })
    {
        VaivenRig cut, slow;
        for (auto* rig : { &cut, &slow })
        {
            storeMarked (*rig, 1);
            rig->set (vp::on, 1.0f);
            rig->set (vp::pad, pad ? 1.0f : 0.0f);
            rig->set (vp::tide, 1.0f);
            rig->set (vp::tideRate, vp::quarterTide);
            rig->set (vp::tideShape, vp::hold);
        }
        slow.set (vp::crossing, vp::sixteenBarsCrossing);

        // 60 blocks of 0.02 beats run past the one-beat cycle, so the wrap back to the start is
        // compared too.
        for (int block = 0; block < 60; ++block)
        {
            cut.block();
            slow.block();
            EXPECT_EQ (cut.p.heard().ferry(), slow.p.heard().ferry());
            EXPECT_EQ (cut.p.heard().puck (0), slow.p.heard().puck (0));
            EXPECT_EQ (cut.p.heard().puck (1), slow.p.heard().puck (1));
            EXPECT_EQ (cut.weightOfB(), slow.weightOfB());
        }
    }
}

TEST (VaivenStage, LineTidesCarryTheFerryOutAndBack)
{
    // TIDE RATE 1/4 at 0.02 beats a block: phase f = 0.02 k after k blocks. 4 shores.
    struct Case { float shape; double f; float ferry; };
    // STEP gives each of the four shores a quarter of the cycle, hence the change between 0.24 and
    // 0.26. In the last HOLD case 0.04 x 2.6 is the smooth curve 0.2² x (3 - 2 x 0.2) = 0.104 of a
    // segment; over three segments the ferry is at about 0.035, close to A.
    const Case cases[] {
        { vp::sine, 0.5, 1.0f }, { vp::sine, 0.24, 0.5f - 0.5f * (float) std::cos (2.0 * juce::MathConstants<double>::pi * 0.24) },
        { vp::ramp, 0.66, 0.66f }, { vp::step, 0.24, 0.0f }, { vp::step, 0.26, 1.0f / 3.0f }, { vp::step, 0.98, 1.0f },
        { vp::hold, 0.08, 0.0f }, { vp::hold, 0.2, 1.0f / 3.0f }, { vp::hold, 0.5, 1.0f },
        { vp::hold, 0.9, 0.04f * 2.6f / 3.0f }, // coming back: 0.2 of the way into the crossing from B to A
    };
    for (const auto& c : cases)
    {
        VaivenRig rig;
        rig.set (vp::on, 1.0f);
        rig.set (vp::route, 2.0f);
        rig.set (vp::tide, 1.0f);
        rig.set (vp::tideRate, vp::quarterTide);
        rig.set (vp::tideShape, c.shape);
        // Rounded, because a quotient such as 0.24 / 0.02 may come out just under 12 and
        // truncation would then lose a block.
        const int blocks = (int) std::lround (c.f / 0.02);
        for (int b = 0; b < blocks; ++b)
            rig.block();
        EXPECT_NEAR (rig.p.heard().ferry(), c.ferry, 1.0e-4f) << c.shape << " at " << c.f;
    }
}

TEST (VaivenStage, EachModePublishesOnlyItsOwnPositionAndTheTideWaitsWhileOff)
{
    VaivenRig rig;
    rig.set (vp::position, 0.3f);
    rig.set (vp::padX, 0.6f);
    rig.set (vp::padY, 0.7f);
    rig.block(); // off: both follow their knobs

    // LINE mode moves the ferry; the puck stays where it was.
    rig.set (vp::on, 1.0f);
    rig.set (vp::position, 0.9f);
    rig.set (vp::padX, 0.1f);
    rig.block();
    EXPECT_FLOAT_EQ (rig.p.heard().ferry(), 0.9f);
    EXPECT_FLOAT_EQ (rig.p.heard().puck (0), 0.6f);
    EXPECT_FLOAT_EQ (rig.p.vaiven().puck (0), 0.6f);

    // PAD mode moves the puck; the ferry stays.
    rig.set (vp::pad, 1.0f);
    rig.set (vp::position, 0.2f);
    rig.block();
    EXPECT_FLOAT_EQ (rig.p.heard().ferry(), 0.9f);
    EXPECT_FLOAT_EQ (rig.p.vaiven().ferry(), 0.9f);
    EXPECT_FLOAT_EQ (rig.p.heard().puck (0), 0.1f);
    EXPECT_FLOAT_EQ (rig.p.heard().puck (1), 0.7f);

    // The tide keeps its phase while it is off, and while VAIVEN is.
    rig.set (vp::pad, 0.0f);
    rig.set (vp::tide, 1.0f);
    rig.set (vp::tideRate, vp::quarterTide);
    rig.set (vp::tideShape, vp::ramp);
    for (int b = 0; b < 5; ++b)
        rig.block();
    EXPECT_NEAR (rig.p.heard().ferry(), 0.1f, 1.0e-6f);
    rig.set (vp::tide, 0.0f);
    rig.block();
    rig.set (vp::on, 0.0f);
    rig.block();
    rig.set (vp::on, 1.0f);
    rig.set (vp::tide, 1.0f);
    rig.block();
    // One more block after 0.1. Had the tide run on through the block without TIDE and the one
    // without VAIVEN, the ferry would be at 0.16.
    EXPECT_NEAR (rig.p.heard().ferry(), 0.12f, 1.0e-6f);
}

TEST (VaivenStage, ABusyShoreLockKeepsTheLastCopy)
{
    VaivenRig rig;
    storeMarked (rig, 1);
    rig.set (vp::on, 1.0f);
    rig.set (vp::position, 1.0f);
    rig.block();
    ASSERT_NEAR (rig.onB (idx::edge), kEdgeOf[1], 0.1f);

    {
        // A publication under way: the lane already holds new values, the lock is held.
        VaivenStage::LanePublication publication (rig.p.vaiven());
        const std::vector<float> zeros ((size_t) kNumTableParams, 0.0f);
        publication.write (1, zeros.data());
        // This block runs on the thread that holds the publication, so it has to carry on with its
        // earlier copy; waiting for the lock would never end.
        rig.block();
        EXPECT_NEAR (rig.onB (idx::edge), kEdgeOf[1], 0.1f);
    }

    rig.block();
    // The lanes hold values from 0 to 1, so the zeros written above arrive as the lowest EDGE, not
    // as 0 Hz. They are heard in the first block after the publication goes out of scope.
    EXPECT_EQ (rig.onB (idx::edge), rig.p.parameter (idx::edge).convertFrom0to1 (0.0f));
}

TEST (VaivenStage, EngineBSitsOutABlockLargerThanPreparedAndComesBackAsAClone)
{
    VaivenRig rig (256);
    storeMarked (rig, 1);
    rig.set (vp::on, 1.0f);
    rig.set (vp::position, 0.75f);
    rig.block (256);
    EXPECT_TRUE (rig.p.engines().engineBActive());

    rig.block (300);
    EXPECT_FALSE (rig.p.engines().engineBActive());
    // At 0.75 shore B is the heavier one, yet engine A is left alone with shore A's switches: it
    // does not take over B's when engine B drops out.
    expectSwitchesOf (rig, 0, rig.p.engines().valuesOfA(), "engine A"); // A keeps its own shore

    rig.set (vp::position, 0.5f);
    rig.block (200);
    EXPECT_TRUE (rig.p.engines().engineBActive());
    // Engine B is back at its full share in the first block that fits, with no fade-in over later
    // blocks.
    EXPECT_FLOAT_EQ (rig.weightOfB(), 0.5f);
}

TEST (VaivenStage, WithoutShoresTheMorphSoundsLikeTheKnobs)
{
    // Engine B renders (VAIVEN is on), but every missing shore is the knobs, so the output is
    // engine A's alone, wherever the ferry stands.
    VaivenRig on, off;
    on.set (vp::on, 1.0f);
    on.set (vp::route, 6.0f);
    on.set (vp::tide, 1.0f);
    on.set (vp::tideRate, vp::quarterTide);
    for (int block = 0; block < 40; ++block)
    {
        on.block();
        off.block();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 480; ++i)
                ASSERT_NEAR (on.buffer.getSample (ch, i), off.buffer.getSample (ch, i), 1.0e-4f) << block << " " << i;
    }
    // Without this the match would prove little, since an idle engine B would also give engine A's
    // output alone.
    EXPECT_TRUE (on.p.engines().engineBActive());
}

TEST (VaivenStage, AllocatesNothingWithShoresRepublishedBetweenBlocks)
{
    if (! allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    VaivenRig rig;
    for (int j = 1; j < 8; ++j)
        storeMarked (rig, j);
    rig.set (vp::on, 1.0f);
    rig.set (vp::route, 6.0f);
    rig.set (vp::tide, 1.0f);
    rig.set (vp::tideRate, vp::quarterTide);

    int round = 0;
    for (const bool pad : { false, true })
        for (const float shape : { vp::sine, vp::ramp, vp::step, vp::hold })
            for (const int size : { 1, 64, 480, 512, 513, 4096 })
            {
                rig.set (vp::pad, pad ? 1.0f : 0.0f);
                rig.set (vp::tideShape, shape);
                // Every third round removes a shore and the others store one again, so the
                // callback meets both kinds of change. round % 7 + 1 stays within 1 to 7 and
                // leaves out shore 0, the knobs.
                if (++round % 3 == 0)
                    rig.forget (round % 7 + 1);
                else
                    storeMarked (rig, round % 7 + 1);

                rig.fill (size);
                // Counting starts only here, after the shores are published and the buffer is
                // filled, so just the audio callback is held to zero allocations.
                ScopedAllocationCount count;
                rig.process();
                EXPECT_EQ (count.count(), 0u) << "block of " << size;
            }
}
