#pragma once

#include "params/ParamIndices.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zelk::tornavel
{
// The fixed vocabulary of the product as the host sees it: the parameter rows in index order,
// with their ids, names, ranges and value texts. The rows are written once, in
// params/ParamTable.inc; every other part names a parameter by its index (params/ParamIndices.h)
// and reads its row here. Built once on first use, never changed.

enum ParamKind : int
{
    kindFloat = 0,
    kindInt = 1,
    kindBool = 2,
    kindChoice = 3
};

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

// The kNumTableParams rows; the first call anywhere builds them.
const std::array<ParamSpec, kNumTableParams>& paramSpecs();

// The table index of a parameter id, or -1 (the pad ids and anything else).
int tableIndexOf (const juce::String& id);

// Writes the default value set (the row defaults in index order) into `values`.
void defaultValues (float* values);

// The 24 LFO target names in item order, and the table index each one drives.
juce::StringArray lfoTargetNames();
int lfoTargetIndex (int item); // item clamped to 0..kNumLfoTargets - 1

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
// The pad engine's candidate targets: float rows outside the lanes and VAIVEN's run, of the
// LFOs only the three depths; 33 entries in index order.
const std::vector<int>& padCandidateIndices();
// Maps a position in padCandidateIndices() to its section title; empty outside the list.
std::function<juce::String (int)> makeSectionTitleOf();

// A new value drawn around `current` with one draw of `random` (see the randomiser).
float randomValueFor (float current, int index, float amount, juce::Random& random);

// Morph kind of a table index: 0 not morphed, 1 blended, 2 switched.
int morphKindOf (int index);

// The host parameter layout: the kNumTableParams rows, then "padX", "padY", "padZ", "padW".
juce::AudioProcessorValueTreeState::ParameterLayout makeParameterLayout();

} // namespace zelk::tornavel
