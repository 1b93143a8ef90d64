#pragma once

#include "factory/FactoryPresets.h"
#include "factory/StepNotation.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace zelk::tornavel
{
// The factory rows as they are written down: one record a row, in list order, read side by
// side with the preset tables. The builders decode them; the tests read them to check what
// each row sets.
//
// `settings` lists the values a row writes, separated by commas: a parameter id, its value in
// plain units and, for a choice, the item's name in brackets ("rate 4 (1/16), glide 0.05");
// "lengths e/b/s/k" writes the four lane lengths. The lanes are strings in the row's notation
// (KNIFE or GLASS, see StepNotation.h); an empty string writes nothing.
struct PresetRecord
{
    const char* name;
    const char* category;
    const char* settings;
    const char* edge;
    const char* bite;
    const char* shape;
    const char* strikes;
};

const std::vector<PresetRecord>& knifeRecords();
const std::vector<PresetRecord>& glassRecords();

// One decoded assignment: parameter index, plain value, and the bracketed item name if any.
struct Setting
{
    int index = -1;
    float value = 0.0f;
    juce::String label;
};

// Decodes a settings text in order. False (with `settings` holding what was read so far) for
// an unknown id, a missing or malformed number or a malformed "lengths" item.
bool decodeSettings (const char* text, std::vector<Setting>& settings);

// Writes decoded settings into a value set.
void applySettings (const std::vector<Setting>& settings, float* values);

// Writes a record into a value set: its settings, then its EDGE, BITE, SHAPE and STRIKES lanes
// in the row's notation.
void applyRecord (const PresetRecord& record, const LaneNotation& notation, float* values);

// One row a record, in order: `base` makes the row with its values before the record's own
// (KNIFE: the defaults; GLASS: the GLASS base), then the record writes them in `notation`.
std::vector<FactoryPreset> buildRows (const std::vector<PresetRecord>& records, const LaneNotation& notation,
                                      FactoryPreset (*base) (const char* nameUtf8, const char* categoryLatin1));
} // namespace zelk::tornavel
