/*
 * Keeps texts in arrival order: a seventeenth waiting text pushes out index 0, and taking moves
 * the list out whole.
 */
#include "processor/StatusQueue.h"

#include <utility>

namespace zelk::tornavel
{
void StatusQueue::report (const juce::String& text)
{
    waiting.add (text);
    if (waiting.size() > capacity)
        waiting.removeRange (0, waiting.size() - capacity);
}

juce::StringArray StatusQueue::take() { return std::exchange (waiting, {}); }
} // namespace zelk::tornavel
