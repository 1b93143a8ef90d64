/*
 * Runs the pad engine against the plugin's real parameters, ticked by hand on a clock the tests
 * move. A test usually sets axes or pad properties, ticks, and reads the targets: the axis
 * parameters feed the engine, a tick passes a moved axis on to its targets, and that write opens a
 * touch which closes later. DRIVE adds a tick of delay, because it moves the dot and the targets
 * follow on the next one. Values read through the rig are normalised from 0 to 1. The last test
 * uses a bare processor instead, to see when the timer itself runs.
 */
#include "PadRig.h"

#include "pad/DrivePaths.h"
#include "processor/UndoNames.h"

#include <cmath>
#include <limits>
#include <thread>

using namespace zelk::test;
namespace idx = zelk::tornavel::idx;

namespace
{
// For normalised values that went through a float range conversion and back, where exact equality
// cannot be expected.
constexpr float kTolerance = 1.0e-5f;

// Rebuilds the candidate list from the table sections and compares it with the engine's by
// position, since slots and titles refer to a candidate by that position.
TEST (PadCandidates, FloatRowsOfTheModulesWithTheirSectionTitles)
{
    PadRig rig;
    struct Row
    {
        int index;
        juce::String id;
        const char* section;
    };
    // Every float row of a module in table order, but the step lanes and, of the LFOs, all
    // but the three depths.
    std::vector<Row> rows;
    for (const auto& section : zelk::tornavel::kTableSections)
    {
        // Sections without a module offer nothing to the pad.
        if (*section.moduleName == 0)
            continue;
        for (int i = section.first; i <= section.last; ++i)
        {
            const auto& spec = zelk::tornavel::paramSpecs()[(size_t) i];
            const bool lane = i >= idx::edgeStep0 && i <= idx::lanesLast;
            // The remainder is the row's place within its LFO, so an LFO's on, wave, rate and
            // target rows are left out and its depth stays.
            const bool lfoButItsDepth = i >= idx::lfoFirst && i <= idx::lfoLast && (i - idx::lfoFirst) % idx::lfoRowsPerLfo != idx::lfoDepth;
            if (spec.kind == zelk::tornavel::kindFloat && ! lane && ! lfoButItsDepth)
                rows.push_back ({ i, spec.id, section.title });
        }
    }
    // front and back below are undefined on an empty vector, so the test must stop here.
    ASSERT_FALSE (rows.empty());
    EXPECT_EQ (rows.front().index, idx::swing);
    EXPECT_STREQ (rows.front().section, "THE WHEEL");
    EXPECT_EQ (rows.back().index, idx::lfo (2, idx::lfoDepth));

    // Both lists run in parallel with rows, so the lengths are settled before the loop subscripts
    // them.
    ASSERT_EQ (rig.engine.candidates().size(), std::size (rows));
    ASSERT_EQ (rig.engine.candidateTableIndices().size(), std::size (rows));
    for (size_t i = 0; i < std::size (rows); ++i)
    {
        SCOPED_TRACE (rows[i].id);
        EXPECT_EQ (rig.engine.candidateTableIndices()[i], rows[i].index);
        EXPECT_EQ (rig.engine.candidates()[i]->getParameterID(), rows[i].id);
        // Compares addresses: the candidate must be the processor's own parameter object, not
        // another one with the same id.
        EXPECT_EQ (rig.engine.candidates()[i], &rig.processor.parameter (rows[i].index));
        EXPECT_EQ (rig.engine.sectionTitle ((int) i), rows[i].section);
    }
    EXPECT_EQ (rig.engine.sectionTitle (-1), "");
    EXPECT_EQ (rig.engine.sectionTitle ((int) std::size (rows)), "");
}

// Slots are given here by table index and turned into ids, because a template stores ids. Renaming
// a parameter therefore cannot pass unnoticed in a template.
TEST (PadTemplates, TheTwelveBuiltInsByTableIndex)
{
    PadRig rig;
    struct Row
    {
        const char* name;
        bool corners;
        int slots[4];
        bool down[4];
    };
    const Row rows[] = {
        { "THE EDGE", false, { idx::edge, idx::bite, idx::sharp, idx::range }, {} },
        { "SPIN AND SPARKS", false, { idx::spin, idx::sparks, idx::bite, idx::edge }, {} },
        { "THE STRIKE", false, { idx::pulseDepth, idx::pulseLength, idx::kick, idx::edge }, {} },
        { "THE FINE STONE", false, { idx::fineOffset, idx::fineSpread, idx::fine, idx::bite }, {} },
        { "THE PEDAL", false, { idx::chance, idx::jitter, idx::swing, idx::glide }, {} },
        { "KEEP AND PRESS", false, { idx::keep, idx::press, idx::bite, idx::mix }, {} },
        { "FOLLOW ME", false, { idx::followAmount, idx::edge, idx::bite, idx::range }, {} },
        { "THE MOUTH", false, { idx::voiceSize, idx::voiceThroat, idx::edge, idx::glide }, {} },
        { "WHITE HOT", true, { idx::bite, idx::sparks, idx::edge, idx::spin }, { false, false, false, false } },
        { "INTO THE DARK", true, { idx::edge, idx::highCut, idx::bite, idx::keep }, { true, true, false, false } },
        { "CHIPPED", true, { idx::crush, idx::jitter, idx::chance, idx::kick }, { false, false, true, false } },
        { "THE THROW", true, { idx::mix, idx::range, idx::pulseDepth, idx::fine }, { false, false, false, false } },
    };

    const auto& list = rig.engine.builtInTemplates();
    // The loop subscripts rows by the template's position, so a differing count has to stop the
    // test.
    ASSERT_EQ (list.size(), std::size (rows));
    for (size_t i = 0; i < list.size(); ++i)
    {
        SCOPED_TRACE (rows[i].name);
        const auto& t = list[i];
        EXPECT_EQ (t.name, rows[i].name);
        EXPECT_EQ (t.corners, rows[i].corners);
        for (int s = 0; s < 4; ++s)
        {
            const auto id = rig.processor.parameter (rows[i].slots[s]).getParameterID();
            // A template fills either its four axis slots or its four corner slots. The line below
            // checks that the other set stays empty.
            EXPECT_EQ (t.corners ? t.c[s] : t.t[s], id);
            EXPECT_TRUE ((t.corners ? t.t[s] : t.c[s]).isEmpty());
            // The rows without corners give an empty list of directions, which makes all four
            // false.
            EXPECT_EQ (t.d[s], rows[i].down[s]);
        }
    }
}

// Targets get filled in when a new engine starts and when a state without them is loaded. Neither
// may leave an undo step, or the user's first undo would take the targets away.
TEST (PadState, ANewStateGetsTheEdgeWithoutAnUndoStep)
{
    PadRig rig;
    EXPECT_EQ (rig.engine.templateName(), "THE EDGE");
    EXPECT_FALSE (rig.processor.undoHistory().canUndo());

    // A loaded state whose "PAD" child names no targets.
    auto tree = rig.processor.parameterTree().copyState();
    // Swaps the saved PAD child for one without t0 to t3, leaving the rest of the state as it was.
    tree.removeChild (tree.getChildWithName ("PAD"), nullptr);
    tree.appendChild (juce::ValueTree ("PAD", { { "corners", true }, { "hold", true } }), nullptr);
    auto xml = tree.createXml();
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    rig.loadState (block);
    rig.tick();

    const auto pad = rig.processor.parameterTree().state.getChildWithName ("PAD");
    EXPECT_EQ (pad["t0"].toString(), "edge");
    EXPECT_EQ (pad["t1"].toString(), "bite");
    EXPECT_EQ (pad["t2"].toString(), "sharp");
    EXPECT_EQ (pad["t3"].toString(), "range");
    // The state said corners, but the template filled in works by axes, so its mode replaces the
    // stored one. hold belongs to no template and survives.
    EXPECT_FALSE (rig.engine.isCorners());
    EXPECT_TRUE (rig.engine.isHold()) << "only the targets are filled in";
    EXPECT_FALSE (rig.processor.undoHistory().canUndo());
}

// An empty slot is a choice of the user and differs from a missing one: the default template is
// not put in its place.
TEST (PadState, AnEmptyFirstSlotIsKeptAndDrivesNothing)
{
    PadRig rig;
    rig.engine.setPadProperty ("t0", "");
    rig.tick();
    EXPECT_EQ (rig.engine.axisTarget (0), -1);
    // axisTarget gives a position in the candidate list counted from 0, so the fifth candidate is
    // 4. An inactive slot gives -1.
    EXPECT_EQ (rig.engine.axisTarget (1), 1 + 3) << "bite is the fifth candidate";

    const float edgeBefore = rig.value ("edge");
    // X moves far from its start, so a write to the old target would show.
    rig.movePad (0.9f, 0.5f);
    EXPECT_FLOAT_EQ (rig.value ("edge"), edgeBefore);
}

// Each id fails for another reason, yet the result is the same -1. Code that uses a slot has to
// test for it before it subscripts the candidates.
TEST (PadState, TargetsThatAreNotCandidatesLeaveTheirSlotInactive)
{
    PadRig rig;
    const char* ids[] = { "rate", "nonsense", "edge1", "padX" }; // a choice, nothing, a step, an axis
    for (int slot = 0; slot < 4; ++slot)
        rig.engine.setPadProperty ("t" + juce::String (slot), ids[slot]);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ (rig.engine.axisTarget (slot), -1) << ids[slot];
}

// Saves from one plugin and loads into a fresh one, so nothing but the state block can carry the
// settings over.
TEST (PadState, ThePadTravelsInThePluginState)
{
    PadRig a;
    a.applyNamed ("INTO THE DARK");
    a.engine.setPadProperty ("hold", true);
    a.engine.setPadProperty ("rate", 4);
    // The stored number is a double and is read back as a float, hence the float comparison below.
    a.engine.setPadProperty ("size", 0.35);
    const auto block = a.saveState();

    PadRig b;
    b.loadState (block);
    b.tick();
    EXPECT_EQ (b.engine.templateName(), "INTO THE DARK");
    EXPECT_TRUE (b.engine.isCorners());
    EXPECT_TRUE (b.engine.isHold());
    EXPECT_EQ (b.engine.driveRate(), 4);
    EXPECT_FLOAT_EQ (b.engine.driveSize(), 0.35f);
    // INTO THE DARK pulls its first two corners down and the others up, so slots 0 and 2 show both
    // directions.
    EXPECT_TRUE (b.engine.direction (0));
    EXPECT_FALSE (b.engine.direction (2));
    // cornerTarget also returns a candidate position; slot 1 of this template is highCut.
    EXPECT_EQ (b.engine.candidates()[(size_t) b.engine.cornerTarget (1)]->getParameterID(), "highCut");
}

//==============================================================================
TEST (PadAxes, EachAxisPutsItsTargetAtItsValue)
{
    PadRig rig;
    rig.set ("padX", 0.8f);
    rig.set ("padY", 0.3f);
    rig.set ("padZ", 0.6f);
    rig.set ("padW", 0.1f);
    // One tick passes on all four axes, which feed slots 0 to 3 in the order X, Y, Z, W.
    rig.tick();
    EXPECT_NEAR (rig.value ("edge"), 0.8f, kTolerance);
    EXPECT_NEAR (rig.value ("bite"), 0.3f, kTolerance);
    EXPECT_NEAR (rig.value ("sharp"), 0.6f, kTolerance);
    EXPECT_NEAR (rig.value ("range"), 0.1f, kTolerance);
}

// Switching the pad off stops the writes but not the watching: the dot has moved, so whoever draws
// the pad from changeCount still has to hear of it.
TEST (PadAxes, APadThatIsOffWritesNoTargetButCountsTheChange)
{
    PadRig rig;
    rig.engine.setPadProperty ("on", false);
    const float edge = rig.value ("edge");
    const int count = rig.engine.changeCount();
    rig.movePad (0.9f, 0.5f);
    EXPECT_FLOAT_EQ (rig.value ("edge"), edge);
    EXPECT_GT (rig.engine.changeCount(), count);
}

// Tiny differences can come from float conversions alone. Passing them on would overwrite a target
// that was set by hand while the dot stood still.
TEST (PadAxes, AMoveOfOneMillionthIsStill)
{
    PadRig rig;
    rig.movePad (0.5f, 0.5f);
    // Puts the target away from the dot, so that a write by the pad can be told from no write.
    rig.set ("edge", 0.2f);

    rig.set ("padX", 0.5f + 1.0e-6f);
    rig.tick();
    EXPECT_FLOAT_EQ (rig.value ("edge"), 0.2f) << "a move of 1e-6 writes nothing";

    rig.set ("padX", 0.5f + 3.0e-6f);
    rig.tick();
    // The target takes the axis value itself, not the size of the move. The narrow tolerance tells
    // 0.500003 from 0.5, which kTolerance could not.
    EXPECT_NEAR (rig.value ("edge"), 0.500003f, 1.0e-7f);
}

// A value that is not finite would spread from an axis into a target and from there into the
// sound, so the engine has to hold it back before it writes.
TEST (PadAxes, NonFiniteAxesFromAHostNeverReachATarget)
{
    PadRig rig;
    rig.movePad (0.4f, 0.5f);
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        rig.param ("padX").setValue (bad); // straight past any host wrapper's checks
        // setValue on its own tells no listeners, so the engine is given the news by hand.
        rig.engine.parameterChanged ("padX", bad);
        rig.tick();
        EXPECT_TRUE (std::isfinite (rig.value ("edge")));
    }

    // The axis is left as NaN while DRIVE starts, because DRIVE takes its centre from the dot; the
    // bad value could otherwise reach the targets along that path.
    rig.param ("padX").setValue (std::numeric_limits<float>::quiet_NaN());
    rig.engine.setPadProperty ("drive", true);
    for (int i = 0; i < 20; ++i)
        rig.tick();
    for (auto* p : rig.engine.candidates())
        EXPECT_TRUE (std::isfinite (p->getValue())) << p->getParameterID();
}

//==============================================================================
struct CornerCase
{
    // y counts upwards, so y = 1 is the top edge of the pad.
    float x, y;
    float bite, sparks, edge, spin; // the four corner targets of WHITE HOT, all pulling up
};

TEST (PadCorners, WeightsAtTheCornersAndTheCentre)
{
    // Every target starts at 0.2; a corner pulls its own target to 1 and leaves the rest.
    const CornerCase cases[] = {
        { 0.0f, 1.0f, 1.0f, 0.2f, 0.2f, 0.2f }, // top left: slot 0
        { 1.0f, 1.0f, 0.2f, 1.0f, 0.2f, 0.2f }, // top right: slot 1
        { 0.0f, 0.0f, 0.2f, 0.2f, 1.0f, 0.2f }, // bottom left: slot 2
        { 1.0f, 0.0f, 0.2f, 0.2f, 0.2f, 1.0f }, // bottom right: slot 3
        { 0.5f, 0.5f, 0.4f, 0.4f, 0.4f, 0.4f }, // centre: a quarter of the way to 1
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        // A new rig for each case, so that no touch or start value carries over from the case
        // before.
        PadRig rig;
        rig.applyNamed ("WHITE HOT");
        for (const auto* id : { "bite", "sparks", "edge", "spin" })
            rig.set (id, 0.2f);
        rig.movePad (c.x == 0.5f ? 0.49f : c.x, c.y == 0.5f ? 0.49f : c.y); // a move, so the touch opens
        // The second move is still measured from the 0.2 each target had when the touch opened.
        // Measured from the values the first move left, about 0.4, the centre would end near 0.55.
        rig.movePad (c.x, c.y);
        EXPECT_NEAR (rig.value ("bite"), c.bite, kTolerance);
        EXPECT_NEAR (rig.value ("sparks"), c.sparks, kTolerance);
        EXPECT_NEAR (rig.value ("edge"), c.edge, kTolerance);
        EXPECT_NEAR (rig.value ("spin"), c.spin, kTolerance);
    }
}

// Hand-builds a template with one corner pulling down, two that share a target and one left empty,
// to see how the weights combine.
TEST (PadCorners, DownCornersPullToZeroAndASharedTargetTakesBothWeights)
{
    PadRig rig;
    zelk::pad::PadTemplate t;
    t.corners = true;
    t.c[0] = "edge";
    t.d[0] = true;
    t.c[1] = "bite";
    t.c[2] = "bite";
    // Applied before the targets are set below, so the touch opens from 0.6 and 0.2.
    rig.engine.applyTemplate (t, false);
    rig.set ("edge", 0.6f);
    rig.set ("bite", 0.2f);

    rig.movePad (0.5f, 0.49f);
    rig.movePad (0.5f, 0.5f);
    EXPECT_NEAR (rig.value ("bite"), 0.2f + 0.8f * 0.5f, kTolerance) << "two weights of 0.25";
    // A down corner scales the start value by what its weight leaves: 0.6 * (1 - 0.25) = 0.45.
    EXPECT_NEAR (rig.value ("edge"), 0.6f * 0.75f, kTolerance);

    // The top left corner has the full weight, so edge goes to 0 while bite, with no weight left,
    // returns to its start of 0.2.
    rig.movePad (0.0f, 1.0f);
    EXPECT_NEAR (rig.value ("edge"), 0.0f, kTolerance);
    EXPECT_NEAR (rig.value ("bite"), 0.2f, kTolerance) << "its corners carry no weight there";
}

// In corner mode Z and W have no target, but their movement still counts as a touch, so gestures
// open on the corner targets although no value changes.
TEST (PadCorners, OnlyZOrWMovingOpensATouchButWritesNothing)
{
    PadRig rig;
    rig.applyNamed ("WHITE HOT");
    rig.set ("bite", 0.3f);
    GestureCounter gestures (rig.param ("bite"));

    rig.set ("padZ", 0.7f);
    rig.tick();
    EXPECT_FLOAT_EQ (rig.value ("bite"), 0.3f);
    EXPECT_TRUE (rig.engine.isTouching());
    EXPECT_TRUE (gestures.open());

    // The touch lasts 400 ms past the last write: still open after 300, closed at 450.
    rig.tick (300.0);
    EXPECT_TRUE (gestures.open());
    rig.tick (150.0);
    EXPECT_FALSE (rig.engine.isTouching()) << "closed 400 ms after the last write";
    EXPECT_EQ (gestures.begun, 1);
    // Each gesture that is begun must be ended, or a host recording automation would treat the
    // parameter as still held.
    EXPECT_EQ (gestures.ended, 1);
}

//==============================================================================
TEST (PadTouch, ReleaseWithoutHoldPutsTargetsAndTheDotBack)
{
    PadRig rig;
    rig.movePad (0.5f, 0.5f);
    // Waits past the 400 ms, so the touch below starts from settled values, which are the ones to
    // return to.
    rig.tick (500.0); // the touch of that move closes
    const float edge = rig.value ("edge"), bite = rig.value ("bite");
    GestureCounter gestures (rig.param ("edge"));

    // The hand is reported before the touch begins and lifted before it ends; with the hand still
    // down a touch does not time out.
    rig.engine.handOnPad (true);
    rig.engine.beginTouch();
    rig.movePad (0.9f, 0.1f);
    rig.tick (1000.0);
    EXPECT_TRUE (rig.engine.isTouching()) << "a hand on the pad keeps the touch open";
    EXPECT_NEAR (rig.value ("edge"), 0.9f, kTolerance);

    rig.engine.handOnPad (false);
    const int count = rig.engine.changeCount();
    // Without hold the release restores the values from the start of the touch: edge, bite and the
    // dot itself go back.
    rig.engine.endTouch();
    EXPECT_FALSE (rig.engine.isTouching());
    EXPECT_NEAR (rig.value ("edge"), edge, kTolerance);
    EXPECT_NEAR (rig.value ("bite"), bite, kTolerance);
    EXPECT_NEAR (rig.value ("padX"), 0.5f, kTolerance);
    EXPECT_NEAR (rig.value ("padY"), 0.5f, kTolerance);
    // Several values are put back, yet the release counts as a single change.
    EXPECT_EQ (rig.engine.changeCount(), count + 1);
    EXPECT_EQ (gestures.begun, gestures.ended);

    // The restored dot has to count as already passed on. Otherwise this tick would see X go from
    // 0.9 to 0.5 and write to edge again.
    rig.tick();
    EXPECT_NEAR (rig.value ("edge"), edge, kTolerance) << "putting the dot back is no movement";
}

// The counterpart of the test above: with hold on, the same release closes the touch and leaves
// both the targets and the dot where the hand put them.
TEST (PadTouch, ReleaseWithHoldKeepsTheTargets)
{
    PadRig rig;
    rig.engine.setPadProperty ("hold", true);
    rig.engine.handOnPad (true);
    rig.engine.beginTouch();
    rig.movePad (0.9f, 0.1f);
    rig.engine.handOnPad (false);
    rig.engine.endTouch();
    EXPECT_FALSE (rig.engine.isTouching());
    EXPECT_NEAR (rig.value ("edge"), 0.9f, kTolerance);
    EXPECT_NEAR (rig.value ("padX"), 0.9f, kTolerance);
}

// releaseTargets closes the gestures where the values stand. Unlike endTouch without hold, it does
// not go back to the start values.
TEST (PadTouch, ReleaseTargetsEndsGesturesWithoutChangingValues)
{
    PadRig rig;
    GestureCounter gestures (rig.param ("bite"));
    rig.movePad (0.3f, 0.7f);
    EXPECT_TRUE (gestures.open());

    const int count = rig.engine.changeCount();
    rig.engine.releaseTargets();
    EXPECT_FALSE (gestures.open());
    EXPECT_NEAR (rig.value ("bite"), 0.7f, kTolerance);
    EXPECT_EQ (rig.engine.changeCount(), count + 1);

    // With no touch open the call does nothing and leaves the count alone, so it may be repeated.
    rig.engine.releaseTargets();
    EXPECT_EQ (rig.engine.changeCount(), count + 1) << "nothing to release";
}

// A touch remembers start values from before the load. If it went on or were undone afterwards, it
// would overwrite what the state has just brought.
TEST (PadTouch, AStateLoadDuringATouchWritesNoTargets)
{
    PadRig rig;
    rig.set ("padX", 0.9f);
    rig.set ("edge", 0.1f);
    rig.tick(); // edge = 0.9
    // Closes the touch, so the block is saved from a pad at rest.
    rig.tick (500.0);
    const auto block = rig.saveState();

    GestureCounter gestures (rig.param ("edge"));
    rig.engine.handOnPad (true);
    rig.engine.beginTouch();
    rig.movePad (0.2f, 0.2f);
    EXPECT_TRUE (gestures.open());

    rig.loadState (block); // brings padX 0.9 with edge 0.9
    rig.tick();
    EXPECT_FALSE (rig.engine.isTouching());
    EXPECT_FALSE (gestures.open());
    EXPECT_NEAR (rig.value ("edge"), 0.9f, kTolerance);
    // The loaded axis is taken over as already passed on, though no tick ever carried it to a
    // target.
    EXPECT_NEAR (rig.engine.passedAxis (0), 0.9f, kTolerance);

    // A target set after the load has to survive the next tick, which shows that the engine sees
    // no movement of X.
    rig.set ("edge", 0.4f);
    rig.tick();
    EXPECT_NEAR (rig.value ("edge"), 0.4f, kTolerance) << "the loaded X counts as passed on";
}

//==============================================================================
TEST (PadChangeCount, MovesOnEveryChangeOfThePad)
{
    PadRig rig;
    const auto count = [&rig] { return rig.engine.changeCount(); };
    int last = count();
    // Compares the count with the one last seen and then remembers the new one, so a check covers
    // what happened since the check before it.
    const auto moved = [&] {
        const bool m = count() != last;
        last = count();
        return m;
    };

    rig.engine.setPadProperty ("hold", true);
    EXPECT_TRUE (moved()) << "setPadProperty";
    rig.applyNamed ("THE PEDAL");
    EXPECT_TRUE (moved()) << "applyTemplate";
    // Starts a new step, so the undo below takes back the shape alone and not the template applied
    // before it.
    rig.processor.undoHistory().beginNewTransaction();
    rig.engine.setPadProperty ("shape", 3);
    rig.processor.undoHistory().undo();
    EXPECT_TRUE (moved()) << "an undo of a pad property";
    // Writes straight into the tree, past the engine's own setter, so the engine has to be
    // listening to the tree itself.
    rig.processor.parameterTree().state.getChildWithName ("PAD").setProperty ("size", 0.2, nullptr);
    EXPECT_TRUE (moved()) << "a property set by anyone";
    rig.loadState (rig.saveState());
    EXPECT_TRUE (moved()) << "the tree redirected";
    rig.tick();
    // Takes in whatever the tick after the load has counted, so that the checks below start from a
    // pad at rest.
    moved();

    rig.engine.releaseTargets();
    EXPECT_FALSE (moved()) << "no touch was open";
    rig.engine.endTouch();
    EXPECT_FALSE (moved()) << "no touch was open";
    rig.tick();
    EXPECT_FALSE (moved()) << "a still pad";
    rig.set ("padW", 0.5f);
    rig.tick();
    EXPECT_TRUE (moved()) << "an axis moved";
}

// Switching DRIVE on makes the dot's present place the centre of its path. Switching it off closes
// the touch at once, without waiting out the 400 ms.
TEST (PadDrive, SetDriveSetsTheCentreAndReleasesTheTouch)
{
    PadRig rig;
    rig.movePad (0.3f, 0.6f);
    ASSERT_TRUE (rig.engine.isTouching());

    rig.engine.setDrive (true);
    EXPECT_TRUE (rig.engine.isDriveOn());
    EXPECT_NEAR (rig.engine.driveCentre().x, 0.3f, kTolerance);
    EXPECT_NEAR (rig.engine.driveCentre().y, 0.6f, kTolerance);
    EXPECT_FALSE (rig.engine.driftSegment().has_value());

    rig.engine.setDrive (false);
    EXPECT_FALSE (rig.engine.isDriveOn());
    EXPECT_FALSE (rig.engine.isTouching());
}

// Where the dot stands while the host plays, at rate "1 BAR" (4 quarter notes a cycle), centre
// (0.5, 0.5), size 0.7.
struct DriveCase
{
    // The number stored in the pad's shape property, with 0 for CIRCLE.
    int shape;
    double ppq;
    float x, y;
};

// While the host plays, the phase comes from the song position alone, ppq / 4 at this rate. The
// dot therefore needs no earlier ticks to land in the right place.
TEST (PadDrive, PositionsFollowTheSongWhileTheHostPlays)
{
    // The path reaches half the size from the centre, 0.7 / 2 = 0.35. d is the same reach at an
    // eighth of a cycle, 0.35 * sin 45 degrees, about 0.2475.
    const float s = 0.35f, d = 0.35f * 0.70710678f;
    // On the circle ppq 1 is a quarter turn, so the dot is at the top, (0.5, 0.85). Positions
    // beyond a cycle or before zero wrap: 7 and -1 both give phase 0.75, the bottom. Shape 4
    // stands on a corner in the middle of each quarter note, and at 0.1 it is halfway between two.
    const DriveCase cases[] = {
        { 0, 0.0, 0.5f + s, 0.5f }, { 0, 1.0, 0.5f, 0.5f + s }, { 0, 2.0, 0.5f - s, 0.5f }, { 0, 7.0, 0.5f, 0.5f - s },
        { 1, 0.5, 0.5f + d, 0.5f + s * 0.5f }, { 1, 1.0, 0.5f + s, 0.5f }, { 1, 1.5, 0.5f + d, 0.5f - s * 0.5f },
        { 2, 1.0, 0.5f + s, 0.5f }, { 2, 3.0, 0.5f - s, 0.5f }, { 2, 2.5, 0.5f - d, 0.5f },
        { 3, 0.0, 0.5f - s, 0.5f }, { 3, 1.0, 0.5f, 0.5f + s * 0.5f }, { 3, 2.0, 0.5f + s, 0.5f - s },
        { 4, 0.0, 0.5f - s, 0.5f - s }, { 4, 0.1, 0.5f - s, 0.5f }, { 4, 0.5, 0.5f - s, 0.5f + s },
        { 4, 1.5, 0.5f + s, 0.5f + s }, { 4, 2.5, 0.5f + s, 0.5f - s }, { 4, 3.5, 0.5f - s, 0.5f - s },
        { 4, -0.5, 0.5f - s, 0.5f - s }, { 0, -1.0, 0.5f, 0.5f - s },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("shape " + juce::String (c.shape) + " at " + juce::String (c.ppq));
        PadRig rig;
        rig.engine.setPadProperty ("shape", c.shape);
        rig.engine.setDrive (true);
        rig.setPlaying (true);
        rig.setSongPosition (c.ppq);
        rig.tick();
        EXPECT_NEAR (rig.value ("padX"), c.x, kTolerance);
        EXPECT_NEAR (rig.value ("padY"), c.y, kTolerance);

        // The targets follow on the next tick, each axis that left its start (0.5).
        rig.set ("edge", 0.5f);
        // Presetting 0.5 makes one check do for all cases: an axis that stayed at 0.5 writes
        // nothing, and the target already holds the expected value.
        rig.set ("bite", 0.5f);
        rig.tick();
        EXPECT_NEAR (rig.value ("edge"), c.x, kTolerance);
        EXPECT_NEAR (rig.value ("bite"), c.y, kTolerance);
    }
}

// When the host stands still the phase adds up elapsed time divided by the length of a cycle. This
// free phase is kept apart from the phase taken from the song.
TEST (PadDrive, FreeRunningFollowsTheClockAndTempo)
{
    PadRig rig;
    rig.engine.setDrive (true); // CIRCLE, "1 BAR", size 0.7
    rig.setTempo (120.0);       // a cycle of 4 quarter notes lasts 2 s
    rig.tick();                 // the first tick has no time behind it
    EXPECT_NEAR (rig.value ("padX"), 0.85f, kTolerance);
    EXPECT_NEAR (rig.value ("padY"), 0.5f, kTolerance);

    // Five ticks of 100 ms are 0.5 s of a 2 s cycle, phase 0.25, which puts the dot at the top of
    // the circle.
    for (int i = 0; i < 5; ++i)
        rig.tick (100.0);
    EXPECT_NEAR (rig.engine.drivePhase(), 0.25, 1.0e-9);
    EXPECT_NEAR (rig.value ("padX"), 0.5f, kTolerance);
    EXPECT_NEAR (rig.value ("padY"), 0.85f, kTolerance);

    rig.tick (10000.0); // a stalled message thread moves the phase by at most 0.25 s
    // The capped 0.25 s is an eighth of the 2 s cycle, hence 0.125. Without the cap the 10 s would
    // count as five whole turns.
    EXPECT_NEAR (rig.engine.drivePhase(), 0.25 + 0.125, 1.0e-9);

    // While the host plays the phase follows the song and the free phase stands.
    rig.setPlaying (true);
    // Song position 3 is phase 0.75, the bottom of the circle, while drivePhase goes on reporting
    // the free phase.
    rig.setSongPosition (3.0);
    rig.tick (100.0);
    EXPECT_NEAR (rig.value ("padX"), 0.5f, kTolerance);
    EXPECT_NEAR (rig.value ("padY"), 0.15f, kTolerance);
    EXPECT_NEAR (rig.engine.drivePhase(), 0.375, 1.0e-9);

    // Stopped, the dot goes on from where the free phase stood.
    rig.setPlaying (false);
    rig.setTempo (60.0);
    rig.tick (250.0);
    // At 60 BPM a cycle lasts 4 s, so 250 ms adds 0.0625 and the phase is 0.4375. The time spent
    // playing is not made up.
    EXPECT_NEAR (rig.engine.drivePhase(), 0.375 + 0.25 / 4.0, 1.0e-9);
    const double a = juce::MathConstants<double>::twoPi * rig.engine.drivePhase();
    EXPECT_NEAR (rig.value ("padX"), 0.5 + 0.35 * std::cos (a), kTolerance);
    EXPECT_NEAR (rig.value ("padY"), 0.5 + 0.35 * std::sin (a), kTolerance);
}

// DRIFT picks its points at random, so the test asks the engine for the point it is heading to and
// otherwise checks limits that hold for any draw.
TEST (PadDrive, DriftGlidesBetweenPointsInsideItsBox)
{
    PadRig rig;
    rig.engine.setPadProperty ("shape", 5);
    rig.engine.setPadProperty ("size", 0.4);
    rig.engine.setDrive (true);
    rig.setPlaying (true);

    rig.setSongPosition (0.0); // a glide begins at the centre
    rig.tick();
    EXPECT_NEAR (rig.value ("padX"), 0.5f, kTolerance);
    EXPECT_NEAR (rig.value ("padY"), 0.5f, kTolerance);

    // Read after the first tick, so that a glide is under way and its end point has been chosen.
    const auto target = rig.engine.driftTarget();
    // A glide lasts one quarter note at this rate. The position stays just short of 1 because a
    // new glide with another end begins there.
    rig.setSongPosition (0.999999); // nearly at the end of the first glide
    rig.tick();
    EXPECT_NEAR (rig.value ("padX"), target.x, 1.0e-4f);
    EXPECT_NEAR (rig.value ("padY"), target.y, 1.0e-4f);

    // Steps of 0.37 do not line up with the quarter notes, so the samples fall at varying points
    // of many glides.
    for (double q = 1.0; q < 40.0; q += 0.37)
    {
        rig.setSongPosition (q);
        rig.tick();
        // The box reaches half the size to each side: 0.4 / 2 = 0.2.
        EXPECT_LE (std::abs (rig.value ("padX") - 0.5f), 0.2f + kTolerance);
        EXPECT_LE (std::abs (rig.value ("padY") - 0.5f), 0.2f + kTolerance);
    }
}

// With DRIVE on, letting go does not put the dot back as it does without DRIVE. The place where
// the hand left it becomes the new centre, and the path starts over at phase 0.
TEST (PadDrive, AHandOnThePadStopsDriveAndTheReleaseRecentres)
{
    PadRig rig;
    rig.engine.setDrive (true);
    rig.tick();
    rig.engine.handOnPad (true);
    rig.engine.beginTouch();
    rig.set ("padX", 0.2f);
    rig.set ("padY", 0.3f);
    rig.tick (100.0);
    EXPECT_NEAR (rig.value ("padX"), 0.2f, kTolerance) << "DRIVE leaves a held dot alone";

    rig.engine.handOnPad (false);
    rig.engine.endTouch();
    EXPECT_FALSE (rig.engine.isTouching());
    EXPECT_NEAR (rig.engine.driveCentre().x, 0.2f, kTolerance);
    EXPECT_NEAR (rig.engine.driveCentre().y, 0.3f, kTolerance);
    EXPECT_EQ (rig.engine.drivePhase(), 0.0);
}

// A hundred ticks of 50 ms make 5 s, far beyond the 400 ms. The count of one shows that the
// gesture stays open instead of closing and opening again.
TEST (PadDrive, KeepsItsTouchOpenWhileItRuns)
{
    PadRig rig;
    GestureCounter gestures (rig.param ("edge"));
    rig.engine.setDrive (true);
    for (int i = 0; i < 100; ++i)
        rig.tick (50.0);
    EXPECT_TRUE (gestures.open());
    EXPECT_EQ (gestures.begun, 1);
    // Switching DRIVE off must end the gesture it held, as no later write will come to do so.
    rig.engine.setDrive (false);
    EXPECT_FALSE (gestures.open());
}

//==============================================================================
TEST (PadUndo, DriveAndItsTargetsStayOutOfTheHistory)
{
    PadRig rig;
    auto& undo = rig.processor.undoHistory();
    const float mixBefore = rig.value ("mix");
    const float edgeBefore = rig.value ("edge");

    // The user's step: MIX moved by a control, and DRIVE switched on with it.
    rig.processor.beginUserStep (zelk::tornavel::stampUndoName ("MY STEP"), false);
    // The value is changed inside a gesture, as a control on the panel would do it, so it lands in
    // the step just begun.
    auto& mix = rig.param ("mix");
    mix.beginChangeGesture();
    mix.setValueNotifyingHost (0.25f);
    mix.endChangeGesture();
    rig.engine.setPadProperty ("rate", 0); // a cycle each quarter note: every tick moves the dot
    rig.engine.setDrive (true);
    const auto steps = undo.getUndoDescriptions();
    // Units are compared as well as names: writes added to the existing step would leave the list
    // of names as it is but make the step larger.
    const int units = undo.getNumberOfUnitsTakenUpByStoredCommands();
    ASSERT_EQ (steps.size(), 1);

    // Ten minutes of DRIVE moving the dot and its targets.
    for (int i = 0; i < (int) (600000.0 / 16.0); ++i)
        rig.tick();
    // Makes sure DRIVE did move its target over these 37500 ticks; an unchanged history would
    // prove nothing otherwise.
    ASSERT_NE (rig.value ("edge"), edgeBefore);
    EXPECT_EQ (undo.getUndoDescriptions(), steps);
    EXPECT_EQ (undo.getNumberOfUnitsTakenUpByStoredCommands(), units);

    // One undo takes back exactly the user's step; DRIVE's last writes stay where they are.
    const float edgeNow = rig.value ("edge");
    // The undo also switches DRIVE off, since turning it on was part of the same step.
    ASSERT_TRUE (undo.undo());
    EXPECT_NEAR (rig.value ("mix"), mixBefore, kTolerance);
    EXPECT_FALSE (rig.engine.isDriveOn());
    // Compared exactly, because the undo must not write to this target at all.
    EXPECT_EQ (rig.value ("edge"), edgeNow);
    EXPECT_FALSE (undo.canUndo());
}

//==============================================================================
TEST (DrivePaths, CycleBeatsAndUnknownShapes)
{
    // The length doubles with each rate, from 1 to 32 quarter notes. Rates outside 0 to 5 are
    // clamped to the ends, so -3 gives 1 and 99 gives 32.
    const int beats[] = { 1, 2, 4, 8, 16, 32 };
    for (int rate = 0; rate < 6; ++rate)
        EXPECT_EQ (zelk::pad::driveCycleBeats (rate), beats[rate]);
    EXPECT_EQ (zelk::pad::driveCycleBeats (-3), 1);
    EXPECT_EQ (zelk::pad::driveCycleBeats (99), 32);

    // An unknown shape number falls back to shape 0. The phases include one before zero, because a
    // host's song position can be negative.
    for (double p : { 0.0, 0.3, -2.7 })
    {
        const auto a = zelk::pad::driveOffset (17, p);
        const auto b = zelk::pad::driveOffset (0, p);
        EXPECT_DOUBLE_EQ (a.x, b.x);
        EXPECT_DOUBLE_EQ (a.y, b.y);
    }
}
} // namespace

// The 16 ms timer wakes the message thread only while the pad has work.
TEST (PadTimer, RestsWhenIdleAndWakesForAMoveDriveOrAMappedController)
{
    // The timer's own state is under test, so the engine comes with a plain processor and no rig.
    ZelkTornavelProcessor processor;
    auto& engine = processor.pad();
    // No message loop runs during the test, so the callback is called directly; isTicking then
    // tells whether the engine has left its timer on.
    auto tick = [&engine] { engine.timerCallback(); };
    ASSERT_TRUE (engine.isTicking()); // started with the processor

    tick();
    EXPECT_FALSE (engine.isTicking()) << "nothing moved, no DRIVE, no touch: the timer rests";

    // A move on the message thread wakes it; the write passes on, the touch closes, it rests.
    processor.parameterTree().getParameter ("padX")->setValueNotifyingHost (0.8f);
    EXPECT_TRUE (engine.isTicking());
    tick();
    EXPECT_TRUE (engine.isTicking()) << "a touch waits to close";
    // Jumps the clock, which counts in milliseconds, far past the 400 ms, so the next tick closes
    // the touch and finds nothing left to do.
    zelk::pad::EngineTestAccess::setClock (engine, [] { return 1.0e9; });
    tick();
    EXPECT_FALSE (engine.isTicking());

    // DRIVE keeps it running until it is switched off.
    engine.setDrive (true);
    EXPECT_TRUE (engine.isTicking());
    tick();
    // The given clock stands still, so no time passes between these ticks. The timer has to stay
    // on because DRIVE is on, not because the dot moved.
    tick();
    EXPECT_TRUE (engine.isTicking());
    engine.setDrive (false);
    tick();
    tick();
    EXPECT_FALSE (engine.isTicking());

    // A move from another thread (a mapped controller on the audio thread) may not start a
    // timer there: the processor's timer takes the wake-up.
    std::thread audio ([&] { processor.parameterTree().getParameter ("padY")->setValueNotifyingHost (0.2f); });
    // Joined before the checks, so the write from the other thread is complete and its effect on
    // the engine can be read.
    audio.join();
    EXPECT_FALSE (engine.isTicking());
    // The processor's own timer, which runs on the message thread, finds the wake-up left for it
    // and starts the engine's timer.
    processor.timerCallback();
    EXPECT_TRUE (engine.isTicking());
    tick();
    EXPECT_NEAR (processor.parameter (idx::bite).getValue(), 0.2f, 1e-6) << "Y drives BITE once the timer runs";
}
