#include "model/ParamTable.h"
#include "processor/UndoNames.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/ViewHarness.h"
#include "ui/views/WheelView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

using namespace zelk::tornavel;
using zelk::tornavel::ui::WheelView;

namespace
{
// Counts change gestures, so a test sees every begun gesture ended.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (ZelkTornavelProcessor& p) : processor (p)
    {
        for (int i = 0; i < ZelkTornavelProcessor::kNumParams; ++i)
            processor.parameter (i).addListener (this);
    }
    ~GestureCounter() override
    {
        for (int i = 0; i < ZelkTornavelProcessor::kNumParams; ++i)
            processor.parameter (i).removeListener (this);
    }
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended) += 1; }

    ZelkTornavelProcessor& processor;
    int begun = 0, ended = 0;
};

struct WheelFixture : ::testing::Test
{
    ZelkTornavelProcessor processor;
    WheelView view { processor };
    GestureCounter gestures { processor };
    zelk::test::Mouse mouse { view };

    void SetUp() override { view.setBounds (0, 0, 576, 262); }

    float raw (int index) const { return processor.rawValue (index); }

    void set (int index, float plain)
    {
        auto* p = &processor.parameter (index);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
        processor.parameterTree().copyState(); // lands in a step of its own before the view's
    }

    juce::String lastStep() const { return undoStepLabel (processor.undoHistory().getUndoDescription()); }
    int steps() const { return processor.undoHistory().getUndoDescriptions().size(); }

    // The centre of a column of the EDGE lane at a height fraction v of the lane.
    static juce::Point<float> edgePoint (int column, float v)
    {
        const auto geo = WheelView::geometryFor (576.0f, 262.0f);
        const auto lane = geo.lanes[0];
        return { 10.0f + ((float) column + 0.5f) * geo.column, lane.getBottom() - v * lane.getHeight() };
    }

    static float columnCentre (int column) { return 10.0f + ((float) column + 0.5f) * WheelView::geometryFor (576.0f, 262.0f).column; }
};
} // namespace

TEST (WheelGeometry, FollowsTheLayoutTableAt576By262)
{
    const auto g = WheelView::geometryFor (576.0f, 262.0f);
    EXPECT_EQ (g.paneArea, juce::Rectangle<float> (0, 0, 576, 147));
    EXPECT_FLOAT_EQ (g.laneWidth, 556.0f);
    EXPECT_FLOAT_EQ (g.column, 34.75f);
    EXPECT_FLOAT_EQ (g.tabWidth, 134.5f);
    const float tabX[] { 10.0f, 150.5f, 291.0f, 431.5f };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (g.tab (i), juce::Rectangle<float> (tabX[i], 151.0f, 134.5f, 9.0f)) << i;
    EXPECT_EQ (g.tabHit (0), juce::Rectangle<float> (8.0f, 149.0f, 138.5f, 13.0f));
    EXPECT_FLOAT_EQ (g.lanesTop, 167.0f);
    EXPECT_FLOAT_EQ (g.edgeHeight, 56.0f);
    EXPECT_EQ (g.lanes[0], juce::Rectangle<float> (10, 167, 556, 56));
    EXPECT_EQ (g.lanes[1], juce::Rectangle<float> (10, 225, 556, 10));
    EXPECT_EQ (g.lanes[2], juce::Rectangle<float> (10, 236, 556, 13));
    EXPECT_EQ (g.lanes[3], juce::Rectangle<float> (10, 249, 556, 10));
    EXPECT_EQ (g.strikesHit, juce::Rectangle<float> (10, 245, 556, 18));
    EXPECT_EQ (g.columnOf (-40.0f), 0);
    EXPECT_EQ (g.columnOf (900.0f), 15);

    // A view too small for anything keeps its numbers finite and its columns in range.
    const auto tiny = WheelView::geometryFor (5.0f, 3.0f);
    EXPECT_FLOAT_EQ (tiny.laneWidth, 0.0f);
    EXPECT_EQ (tiny.columnOf (3.0f), 0);
    EXPECT_FLOAT_EQ (tiny.edgeHeight, 0.0f);
}

TEST_F (WheelFixture, HitZonesFollowTheGeometry)
{
    struct Case
    {
        float x, y;
        int zone, step;
    };
    const float markerX = 10.0f + 16.0f * 34.75f; // the lanes' length 16 closes page 0
    const Case cases[] {
        { -1, 5, WheelView::none, -1 },       { 576, 200, WheelView::none, -1 },
        { 100, 50, WheelView::scene, -1 },    { 20, 155, WheelView::pageTab, 0 },
        { 9, 150, WheelView::pageTab, 0 },    { 440, 160, WheelView::pageTab, 3 },
        { 300, 200, WheelView::edgeLane, 8 }, { 5, 200, WheelView::edgeLane, 0 },
        { 300, 230, WheelView::biteLane, 8 }, { 5, 230, WheelView::none, 0 },
        { 300, 240, WheelView::shapeLane, 8 }, { 300, 251, WheelView::strikesLane, 8 },
        { 300, 261, WheelView::strikesLane, 8 }, { 300, 164, WheelView::none, 8 },
        { markerX - 3, 200, WheelView::edgeLength, 15 }, { markerX - 3, 230, WheelView::biteLength, 15 },
        { markerX - 2, 240, WheelView::shapeLength, 15 }, { markerX - 2, 252, WheelView::strikesLength, 15 },
    };
    for (const auto& c : cases)
    {
        int step = 99;
        EXPECT_EQ (view.hitTestZone ({ c.x, c.y }, step), c.zone) << c.x << ", " << c.y;
        EXPECT_EQ (step, c.step) << c.x << ", " << c.y;
    }

    // On page 1 a length of 16 draws no marker, yet its bracket at the lane's left end still grabs.
    view.page = 1;
    int step = 0;
    EXPECT_EQ (view.hitTestZone ({ 12.0f, 200.0f }, step), WheelView::edgeLength);
    EXPECT_EQ (step, 16);
}

TEST_F (WheelFixture, AClickSetsTheStepAndAFastStrokeFillsTheStepsBetween)
{
    const int before = steps();
    mouse.press (edgePoint (1, 0.25f));
    EXPECT_NEAR (raw (idx::edgeStep0 + 1), 0.25f, 1e-4f);
    EXPECT_TRUE (view.pressed);
    EXPECT_EQ (view.statusText, "EDGE 2  25%");

    // One drag event from step 2 to step 9: steps 3 to 8 lie on the line between.
    mouse.drag (edgePoint (8, 0.95f), 1);
    for (int s = 1; s <= 8; ++s)
        EXPECT_NEAR (raw (idx::edgeStep0 + s), 0.25f + (0.95f - 0.25f) * (float) (s - 1) / 7.0f, 1e-3f) << s;
    EXPECT_EQ (view.statusText, "EDGE 9  95%");
    mouse.release();

    // Named after what it changed, not the name the press gave it.
    EXPECT_EQ (steps(), before + 1);
    EXPECT_EQ (lastStep(), "EDGE 2 + 7 MORE");
    EXPECT_EQ (gestures.begun, 8);
    EXPECT_EQ (gestures.ended, 8);
    EXPECT_TRUE (view.statusText.isEmpty());
    EXPECT_FALSE (view.pressed);

    // The whole stroke is one step: undo takes all eight back.
    processor.undoHistory().undo();
    for (int s = 1; s <= 8; ++s)
        EXPECT_NEAR (raw (idx::edgeStep0 + s), paramSpecs()[(size_t) (idx::edgeStep0 + s)].defaultValue, 1e-4f) << s;
}

TEST_F (WheelFixture, AltDrawsBiteOnTheEdgeLaneAndBeyondTheEndsClamps)
{
    mouse.press (edgePoint (3, 0.5f), juce::ModifierKeys::altModifier);
    EXPECT_NEAR (raw (idx::biteStep0 + 3), 0.5f, 1e-4f);
    EXPECT_EQ (view.statusText, "BITE 4  50%");
    // Far above and to the right of the lane: the page's last column at 100 %.
    mouse.drag ({ 900.0f, 100.0f }, 1);
    EXPECT_NEAR (raw (idx::biteStep0 + 15), 1.0f, 1e-4f);
    mouse.release();
    EXPECT_EQ (lastStep(), "BITE 4 + 12 MORE");

    // Below the lane: 0 %; to the left of the lanes: the first column.
    view.page = 2;
    mouse.press (edgePoint (0, 0.5f));
    mouse.drag ({ -30.0f, 224.0f }, 1);
    mouse.release();
    EXPECT_NEAR (raw (idx::edgeStep0 + 32), 0.0f, 1e-4f);

    // Drawing on the BITE lane takes the BITE lane's own height.
    const auto bite = WheelView::geometryFor (576, 262).lanes[1];
    mouse.press ({ columnCentre (5), bite.getY() + 0.3f * bite.getHeight() });
    mouse.release();
    EXPECT_NEAR (raw (idx::biteStep0 + 32 + 5), 0.7f, 1e-4f);
    EXPECT_EQ (lastStep(), "BITE 38  60% > 70%");
}

// Ctrl is the key that reaches the lanes on every desktop: openbox, XFCE and KDE keep Alt+drag
// for moving the window. A Ctrl stroke across the EDGE lane writes BITE and leaves EDGE alone.
TEST_F (WheelFixture, CtrlDrawsBiteAcrossTheEdgeLaneAndLeavesEdgeAlone)
{
    float edges[8];
    for (int s = 0; s < 8; ++s)
        edges[s] = raw (idx::edgeStep0 + s);

    mouse.press (edgePoint (2, 0.8f), juce::ModifierKeys::ctrlModifier);
    EXPECT_TRUE (view.drawBite);
    EXPECT_EQ (view.statusText, "BITE 3  80%");
    mouse.drag (edgePoint (6, 0.8f), 1);
    mouse.release();

    for (int s = 2; s <= 6; ++s)
        EXPECT_NEAR (raw (idx::biteStep0 + s), 0.8f, 1e-4f) << s;
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ (raw (idx::edgeStep0 + s), edges[s]) << s;
    EXPECT_TRUE (lastStep().startsWith ("BITE ")) << lastStep();
    EXPECT_EQ (gestures.begun, gestures.ended);
}

// Which presses and wheel turns write BITE: the BITE lane always, the EDGE lane with Ctrl or
// Alt; no other zone, whatever is held.
TEST (WheelBite, TheBiteLaneAndTheEdgeLaneWithCtrlOrAltWriteBite)
{
    using M = juce::ModifierKeys;
    const struct
    {
        int zone, mods;
        bool bite;
    } cases[] = {
        { WheelView::edgeLane, 0, false },
        { WheelView::edgeLane, M::shiftModifier, false },
        { WheelView::edgeLane, M::ctrlModifier, true },
        { WheelView::edgeLane, M::altModifier, true },
        { WheelView::edgeLane, M::ctrlModifier | M::shiftModifier, true },
        { WheelView::edgeLane, M::ctrlModifier | M::leftButtonModifier, true },
        { WheelView::biteLane, 0, true },
        { WheelView::biteLane, M::ctrlModifier, true },
        { WheelView::shapeLane, M::ctrlModifier, false },
        { WheelView::edgeLength, M::ctrlModifier | M::altModifier, false },
        { WheelView::pageTab, M::altModifier, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (WheelView::writesBite (c.zone, M (c.mods)), c.bite) << "zone " << c.zone << ", modifiers " << c.mods;
}

TEST_F (WheelFixture, StrikesCycleOnClickAndBackwardsWithShift)
{
    const float y = 252.0f;
    set (idx::strikesStep0 + 6, 4.0f);
    mouse.click ({ columnCentre (6), y });
    EXPECT_EQ (raw (idx::strikesStep0 + 6), 1.0f);
    EXPECT_EQ (lastStep(), "STRIKES 7  4 > 1");

    set (idx::strikesStep0 + 6, 4.0f);
    mouse.click ({ columnCentre (6), y }, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (raw (idx::strikesStep0 + 6), 3.0f);
    EXPECT_EQ (lastStep(), "STRIKES 7  4 > 3");
    EXPECT_EQ (gestures.begun, gestures.ended);
    EXPECT_FALSE (view.pressed);
}

TEST_F (WheelFixture, ShapeMenuNamesTheStepInEitherCharacter)
{
    const auto knife = zelk::test::menuItems (WheelView::buildShapeMenu (4, 2, false));
    ASSERT_FALSE (knife.empty());
    EXPECT_TRUE (knife[0].isHeader);
    EXPECT_EQ (knife[0].text, "STEP 5");
    const char* knifeNames[] { "HONE", "POINT", "BLADE", "STROP", "NICK", "A", "E", "I", "O", "U" };
    for (int v = 0; v < 10; ++v)
    {
        const auto* item = zelk::test::findMenuItem (knife, v + 1);
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->text, knifeNames[v]);
        EXPECT_EQ (item->isTicked, v == 2);
        EXPECT_EQ (item->depth, 0);
        const auto* every = zelk::test::findMenuItem (knife, v + 101);
        ASSERT_NE (every, nullptr);
        EXPECT_EQ (every->text, knifeNames[v]);
        EXPECT_EQ (every->depth, 1);
        EXPECT_FALSE (every->isTicked);
    }
    // A separator stands before "A", and another before the EVERY STEP submenu.
    int separators = 0;
    for (const auto& item : knife)
        separators += item.isSeparator && item.depth == 0 ? 1 : 0;
    EXPECT_EQ (separators, 2);

    const auto glass = zelk::test::menuItems (WheelView::buildShapeMenu (4, 0, true));
    EXPECT_EQ (glass[0].text, "SHARD 5");
    const char* glassNames[] { "LP", "BP", "HP", "NOTCH", "PEAK" };
    for (int v = 0; v < 5; ++v)
        EXPECT_EQ (zelk::test::findMenuItem (glass, v + 1)->text, glassNames[v]);
}

TEST_F (WheelFixture, ShapeChoicesAreOneUndoStepEach)
{
    set (idx::shapeLength, 5.0f);
    const int before = steps();
    // "O" in EVERY STEP: all 64 steps, also those beyond the lane's length, in one step.
    view.handleShapeMenuResult (4, 8 + 101, false);
    for (int s = 0; s < 64; ++s)
        ASSERT_EQ (raw (idx::shapeStep0 + s), 8.0f) << s;
    EXPECT_EQ (lastStep(), "EVERY STEP  O");
    EXPECT_EQ (steps(), before + 1);
    EXPECT_EQ (gestures.begun, 64);
    EXPECT_EQ (gestures.ended, 64);

    view.handleShapeMenuResult (4, 3, false);
    EXPECT_EQ (raw (idx::shapeStep0 + 4), 2.0f);
    EXPECT_EQ (lastStep(), "SHAPE 5  BLADE");
    view.handleShapeMenuResult (4, 4, true);
    EXPECT_EQ (lastStep(), "SHAPE 5  NOTCH");

    // A dismissed menu changes nothing.
    const int after = steps();
    view.handleShapeMenuResult (4, 0, false);
    view.handleShapeMenuResult (4, -3, false);
    EXPECT_EQ (steps(), after);

    processor.undoHistory().undo();
    processor.undoHistory().undo();
    processor.undoHistory().undo();
    EXPECT_NE (raw (idx::shapeStep0 + 40), 8.0f);
}

TEST_F (WheelFixture, LengthDragsStopAtOneAndSixtyFour)
{
    const float markerX = 10.0f + 16.0f * 34.75f;
    mouse.press ({ markerX - 1.0f, 200.0f });
    EXPECT_EQ (view.hoverZone, WheelView::edgeLength);
    mouse.drag ({ -100.0f, 200.0f });
    EXPECT_EQ (raw (idx::edgeLength), 1.0f);
    EXPECT_EQ (view.statusText, "EDGE LENGTH  1");
    mouse.drag ({ 10.0f + 5.4f * 34.75f, 200.0f });
    EXPECT_EQ (raw (idx::edgeLength), 5.0f);
    mouse.release();
    EXPECT_EQ (lastStep(), "EDGE LENGTH  16 > 5");
    EXPECT_EQ (gestures.begun, gestures.ended);

    // Page 3, STRIKES lane of length 64: the bracket sits at the page's right end.
    set (idx::strikesLength, 64.0f);
    view.lastSnapshot.laneLength[3] = 64;
    view.page = 3;
    mouse.press ({ 10.0f + 16.0f * 34.75f - 1.0f, 252.0f });
    EXPECT_EQ (view.hoverZone, WheelView::strikesLength);
    mouse.drag ({ 3000.0f, 252.0f });
    mouse.release();
    EXPECT_EQ (raw (idx::strikesLength), 64.0f);
}

TEST_F (WheelFixture, WheelNudgesAStepAsItsOwnUndoStep)
{
    set (idx::biteStep0 + 2, 0.5f);
    mouse.wheel ({ columnCentre (2), 230.0f }, 0.4f);
    EXPECT_NEAR (raw (idx::biteStep0 + 2), 0.6f, 1e-4f);
    EXPECT_EQ (lastStep(), "BITE 3");
    mouse.wheel ({ columnCentre (2), 230.0f }, 0.4f, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (raw (idx::biteStep0 + 2), 0.625f, 1e-4f);

    // With Ctrl (or Alt) over the EDGE lane it is that step's BITE.
    const float edge = raw (idx::edgeStep0 + 2);
    mouse.wheel ({ columnCentre (2), 200.0f }, -4.0f, juce::ModifierKeys::altModifier);
    EXPECT_NEAR (raw (idx::biteStep0 + 2), 0.0f, 1e-4f);
    EXPECT_EQ (raw (idx::edgeStep0 + 2), edge);
    EXPECT_EQ (lastStep(), "BITE 3");
    mouse.wheel ({ columnCentre (2), 200.0f }, 0.4f, juce::ModifierKeys::ctrlModifier);
    EXPECT_NEAR (raw (idx::biteStep0 + 2), 0.1f, 1e-4f);
    EXPECT_EQ (raw (idx::edgeStep0 + 2), edge);
    EXPECT_EQ (lastStep(), "BITE 3");
    mouse.wheel ({ columnCentre (2), 200.0f }, 0.4f);
    EXPECT_EQ (lastStep(), "EDGE 3");
    EXPECT_EQ (gestures.begun, gestures.ended);
}

TEST_F (WheelFixture, TabsHoldAPageAndADoubleClickFollowsThePlayAgain)
{
    EngineDisplay d;
    d.running = 1;
    d.lanePos[0] = 37;
    view.tick (d);
    EXPECT_EQ (view.page, 2);

    mouse.click ({ 200.0f, 155.0f });
    EXPECT_EQ (view.page, 1);
    EXPECT_FALSE (view.followPage);
    d.lanePos[0] = 50;
    view.tick (d);
    EXPECT_EQ (view.page, 1);

    mouse.doubleClick ({ 200.0f, 155.0f });
    EXPECT_TRUE (view.followPage);
    view.tick (d);
    EXPECT_EQ (view.page, 3);

    // A stopped host leaves the page where it is.
    d.running = 0;
    d.lanePos[0] = 0;
    view.tick (d);
    EXPECT_EQ (view.page, 3);
}

TEST_F (WheelFixture, StepFlashAndSceneKeyFollowTheDisplay)
{
    EngineDisplay d;
    d.stepIndex = 5;
    view.tick (d);
    EXPECT_GT (view.flash, 0.8f); // 1 on the new step, less the tick's own decay
    const auto key = view.sceneKey;

    d.strikeFlash = 0.0f;
    view.tick (d);
    EXPECT_EQ (view.sceneKey, key);
    set (idx::edgeStep0 + 3, 0.123f);
    view.tick (d);
    EXPECT_NE (view.sceneKey, key);

    // Skipped steps and FRENO do not flash: with no strike sounding it stays dark.
    view.flash = 0.0f;
    d.stepIndex = 6;
    d.stepSkipped = 1;
    view.tick (d);
    EXPECT_EQ (view.flash, 0.0f);
    d.stepIndex = 7;
    d.stepSkipped = 0;
    d.frenoHold = 1.0f;
    view.tick (d);
    EXPECT_EQ (view.flash, 0.0f);
    // A strike that sounds lights it to its own level, new step or not.
    d.strikeFlash = 0.4f;
    view.tick (d);
    EXPECT_FLOAT_EQ (view.flash, 0.4f);
}

TEST (WheelHints, SpeakOfStepsInKnifeAndOfShardsInGlass)
{
    const auto dot = juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  "));
    EXPECT_EQ (WheelView::hintFor (0.0f, WheelView::edgeLane), "DRAW ACROSS THE STEPS: EDGE" + dot + "WITH CTRL: BITE");
    EXPECT_EQ (WheelView::hintFor (0.5f, WheelView::edgeLane), "DRAW ACROSS THE SHARDS: EACH ONE'S CUT" + dot + "WITH CTRL: ITS RES");
    EXPECT_EQ (WheelView::hintFor (1.0f, WheelView::biteLane), "DRAW ACROSS: RES (HOW EACH SHARD RINGS)");
    EXPECT_EQ (WheelView::hintFor (0.0f, WheelView::shapeLane), "CLICK: THE STEP'S SHAPE (HONE POINT BLADE STROP NICK, A E I O U)");
    EXPECT_EQ (WheelView::hintFor (0.7f, WheelView::pageTab), WheelView::hintFor (0.0f, WheelView::pageTab));
    EXPECT_EQ (WheelView::hintFor (0.0f, WheelView::strikesLength), "DRAG: STRIKES LENGTH");
    EXPECT_TRUE (WheelView::hintFor (0.0f, WheelView::scene).isEmpty());
    EXPECT_TRUE (WheelView::hintFor (0.0f, WheelView::none).isEmpty());
}

TEST_F (WheelFixture, RightClicksInTheLanesDoNothing)
{
    const int before = steps();
    const float edge = raw (idx::edgeStep0 + 1);
    mouse.rightClick (edgePoint (1, 0.9f));
    mouse.rightClick ({ columnCentre (1), 252.0f });
    EXPECT_EQ (raw (idx::edgeStep0 + 1), edge);
    EXPECT_EQ (steps(), before);
    EXPECT_EQ (gestures.begun, 0);
}

TEST_F (WheelFixture, LanesShowTheHeardValuesOnlyWhileTheAudioRuns)
{
    set (idx::edgeStep0 + 4, 0.2f);
    processor.heard().setValue (idx::edgeStep0 + 4, 0.9f);

    processor.heard().setStamp (0); // no block yet
    EXPECT_NEAR (view.shownValue (idx::edgeStep0 + 4), 0.2f, 1e-4f);

    const auto now = juce::Time::getMillisecondCounter();
    processor.heard().setStamp (now);
    EXPECT_EQ (view.shownValue (idx::edgeStep0 + 4), 0.9f);
    processor.heard().setStamp (now + 50); // a block that ended after the clock was read
    EXPECT_EQ (view.shownValue (idx::edgeStep0 + 4), 0.9f);

    processor.heard().setStamp (now - 1000); // the audio stopped a second ago
    EXPECT_NEAR (view.shownValue (idx::edgeStep0 + 4), 0.2f, 1e-4f);
}
