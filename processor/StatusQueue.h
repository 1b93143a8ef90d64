// What the processor tells the musician (a MIDI learn completed, a program change, a MIDI
// action): each text waits here for the open window to take it on its tick, and while no window
// takes them only the newest `capacity` stay. Owns the waiting texts and calls nothing.
// Message thread only.
#pragma once

#include <juce_core/juce_core.h>

namespace zelk::tornavel
{
class StatusQueue
{
public:
    static constexpr int capacity = 16;

    // Adds a text behind those that wait, dropping the oldest beyond capacity.
    void report (const juce::String& text);
    // What was reported since the last call, oldest first; the queue is empty after it.
    juce::StringArray take();

private:
    juce::StringArray waiting;
};
} // namespace zelk::tornavel
