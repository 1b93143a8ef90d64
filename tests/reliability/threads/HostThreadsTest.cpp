// What hosts do at the same time: an audio thread processing while other threads set
// parameters, save and load the state, open and close the editor, or create and destroy more
// instances. Nothing may crash, deadlock, allocate on the audio thread or lose a value that
// was set. These tests also run under ThreadSanitizer.
#include "editor/ZelkTornavelEditor.h"
#include "processor/ZelkTornavelProcessor.h"
#include "threads/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
using namespace zelk::test;
namespace idx = zelk::tornavel::idx;

// Runs processors on audio threads while other threads play the host, then checks what survived.
// The tests share one order: prepare the processor, start the audio thread, disturb the instance,
// join the helper thread if there is one, stop the audio, and only then call expectCleanAudio.
// Where parameter values are compared, they were drawn from a seeded generator, passed through
// legalValue and remembered in parameter order, so a mismatch means a lost or overwritten write.
// The switches named by this predicate are set to 0 and skipped by the automation in the first
// test alone.
bool isSwitchThatReshapesValues (int index)
{
    // VAIVEN and the LFOs change what the audio thread renders; kept off where the test
    // compares rendered values with the parameters.
    return index == idx::vaivenFirst || index == idx::lfoFirst || index == idx::lfoFirst + idx::lfoRowsPerLfo
           || index == idx::lfoFirst + 2 * idx::lfoRowsPerLfo;
}

//==============================================================================
TEST (HostThreads, ParametersSetFromAnotherThreadWhileProcessingAreKept)
{
    // Declared first and therefore destroyed last, so its lifetime spans the joins and the
    // teardown of the audio thread and the processor.
    Watchdog watchdog ("parameters from a host thread", kWatchdogLimit);
    ZelkTornavelProcessor p;
    // A fatal assertion inside a helper only returns from that helper; this wrapper ends the test
    // as well, so nothing runs on a half-prepared processor.
    ASSERT_NO_FATAL_FAILURE (prepareStereo (p, 48000.0, 256));
    auto& parameters = p.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (isSwitchThatReshapesValues (i))
            parameters[i]->setValueNotifyingHost (0.0f);

    AudioThread audio (p, { 2, 256, 48000.0, 11 });
    audio.start();
    // Blocks must already be flowing before the automation starts, otherwise the writes could all
    // land before the first block and nothing would overlap.
    ASSERT_TRUE (audio.waitForBlocks (4));

    // -1 lies outside the normalised range and marks a parameter that was never set; the skipped
    // switches keep it and are passed over in the comparison below. The vector needs no lock,
    // because only the automation thread touches it until the join.
    std::vector<float> lastSet ((size_t) parameters.size(), -1.0f);
    std::thread automation ([&]
    {
        HostRandom random (12);
        for (int round = 0; round < 60; ++round)
            for (int i = 0; i < parameters.size(); ++i)
            {
                if (isSwitchThatReshapesValues (i))
                    continue;
                const float v = legalValue (*parameters[i], random.unit());
                parameters[i]->setValueNotifyingHost (v);
                // Each round overwrites the one before, so of the 60 values written to a parameter
                // only the last is compared.
                lastSet[(size_t) i] = v;
            }
    });
    automation.join();
    ASSERT_TRUE (audio.waitForBlocks (4));
    audio.stop();
    expectCleanAudio (audio);

    for (int i = 0; i < parameters.size(); ++i)
    {
        if (lastSet[(size_t) i] >= 0.0f)
        {
            EXPECT_NEAR (parameters[i]->getValue(), lastSet[(size_t) i], 1.0e-5f) << parameters[i]->getName (64);
        }
    }

    // The next block renders exactly what the host set.
    juce::AudioBuffer<float> block (2, 64);
    // A JUCE buffer built from sizes alone has undefined contents, so it is cleared before it
    // serves as input.
    block.clear();
    juce::MidiBuffer midi;
    // Called directly from the test thread, which is allowed only because the audio thread has
    // stopped; two threads must never be inside processBlock of one instance.
    p.processBlock (block, midi);
    // Compared without a tolerance: the value used for the block must be the very float the
    // parameter holds, not a smoothed or rounded one.
    for (int i = 0; i < ZelkTornavelProcessor::kNumParams; ++i)
        EXPECT_EQ (p.heard().value (i), p.rawValue (i)) << p.parameter (i).getName (64);
}

//==============================================================================
struct SavedState
{
    juce::MemoryBlock block;
    // Normalised values in the order of getParameters(), one for each parameter, so an index here
    // is a parameter index.
    std::vector<float> values;
};

// Uses a throwaway processor, so the block comes from a different instance than the one that loads
// it. The same seed gives the same values again.
SavedState randomState (std::uint32_t seed)
{
    ZelkTornavelProcessor source;
    HostRandom random (seed);
    SavedState state;
    for (auto* parameter : source.getParameters())
    {
        const float v = legalValue (*parameter, random.unit());
        parameter->setValueNotifyingHost (v);
        state.values.push_back (v);
    }
    source.getStateInformation (state.block);
    return state;
}

TEST (HostThreads, StateSavedAndLoadedOnAnotherThreadWhileProcessing)
{
    Watchdog watchdog ("state on a host thread", kWatchdogLimit);
    const SavedState states[] = { randomState (21), randomState (22), randomState (23) };

    ZelkTornavelProcessor p;
    ASSERT_NO_FATAL_FAILURE (prepareStereo (p, 44100.0, 512));
    AudioThread audio (p, AudioThread::Options (2, 512, 44100.0, 24).withRandomMidi());
    audio.start();
    ASSERT_TRUE (audio.waitForBlocks (4));

    std::string stateFault;
    std::thread host ([&]
    {
        HostRandom random (25);
        // The loop ends at the first fault, so the text names the round where it began. The string
        // is written on this thread and read only after the join.
        for (int round = 0; round < 40 && stateFault.empty(); ++round)
        {
            const auto& chosen = states[random.intIn (0, 2)];
            // About three loads in ten are damaged. Whatever such a block did to the parameters,
            // the save that follows must still parse and carry the expected root tag.
            const auto block = random.chance (0.3) ? damagedState (random, chosen.block) : chosen.block;
            p.setStateInformation (block.getData(), (int) block.getSize());

            juce::MemoryBlock saved;
            p.getStateInformation (saved);
            auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
            if (xml == nullptr || ! xml->hasTagName ("ZELK_TORNAVEL"))
                stateFault = "a saved state did not read back in round " + std::to_string (round);
        }
        // The host's last word: this state must be what the instance holds afterwards.
        p.setStateInformation (states[1].block.getData(), (int) states[1].block.getSize());
    });
    host.join();
    // Lets the audio thread run on after the final load, so a late write from its side would show
    // up in the comparison.
    ASSERT_TRUE (audio.waitForBlocks (4));
    audio.stop();
    expectCleanAudio (audio);
    EXPECT_EQ (stateFault, "");

    const auto& parameters = p.getParameters();
    // Fatal, because the loop below indexes the saved values by parameter number.
    ASSERT_EQ ((size_t) parameters.size(), states[1].values.size());
    for (int i = 0; i < parameters.size(); ++i)
        EXPECT_NEAR (parameters[i]->getValue(), states[1].values[(size_t) i], 1.0e-5f) << parameters[i]->getName (64);
}

//==============================================================================
TEST (HostThreads, EditorOpenedAndClosedWhileProcessing)
{
    Watchdog watchdog ("editor while processing", kWatchdogLimit);
    ZelkTornavelProcessor p;
    ASSERT_NO_FATAL_FAILURE (prepareStereo (p, 96000.0, 128));
    AudioThread audio (p, AudioThread::Options (2, 128, 96000.0, 31).withRandomMidi());
    audio.start();

    std::atomic<bool> automating { true };
    std::thread automation ([&]
    {
        HostRandom random (32);
        while (automating.load())
        {
            automateParameters (random, p, false);
            std::this_thread::yield();
        }
    });

    for (int round = 0; round < 12; ++round)
    {
        // The caller owns the returned editor. JUCE hands back the existing editor while one is
        // active, so each round must destroy its own before the next can get a fresh one.
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        auto* ours = dynamic_cast<ZelkTornavelEditor*> (editor.get());
        ASSERT_NE (ours, nullptr);

        // The editor's own timer would tick here; the test ticks it by hand between frames.
        for (int frame = 0; frame < 4; ++frame)
        {
            // New blocks between frames give the timers and the painting fresh data to pick up
            // while the engine is running.
            ASSERT_TRUE (audio.waitForBlocks (2));
            ours->timerCallback();
            p.timerCallback();
            // Paints the whole component tree into an image at half scale, so the drawing code
            // runs without a window on screen.
            const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 0.5f);
            EXPECT_TRUE (image.isValid());
        }
        editor.reset();
        EXPECT_EQ (p.getActiveEditor(), nullptr);
        p.timerCallback(); // the processor's timer after the window: nothing of it is called
    }

    // Cleared before the join, since the automation loop has no other way to end.
    automating = false;
    automation.join();
    audio.stop();
    expectCleanAudio (audio);
}

//==============================================================================
// Each instance gets values of its own; instances that share nothing must not lose them to
// each other, however many are created, run and destroyed around them.
TEST (HostThreads, ManyInstancesCreatedProcessedAndDestroyed)
{
    Watchdog watchdog ("many instances", kWatchdogLimit);
    constexpr int kRunning = 8;
    static const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };

    std::vector<std::unique_ptr<ZelkTornavelProcessor>> instances;
    std::vector<std::vector<float>> ownValues;
    for (int k = 0; k < kRunning; ++k)
    {
        auto p = std::make_unique<ZelkTornavelProcessor>();
        const int channels = k % 2 == 0 ? 2 : 1;
        ASSERT_TRUE (p->setBusesLayout (layoutWithChannels (channels)));
        // Rate and block size both follow k % 4 and the channel count follows parity: instance 6
        // is stereo at 96000 Hz with 64 << 2 = 256 samples. The layout is set first, because
        // preparation depends on it.
        p->prepareToPlay (rates[k % 4], 64 << (k % 4));

        HostRandom random ((std::uint32_t) (100 + k));
        std::vector<float> values;
        for (auto* parameter : p->getParameters())
        {
            const float v = legalValue (*parameter, random.unit());
            parameter->setValueNotifyingHost (v);
            values.push_back (v);
        }
        ownValues.push_back (std::move (values));
        instances.push_back (std::move (p));
    }

    // Declared after the instances, so an early return from a failed assertion also destroys the
    // threads before the processors they use.
    std::vector<std::unique_ptr<AudioThread>> threads;
    for (int k = 0; k < kRunning; ++k)
    {
        // Must repeat the rule used at preparation, or the thread would feed a channel count the
        // instance was not laid out for.
        const int channels = k % 2 == 0 ? 2 : 1;
        threads.push_back (std::make_unique<AudioThread> (*instances[(size_t) k],
                                                          AudioThread::Options (channels, 64 << (k % 4), rates[k % 4], (std::uint32_t) (200 + k))));
        threads.back()->start();
    }

    // Meanwhile the message thread keeps creating, running and destroying more instances.
    HostRandom random (300);
    for (int churn = 0; churn < 6; ++churn)
    {
        // Lives for a single pass, so its construction and destruction both happen while the eight
        // others are processing.
        ZelkTornavelProcessor passing;
        passing.prepareToPlay (rates[churn % 4], 256);
        automateParameters (random, passing, true);
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        for (int b = 0; b < 8; ++b)
        {
            // Refilled for each block because processBlock works in place. The input may hold NaN
            // or infinite samples, yet the output must stay finite and within the soft limit.
            fillInput (random, block, 256);
            addRandomMidi (random, midi, 256);
            passing.processBlock (block, midi);
            EXPECT_EQ (findBadSample (block, 2, 256), "");
        }
        for (auto& p : instances)
            p->timerCallback();
    }

    // Waits on all the threads before stopping the first, so every instance processes further
    // blocks after the last passing one is gone.
    for (auto& t : threads)
        ASSERT_TRUE (t->waitForBlocks (4));
    for (auto& t : threads)
    {
        t->stop();
        expectCleanAudio (*t);
    }

    for (int k = 0; k < kRunning; ++k)
    {
        const auto& parameters = instances[(size_t) k]->getParameters();
        for (int i = 0; i < parameters.size(); ++i)
            ASSERT_NEAR (parameters[i]->getValue(), ownValues[(size_t) k][(size_t) i], 1.0e-5f)
                << "instance " << k << ", " << parameters[i]->getName (64);
    }

    // The threads were built on references to the instances and have to go first.
    threads.clear();
    instances.clear();
}
} // namespace
