#pragma once

#include "engine/SoundEngine.h"
#include "model/ParamTable.h"

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace zelk::test
{
using namespace zelk::tornavel;

// A sound engine fed in sub-blocks of 64 from whole signals, with its kNumTableParams values at hand.
struct EngineRig
{
    SoundEngine engine;
    std::array<float, kNumTableParams> values {};
    TransportInfo transport;
    double rate;

    explicit EngineRig (double sampleRate = 48000.0) : rate (sampleRate)
    {
        defaultValues (values.data());
        engine.reset (rate);
        transport.fromHost = true; // a host that stands still: the sequencer sits on step 0
        transport.playing = false;
        transport.bpm = 120.0;
    }

    float& operator[] (int index) { return values[(size_t) index]; }

    // The filter alone: step 0 plays, nothing around it moves the level.
    EngineRig& quietMixer()
    {
        values[(size_t) idx::press] = 0.0f;
        values[(size_t) idx::match] = 0.0f;
        values[(size_t) idx::keep] = 20.0f;
        values[(size_t) idx::lowCut] = 20.0f;
        values[(size_t) idx::highCut] = 20000.0f;
        values[(size_t) idx::mix] = 1.0f;
        values[(size_t) idx::width] = 1.0f;
        values[(size_t) idx::output] = 0.0f;
        return *this;
    }

    // Step 0 of the lanes, with RANGE 0 so the cutoff is EDGE itself.
    EngineRig& stepZero (float edgeHz, float shape, float biteStep)
    {
        values[(size_t) idx::edge] = edgeHz;
        values[(size_t) idx::range] = 0.0f;
        values[(size_t) idx::edgeStep0] = 0.0f;
        values[(size_t) idx::biteStep0] = biteStep;
        values[(size_t) idx::shapeStep0] = shape;
        return *this;
    }

    // Renders left/right in place, 64 at a time; `everyBlock` may change values between blocks.
    void render (std::vector<float>& left, std::vector<float>& right, int channels = 2,
                 const std::function<void (EngineRig&, size_t)>& everyBlock = {})
    {
        const size_t length = left.size();
        for (size_t start = 0; start < length; start += SoundEngine::kSubBlock)
        {
            if (everyBlock)
                everyBlock (*this, start);
            const int n = (int) std::min<size_t> (SoundEngine::kSubBlock, length - start);
            float* channelData[2] = { left.data() + start, right.data() + start };
            juce::AudioBuffer<float> block (channelData, channels, n);
            engine.render (values.data(), block, transport);
        }
    }

    // Steady-state gain at one frequency through the whole engine, measured on the left
    // channel with a quiet sine in both (see kQuietLevel in SignalMeasure.h).
    double sineGain (double hz, double amplitude = 1.0e-4, double settleSeconds = 0.3)
    {
        constexpr double twoPi = 6.283185307179586;
        const auto settle = (size_t) (settleSeconds * rate);
        const double cycles = std::ceil (0.1 * hz) + 20.0;
        const auto measured = (size_t) std::llround (cycles * rate / hz);
        std::vector<float> left (settle + measured), right;
        for (size_t n = 0; n < left.size(); ++n)
            left[n] = (float) (amplitude * std::sin (twoPi * hz * (double) n / rate));
        right = left;
        render (left, right);

        double re = 0.0, im = 0.0, weight = 0.0;
        for (size_t n = settle; n < left.size(); ++n)
        {
            const double phase = twoPi * hz * (double) n / rate;
            re += left[n] * std::sin (phase);
            im += left[n] * std::cos (phase);
            weight += std::sin (phase) * std::sin (phase);
        }
        return std::sqrt (re * re + im * im) / (amplitude * weight);
    }
};
} // namespace zelk::test
