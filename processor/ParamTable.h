#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace zelk::tornavel
{
// The fixed vocabulary of the product: 336 table parameters in index order. Every other part
// names a parameter by its index and reads its row here. Built once on first use, never changed.

constexpr int kNumTableParams = 336;
constexpr int kNumPadParams = 4;
constexpr int kNumHostParams = kNumTableParams + kNumPadParams; // 340
constexpr int kNumLfoTargets = 24;
constexpr int kNumLfos = 3;

enum ParamKind : int
{
    kindFloat = 0,
    kindInt = 1,
    kindBool = 2,
    kindChoice = 3
};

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

// The modules' names in table order, "WHEEL" to "LFO" (the runs of no module left out).
juce::StringArray moduleNames();

struct ParamSpec
{
    juce::String id;
    juce::String name;
    juce::String unit;
    int kind = kindFloat;
    float min = 0.0f;
    float max = 1.0f;
    float defaultValue = 0.0f;
    float centre = 0.0f;
    juce::StringArray choices;

    // ln 0.5 / ln ((centre - min) / (max - min)) when min < centre < max, else 1 (centre 0 = none).
    float skew() const;
};

// The 336 rows; the first call anywhere builds them.
const std::array<ParamSpec, kNumTableParams>& paramSpecs();

// The table index of a parameter id, or -1 (the pad ids and anything else).
int tableIndexOf (const juce::String& id);

// Writes the default value set (the row defaults in index order) into `values`.
void defaultValues (float* values);

// The 24 LFO target names in item order, and the table index each one drives.
juce::StringArray lfoTargetNames();
int lfoTargetIndex (int item); // item clamped to 0..23

ParamSpec makeFloatSpec (const juce::String& id, const juce::String& name, float min, float max,
                         float defaultValue, const char* unit, float centre);
ParamSpec makeChoiceSpec (const juce::String& id, const juce::String& name,
                          const juce::StringArray& items, int defaultIndex);

// Value text of a float row (`maximumLength` is ignored), and its inverse: the text a host
// gets back from valueToText parses to the same value (units, "k", "%", "dB", "Q" understood;
// plain numbers keep working).
juce::String valueToText (const ParamSpec& spec, float value, int maximumLength = 0);
float textToValue (const ParamSpec& spec, const juce::String& text);

// Short module name of a table index ("WHEEL", "STEPS", ...); empty outside the modules.
juce::String moduleNameOf (int index);
// Section title of a table index ("THE WHEEL", "THE STEPS", ...); empty outside the modules.
juce::String sectionTitleOfIndex (int index);
// The pad engine's candidate targets: float rows outside the lanes and 308-319, of the LFOs
// only the three depths; 33 entries in index order.
const std::vector<int>& padCandidateIndices();
// Maps a position in padCandidateIndices() to its section title; empty outside the list.
std::function<juce::String (int)> makeSectionTitleOf();

// A new value drawn around `current` with one draw of `random` (see the randomiser).
float randomValueFor (float current, int index, float amount, juce::Random& random);

// Morph kind of a table index: 0 not morphed, 1 blended, 2 switched.
int morphKindOf (int index);

// The host parameter layout: the 336 rows, then "padX", "padY", "padZ", "padW".
juce::AudioProcessorValueTreeState::ParameterLayout makeParameterLayout();

} // namespace zelk::tornavel
