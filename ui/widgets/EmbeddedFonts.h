#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The typefaces compiled into every deliverable, and the licence texts that travel with them.
// Nothing here reads a file or the network: the data is embedded at build time.
namespace zelk::tornavel
{
// Saira Condensed SemiBold: a new typeface each call (the look and feel keeps its own).
juce::Typeface::Ptr makeUiTypeface();
// Syncopate Bold, the NOCHE display face: made once, kept until the module unloads.
juce::Typeface::Ptr displayTypeface();
// The katakana subset of the text reveal: made once; null when it cannot be made.
juce::Typeface::Ptr kanaTypeface();

struct FontLicence
{
    juce::String fontName;
    juce::String text;
};

// Saira Condensed, Syncopate, then the katakana subset's source font.
std::vector<FontLicence> fontLicences();
} // namespace zelk::tornavel
