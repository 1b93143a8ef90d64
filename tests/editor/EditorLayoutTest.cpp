// The layout tables against the numbers of the window's design, in both VAIVEN modes.
#include "editor/EditorLayout.h"

#include "GeometryPrinters.h"

#include <gtest/gtest.h>

namespace
{
using namespace zelk::tornavel::editor;
using C = Control;
using R = juce::Rectangle<int>;

// Holds the editor's layout tables to two kinds of expectation. Literal rectangles pin the zones,
// the docks and most fixed controls, while computed rules cover the top row, which moves with the
// title's width, and the module knobs, which are found through the control catalogue so that a
// section may gain or lose knobs. The tests get a layout from layoutControls, given a title width
// and the PAD flag, and compare its bounds and shown flags. They keep no state between them and
// can run in any order.
struct Expected
{
    Control control;
    R bounds;
};

// Written out from the design, independently of the tables they check.
// Written out from the design, independently of the tables they check. The modules' knobs stand
// by their zone's pattern, pinned as such below.
const Expected bothModes[] = {
    { C::wheel, { 36, 96, 576, 262 } },       { C::rateBox, { 38, 374, 92, 24 } },
    { C::directionBox, { 38, 404, 92, 24 } }, { C::frenoButton, { 514, 372, 96, 28 } },
    { C::knifeButton, { 468, 68, 70, 22 } },  { C::glassButton, { 540, 68, 70, 22 } },
    { C::stoneBox, { 514, 404, 96, 24 } },
    { C::followButton, { 650, 97, 70, 24 } }, { C::fineModeBox, { 728, 179, 80, 24 } },
    { C::restartBox, { 728, 343, 80, 24 } },  { C::sparksButton, { 650, 425, 70, 24 } },
    { C::strikeButton, { 38, 512, 70, 24 } }, { C::strikeShapeBox, { 116, 512, 84, 24 } },
    { C::tempoKnob, { 44, 662, 36, 36 } },
    { C::mixKnob, { 240, 516, 58, 58 } },     { C::mixLockButton, { 242, 654, 58, 22 } },
    { C::coarseFader, { 316, 512, 30, 160 } },{ C::fineFader, { 366, 512, 30, 160 } },
    { C::pressKnob, { 430, 608, 40, 40 } },   { C::outKnob, { 542, 608, 40, 40 } },
    { C::vaivenButton, { 650, 512, 84, 24 } },{ C::vaivenPadButton, { 846, 512, 48, 24 } },
    { C::vaivenKeepButton, { 910, 512, 52, 24 } },
    { C::lfoButton1, { 38, 762, 58, 24 } },   { C::lfoWaveBox2, { 414, 762, 92, 24 } },
    { C::lfoRateBox3, { 824, 762, 76, 24 } }, { C::lfoTargetBox3, { 662, 794, 156, 24 } },
    { C::lfoScope2, { 512, 794, 76, 24 } },   { C::lfoDepthKnob3, { 910, 764, 42, 42 } },
    { C::randomKey, { 768, 16, 26, 26 } },    { C::midiKey, { 924, 16, 26, 26 } },
    { C::padKey, { 898, 16, 26, 26 } },       { C::skinButton, { 951, 16, 26, 26 } },
};

// Checked only with the PAD flag off. Two of these controls, routeBox and ferryKnob, are hidden in
// PAD; the other five show in both modes but move, so each has a second rectangle in padMode.
const Expected lineMode[] = {
    { C::routeBox, { 742, 512, 96, 24 } },     { C::vaivenStrip, { 650, 546, 312, 52 } },
    { C::ferryKnob, { 654, 610, 40, 40 } },    { C::crossingBox, { 710, 618, 86, 24 } },
    { C::tideButton, { 808, 618, 56, 24 } },   { C::tideRateBox, { 870, 618, 92, 24 } },
    { C::tideShapeBox, { 870, 648, 92, 24 } },
};

// The strip is 132 high here against 52 in LINE. Its rectangle runs from x 650 to 962 and y 544 to
// 676, so padYKnob, crossingBox and the tide controls lie over part of it by design. A general
// test that no two controls overlap would therefore fail in this mode.
const Expected padMode[] = {
    { C::vaivenStrip, { 650, 544, 312, 132 } }, { C::padXKnob, { 650, 678, 132, 18 } },
    { C::padYKnob, { 784, 544, 18, 132 } },     { C::crossingBox, { 810, 632, 70, 22 } },
    { C::tideButton, { 886, 632, 76, 22 } },    { C::tideRateBox, { 810, 658, 74, 22 } },
    { C::tideShapeBox, { 888, 658, 74, 22 } },
};

// A module's knobs: those bound to its zone's own section, in catalogue order.
std::vector<Control> knobsOfModule (int zone)
{
    std::vector<Control> knobs;
    // Only the zone's first run of parameters counts as its own section. A knob bound to a later
    // run is left out here, and so out of the pattern tests below.
    for (const auto& row : controlCatalogue())
        if (row.kind == Kind::knob && moduleZones()[(size_t) zone].holds[0].holds (row.parameter))
            knobs.push_back (row.control);
    return knobs;
}
} // namespace

TEST (EditorLayout, ModuleZones)
{
    // Indexed by zone number, so a new zone needs its rectangle at its own index. The right column
    // steps by 82 for a height of 76, leaving gaps of 6: 64, 146, 228, 310, 392. Its last zone
    // ends at 392 + 76 = 468, level with the bottom of the first zone, 64 + 404.
    const R expected[] = { { 24, 64, 600, 404 }, { 636, 64, 340, 76 },  { 636, 146, 340, 76 }, { 636, 228, 340, 76 },
                           { 636, 310, 340, 76 }, { 636, 392, 340, 76 }, { 24, 476, 190, 244 }, { 222, 476, 402, 244 },
                           { 636, 476, 340, 244 }, { 24, 728, 952, 112 } };
    for (int z = 0; z < kNumModuleZones; ++z)
        EXPECT_EQ (zoneBounds (z), expected[z]) << moduleZones()[(size_t) z].title;
    // The number in a title is one above the zone's index. The accented letter is spelled as its
    // two UTF-8 bytes, and the N after it cannot be taken into the hex escape because it is no hex
    // digit.
    EXPECT_EQ (utf8 (moduleZones()[8].title), juce::String (juce::CharPointer_UTF8 ("09  VAIV\xc3\x89N")));
}

TEST (EditorLayout, ControlsStandWhereTheDesignPutsThemInBothModes)
{
    for (bool pad : { false, true })
    {
        SCOPED_TRACE (pad ? "PAD" : "LINE");
        const auto layout = layoutControls (180, pad);
        EXPECT_EQ (layout.padMode, pad);
        for (const auto& e : bothModes)
        {
            EXPECT_EQ (layout[e.control], e.bounds) << rowOf (e.control).member;
            EXPECT_TRUE (layout.isShown (e.control)) << rowOf (e.control).member;
        }
        // Only the running mode's own table applies, since the controls named in both tables have
        // different rectangles in each.
        for (const auto& e : (pad ? padMode : lineMode))
        {
            EXPECT_EQ (layout[e.control], e.bounds) << rowOf (e.control).member;
            EXPECT_TRUE (layout.isShown (e.control)) << rowOf (e.control).member;
        }
        EXPECT_EQ (layout.isShown (C::routeBox), ! pad);
        EXPECT_EQ (layout.isShown (C::ferryKnob), ! pad);
        EXPECT_EQ (layout.isShown (C::padXKnob), pad);
        EXPECT_EQ (layout.isShown (C::padYKnob), pad);
        // Hiding a control does not empty its rectangle here, so code that needs to know whether a
        // control is on the surface has to ask isShown and not look at the bounds.
        EXPECT_EQ (layout[C::routeBox], R (742, 512, 96, 24)) << "the route box keeps its place while hidden";
    }
}

TEST (EditorLayout, TopRowFollowsTheTitleWidth)
{
    // Two widths, so that a position written as a constant cannot pass. With 150 the name spot
    // ends at 178, the preset button spans 238 to 438, and save, sound and sequence start at 472,
    // 524 and 582. With 231 each of these lies 81 further right.
    for (int t : { 150, 231 })
    {
        const auto layout = layoutControls (t, false);
        EXPECT_EQ (layout[C::nameSpot], R (20, 12, t + 8, 32));
        EXPECT_EQ (layout[C::prevPresetButton], R (t + 38, 16, 24, 26));
        EXPECT_EQ (layout[C::presetButton], R (t + 38 + 24 + 26, 14, 200, 30));
        const int presetRight = t + 38 + 24 + 26 + 200;
        EXPECT_EQ (layout[C::nextPresetButton], R (presetRight + 2, 16, 24, 26));
        EXPECT_EQ (layout[C::saveButton], R (presetRight + 2 + 24 + 8, 17, 46, 24));
        EXPECT_EQ (layout[C::soundButton], R (presetRight + 34 + 46 + 6, 17, 54, 24));
        EXPECT_EQ (layout[C::sequenceButton], R (presetRight + 34 + 46 + 6 + 54 + 4, 17, 38, 24));
    }
}

TEST (EditorLayout, SmallModulesFollowTheirZonePattern)
{
    // On key, then the choice box where the module has one, then its knobs sharing the rest of the
    // zone (up to 14 short of its right edge) in equal cells, each knob centred in its own: from
    // x + 182 right of a box, from x + 92 without one. However many knobs the section holds.
    struct Module { int zone; Control on, box; };
    // C::count marks a module without a choice box. The glass and strike zones are absent because
    // their knobs stand at a fixed pitch, which the next test checks.
    const Module modules[] = { { followZone, C::followButton, C::count }, { fineZone, C::fineButton, C::fineModeBox },
                               { voiceZone, C::voiceButton, C::voiceKindBox }, { pedalZone, C::pedalButton, C::restartBox },
                               { sparksZone, C::sparksButton, C::count } };
    for (bool pad : { false, true })
    {
        const auto layout = layoutControls (200, pad);
        for (const auto& m : modules)
        {
            SCOPED_TRACE (moduleZones()[(size_t) m.zone].title);
            const auto z = zoneBounds (m.zone);
            EXPECT_EQ (layout[m.on], R (z.getX() + 14, z.getY() + 33, 70, 24));
            if (m.box != C::count)
            {
                EXPECT_EQ (layout[m.box], R (z.getX() + 92, z.getY() + 33, 80, 24));
            }
            const auto knobs = knobsOfModule (m.zone);
            // Stops the test before the knob count is used as a divisor below.
            ASSERT_FALSE (knobs.empty());
            const int left = m.box != C::count ? 182 : 92;
            // A zone 340 wide with a box leaves 340 - 182 - 14 = 144 for knobs: three get cells of
            // 48, each 34 wide knob set in by 7. Without a box 234 remain, so four knobs get cells
            // of 58 and the odd 2 pixels stay unused at the right. Both divisions drop their
            // remainders, and the layout has to round the same way.
            const int n = (int) knobs.size(), cell = (z.getWidth() - left - 14) / n;
            for (int k = 0; k < n; ++k)
                EXPECT_EQ (layout[knobs[(size_t) k]], R (z.getX() + left + cell * k + (cell - 34) / 2, z.getY() + 27, 34, 34))
                    << rowOf (knobs[(size_t) k]).member;
        }
    }
}

TEST (EditorLayout, FixedPitchKnobRowsStartWhereTheDesignPutsThem)
{
    // THE GLASS's knobs under the wheel and STRIKE's under its keys: the first knob's place, the
    // pitch and the size; every knob of the section follows on the same row.
    struct Row { int zone; int firstX, y, pitch, size; };
    // The glass knobs start at 146, 200, 254 and so on with 8 between them; the strike knobs start
    // at 40, 99, 158 with 19 between them.
    const Row rows[] = { { glassZone, 146, 370, 54, 46 }, { strikeZone, 40, 550, 59, 40 } };
    for (bool pad : { false, true })
    {
        const auto layout = layoutControls (200, pad);
        for (const auto& row : rows)
        {
            const auto knobs = knobsOfModule (row.zone);
            ASSERT_FALSE (knobs.empty());
            for (int k = 0; k < (int) knobs.size(); ++k)
                EXPECT_EQ (layout[knobs[(size_t) k]], R (row.firstX + row.pitch * k, row.y, row.size, row.size))
                    << rowOf (knobs[(size_t) k]).member;
        }
    }
}

TEST (EditorLayout, ModuleKnobsStandInOneRowEvenlySpacedInsideTheirZone)
{
    // Whatever a section holds, its knobs keep one row: same top and size, left to right in the
    // catalogue's order at one pitch, none over another control, all inside the module's zone.
    for (bool pad : { false, true })
    {
        const auto layout = layoutControls (200, pad);
        for (int zone : { glassZone, followZone, fineZone, voiceZone, pedalZone, sparksZone, strikeZone })
        {
            SCOPED_TRACE (moduleZones()[(size_t) zone].title);
            const auto knobs = knobsOfModule (zone);
            // The pitch is measured between the first two knobs, so a section with fewer than two
            // has to stop here before knobs[1] is read.
            ASSERT_GE (knobs.size(), 2u);
            const auto first = layout[knobs[0]];
            const int pitch = layout[knobs[1]].getX() - first.getX();
            // A pitch equal to the width is allowed: the knobs then touch without sharing a pixel.
            EXPECT_GE (pitch, first.getWidth()) << "knobs overlap";
            for (int k = 0; k < (int) knobs.size(); ++k)
            {
                const auto control = knobs[(size_t) k];
                const auto r = layout[control];
                EXPECT_TRUE (layout.isShown (control)) << rowOf (control).member;
                EXPECT_EQ (r, R (first.getX() + pitch * k, first.getY(), first.getWidth(), first.getHeight())) << rowOf (control).member;
                EXPECT_EQ (r.getWidth(), r.getHeight()) << rowOf (control).member;
                EXPECT_TRUE (zoneBounds (zone).contains (r)) << rowOf (control).member;
                for (int other = 0; other < kNumControls; ++other)
                {
                    // The knob itself is skipped because it would intersect its own rectangle.
                    // Hidden controls are skipped because they can keep bounds from the other
                    // mode, which would count as false overlaps.
                    if (other != index (control) && layout.shown[(size_t) other])
                    {
                        EXPECT_FALSE (layout.bounds[(size_t) other].intersects (r))
                            << rowOf (control).member << " under " << controlCatalogue()[(size_t) other].member;
                    }
                }
            }
        }
    }
}

TEST (EditorLayout, EveryControlBelowTheHeaderSitsInsideAZone)
{
    for (bool pad : { false, true })
    {
        const auto layout = layoutControls (200, pad);
        // The order of the Control values carries meaning: those before wheel belong to the
        // header, and wheel and those after it must lie in a zone. A new control has to be added
        // on the right side of that line.
        for (int i = index (C::wheel); i < kNumControls; ++i)
        {
            if (! layout.shown[(size_t) i])
                continue;
            const auto r = layout.bounds[(size_t) i];
            bool inside = false;
            for (int z = 0; z < kNumModuleZones; ++z)
                inside = inside || zoneBounds (z).contains (r);
            EXPECT_TRUE (inside) << controlCatalogue()[(size_t) i].member << (pad ? " PAD" : " LINE");
        }
        // Hidden header controls are checked as well. The comparison is strict, so each must end
        // above 64, the top of the first zone.
        for (int i = 0; i < index (C::wheel); ++i)
            EXPECT_LT (layout.bounds[(size_t) i].getBottom(), zoneBounds (0).getY()) << controlCatalogue()[(size_t) i].member;
    }
}

TEST (EditorLayout, DocksGrowUpwardsWithTheirRowsOfChips)
{
    // Each step is worth 30 pixels, taken from the top: no chips give a height of 116, seven give
    // 146 and eleven give 176, while the top goes from 724 to 694 to 664.
    EXPECT_EQ (dockBounds (11), R (24, 664, 600, 176));
    EXPECT_EQ (dockBounds (7), R (24, 694, 600, 146));
    EXPECT_EQ (dockBounds (0), R (24, 724, 600, 116));
    // 840 is also where the lowest zone ends, 728 + 112, so a dock with more chips covers more of
    // the surface above it and never reaches below the modules.
    for (int n : { 1, 7, 8, 14, 15, 30 })
        EXPECT_EQ (dockBounds (n).getBottom(), 840) << n;
    EXPECT_EQ (historyPanelBounds(), R (656, 64, 320, 400));
    EXPECT_EQ (padPanelBounds(), R (150, 540, 700, 300));
}

TEST (EditorLayout, EachControlStandsInTheZoneThatHoldsItsParameter)
{
    // What a zone's RESET puts back is its table row; the row and the surface must agree.
    std::array<int, zelk::tornavel::kNumTableParams> standsFor {};
    for (bool pad : { false, true })
    {
        const auto layout = layoutControls (200, pad);
        for (const auto& row : controlCatalogue())
        {
            // A control without a parameter of its own stands for its MIDI target instead. One
            // that has neither, or whose number lies beyond the table, is passed over.
            const int p = row.parameter >= 0 ? row.parameter : row.midiTarget;
            if (p < 0 || p >= zelk::tornavel::kNumTableParams)
                continue;
            // Counted before the shown check and once in each mode, so a visible or hidden control
            // adds two. Only whether the count is above zero matters later.
            ++standsFor[(size_t) p];
            const int zone = zoneHolding (p);
            ASSERT_GE (zone, 0) << row.member << " stands for " << p << ", which no zone holds";
            const auto r = layout.bounds[(size_t) index (row.control)];
            if (layout.shown[(size_t) index (row.control)])
            {
                // Stricter than the test above in one way, since the zone must be the one holding
                // the parameter and not just any zone. It asks only for the control's centre.
                EXPECT_TRUE (zoneBounds (zone).contains (r.getCentre())) << row.member << (pad ? " PAD" : " LINE");
            }
        }
    }
    // Every parameter a zone holds has a control, and one zone holds it.
    for (int p = 0; p < zelk::tornavel::kNumTableParams; ++p)
    {
        // Counts matching runs, not zones, so a parameter listed twice within one zone fails the
        // check for at most one holder just as one listed in two zones does.
        int holders = 0;
        for (const auto& zone : moduleZones())
            for (const auto& run : zone.holds)
                holders += run.holds (p) ? 1 : 0;
        EXPECT_LE (holders, 1) << p;
        // Works in both directions: a parameter that a zone would reset but no control stands for
        // fails, and so does one with a control and no zone.
        EXPECT_EQ (holders == 1, standsFor[(size_t) p] > 0) << p;
    }
}
