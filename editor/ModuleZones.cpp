/*
 * Turns the module table into clickable zones and builds and applies the menu of one module. Menus
 * joins the steps: makeModuleZones gives each panel its name, bounds and parameters, collectModule
 * sorts out what a reset and the switches act on, and buildModuleMenu shows it.
 * applyModuleMenuResult then edits a plain array of values, which the caller applies as one undo
 * step. The same onKeys list must go to the builder and to applyModuleMenuResult, since a switch's
 * id is its place in that list.
 */
#include "editor/ModuleZones.h"

#include "model/ParamTable.h"

#include <algorithm>

namespace zelk::tornavel::editor
{
namespace
{
// The module's name as the menus use it: the panel title without its number.
juce::String zoneName (const ModuleZoneRow& row)
{
    // Everything up to the first double space is dropped, so "3  NAME" gives "NAME". A title
    // without a double space gives an empty name.
    return juce::String (juce::CharPointer_UTF8 (row.title)).fromFirstOccurrenceOf ("  ", false, false).trim();
}

// The on key's display name in capitals, cut before " ON".
juce::String onKeyLabel (int parameter)
{
    const auto name = paramSpecs()[(size_t) parameter].name.toUpperCase();
    return name.contains (" ON") ? name.upToFirstOccurrenceOf (" ON", false, false) : name;
}

bool isOnKey (int parameter)
{
    // A parameter counts as an on key when it is a bool and its id ends in "On", with that
    // capital; renaming an id can therefore take a switch out of the menu.
    const auto& spec = paramSpecs()[(size_t) parameter];
    return spec.kind == kindBool && spec.id.endsWith ("On");
}
} // namespace

std::vector<ModuleZone> makeModuleZones (const std::array<juce::Rectangle<int>, kNumModuleZones>& bounds)
{
    std::vector<ModuleZone> zones;
    zones.reserve ((size_t) kNumModuleZones);
    for (int z = 0; z < kNumModuleZones; ++z)
    {
        const auto& row = moduleZones()[(size_t) z];
        ModuleZone zone { zoneName (row), bounds[(size_t) z], {}, {} };
        // Runs include their last index and are clipped to the parameter table. A run of -1 to -1
        // starts at 0, is already past its end and adds nothing.
        for (const auto& run : row.holds)
            for (int p = std::max (run.first, 0); p <= run.last && p < kNumTableParams; ++p)
                zone.parameters.push_back (p);
        for (int p : row.menuOnKeys)
            if (p >= 0)
                zone.extraParams.push_back (p);
        zones.push_back (std::move (zone));
    }
    return zones;
}

void collectModule (const ModuleZone& zone, std::vector<int>& targets, std::vector<int>& onKeys)
{
    for (int target : zone.parameters)
    {
        // Runs in a row may overlap, so a parameter met before is skipped; otherwise its on key
        // would appear twice in the menu.
        if (std::find (targets.begin(), targets.end(), target) != targets.end())
            continue;
        targets.push_back (target);
        if (isOnKey (target))
            onKeys.push_back (target);
    }
    // On keys named in the table replace the ones found by id, while `targets` stays whole, so a
    // reset still covers the full module.
    if (! zone.extraParams.empty())
        onKeys = zone.extraParams;
}

juce::PopupMenu buildModuleMenu (const juce::String& name, const std::vector<int>& onKeys, const float* values)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (name);
    for (size_t i = 0; i < onKeys.size(); ++i)
    {
        // A single switch needs no label, as the menu's header already names the module. With
        // several, each one carries its own name.
        const auto label = onKeys.size() == 1 ? juce::String() : " " + onKeyLabel (onKeys[i]);
        const bool on = values[onKeys[i]] >= 0.5f;
        menu.addItem (ModuleMenuIds::firstSwitch + (int) i,
                      on ? "TURN OFF" + label + "  (EVERY SETTING STAYS)" : "TURN ON" + label);
    }
    menu.addItem (ModuleMenuIds::reset, "RESET " + name + "  (back to the start; UNDO takes it back)");
    if (! onKeys.empty())
    {
        menu.addSeparator();
        menu.addItem (ModuleMenuIds::midiLearn,
                      juce::String ("MIDI LEARN ...  (its ON key") + (onKeys.size() >= 2 ? "s" : "") + ")");
    }
    return menu;
}

juce::String applyModuleMenuResult (const juce::String& name, const std::vector<int>& targets,
                                    const std::vector<int>& onKeys, int result, float* values)
{
    // With three on keys, the ids firstSwitch to firstSwitch + 2 give keys 0 to 2. An id that is
    // neither a switch nor the reset leaves `values` alone and returns an empty text.
    const int key = result - ModuleMenuIds::firstSwitch;
    if (key >= 0 && key < (int) onKeys.size())
    {
        const int p = onKeys[(size_t) key];
        const bool wasOn = values[p] >= 0.5f;
        values[p] = wasOn ? 0.0f : 1.0f;
        const auto label = onKeys.size() == 1 ? name : onKeyLabel (p);
        return label + (wasOn ? "  OFF" : "  ON");
    }
    if (result == ModuleMenuIds::reset)
    {
        float defaults[kNumTableParams] {};
        defaultValues (defaults);
        // The defaults go in first and the first on key is set to 1 after them; in the other
        // order, a default of off would silence the module again.
        for (int p : targets)
            values[p] = defaults[p];
        // A reset module is left switched on, so the reset is heard.
        if (! onKeys.empty())
            values[onKeys.front()] = 1.0f;
        return "RESET  " + name;
    }
    return {};
}

juce::String moduleStepReport (const juce::String& stepText)
{
    // The ending decides the hint: "NAME  OFF" promises that the settings stay, while "NAME  ON"
    // and "RESET  NAME" point to UNDO. It relies on the wording applyModuleMenuResult returns.
    return stepText + (stepText.endsWith ("OFF") ? "   (EVERY SETTING STAYS)" : "   (UNDO TAKES IT BACK)");
}
} // namespace zelk::tornavel::editor
