// The VAIVEN shore strip: its geometry, the ferry and puck mappings with their named steps and
// gestures, what each press does, the shore menu's items and what each choice does.
#include "factory/FactoryPresets.h"
#include "processor/UndoNames.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/PopupPictures.h"
#include "support/ViewHarness.h"
#include "ui/views/VaivenStrip.h"
#include "ui/widgets/LookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using zelk::tornavel::ui::VaivenStrip;
using PressKind = VaivenStrip::PressKind;

namespace idx = zelk::tornavel::idx;
// Indices into the parameter table, as processor.parameter() and rawValue() take them. The gesture
// log reports the same numbers, so the tests can compare the two directly.
constexpr int kOn = idx::vaivenOn, kFerry = idx::ferry, kRoute = idx::route, kTideOn = idx::tideOn,
              kTideShape = idx::tideShape, kPad = idx::vaivenPad, kPadX = idx::vaivenPadX, kPadY = idx::vaivenPadY;

// The two escaped bytes are the UTF-8 form of the accented E, so the text must go through
// CharPointer_UTF8: a plain const char* is meant for ASCII in a juce::String. The second escape
// ends where it should because the N after it is no hexadecimal digit.
const juce::String kVaiven = juce::CharPointer_UTF8 ("VAIV\xc3\x89N");

// Counts the parameter gestures the host would see.
struct GestureLog : public juce::AudioProcessorListener
{
    // This and the next override are pure virtual in the listener, so they must exist. They stay
    // empty because value changes are checked through raw() and only the edges of gestures are
    // logged.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.add ("begin " + juce::String (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.add ("end " + juce::String (index));
    }
    juce::StringArray events;
};

// A gesture event as the log writes it: "begin" or "end" and the parameter's index.
juce::String gesture (const char* edge, int index) { return edge + (" " + juce::String (index)); }

// One processor with one strip on it, plus logs of the gestures the strip sends and the status
// lines it reports. Each test builds its own, so shores, undo steps and parameters start fresh.
struct Strip
{
    // A negative height means the usual one for the mode, 132 px for the pad and 52 px for the
    // line. Zero is a real height and is used as given, which the test of a pad too small relies
    // on.
    explicit Strip (bool pad = false, int width = 312, int height = -1)
    {
        // The mode is set before the strip gets its size and before the listener is added, so the
        // fixture starts in its mode with both logs empty of its own set-up.
        set (kPad, pad ? 1.0f : 0.0f);
        strip.setSize (width, height >= 0 ? height : (pad ? 132 : 52));
        strip.onStatus = [this] (const juce::String& text) { statuses.add (text); };
        processor.addListener (&gestures);
    }
    // The log is declared after the processor and so is destroyed before it. Taking it off here
    // keeps the processor from holding a pointer to a dead listener while it is torn down.
    ~Strip() { processor.removeListener (&gestures); }

    // Takes a value in the parameter's own units and turns it into the 0 to 1 that the host call
    // expects. No gesture is opened around it, so a set() in the middle of a test adds nothing to
    // the gesture log.
    void set (int index, float plain)
    {
        auto* param = &processor.parameter (index);
        param->setValueNotifyingHost (param->convertTo0to1 (plain));
    }
    float raw (int index) const { return processor.rawValue (index); }
    // The label of the newest step that undo would take back, passed through undoStepLabel, so the
    // tests compare the text as it is meant for the user.
    juce::String lastStep() const { return zelk::tornavel::undoStepLabel (processor.undoHistory().getUndoDescription()); }
    // Stands for picking an item from a shore's menu without opening one. Result 0 is a dismissed
    // menu, 1 the knobs, 2 EMPTY, 100 + r the factory row r, and 1000 + i the file i of the list
    // passed in.
    void choose (int shore, int result, const juce::Array<juce::File>& files = {})
    {
        strip.handleShoreMenuResult (shore, result, files);
    }

    // The processor comes first because the strip is built on a reference to it. Members are
    // destroyed in reverse, so the strip goes before the processor it refers to.
    ZelkTornavelProcessor processor;
    VaivenStrip strip { processor };
    GestureLog gestures;
    juce::StringArray statuses;
};

// What a press at (x, y) would do, left or right button, and the shore a menu would be for.
struct PressCase
{
    // Strip coordinates in pixels, which may lie outside the strip. The shore counts from 0 for A
    // and is compared for menu presses alone; in the other rows its 0 is a filler.
    float x, y;
    bool right;
    PressKind kind;
    int shore;
};

// Taking the table by reference to an array lets the compiler work out N, so a case can be added
// without touching a count. A failure prints the point that missed.
template <size_t N>
void expectPressTargets (const VaivenStrip& strip, const PressCase (&cases)[N])
{
    for (const auto& c : cases)
    {
        const auto target = strip.pressTargetAt ({ c.x, c.y }, c.right);
        EXPECT_EQ (target.kind, c.kind) << c.x << ", " << c.y;
        if (c.kind == PressKind::shoreMenu)
        {
            EXPECT_EQ (target.shore, c.shore) << c.x << ", " << c.y;
        }
    }
}

// Looks a row up by name, so the tests don't depend on where a preset stands in the table. A
// missing name gives -1, and 100 + -1 is 99, a menu result that changes nothing, so the test fails
// at its own checks and takes no wrong preset.
int factoryRow (const juce::String& name)
{
    const auto& rows = zelk::tornavel::factoryPresets();
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].name == name)
            return (int) r;
    return -1;
}

TEST (VaivenStripGeometry, BoxesRouteAndPad)
{
    // The width is shared by eight slots whatever the route: 312 / 8 = 39. The third argument is
    // the raw ROUTE value, where 0 stands for two shores, and the span runs between the centres of
    // the first and last shore: (2 - 1) x 39 = 39.
    const VaivenStrip::Geometry line (312.0f, 52.0f, 0.0f);
    EXPECT_FLOAT_EQ (line.slot, 39.0f);
    EXPECT_EQ (line.count, 2);
    EXPECT_FLOAT_EQ (line.span, 39.0f);
    // Each box leaves 2 px free on either side of its slot, so it is 39 - 4 = 35 wide. Box 7
    // starts at 7 x 39 + 2 = 275.
    EXPECT_EQ (line.box (0), juce::Rectangle<float> (2.0f, 0.0f, 35.0f, 30.0f));
    EXPECT_EQ (line.box (7), juce::Rectangle<float> (275.0f, 0.0f, 35.0f, 30.0f));
    EXPECT_FLOAT_EQ (line.side, 51.0f);

    // The count is the whole part of the raw value plus 2, and the span is one slot less than the
    // count. Raw 2 gives 4 shores and 3 x 39 = 117; raw 6.9 is cut down to 6, so it gives 8 shores
    // and 7 x 39 = 273, not a ninth shore.
    struct RouteCase { float raw; int count; float span; };
    for (const auto& c : { RouteCase { 0.0f, 2, 39.0f }, RouteCase { 2.0f, 4, 117.0f }, RouteCase { 6.0f, 8, 273.0f },
                           RouteCase { 6.9f, 8, 273.0f } })
    {
        const VaivenStrip::Geometry geo (312.0f, 52.0f, c.raw);
        EXPECT_EQ (geo.count, c.count) << c.raw;
        EXPECT_FLOAT_EQ (geo.span, c.span) << c.raw;
    }

    const VaivenStrip::Geometry pad (312.0f, 132.0f, 0.0f);
    // The square is one pixel less than the height, 132 - 1, and starts half a pixel in. Pad
    // values therefore run from 0.5 to 131.5, with y turned over because pixels count downwards.
    EXPECT_FLOAT_EQ (pad.side, 131.0f);
    EXPECT_EQ (pad.padPoint (0.0f, 0.0f), juce::Point<float> (0.5f, 131.5f)); // W, bottom left
    EXPECT_EQ (pad.padPoint (1.0f, 1.0f), juce::Point<float> (131.5f, 0.5f)); // Z, top right
    // The corner rows fill the right side from x = 160 to the strip's edge. They are 19 px high
    // and 21 px apart, so row 3 starts at 3 x 21 = 63.
    EXPECT_EQ (pad.cornerRow (0), juce::Rectangle<float> (160.0f, 0.0f, 152.0f, 19.0f));
    EXPECT_EQ (pad.cornerRow (3), juce::Rectangle<float> (160.0f, 63.0f, 152.0f, 19.0f));
    // A taller strip doesn't grow the square past 131, which keeps it clear of the rows that start
    // at 160.
    EXPECT_FLOAT_EQ (VaivenStrip::Geometry (312.0f, 400.0f, 0.0f).side, 131.0f);
}

TEST (VaivenStripGeometry, FerryAndPuckMapping)
{
    // With two shores the ferry runs from 19.5, the middle of slot A, to 58.5, the middle of slot
    // B. A press outside that stretch is held at the nearer end, as 5 and 300 show.
    const VaivenStrip::Geometry two (312.0f, 52.0f, 0.0f);
    EXPECT_FLOAT_EQ (two.ferryAt (58.5f), 1.0f); // centre of B
    EXPECT_FLOAT_EQ (two.ferryAt (19.5f), 0.0f); // centre of A
    EXPECT_FLOAT_EQ (two.ferryAt (5.0f), 0.0f);
    EXPECT_FLOAT_EQ (two.ferryAt (300.0f), 1.0f);
    const VaivenStrip::Geometry five (312.0f, 52.0f, 3.0f);
    // Raw 3 is five shores, a span of 4 x 39 = 156. A point 78 px along it is therefore exactly
    // half way, over the centre of C.
    EXPECT_FLOAT_EQ (five.ferryAt (19.5f + 78.0f), 0.5f);

    // The puck travels 7 px in from the sides and 23 px in from the top and bottom.
    const VaivenStrip::Geometry pad (312.0f, 132.0f, 0.0f);
    // The travel is 7.5 to 124.5 across, 117 px, and 23.5 to 108.5 down, 85 px. The top of it is
    // PAD Y 1.
    EXPECT_EQ (pad.puckAt ({ 7.5f, 23.5f }), juce::Point<float> (0.0f, 1.0f)); // top left: PAD Y 1
    EXPECT_EQ (pad.puckAt ({ 0.5f, 0.5f }), juce::Point<float> (0.0f, 1.0f));  // beyond it too
    EXPECT_EQ (pad.puckAt ({ 124.5f, 108.5f }), juce::Point<float> (1.0f, 0.0f));
    // The middle of the square is the middle of the travel on both axes: (66 - 7.5) / 117 and
    // (108.5 - 66) / 85 are both 0.5.
    EXPECT_EQ (pad.puckAt ({ 66.0f, 66.0f }), juce::Point<float> (0.5f, 0.5f));
    EXPECT_EQ (pad.puckAt ({ -3.0f, 200.0f }), juce::Point<float> (0.0f, 0.0f));
    // travelPoint and puckAt must undo each other, or the puck would be drawn away from the place
    // that was pressed. The small tolerance is for float rounding.
    for (const auto p : { juce::Point<float> (0.2f, 0.9f), juce::Point<float> (1.0f, 0.0f) })
    {
        const auto back = pad.puckAt (pad.travelPoint (p.x, p.y));
        EXPECT_NEAR (back.x, p.x, 1e-5);
        EXPECT_NEAR (back.y, p.y, 1e-5);
    }

    // A strip too small to have a pad still maps to numbers.
    for (float h : { 0.0f, 1.0f, 1.5f })
    {
        // The side here is at most 1.5 - 1 = 0.5 px, far less than the margins of 7 and 23 px on
        // each side. The travel would come out as zero or negative, and a division by it must not
        // reach the parameters as a NaN or an infinity.
        const VaivenStrip::Geometry tiny (312.0f, h, 0.0f);
        const auto puck = tiny.puckAt ({ 0.2f, 0.3f });
        EXPECT_TRUE (std::isfinite (puck.x) && std::isfinite (puck.y)) << h;
    }
    // A strip of no width has slots and a span of 0, the same danger of dividing by nothing on the
    // ferry's side.
    EXPECT_TRUE (std::isfinite (VaivenStrip::Geometry (0.0f, 52.0f, 0.0f).ferryAt (3.0f)));
}

TEST (VaivenStripGeometry, ThePadsMarksStayInsideAndOffTheCornerLetters)
{
    // The knobs' ring (12 px across, the largest mark) at every edge and corner of its travel;
    // the corner letters in their 16 x 14 boxes, 10 px in and 9 px up or down from each corner.
    const VaivenStrip::Geometry pad (312.0f, 132.0f, 0.0f);
    // The same square that padPoint maps into, from 0.5 to 131.5 on both axes, given here as a
    // rectangle for contains().
    const auto square = juce::Rectangle<float> (0.5f, 0.5f, pad.side, pad.side);
    std::vector<juce::Rectangle<float>> letters;
    for (const auto corner : { juce::Point<float> (0, 0), juce::Point<float> (1, 0), juce::Point<float> (0, 1), juce::Point<float> (1, 1) })
    {
        const auto at = pad.padPoint (corner.x, corner.y);
        // Each letter moves inwards from its corner. Pad y grows upwards and pixels grow
        // downwards, so a bottom corner (y 0) shifts its letter by -9 and a top corner by +9.
        letters.push_back (juce::Rectangle<float> (16.0f, 14.0f).withCentre (at.translated (corner.x < 0.5f ? 10.0f : -10.0f,
                                                                                            corner.y < 0.5f ? -9.0f : 9.0f)));
    }
    // Nine places are enough: both axes are straight mappings, so the ends are where the ring
    // comes closest to the edges and the letters.
    for (const float x : { 0.0f, 0.5f, 1.0f })
        for (const float y : { 0.0f, 0.5f, 1.0f })
        {
            const auto ring = juce::Rectangle<float> (13.0f, 13.0f).withCentre (pad.travelPoint (x, y)); // 1 px line
            EXPECT_TRUE (square.contains (ring)) << x << " " << y;
            // The 23 px margin is what keeps them apart. At the bottom left the ring is centred on
            // 108.5 and reaches down to 115, while the letter's box, centred on 122.5, starts at
            // 115.5. Half a pixel is left, so a smaller margin or a larger ring would soon touch.
            for (const auto& letter : letters)
                EXPECT_FALSE (ring.intersects (letter)) << x << " " << y;
        }
}

TEST (VaivenStrip, AShoreKeysTooltipGivesItsWholeName)
{
    // A key has room for a few letters of a long name; its tooltip names the shore in full.
    for (const bool padMode : { false, true })
    {
        Strip fixture (padMode);
        fixture.choose (1, 100 + factoryRow ("The Black Glass"));
        // The geometry is asked of the strip itself, so the points below follow its real size.
        // Shore B is box 1 in the line and corner row 1 beside the pad.
        const auto geo = fixture.strip.geometry();
        const auto keyB = padMode ? geo.cornerRow (1).getCentre() : geo.box (1).getCentre();
        EXPECT_EQ (fixture.strip.tooltipAt (keyB),
                   juce::String (padMode ? "CORNER X (SHORE B)" : "SHORE B") + ": The Black Glass  (click: take another preset)");
        const auto keyA = padMode ? geo.cornerRow (0).getCentre() : geo.box (0).getCentre();
        // Shore A was given nothing, yet it isn't EMPTY: it stands for the knobs, and its tooltip
        // has no hint to click for a preset.
        EXPECT_EQ (fixture.strip.tooltipAt (keyA), juce::String (padMode ? "CORNER W (SHORE A)" : "SHORE A") + ": THE KNOBS");
        // Shore C was left alone, so its key must say it is EMPTY in either mode.
        const auto keyC = padMode ? geo.cornerRow (2).getCentre() : geo.box (2).getCentre();
        EXPECT_TRUE (fixture.strip.tooltipAt (keyC).contains ("EMPTY"));
        EXPECT_TRUE (fixture.strip.tooltipAt (padMode ? juce::Point<float> (60.0f, 60.0f) : juce::Point<float> (100.0f, 44.0f))
                         .startsWith (padMode ? "THE PAD." : "THE SHORES.")) << "away from the keys: the strip's help";
    }
}

TEST (VaivenStrip, EachModesHelpNamesTheShoresAsItLettersThem)
{
    // The line letters its shores A .. H and sends the ferry along the line; the pad letters
    // its corners W, X, Y, Z and moves a puck. Each help speaks of what its mode shows.
    Strip line (false), pad (true);
    // A height of 44 is below the boxes, which end at 30, so this is the strip's own help and not
    // a key's.
    const auto lineHelp = line.strip.tooltipAt ({ 100.0f, 44.0f });
    EXPECT_EQ (lineHelp, "THE SHORES. A is always the knobs. Click B .. H to take a preset (or the knobs as they are now) as a "
                         "shore. Drag along the line to send the ferry between them: the sound crosses, the knobs never move. "
                         "Shores live in the song, not in presets");

    // The first point is inside the square. The second lies between the square, which ends at
    // 131.5, and the corner rows, which start at 160, so both must fall back to the same help.
    for (const auto& p : { juce::Point<float> (60.0f, 60.0f), juce::Point<float> (150.0f, 120.0f) })
    {
        const auto padHelp = pad.strip.tooltipAt (p);
        SCOPED_TRACE (padHelp);
        EXPECT_TRUE (padHelp.contains ("W is always the knobs"));
        EXPECT_TRUE (padHelp.contains ("Click X, Y or Z"));
        // These three are the line's words. contains() minds upper and lower case, so the checks
        // are for the words as the line's help writes them.
        EXPECT_FALSE (padHelp.contains ("B .. H"));
        EXPECT_FALSE (padHelp.contains ("line"));
        EXPECT_FALSE (padHelp.contains ("ferry"));
        EXPECT_TRUE (padHelp.endsWith ("Shores live in the song, not in presets"));
    }

    // The pad's help as its tooltip shows it, both skins, written to build/snapshots/.
    for (int skin : { 0, 1 })
    {
        zelk::test::SkinScope scope (skin);
        zelk::tornavel::LookAndFeel look;
        look.installAsDefault();
        zelk::test::writeSnapshot (zelk::test::tooltipPicture (pad.strip.tooltipAt ({ 60.0f, 60.0f })),
                                   juce::String ("vaiven_pad_tooltip") + (skin == 0 ? "_zelk" : "_noche"));
    }
}

TEST (VaivenStrip, WhatAPressDoesInLineMode)
{
    Strip fixture;
    auto& strip = fixture.strip;
    // Box edges count on the left and top but not on the right and bottom: box C starts at 2 x 39
    // + 2 = 80 and takes y = 29 but not 30. The ferry's zone starts at 32, so the 2 px between
    // them do nothing and a slip off a box doesn't move the ferry.
    const PressCase cases[] = {
        { 10.0f, 5.0f, false, PressKind::knobsNote, 0 },
        { 1.0f, 5.0f, false, PressKind::nothing, 0 },   // the gap before A
        { 37.5f, 5.0f, false, PressKind::nothing, 0 },  // between A and B
        { 41.0f, 5.0f, false, PressKind::shoreMenu, 1 },
        { 80.0f, 29.0f, false, PressKind::shoreMenu, 2 },
        { 300.0f, 0.0f, false, PressKind::shoreMenu, 7 },
        { 80.0f, 30.0f, false, PressKind::nothing, 0 },
        { 80.0f, 31.0f, false, PressKind::nothing, 0 },
        { 80.0f, -1.0f, false, PressKind::nothing, 0 },
        { 80.0f, 32.0f, false, PressKind::ferryDrag, 0 },
        { 300.0f, 51.0f, false, PressKind::ferryDrag, 0 },
        { 10.0f, 5.0f, true, PressKind::nothing, 0 },   // no menus on a right-click in LINE mode
        { 80.0f, 40.0f, true, PressKind::nothing, 0 },
    };
    expectPressTargets (strip, cases);

    // The table above asks the strip what a press would do; from here real mouse events go through
    // it. Shore A opens no menu and answers with a note, as it can't be given a preset.
    zelk::test::Mouse mouse (strip);
    mouse.click ({ 10.0f, 5.0f });
    EXPECT_EQ (fixture.statuses.joinIntoString ("/"), "SHORE A  |  ALWAYS THE KNOBS  |  TURN A KNOB AND SHORE A CHANGES");

    // A right-click and a press at y = 31 change nothing and open no step.
    const auto stepsBefore = fixture.processor.undoHistory().getNumActionsInCurrentTransaction();
    mouse.rightClick ({ 80.0f, 40.0f });
    mouse.click ({ 80.0f, 31.0f });
    EXPECT_FALSE (strip.draggingFerry);
    EXPECT_TRUE (fixture.gestures.events.isEmpty());
    EXPECT_EQ (fixture.processor.undoHistory().getNumActionsInCurrentTransaction(), stepsBefore);
    // The one status is still the note from the click on A.
    EXPECT_EQ (fixture.statuses.size(), 1);
}

TEST (VaivenStrip, WhatAPressDoesInPadMode)
{
    Strip fixture (true);
    auto& strip = fixture.strip;
    // The puck can be caught a little outside the square, from -3.5 up to but not including 135.5,
    // so a puck at the edge is easy to take. The rows are 19 px high every 21 px: 19.5 falls in
    // the first gap, 81 in the last row (63 to 82) and 84 below it.
    const PressCase cases[] = {
        { 60.0f, 60.0f, false, PressKind::puckDrag, 0 },
        { -3.5f, -3.5f, false, PressKind::puckDrag, 0 },
        { 135.4f, 135.4f, false, PressKind::puckDrag, 0 }, // up to D + 8 - 3.5
        { 135.5f, 60.0f, false, PressKind::nothing, 0 },
        { 200.0f, 10.0f, false, PressKind::knobsNote, 0 },
        { 200.0f, 19.5f, false, PressKind::nothing, 0 },
        { 200.0f, 21.0f, false, PressKind::shoreMenu, 1 },
        { 170.0f, 50.0f, false, PressKind::shoreMenu, 2 },
        { 311.0f, 81.0f, false, PressKind::shoreMenu, 3 },
        { 200.0f, 84.0f, false, PressKind::nothing, 0 }, // no rows for E .. H
        { 60.0f, 60.0f, true, PressKind::midiMenu, 0 },
        { 200.0f, 30.0f, true, PressKind::nothing, 0 },
    };
    expectPressTargets (strip, cases);

    zelk::test::Mouse mouse (strip);
    mouse.click ({ 200.0f, 10.0f });
    EXPECT_EQ (fixture.statuses.joinIntoString ("/"), "CORNER W  |  ALWAYS THE KNOBS  |  TURN A KNOB AND W CHANGES");
}

TEST (VaivenStrip, FerryDragIsOneNamedStepWithOneGesture)
{
    Strip fixture;
    // Raw 2 gives a span of 117, so the line runs from 19.5 to 136.5. The set() opens no gesture
    // and leaves the log for the drag alone.
    fixture.set (kRoute, 2.0f); // four shores: the line ends at the centre of D
    zelk::test::Mouse mouse (fixture.strip);

    mouse.press ({ 19.5f, 40.0f });
    EXPECT_TRUE (fixture.strip.draggingFerry);
    EXPECT_FLOAT_EQ (fixture.raw (kFerry), 0.0f);
    // 39 px along a line of 117 is one third. At y = 20 a fresh press would hit a box, so this
    // shows that the target is settled on the press and not asked again during the drag.
    mouse.drag ({ 19.5f + 117.0f / 3.0f, 20.0f }); // the height no longer matters once dragging
    EXPECT_NEAR (fixture.raw (kFerry), 1.0f / 3.0f, 1e-6);
    // Far past the end of the line and of the strip itself, the ferry is held at 1.
    mouse.drag ({ 400.0f, 45.0f });
    EXPECT_FLOAT_EQ (fixture.raw (kFerry), 1.0f);
    mouse.release();

    EXPECT_FALSE (fixture.strip.draggingFerry);
    // Three values were sent, yet the host must see one begin and one end. More pairs would break
    // the drag into several pieces of automation.
    EXPECT_EQ (fixture.gestures.events, juce::StringArray (gesture ("begin", kFerry), gesture ("end", kFerry)));
    EXPECT_EQ (fixture.lastStep(), kVaiven + "  THE FERRY");
    // VAIVEN starts off here, so the release explains why nothing is heard. It reports once for
    // the drag and not for each move.
    EXPECT_EQ (fixture.statuses.joinIntoString ("/"), kVaiven + " IS OFF  |  TURN IT ON TO HEAR THE CROSSING");

    // One undo takes back all the values of the drag, since they were joined in one step.
    fixture.processor.undoHistory().undo();
    EXPECT_FLOAT_EQ (fixture.raw (kFerry), 0.0f);

    // With VAIVEN on the release says nothing.
    fixture.set (kOn, 1.0f);
    fixture.statuses.clear();
    mouse.press ({ 100.0f, 40.0f });
    mouse.release();
    EXPECT_TRUE (fixture.statuses.isEmpty());
}

TEST (VaivenStrip, PuckDragKeepsItsKindWhenTheModeSwitches)
{
    Strip fixture (true);
    zelk::test::Mouse mouse (fixture.strip);

    // The press counts at once, before any move. y = 0.5 lies above the travel, which starts at
    // 23.5, so it is held at 1; x gives (30 - 7.5) / 117, about 0.19.
    mouse.press ({ 30.0f, 0.5f }); // the square's top edge: PAD Y 1
    EXPECT_TRUE (fixture.strip.draggingPuck);
    EXPECT_FLOAT_EQ (fixture.raw (kPadY), 1.0f);
    EXPECT_NEAR (fixture.raw (kPadX), 22.5f / 117.0f, 1e-6); // 7 px in from either side

    // Stands for the host or automation switching the mode while the mouse is down. The strip must
    // finish what the press began, or the open PAD X and PAD Y gestures would lose their ends.
    fixture.set (kPad, 0.0f); // LINE mode now, but the drag stays a puck drag
    // This is the square's bottom right corner, beyond the travel on both axes, so X is held at 1
    // and Y at 0. Read as a ferry drag the same x would have moved the ferry, which must stay at
    // 0.
    mouse.drag ({ 131.5f, 131.5f });
    EXPECT_FLOAT_EQ (fixture.raw (kPadX), 1.0f);
    EXPECT_FLOAT_EQ (fixture.raw (kPadY), 0.0f);
    EXPECT_FLOAT_EQ (fixture.raw (kFerry), 0.0f);
    mouse.release();

    // The puck moves two parameters, so both gestures are open before the first value is sent, and
    // both close on release.
    EXPECT_EQ (fixture.gestures.events, juce::StringArray (gesture ("begin", kPadX), gesture ("begin", kPadY),
                                                           gesture ("end", kPadX), gesture ("end", kPadY)));
    EXPECT_EQ (fixture.lastStep(), kVaiven + "  THE PUCK");
    // The note also follows the drag and not the mode: it speaks of the pad although the strip is
    // in LINE mode by now.
    EXPECT_EQ (fixture.statuses.joinIntoString ("/"), kVaiven + " IS OFF  |  TURN IT ON TO HEAR THE PAD");
}

TEST (VaivenStrip, APadTooSmallNeverSendsANumberThatIsNot)
{
    // With no height there is no square to travel in, the case the tiny geometries cover. Here it
    // is taken through real presses down to the parameter values.
    Strip fixture (true, 312, 0);
    zelk::test::Mouse mouse (fixture.strip);
    mouse.press ({ 0.0f, 0.0f });
    mouse.drag ({ 2.0f, -2.0f });
    mouse.release();
    EXPECT_TRUE (std::isfinite (fixture.raw (kPadX)));
    EXPECT_TRUE (std::isfinite (fixture.raw (kPadY)));
}

TEST (VaivenStripMenu, HeadersKnobsAndEmpty)
{
    Strip fixture;
    // The held state is fetched, given a name and put back whole, so the name changes and the rest
    // stays as it was.
    auto held = fixture.processor.currentHeld();
    held.presetName = "Glass Cathedral";
    fixture.processor.setHeld (held);

    // The empty list of files matters as well: without user presets the menu must leave out the MY
    // PRESETS heading, which the loop below checks.
    auto items = zelk::test::menuItems (fixture.strip.buildShoreMenu (2, {}));
    ASSERT_FALSE (items.empty());
    EXPECT_TRUE (items[0].isHeader);
    EXPECT_EQ (items[0].text, "SHORE C");
    const auto* knobs = zelk::test::findMenuItem (items, 1);
    ASSERT_NE (knobs, nullptr);
    EXPECT_EQ (knobs->text, "THE KNOBS NOW  (GLASS CATHEDRAL)");
    const auto* empty = zelk::test::findMenuItem (items, 2);
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (empty->text, "EMPTY");
    // Shore C holds nothing yet, so EMPTY is listed but can't be picked. Once a preset is chosen
    // further down it becomes enabled.
    EXPECT_FALSE (empty->isEnabled);
    EXPECT_TRUE (items[items.size() - 2].isSeparator);
    for (const auto& item : items)
        EXPECT_NE (item.text, "MY PRESETS");

    fixture.choose (2, 100 + factoryRow ("INIT"));
    // The menu is built again because the items read before show the shore as it was at that time.
    items = zelk::test::menuItems (fixture.strip.buildShoreMenu (2, {}));
    EXPECT_TRUE (zelk::test::findMenuItem (items, 2)->isEnabled);

    fixture.set (kPad, 1.0f);
    struct Title { int shore; const char* header; };
    // The pad has four corners, so a shore past D borrows the last corner's letter, and the
    // shore's own letter in brackets keeps it clear which one is meant.
    for (const auto& t : { Title { 1, "CORNER X  (SHORE B)" }, Title { 2, "CORNER Y  (SHORE C)" },
                           Title { 3, "CORNER Z  (SHORE D)" }, Title { 6, "CORNER Z  (SHORE G)" } })
        EXPECT_EQ (zelk::test::menuItems (fixture.strip.buildShoreMenu (t.shore, {}))[0].text, t.header);
}

TEST (VaivenStripMenu, FactoryPresetsByCategory)
{
    Strip fixture;
    const auto items = zelk::test::menuItems (fixture.strip.buildShoreMenu (1, {}));
    const auto& rows = zelk::tornavel::factoryPresets();

    // Every row once, under its own id and name.
    std::vector<int> seen (rows.size(), 0);
    // menuItems lists the nested menus as well, each item with its depth. Ids 100 to 999 are
    // factory rows, and a submenu's title is skipped as it can't be chosen.
    for (const auto& item : items)
        if (item.id >= 100 && item.id < 1000 && ! item.hasSubMenu)
        {
            const auto r = (size_t) (item.id - 100);
            ASSERT_LT (r, rows.size());
            EXPECT_EQ (item.text, rows[r].name);
            ++seen[r];
        }
    // A count of exactly 1 catches both a row left out of the menu and a row put under two
    // headings.
    for (size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ (seen[r], 1) << r;

    // The submenu titles: INIT stays INIT, the others read as English plurals (SPARKS stays
    // SPARKS, CRUSH becomes CRUSHES), GLASS gathers under its own.
    juce::StringArray factoryTitles, glassTitles;
    // Depth 0 is the shore menu itself, depth 1 the inside of the factory submenu, and depth 2 the
    // inside of its GLASS submenu.
    for (const auto& item : items)
    {
        if (item.hasSubMenu && item.depth == 1)
            factoryTitles.add (item.text);
        if (item.hasSubMenu && item.depth == 2)
            glassTitles.add (item.text);
    }
    ASSERT_GE (factoryTitles.size(), 3);
    EXPECT_EQ (factoryTitles[0], "INIT");
    EXPECT_TRUE (factoryTitles.contains ("BLADES"));
    EXPECT_EQ (factoryTitles[factoryTitles.size() - 1], "GLASS  (QUILMERA'S)");
    ASSERT_GE (glassTitles.size(), 2);
    EXPECT_EQ (glassTitles[0], "INIT");
    EXPECT_TRUE (glassTitles.contains ("VOICES"));
    // Inside the GLASS submenu the word would be said twice, so the headings there must leave it
    // off.
    for (const auto& title : glassTitles)
        EXPECT_FALSE (title.startsWith ("GLASS")) << title;

    // The top level: header, the knobs, the factory, a separator, EMPTY.
    juce::StringArray top;
    for (const auto& item : items)
        if (item.depth == 0)
            top.add (item.isSeparator ? "-" : item.text);
    // The brackets show INIT, the name held by a fresh processor. No MY PRESETS part appears
    // because no files were passed.
    EXPECT_EQ (top.joinIntoString ("/"), "SHORE B/THE KNOBS NOW  (INIT)/A FACTORY PRESET/-/EMPTY");
}

TEST (VaivenStripMenu, EveryCategoryIsOneSubmenuHoldingAllItsRows)
{
    // Rows 1 to 4 open HYPNO, ZAP, DRIFT and SLOW ahead of their other rows: each category is
    // still one submenu, its rows gathered in row order, each under its own row number.
    Strip fixture;
    const auto& rows = zelk::tornavel::factoryPresets();
    juce::StringArray expectedTitles, shownTitles;
    std::vector<std::vector<int>> expectedIds, shownIds;
    juce::StringArray seen;
    for (size_t r = 0; r < rows.size(); ++r)
    {
        const auto& category = rows[r].category;
        // The expected lists are made from the table alone. A category takes its place at its
        // first row, and later rows of it are passed over here as they have already been gathered.
        if (seen.contains (category))
            continue;
        seen.add (category);
        // INIT heads a section both in the factory and inside GLASS. The prefix keeps the two
        // apart when the titles are compared.
        expectedTitles.add ((rows[r].isGlass() ? "GLASS/" : "") + zelk::tornavel::factorySectionHeading (category));
        expectedIds.emplace_back();
        // The search can start at r because r is the first row of its category. The ids are the
        // menu's own, 100 plus the row number.
        for (size_t k = r; k < rows.size(); ++k)
            if (rows[k].category == category)
                expectedIds.back().push_back (100 + (int) k);
    }

    const auto menu = fixture.strip.buildShoreMenu (1, {});
    for (const auto& item : zelk::test::menuItems (menu))
    {
        // Keeps the category submenus alone: plain items, the A FACTORY PRESET title at depth 0
        // and the GLASS submenu that wraps others are passed over.
        if (! item.hasSubMenu || item.depth < 1 || item.text.startsWith ("GLASS  ("))
            continue;
        shownTitles.add ((item.depth == 2 ? "GLASS/" : "") + item.text);
        shownIds.emplace_back();
        for (const auto& row : zelk::test::menuItems (*item.subMenu))
            shownIds.back().push_back (row.id);
    }
    // Joined into one string, a failure prints both lists in full, and the order is compared along
    // with the names.
    EXPECT_EQ (shownTitles.joinIntoString (" | "), expectedTitles.joinIntoString (" | "));
    EXPECT_EQ (shownIds, expectedIds);
}

TEST (VaivenStripMenu, ShoreAndCornerMenusHeadTheirSectionsAsThePresetMenuDoes)
{
    // The headings are the preset menu's: SPARKS stays SPARKS, CRUSH becomes CRUSHES.
    for (const bool padMode : { false, true })
    {
        Strip fixture (padMode);
        juce::StringArray titles;
        for (const auto& item : zelk::test::menuItems (fixture.strip.buildShoreMenu (2, {})))
            if (item.hasSubMenu && item.depth >= 1 && ! item.text.startsWith ("GLASS  ("))
                titles.add (item.text);
        SCOPED_TRACE (titles.joinIntoString (" | "));
        EXPECT_TRUE (titles.contains ("SPARKS"));
        EXPECT_TRUE (titles.contains ("CRUSHES"));
        EXPECT_TRUE (titles.contains ("HYPNOS"));
        // These are the endings a bare added S would leave, such as SPARKSS, CRUSHS or a word in
        // CH with only an S after it.
        for (const auto& title : titles)
            EXPECT_FALSE (title.endsWith ("SS") || title.endsWith ("SHS") || title.endsWith ("CHS")) << title;
    }

    // The factory submenu and its GLASS submenu, both skins, written to build/snapshots/.
    Strip fixture (true);
    const auto menu = fixture.strip.buildShoreMenu (2, {});
    for (int skin : { 0, 1 })
    {
        zelk::test::SkinScope scope (skin);
        zelk::tornavel::LookAndFeel look;
        look.installAsDefault();
        for (const auto& item : zelk::test::menuItems (menu))
            if (item.hasSubMenu && (item.text == "A FACTORY PRESET" || item.text.startsWith ("GLASS  (")))
            {
                const auto image = zelk::test::menuPicture (*item.subMenu);
                zelk::test::writeSnapshot (image, juce::String ("corner_menu_") + (item.depth == 0 ? "factory" : "glass")
                                                      + (skin == 0 ? "_zelk" : "_noche"));
                // The look of the picture is left to the eye; the test makes sure it isn't blank.
                EXPECT_TRUE (zelk::test::hasInk (image, image.getBounds()));
            }
    }
}

TEST (VaivenStripMenu, UserPresetsAreSortedByName)
{
    const auto folder = zelk::tornavel::presetsFolder();
    ASSERT_TRUE (folder.createDirectory());
    // Written out of order on purpose. A plain comparison of characters would put Bright before
    // apple and pad 10 before pad 9, so the expected order needs case left aside and numbers read
    // as numbers.
    for (auto name : { "pad 10", "Bright", "pad 9", "apple" })
        ASSERT_TRUE (folder.getChildFile (juce::String (name) + ".tornavel").replaceWithText ("<ZELK_TORNAVEL/>"));
    // This file has the wrong extension and the next entry is a folder with the right one. Neither
    // may show up in the list.
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("x"));
    ASSERT_TRUE (folder.getChildFile ("sub.tornavel").createDirectory());

    const auto files = VaivenStrip::userPresetFiles();
    juce::StringArray names;
    for (const auto& file : files)
        names.add (file.getFileNameWithoutExtension());
    EXPECT_EQ (names.joinIntoString ("/"), "apple/Bright/pad 9/pad 10");

    Strip fixture;
    const auto items = zelk::test::menuItems (fixture.strip.buildShoreMenu (4, files));
    juce::StringArray mine;
    bool header = false;
    for (const auto& item : items)
    {
        header = header || item.text == "MY PRESETS";
        // A file's id is 1000 plus its place in the list given to the menu. handleShoreMenuResult
        // turns it back with the same sum, so it must be handed the same list in the same order.
        if (item.id >= 1000)
            mine.add (juce::String (item.id) + " " + item.text);
    }
    EXPECT_TRUE (header);
    EXPECT_EQ (mine.joinIntoString ("/"), "1000 apple/1001 Bright/1002 pad 9/1003 pad 10");
    folder.deleteRecursively();
}

TEST (VaivenStripMenu, FactoryKnobsAndEmptyChoices)
{
    Strip fixture;
    auto& processor = fixture.processor;
    const int init = factoryRow ("INIT");
    ASSERT_GE (init, 0);

    // A factory choice copies the row into the shore, names the undo step and reports, in one go.
    // The step keeps the preset's own spelling, while the status line is in capitals.
    fixture.choose (2, 100 + init);
    ASSERT_TRUE (processor.storedShores()[2].has_value());
    EXPECT_EQ (processor.storedShores()[2]->name, "INIT");
    EXPECT_EQ (fixture.lastStep(), "SHORE C  INIT");
    EXPECT_EQ (fixture.statuses.joinIntoString ("/"), "SHORE C  |  INIT  |  UNDO TAKES IT BACK");

    const int glass = factoryRow ("The Black Glass");
    ASSERT_GE (glass, 0);
    fixture.choose (1, 100 + glass);
    const auto& row = zelk::tornavel::factoryPresets()[(size_t) glass];
    // The whole table is compared and not a sample, so a parameter added later is covered without
    // a change here.
    for (int i = 0; i < zelk::tornavel::kNumTableParams; ++i)
        ASSERT_FLOAT_EQ (processor.storedShores()[1]->values[(size_t) i], row.values[i]) << i;

    fixture.statuses.clear();
    fixture.choose (1, 2);
    EXPECT_FALSE (processor.storedShores()[1].has_value());
    EXPECT_EQ (fixture.lastStep(), "SHORE B  EMPTY");
    EXPECT_EQ (fixture.statuses.joinIntoString ("/"), "SHORE B  |  EMPTY  |  UNDO TAKES IT BACK");
    // Emptying a shore is a step of its own, so one undo brings back the preset with its name.
    processor.undoHistory().undo();
    EXPECT_EQ (processor.storedShores()[1]->name, "The Black Glass");

    // The knobs as they are: the preset name as the processor holds it, the plain values now.
    auto held = processor.currentHeld();
    held.presetName = "My Own Thing";
    processor.setHeld (held);
    // Moves a knob away from the preset, to show that the shore takes the values as they are now
    // and not those the name once stood for.
    fixture.set (idx::edge, 3000.0f);
    fixture.statuses.clear();
    fixture.choose (3, 1);
    ASSERT_TRUE (processor.storedShores()[3].has_value());
    EXPECT_EQ (processor.storedShores()[3]->name, "My Own Thing");
    // The value went into the parameter's 0 to 1 range and back, so it may come out a little off
    // 3000.
    EXPECT_NEAR (processor.storedShores()[3]->values[idx::edge], 3000.0f, 0.5f);
    EXPECT_NEAR (processor.storedShores()[3]->values[kFerry], 0.0f, 1e-6);
    EXPECT_EQ (fixture.lastStep(), "SHORE D  My Own Thing (THE KNOBS)");
    EXPECT_EQ (fixture.statuses.joinIntoString ("/"), "SHORE D  |  MY OWN THING  |  UNDO TAKES IT BACK");
}

TEST (VaivenStripMenu, ChoicesThatChangeNothingStillReport)
{
    Strip fixture;
    auto& processor = fixture.processor;
    fixture.choose (5, 100 + factoryRow ("INIT"));
    // A copy of the shores and a count of the undo steps, both taken after shore F holds INIT, to
    // compare with once the useless choices are through.
    const auto shoresBefore = processor.storedShores();
    const int transactionsBefore = processor.undoHistory().getUndoDescriptions().size();
    fixture.statuses.clear();

    struct Case { int shore; int result; const char* status; };
    // The report tells what the shore holds after the choice, not what was asked for, so F keeps
    // saying INIT. The cases are a row one past the table, a file index with no list, two ids
    // nothing uses, EMPTY on an empty shore, and shores on either side of B to H. The letter is
    // counted on from A, so shore 8 reads I.
    const Case cases[] = {
        { 5, 100 + (int) zelk::tornavel::factoryPresets().size(), "SHORE F  |  INIT  |  UNDO TAKES IT BACK" },
        { 5, 1000, "SHORE F  |  INIT  |  UNDO TAKES IT BACK" }, // no such file
        { 5, 3, "SHORE F  |  INIT  |  UNDO TAKES IT BACK" },
        { 5, 99, "SHORE F  |  INIT  |  UNDO TAKES IT BACK" },
        { 6, 2, "SHORE G  |  EMPTY  |  UNDO TAKES IT BACK" }, // EMPTY of an empty shore
        { 0, 100, "SHORE A  |  EMPTY  |  UNDO TAKES IT BACK" },
        { 8, 100, "SHORE I  |  EMPTY  |  UNDO TAKES IT BACK" },
    };
    for (const auto& c : cases)
    {
        fixture.choose (c.shore, c.result);
        EXPECT_EQ (fixture.statuses[fixture.statuses.size() - 1], c.status) << c.shore << " " << c.result;
    }
    fixture.choose (5, 0); // dismissed: not even a report
    // One report for each case and none for the dismissed menu, which a result of 0 stands for.
    EXPECT_EQ (fixture.statuses.size(), (int) std::size (cases));

    for (size_t s = 0; s < 8; ++s)
        EXPECT_EQ (processor.storedShores()[s].has_value(), shoresBefore[s].has_value()) << s;
    // An undo step that does nothing would cost the user a press of undo with no effect, so the
    // number of steps must not have grown.
    EXPECT_EQ (processor.undoHistory().getUndoDescriptions().size(), transactionsBefore);

    // Without a status callback it works and says nothing.
    fixture.strip.onStatus = nullptr;
    fixture.choose (5, 2);
    EXPECT_FALSE (processor.storedShores()[5].has_value());
}

TEST (VaivenStripMenu, UserPresetFiles)
{
    // createTempFile only makes up an unused name; the folder exists once createDirectory has run.
    const auto folder = juce::File::createTempFile ("shores");
    ASSERT_TRUE (folder.createDirectory());
    const auto& specs = zelk::tornavel::paramSpecs();

    // Writes one preset file and hands it back, so the list below can be built in place.
    auto write = [&] (const juce::String& name, const juce::String& text) {
        const auto file = folder.getChildFile (name + ".tornavel");
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    };
    // Takes the id from the table, so the files name the parameters just as the processor knows
    // them.
    auto param = [&] (int index, const juce::String& value) {
        return "<PARAM id=\"" + specs[(size_t) index].id + "\" value=\"" + value + "\"/>";
    };
    // The place in this list decides the menu result: Good is 1000, Broken Numbers 1001, Not Xml
    // 1002 and Other Plugin 1003. Good also carries an id that no parameter has, which must be
    // passed over without losing the rest. 1e999 is too large for a double and reads as infinity.
    const juce::Array<juce::File> files {
        write ("Good", "<ZELK_TORNAVEL>" + param (idx::edge, "2500") + param (kRoute, "3") + "<PARAM id=\"nothing\" value=\"1\"/></ZELK_TORNAVEL>"),
        write ("Broken Numbers", "<ZELK_TORNAVEL>" + param (idx::edgeStep0 + 6, "nan") + param (idx::edgeStep0 + 7, "inf") + param (idx::edgeStep0 + 8, "-inf")
                                     + param (idx::edgeStep0 + 9, "1e999") + "</ZELK_TORNAVEL>"),
        write ("Not Xml", "this is no preset"),
        write ("Other Plugin", "<SOMETHING_ELSE>" + param (idx::edgeStep0 + 6, "2500") + "</SOMETHING_ELSE>"),
    };

    Strip fixture;
    auto& processor = fixture.processor;
    fixture.choose (1, 1000, files);
    ASSERT_TRUE (processor.storedShores()[1].has_value());
    EXPECT_EQ (processor.storedShores()[1]->name, "Good");
    EXPECT_FLOAT_EQ (processor.storedShores()[1]->values[idx::edge], 2500.0f);
    EXPECT_FLOAT_EQ (processor.storedShores()[1]->values[kRoute], 3.0f);
    // Step 17 counted from 1, hence 16 past the first. The file says nothing of it, so it must
    // come from the defaults and not from the knobs or from what the shore held before.
    constexpr int edge17 = idx::edgeStep0 + 16;
    EXPECT_FLOAT_EQ (processor.storedShores()[1]->values[edge17], specs[edge17].defaultValue); // not in the file: default
    EXPECT_EQ (fixture.lastStep(), "SHORE B  Good");
    EXPECT_EQ (fixture.statuses.joinIntoString ("/"), "SHORE B  |  GOOD  |  UNDO TAKES IT BACK");

    // A file of numbers that are not numbers gives a shore with only finite values.
    fixture.choose (2, 1001, files);
    // Bad numbers don't make the whole file fail. The shore is stored, and the parameters that
    // could not be read fall back to their defaults.
    ASSERT_TRUE (processor.storedShores()[2].has_value());
    for (int i = 0; i < zelk::tornavel::kNumTableParams; ++i)
        ASSERT_TRUE (std::isfinite (processor.storedShores()[2]->values[(size_t) i])) << i;
    for (int i : { 20, 21, 22, 23 })
        EXPECT_FLOAT_EQ (processor.storedShores()[2]->values[(size_t) i], specs[(size_t) i].defaultValue) << i;

    // Files that are not presets of this plug-in change nothing; the report names the old shore.
    for (int result : { 1002, 1003 })
    {
        // Cleared on each round, so the joined text is the report of this one choice.
        fixture.statuses.clear();
        fixture.choose (1, result, files);
        EXPECT_EQ (processor.storedShores()[1]->name, "Good");
        EXPECT_EQ (fixture.statuses.joinIntoString ("/"), "SHORE B  |  GOOD  |  UNDO TAKES IT BACK");
    }
    folder.deleteRecursively();
}

TEST (VaivenStripMenu, AChoiceLandsOnAStateTheHostLoadedOnItsThread)
{
    juce::MemoryBlock state;
    {
        // The source lives only in this block. What reaches the second processor is the saved
        // bytes alone, as when a host opens a song.
        Strip source;
        source.choose (1, 100 + factoryRow ("The Black Glass"));
        source.processor.getStateInformation (state);
    }

    Strip fixture;
    // The load runs on another thread, but join() waits for it to end, so there is no race in the
    // test. What is still open is work left for the message thread, which hasn't had its turn.
    std::thread host ([&] { fixture.processor.setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();

    // Before the message loop has run, a choice still keeps the loaded shore B.
    fixture.choose (2, 100 + factoryRow ("INIT"));
    // Had the choice been built on the shores from before the load, B would be empty here and the
    // loaded song would have lost it.
    ASSERT_TRUE (fixture.processor.storedShores()[1].has_value());
    EXPECT_EQ (fixture.processor.storedShores()[1]->name, "The Black Glass");
    ASSERT_TRUE (fixture.processor.storedShores()[2].has_value());
    EXPECT_EQ (fixture.processor.storedShores()[2]->name, "INIT");
}

TEST (VaivenStrip, ATickRepaintsOnlyWhenWhatItShowsMoved)
{
    Strip s;
    auto& repaints = zelk::test::logRepaints (s.strip);
    // Empties the log, ticks once, and tells whether that tick asked for a repaint. Whatever a
    // change repainted by itself before the tick is not counted.
    auto tickRepaints = [&] {
        repaints.clear();
        s.strip.tick();
        return ! repaints.isEmpty();
    };
    (void) tickRepaints(); // the first tick learns what is shown
    EXPECT_FALSE (tickRepaints());

    // Each road to the picture repaints once; the tick after it has nothing new to show.
    const std::vector<std::pair<const char*, std::function<void()>>> roads {
        { "VAIVEN on", [&] { s.set (kOn, 1.0f); } },
        { "the knob's ferry", [&] { s.set (kFerry, 0.7f); } },
        { "the heard ferry", [&] { s.processor.heard().setFerry (0.25f); } },
        { "the route", [&] { s.set (kRoute, 4.0f); } },
        { "a shore taken", [&] { s.choose (3, 100 + factoryRow ("INIT")); } },
        { "a shore taken under another name", [&] { s.choose (3, 100 + factoryRow ("The Black Glass")); } },
        { "a shore emptied", [&] { s.choose (3, 2); } },
        { "PAD mode", [&] { s.set (kPad, 1.0f); } },
        { "PAD X", [&] { s.set (kPadX, 0.2f); } },
        { "PAD Y", [&] { s.set (kPadY, 0.8f); } },
        { "the heard puck", [&] { s.processor.heard().setPuck (1, 0.9f); } },
        { "the tide", [&] { s.set (kTideOn, 1.0f); } },
        { "the tide's shape", [&] { s.set (kTideShape, 2.0f); } },
        { "the skin", [&] { zelk::tornavel::currentSkin = 1 - zelk::tornavel::currentSkin; } },
    };
    // The last road writes the global skin directly, so the loop runs inside a scope made for the
    // skin in use now.
    zelk::test::SkinScope keepSkin (zelk::tornavel::currentSkin);
    // The roads run in order on the same strip, and the order counts. VAIVEN goes on first, since
    // the heard ferry isn't drawn without it, and PAD mode comes before the roads that move a
    // puck.
    for (const auto& [name, change] : roads)
    {
        change();
        EXPECT_TRUE (tickRepaints()) << name;
        // The second tick must be quiet: a strip that forgot to note what it last showed would
        // repaint on every tick for good.
        EXPECT_FALSE (tickRepaints()) << name;
    }

    // While VAIVEN is off the heard ferry and puck are not drawn, so they repaint nothing.
    s.set (kOn, 0.0f);
    (void) tickRepaints();
    // The tick before this has taken in the switch to off, so a repaint now could come only from
    // these two values.
    s.processor.heard().setFerry (0.75f);
    s.processor.heard().setPuck (0, 0.1f);
    EXPECT_FALSE (tickRepaints());
}

TEST (VaivenStrip, SnapshotsShowTheShoresTheFerryAndThePuckWhereTheyAre)
{
    // Both skins at twice the size, written to build/snapshots/ to be looked at.
    constexpr float scale = 2.0f;
    // The picture is drawn at twice the size, so a point in strip coordinates is scaled before its
    // pixel is read.
    auto pixelAt = [] (const juce::Image& image, juce::Point<float> at) {
        return image.getPixelAt (juce::roundToInt (at.x * scale), juce::roundToInt (at.y * scale));
    };
    for (int skin : { 0, 1 })
    {
        SCOPED_TRACE (skin);
        zelk::test::SkinScope scope (skin);
        zelk::tornavel::LookAndFeel look;
        look.installAsDefault();
        // Read after the skin has been set, so the colours expected below belong to the skin being
        // drawn.
        const auto& palette = zelk::tornavel::currentPalette();
        const auto well = palette[zelk::tornavel::Palette::well];
        const auto cool = palette[zelk::tornavel::Palette::cool];
        const auto dim = palette[zelk::tornavel::Palette::dim];
        const auto picture = [&] (Strip& strip, const char* what) {
            const auto image = zelk::test::render (strip.strip, scale);
            zelk::test::writeSnapshot (image, juce::String ("vaiven_strip_") + what + (skin == 0 ? "_zelk" : "_noche"));
            return image;
        };

        Strip line;
        line.set (kOn, 1.0f);
        line.set (kRoute, 3.0f); // five shores on the route
        line.set (kFerry, 0.6f);
        // The heard ferry is put away from the knob's 0.6, so the dot checked below can't be
        // mistaken for the knob's own mark.
        line.processor.heard().setFerry (0.4f);
        line.choose (1, 100 + factoryRow ("The Black Glass"));
        line.choose (2, 100 + factoryRow ("INIT"));
        auto held = line.processor.currentHeld();
        held.presetName = "A Long Preset Name For The Box";
        line.processor.setHeld (held);
        // Shore G takes the knobs with a long name, which tries the text in a narrow box. The
        // route of five ends at E, so G also serves as the stored shore beyond it.
        line.choose (6, 1);
        const auto lineImage = picture (line, "line");

        // Stored shores on the route (A, B, C) are tinted; an empty one (D) and a stored one
        // beyond the route (G) are bare wells. The point lies left of every letter and name.
        const auto geo = line.strip.geometry();
        // 3 px in from the box's left edge and at y = 26, near the foot of a box 30 px high.
        auto boxPoint = [&] (int shore) { return juce::Point<float> (geo.box (shore).getX() + 3.0f, 26.0f); };
        for (int shore : { 0, 1, 2 })
            EXPECT_NE (pixelAt (lineImage, boxPoint (shore)), well) << shore;
        EXPECT_EQ (pixelAt (lineImage, boxPoint (1)), pixelAt (lineImage, boxPoint (0)));
        for (int shore : { 3, 6 })
            EXPECT_EQ (pixelAt (lineImage, boxPoint (shore)), well) << shore;
        // The heard ferry's dot at 0.4 of the route, in the cool colour.
        EXPECT_EQ (pixelAt (lineImage, { geo.slot / 2.0f + 0.4f * geo.span, 43.0f }), cool);

        Strip pad (true);
        // VAIVEN on, the tide's path shown or not, the knobs' puck and the heard one.
        const auto placePad = [&pad] (bool tide, juce::Point<float> knobs, juce::Point<float> heard) {
            pad.set (kOn, 1.0f);
            pad.set (kTideOn, tide ? 1.0f : 0.0f);
            pad.set (kPadX, knobs.x);
            pad.set (kPadY, knobs.y);
            pad.processor.heard().setPuck (0, heard.x);
            pad.processor.heard().setPuck (1, heard.y);
        };
        // The knobs stay in the middle and the heard puck goes elsewhere, to about (42.6, 49) in
        // the strip, so the two marks don't cover each other.
        placePad (true, { 0.5f, 0.5f }, { 0.3f, 0.7f });
        pad.set (kTideShape, 0.0f);
        pad.choose (1, 100 + factoryRow ("The Black Glass"));
        pad.choose (3, 100 + factoryRow ("INIT"));
        const auto padImage = picture (pad, "pad");

        // The heard puck in the cool colour where PAD X and PAD Y put it; the corner rows of
        // stored shores (W, X, Z) carry their weight's bar, the empty Y none.
        const auto padGeo = pad.strip.geometry();
        EXPECT_EQ (pixelAt (padImage, padGeo.travelPoint (0.3f, 0.7f)), cool);
        // The rows start at x = 160, so 163 is 3 px inside, where a bar that grows from the left
        // shows even for a small weight.
        auto rowPoint = [&] (int corner) { return juce::Point<float> (163.0f, padGeo.cornerRow (corner).getCentreY()); };
        for (int corner : { 0, 1, 3 })
            EXPECT_NE (pixelAt (padImage, rowPoint (corner)), well) << corner;
        EXPECT_EQ (pixelAt (padImage, rowPoint (2)), well);

        // The shores stay stored and the heard puck stays where it was. What changes is that the
        // crossing is off, so the picture must go back to the knobs' position at 0.5, 0.5.
        pad.set (kOn, 0.0f);
        pad.set (kTideShape, 3.0f);
        const auto offImage = picture (pad, "pad_off");
        // Off: the puck is the knobs' own, dim, and no row carries a bar.
        EXPECT_EQ (pixelAt (offImage, padGeo.travelPoint (0.5f, 0.5f)), dim);
        for (int corner : { 0, 1, 2, 3 })
            EXPECT_EQ (pixelAt (offImage, rowPoint (corner)), well) << corner;

        // The puck and the knobs' ring in opposite corners: inside the square, off the letters.
        placePad (false, { 0.0f, 0.0f }, { 1.0f, 1.0f });
        const auto cornerImage = picture (pad, "pad_corners");
        // The far corner of the travel is at (124.5, 23.5), short of the square's own corner, so
        // the puck shows there in full.
        EXPECT_EQ (pixelAt (cornerImage, padGeo.travelPoint (1.0f, 1.0f)), cool);
    }
}
} // namespace
