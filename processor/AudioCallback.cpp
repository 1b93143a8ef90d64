#include "processor/ZelkTornavelProcessor.h"

#include "engine/ParamValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace zelk::tornavel;

namespace
{
constexpr double kFallbackTempo = 120.0;
constexpr double kFallbackBeatsPerBar = 4.0;
constexpr float kHeardLevel = 1.0e-4f;       // input above this counts as heard
constexpr int kEngineChannels = 2;           // the engines render the first two channels

// Infinite or not a number: every exponent bit set. Read from the bits, so no compiler
// setting can fold the test away.
bool isNonFinite (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return (bits & 0x7f800000u) == 0x7f800000u;
}

// A bar lasts numerator x 4 / denominator quarter notes: 6/8 is 3 quarter notes.
double quarterNotesPerBar (int numerator, int denominator) noexcept
{
    if (denominator <= 0)
        return kFallbackBeatsPerBar;
    return std::max (numerator, 1) * 4.0 / denominator;
}

bool anyLfoOn (const float* values) noexcept
{
    for (int k = 0; k < kNumLfos; ++k)
        if (isOn (values[idx::lfo (k, idx::lfoOn)]))
            return true;
    return false;
}
} // namespace

void ZelkTornavelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // 1. Denormals flushed for the whole call.
    juce::ScopedNoDenormals noDenormals;

    // 2. One snapshot of the parameters: a change made during the block counts from the next.
    float* const blockValues = enginePair.valuesOfA();
    float* const valuesB = enginePair.valuesOfB();
    for (int i = 0; i < kNumParams; ++i)
        blockValues[i] = rawValues[i]->load (std::memory_order_relaxed);

    // 3. MIDI input.
    handleMidi (midi);

    // 4. Transport.
    const auto transport = readTransport();

    // 5. The pad engine's transport, before anything renders.
    if (padEngine != nullptr)
    {
        padEngine->setTransport ({ transport.safeTempo, transport.hostPosition,
                                   transport.hasPosition && transport.playing && ! transport.standalone });
    }

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    // 6. VAIVEN: the values of both engines, and whether engine B renders this block.
    const auto vaiven = runVaivenStage (numSamples, numChannels, transport);
    const bool engineBNeeded = vaiven.engineBNeeded;

    // 7. Channel clean-up: outputs without an input are silent, and no inf or NaN gets in.
    const int numInputs = std::min (getTotalNumInputChannels(), numChannels);
    for (int ch = numInputs; ch < numChannels; ++ch)
        buffer.clear (ch, 0, numSamples);
    if (numSamples > 0)
    {
        for (int ch = 0; ch < numInputs; ++ch)
        {
            // Every sample is written back, so the loop runs in vector lanes.
            auto* samples = buffer.getWritePointer (ch);
            for (int i = 0; i < numSamples; ++i)
                samples[i] = isNonFinite (samples[i]) ? 0.0f : samples[i];
        }
    }

    if (! heardState.inputHeardYet())
        for (int ch = 0; ch < numInputs; ++ch)
            if (numSamples > 0 && buffer.getMagnitude (ch, 0, numSamples) > kHeardLevel)
            {
                heardState.markInputHeard();
                break;
            }

    // 8. The LFOs run in this block only while one of them is on.
    const bool lfosRun = anyLfoOn (blockValues);

    // 9. The LFO clock follows a playing host's song position.
    if (transport.playing && ! transport.standalone)
        beatClock = transport.hostPosition;

    // 10. Every sub-block starts again from these, so LFO modulation never accumulates. Only
    // the LFOs change the values within a block: without them there is nothing to start from.
    float baseA[kNumParams];
    float baseB[kNumParams];
    if (lfosRun)
    {
        std::copy (blockValues, blockValues + kNumParams, baseA);
        std::copy (valuesB, valuesB + kNumParams, baseB);
    }

    // 11. Engine B: a fresh clone of engine A whenever it comes back, then its own input copy.
    enginePair.beginBlock (engineBNeeded, vaiven.targetWeight, buffer, numChannels, numSamples);

    // 12. Sub-blocks of at most 64 samples, each with its own position.
    const auto& engineA = enginePair.engineA();
    const double beatsPerSample = transport.safeTempo / 60.0 / engineA.getSampleRate();
    const int viewChannels = std::min (numChannels, kEngineChannels);

    for (int start = 0; start < numSamples; start += SoundEngine::kSubBlock)
    {
        const int n = std::min (numSamples - start, SoundEngine::kSubBlock);

        if (lfosRun)
        {
            std::copy (baseA, baseA + kNumParams, blockValues);
            if (engineBNeeded)
                std::copy (baseB, baseB + kNumParams, valuesB);
            runLfoStage (baseA, baseB, transport.beatsPerBar, engineBNeeded);
        }

        TransportInfo info;
        info.fromHost = ! transport.standalone;
        info.playing = transport.playing;
        info.bpm = transport.tempo;
        info.ppq = transport.hostPosition + start * beatsPerSample;
        info.beatsPerBar = transport.beatsPerBar;

        enginePair.renderSubBlock (buffer, viewChannels, start, n, info, engineBNeeded);

        // The LFOs stand still while a host is stopped.
        if (transport.standalone)
            beatClock = engineA.getClockBeats();
        else if (transport.playing)
            beatClock += n * beatsPerSample;
    }

    // 13. Engine B over engine A, ramped from the last block's weight to this one's.
    if (engineBNeeded)
        enginePair.endBlock (buffer, numChannels, numSamples, vaiven.targetWeight);

    // 14. What the last sub-block really used, for the editor.
    heardState.publishValues (blockValues);
    heardState.stampNow();

    // 15. No MIDI goes out.
    midi.clear();
}

ZelkTornavelProcessor::BlockTransport ZelkTornavelProcessor::readTransport()
{
    BlockTransport transport;
    transport.standalone = wrapperType == wrapperType_Standalone;

    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            // A tempo or position that is not a finite number counts as absent.
            if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm))
                transport.tempo = *bpm;
            if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
            {
                transport.hostPosition = *ppq;
                transport.hasPosition = true;
            }
            if (const auto signature = position->getTimeSignature())
                transport.beatsPerBar = quarterNotesPerBar (signature->numerator, signature->denominator);
            transport.playing = position->getIsPlaying();
        }
    }

    if (transport.standalone)
        transport.tempo = enginePair.valuesOfA()[idx::tempo];

    transport.safeTempo = (std::isfinite (transport.tempo) && transport.tempo > 1.0) ? transport.tempo : kFallbackTempo;
    return transport;
}

ZelkTornavelProcessor::VaivenOutcome ZelkTornavelProcessor::runVaivenStage (int numSamples, int numChannels,
                                                                            const BlockTransport& transport)
{
    VaivenStage::Block block;
    block.numSamples = numSamples;
    block.sampleRate = enginePair.engineA().getSampleRate();
    block.tempo = transport.tempo;
    block.hostPlays = ! transport.standalone && transport.hasPosition && transport.playing;
    block.hostPosition = transport.hostPosition;

    VaivenOutcome outcome;
    if (vaivenStage.run (block, enginePair.valuesOfA(), enginePair.valuesOfB(), heardState, outcome.targetWeight))
    {
        // Engine B renders only when the block fits the copy prepared for it.
        outcome.engineBNeeded = enginePair.fitsEngineB (numSamples, numChannels);
    }
    return outcome;
}
