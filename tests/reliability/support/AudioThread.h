#pragma once

#include "support/HostSimulation.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace zelk::test
{
// A host's audio thread: calls processBlock on one prepared processor, block after block, with
// noisy input (NaN included) and, when asked, random MIDI, until stopped. It checks every
// output block and counts its own allocations; the first fault is kept for the test to report.
class AudioThread
{
public:
    struct Options
    {
        Options (int channelCount, int largestBlock, double rate, std::uint32_t randomSeed)
            : channels (channelCount), maxBlock (largestBlock), sampleRate (rate), seed (randomSeed) {}

        Options& withRandomMidi() { sendMidi = true; return *this; }

        int channels;
        int maxBlock;          // block sizes are drawn from 1..maxBlock
        double sampleRate;
        std::uint32_t seed;
        bool sendMidi = false; // random MIDI, malformed events included

        // Run on the audio thread: adds the test's own events to each block, and looks at
        // audio-thread data after each block (returns a fault text, "" when all is well).
        std::function<void (juce::MidiBuffer&, int numSamples)> midiSource;
        std::function<std::string()> afterBlock;
    };

    AudioThread (juce::AudioProcessor& processorToRun, Options options);
    ~AudioThread();

    void start();
    void stop(); // joins; safe to call twice

    int blocksDone() const { return blocks.load(); }
    // Waits until at least `count` more blocks than now have been processed; false on timeout.
    bool waitForBlocks (int count, std::chrono::milliseconds timeout = std::chrono::seconds (60)) const;

    // After stop(): the first fault seen ("" when none) and the allocations made while processing.
    std::string fault() const { return firstFault; }
    std::size_t allocations() const { return allocationCount; }

private:
    void run();

    juce::AudioProcessor& processor;
    Options options;
    ScriptedPlayHead playHead;
    std::thread thread;
    std::atomic<bool> keepRunning { false };
    std::atomic<int> blocks { 0 };
    std::string firstFault;
    std::size_t allocationCount = 0;
};

// Aborts the whole test program when a scope takes far longer than it ever should: a deadlock
// must fail the run, not hang it.
class Watchdog
{
public:
    Watchdog (std::string what, std::chrono::seconds limit);
    ~Watchdog();

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    std::thread thread;
};
} // namespace zelk::test
