// The control catalogue as data: counts, the parameters it binds, the MIDI targets and the
// engine's words. The editor's own tests check that the built window follows it.
#include "editor/ControlCatalogue.h"
#include "model/ParamTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
using namespace zelk::tornavel::editor;
namespace idx = zelk::tornavel::idx;

// Returns 0 for a kind that no row has. The count is an int so that sums of it compare with the
// int tallies below without a signed/unsigned mismatch.
int countKind (Kind kind)
{
    int n = 0;
    for (const auto& row : controlCatalogue())
        n += row.kind == kind ? 1 : 0;
    return n;
}
} // namespace

TEST (ControlCatalogue, RowsFollowTheControlOrder)
{
    // A set shows duplicates by itself: insert returns false in its second field when the name is
    // already there.
    std::set<std::string> members;
    for (int i = 0; i < kNumControls; ++i)
    {
        const auto& row = controlCatalogue()[(size_t) i];
        // Position and control number must agree, because code that indexes the catalogue with
        // index (control), as the LFO checks below do, would otherwise read another control's row.
        EXPECT_EQ (index (row.control), i) << row.member;
        EXPECT_TRUE (members.insert (row.member).second) << "member named twice: " << row.member;
    }
}

TEST (ControlCatalogue, HasTheCountsOfTheWindow)
{
    // Outside the step lanes' section every number row has a knob or a fader, every switch a
    // toggle, every choice but the engine a box, and the engine one key per item; the two
    // faders (COARSE, FINE) are the window's design.
    const auto& steps = zelk::tornavel::kTableSections[zelk::tornavel::section::steps];
    // Indexed directly by a spec's kind, so the kinds must stay within 0 to 3; a fifth kind needs
    // a larger array.
    int rowsOfKind[4] = {};
    for (int i = 0; i < zelk::tornavel::kNumTableParams; ++i)
        if (i < steps.first || i > steps.last)
            ++rowsOfKind[zelk::tornavel::paramSpecs()[(size_t) i].kind];

    // Only the sum is tied to the table: a number may move from knob to fader without upsetting
    // this line, and the next one then fixes the split.
    EXPECT_EQ (countKind (Kind::knob) + countKind (Kind::fader), rowsOfKind[zelk::tornavel::kindFloat] + rowsOfKind[zelk::tornavel::kindInt]);
    EXPECT_EQ (countKind (Kind::fader), 2);
    EXPECT_EQ (countKind (Kind::toggle), rowsOfKind[zelk::tornavel::kindBool]);
    EXPECT_EQ (countKind (Kind::comboBox), rowsOfKind[zelk::tornavel::kindChoice] - 1) << "the engine has its keys";
    EXPECT_EQ (countKind (Kind::engineKey), zelk::tornavel::paramSpecs()[(size_t) idx::engine].choices.size());
    // These six kinds are counted together, so changing a key from one of them to another keeps
    // the 16; adding or dropping a key does not.
    EXPECT_EQ (countKind (Kind::spot) + countKind (Kind::textKey) + countKind (Kind::learnableKey) + countKind (Kind::iconKey)
                   + countKind (Kind::learnableIcon) + countKind (Kind::skinKey),
               16) << "15 header keys and the name spot, and the VAIVEN KEEP key";
}

TEST (ControlCatalogue, BoundControlsEngineKeysAndStepLanesCoverEveryParameterOnce)
{
    // Parameter index to the number of places that edit it. Operator [] starts a missing entry at
    // 0.
    std::map<int, int> uses;
    for (const auto& row : controlCatalogue())
    {
        const bool bound = row.kind == Kind::knob || row.kind == Kind::fader || row.kind == Kind::toggle
                           || row.kind == Kind::comboBox;
        // Checked in both directions: a control of these four kinds needs a parameter, and a row
        // of another kind must hold a negative one. Engine keys therefore bind nothing here,
        // although their MIDI target is the engine.
        EXPECT_EQ (bound, row.parameter >= 0) << row.member;
        if (bound)
            ++uses[row.parameter];
    }
    // Added once by hand, since the loop above skipped both key rows.
    ++uses[idx::engine]; // the KNIFE and GLASS keys together set the engine
    // Relies on the lengths and steps lying in one unbroken run of indices that ends just before
    // followOn.
    for (int i = idx::edgeLength; i < idx::followOn; ++i)
        ++uses[i]; // the step lane view edits the four lengths and every step

    for (int i = 0; i < zelk::tornavel::kNumTableParams; ++i)
        EXPECT_EQ (uses[i], 1) << "parameter " << i << " " << zelk::tornavel::paramSpecs()[(size_t) i].id;
    // The loop above has read, and so created, an entry for each table index. A larger size here
    // means that a row binds an index outside the table.
    EXPECT_EQ ((int) uses.size(), zelk::tornavel::kNumTableParams);
}

TEST (ControlCatalogue, KindsMatchTheParametersTheyBind)
{
    using zelk::tornavel::paramSpecs;
    for (const auto& row : controlCatalogue())
    {
        // A negative parameter means unbound and must be skipped before it is used as an index
        // below.
        if (row.parameter < 0)
            continue;
        const auto& spec = paramSpecs()[(size_t) row.parameter];
        if (row.kind == Kind::comboBox)
        {
            EXPECT_EQ (spec.kind, zelk::tornavel::kindChoice) << row.member;
        }
        else if (row.kind == Kind::toggle)
        {
            EXPECT_EQ (spec.kind, zelk::tornavel::kindBool) << row.member;
        }
        else if (row.kind == Kind::knob || row.kind == Kind::fader)
        {
            EXPECT_TRUE (spec.kind == zelk::tornavel::kindFloat || spec.kind == zelk::tornavel::kindInt) << row.member;
        }
    }
}

TEST (ControlCatalogue, TextsLooksAndTargets)
{
    for (const auto& row : controlCatalogue())
    {
        if (row.kind != Kind::view)
        {
            EXPECT_FALSE (utf8 (row.tooltip).isEmpty()) << row.member;
        }
        if (row.kind == Kind::toggle)
        {
            EXPECT_FALSE (juce::String (row.text).isEmpty()) << "every toggle is built with its own text: " << row.member;
        }
        if (row.kind == Kind::toggle)
        {
            using zelk::tornavel::ui::KeyStyle;
            const auto style = row.look.style;
            EXPECT_TRUE (style == KeyStyle::roll || style == KeyStyle::light || style == KeyStyle::pill) << row.member;
        }
    }

    // A target is a parameter index, as for the engine keys, or one of these numbers for keys
    // without a parameter. The editor hands the same number to its MIDI menu on a right-click.
    EXPECT_EQ (rowOf (Control::randomKey).midiTarget, 100000);
    EXPECT_EQ (rowOf (Control::nextPresetButton).midiTarget, 100001);
    EXPECT_EQ (rowOf (Control::prevPresetButton).midiTarget, 100002);
    EXPECT_EQ (rowOf (Control::knifeButton).midiTarget, idx::engine);
    EXPECT_EQ (rowOf (Control::glassButton).midiTarget, idx::engine);
    // -1 means no MIDI target: a right-click on such a key counts as an ordinary gesture.
    for (auto c : { Control::undoKey, Control::redoKey, Control::historyKey, Control::resetKey, Control::padKey,
                    Control::midiKey, Control::saveButton, Control::vaivenKeepButton })
        EXPECT_EQ (rowOf (c).midiTarget, -1) << rowOf (c).member;

    const std::pair<Control, int> glyphs[] = { { Control::randomKey, 0 }, { Control::undoKey, 1 }, { Control::redoKey, 2 },
                                               { Control::historyKey, 3 }, { Control::resetKey, 4 }, { Control::midiKey, 5 },
                                               { Control::padKey, 7 } };
    for (auto [c, glyph] : glyphs)
        EXPECT_EQ (rowOf (c).glyph, glyph) << rowOf (c).member;

    // É is the two bytes C3 89 in UTF-8. The \x89 escape ends at N only because N is not a hex
    // digit.
    EXPECT_EQ (utf8 (rowOf (Control::vaivenButton).text), juce::String (juce::CharPointer_UTF8 ("VAIV\xc3\x89N")));
    for (int k = 0; k < 3; ++k)
    {
        // The three LFOs' rows lie six apart in the same inner order, so k = 2 reads the row 12
        // after lfoButton1. A control added to one LFO must be added to all three, and the stride
        // changed.
        const auto& button = controlCatalogue()[(size_t) index (Control::lfoButton1) + 6 * (size_t) k];
        EXPECT_EQ (juce::String (button.text), "LFO " + juce::String (k + 1));
        EXPECT_TRUE (utf8 (button.tooltip).startsWith ("LFO " + juce::String (k + 1) + ": on / off"));
        // Masked before comparing, so the knob may carry other flags as well.
        EXPECT_EQ (controlCatalogue()[(size_t) index (Control::lfoDepthKnob1) + 6 * (size_t) k].flags & bipolar, bipolar);
    }
    EXPECT_EQ (rowOf (Control::padXKnob).flags & horizontal, horizontal);
    EXPECT_EQ (rowOf (Control::padYKnob).flags & vertical, vertical) << "it stands beside the pad";
    // The text must be an empty string, not null: EXPECT_STREQ treats the two as different.
    EXPECT_STREQ (rowOf (Control::padXKnob).text, "");
    EXPECT_STREQ (rowOf (Control::padYKnob).text, "");
}

TEST (ControlCatalogue, VaivenAndTempoControlsCarryNoHeardMark)
{
    for (int i = 0; i < zelk::tornavel::kNumTableParams; ++i)
    {
        // Both ends of the range are included; mixLock is taken out because it keeps its mark.
        const bool vaivens = i >= idx::vaivenFirst && i <= idx::vaivenLast && i != idx::mixLock;
        EXPECT_EQ (marksHeard (i), ! vaivens) << i;
    }
    EXPECT_TRUE (marksHeard (idx::mixLock)) << "MIX LOCK is the mixer's";
}

TEST (ControlCatalogue, EngineWords)
{
    EXPECT_STREQ (engineTexts (0).frenoText, "FRENO");
    EXPECT_STREQ (engineTexts (1).frenoText, "ESPEJO");
    EXPECT_EQ (engineTexts (0).stoneItems[2], "WHISTLE");
    EXPECT_EQ (engineTexts (1).stoneItems[0], "12 dB");
    EXPECT_TRUE (engineTexts (0).sharpEnabled);
    EXPECT_FALSE (engineTexts (1).sharpEnabled);
    // KNIFE's tooltips must match the catalogue's in content, so a control reads the same whether
    // its words come from its row or from engine 0.
    EXPECT_STREQ (engineTexts (0).stoneTooltip, rowOf (Control::stoneBox).tooltip);
    EXPECT_STREQ (engineTexts (0).sharpTooltip, rowOf (Control::sharpKnob).tooltip);
    EXPECT_STREQ (engineTexts (0).spinTooltip, rowOf (Control::spinKnob).tooltip);
    EXPECT_STREQ (engineTexts (0).frenoTooltip, rowOf (Control::frenoButton).tooltip);
    EXPECT_STREQ (engineTexts (-3).frenoText, "FRENO") << "anything but GLASS reads as KNIFE";
}

TEST (WheelReadout, KnifeAndGlassWordings)
{
    // Bite 0.5 of an 18 dB span reads +9.0 dB; in GLASS the same 0.5 reads 50%, and stone item 1
    // changes from HARD to 24 dB.
    EXPECT_EQ (wheelReadoutText (4, 0, 1200, 0.5f, 1, false), "1/16   FORWARD   EDGE 1.2 kHz   BITE +9.0 dB   HARD");
    EXPECT_EQ (wheelReadoutText (4, 0, 1200, 0.5f, 1, true), "1/16   FORWARD   1.2 kHz   RES 50%   24 dB");
}

TEST (WheelReadout, CutTextAndOutOfRangeNames)
{
    struct Case { float edge; const char* cut; };
    // The unit is chosen before rounding: 999.6 is below 1000, so it stays in Hz and rounds to
    // 1000 Hz. The GLASS wording is used because there the cut stands directly between two
    // separators, without EDGE before it.
    for (const auto& c : { Case { 999.6f, "1000 Hz" }, Case { 1000.0f, "1.0 kHz" }, Case { 12000.0f, "12.0 kHz" }, Case { 60.0f, "60 Hz" } })
        EXPECT_TRUE (wheelReadoutText (0, 0, c.edge, 0, 0, true).contains (juce::String ("   ") + c.cut + "   ")) << c.cut;

    // A choice outside its list leaves an empty name; the rest of the line is still built.
    EXPECT_EQ (wheelReadoutText (13, 5, 100, 2.0f, 3, false), "      EDGE 100 Hz   BITE +18.0 dB   ");
    // 12 and 4 are the last valid rate and direction, one below the empty names above. Bite is
    // limited to 0 to 1, so -1 reads +0.0 dB, as 2 read +18.0 dB.
    EXPECT_EQ (wheelReadoutText (12, 4, 100, -1.0f, 2, false), "1 BAR   DRUNK   EDGE 100 Hz   BITE +0.0 dB   WHISTLE");
    // -0.5 truncates toward zero to item 0, FORWARD, where rounding down would give -1 and an
    // empty name, as the rate of -1 does.
    EXPECT_EQ (wheelReadoutText (-1, -0.5f, 100, 1.0f, 2, true), "   FORWARD   100 Hz   RES 100%   SCREAM")
        << "names are picked by the truncated value";
}
