// The undo history while the audio thread moves parameters: controllers mapped to EDGE and
// BITE arrive in every block while the message thread makes the user's steps, undoes and
// redoes them and flushes the parameter tree. The history holds the user's steps only. These
// tests also run under ThreadSanitizer.
#include "processor/UndoNames.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/StringArrayPrinter.h"
#include "threads/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
using namespace zelk::test;
using zelk::tornavel::MidiMap;
namespace idx = zelk::tornavel::idx;

// A control of the window: one gesture on the message thread.
void userSets (ZelkTornavelProcessor& p, int index, float normalised)
{
    auto* param = &p.parameter (index);
    param->beginChangeGesture();
    param->setValueNotifyingHost (normalised);
    param->endChangeGesture();
}
} // namespace

TEST (UndoAndAudioThreads, MappedControllersNeverReachTheHistoryWhileTheUserEdits)
{
    Watchdog watchdog ("undo while controllers play", kWatchdogLimit);
    ZelkTornavelProcessor p;
    ASSERT_NO_FATAL_FAILURE (prepareStereo (p, 48000.0, 128));
    p.midiSettings().setChannel (0); // OMNI
    p.midiLinks().links[(size_t) MidiMap::slotOf (1, 74)].store (idx::edge + 1);
    p.midiLinks().links[(size_t) MidiMap::slotOf (1, 71)].store (idx::bite + 1);

    std::atomic<int> sweep { 0 };
    AudioThread::Options options (2, 128, 48000.0, 28);
    options.midiSource = [&sweep] (juce::MidiBuffer& midi, int)
    {
        const auto value = (juce::uint8) (sweep.fetch_add (1) % 128);
        const juce::uint8 edge[] = { 0xB0, 74, value };
        const juce::uint8 bite[] = { 0xB0, 71, (juce::uint8) (127 - value) };
        midi.addEvent (edge, 3, 0);
        midi.addEvent (bite, 3, 0);
    };
    AudioThread audio (p, options);
    audio.start();

    auto& undo = p.undoHistory();
    juce::StringArray made;
    for (int round = 0; round < 120; ++round)
    {
        userSets (p, idx::swing, (float) (round % 10) / 10.0f + 0.05f);
        made.insert (0, zelk::tornavel::undoStepLabel (undo.getUndoDescription()));
        p.parameterTree().copyState(); // the parameter tree's own flush
        if (round % 7 == 3)
        {
            ASSERT_TRUE (undo.undo());
            made.remove (0);
            if (round % 2 == 0)
            {
                ASSERT_TRUE (undo.redo());
                made.insert (0, zelk::tornavel::undoStepLabel (undo.getUndoDescription()));
            }
        }
        if (round % 10 == 0)
        {
            ASSERT_TRUE (audio.waitForBlocks (1));
        }
    }
    ASSERT_TRUE (audio.waitForBlocks (4));
    audio.stop();
    expectCleanAudio (audio);
    ASSERT_GT (sweep.load(), 0);

    juce::StringArray labels;
    for (const auto& name : undo.getUndoDescriptions())
        labels.add (zelk::tornavel::undoStepLabel (name));
    EXPECT_EQ (labels, made);
    for (const auto& label : labels)
        EXPECT_TRUE (label.startsWith ("SWING  ")) << label;
}
