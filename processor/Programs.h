#pragma once

#include <juce_core/juce_core.h>

namespace zelk::tornavel
{
// The name a MIDI link target shows in the status line and the MIDI menus: the parameter's
// display name, "WXYZ X" to "WXYZ W" for the pad, the action's name; empty for anything else.
juce::String parameterDisplayName (int target);
} // namespace zelk::tornavel
