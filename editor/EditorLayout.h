#pragma once

#include "editor/ControlCatalogue.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace zelk::tornavel::editor
{
// Where everything sits on the 1000 x 864 design surface. The numbers live in the tables of
// EditorLayout.cpp; the editor's layout and paint and the tests read them from here.

constexpr int kDesignWidth = 1000;
constexpr int kDesignHeight = 864;
constexpr int kNumModuleZones = 10;

// A run of table parameters, both ends included; noRun holds none.
struct ParamRun
{
    int first, last;
    constexpr bool holds (int parameter) const { return parameter >= first && parameter <= last; }
};
constexpr ParamRun runOf (int tableSection) { return { kTableSections[(size_t) tableSection].first, kTableSections[(size_t) tableSection].last }; }
constexpr ParamRun oneParameter (int parameter) { return { parameter, parameter }; }
constexpr ParamRun noRun { -1, -2 };

// One module zone, the module's row of the surface: its panel title, its bounds, the parameters
// whose "on" state lights it (none: always lit; the LFO zone is lit by any of its three), the
// parameters whose controls sit in it (a control belongs to its zone by these, never by where it
// stands), and the on keys its menu switches when they are not its one "...On" parameter.
struct ModuleZoneRow
{
    const char* title; // UTF-8
    int x, y, w, h;
    int onParameters[3];
    ParamRun holds[2];
    int menuOnKeys[3];
};

const std::array<ModuleZoneRow, kNumModuleZones>& moduleZones();
juce::Rectangle<int> zoneBounds (int zone);
// The zone whose controls stand for `parameter`; -1 when none does (the lanes and their lengths).
int zoneHolding (int parameter);
// The zones lit whatever is switched (bit z for zone z).
int alwaysLitZones();

// Zones by role.
enum Zone : int
{
    glassZone = 0, followZone, fineZone, voiceZone, pedalZone, sparksZone, strikeZone, mixerZone,
    vaivenZone, lfoZone
};

// Bounds and visibility of every control for one skin (through the title width) and one
// VAIVEN mode. A control that is not placed keeps empty bounds and is hidden.
struct ControlLayout
{
    std::array<juce::Rectangle<int>, kNumControls> bounds;
    std::array<bool, kNumControls> shown;
    bool padMode = false;

    juce::Rectangle<int> operator[] (Control c) const { return bounds[(size_t) index (c)]; }
    bool isShown (Control c) const { return shown[(size_t) index (c)]; }
};

// titleWidth: the laid-out width of the title ("ZELK", a gap of 0.45 font heights, "TORNAVEL")
// in the display face at 24, truncated; it moves the top row.
ControlLayout layoutControls (int titleWidth, bool padMode);

// In PAD mode these sit in and around the pad and are brought above the strip, in this order.
const std::array<Control, 6>& padModeFrontOrder();

// Open panels. The RANDOM dock and the RESET panel grow upwards with their rows of chips (at
// most seven to a row), their bottom always at 840.
juce::Rectangle<int> dockBounds (int chipCount);
inline juce::Rectangle<int> historyPanelBounds() { return { 656, 64, 320, 400 }; }
inline juce::Rectangle<int> padPanelBounds() { return { 150, 540, 700, 300 }; }

// Fixed strips of the surface that paint and repaint share.
inline juce::Rectangle<int> titleRevealStrip() { return { 20, 8, 360, 40 }; }
inline juce::Rectangle<int> titleGlowStrip() { return { 20, 10, 360, 36 }; }
inline juce::Rectangle<int> statusStrip() { return { 200, 48, 600, 15 }; }
inline juce::Rectangle<int> statusTextBounds() { return { 200, 49, 600, 13 }; }
inline juce::Rectangle<int> hintStrip() { return { 24, 64, 600, 30 }; }

// The step lane view paints all of its bounds opaquely but its rounded corners (radius 4): the
// surface paints nothing of its own under these two rectangles.
constexpr int kWheelCorner = 4;
inline std::array<juce::Rectangle<int>, 2> wheelCover (juce::Rectangle<int> wheel)
{
    return { wheel.reduced (kWheelCorner, 0), wheel.reduced (0, kWheelCorner) };
}
} // namespace zelk::tornavel::editor
