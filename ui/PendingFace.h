#pragma once

// Stand-ins until the text reveal and the MIDI learn menus are in: the reveal shows its text
// at once and the learn menu opens nothing.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZelkTornavelProcessor;

namespace zelk::tornavel::ui::pending
{
struct TextReveal
{
    void start (const juce::String& newText, double) { text = newText; }
    juce::String textAt (double) const { return text; }
    bool isRunning (double) const noexcept { return false; }
    juce::String text;
};

inline void showMidiMenu (ZelkTornavelProcessor&, int, juce::Component*, std::function<void (const juce::String&)>) {}
} // namespace zelk::tornavel::ui::pending
