#pragma once

#include "editor/EditorLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

// The module zones of the design surface (the layout's zone table, read) and the menu a
// right-click on a bare zone opens:
// switch the module's on keys, put the module back to its defaults, MIDI-learn its on keys.
// The menu is a builder and a handler, so both are testable without a display. Message thread.
namespace zelk::tornavel::editor
{
struct ModuleZone
{
    juce::String name;              // without its panel number
    juce::Rectangle<int> bounds;    // on the 1000 x 864 design surface
    std::vector<int> parameters;    // those whose controls sit in it, in index order
    std::vector<int> extraParams;   // when not empty: the module's on keys
};

// The ten zones in panel order, with the bounds the layout gave them.
std::vector<ModuleZone> makeModuleZones (const std::array<juce::Rectangle<int>, kNumModuleZones>& bounds);

// The zone's parameters and, among them, the bool parameters whose id ends in "On" (or the
// zone's extraParams when it has them).
void collectModule (const ModuleZone& zone, std::vector<int>& targets, std::vector<int>& onKeys);

namespace ModuleMenuIds
{
constexpr int reset = 1;
constexpr int midiLearn = 2;
constexpr int firstSwitch = 100; // + the on key's position
} // namespace ModuleMenuIds

// `values` holds the plain value of every table parameter.
juce::PopupMenu buildModuleMenu (const juce::String& zoneName, const std::vector<int>& onKeys, const float* values);

// Writes the result of a switch or reset item into `values` and returns the step's text;
// empty for every other result (MIDI LEARN, 0, unknown ids), leaving `values` alone.
juce::String applyModuleMenuResult (const juce::String& zoneName, const std::vector<int>& targets,
                                    const std::vector<int>& onKeys, int result, float* values);

// What the status line says after a step: a switch-off keeps every setting, the rest can be undone.
juce::String moduleStepReport (const juce::String& stepText);
} // namespace zelk::tornavel::editor
