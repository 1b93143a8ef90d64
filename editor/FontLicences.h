#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The FONT LICENCES window of the view menu: each embedded font's licence under its heading.
// Message thread.
namespace zelk::tornavel::editor
{
// The window's text.
juce::String fontLicencesText();
// Opens the window centred on `owner`; it deletes itself when closed.
void showFontLicences (juce::Component* owner);
} // namespace zelk::tornavel::editor
