#pragma once

#include "processor/ZelkTornavelProcessor.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace zelk::test
{
// The shared map file every instance of the user reads when it is constructed.
inline juce::File midiMapFile()
{
    return zelk::tornavel::MidiMap ({}, "ZELK TORNAVEL").file();
}

inline std::vector<juce::uint8> controller (int channel, int number, int value)
{
    return { (juce::uint8) (0xB0 + channel - 1), (juce::uint8) number, (juce::uint8) value };
}

inline std::vector<juce::uint8> programChange (int channel, int program)
{
    return { (juce::uint8) (0xC0 + channel - 1), (juce::uint8) program };
}

inline std::vector<juce::uint8> noteOn (int channel, int note)
{
    return { (juce::uint8) (0x90 + channel - 1), (juce::uint8) note, 100 };
}

// A prepared processor, built after the map file is removed so that every test starts with
// no links, plus a block runner that feeds raw MIDI events through processBlock.
class MidiProcessorTest : public ::testing::Test
{
protected:
    static constexpr int kBlockSize = 64;

    void SetUp() override
    {
        midiMapFile().deleteFile();
        processor = std::make_unique<ZelkTornavelProcessor>();
        processor->prepareToPlay (48000.0, 512);
        audio.setSize (2, kBlockSize);
    }

    void TearDown() override
    {
        processor.reset();
        midiMapFile().deleteFile();
    }

    zelk::tornavel::MidiMap& map() { return processor->midiLinks(); }

    static juce::MidiBuffer bufferOf (std::initializer_list<std::vector<juce::uint8>> events)
    {
        juce::MidiBuffer midi;
        int position = 0;
        for (const auto& bytes : events)
            midi.addEvent (bytes.data(), (int) bytes.size(), position++);
        return midi;
    }

    // One block with these events, each at its own sample position.
    void play (std::initializer_list<std::vector<juce::uint8>> events)
    {
        auto midi = bufferOf (events);
        audio.clear();
        processor->processBlock (audio, midi);
    }

    // The normalised value of a parameter position of the map (below kNumHostParams).
    float valueOf (int position) { return map().params[(size_t) position]->getValue(); }

    void link (int channel, int number, int target)
    {
        map().links[(size_t) zelk::tornavel::MidiMap::slotOf (channel, number)].store (target + 1);
    }

    std::unique_ptr<ZelkTornavelProcessor> processor;
    juce::AudioBuffer<float> audio;
};
} // namespace zelk::test
