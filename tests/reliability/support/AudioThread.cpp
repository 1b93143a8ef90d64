/*
 * Drives a processor from a thread of its own as a host would, and aborts the program when a
 * guarded scope hangs. run() draws a block size, fills audio and MIDI, renders under the callback
 * lock and checks the result, until stop() clears keepRunning and joins. The block counter and the
 * run flag are atomic, but firstFault and allocationCount are plain, so read them after stop().
 */
#include "support/AudioThread.h"

#include "support/AllocationCounter.h"

#include <cstdio>
#include <cstdlib>

namespace zelk::test
{
AudioThread::AudioThread (juce::AudioProcessor& processorToRun, Options optionsToUse)
    : processor (processorToRun), options (optionsToUse)
{
    playHead.info.setIsPlaying (true);
    playHead.info.setBpm (120.0);
    playHead.info.setPpqPosition (0.0);
}

AudioThread::~AudioThread()
{
    // Destroying a std::thread that is still joinable ends the program, so join first.
    stop();
}

void AudioThread::start()
{
    // Set before the thread exists, or run() could see false and leave at once.
    keepRunning = true;
    thread = std::thread ([this] { run(); });
}

void AudioThread::stop()
{
    keepRunning = false;
    if (thread.joinable())
        thread.join();
}

bool AudioThread::waitForBlocks (int count, std::chrono::milliseconds timeout) const
{
    // Counts from now: with 10 blocks done and a count of 5, the target is 15.
    const int target = blocks.load() + count;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (blocks.load() < target)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    return true;
}

void AudioThread::run()
{
    HostRandom random (options.seed);
    juce::AudioBuffer<float> buffer (options.channels, options.maxBlock);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    double ppq = 0.0;

    while (keepRunning.load())
    {
        const int n = random.intIn (1, options.maxBlock);
        fillInput (random, buffer, n);
        midi.clear();
        if (options.sendMidi)
            addRandomMidi (random, midi, n);
        if (options.midiSource)
            options.midiSource (midi, n);

        // The play head is this thread's alone: the host moves it between its own callbacks.
        playHead.info.setPpqPosition (ppq);
        // 120 BPM is two beats per second, so 480 samples at 48 kHz add 0.02.
        ppq += n / options.sampleRate * 2.0;

        juce::AudioBuffer<float> hostBlock (buffer.getArrayOfWritePointers(), options.channels, n);
        {
            const juce::ScopedLock hostLock (processor.getCallbackLock());
            processor.setPlayHead (&playHead);
            // Created after the lock and play head calls, so only processBlock is counted.
            ScopedAllocationCount count;
            processor.processBlock (hostBlock, midi);
            allocationCount += count.count();
        }

        if (firstFault.empty())
        {
            const auto bad = findBadSample (hostBlock, options.channels, n);
            if (! bad.empty())
                firstFault = bad + " in block " + std::to_string (blocks.load());
            else if (! midi.isEmpty())
                firstFault = "MIDI left in the buffer in block " + std::to_string (blocks.load());
            else if (options.afterBlock)
                firstFault = options.afterBlock();
        }

        // Raised after the checks, so waitForBlocks() sees only checked blocks and fault texts
        // number them from 0.
        blocks.fetch_add (1);
        std::this_thread::yield();
    }
}

//==============================================================================
Watchdog::Watchdog (std::string what, std::chrono::seconds limit)
{
    thread = std::thread ([this, what, limit]
    {
        std::unique_lock<std::mutex> lock (mutex);
        if (! wake.wait_for (lock, limit, [this] { return finished; }))
        {
            std::fprintf (stderr, "\nWATCHDOG: \"%s\" did not finish within %d s: deadlock suspected\n",
                          what.c_str(), (int) limit.count());
            std::fflush (stderr);
            std::abort();
        }
    });
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        // Set under the mutex, so the waiting thread cannot miss it between testing finished and
        // going to sleep.
        finished = true;
    }
    wake.notify_all();
    thread.join();
}

} // namespace zelk::test
