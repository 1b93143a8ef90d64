#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The two skins, their colour palettes and the colour helpers every view shares.
// Message thread only: the module-wide switches are plain values without locking.
namespace zelk::tornavel
{
// ZELK: warm charcoal and gold. NOCHE: blue-grey night, with the display face.
enum Skin : int
{
    zelk = 0,
    noche = 1
};

// Shared by every editor of the module; NOCHE until an editor reads its settings.
extern int currentSkin;
// The DESCIFRE text reveal; on until an editor reads its settings.
extern bool descifreEnabled;

// Twelve opaque colours by role, and whether titles use the display face (NOCHE).
struct Palette
{
    enum Role : int
    {
        background = 0, // window background
        panel = 1,      // panel fill; text contrast is measured against it
        line = 2,       // outlines
        well = 3,       // wells, popup menus, tooltips, text on a lit button
        raised = 4,     // raised fill, stock button colour
        muted = 5,      // secondary drawing colour of the views
        shade = 6,      // tracks, unlit knob ticks, text-editor outline
        dim = 7,        // dim text
        ink = 8,        // text and main accent
        cool = 9,       // cool accent
        warm = 10,      // warm accent; every "heard" mark
        gold = 11       // the editor's hint line
    };

    std::array<juce::Colour, 12> colours;
    bool useDisplayTypeface = false;

    juce::Colour operator[] (int role) const noexcept { return colours[(size_t) juce::jlimit (0, 11, role)]; }
};

const Palette& zelkPalette();
const Palette& nochePalette();
// The palette of currentSkin (any value but 0 is NOCHE). Read at paint time, never kept.
const Palette& currentPalette();

// A float alpha as the byte round(255 a), 0 at or below 0 and 255 at or above 1.
juce::uint8 alphaByte (float alpha) noexcept;

// WCAG 2.0 relative luminance and contrast ratio (alpha ignored).
double relativeLuminance (juce::Colour colour) noexcept;
double contrastRatio (juce::Colour a, juce::Colour b) noexcept;

// A colour of the foreground's hue that reaches the contrast ratio against the background:
// 5.0 for ordinary text, 3.0 for faded text. Always opaque.
juce::Colour readableColour (juce::Colour foreground, juce::Colour background, double minimumRatio);

// Faded text that still reads (contrast 3) against the background.
juce::Colour mutedInk (juce::Colour ink, juce::Colour background);
} // namespace zelk::tornavel
