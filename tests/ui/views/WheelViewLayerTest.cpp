#include "model/ParamTable.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/ViewHarness.h"
#include "ui/views/WheelView.h"
#include "ui/widgets/LookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

using namespace zelk::tornavel;
using zelk::tornavel::ui::WheelView;

// The lanes' layer: kept between paints, drawn whole only for a new size, scale, skin or
// character, mended where a tab, a column or a bracket changed, and always what a paint in place
// would show.
namespace
{
juce::Image paintView (WheelView& view, float scale = 1.0f, juce::Point<float> offset = {})
{
    juce::Image image (juce::Image::ARGB, (int) std::ceil (576.0f * scale) + 2, (int) std::ceil (262.0f * scale) + 2, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale).translated (offset));
    view.paintEntireComponent (g, true);
    return image;
}

juce::Image paintLanesInPlace (WheelView& view, float scale, juce::Point<float> offset)
{
    juce::Image image (juce::Image::ARGB, (int) std::ceil (576.0f * scale) + 2, (int) std::ceil (262.0f * scale) + 2, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale).translated (offset));
    view.paintLaneLayer (g);
    return image;
}

// Largest channel difference over the lanes (below the picture, inside the frame) of two paints.
int largestLaneDifference (const juce::Image& a, const juce::Image& b, float scale, juce::Point<float> offset)
{
    const int left = (int) std::ceil (offset.x + 3.0f * scale), right = (int) std::floor (offset.x + 573.0f * scale);
    const int top = (int) std::ceil (offset.y + 148.0f * scale), bottom = (int) std::floor (offset.y + 259.0f * scale);
    int largest = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs ((int) p.getRed() - (int) q.getRed()), std::abs ((int) p.getGreen() - (int) q.getGreen()),
                                  std::abs ((int) p.getBlue() - (int) q.getBlue()) });
        }
    return largest;
}

// A processor and a view at the editor's size, painted or not.
struct LaneRig
{
    ZelkTornavelProcessor processor;
    WheelView view { processor };

    LaneRig() { view.setBounds (0, 0, 576, 262); }

    void set (int index, float plain)
    {
        auto* p = &processor.parameter (index);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }
};

EngineDisplay playingAt (int step)
{
    EngineDisplay d;
    d.running = 1;
    d.stepIndex = step;
    for (int lane = 0; lane < 4; ++lane)
        d.lanePos[lane] = step;
    return d;
}
} // namespace

TEST (WheelLaneLayer, AnUnchangedFrameCopiesItWithoutDrawing)
{
    LaneRig rig;
    auto& view = rig.view;
    paintView (view);
    EXPECT_EQ (view.laneLayerBuilds, 1);
    const int updates = view.laneLayerUpdates, redrawn = view.laneElementsRedrawn;

    paintView (view);
    paintView (view);
    EXPECT_EQ (view.laneLayerBuilds, 1);
    EXPECT_EQ (view.laneLayerUpdates, updates);
    EXPECT_EQ (view.laneElementsRedrawn, redrawn);
}

TEST (WheelLaneLayer, AChangeRedrawsOnlyTheElementsItTouches)
{
    // Each change, from a painted view, redraws a few elements and never the whole layer.
    struct Case
    {
        const char* what;
        std::function<void (LaneRig&)> change;
        int fewest, most; // elements drawn again
    };
    const Case cases[] {
        { "an EDGE step", [] (LaneRig& f) { f.set (idx::edgeStep0 + 3, 0.9f); }, 2, 2 }, // its column and its tab
        { "a BITE step", [] (LaneRig& f) { f.set (idx::biteStep0 + 4, 0.7f); }, 1, 1 },
        { "a SHAPE step", [] (LaneRig& f) { f.set (idx::shapeStep0 + 5, 7.0f); }, 1, 1 },
        { "a STRIKES step", [] (LaneRig& f) { f.set (idx::strikesStep0 + 6, 3.0f); }, 1, 1 },
        { "a step of a page not shown", [] (LaneRig& f) { f.set (idx::edgeStep0 + 40, 0.1f); }, 1, 1 }, // its tab
        { "the hovered shard",
          [] (LaneRig& f) {
              f.view.hoverZone = WheelView::edgeLane;
              f.view.hoverStep = 7;
          },
          1, 1 },
        { "the hovered tab",
          [] (LaneRig& f) {
              f.view.hoverZone = WheelView::pageTab;
              f.view.hoverStep = 2;
          },
          1, 1 },
        { "the hovered bracket", [] (LaneRig& f) { f.view.hoverZone = WheelView::biteLength; }, 1, 2 },
        { "a held page", [] (LaneRig& f) { f.view.followPage = false; }, 1, 1 },
        { "the page", [] (LaneRig& f) { f.view.page = 1; }, 16 + 2, 16 + 2 }, // the brackets sit on page 0
        { "a lane length", [] (LaneRig& f) { f.view.lastSnapshot.laneLength[3] = 9; }, 8, 9 }, // steps 9..15 dim, two brackets
        { "the lagging filter's step",
          [] (LaneRig& f) {
              f.view.lastSnapshot.voice2.inUse = 1;
              f.view.lastSnapshot.lagPos[0] = 11;
          },
          1, 1 },
        { "the playing shard's flash", [] (LaneRig& f) { f.view.flash = 0.5f; }, 1, 1 },
        { "the playing shard", [] (LaneRig& f) { f.view.lastSnapshot.lanePos[0] = 2; }, 2, 2 },
    };

    for (const auto& c : cases)
    {
        LaneRig fresh;
        paintView (fresh.view);
        const int builds = fresh.view.laneLayerBuilds, updates = fresh.view.laneLayerUpdates;
        const int redrawn = fresh.view.laneElementsRedrawn;

        c.change (fresh);
        paintView (fresh.view);
        EXPECT_EQ (fresh.view.laneLayerBuilds, builds) << c.what;
        EXPECT_EQ (fresh.view.laneLayerUpdates, updates + 1) << c.what;
        EXPECT_GE (fresh.view.laneElementsRedrawn - redrawn, c.fewest) << c.what;
        EXPECT_LE (fresh.view.laneElementsRedrawn - redrawn, c.most) << c.what;
    }
}

TEST (WheelLaneLayer, ANewPlayingStepRedrawsTwoColumnsAndItsTab)
{
    LaneRig rig;
    auto& view = rig.view;
    view.tick (playingAt (4));
    paintView (view);
    const int builds = view.laneLayerBuilds, redrawn = view.laneElementsRedrawn;

    view.tick (playingAt (5));
    paintView (view);
    EXPECT_EQ (view.laneLayerBuilds, builds);
    EXPECT_EQ (view.laneElementsRedrawn - redrawn, 3);
}

TEST (WheelLaneLayer, SkinCharacterSizeScaleAndPixelPhaseDrawItWhole)
{
    struct Case
    {
        const char* what;
        std::function<void (LaneRig&)> change;
        float scale;
        juce::Point<float> offset;
    };
    const Case cases[] {
        { "nothing", [] (LaneRig&) {}, 1.0f, {} },
        { "the skin", [] (LaneRig&) { zelk::tornavel::currentSkin = Skin::noche; }, 1.0f, {} },
        { "the character", [] (LaneRig& f) { f.view.lastSnapshot.engineBlend = 1.0f; }, 1.0f, {} },
        { "the size", [] (LaneRig& f) { f.view.setSize (600, 262); }, 1.0f, {} },
        { "the scale", [] (LaneRig&) {}, 1.75f, {} },
        { "the origin between device pixels", [] (LaneRig&) {}, 1.0f, { 0.0f, 0.5f } },
    };

    for (const auto& c : cases)
    {
        zelk::test::SkinScope skin (Skin::zelk);
        LaneRig fresh;
        paintView (fresh.view);
        c.change (fresh);
        paintView (fresh.view, c.scale, c.offset);
        EXPECT_EQ (fresh.view.laneLayerBuilds, juce::String (c.what) == "nothing" ? 1 : 2) << c.what;
    }
}

TEST (WheelLaneLayer, MendedItShowsWhatAPaintInPlaceShows)
{
    LaneRig rig;
    auto& processor = rig.processor;
    const auto set = [&rig] (int index, float plain) { rig.set (index, plain); };
    // A run of edits and steps, each painted from the layer, ends where the lanes painted
    // straight into the image end: at 100 %, and at 175 % with the view's origin between device
    // pixels, in KNIFE and in GLASS with its vowel marks.
    set (idx::voiceOn, 1.0f);
    for (bool glass : { false, true })
        for (auto [scale, offset] : { std::pair<float, juce::Point<float>> { 1.0f, {} }, { 1.75f, { 0.37f, 0.61f } } })
        {
            WheelView fresh (processor);
            fresh.setBounds (0, 0, 576, 262);
            auto d = playingAt (3);
            d.engineBlend = glass ? 1.0f : 0.0f;
            d.laneLength[2] = 12;
            fresh.tick (d);
            paintView (fresh, scale, offset);

            for (int s = 0; s < 16; ++s)
            {
                set (idx::edgeStep0 + s, 0.1f + 0.05f * (float) ((s * 7) % 16));
                set (idx::shapeStep0 + s, (float) ((s + (glass ? 3 : 0)) % 10));
                d = playingAt (s % 16);
                d.engineBlend = glass ? 1.0f : 0.0f;
                d.laneLength[2] = 12;
                d.laneLength[0] = 14 - s % 3;
                d.voice2.inUse = 1;
                d.lagPos[0] = (s + 15) % 16;
                fresh.tick (d);
                fresh.hoverZone = s % 2 == 0 ? WheelView::edgeLane : WheelView::shapeLength;
                fresh.hoverStep = (s * 5) % 16;
                paintView (fresh, scale, offset);
            }
            EXPECT_EQ (fresh.laneLayerBuilds, 1);

            const auto layered = paintView (fresh, scale, offset);
            const auto inPlace = paintLanesInPlace (fresh, scale, offset);
            EXPECT_LE (largestLaneDifference (layered, inPlace, scale, offset), 2) << (glass ? "GLASS " : "KNIFE ") << scale;
        }
}

TEST (WheelLaneLayer, AColumnShownAgainInALookItHadIsCopiedBackAsTheSamePixels)
{
    // Steps 3 and 4 take turns; the fourth paint finds step 3's column resting and step 4's
    // playing again, the latter at another flash. What it copies and draws must be what a layer
    // drawn whole in that state holds, at 100 % and at 175 % between device pixels.
    ZelkTornavelProcessor processor;
    for (auto [scale, offset] : { std::pair<float, juce::Point<float>> { 1.0f, {} }, { 1.75f, { 0.37f, 0.61f } } })
    {
        WheelView turns (processor);
        turns.setBounds (0, 0, 576, 262);
        for (auto [step, flash] : { std::pair { 3, 1.0f }, { 4, 1.0f }, { 3, 1.0f }, { 4, 0.5f } })
        {
            turns.tick (playingAt (step));
            turns.flash = flash;
            paintView (turns, scale, offset);
        }
        EXPECT_EQ (turns.laneLayerBuilds, 1);
        EXPECT_EQ (turns.laneColumnsCopied, 1) << scale; // step 3's, resting

        WheelView whole (processor);
        whole.setBounds (0, 0, 576, 262);
        whole.tick (playingAt (4));
        whole.flash = 0.5f;
        const auto drawn = paintView (whole, scale, offset);
        EXPECT_EQ (largestLaneDifference (paintView (turns, scale, offset), drawn, scale, offset), 0) << scale;
    }
}

//==============================================================================
// A due frame of the animation repaints the picture and only the lanes that changed since the
// last paint; painted into what the screen held, it gives what a whole repaint gives.
namespace
{
// A view whose repaints are logged, on a clock of its own that a frame steps by one tick.
struct RepaintRig
{
    ZelkTornavelProcessor processor;
    WheelView view { processor };
    zelk::test::RepaintLog& log = zelk::test::logRepaints (view);
    double clockMs = 1000.0;

    RepaintRig()
    {
        view.setBounds (0, 0, 576, 262);
        view.pane.setClock ([this] { return clockMs; });
    }

    void set (int index, float plain)
    {
        auto* p = &processor.parameter (index);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    // One tick and the repaint it is due (the pane asks for it only while the view shows).
    juce::RectangleList<int> frame (const EngineDisplay& d)
    {
        clockMs += 1000.0 / 30.0;
        view.tick (d);
        return ask();
    }

    juce::RectangleList<int> ask()
    {
        log.clear();
        view.repaintAnimated();
        auto asked = log.areas;
        log.clear();
        return asked;
    }

    // Ticks until the playing shard's flash has died away, painting every frame.
    void settle (const EngineDisplay& d)
    {
        for (int i = 0; i < 12; ++i)
        {
            frame (d);
            paintView (view);
        }
    }
};

const juce::Rectangle<int> kPicture { 0, 0, 576, 147 }; // the top 56 % of 262, rounded

// The areas of a list, as text (an assertion shows them).
juce::String listed (const juce::RectangleList<int>& areas)
{
    juce::StringArray texts;
    for (const auto& area : areas)
        texts.add (area.toString());
    return texts.joinIntoString ("; ");
}

// The asked areas apart from the picture.
juce::RectangleList<int> lanesOf (juce::RectangleList<int> asked)
{
    asked.subtract (kPicture);
    return asked;
}

// A vertical band through the middle of a column, below the picture.
juce::Rectangle<int> columnBand (int column)
{
    const int centre = (int) std::round (10.0f + ((float) column + 0.5f) * 556.0f / 16.0f);
    return { centre - 2, 168, 4, 90 }; // below the tabs
}

juce::Rectangle<int> tabBand (int tab)
{
    return WheelView::geometryFor (576.0f, 262.0f).tab (tab).reduced (4.0f, 2.0f).toNearestInt();
}
} // namespace

TEST (WheelRepaint, AFrameWithNoChangeInTheLanesAsksForThePictureOnly)
{
    RepaintRig rig;
    EngineDisplay stopped;
    rig.settle (stopped);
    EXPECT_EQ (listed (rig.frame (stopped)), kPicture.toString());

    auto playing = playingAt (6);
    rig.settle (playing);
    EXPECT_EQ (listed (rig.frame (playing)), kPicture.toString());
}

TEST (WheelRepaint, AStepAsksForTheOldAndNewPlayingColumnsAndTheTabsMark)
{
    RepaintRig rig;
    rig.settle (playingAt (4));
    const auto lanes = lanesOf (rig.frame (playingAt (5)));

    for (int column : { 4, 5 })
        EXPECT_TRUE (lanes.intersects (columnBand (column))) << column;
    EXPECT_TRUE (lanes.intersects (tabBand (0)));
    for (int column : { 0, 2, 3, 6, 7, 12, 15 })
        EXPECT_FALSE (lanes.intersects (columnBand (column))) << column;
    for (int tab : { 1, 2, 3 })
        EXPECT_FALSE (lanes.intersects (tabBand (tab))) << tab;
    // Nothing outside the two columns' ink (a unit or two of overhang) and the tab.
    const float c = 556.0f / 16.0f;
    auto allowed = juce::RectangleList<int> (juce::Rectangle<float>::leftTopRightBottom (10.0f + 4.0f * c - 3.0f, 147.0f, 10.0f + 6.0f * c + 3.0f, 262.0f)
                                                 .getSmallestIntegerContainer());
    allowed.add (WheelView::geometryFor (576.0f, 262.0f).tab (0).expanded (3.0f).getSmallestIntegerContainer());
    auto outside = lanes;
    outside.subtract (allowed);
    EXPECT_TRUE (outside.isEmpty()) << outside.getBounds().toString();
}

TEST (WheelRepaint, ALookChangedByAnotherRoadIsInTheNextDueFrameUntilPainted)
{
    RepaintRig rig;
    const auto d = playingAt (2);
    rig.settle (d);

    // The host (or an undo) moves a step while nothing repaints the view.
    rig.set (idx::edgeStep0 + 9, 0.15f);
    rig.view.hoverZone = WheelView::none; // as a move onto the picture leaves it
    for (int frame = 0; frame < 2; ++frame) // ticked, not yet painted: still due
    {
        const auto lanes = lanesOf (rig.frame (d));
        EXPECT_TRUE (lanes.intersects (columnBand (9))) << frame;
        EXPECT_TRUE (lanes.intersects (tabBand (0))) << frame;
        EXPECT_FALSE (lanes.intersects (columnBand (8))) << frame;
    }
    paintView (rig.view);
    EXPECT_EQ (listed (rig.frame (d)), kPicture.toString());
}

TEST (WheelRepaint, TheWholeViewIsDueWhenTheLayerCannotTell)
{
    struct Case
    {
        const char* what;
        std::function<void (RepaintRig&)> change;
    };
    const Case cases[] {
        { "before the first paint", [] (RepaintRig&) {} },
        { "a new skin", [] (RepaintRig&) { zelk::tornavel::currentSkin = Skin::noche; } },
        { "the other character", [] (RepaintRig& f) { f.view.lastSnapshot.engineBlend = 1.0f; } },
        { "a new size", [] (RepaintRig& f) { f.view.setSize (600, 262); } },
    };
    for (const auto& c : cases)
    {
        zelk::test::SkinScope skin (Skin::zelk);
        RepaintRig rig;
        EngineDisplay d;
        if (juce::String (c.what) != "before the first paint")
            rig.settle (d);
        c.change (rig);
        rig.log.clear();
        rig.view.repaintAnimated();
        EXPECT_EQ (listed (rig.log.areas), rig.view.getLocalBounds().toString()) << c.what;
    }
}

TEST (WheelRepaint, PaintingOnlyTheAskedAreasShowsWhatAWholeRepaintShows)
{
    // One view repaints only what its due frames ask for, into an image that keeps what the
    // earlier frames left (a window's surface); a second view, fed the same frames on the same
    // clock, repaints whole. Steps move, the flash decays, the host and the hover change values
    // between frames, and once a value changes between a frame's ask and its paint (the screen
    // catches up at the next frame). At 100 %, and at 175 % with the origin between device pixels.
    for (auto [scale, offset] : { std::pair<float, juce::Point<float>> { 1.0f, {} }, { 1.75f, { 0.37f, 0.61f } } })
    {
        RepaintRig rig;
        WheelView whole (rig.processor);
        whole.setBounds (0, 0, 576, 262);
        whole.pane.setClock ([&rig] { return rig.clockMs; });
        const auto transform = juce::AffineTransform::scale (scale).translated (offset);

        const auto display = [] (int frame) {
            auto d = playingAt ((frame / 3) % 16);
            d.stepIndex = frame / 3;
            d.laneLength[2] = 12;
            return d;
        };
        // A repaint of the view, as a window paints it: clipped to whole device pixels, with what
        // lies under the view (here nothing) painted again first.
        const auto repaintWithin = [&transform] (WheelView& view, juce::Image& image, const juce::RectangleList<int>& asked) {
            juce::RectangleList<int> device;
            for (const auto& area : asked)
                device.add (area.transformedBy (transform));
            for (const auto& area : device)
                image.clear (area);
            juce::Graphics g (image);
            g.reduceClipRegion (device);
            g.addTransform (transform);
            view.paintEntireComponent (g, true);
            return device.containsRectangle (view.getLocalBounds().transformedBy (transform));
        };
        const auto blank = [scale] {
            return juce::Image (juce::Image::ARGB, (int) std::ceil (576.0f * scale) + 2, (int) std::ceil (262.0f * scale) + 2, true);
        };
        auto screen = blank();
        repaintWithin (rig.view, screen, rig.view.getLocalBounds());
        auto first = blank();
        repaintWithin (whole, first, whole.getLocalBounds());

        int partial = 0;
        for (int frame = 0; frame < 24; ++frame)
        {
            if (frame % 5 == 2)
                rig.set (idx::biteStep0 + (frame * 7) % 16, 0.1f + 0.03f * (float) frame);
            if (frame % 7 == 3)
            {
                rig.view.hoverZone = whole.hoverZone = WheelView::edgeLane;
                rig.view.hoverStep = whole.hoverStep = (frame * 3) % 16;
            }
            const auto d = display (frame);
            rig.clockMs += 1000.0 / 30.0;
            whole.tick (d);
            rig.view.tick (d);
            const auto asked = rig.ask();

            // A value that changes after the ask: this frame's paint mends the layer where the
            // screen is not repainted.
            const bool late = frame == 10 || frame == 17;
            if (late)
                rig.set (idx::shapeStep0 + (frame + 8) % 16, 8.0f); // a column not repainted this frame

            partial += repaintWithin (rig.view, screen, asked) ? 0 : 1;
            auto reference = blank(); // the whole view repainted
            repaintWithin (whole, reference, whole.getLocalBounds());

            int differing = 0;
            juce::Rectangle<int> where;
            for (int y = 0; y < screen.getHeight(); ++y)
                for (int x = 0; x < screen.getWidth(); ++x)
                    if (screen.getPixelAt (x, y) != reference.getPixelAt (x, y))
                    {
                        ++differing;
                        where = where.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : where.getUnion ({ x, y, 1, 1 });
                    }
            if (late)
                EXPECT_GT (differing, 0) << "frame " << frame << " at " << scale << ": the late change shows at once";
            else
                EXPECT_EQ (differing, 0) << "frame " << frame << " at " << scale << " in " << where.toString();
        }
        EXPECT_GE (partial, 20) << scale;
        zelk::test::writeSnapshot (screen, "wheel-repainted-by-areas-" + juce::String (juce::roundToInt (100.0f * scale)));
    }
}

// The rig's view in a window of its own on the virtual display.
class WheelRepaintWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("ZELK_UNDER_XVFB") == nullptr)
            GTEST_SKIP() << "needs the virtual display of WheelRepaintWindow.UnderVirtualDisplay";
        zelk::test::ignoreXErrors();
        rig.view.addToDesktop (0);
        rig.view.setVisible (true);
    }
    void TearDown() override { rig.view.removeFromDesktop(); }

    RepaintRig rig;
};

TEST_F (WheelRepaintWindow, ADueFrameOnAScreenAsksForThePictureAndNothingAtRateTwo)
{
    ASSERT_TRUE (rig.view.isShowing());

    EngineDisplay d;
    rig.settle (d);
    for (int rate : { 0, 1, 2 })
    {
        rig.view.pane.setAnimaRate (rate);
        int asked = 0;
        for (int tick = 0; tick < 6; ++tick)
        {
            rig.log.clear();
            rig.clockMs += 1000.0 / 30.0;
            rig.view.tick (d);
            if (! rig.log.isEmpty())
            {
                ++asked;
                EXPECT_EQ (listed (rig.log.areas), kPicture.toString()) << rate;
            }
            paintView (rig.view);
        }
        EXPECT_EQ (asked, rate == 0 ? 6 : rate == 1 ? 3 : 0) << rate;
    }
}

TEST_F (WheelRepaintWindow, TicksAskTheWindowSystemWhetherTheWindowIsMinimisedOnceASecond)
{
    // Component::isShowing asks the X server on every call (a round trip each tick); the
    // picture asks once a second and reads the components' own visibility in between.
    int asks = 0;
    rig.view.pane.setMinimisedQuery ([&asks] (juce::ComponentPeer& peer) {
        ++asks;
        return peer.isMinimised();
    });

    EngineDisplay d;
    int repaints = 0;
    for (int tick = 0; tick < 90; ++tick) // three seconds
    {
        rig.log.clear();
        rig.clockMs += 1000.0 / 30.0;
        rig.view.tick (d);
        repaints += rig.log.isEmpty() ? 0 : 1;
    }
    EXPECT_EQ (asks, 3);
    EXPECT_EQ (repaints, 90) << "shown, at rate 0 every tick repaints";

    rig.view.setVisible (false);
    rig.log.clear();
    rig.clockMs += 1000.0 / 30.0;
    rig.view.tick (d);
    EXPECT_TRUE (rig.log.isEmpty()) << "hidden: at once, without asking";
    EXPECT_EQ (asks, 3);
}

TEST (WheelStill, ThePictureStandsStillBetweenItsFrames)
{
    // STILL: the picture is drawn once per change; the scene moves on underneath, and every
    // paint until the next change shows the picture it drew.
    // Written to build/snapshots/ in both skins: the lanes play on step 11 under the picture
    // that stood still since step 4.
    for (int skin : { 0, 1 })
    {
        zelk::test::SkinScope skinScope (skin);
        zelk::tornavel::LookAndFeel look;
        RepaintRig rig;
        rig.view.setLookAndFeel (&look);
        rig.view.readoutText = [] { return juce::String ("1/16   FORWARD   EDGE 1.2 kHz   BITE +9.0 dB   SOFT"); };
        rig.view.pane.setAnimaRate (2);
        rig.settle (playingAt (4));
        const auto before = paintView (rig.view);
        for (int step = 5; step < 12; ++step)
            rig.frame (playingAt (step));
        const auto after = paintView (rig.view);
        zelk::test::writeSnapshot (after, juce::String ("wheel-still-") + (skin == 0 ? "zelk" : "noche"));

        const auto below = kPicture.withTrimmedTop (24); // under the readout's strip
        int differing = 0;
        for (int y = below.getY(); y < below.getBottom(); ++y)
            for (int x = below.getX(); x < below.getRight(); ++x)
                differing += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << skin;
        EXPECT_EQ (rig.view.pane.counts().stillPicturesDrawn, 1) << skin;
        rig.view.setLookAndFeel (nullptr);
    }
}

TEST_F (WheelRepaintWindow, AtRateTwoTheLanesAndTheReadoutFollowTheMusic)
{
    ASSERT_TRUE (rig.view.isShowing());
    juce::String readout = "1/16   FORWARD   EDGE 400 Hz";
    rig.view.readoutText = [&readout] { return readout; };
    rig.view.pane.setAnimaRate (2);
    rig.settle (playingAt (4));
    const int pictures = rig.view.pane.counts().stillPicturesDrawn;

    // The next step, on the same page: its columns and the tab's mark, not the picture.
    rig.log.clear();
    rig.clockMs += 1000.0 / 30.0;
    rig.view.tick (playingAt (5));
    const auto asked = rig.log.areas;
    EXPECT_FALSE (asked.intersects (kPicture.withTrimmedTop (24))) << listed (asked);
    const auto lanes = lanesOf (asked);
    for (int column : { 4, 5 })
        EXPECT_TRUE (lanes.intersects (columnBand (column))) << column;
    paintView (rig.view);

    // The readout moves with the heard values: its strip along the picture's top.
    readout = "1/16   FORWARD   EDGE 2.0 kHz";
    rig.log.clear();
    rig.clockMs += 1000.0 / 30.0;
    rig.view.tick (playingAt (5));
    EXPECT_TRUE (rig.log.areas.containsRectangle (kPicture.withHeight (24))) << listed (rig.log.areas);
    EXPECT_FALSE (rig.log.areas.intersects (kPicture.withTrimmedTop (24))) << listed (rig.log.areas);
    paintView (rig.view);
    EXPECT_EQ (rig.view.pane.counts().stillPicturesDrawn, pictures) << "the picture itself stood still";
    EXPECT_EQ (rig.view.pane.counts().readoutRepaintsAsked, 1);
    rig.view.readoutText = nullptr; // the text it read ends with this test
}

// A step at 120 BPM in sixteenths lasts four ticks: in STILL the ticks between two steps ask for
// nothing, and the next step asks for its columns again.
TEST_F (WheelRepaintWindow, AtRateTwoTheTicksBetweenTwoStepsAskForNothing)
{
    ASSERT_TRUE (rig.view.isShowing());
    rig.view.pane.setAnimaRate (2);
    rig.settle (playingAt (4));
    rig.log.clear();
    rig.clockMs += 1000.0 / 30.0;
    rig.view.tick (playingAt (5));
    ASSERT_FALSE (rig.log.isEmpty()) << "the step itself";
    paintView (rig.view);

    for (int tick = 0; tick < 3; ++tick)
    {
        rig.log.clear();
        rig.clockMs += 1000.0 / 30.0;
        rig.view.tick (playingAt (5));
        EXPECT_TRUE (rig.log.isEmpty()) << tick << ": " << listed (rig.log.areas);
        paintView (rig.view);
    }

    rig.log.clear();
    rig.clockMs += 1000.0 / 30.0;
    rig.view.tick (playingAt (6));
    EXPECT_TRUE (lanesOf (rig.log.areas).intersects (columnBand (6))) << listed (rig.log.areas);
}
