// The window's menus: the preset row's (the preset menu, SAVE, the SOUND and SEQUENCE menus with
// their save chooser, the "<" and ">" steps), the skin key's view menu, the module menus of a
// right-click on a panel and the MIDI key's links menu. Owns the save chooser. It opens each
// menu at its key, asks the processor to carry out the choice through the preset actions
// (processor/PresetActions.h) and the MIDI setup (processor/MidiSetup.h) and reports on the
// window's status line; the view menu's choices go to the window's own functions (skin,
// size, animation). Message thread only.
#pragma once

#include "editor/ModuleZones.h"
#include "processor/MidiSetup.h"
#include "processor/PresetActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ZelkTornavelEditor;

namespace zelk::tornavel::editor
{
class Menus
{
public:
    Menus (ZelkTornavelEditor& window, PresetActions& presets, MidiSetup& midi);
    ~Menus();

    // The preset row (PresetMenus.cpp builds its menus).
    void showPresetMenu();
    void savePreset();
    // The SOUND (false) and SEQUENCE (true) menus and their save chooser.
    void showHalfMenu (bool sequence);
    void saveHalf (bool sequence);
    // The "<" and ">" keys: the neighbouring factory preset, the last followed by the first.
    void stepPreset (int delta);

    // The skin key's view menu, built fresh for every click; its handler takes the chosen id.
    juce::PopupMenu buildViewMenu() const;
    void handleViewMenuResult (int result);
    void showViewMenu();

    // The module panels of the surface with their names and bounds, in panel order.
    std::vector<ModuleZone> moduleZones() const;
    // The module menu of the zone under a right-click on the bare surface; false outside every zone.
    bool openModuleMenuAt (juce::Point<float> position);
    void showModuleMenu (const ModuleZone& zone);
    // The MIDI key's links menu.
    void showMidiLinks();

private:
    void report (const juce::String& text);

    ZelkTornavelEditor& window;
    PresetActions& presets; // the preset row's loads and saves, the module menus' steps
    MidiSetup& midi;        // the MIDI links and settings
    // The one save chooser; a new save replaces it, and it goes with the window.
    std::unique_ptr<juce::FileChooser> fileChooser;
};
} // namespace zelk::tornavel::editor
