#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <functional>

// The skin key's menu: skin, window size, how often the drawing moves, the DESCIFRE reveal and
// the fonts' licences. A builder and a handler, testable without a display. Message thread.
namespace zelk::tornavel::editor
{
constexpr std::array<float, 7> kViewSizes { 0.7f, 0.85f, 1.0f, 1.15f, 1.3f, 1.5f, 1.75f };

namespace ViewMenuIds
{
constexpr int noche = 1;
constexpr int zelk = 2;
constexpr int firstSize = 10; // + the position in kViewSizes
constexpr int firstRate = 40; // + the animation rate 0..2
constexpr int descifre = 43;
constexpr int licences = 50;
} // namespace ViewMenuIds

struct ViewMenuState
{
    int skin = 1;             // 0 ZELK, 1 NOCHE
    int windowWidth = 1000;   // the editor's width; the design surface is 1000 wide
    int animaRate = 0;        // 0 every tick, 1 every other tick, 2 still
    bool descifre = true;
};

juce::PopupMenu buildViewMenu (const ViewMenuState& state);

// What the handler acts through; the editor fills these in, tests record them.
struct ViewMenuActions
{
    std::function<void (int skin)> applySkin;
    std::function<void (float scale)> setScale;
    std::function<void (int rate)> setAnimaRate;  // also repaints the wheel
    std::function<void()> showLicences;
};

// Handles a chosen id; 0 and below do nothing. The animation rate and DESCIFRE are stored in
// `settings` when there is one. DESCIFRE lives in the module-wide descifreEnabled.
void handleViewMenuResult (int result, juce::PropertiesFile* settings, const ViewMenuActions& actions);

// The text of the FONT LICENCES window: each embedded font's licence under its heading.
juce::String fontLicencesText();
// Opens the FONT LICENCES window centred on `owner`; it deletes itself when closed.
void showFontLicences (juce::Component* owner);
} // namespace zelk::tornavel::editor
