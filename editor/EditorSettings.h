#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace zelk::tornavel::editor
{
// The editor settings file that every instance (and the standalone program's window) shares:
// "$XDG_CONFIG_HOME/Ombrix/ZELK TORNAVEL.settings" (~/.config when XDG_CONFIG_HOME is unset,
// empty or not absolute), XML, saved 3 s after a change. Each editor reads it when it is built.
// Earlier versions kept it in ~/Ombrix (JUCE's Linux default for a folder name): the first
// open moves a file found there, unless the new place holds one already.

juce::PropertiesFile::Options settingsFileOptions();
juce::File settingsFile();
juce::File earlierSettingsFile();
std::unique_ptr<juce::PropertiesFile> openSettingsFile();

// What the constructor takes from the file; a missing file or key gives the defaults.
struct WindowSettings
{
    int skin = 1;            // 0 ZELK, 1 NOCHE
    float scale = 1.0f;      // 0.7 .. 1.75
    int animaRate = 0;       // 0 every tick, 1 every other tick, 2 still
    bool descifre = true;
};

WindowSettings readWindowSettings (const juce::PropertiesFile* file);

constexpr float kMinScale = 0.7f, kMaxScale = 1.75f;

// The window size for a scale (clamped), each side rounded to the nearest integer.
juce::Point<int> windowSizeForScale (float scale);

// The sizes the view menu offers, smallest first.
inline constexpr float kViewSizes[] = { 0.7f, 0.85f, 1.0f, 1.15f, 1.3f, 1.5f, 1.75f };

// Whether the editor at a scale fits a room (width, height) on the screen. A room of no size
// means no screen to measure against: everything fits.
bool scaleFits (float scale, juce::Point<int> room);
// The scale a window opens at: the wanted one where it fits, else the largest size of the view
// menu below it that fits, else the smallest size.
float largestFittingScale (float wanted, juce::Point<int> room);
} // namespace zelk::tornavel::editor
