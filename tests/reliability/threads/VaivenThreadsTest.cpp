// VAIVEN while everything around it moves: the audio thread morphs with two engines while the
// message thread republishes the shores and a host thread moves VAIVEN's own knobs (mode,
// route, tide, crossing, ferry and puck). Nothing may allocate, stall or leave the ranges the
// views draw. These tests also run under ThreadSanitizer.
#include "factory/FactoryPresets.h"
#include "processor/ZelkTornavelProcessor.h"
#include "threads/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using namespace zelk::test;
namespace idx = zelk::tornavel::idx;

constexpr int kVaivenOn = idx::vaivenFirst;

ZelkTornavelProcessor::ShoreArray factoryShores (HostRandom& random)
{
    const auto& presets = zelk::tornavel::factoryPresets();
    ZelkTornavelProcessor::ShoreArray shores;
    for (size_t s = 1; s < shores.size(); ++s)
    {
        if (random.chance (0.15))
            continue;
        ZelkTornavelProcessor::Shore shore;
        const auto& row = presets[(size_t) random.intIn (0, (int) presets.size() - 1)];
        shore.name = row.name;
        std::copy (std::begin (row.values), std::end (row.values), shore.values.begin());
        shores[s] = shore;
    }
    return shores;
}

bool withinUnit (float v)
{
    return v >= 0.0f && v <= 1.0f;
}
} // namespace

TEST (VaivenThreads, MorphsWhileShoresAndItsKnobsMoveOnOtherThreads)
{
    Watchdog watchdog ("VAIVEN across threads", kWatchdogLimit);
    ZelkTornavelProcessor p;
    ASSERT_NO_FATAL_FAILURE (prepareStereo (p, 48000.0, 512));
    auto& parameters = p.getParameters();
    parameters[kVaivenOn]->setValueNotifyingHost (1.0f);

    // Looked at on the audio thread after every block: engine B renders whenever VAIVEN is on
    // (every block fits), and what the views draw stays on the strip and the pad.
    std::atomic<int> morphedBlocks { 0 };
    AudioThread::Options options (2, 512, 48000.0, 61);
    options.withRandomMidi();
    options.afterBlock = [&p, &morphedBlocks]() -> std::string
    {
        const bool on = p.engines().valuesOfA()[kVaivenOn] >= 0.5f;
        if (on != p.engines().engineBActive())
            return on ? "engine B idle while VAIVEN is on" : "engine B active while VAIVEN is off";
        if (on)
            morphedBlocks.fetch_add (1, std::memory_order_relaxed);
        if (! withinUnit (p.engines().crossfadeWeight()))
            return "crossfade weight " + std::to_string (p.engines().crossfadeWeight());
        if (! withinUnit (p.heard().ferry()) || ! withinUnit (p.heard().puck (0)) || ! withinUnit (p.heard().puck (1)))
            return "ferry or puck off the strip";
        if (p.vaiven().pairShore (0) == p.vaiven().pairShore (1) || p.vaiven().pairShore (0) < 0 || p.vaiven().pairShore (1) > 3)
            return "the pad's pair of shores";
        return {};
    };
    AudioThread audio (p, options);
    audio.start();

    std::atomic<bool> moving { true };
    std::thread host ([&]
    {
        // VAIVEN's own knobs as automation moves them; VAIVEN itself now and then off.
        HostRandom random (62);
        const int knobs[] = { idx::vaivenFirst + 1, idx::vaivenFirst + 2, idx::vaivenFirst + 3, idx::vaivenFirst + 4,
                              idx::vaivenFirst + 5, idx::vaivenFirst + 6, idx::vaivenFirst + 8, idx::vaivenFirst + 9,
                              idx::vaivenFirst + 10 };
        while (moving.load())
        {
            parameters[random.pick (knobs)]->setValueNotifyingHost (random.unit());
            if (random.chance (0.02))
                parameters[kVaivenOn]->setValueNotifyingHost (random.chance (0.8) ? 1.0f : 0.0f);
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
        parameters[kVaivenOn]->setValueNotifyingHost (1.0f);
    });

    HostRandom random (63);
    for (int round = 0; round < 120; ++round)
    {
        const auto shores = factoryShores (random);
        if (random.chance (0.5))
            p.setShores (shores);
        else
            p.changeShores (shores, "SHORES");
        if (round % 6 == 0)
        {
            ASSERT_TRUE (audio.waitForBlocks (1));
        }
    }
    moving = false;
    host.join();
    // VAIVEN is on again now: enough morphed blocks follow however the threads were scheduled.
    ASSERT_TRUE (audio.waitForBlocks (24));
    audio.stop();
    expectCleanAudio (audio);
    EXPECT_GT (morphedBlocks.load(), 20);
}
