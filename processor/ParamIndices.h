#pragma once

#include <array>

// The parameters' numbers: how many there are, the index of each one by name and the table's
// sections as runs of indices. Plain constants, free of JUCE, so that anything (a host of the
// tests' own too) can name a parameter without writing its number. The rows themselves, with
// their ids, names and ranges, are in ParamTable.h.

namespace zelk::tornavel
{
constexpr int kNumTableParams = 336;
constexpr int kNumPadParams = 4;
constexpr int kNumHostParams = kNumTableParams + kNumPadParams; // the table's, then the pad's
constexpr int kNumLfoTargets = 24;
constexpr int kNumLfos = 3;

// Index ranges of the table's sections.
namespace idx
{
    constexpr int rate = 0, direction = 1, swing = 2, glide = 3, edge = 4, range = 5, bite = 6,
                  sharp = 7, stone = 8, freno = 9;
    constexpr int edgeLength = 10, biteLength = 11, shapeLength = 12, strikesLength = 13;
    constexpr int edgeStep0 = 14, biteStep0 = 78, shapeStep0 = 142, strikesStep0 = 206; // step 1 of each lane
    constexpr int laneSteps = 64;
    constexpr int lanesLast = strikesStep0 + laneSteps - 1; // step 64 of STRIKES, the last lane row
    constexpr int followOn = 270, followAmount = 271, followAttack = 272, followRelease = 273;
    constexpr int fineOn = 274, fineOffset = 275, fineMode = 276, fineLag = 277, fineSpread = 278;
    constexpr int voiceOn = 279, voiceKind = 280, voiceSize = 281, voiceThroat = 282;
    constexpr int pedalOn = 283, chance = 284, jitter = 285, shift = 286, restart = 287;
    constexpr int sparksOn = 288, spin = 289, sparks = 290, crush = 291;
    constexpr int strikeOn = 292, pulseDepth = 293, pulseLength = 294, kick = 295, strikeShape = 296;
    constexpr int mixerFirst = 297, mixerLast = 307;
    constexpr int mix = 297, dryOn = 298, coarse = 299, fine = 300, keep = 301, press = 302,
                  lowCut = 303, highCut = 304, width = 305, match = 306, output = 307;
    constexpr int vaivenFirst = 308, vaivenLast = 319;
    constexpr int vaivenOn = 308, ferry = 309, route = 310, tideOn = 311, tideRate = 312, tideShape = 313,
                  crossing = 314, tempo = 315, vaivenPad = 316, vaivenPadX = 317, vaivenPadY = 318, mixLock = 319;
    constexpr int lfoFirst = 320, lfoLast = 334, lfoRowsPerLfo = 5;
    // The rows of one LFO, from its first: on, WAVE, RATE, TARGET, DEPTH.
    constexpr int lfoOn = 0, lfoWave = 1, lfoRate = 2, lfoTarget = 3, lfoDepth = 4;
    // Row `row` of LFO `k` (0..2, kNumLfos of them).
    constexpr int lfo (int k, int row) { return lfoFirst + lfoRowsPerLfo * k + row; }
    constexpr int engine = 335;
    constexpr int padX = 336, padY = 337, padZ = 338, padW = 339;
} // namespace idx

// The table's sections in index order, each one run of parameters: the modules that the
// presets, RESET and RANDOM name ("WHEEL" .. "LFO"), and two runs of no module (their names
// empty): VAIVEN's and the engine switch. Every table parameter lies in exactly one of them.
struct TableSection
{
    int first, last;        // its parameters, both ends included
    const char* moduleName; // "" for a run of no module
    const char* title;      // as the pad names it ("THE WHEEL", ...); "" for a run of no module
};

namespace section
{
    enum : int { wheel, steps, follow, fine, voice, pedal, sparks, strike, mixer, vaiven, lfo, engine, count };
} // namespace section

inline constexpr std::array<TableSection, section::count> kTableSections { {
    { idx::rate, idx::freno, "WHEEL", "THE WHEEL" },
    { idx::edgeLength, idx::lanesLast, "STEPS", "THE STEPS" },
    { idx::followOn, idx::followRelease, "FOLLOW", "FOLLOW" },
    { idx::fineOn, idx::fineSpread, "FINE", "FINE" },
    { idx::voiceOn, idx::voiceThroat, "VOICE", "VOICE" },
    { idx::pedalOn, idx::restart, "PEDAL", "PEDAL" },
    { idx::sparksOn, idx::crush, "SPARKS", "SPARKS" },
    { idx::strikeOn, idx::strikeShape, "STRIKE", "STRIKE" },
    { idx::mixerFirst, idx::mixerLast, "MIXER", "THE MIXER" },
    { idx::vaivenFirst, idx::vaivenLast, "", "" },
    { idx::lfoFirst, idx::lfoLast, "LFO", "LFO" },
    { idx::engine, idx::engine, "", "" },
} };

} // namespace zelk::tornavel
