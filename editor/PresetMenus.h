#pragma once

#include "processor/PresetActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace zelk::tornavel::editor
{
// The preset row's menus: the preset menu, the SOUND and SEQUENCE menus, stepping through the
// factory rows and the results of the save choosers. Each menu is a builder and a result
// handler; the handlers act through the processor's preset actions (processor/PresetActions.h)
// and return the status line's text (empty when there is nothing to report). Message thread.

// Factory rows are items 1 .. rows; the k-th user file of a menu is item kFirstFileItem + k.
inline constexpr int kFirstFileItem = 1000;
// "SAVE THIS SOUND / SEQUENCE ...": above every factory row, below every file item.
inline constexpr int kSaveHalfItem = 999;

// The user's files of one kind in `folder` (files only, no recursion), sorted by name so the
// list reads the same on every system. A missing folder lists nothing.
juce::Array<juce::File> listUserFiles (const juce::File& folder, const char* extension);

// The factory rows in the order the menus list them (the main menu's sections, then the GLASS
// submenu's), each section's rows in row order. The arrow keys step through this order.
std::vector<int> factoryMenuOrder();

// The preset menu: factory rows (the current program ticked while it keeps its name), the
// GLASS submenu, then MY PRESETS when there are preset files.
juce::PopupMenu buildPresetMenu (const juce::String& presetName, int currentProgram,
                                 const juce::Array<juce::File>& presetFiles);
// Lays the top level of a long menu out in columns of even height that fit a screen area of
// `screenHeight` pixels when the menu shows at `scale`, as JUCE's menu window measures its
// items there; a column never ends on a section's heading. A menu that fits in one column is
// left to JUCE. JUCE's own search weighs its columns without the window's border, so a menu a
// few pixels too tall for the screen scrolls rather than take another column; these breaks take
// the place of that search.
void breakIntoColumnsToFit (juce::PopupMenu& menu, juce::LookAndFeel& look, int screenHeight, float scale);
juce::String handlePresetMenuResult (PresetActions& presets, int result,
                                     const juce::Array<juce::File>& presetFiles);

// The "<" (-1) and ">" (+1) keys: the neighbouring factory row in the menus' order, round the
// ends; a program outside the list counts as the first row.
juce::String stepFactoryPreset (PresetActions& presets, int delta);

// The SOUND (sequence false) or SEQUENCE menu: factory rows (ticked by the half's name), the
// GLASS submenu, MY SOUNDS / MY SEQUENCES, the halves of the user's presets, then the save item.
juce::PopupMenu buildHalfMenu (bool sequence, const juce::String& halfName, const juce::Array<juce::File>& halfFiles,
                               const juce::Array<juce::File>& presetFiles);
// What a half holds, for the status line while its menu is open (the menu's heading stays short).
juce::String halfMenuExplanation (bool sequence);
// `files` are the half files followed by the preset files, as the menu numbered them. The save
// item is the caller's to handle.
juce::String handleHalfMenuResult (PresetActions& presets, bool sequence, int result,
                                   const juce::Array<juce::File>& files);

// The save choosers' results: the settings written to the chosen file (its extension forced).
// Nothing chosen, or a file that could not be written, reports nothing.
juce::String savePresetTo (PresetActions& presets, const juce::File& chosen);
juce::String saveHalfTo (PresetActions& presets, const juce::File& chosen, bool sequence);
} // namespace zelk::tornavel::editor
