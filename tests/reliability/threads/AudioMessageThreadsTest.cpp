// The places where the audio thread and the message thread meet: the shore lanes published
// under shoresLock, the engine's display block copied under its displayLock, and MIDI learn
// completed on the audio thread and finished by the processor's timer. Each runs both threads
// at full speed; these tests also run under ThreadSanitizer.
#include "processor/ZelkTornavelProcessor.h"
#include "threads/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
using namespace zelk::test;
using zelk::tornavel::MidiMap;
namespace idx = zelk::tornavel::idx;

void setPlain (ZelkTornavelProcessor& p, int index, float plain)
{
    p.parameter (index).setValueNotifyingHost (p.parameter (index).convertTo0to1 (plain));
}

//==============================================================================
// Shores of "generation" g hold, for every parameter, the point g / (kGenerations - 1) of its
// range (whole values for int, bool and choice rows). SWING is linear, so its normalised value
// names the generation, and a lane whose other values belong to another generation was torn.
constexpr int kGenerations = 41;

ZelkTornavelProcessor::Shore shoreOfGeneration (int generation)
{
    ZelkTornavelProcessor::Shore shore;
    shore.name = "G" + juce::String (generation);
    const float u = (float) generation / (float) (kGenerations - 1);
    const auto& specs = zelk::tornavel::paramSpecs();
    for (int i = 0; i < zelk::tornavel::kNumTableParams; ++i)
    {
        const auto& spec = specs[(size_t) i];
        const float plain = spec.min + (spec.max - spec.min) * u;
        shore.values[(size_t) i] = spec.kind == zelk::tornavel::kindFloat ? plain : std::round (plain);
    }
    return shore;
}

TEST (AudioAndMessageThreads, ShoresPublishedWhileProcessingArriveWhole)
{
    Watchdog watchdog ("shore publication", kWatchdogLimit);
    ZelkTornavelProcessor p;
    ASSERT_NO_FATAL_FAILURE (prepareStereo (p, 48000.0, 256));
    setPlain (p, idx::vaivenFirst, 1.0f);     // VAIVEN on
    setPlain (p, idx::vaivenFirst + 2, 6.0f); // ROUTE: 8 SHORES
    setPlain (p, idx::vaivenFirst + 3, 1.0f); // TIDE on
    setPlain (p, idx::vaivenFirst + 4, 0.0f); // TIDE RATE 1/4: the ferry never rests

    std::vector<std::vector<float>> expected (kGenerations);
    for (int g = 0; g < kGenerations; ++g)
    {
        const auto shore = shoreOfGeneration (g);
        for (int i = 0; i < ZelkTornavelProcessor::kNumParams; ++i)
            expected[(size_t) g].push_back (p.parameter (i).convertTo0to1 (shore.values[(size_t) i]));
    }

    AudioThread::Options options (2, 256, 48000.0, 41);
    options.afterBlock = [&p, &expected]() -> std::string
    {
        // The audio thread's own copy, read on the audio thread.
        for (size_t lane = 1; lane < p.vaiven().audioLanes().lanes.size(); ++lane)
        {
            if (! p.vaiven().audioLanes().present[lane])
                continue;
            const auto& values = p.vaiven().audioLanes().lanes[lane];
            const long g = std::lround (values[idx::swing] * (kGenerations - 1));
            if (g < 0 || g >= kGenerations)
                return "lane " + std::to_string (lane) + " holds no generation";
            for (int i = 0; i < ZelkTornavelProcessor::kNumParams; ++i)
                if (std::abs (values[(size_t) i] - expected[(size_t) g][(size_t) i]) > 1.0e-6f)
                    return "lane " + std::to_string (lane) + " mixes generations at parameter " + std::to_string (i);
        }
        return {};
    };
    AudioThread audio (p, options);
    audio.start();

    HostRandom random (42);
    for (int round = 0; round < 160; ++round)
    {
        ZelkTornavelProcessor::ShoreArray shores;
        for (size_t s = 1; s < shores.size(); ++s)
            if (! random.chance (0.15))
                shores[s] = shoreOfGeneration (random.intIn (0, kGenerations - 1));

        // Publication straight from a state load, or as the shore strip's undoable step.
        if (random.chance (0.5))
        {
            p.setShores (shores);
        }
        else
        {
            p.changeShores (shores, "SHORES");
        }
        if (random.chance (0.1))
            p.undoHistory().undo();
        if (round % 8 == 0)
        {
            ASSERT_TRUE (audio.waitForBlocks (1));
        }
    }
    ASSERT_TRUE (audio.waitForBlocks (2));
    audio.stop();
    expectCleanAudio (audio);

    // With the lock free, the next block takes the last publication as it stands.
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    p.processBlock (block, midi);
    EXPECT_EQ (p.vaiven().audioLanes().version, p.vaiven().publishedLanes().version);
    for (size_t lane = 1; lane < p.vaiven().audioLanes().lanes.size(); ++lane)
    {
        ASSERT_EQ (p.vaiven().audioLanes().present[lane], p.vaiven().publishedLanes().present[lane]) << "lane " << lane;
        if (p.vaiven().audioLanes().present[lane])
        {
            EXPECT_EQ (p.vaiven().audioLanes().lanes[lane], p.vaiven().publishedLanes().lanes[lane]) << "lane " << lane;
        }
    }
}

//==============================================================================
TEST (AudioAndMessageThreads, DisplayCopiedWhileTheEngineRenders)
{
    Watchdog watchdog ("display copy", kWatchdogLimit);
    ZelkTornavelProcessor p;
    ASSERT_NO_FATAL_FAILURE (prepareStereo (p, 96000.0, 64));
    setPlain (p, idx::rate, 0.0f);   // 1/64: the positions move all the time
    setPlain (p, idx::fineOn, 1.0f);
    setPlain (p, idx::strikeOn, 1.0f);
    setPlain (p, idx::sparksOn, 1.0f);

    AudioThread audio (p, { 2, 64, 96000.0, 51 });
    audio.start();
    ASSERT_TRUE (audio.waitForBlocks (2));

    HostRandom random (52);
    std::string fault;
    for (int copy = 0; copy < 4000 && fault.empty(); ++copy)
    {
        if (copy % 400 == 0)
            p.parameter (idx::engine).setValueNotifyingHost (random.chance (0.5) ? 1.0f : 0.0f);

        const auto d = p.engines().engineA().copyDisplay();
        const float levels[] = { d.voice1.cutoffHz, d.voice2.cutoffHz, d.voice1.damping, d.stepPhase, d.strikeFlash,
                                 d.chopGain, d.followLevel, d.kickOctaves, d.inputLevel, d.wetLevel, d.frenoHold,
                                 d.resonance, d.sparksLevel, d.crushedLevel, d.pressAmount, d.engineBlend };
        for (float v : levels)
            if (! std::isfinite (v))
                fault = "a display value is not finite at copy " + std::to_string (copy);
        for (int lane = 0; lane < 4; ++lane)
            if (d.laneLength[lane] < 1 || d.laneLength[lane] > 64 || d.lanePos[lane] < 0 || d.lanePos[lane] >= 64)
                fault = "lane " + std::to_string (lane) + " position or length out of range at copy " + std::to_string (copy);
        if (d.stepPhase < 0.0f || d.stepPhase > 1.0f || d.engineBlend < 0.0f || d.engineBlend > 1.0f)
            fault = "step phase or engine blend outside 0..1 at copy " + std::to_string (copy);
        if (! std::isfinite (d.bpm) || d.bpm <= 0.0)
            fault = "display tempo " + std::to_string (d.bpm);

        if (copy % 40 == 0)
            std::this_thread::yield();
    }
    audio.stop();
    expectCleanAudio (audio);
    EXPECT_EQ (fault, "");
}

//==============================================================================
// The audio thread sends one controller message per block: channel, number and value packed
// in one atomic, so a block never mixes the old controller with the new one.
int packController (int channel, int controller, int value) { return (channel << 16) | (controller << 8) | value; }

TEST (AudioAndMessageThreads, MidiLearnCompletesWhileProcessing)
{
    Watchdog watchdog ("MIDI learn", kWatchdogLimit);
    ZelkTornavelProcessor p;
    ASSERT_NO_FATAL_FAILURE (prepareStereo (p, 48000.0, 128));
    p.midiSettings().setChannel (0); // OMNI

    std::atomic<int> controllerToSend { 0 };
    AudioThread::Options options (2, 128, 48000.0, 61);
    options.midiSource = [&controllerToSend] (juce::MidiBuffer& midi, int)
    {
        const int packed = controllerToSend.load();
        if (packed == 0)
            return;
        const juce::uint8 bytes[] = { (juce::uint8) (0xB0 | (((packed >> 16) - 1) & 0x0F)),
                                      (juce::uint8) ((packed >> 8) & 0x7F), (juce::uint8) (packed & 0x7F) };
        midi.addEvent (bytes, 3, 0);
    };
    AudioThread audio (p, options);
    audio.start();

    // Continuous targets only (a switch would toggle, not follow), the pad's X among them.
    const int targets[] = { idx::edge, idx::bite, idx::sharp, idx::mixerFirst, idx::lfoFirst + 4, idx::padX };
    auto& map = p.midiLinks();
    int round = 0;
    for (int target : targets)
    {
        SCOPED_TRACE ("target " + std::to_string (target));
        const int channel = 1 + (round * 5) % 16;
        const int controller = 20 + round;
        const int value = 17 + 19 * round;
        const int slot = MidiMap::slotOf (channel, controller);
        ++round;

        controllerToSend = packController (channel, controller, value);
        ASSERT_TRUE (audio.waitForBlocks (2));
        map.startLearn (target);
        ASSERT_TRUE (waitUntil ([&] { return map.links[(size_t) slot].load() == target + 1; })) << "the learn never completed";
        EXPECT_FALSE (map.isLearning());
        p.timerCallback(); // reports the learn and saves the map

        auto* parameter = map.params[(size_t) target];
        const float followed = parameter->convertTo0to1 (parameter->convertFrom0to1 ((float) value / 127.0f));
        EXPECT_TRUE (waitUntil ([&] { return std::abs (parameter->getValue() - followed) < 1.0e-6f; }))
            << "the linked parameter does not follow its controller";
        for (int other = 0; other < MidiMap::kNumSlots; ++other)
        {
            if (other != slot)
            {
                EXPECT_NE (map.links[(size_t) other].load(), target + 1) << "slot " << other << " still linked";
            }
        }
    }
    EXPECT_TRUE (map.file().existsAsFile());

    // Forgotten while the audio thread keeps sending: the parameter stays where it was.
    const int lastTarget = targets[std::size (targets) - 1];
    map.forget (lastTarget);
    auto* parameter = map.params[(size_t) lastTarget];
    const float held = parameter->getValue();
    controllerToSend = packController (1 + ((round - 1) * 5) % 16, 20 + round - 1, 0);
    ASSERT_TRUE (audio.waitForBlocks (8));
    EXPECT_EQ (parameter->getValue(), held);

    audio.stop();
    expectCleanAudio (audio);
}
} // namespace
