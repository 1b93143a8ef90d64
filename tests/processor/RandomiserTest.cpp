// RANDOM over many seeds: what a roll never touches, the bounds its rules keep, what the
// amount does, the step's name, its undo, and the ORIGINAL swap. ORIGINAL and RESET too.
#include "processor/Randomiser.h"

#include "factory/FactoryPresets.h"
#include "processor/UndoNames.h"
#include "processor/ZelkTornavelProcessor.h"

#include <gtest/gtest.h>

using namespace zelk::tornavel;
using Held = ZelkTornavelProcessor::Held;

namespace
{
// The order counts: the label checks join this list with spaces and compare the result with the
// step's name.
const juce::StringArray kEveryGroup { "WHEEL", "STEPS", "FOLLOW", "FINE", "VOICE", "PEDAL",
                                      "SPARKS", "STRIKE", "MIXER", "LFO", "VAIVEN" };

// FRENO, VOICE's switch, MIX, DRY, MATCH, OUT, CROSSING, TEMPO, PAD, PAD X, PAD Y, MIX LOCK, ENGINE.
const int kNeverRolled[] = { idx::freno, idx::voiceOn, idx::mix, idx::dryOn, idx::match, idx::output,
                             idx::crossing, idx::tempo, idx::vaivenPad, idx::vaivenPadX, idx::vaivenPadY,
                             idx::mixLock, idx::engine };

// KEEP's place among the LFO targets.
const int kKeepTargetItem = (int) (std::find_if (std::begin (kLfoTargets), std::end (kLfoTargets),
                                                 [] (const LfoTarget& t) { return t.drives == idx::keep; })
                                   - std::begin (kLfoTargets));

// Both ends belong to the group. The amount-zero test lets rows in this range change and no
// others, so a row added to the group has to fall between these two indices.
constexpr int kVaivenGroupFirst = idx::vaivenOn, kVaivenGroupLast = idx::tideShape; // VAIVÉN on .. TIDE SHAPE

std::vector<float> valuesOf (ZelkTornavelProcessor& p)
{
    std::vector<float> values ((size_t) kNumTableParams);
    p.currentValues (values.data());
    return values;
}

// This reads the step that the next undo would take back. A step that is open but holds no action
// does not appear here, which is why the empty-list test asks for the current transaction's name
// instead.
juce::String lastStepLabel (ZelkTornavelProcessor& p) { return undoStepLabel (p.undoHistory().getUndoDescription()); }

// A processor with a known seed, moved off the defaults so flips and moves have room.
struct Rolled : ::testing::Test
{
    // Reseeding makes the following rolls repeatable, and clearing the history keeps earlier steps
    // out of the labels and counts. Values and shores are not reset: in a loop they carry over
    // from the round before.
    void seed (juce::int64 s)
    {
        p.randomSeries().generator().setSeed (s);
        p.undoHistory().clearUndoHistory();
    }

    ZelkTornavelProcessor p;
};

bool anyShore (const ZelkTornavelProcessor::ShoreArray& shores)
{
    return std::any_of (shores.begin(), shores.end(), [] (const auto& s) { return s.has_value(); });
}
} // namespace

TEST (RandomWords, TheStrengthWordAtItsBoundaries)
{
    // The pairs around each boundary show that a word begins exactly at its lower bound: 0.2499 is
    // still SUBTLE, 0.25 is already MILD. Amounts outside 0 to 1 get the word at the nearer end.
    const struct
    {
        float amount;
        const char* word;
    } cases[] = { { -1.0f, "SUBTLE" }, { 0.0f, "SUBTLE" }, { 0.2499f, "SUBTLE" }, { 0.25f, "MILD" }, { 0.4999f, "MILD" },
                  { 0.5f, "BOLD" }, { 0.7999f, "BOLD" }, { 0.8f, "WILD" }, { 1.0f, "WILD" }, { 3.0f, "WILD" } };
    for (const auto& c : cases)
        EXPECT_EQ (randomStrengthWord (c.amount), c.word) << c.amount;

    // The two spaces on each side of the group list stay even when the list is empty, which leaves
    // four in a row.
    EXPECT_EQ (randomStepName ({}, 0.3f), "RANDOM    (MILD)");
    EXPECT_EQ (randomStepName ({ "WHEEL", "STEPS" }, 0.8f), "RANDOM  WHEEL STEPS  (WILD)");
}

TEST (RandomWords, AShoreIsNeverInitAndAListOfOnlyInitIsNeverDrawnFrom)
{
    juce::Random random (5);
    for (int i = 0; i < 2000; ++i)
    {
        // The argument is the number of rows, INIT included at row 0, so a list of 206 may give 1
        // to 205.
        const int row = drawShorePreset (206, random);
        EXPECT_GE (row, 1);
        EXPECT_LT (row, 206);
    }
    // A result of -1 means there was nothing to draw: one row is INIT alone, and zero rows is an
    // empty list. With two rows only row 1 is left, whatever the seed.
    EXPECT_EQ (drawShorePreset (1, random), -1);
    EXPECT_EQ (drawShorePreset (0, random), -1);
    EXPECT_EQ (drawShorePreset (2, random), 1);
}

TEST_F (Rolled, WhatNoRollEverTouchesAndTheBoundsAtFullAmount)
{
    for (juce::int64 s = 1; s <= 60; ++s)
    {
        seed (s);
        // 13 and 206 share no factor, so the 60 seeds start from 60 different presets: seed 1
        // loads 13, seed 16 loads 208 % 206 = 2. The load comes before the snapshot, so only the
        // roll's own changes are compared.
        p.loadFactoryPreset ((int) (s * 13 % 206));
        const auto before = valuesOf (p);

        p.rollRandom (kEveryGroup, 1.0f);
        const auto after = valuesOf (p);

        for (int i : kNeverRolled)
            EXPECT_EQ (after[(size_t) i], before[(size_t) i]) << paramSpecs()[(size_t) i].id << " seed " << s;

        EXPECT_GE (after[idx::edge], 200.0f);
        EXPECT_LE (after[idx::edge], 6000.0f);
        EXPECT_GE (after[idx::bite], 0.25f);
        EXPECT_GE (after[idx::chance], 0.45f);
        // 0.8 has no exact float form, so a value sitting on the bound may read back slightly
        // above it; the slack accepts that and nothing larger.
        EXPECT_LE (after[idx::jitter], 0.8f + 1.0e-6f);
        EXPECT_LE (after[idx::crush], 0.8f + 1.0e-6f);
        EXPECT_GE (after[idx::coarse], 0.5f);
        EXPECT_GE (after[idx::highCut], 3000.0f - 1.0e-2f);
        // Doubling turns a multiple of 0.5 into a whole number: 1.5 gives 3 with no remainder,
        // while 1.3 gives 2.6 and leaves 0.6. A negative offset gives -0, which still equals 0.
        EXPECT_EQ (std::fmod (after[idx::fineOffset] * 2.0f, 1.0f), 0.0f) << "a half octave";
        EXPECT_TRUE (after[idx::rate] >= 0.0f && after[idx::rate] <= paramSpecs()[idx::rate].max);

        for (int k = 0; k < kNumLfos; ++k)
        {
            const int target = idx::lfo (k, idx::lfoTarget);
            // A preset may already hold a target at or past KEEP and the roll may leave it there,
            // so only a target that changed is held to the rule.
            if (after[(size_t) target] != before[(size_t) target])
            {
                EXPECT_LT (after[(size_t) target], (float) kKeepTargetItem) << "a new LFO target stands before KEEP";
            }
        }

        // Steps 17 to 64 repeat the pattern's shapes.
        for (int step = 16; step < idx::laneSteps; ++step)
            EXPECT_EQ (after[(size_t) (idx::shapeStep0 + step)], after[(size_t) (idx::shapeStep0 + step % 16)]);

        // VAIVEN is set outright: on, at A, a route of 2 to 4 shores, that many stored shores.
        EXPECT_EQ (after[idx::vaivenOn], 1.0f);
        EXPECT_EQ (after[idx::ferry], 0.0f);
        const int route = (int) after[idx::route];
        EXPECT_TRUE (route >= 0 && route <= 2);
        for (int shore = 1; shore < 8; ++shore)
        {
            // The shore the route starts from is not counted among these slots. Route 1, for
            // example, is three shores: slots 1 and 2 must be filled and slots 3 to 7 empty,
            // whatever they held before the roll.
            EXPECT_EQ (p.storedShores()[(size_t) shore].has_value(), shore <= route + 1) << shore;
            if (p.storedShores()[(size_t) shore].has_value())
            {
                EXPECT_NE (p.storedShores()[(size_t) shore]->name, "INIT");
            }
        }

        EXPECT_EQ (lastStepLabel (p), "RANDOM  " + kEveryGroup.joinIntoString (" ") + "  (WILD)");
        // The bounds above cover only some of the rows; this looks at every value, and the ASSERT
        // leaves the test at the first bad one.
        for (float v : after)
            ASSERT_TRUE (std::isfinite (v));
    }
}

TEST_F (Rolled, EveryRowOfAModuleButTheNeverRolledOnesMoves)
{
    // Changes are gathered over all the seeds, because a single roll may happen to leave a row
    // where it was. One change in 60 rolls is enough to count as moved.
    std::vector<bool> moved ((size_t) kNumTableParams, false);
    for (juce::int64 s = 1; s <= 60; ++s)
    {
        seed (s);
        p.loadFactoryPreset ((int) (s * 13 % 206));
        const auto before = valuesOf (p);
        p.rollRandom (kEveryGroup, 1.0f);
        const auto after = valuesOf (p);
        for (int i = 0; i < kNumTableParams; ++i)
            if (after[(size_t) i] != before[(size_t) i])
                moved[(size_t) i] = true;
    }

    for (const auto& section : kTableSections)
    {
        // A section whose module name is an empty string belongs to no module, so its rows are not
        // expected to move.
        if (*section.moduleName == 0)
            continue;
        for (int i = section.first; i <= section.last; ++i)
            if (std::find (std::begin (kNeverRolled), std::end (kNeverRolled), i) == std::end (kNeverRolled))
            {
                EXPECT_TRUE (moved[(size_t) i]) << section.moduleName << " never rolls " << paramSpecs()[(size_t) i].id;
            }
    }
}

TEST_F (Rolled, AmountZeroChangesOnlyTheVaivenGroup)
{
    for (juce::int64 s = 1; s <= 40; ++s)
    {
        seed (s);
        p.loadFactoryPreset ((int) (s * 7 % 206));
        const auto before = valuesOf (p);

        // At amount 0 a switch would need a draw below 0 to change and a float goes no part of its
        // way, so everything outside the VAIVEN group must stay exactly equal. That group is set
        // outright, whatever the amount.
        p.rollRandom (kEveryGroup, 0.0f);
        const auto after = valuesOf (p);
        for (int i = 0; i < kNumTableParams; ++i)
            if (i < kVaivenGroupFirst || i > kVaivenGroupLast)
            {
                EXPECT_EQ (after[(size_t) i], before[(size_t) i]) << paramSpecs()[(size_t) i].id << " seed " << s;
            }
        EXPECT_EQ (after[idx::vaivenOn], 1.0f);
        EXPECT_EQ (lastStepLabel (p), "RANDOM  " + kEveryGroup.joinIntoString (" ") + "  (SUBTLE)");
    }
}

TEST_F (Rolled, GroupsOnlyMoveTheirOwnParameters)
{
    // VAIVEN is left out because it is the group that stores shores, which the last check in the
    // loop relies on. NONSENSE matches no module name, so for that entry every row is compared and
    // none may move.
    const juce::StringArray single[] = { { "WHEEL" }, { "STEPS" }, { "FOLLOW" }, { "FINE" }, { "VOICE" }, { "PEDAL" },
                                         { "SPARKS" }, { "STRIKE" }, { "MIXER" }, { "LFO" }, { "NONSENSE" } };
    juce::int64 s = 100;
    for (const auto& groups : single)
    {
        for (int round = 0; round < 8; ++round)
        {
            seed (++s);
            // Nothing is reset between rounds, so the snapshot has to be taken afresh: it already
            // holds what the earlier groups moved.
            const auto before = valuesOf (p);
            p.rollRandom (groups, 1.0f);
            const auto after = valuesOf (p);
            for (int i = 0; i < kNumTableParams; ++i)
                if (moduleNameOf (i) != groups[0])
                {
                    EXPECT_EQ (after[(size_t) i], before[(size_t) i]) << groups[0] << " moved " << paramSpecs()[(size_t) i].id;
                }
            EXPECT_FALSE (anyShore (p.storedShores()));
        }
    }
}

TEST_F (Rolled, AnEmptyListStillMakesANamedStepAndStartsASeries)
{
    seed (3);
    const auto before = valuesOf (p);
    p.rollRandom ({}, 0.3f);
    EXPECT_EQ (valuesOf (p), before);
    // The step is open under its name; with nothing in it the history shows no entry.
    EXPECT_EQ (undoStepLabel (p.undoHistory().getCurrentTransactionName()), "RANDOM    (MILD)");
    // The series starts although no value moved, since the snapshot does not depend on the roll
    // changing anything.
    EXPECT_TRUE (p.offersOriginal());
}

TEST_F (Rolled, OneUndoRevertsValuesAndShores)
{
    for (juce::int64 s = 1; s <= 20; ++s)
    {
        seed (s);
        ZelkTornavelProcessor::ShoreArray shores;
        // Slot 5 lies past the highest slot a roll fills, which is 3 on the longest route. The
        // roll must therefore empty it while filling slot 1, and the undo has to reverse both.
        shores[5] = ZelkTornavelProcessor::Shore { "MINE", {} };
        defaultValues (shores[5]->values.data());
        p.setShores (shores);
        const auto before = valuesOf (p);

        p.rollRandom (kEveryGroup, 0.6f);
        ASSERT_NE (valuesOf (p), before);
        ASSERT_FALSE (p.storedShores()[5].has_value());

        p.undoHistory().undo();
        const auto undone = valuesOf (p);
        // The tolerance grows with the value but never drops below 0.0001: a start value of 6000
        // may come back 0.6 off, one of 0.3 only 0.0001. It allows for rounding when a value is
        // restored.
        for (int i = 0; i < kNumTableParams; ++i)
            EXPECT_NEAR (undone[(size_t) i], before[(size_t) i], 1.0e-4f * std::max (1.0f, std::abs (before[(size_t) i])))
                << paramSpecs()[(size_t) i].id;
        ASSERT_TRUE (p.storedShores()[5].has_value());
        EXPECT_EQ (p.storedShores()[5]->name, "MINE");
        EXPECT_FALSE (p.storedShores()[1].has_value());
    }
}

TEST_F (Rolled, AtAPartAmountSwitchesFollowTheirDrawsAndFloatsMovePartWay)
{
    seed (77);
    p.rollRandom ({ "WHEEL", "STEPS", "LFO" }, 0.4f);
    ASSERT_TRUE (p.randomSeries().lastRoll().has_value());
    // This refers to the roll kept inside the series, so nothing that forgets it, such as a swap,
    // a reset or a preset load, may run while m is in use.
    const auto& m = *p.randomSeries().lastRoll();
    const auto now = valuesOf (p);

    for (int i = 0; i < kNumTableParams; ++i)
    {
        const auto& spec = paramSpecs()[(size_t) i];
        const float before = m.before[(size_t) i], target = m.target[(size_t) i];
        // Keeping the draws inside 0.02 to 0.98 makes the ends of the amount certain: at 0 no draw
        // lies below it and no switch changes, at 1 every draw does and each switch takes its
        // target.
        EXPECT_GE (m.draw[(size_t) i], 0.02f);
        EXPECT_LT (m.draw[(size_t) i], 0.98f);
        EXPECT_EQ (m.applied[(size_t) i], now[(size_t) i]);
        // A switch or a choice has nothing between two settings, so its draw decides: at 0.4, a
        // draw of 0.39 takes the target and one of 0.41 keeps the old value. A float may stop
        // anywhere on the way, and min and max are needed because the target can lie below the
        // start.
        if (before == target)
            EXPECT_EQ (now[(size_t) i], before) << spec.id;
        else if (spec.kind != kindFloat)
            EXPECT_EQ (now[(size_t) i], m.draw[(size_t) i] < 0.4f ? target : before) << spec.id;
        else
            EXPECT_TRUE (now[(size_t) i] >= std::min (before, target) - 1.0e-4f && now[(size_t) i] <= std::max (before, target) + 1.0e-4f)
                << spec.id << " lies between " << before << " and " << target;
    }
}

TEST_F (Rolled, RollRollOriginalReturnsToTheStartAndANewRollStartsANewSeries)
{
    seed (9);
    p.loadFactoryPreset (50);
    // The values are those of preset 60 but go in under the name SND, so the identity compared
    // after the swap is one the rolls had to keep, not just a preset number.
    p.loadSound (factoryPresets()[60].values, "SND");
    const auto start = valuesOf (p);
    const Held startHeld = p.currentHeld();

    p.rollRandom (kEveryGroup, 0.7f);
    // This roll joins the series, so the snapshot stays the one from before the first roll and
    // ORIGINAL goes back over both at once.
    p.rollRandom ({ "WHEEL", "STEPS" }, 1.0f);
    const auto second = valuesOf (p);
    const auto steps = p.undoHistory().getUndoDescriptions().size();

    p.swapOriginal();
    EXPECT_TRUE (p.showsOriginal());
    EXPECT_EQ (lastStepLabel (p), "ORIGINAL");
    EXPECT_EQ (p.undoHistory().getUndoDescriptions().size(), steps + 1);
    EXPECT_FALSE (p.randomSeries().lastRoll().has_value());
    EXPECT_EQ (p.currentHeld(), startHeld);
    // Read back instead of reusing start, because the restored values may differ from it by
    // rounding. The undo check further down compares without a tolerance and needs these exact
    // values.
    const auto original = valuesOf (p);
    for (int i = 0; i < kNumTableParams; ++i)
        EXPECT_NEAR (original[(size_t) i], start[(size_t) i], 1.0e-4f * std::max (1.0f, std::abs (start[(size_t) i])))
            << paramSpecs()[(size_t) i].id;

    // The way back leads to the result of the last roll in the series, not the first.
    p.swapOriginal();
    EXPECT_FALSE (p.showsOriginal());
    EXPECT_EQ (lastStepLabel (p), "BACK TO RANDOM");
    const auto back = valuesOf (p);
    for (int i = 0; i < kNumTableParams; ++i)
        EXPECT_NEAR (back[(size_t) i], second[(size_t) i], 1.0e-4f * std::max (1.0f, std::abs (second[(size_t) i])));

    // Undo takes each direction back as one step; redo brings it again.
    p.undoHistory().undo();
    EXPECT_EQ (valuesOf (p), original);
    p.undoHistory().redo();
    EXPECT_EQ (valuesOf (p), back);

    // A roll made while ORIGINAL shows starts a new series from what is shown.
    p.swapOriginal();
    ASSERT_TRUE (p.showsOriginal());
    p.rollRandom ({ "FOLLOW" }, 1.0f);
    EXPECT_FALSE (p.showsOriginal());
    // MIXER joins the series that the FOLLOW roll began. If it started one of its own, the swap
    // below would stop at FOLLOW's result.
    p.rollRandom ({ "MIXER" }, 1.0f);
    p.swapOriginal();
    const auto newSeriesStart = valuesOf (p);
    for (int i = 0; i < kNumTableParams; ++i)
        EXPECT_NEAR (newSeriesStart[(size_t) i], original[(size_t) i], 1.0e-4f * std::max (1.0f, std::abs (original[(size_t) i])))
            << "the new series began at the values ORIGINAL showed: " << paramSpecs()[(size_t) i].id;
}

TEST_F (Rolled, OriginalBringsBackTheShoresTheRollsReplacedAndBackToRandomTheirs)
{
    // A route of four shores, each a sound of its own; every group rolls, twice in one series.
    ZelkTornavelProcessor::ShoreArray mine;
    for (int s = 1; s <= 3; ++s)
    {
        mine[(size_t) s] = ZelkTornavelProcessor::Shore { "MINE " + juce::String (s), {} };
        defaultValues (mine[(size_t) s]->values.data());
        // EDGE becomes 300, 600 and 900, so shores that ended up in each other's slots would
        // differ in values as well as in name.
        mine[(size_t) s]->values[(size_t) idx::edge] = 300.0f * (float) s;
    }
    p.setShores (mine);
    // The host call takes a normalised value, so the plain one is converted first. ROUTE 2 means
    // four shores: the starting one and the three stored above.
    for (const auto& [index, plain] : { std::pair { (int) idx::vaivenOn, 1.0f }, std::pair { (int) idx::route, 2.0f } })
        p.parameter (index).setValueNotifyingHost (p.parameter (index).convertTo0to1 (plain));
    seed (3);
    const auto start = valuesOf (p);
    const auto before = p.storedShores();

    const auto same = [] (const ZelkTornavelProcessor::ShoreArray& a, const ZelkTornavelProcessor::ShoreArray& b) {
        // Presence is compared first, so neither slot is read while empty; names and values must
        // then match exactly, with no tolerance.
        for (size_t s = 0; s < a.size(); ++s)
            if (a[s].has_value() != b[s].has_value() || (a[s].has_value() && (a[s]->name != b[s]->name || a[s]->values != b[s]->values)))
                return false;
        return true;
    };

    p.rollRandom (kEveryGroup, 1.0f);
    p.rollRandom (kEveryGroup, 0.5f);
    const auto rolled = p.storedShores();
    // If the rolls had left the shores alone, the comparisons below would hold even for a swap
    // that ignored them.
    ASSERT_FALSE (same (rolled, before));
    const auto steps = p.undoHistory().getUndoDescriptions().size();

    // ORIGINAL: the values and the shores from before the series, as one step.
    p.swapOriginal();
    EXPECT_EQ (lastStepLabel (p), "ORIGINAL");
    EXPECT_EQ (p.undoHistory().getUndoDescriptions().size(), steps + 1);
    EXPECT_TRUE (same (p.storedShores(), before));
    const auto original = valuesOf (p);
    EXPECT_EQ (original[(size_t) idx::route], 2.0f);
    for (int i = 0; i < kNumTableParams; ++i)
        EXPECT_NEAR (original[(size_t) i], start[(size_t) i], 1.0e-4f * std::max (1.0f, std::abs (start[(size_t) i])))
            << paramSpecs()[(size_t) i].id;

    // BACK TO RANDOM: the rolled shores again; undo and redo take each direction whole.
    p.swapOriginal();
    EXPECT_EQ (lastStepLabel (p), "BACK TO RANDOM");
    EXPECT_TRUE (same (p.storedShores(), rolled));
    // The first undo takes back BACK TO RANDOM, which shows the shores from before the series; the
    // second takes back ORIGINAL, which shows the rolled ones; the redo applies ORIGINAL again.
    p.undoHistory().undo();
    EXPECT_TRUE (same (p.storedShores(), before));
    p.undoHistory().undo();
    EXPECT_TRUE (same (p.storedShores(), rolled));
    p.undoHistory().redo();
    EXPECT_TRUE (same (p.storedShores(), before));

    // A series that leaves the shores alone: ORIGINAL leaves them alone too.
    p.loadFactoryPreset (12);
    // Set again after the load, so the shores are known here whatever the swaps and the load did
    // to them.
    p.setShores (mine);
    p.rollRandom ({ "WHEEL", "STEPS" }, 1.0f);
    p.swapOriginal();
    EXPECT_TRUE (same (p.storedShores(), mine));
}

TEST_F (Rolled, OriginalWithoutASnapshotDoesNothingAndLoadsEndTheSeries)
{
    const auto steps = p.undoHistory().getUndoDescriptions().size();
    p.swapOriginal();
    EXPECT_EQ (p.undoHistory().getUndoDescriptions().size(), steps);
    EXPECT_FALSE (p.showsOriginal());

    p.rollRandom ({ "WHEEL" }, 1.0f);
    ASSERT_TRUE (p.offersOriginal());
    p.loadFactoryPreset (12);
    EXPECT_FALSE (p.offersOriginal() || p.randomSeries().lastRoll().has_value());

    p.rollRandom ({ "WHEEL" }, 1.0f);
    juce::MemoryBlock state;
    p.getStateInformation (state);
    // Restoring a state ends the series even when it is the processor's own, saved a moment
    // earlier: the snapshot and the last roll do not survive it.
    p.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FALSE (p.offersOriginal() || p.showsOriginal() || p.randomSeries().lastRoll().has_value());
}

//==============================================================================
TEST_F (Rolled, ResetPutsTickedGroupsBackAndShoresOnlyWhenStored)
{
    seed (4);
    p.rollRandom (kEveryGroup, 1.0f);
    ASSERT_TRUE (anyShore (p.storedShores()));
    const auto rolled = valuesOf (p);
    float defaults[kNumTableParams];
    defaultValues (defaults);
    const auto steps = p.undoHistory().getUndoDescriptions().size();

    // The groups are asked for out of order and with an unknown name. The answer and the step's
    // label both list WHEEL, MIXER, SHORES, in an order of their own, and leave the unknown one
    // out.
    const auto reported = p.applyReset ({ "SHORES", "MIXER", "WHEEL", "UNKNOWN" });
    EXPECT_EQ (reported, juce::StringArray ({ "WHEEL", "MIXER", "SHORES" }));
    EXPECT_EQ (p.undoHistory().getUndoDescriptions().size(), steps + 1);
    EXPECT_EQ (lastStepLabel (p), "RESET  WHEEL MIXER SHORES");
    EXPECT_FALSE (anyShore (p.storedShores()));
    EXPECT_FALSE (p.randomSeries().lastRoll().has_value());
    EXPECT_TRUE (p.offersOriginal()) << "the ORIGINAL swap stays available";

    const auto reset = valuesOf (p);
    for (int i = 0; i < kNumTableParams; ++i)
    {
        const auto module = moduleNameOf (i);
        // Rows outside the two named modules must keep their rolled values. That includes VAIVEN's
        // own: clearing the shores does not put its parameters back.
        const float expected = module == "WHEEL" || module == "MIXER" ? defaults[i] : rolled[(size_t) i];
        EXPECT_NEAR (reset[(size_t) i], expected, 1.0e-4f * std::max (1.0f, std::abs (expected))) << paramSpecs()[(size_t) i].id;
    }

    // One undo brings the values and the shores back together.
    p.undoHistory().undo();
    EXPECT_TRUE (anyShore (p.storedShores()));
    const auto undone = valuesOf (p);
    for (int i = 0; i < kNumTableParams; ++i)
        EXPECT_NEAR (undone[(size_t) i], rolled[(size_t) i], 1.0e-4f * std::max (1.0f, std::abs (rolled[(size_t) i])));

    // SHORES with none stored is not reported; nothing to reset opens no step.
    p.applyReset ({ "SHORES" });
    const auto stepsNow = p.undoHistory().getUndoDescriptions().size();
    EXPECT_EQ (p.applyReset ({ "SHORES" }), juce::StringArray());
    EXPECT_EQ (p.applyReset ({}), juce::StringArray());
    EXPECT_EQ (p.undoHistory().getUndoDescriptions().size(), stepsNow);
}
