#pragma once

#include "processor/ZelkTornavelProcessor.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace zelk::test
{
using namespace zelk::tornavel;

namespace vaivenParam
{
    constexpr int on = idx::vaivenFirst, position = on + 1, route = on + 2, tide = on + 3, tideRate = on + 4,
                  tideShape = on + 5, crossing = on + 6, pad = on + 8, padX = on + 9, padY = on + 10;
    constexpr float cut = 0.0f, oneBarCrossing = 4.0f, sixteenBarsCrossing = 8.0f;
    constexpr float quarterTide = 0.0f, oneBarTide = 2.0f;
    constexpr float sine = 0.0f, ramp = 1.0f, step = 2.0f, hold = 3.0f;
} // namespace vaivenParam

// A play head whose position the test sets.
struct SetPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> position;

    juce::Optional<PositionInfo> getPosition() const override { return position; }

    void play (double bpm, double ppq, bool playing = true)
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (playing);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        position = info;
    }
};

// One prepared processor at 48 kHz with VAIVEN's knobs and shores at hand. Shores start from
// the default value set; shore j is 1 for B up to 7 for H.
struct VaivenRig
{
    static constexpr double kRate = 48000.0;

    ZelkTornavelProcessor p;
    ZelkTornavelProcessor::ShoreArray shores;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer;

    explicit VaivenRig (int largestBlock = 512, double rate = kRate)
    {
        p.prepareToPlay (rate, largestBlock);
        // No step crossing moves the knobs out of the way of the morph.
        set (vaivenParam::crossing, vaivenParam::cut);
    }

    void set (int index, float plain)
    {
        p.parameter (index).setValueNotifyingHost (p.parameter (index).convertTo0to1 (plain));
    }

    float knob (int index) const { return p.rawValue (index); }

    // Stores shore j with the given values over the defaults, and publishes every shore.
    void store (int j, std::initializer_list<std::pair<int, float>> values)
    {
        ZelkTornavelProcessor::Shore shore;
        shore.name = "S" + juce::String (j);
        defaultValues (shore.values.data());
        for (const auto& [index, plain] : values)
            shore.values[(size_t) index] = plain;
        shores[(size_t) j] = shore;
        p.setShores (shores);
    }

    void forget (int j)
    {
        shores[(size_t) j].reset();
        p.setShores (shores);
    }

    // The plain value of parameter i in shore j (the knobs for A and for an empty shore).
    float shoreValue (int j, int i) const
    {
        return (j > 0 && shores[(size_t) j].has_value()) ? shores[(size_t) j]->values[(size_t) i] : knob (i);
    }

    // The blend of shores `from` and `to`, `share` of the way, as the morph computes it.
    float blend (int i, int from, int to, float share) const
    {
        auto* param = &p.parameter (i);
        const float a = param->convertTo0to1 (shoreValue (from, i));
        const float b = param->convertTo0to1 (shoreValue (to, i));
        return param->convertFrom0to1 (a + (b - a) * share);
    }

    // One block of a steady sine that runs on from block to block.
    void block (int samples = 480)
    {
        fill (samples);
        process();
    }

    // The same in two halves, for tests that look at the callback alone.
    void fill (int samples)
    {
        buffer.setSize (2, samples, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (ch, i, 0.25f * (float) std::sin (0.05 * (double) (i + phase)));
        phase += samples;
    }

    void process() { p.processBlock (buffer, midi); }

    // What each engine rendered in the last block (no LFO runs in these tests).
    float onA (int i) const { return p.engines().valuesOfA()[i]; }
    float onB (int i) const { return p.engines().valuesOfB()[i]; }
    float weightOfB() const { return p.engines().crossfadeWeight(); }

    long phase = 0;
};
} // namespace zelk::test
