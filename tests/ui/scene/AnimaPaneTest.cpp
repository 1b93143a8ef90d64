#include "model/ParamTable.h"
#include "processor/UndoNames.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/ViewHarness.h"
#include "ui/views/WheelView.h"
#include "ui/widgets/LookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zelk::tornavel;
using zelk::tornavel::ui::AnimaPane;
using zelk::tornavel::ui::WheelView;

namespace
{
struct PaneFixture : ::testing::Test
{
    ZelkTornavelProcessor processor;
    WheelView view { processor };
    AnimaPane& pane = view.pane;
    zelk::test::Mouse mouse { view };

    void SetUp() override
    {
        view.setBounds (0, 0, 576, 262);
        view.tick (EngineDisplay {});
    }

    float raw (int index) const { return processor.rawValue (index); }
    juce::String lastStep() const { return undoStepLabel (processor.undoHistory().getUndoDescription()); }
    int steps() const { return processor.undoHistory().getUndoDescriptions().size(); }
    juce::Point<float> cut() const { return pane.cutPoint() + pane.area().getPosition(); }
    // A point of the picture well away from the cut point: the glass zone.
    juce::Point<float> glassPoint() const { return { cut().x > 288.0f ? 60.0f : 500.0f, 120.0f }; }
};
} // namespace

TEST_F (PaneFixture, AreaZonesAndCutPoint)
{
    EXPECT_EQ (pane.area(), juce::Rectangle<float> (0, 0, 576, 147));
    const auto& touch = pane.gestures();

    // A flat filter at 1 kHz: x on the logarithmic axis, y at 0 dB.
    const auto p = pane.cutPoint();
    EXPECT_NEAR (p.x, 576.0f * std::log10 (50.0f) / 3.0f, 1e-3f);
    EXPECT_NEAR (p.y, (147.0f * 0.72f - 22.0f) * 0.4f + 16.0f, 1e-3f);
    EXPECT_EQ (touch.zoneAt (p)->id, "strike");
    EXPECT_EQ (touch.zoneAt (p + juce::Point<float> (29.0f, 0.0f))->id, "strike");
    EXPECT_EQ (touch.zoneAt (p + juce::Point<float> (31.0f, 0.0f))->id, "glass");
    EXPECT_EQ (touch.zoneAt ({ 10.0f, 200.0f }), nullptr);

    // The cut point stays between 5 % and 95 % of the width.
    EngineDisplay d;
    d.voice1.cutoffHz = 2.0f;
    view.tick (d);
    EXPECT_NEAR (pane.cutPoint().x, 0.05f * 576.0f, 1e-3f);
    d.voice1.cutoffHz = 1.0e6f;
    view.tick (d);
    EXPECT_NEAR (pane.cutPoint().x, 0.95f * 576.0f, 1e-3f);
}

TEST_F (PaneFixture, TheHelpNamesTheDoubleClickAsTheKeyIsNamed)
{
    // A double-click holds everything still: FRENO while the KNIFE plays, ESPEJO while the GLASS does.
    const juce::String dot (juce::CharPointer_UTF8 ("  \xc2\xb7  "));
    for (const bool glass : { false, true })
    {
        EngineDisplay d;
        d.engineBlend = glass ? 1.0f : 0.0f;
        view.tick (d);
        mouse.move (cut());
        ASSERT_NE (pane.gestures().hovered(), nullptr);
        EXPECT_EQ (pane.hoverHelp(), "THE CUT: SIDEWAYS = EDGE" + dot + "PRESS IN (DOWN) = BITE" + dot
                                         + (glass ? "DOUBLE-CLICK: ESPEJO" : "DOUBLE-CLICK: FRENO"));
        mouse.move (glassPoint());
        EXPECT_EQ (pane.hoverHelp(), "THE GLASS: UP = FASTER, DOWN = SLOWER (RATE)" + dot
                                         + (glass ? "DOUBLE-CLICK: ESPEJO" : "DOUBLE-CLICK: FRENO"));
    }
}

TEST_F (PaneFixture, APressWithoutMovementChangesNothing)
{
    const int before = steps();
    const float edge = raw (idx::edge), bite = raw (idx::bite), rate = raw (idx::rate);
    mouse.press (cut());
    EXPECT_NE (pane.gestures().active(), nullptr);
    mouse.drag (cut() + juce::Point<float> (3.0f, 2.0f)); // under 5 px: the axis waits
    mouse.release();
    mouse.click (glassPoint());
    EXPECT_EQ (steps(), before);
    EXPECT_EQ (raw (idx::edge), edge);
    EXPECT_EQ (raw (idx::bite), bite);
    EXPECT_EQ (raw (idx::rate), rate);
    EXPECT_EQ (pane.gestures().active(), nullptr);
}

TEST_F (PaneFixture, SidewaysStrikeDragsMoveEdgeForTheWholeGesture)
{
    const float edge = raw (idx::edge), bite = raw (idx::bite);
    mouse.press (cut());
    mouse.drag (cut() + juce::Point<float> (20.0f, 4.0f));  // |dx| > 1.4 |dy| at 5 px: sideways
    mouse.drag (cut() + juce::Point<float> (58.0f, 90.0f)); // later vertical motion stays EDGE
    EXPECT_NEAR (raw (idx::edge), juce::jlimit (60.0f, 12000.0f, edge * std::pow (10.0f, 3.0f * 58.0f / 576.0f)), edge * 1e-3f);
    EXPECT_EQ (raw (idx::bite), bite);
    EXPECT_EQ (pane.touchedName(), "EDGE");
    EXPECT_EQ (pane.nameReveal().text, "EDGE"); // the name deciphers while the drag runs
    EXPECT_TRUE (pane.gestures().status().startsWith ("EDGE  "));
    mouse.release();
    EXPECT_EQ (lastStep(), "EDGE");
    EXPECT_TRUE (pane.gestures().status().isEmpty());
    EXPECT_TRUE (pane.touchedName().isEmpty());

    // The undo step holds the drag.
    processor.undoHistory().undo();
    EXPECT_NEAR (raw (idx::edge), edge, edge * 1e-4f);
}

TEST_F (PaneFixture, VerticalStrikeDragsPressBiteAndShiftIsFiner)
{
    const float bite = raw (idx::bite);
    mouse.press (cut());
    mouse.drag (cut() + juce::Point<float> (2.0f, 40.0f));
    EXPECT_NEAR (raw (idx::bite), juce::jlimit (0.0f, 1.0f, bite + 40.0f / (0.9f * 147.0f)), 1e-4f);
    mouse.release();
    EXPECT_EQ (lastStep(), "BITE");

    const float now = raw (idx::bite);
    mouse.press (cut(), juce::ModifierKeys::shiftModifier);
    mouse.drag (cut() + juce::Point<float> (0.0f, -40.0f));
    mouse.release();
    EXPECT_NEAR (raw (idx::bite), juce::jlimit (0.0f, 1.0f, now - 10.0f / (0.9f * 147.0f)), 1e-4f);
}

TEST_F (PaneFixture, GlassDragsStepTheRate)
{
    const float rate = raw (idx::rate);
    mouse.press (glassPoint());
    mouse.drag (glassPoint() + juce::Point<float> (0.0f, 45.0f)); // 2.5 rounds to 2 (halves to even)
    EXPECT_EQ (raw (idx::rate), juce::jlimit (0.0f, 12.0f, rate + 2.0f));
    mouse.drag (glassPoint() + juce::Point<float> (0.0f, -1000.0f));
    EXPECT_EQ (raw (idx::rate), 0.0f);
    mouse.release();
    EXPECT_EQ (lastStep(), "RATE");

    // A wheel notch up lowers the index, as one step of its own.
    const int before = steps();
    const float r = raw (idx::rate) + 5.0f;
    processor.parameter (idx::rate).setValueNotifyingHost (processor.parameter (idx::rate).convertTo0to1 (r));
    mouse.wheel (glassPoint(), 0.6f); // -36 px: two steps
    EXPECT_EQ (raw (idx::rate), r - 2.0f);
    EXPECT_EQ (steps(), before + 1);
    EXPECT_EQ (lastStep(), "RATE");

    // The wheel over the cut point raises BITE.
    const float bite = raw (idx::bite);
    mouse.wheel (cut(), 0.5f);
    EXPECT_NEAR (raw (idx::bite), juce::jlimit (0.0f, 1.0f, bite + 30.0f / (0.9f * 147.0f)), 1e-4f);
    EXPECT_EQ (lastStep(), "BITE");
    EXPECT_FALSE (pane.gestures().holdsGestures());
}

TEST_F (PaneFixture, DoubleClickTogglesFrenoOnce)
{
    ASSERT_EQ (raw (idx::freno), 0.0f);
    mouse.doubleClick (glassPoint());
    EXPECT_EQ (raw (idx::freno), 1.0f);
    EXPECT_EQ (lastStep(), "FRENO  ON");
    mouse.doubleClick (cut());
    EXPECT_EQ (raw (idx::freno), 0.0f);
    EXPECT_EQ (lastStep(), "FRENO  OFF");
}

TEST_F (PaneFixture, RightClicksLearnTheZonesParameterAndChangeNothing)
{
    // The menu itself is shown asynchronously; record what it would be opened for.
    juce::Array<int> learned;
    pane.setLearnMenu ([&] (int index) { learned.add (index); });

    const int before = steps();
    mouse.rightClick (cut());
    mouse.rightClick (glassPoint());
    mouse.rightClick ({ 300.0f, 200.0f }); // the lanes: the view ignores it
    ASSERT_EQ (learned.size(), 2);
    EXPECT_EQ (learned[0], idx::bite); // the strike zone learns BITE, never EDGE
    EXPECT_EQ (learned[1], idx::rate);
    EXPECT_EQ (steps(), before);
    EXPECT_EQ (pane.gestures().active(), nullptr);

    EXPECT_EQ (pane.tableIndexOf (&processor.parameter (idx::bite)), idx::bite);
    EXPECT_EQ (pane.tableIndexOf (nullptr), -1);
    juce::AudioParameterFloat stranger ("stranger", "STRANGER", 0.0f, 1.0f, 0.5f);
    EXPECT_EQ (pane.tableIndexOf (&stranger), -1);
}

TEST_F (PaneFixture, TickFlashesTheCutOnNewStepsOnly)
{
    EngineDisplay d;
    d.running = 1;
    d.stepIndex = 3;
    view.tick (d);
    EXPECT_GT (pane.cutFlash(), 0.8f); // 1 on the new step, less the tick's own decay
    // Two ticks a second apart with no new step let the flash die out (3 a second, a tick's
    // time held to 0.2 s).
    double clockMs = pane.nowMs();
    pane.setClock ([&clockMs] { return clockMs; });
    for (int i = 0; i < 2; ++i)
    {
        clockMs += 1000.0;
        view.tick (d);
    }
    ASSERT_EQ (pane.cutFlash(), 0.0f);
    // A stopped host and a skipped step do not flash: with no strike sounding it stays dark.
    d.running = 0;
    d.stepIndex = 4;
    view.tick (d);
    EXPECT_EQ (pane.cutFlash(), 0.0f);
    d.running = 1;
    d.stepIndex = 5;
    d.stepSkipped = 1;
    view.tick (d);
    EXPECT_EQ (pane.cutFlash(), 0.0f);
    d.stepIndex = 6;
    d.stepSkipped = 0;
    d.frenoHold = 1.0f;
    view.tick (d);
    EXPECT_EQ (pane.cutFlash(), 0.0f) << "FRENO holds the cut still";
    EXPECT_EQ (pane.shownDisplay().stepIndex, 6);
}

namespace
{
// One response curve alone, white on transparent, at a pixel scale.
juce::Image curveImage (AnimaPane& pane, const FilterSnapshot& record, float scale)
{
    juce::Image image (juce::Image::ARGB, (int) std::ceil (pane.area().getWidth() * scale),
                       (int) std::ceil (pane.area().getHeight() * scale), true);
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        pane.drawResponseCurve (pixels, scale, record, juce::Colours::white, 1.0f);
    }
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST_F (PaneFixture, ResponseCurvesRedrawWhenTheFilterTheSizeTheScaleOrTheGlitchMoves)
{
    // The pane keeps a curve's heights between paints; whatever moves the curve
    // must draw what a pane that never drew before draws.
    FilterSnapshot low;
    low.inUse = 1;
    low.cutoffHz = 400.0f;
    low.knifeBand = 3.0f;
    low.damping = 0.2f;
    auto high = low;
    high.cutoffHz = 4000.0f;

    const auto fresh = [this] (const FilterSnapshot& record, float scale, int width, float flash) {
        WheelView other { processor };
        other.setBounds (0, 0, 576, 262);
        other.tick (EngineDisplay {});
        if (width != 576)
        {
            other.setBounds (0, 0, width, 300);
            other.tick (EngineDisplay {});
        }
        other.pane.scene().flash = flash;
        return curveImage (other.pane, record, scale);
    };

    // The filter.
    const auto lowImage = curveImage (pane, low, 1.0f);
    const auto highImage = curveImage (pane, high, 1.0f);
    EXPECT_FALSE (samePixels (lowImage, highImage));
    EXPECT_TRUE (samePixels (highImage, fresh (high, 1.0f, 576, 0.0f)));
    EXPECT_TRUE (samePixels (curveImage (pane, low, 1.0f), lowImage));

    // The pixel scale.
    EXPECT_TRUE (samePixels (curveImage (pane, low, 2.0f), fresh (low, 2.0f, 576, 0.0f)));

    // The size.
    view.setBounds (0, 0, 700, 300);
    view.tick (EngineDisplay {});
    const auto wide = curveImage (pane, low, 1.0f);
    EXPECT_EQ (wide.getWidth(), 700);
    EXPECT_TRUE (samePixels (wide, fresh (low, 1.0f, 700, 0.0f)));

    // The row glitch: a bright flash tears bands of the curve sideways.
    pane.scene().flash = 1.5f;
    const auto torn = curveImage (pane, low, 1.0f);
    EXPECT_FALSE (samePixels (torn, wide));
    EXPECT_TRUE (samePixels (torn, fresh (low, 1.0f, 700, 1.5f)));
}

TEST_F (PaneFixture, ResponseCurvesRedrawWhenKeepMovesAlone)
{
    // The KEEP crossover is kept apart from the filter's heights: moving KEEP alone, or the
    // filter alone after it, must draw what a pane that never drew before draws.
    FilterSnapshot record;
    record.inUse = 1;
    record.cutoffHz = 3000.0f;
    record.knifeLow = 0.0f; // the filter blocks the lows; KEEP lets them through
    record.knifeBand = 2.0f;
    record.damping = 0.3f;
    const auto fresh = [this] (const FilterSnapshot& r) {
        WheelView other { processor };
        other.setBounds (0, 0, 576, 262);
        other.tick (EngineDisplay {});
        return curveImage (other.pane, r, 1.0f);
    };
    const auto without = curveImage (pane, record, 1.0f);
    auto kept = record;
    kept.keepHz = 800.0f;
    const auto with = curveImage (pane, kept, 1.0f);
    EXPECT_FALSE (samePixels (without, with));
    EXPECT_TRUE (samePixels (with, fresh (kept)));
    auto moved = kept;
    moved.cutoffHz = 6000.0f;
    EXPECT_TRUE (samePixels (curveImage (pane, moved, 1.0f), fresh (moved)));
    EXPECT_TRUE (samePixels (curveImage (pane, record, 1.0f), without));
}

TEST_F (PaneFixture, ResponseCurvesKeepTheirPlaceAndWeightAtEveryPixelScale)
{
    // The curve drawn at 175 % is the one at 100 % grown: per column its light sits at the same
    // height (within a pixel of the grown one) and holds as much light per point of height.
    FilterSnapshot record;
    record.inUse = 1;
    record.cutoffHz = 900.0f;
    record.knifeBand = 3.0f;
    record.damping = 0.3f;
    const auto one = curveImage (pane, record, 1.0f);
    const auto grown = curveImage (pane, record, 1.75f);

    struct Column
    {
        float centre = 0.0f, light = 0.0f;
    };
    const auto columnOf = [] (const juce::Image& image, int x) {
        Column c;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            const float a = (float) image.getPixelAt (x, y).getAlpha() / 255.0f;
            c.centre += a * ((float) y + 0.5f);
            c.light += a;
        }
        c.centre /= std::max (c.light, 1.0e-6f);
        return c;
    };
    int compared = 0;
    for (int x = 4; x < 570; x += 7)
    {
        const auto a = columnOf (one, x);
        // The grown column whose middle is this column's middle.
        const auto b = columnOf (grown, (int) std::floor (((float) x + 0.5f) * 1.75f));
        ASSERT_GT (a.light, 0.3f) << x;
        // Where the curve is steep its light moves fast across a column: compare the level parts.
        if (std::abs (columnOf (one, x + 1).centre - columnOf (one, x - 1).centre) > 1.0f)
            continue;
        ++compared;
        EXPECT_NEAR (b.centre, 1.75f * a.centre, 1.0f) << x;
        EXPECT_NEAR (b.light, 1.75f * a.light, 0.15f * 1.75f * a.light) << x;
    }
    EXPECT_GT (compared, 40);
}

TEST (PaneRepaintRule, HalvesOrStillsTheRepaints)
{
    int repaints[3] {};
    for (int rate = 0; rate < 3; ++rate)
        for (juce::uint32 tick = 0; tick < 10; ++tick)
            repaints[rate] += AnimaPane::repaintDue (rate, tick, false) ? 1 : 0;
    EXPECT_EQ (repaints[0], 10);
    EXPECT_EQ (repaints[1], 5);
    EXPECT_EQ (repaints[2], 0);
    EXPECT_FALSE (AnimaPane::repaintDue (1, 0, false));
    EXPECT_TRUE (AnimaPane::repaintDue (1, 1, false));
    EXPECT_TRUE (AnimaPane::repaintDue (1, 0, true));
    EXPECT_TRUE (AnimaPane::repaintDue (2, 7, true));
}

TEST_F (PaneFixture, AHiddenViewIsNotRepaintedByThePane)
{
    EngineDisplay d;
    for (int i = 0; i < 5; ++i)
        view.tick (d);
    EXPECT_EQ (pane.counts().repaintsAsked, 0);
    EXPECT_EQ (pane.counts().framesShown, 0u);
    EXPECT_EQ (pane.timecode(), 0.0); // the timecode runs only while the view shows
}

namespace
{
// One look at the lanes and the scene for the snapshots: a playing or stopped host, KNIFE or
// GLASS, in the skin given.
juce::Image snapshotOf (ZelkTornavelProcessor& processor, int skin, bool glass, bool playing, const juce::String& name,
                        float scale = 1.0f, bool freno = false)
{
    zelk::test::SkinScope skinScope (skin);
    zelk::tornavel::LookAndFeel look;
    WheelView view (processor);
    view.setLookAndFeel (&look);
    view.setBounds (0, 0, 576, 262);
    view.readoutText = [] { return juce::String ("120.0 BPM  1/16"); };

    EngineDisplay d;
    d.engineBlend = glass ? 1.0f : 0.0f;
    d.running = playing ? 1 : 0;
    d.voice1.cutoffHz = 900.0f;
    d.voice1.inUse = 1;
    d.voice1.knifeLow = 1.0f;
    d.voice1.knifeBand = 2.5f;
    d.voice1.knifeHigh = 0.0f;
    d.voice1.glassShown = glass ? 1 : 0;
    d.voice1.glassBand = 1.0f;
    d.voice1.glassBoost = 3.0f;
    d.voice1.damping = 0.3f;
    d.glowCurve = 0.6f;
    d.glowDrive = 0.4f;
    d.laneLength[0] = 12;
    d.laneLength[2] = 14;
    for (int lane = 0; lane < 4; ++lane)
        d.lanePos[lane] = playing ? 5 : 0;
    d.stepIndex = playing ? 5 : 0;
    d.frenoHold = freno ? 1.0f : 0.0f;

    view.tick (d);
    float edgeSteps[64];
    view.pane.shownEdgeSteps (edgeSteps);
    for (int i = 0; i < 40; ++i)
        view.pane.scene().advance (576.0f, 147.0f, 1.0f / 30.0f, d, playing ? 0.8f : 0.0f, edgeSteps);
    view.hoverZone = WheelView::edgeLane;
    view.hoverStep = 9;
    const auto image = zelk::test::render (view, scale);
    zelk::test::writeSnapshot (image, name);
    view.setLookAndFeel (nullptr);
    return image;
}
} // namespace

TEST (PaneSnapshots, LanesAndSceneInBothSkinsCharactersAndTransports)
{
    ZelkTornavelProcessor processor;
    // A few vowels and strike counts so every mark shows.
    const auto set = [&] (int index, float plain) {
        auto* p = &processor.parameter (index);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    };
    set (idx::voiceOn, 1.0f);
    for (int s = 0; s < 16; ++s)
    {
        set (idx::shapeStep0 + s, (float) (s % 10));
        set (idx::strikesStep0 + s, (float) (s % 4 + 1));
    }

    for (int skin : { (int) Skin::zelk, (int) Skin::noche })
        for (bool glass : { false, true })
            for (bool playing : { true, false })
            {
                const juce::String name = juce::String ("wheel-") + (skin == Skin::zelk ? "zelk" : "noche") + "-"
                                          + (glass ? "glass" : "knife") + "-" + (playing ? "playing" : "stopped");
                const auto image = snapshotOf (processor, skin, glass, playing, name);
                EXPECT_EQ (image.getWidth(), 576);
                EXPECT_TRUE (zelk::test::hasInk (image, { 0, 0, 576, 147 })) << name;
                EXPECT_TRUE (zelk::test::hasInk (image, { 10, 167, 556, 56 })) << name;
            }

    // Held by FRENO: dimmed, with the FRENO (KNIFE) or ESPEJO (GLASS) badge.
    snapshotOf (processor, Skin::zelk, false, true, "wheel-zelk-knife-freno", 1.0f, true);
    snapshotOf (processor, Skin::noche, true, true, "wheel-noche-glass-espejo", 1.0f, true);

    const auto large = snapshotOf (processor, Skin::noche, true, true, "wheel-noche-glass-playing-175", 1.75f);
    EXPECT_EQ (large.getWidth(), 1008);
}
