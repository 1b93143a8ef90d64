// A call due once, later, owned by the part of the window that asks for it, so that it ends with
// the window instead of outliving it (a pending juce::Timer::callAfterDelay would). Message thread.
#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace zelk::tornavel::editor
{
struct DelayedCall : public juce::Timer
{
    std::function<void()> onDue;
    void timerCallback() override
    {
        stopTimer();
        if (onDue)
            onDue();
    }
};
} // namespace zelk::tornavel::editor
