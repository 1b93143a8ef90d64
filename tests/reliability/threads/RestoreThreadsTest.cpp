// A host restores a session while everything else goes on: program changes asked for from a
// host thread and by MIDI, the pad's DRIVE, the window's timers. The restore is final: nothing
// asked for before it lands after it, and no thread meets the parameter tree half replaced.
// These tests also run under ThreadSanitizer.
#include "editor/ZelkTornavelEditor.h"
#include "factory/FactoryPresets.h"
#include "processor/ZelkTornavelProcessor.h"
#include "threads/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace juce
{
// JUCE's Linux message pump (juce_events).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using namespace zelk::test;
namespace idx = zelk::tornavel::idx;

// The message thread's loop for a while: timers, hand-overs, the window's repaints.
void runMessageLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    do
    {
        for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    } while (juce::Time::getMillisecondCounter() < end);
}

struct Session
{
    juce::MemoryBlock block;
    std::vector<float> values; // normalised, every host parameter
    int row = 0;
};

// A factory row with every parameter then moved to a legal random value, the pad's DRIVE on or
// off in its settings.
Session makeSession (int row, std::uint32_t seed, bool driveOn)
{
    ZelkTornavelProcessor source;
    source.loadFactoryPreset (row);
    HostRandom random (seed);
    for (auto* parameter : source.getParameters())
        parameter->setValueNotifyingHost (legalValue (*parameter, random.unit()));
    source.pad().setPadProperty ("drive", driveOn);

    Session session;
    source.getStateInformation (session.block);
    for (auto* parameter : source.getParameters())
        session.values.push_back (parameter->getValue());
    session.row = row;
    return session;
}

void restore (ZelkTornavelProcessor& p, const Session& session)
{
    p.setStateInformation (session.block.getData(), (int) session.block.getSize());
}

std::string differences (ZelkTornavelProcessor& p, const Session& session)
{
    std::string found;
    const auto& parameters = p.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (std::abs (parameters[i]->getValue() - session.values[(size_t) i]) > 1.0e-5f)
            found += parameters[i]->getName (64).toStdString() + "; ";
    if (p.getCurrentProgram() != session.row)
        found += "program " + std::to_string (p.getCurrentProgram()) + "; ";
    if (p.presetIdentity().presetName() != zelk::tornavel::factoryPresets()[(size_t) session.row].name)
        found += "preset name " + p.presetIdentity().presetName().toStdString() + "; ";
    return found;
}
} // namespace

//==============================================================================
TEST (RestoreThreads, ProgramRequestsFromAHostThreadAndFromMidiRacingARestoreNeverLandAfterIt)
{
    Watchdog watchdog ("program requests racing a restore", kWatchdogLimit);
    zelk::tornavel::MidiMap ({}, "ZELK TORNAVEL").file().deleteFile();
    const auto session = makeSession (77, 1, false);

    ZelkTornavelProcessor p;
    ASSERT_NO_FATAL_FAILURE (prepareStereo (p, 48000.0, 256));

    // MIDI program changes in every block, and a host thread choosing programs.
    std::atomic<bool> midiOn { true };
    AudioThread::Options options (2, 256, 48000.0, 71);
    options.midiSource = [&midiOn, random = HostRandom (72)] (juce::MidiBuffer& midi, int) mutable
    {
        if (midiOn.load())
            midi.addEvent (juce::MidiMessage::programChange (1, random.intIn (0, 127)), 0);
    };
    AudioThread audio (p, options);
    audio.start();

    std::atomic<bool> hostOn { true };
    std::atomic<int> hostRequests { 0 };
    std::thread host ([&] {
        HostRandom random (73);
        while (hostOn.load())
        {
            p.setCurrentProgram (random.intIn (0, p.getNumPrograms() - 1));
            ++hostRequests;
            std::this_thread::yield();
        }
    });

    // The message thread restores the session again and again while both keep asking, and
    // runs what they asked for in between.
#if defined(__SANITIZE_THREAD__)
    constexpr int kRounds = 12;
#else
    constexpr int kRounds = 40;
#endif
    for (int round = 0; round < kRounds; ++round)
    {
        restore (p, session);
        runMessageLoop (7);
    }
    ASSERT_GT (hostRequests.load(), 0);

    // Both stop; what they asked for last still waits. The session is restored once more.
    hostOn = false;
    host.join();
    midiOn = false;
    ASSERT_TRUE (audio.waitForBlocks (3));
    restore (p, session);
    EXPECT_EQ (differences (p, session), "") << "read at once";

    // The timer ticks and the hand-overs run: nothing they held may land now.
    runMessageLoop (350);
    EXPECT_EQ (differences (p, session), "") << "once the message thread has run";

    audio.stop();
    expectCleanAudio (audio);
}

//==============================================================================
TEST (RestoreThreads, AHostThreadRestoresSessionsWhileDriveRunsAndTheWindowIsOpen)
{
    Watchdog watchdog ("restores while DRIVE runs", kWatchdogLimit);
    zelk::tornavel::MidiMap ({}, "ZELK TORNAVEL").file().deleteFile();
    const Session sessions[] = { makeSession (20, 2, true), makeSession (150, 3, false) };

    ZelkTornavelProcessor p;
    ASSERT_NO_FATAL_FAILURE (prepareStereo (p, 44100.0, 512));
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    ASSERT_NE (dynamic_cast<ZelkTornavelEditor*> (editor.get()), nullptr);
    p.pad().setDrive (true);

    AudioThread audio (p, { 2, 512, 44100.0, 81 });
    audio.start();

#if defined(__SANITIZE_THREAD__)
    constexpr int kRestores = 40;
#else
    constexpr int kRestores = 150;
#endif
    std::atomic<bool> done { false };
    std::thread host ([&] {
        for (int i = 0; i < kRestores; ++i)
        {
            restore (p, sessions[i % 2]);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        done = true;
    });

    // The message thread runs the pad engine's ticks (DRIVE moving the pad whenever the last
    // session has it on), the processor's timer and the window's own timers meanwhile.
    while (! done.load())
        runMessageLoop (5);
    host.join();

    // The last session has DRIVE off: its values all hold, the pad's targets included.
    const auto& last = sessions[(kRestores - 1) % 2];
    runMessageLoop (250);
    EXPECT_EQ (differences (p, last), "");
    EXPECT_FALSE (p.pad().isDriveOn());

    audio.stop();
    expectCleanAudio (audio);
    editor.reset();
}
