// The status queue: texts wait in order, the oldest go beyond its capacity, a take empties it.
#include "processor/StatusQueue.h"

#include <gtest/gtest.h>

using zelk::tornavel::StatusQueue;

TEST (StatusQueue, KeepsTheNewestInOrderAndEmptiesWhenTaken)
{
    StatusQueue queue;
    for (int i = 0; i < StatusQueue::capacity + 3; ++i)
        queue.report ("MIDI  |  " + juce::String (i));

    const auto waiting = queue.take();
    ASSERT_EQ (waiting.size(), StatusQueue::capacity);
    EXPECT_EQ (waiting[0], "MIDI  |  3") << "the three oldest went";
    EXPECT_EQ (waiting[StatusQueue::capacity - 1], "MIDI  |  " + juce::String (StatusQueue::capacity + 2));
    EXPECT_TRUE (queue.take().isEmpty()) << "taken once";

    queue.report ("MIDI  |  AGAIN");
    EXPECT_EQ (queue.take(), juce::StringArray ({ "MIDI  |  AGAIN" }));
}
