#include "editor/EditorLayout.h"

#include <algorithm>

namespace zelk::tornavel::editor
{
namespace
{
using C = Control;

// clang-format off
namespace sec = zelk::tornavel::section;
constexpr int lfoOn1 = idx::lfo (0, idx::lfoOn), lfoOn2 = idx::lfo (1, idx::lfoOn), lfoOn3 = idx::lfo (2, idx::lfoOn);

const std::array<ModuleZoneRow, kNumModuleZones> zones { {
    // title               x    y    w    h    lit by                         holds                                                        its menu's on keys
    { "01  THE GLASS",     24,  64, 600, 404, { -1, -1, -1 },                { runOf (sec::wheel), runOf (sec::engine) },                 { -1, -1, -1 } },
    { "02  FOLLOW",       636,  64, 340,  76, { idx::followOn, -1, -1 },     { runOf (sec::follow), noRun },                              { -1, -1, -1 } },
    { "03  FINE STONE",   636, 146, 340,  76, { idx::fineOn, -1, -1 },       { runOf (sec::fine), noRun },                                { -1, -1, -1 } },
    { "04  VOICE",        636, 228, 340,  76, { idx::voiceOn, -1, -1 },      { runOf (sec::voice), noRun },                               { -1, -1, -1 } },
    { "05  PEDAL",        636, 310, 340,  76, { idx::pedalOn, -1, -1 },      { runOf (sec::pedal), noRun },                               { -1, -1, -1 } },
    { "06  SPARKS",       636, 392, 340,  76, { idx::sparksOn, -1, -1 },     { runOf (sec::sparks), noRun },                              { -1, -1, -1 } },
    { "07  STRIKE",        24, 476, 190, 244, { idx::strikeOn, -1, -1 },     { runOf (sec::strike), oneParameter (idx::tempo) },          { -1, -1, -1 } },
    { "08  THE MIXER",    222, 476, 402, 244, { -1, -1, -1 },                { runOf (sec::mixer), oneParameter (idx::mixLock) },         { idx::dryOn, -1, -1 } },
    { u8"09  VAIVÉN",     636, 476, 340, 244, { idx::vaivenOn, -1, -1 },     { { idx::vaivenOn, idx::crossing }, { idx::vaivenPad, idx::vaivenPadY } }, { idx::vaivenOn, idx::tideOn, -1 } },
    { "10  LFO",           24, 728, 952, 112, { lfoOn1, lfoOn2, lfoOn3 },    { runOf (sec::lfo), noRun },                                 { lfoOn1, lfoOn2, lfoOn3 } },
} };

struct Placement
{
    Control control;
    int x, y, w, h;
};

// Controls that stand in one place in both VAIVEN modes and both skins.
const Placement fixedPlacements[] = {
    // THE GLASS: the step lanes and scene, then the row under them (its top is the wheel's bottom,
    // 358); its knobs, like each small module's, stand in a row by knobRows below
    { C::wheel,             36,  96, 576, 262 },
    { C::rateBox,           38, 374,  92,  24 },
    { C::directionBox,      38, 404,  92,  24 },
    { C::frenoButton,      514, 372,  96,  28 },
    { C::knifeButton,      468,  68,  70,  22 },
    { C::glassButton,      540,  68,  70,  22 },
    { C::stoneBox,         514, 404,  96,  24 },
    // FOLLOW
    { C::followButton,     650,  97,  70,  24 },
    // FINE STONE
    { C::fineButton,       650, 179,  70,  24 },
    { C::fineModeBox,      728, 179,  80,  24 },
    // VOICE
    { C::voiceButton,      650, 261,  70,  24 },
    { C::voiceKindBox,     728, 261,  80,  24 },
    // PEDAL
    { C::pedalButton,      650, 343,  70,  24 },
    { C::restartBox,       728, 343,  80,  24 },
    // SPARKS
    { C::sparksButton,     650, 425,  70,  24 },
    // STRIKE and the tempo
    { C::strikeButton,      38, 512,  70,  24 },
    { C::strikeShapeBox,   116, 512,  84,  24 },
    { C::tempoKnob,         44, 662,  36,  36 },
    // THE MIXER
    { C::mixKnob,          240, 516,  58,  58 },
    { C::dryButton,        242, 598,  58,  22 },
    { C::matchButton,      242, 626,  58,  22 },
    { C::mixLockButton,    242, 654,  58,  22 },
    { C::coarseFader,      316, 512,  30, 160 },
    { C::fineFader,        366, 512,  30, 160 },
    { C::keepKnob,         430, 514,  40,  40 },
    { C::pressKnob,        430, 608,  40,  40 },
    { C::lowCutKnob,       486, 514,  40,  40 },
    { C::highCutKnob,      542, 514,  40,  40 },
    { C::widthKnob,        486, 608,  40,  40 },
    { C::outKnob,          542, 608,  40,  40 },
    // VAIVEN, the row both modes share
    { C::vaivenButton,     650, 512,  84,  24 },
    { C::routeBox,         742, 512,  96,  24 }, // shown in LINE mode only
    { C::vaivenPadButton,  846, 512,  48,  24 },
    { C::vaivenKeepButton, 910, 512,  52,  24 },
};

// A module's knobs stand in one row by its zone's pattern, never one by one: the knobs bound to
// the zone's own section (its first run), in catalogue order, each centred in a cell of the row.
// The cells are `pitch` wide from `left`, or, with no pitch, they share the width from `left` to
// kRowRightInset short of the zone's right edge equally (the remainder of the division right of
// the last). A new knob in the section takes its place in the row with no edit here. Offsets
// are from the zone's top left corner. THE MIXER, VAIVEN and the LFOs place theirs as above.
struct KnobRow
{
    Zone zone;
    int left, pitch, top, size;
};

constexpr int kRowRightInset = 14;

const KnobRow knobRows[] = {
    // zone        left  pitch  top  size
    { glassZone,    118,   54,  306,  46 }, // under the wheel, right of RATE and DIRECTION
    { followZone,    92,    0,   27,  34 }, // right of the on key
    { fineZone,     182,    0,   27,  34 }, // right of the on key and the choice box
    { voiceZone,    182,    0,   27,  34 },
    { pedalZone,    182,    0,   27,  34 },
    { sparksZone,    92,    0,   27,  34 },
    { strikeZone,     7,   59,   74,  40 }, // under the on key and the shape box
};

// VAIVEN by mode: LINE, then PAD; an empty rectangle is not placed and hidden (the control
// keeps its last bounds).
struct ModePlacement
{
    Control control;
    int line[4];
    int pad[4];
};

const ModePlacement vaivenPlacements[] = {
    // control            LINE mode                PAD mode
    { C::vaivenStrip,  { 650, 546, 312,  52 }, { 650, 544, 312, 132 } },
    { C::ferryKnob,    { 654, 610,  40,  40 }, {   0,   0,   0,   0 } },
    { C::padXKnob,     {   0,   0,   0,   0 }, { 650, 678, 132,  18 } },
    { C::padYKnob,     {   0,   0,   0,   0 }, { 784, 544,  18, 132 } },
    { C::crossingBox,  { 710, 618,  86,  24 }, { 810, 632,  70,  22 } },
    { C::tideButton,   { 808, 618,  56,  24 }, { 886, 632,  76,  22 } },
    { C::tideRateBox,  { 870, 618,  92,  24 }, { 810, 658,  74,  22 } },
    { C::tideShapeBox, { 870, 648,  92,  24 }, { 888, 658,  74,  22 } },
};

// One LFO's controls relative to its left edge x0 = 24 + 312 k + 14; the rows of LFO k are
// those of LFO 1 moved by 6 k in the catalogue.
const Placement lfoPlacements[] = {
    { C::lfoButton1,      0, 762,  58,  24 },
    { C::lfoWaveBox1,    64, 762,  92,  24 },
    { C::lfoRateBox1,   162, 762,  76,  24 },
    { C::lfoTargetBox1,   0, 794, 156,  24 },
    { C::lfoScope1,     162, 794,  76,  24 },
    { C::lfoDepthKnob1, 248, 764,  42,  42 },
};
constexpr int kLfoLeft = 24 + 14, kLfoPitch = 312, kLfoRowsApart = 6;

// The top row: each key from the right edge of the one before it (the first from the title).
struct ChainPlacement
{
    Control control;
    int gap, y, w, h;
};

const ChainPlacement topRowChain[] = {
    { C::prevPresetButton, 38, 16,  24, 26 }, // from the title width T
    { C::presetButton,     26, 14, 200, 30 },
    { C::nextPresetButton,  2, 16,  24, 26 },
    { C::saveButton,        8, 17,  46, 24 },
    { C::soundButton,       6, 17,  54, 24 },
    { C::sequenceButton,    4, 17,  38, 24 },
};

// The icon keys, left to right, 26 apart from x 768.
const Control iconRow[] = { C::randomKey, C::undoKey, C::redoKey, C::historyKey, C::resetKey, C::padKey, C::midiKey };
constexpr int kIconRowLeft = 768, kIconPitch = 26, kIconY = 16, kIconSize = 26;
constexpr Placement skinKeyPlacement { C::skinButton, 951, 16, 26, 26 };
// clang-format on

const std::array<Control, 6> padFront { C::padXKnob, C::padYKnob, C::crossingBox, C::tideButton, C::tideRateBox,
                                        C::tideShapeBox };
} // namespace

const std::array<ModuleZoneRow, kNumModuleZones>& moduleZones() { return zones; }

juce::Rectangle<int> zoneBounds (int zone)
{
    const auto& z = zones[(size_t) juce::jlimit (0, kNumModuleZones - 1, zone)];
    return { z.x, z.y, z.w, z.h };
}

int zoneHolding (int parameter)
{
    for (int z = 0; z < kNumModuleZones; ++z)
        for (const auto& run : zones[(size_t) z].holds)
            if (run.holds (parameter))
                return z;
    return -1;
}

int alwaysLitZones()
{
    int mask = 0;
    for (int z = 0; z < kNumModuleZones; ++z)
        mask |= zones[(size_t) z].onParameters[0] < 0 ? 1 << z : 0;
    return mask;
}

const std::array<Control, 6>& padModeFrontOrder() { return padFront; }

ControlLayout layoutControls (int titleWidth, bool padMode)
{
    ControlLayout layout;
    layout.padMode = padMode;
    layout.shown.fill (true);

    auto place = [&layout] (Control c, juce::Rectangle<int> r) { layout.bounds[(size_t) index (c)] = r; };

    place (C::nameSpot, { 20, 12, titleWidth + 8, 32 });
    int right = titleWidth;
    for (const auto& p : topRowChain)
    {
        place (p.control, { right + p.gap, p.y, p.w, p.h });
        right += p.gap + p.w;
    }
    for (int k = 0; k < (int) std::size (iconRow); ++k)
        place (iconRow[k], { kIconRowLeft + kIconPitch * k, kIconY, kIconSize, kIconSize });
    place (skinKeyPlacement.control, { skinKeyPlacement.x, skinKeyPlacement.y, skinKeyPlacement.w, skinKeyPlacement.h });

    for (const auto& p : fixedPlacements)
        place (p.control, { p.x, p.y, p.w, p.h });

    for (const auto& row : knobRows)
    {
        const auto zone = zoneBounds (row.zone);
        const auto& section = zones[(size_t) row.zone].holds[0];
        auto inRow = [&section] (const ControlRow& c) { return c.kind == Kind::knob && section.holds (c.parameter); };
        const auto& catalogue = controlCatalogue();
        const int count = (int) std::count_if (catalogue.begin(), catalogue.end(), inRow);
        const int cell = row.pitch > 0 ? row.pitch : (zone.getWidth() - row.left - kRowRightInset) / std::max (count, 1);
        int k = 0;
        for (const auto& c : catalogue)
            if (inRow (c))
                place (c.control, { zone.getX() + row.left + cell * k++ + (cell - row.size) / 2, zone.getY() + row.top,
                                    row.size, row.size });
    }

    for (const auto& p : vaivenPlacements)
    {
        const int* r = padMode ? p.pad : p.line;
        const juce::Rectangle<int> bounds { r[0], r[1], r[2], r[3] };
        place (p.control, bounds);
        layout.shown[(size_t) index (p.control)] = ! bounds.isEmpty();
    }
    // A route is a line of shores: the pad has none.
    layout.shown[(size_t) index (C::routeBox)] = ! padMode;

    for (int k = 0; k < 3; ++k)
        for (const auto& p : lfoPlacements)
            place ((Control) (index (p.control) + kLfoRowsApart * k),
                   { kLfoLeft + kLfoPitch * k + p.x, p.y, p.w, p.h });

    return layout;
}

juce::Rectangle<int> dockBounds (int chipCount)
{
    const int n = std::max (0, chipCount);
    const int perRow = std::min (n, 7);
    const int rows = std::max (0, (n + perRow - 1) / std::max (perRow, 1));
    const int extra = 30 * rows;
    return { 24, 724 - extra, 600, extra + 116 };
}
} // namespace zelk::tornavel::editor
