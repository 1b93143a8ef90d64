#pragma once

#include <array>
#include <cstddef>
#include <iterator>

// The parameters' numbers: how many there are, the index of each one by name, the table's
// sections as runs of indices and the LFO targets, all made from the one table
// (params/ParamTable.inc). Plain constants, free of JUCE, so that anything (the sound engine, a
// host of the tests' own) can name a parameter without writing its number. The rows' ids,
// names, ranges and value texts as the host sees them are in model/ParamTable.h.

namespace zelk::tornavel
{
namespace idx
{
    constexpr int laneSteps = 64; // the steps of one lane
} // namespace idx

namespace paramtable
{
    // Every row and lane in table order; a lane's name numbers its first step, and its
    // `...Last` its 64th. `rows` is the count.
    enum RowNumber : int
    {
#define ZELK_FLOAT(row, ...) row,
#define ZELK_INT(row, ...) row,
#define ZELK_BOOL(row, ...) row,
#define ZELK_CHOICE(row, ...) row,
#define ZELK_FLOAT_STEPS(first, ...) first, first##Last = first + idx::laneSteps - 1,
#define ZELK_INT_STEPS(first, ...) first, first##Last = first + idx::laneSteps - 1,
#define ZELK_CHOICE_STEPS(first, ...) first, first##Last = first + idx::laneSteps - 1,
#include "params/ParamTable.inc"
        rows
    };
} // namespace paramtable

constexpr int kNumTableParams = paramtable::rows;
constexpr int kNumPadParams = 4;
constexpr int kNumHostParams = kNumTableParams + kNumPadParams; // the table's, then the pad's

// The table's sections in table order, each one run of rows: the modules that the presets,
// RESET and RANDOM name ("WHEEL" .. "LFO"), and two runs of no module (their names empty):
// VAIVEN's and the engine switch. Every table row lies in exactly one of them.
namespace section
{
    enum : int
    {
#define ZELK_SECTION(name, module, title) name,
#include "params/ParamTable.inc"
        count
    };
} // namespace section

struct TableSection
{
    int first, last;        // its rows, both ends included
    const char* moduleName; // "" for a run of no module
    const char* title;      // as the pad names it ("THE WHEEL", ...); "" for a run of no module
};

namespace paramtable
{
    // The table as a list of section starts and row counts, in order.
    struct Mark
    {
        int section;       // the section that starts here, or -1 for rows
        int rows;          // how many rows follow (0 at a section's start)
        const char* moduleName;
        const char* title;
    };

    inline constexpr Mark kMarks[] = {
#define ZELK_SECTION(name, module, title) { section::name, 0, module, title },
#define ZELK_FLOAT(...) { -1, 1, "", "" },
#define ZELK_INT(...) { -1, 1, "", "" },
#define ZELK_BOOL(...) { -1, 1, "", "" },
#define ZELK_CHOICE(...) { -1, 1, "", "" },
#define ZELK_FLOAT_STEPS(...) { -1, idx::laneSteps, "", "" },
#define ZELK_INT_STEPS(...) { -1, idx::laneSteps, "", "" },
#define ZELK_CHOICE_STEPS(...) { -1, idx::laneSteps, "", "" },
#include "params/ParamTable.inc"
    };

    constexpr std::array<TableSection, section::count> sectionsOf (const Mark* marks, std::size_t count)
    {
        std::array<TableSection, section::count> sections {};
        int row = 0;
        int current = 0;
        for (std::size_t m = 0; m < count; ++m)
        {
            if (marks[m].section >= 0)
            {
                current = marks[m].section;
                sections[(std::size_t) current] = { row, row - 1, marks[m].moduleName, marks[m].title };
            }
            row += marks[m].rows;
            sections[(std::size_t) current].last = row - 1;
        }
        return sections;
    }
} // namespace paramtable

inline constexpr std::array<TableSection, section::count> kTableSections =
    paramtable::sectionsOf (paramtable::kMarks, std::size (paramtable::kMarks));

namespace idx
{
    // Every row by its name in the table (idx::edge, idx::edgeStep0 = step 1 of EDGE, ...).
#define ZELK_FLOAT(row, ...) constexpr int row = paramtable::row;
#define ZELK_INT(row, ...) constexpr int row = paramtable::row;
#define ZELK_BOOL(row, ...) constexpr int row = paramtable::row;
#define ZELK_CHOICE(row, ...) constexpr int row = paramtable::row;
#define ZELK_FLOAT_STEPS(first, ...) constexpr int first = paramtable::first;
#define ZELK_INT_STEPS(first, ...) constexpr int first = paramtable::first;
#define ZELK_CHOICE_STEPS(first, ...) constexpr int first = paramtable::first;
#include "params/ParamTable.inc"

    constexpr int lanesLast = strikesStep0 + laneSteps - 1; // step 64 of STRIKES, the last lane row

    // The runs of the sections that are named as a whole.
    constexpr int mixerFirst = kTableSections[section::mixer].first, mixerLast = kTableSections[section::mixer].last;
    constexpr int vaivenFirst = kTableSections[section::vaiven].first, vaivenLast = kTableSections[section::vaiven].last;
    constexpr int lfoFirst = kTableSections[section::lfo].first, lfoLast = kTableSections[section::lfo].last;

    // The rows of one LFO, from its first: on, WAVE, RATE, TARGET, DEPTH.
    constexpr int lfoOn = lfo1On - lfo1On, lfoWave = lfo1Wave - lfo1On, lfoRate = lfo1Rate - lfo1On,
                  lfoTarget = lfo1Target - lfo1On, lfoDepth = lfo1Depth - lfo1On;
    constexpr int lfoRowsPerLfo = lfo2On - lfo1On;
    // Row `row` of LFO `k` (0..2, kNumLfos of them).
    constexpr int lfo (int k, int row) { return lfoFirst + lfoRowsPerLfo * k + row; }

    // The pad's four axes follow the table among the host's parameters.
    constexpr int padX = kNumTableParams, padY = padX + 1, padZ = padX + 2, padW = padX + 3;
} // namespace idx

constexpr int kNumLfos = (idx::lfoLast - idx::lfoFirst + 1) / idx::lfoRowsPerLfo;

static_assert (idx::lfo1On == idx::lfoFirst && idx::lfo3Depth == idx::lfoLast, "the LFO section holds the LFOs' rows alone");
static_assert (idx::lfo (kNumLfos - 1, idx::lfoDepth) == idx::lfo3Depth && idx::lfo (1, idx::lfoTarget) == idx::lfo2Target,
               "every LFO has the same rows in the same order");
static_assert (idx::padW == kNumHostParams - 1, "the pad's axes close the host's parameters");

// The LFOs' TARGET items in item order, each with the table row it drives.
struct LfoTarget
{
    const char* name;
    int drives;
};

inline constexpr LfoTarget kLfoTargets[] = {
#define ZELK_LFO_TARGET(name, row) { name, idx::row },
#include "params/ParamTable.inc"
};

constexpr int kNumLfoTargets = (int) std::size (kLfoTargets);

} // namespace zelk::tornavel
