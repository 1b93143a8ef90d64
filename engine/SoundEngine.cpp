#include "engine/SoundEngine.h"

#include "engine/ParamValues.h"
#include "processor/ParamTable.h"

#include <algorithm>
#include <cmath>

namespace zelk::tornavel
{
namespace
{
constexpr double kFallbackSampleRate = 48000.0;
constexpr double kFallbackBpm = 120.0;

constexpr int kMix = idx::mixerFirst;      // MIX
constexpr int kDry = idx::mixerFirst + 1;  // DRY

// The own clock runs while there is sound: input above this level, then 2 s of grace.
constexpr float kSoundLevel = 0.001f;
constexpr double kSilenceStopSeconds = 2.0;
constexpr double kRestingSilenceSeconds = 3.0;

constexpr double kRestingStrikeSeconds = 10.0;
constexpr double kRestingStrikeLength = 1.0;
constexpr float kStrikeFlashDecay = 0.9995f; // per sample
constexpr float kBlendSnap = 0.0001f;

// Smoothing times in seconds.
constexpr double kCutoffGlideFloor = 0.0015;
constexpr double kVoiceGlideFloor = 0.003;
constexpr double kFrenoTime = 0.05;
constexpr double kGateTime = 0.0025;
constexpr double kMixTime = 0.02;
constexpr double kPressSlowTime = 0.3;
constexpr double kPressGainTime = 0.003;
constexpr double kPowerTime = 0.5;
constexpr double kMatchTime = 0.25;
constexpr double kBlendTime = 0.006;
constexpr double kPressRiseTime = 0.002;
constexpr double kPressFallTime = 0.07;

constexpr float kCeilingShare = 0.45f;
constexpr float kCeilingHz = 20000.0f;

// Meters fall by these factors per sub-block before rising to the new peaks.
constexpr float kMeterFall[4] { 0.85f, 0.85f, 0.8f, 0.85f };

// a = 1 - exp(-1 / (rate x T)), a = 1 when T <= 0.
float smoothingCoefficient (double sampleRate, double seconds) noexcept
{
    if (! (seconds > 0.0))
        return 1.0f;
    return static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * seconds)));
}

float glassTargetOf (const float* values) noexcept
{
    return wholeValue (values[idx::engine], 0, 1) == 1 ? 1.0f : 0.0f;
}

template <typename Array>
float sumOf (const Array& memories) noexcept
{
    float sum = 0.0f;
    for (float m : memories)
        sum += m;
    return sum;
}
} // namespace

//==============================================================================
void SoundEngine::reset (double sampleRate) noexcept
{
    state.sampleRate = (std::isfinite (sampleRate) && sampleRate > 0.0) ? sampleRate : kFallbackSampleRate;
    clearPlayingState (false);
}

void SoundEngine::clearPlayingState (bool keepRunningAndPositions) noexcept
{
    auto& s = state;
    clearVoiceMemories();

    for (auto& channel : s.keepSplit)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    for (auto& channel : s.sparksFilter)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    s.pressFast = 0.0f;
    s.pressSlow = 0.0f;
    s.pressGain = 1.0f;
    s.inputPower = 0.0f;
    s.wetPower = 0.0f;
    s.matchGain = 1.0f;

    s.sequencer.reset (keepRunningAndPositions);
    if (! keepRunningAndPositions)
        s.running = false;

    s.silenceSeconds = kRestingSilenceSeconds;
    s.strikeTime = kRestingStrikeSeconds;
    s.strikeLength = kRestingStrikeLength;
    s.strikeFlash = 0.0f;
    s.followEnv = 0.0f;
    s.chopGain = 1.0f;
    s.kickOctaves = 0.0f;
    s.kickResonance = 0.0f;
    s.frenoHold = 0.0f;

    std::fill (std::begin (s.crushHeld), std::end (s.crushHeld), 0.0f);
    s.crushCounter = 0.0f;
    for (auto& channel : s.lowCutState)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    for (auto& channel : s.highCutState)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    std::fill (std::begin (s.dcIn), std::end (s.dcIn), 0.0f);
    std::fill (std::begin (s.dcOut), std::end (s.dcOut), 0.0f);

    s.snapPending = true;
}

EngineDisplay SoundEngine::copyDisplay() const noexcept
{
    const juce::SpinLock::ScopedLockType lock (displayLock);
    return state.display;
}

//==============================================================================
void SoundEngine::render (const float* values, juce::AudioBuffer<float>& block, const TransportInfo& transport) noexcept
{
    if (values == nullptr || block.getNumChannels() <= 0 || block.getNumSamples() <= 0)
        return;

    // Preparation, once per sub-block.
    prepareClock (block, transport);
    state.sequencer.prepare (values, transport.beatsPerBar, state.block.beatsPerSample,
                             state.block.startBeats, state.block.bpm);
    prepareModules (values);
    // Every knob move reaches the targets within a sub-block, not only at the next step.
    setVoiceTargets (values, 0, state.sequencer.positions());
    setVoiceTargets (values, 1, state.sequencer.lagPositions());
    if (state.snapPending)
        snapToTargets (values);
    prepareSmoothing (values);

    const int channels = state.block.channels;
    float* data[2] {};
    for (int ch = 0; ch < channels; ++ch)
        data[ch] = block.getWritePointer (ch);

    // Per sample, in this fixed order.
    SampleFrame frame;
    for (int j = 0; j < state.block.samples; ++j)
    {
        clockStage (j, values);
        strikeClockStage (values);
        readInput (frame, data, j);
        followStage (frame, values);
        inputPowerStage (frame);
        strikeStage (frame, values);
        glideEngineBlend (values);
        voiceCoefficients (frame, values);
        if (j == 0)
            sparksBand (frame);
        for (int ch = 0; ch < channels; ++ch)
            keepSplitAndSpin (frame, ch);
        filterPaths (frame, values);
        sparksAndCrush (frame);
        mixerStage (frame, data, j);
    }

    recover (block);
    updateMeters (frame);
    publishDisplay (values);
}

void SoundEngine::prepareClock (const juce::AudioBuffer<float>& block, const TransportInfo& transport) noexcept
{
    auto& s = state;
    auto& b = s.block;
    b.channels = std::min (block.getNumChannels(), 2);
    b.samples = block.getNumSamples();
    b.bpm = (std::isfinite (transport.bpm) && transport.bpm > 1.0) ? transport.bpm : kFallbackBpm;
    b.ceilingHz = std::min (kCeilingShare * static_cast<float> (s.sampleRate), kCeilingHz);

    bool runningNow = transport.playing;
    if (! transport.fromHost)
    {
        // The standalone program has no song: the clock runs while sound comes in.
        float peak = 0.0f;
        if (! block.hasBeenCleared())
            for (int ch = 0; ch < b.channels; ++ch)
                peak = std::max (peak, block.getMagnitude (ch, 0, b.samples));

        if (peak > kSoundLevel)
            s.silenceSeconds = 0.0;
        else
            s.silenceSeconds = std::min (s.silenceSeconds + b.samples / s.sampleRate, kRestingSilenceSeconds);

        runningNow = s.silenceSeconds < kSilenceStopSeconds;
    }

    // Every start and stop forgets the step, so the first sample of a run begins one.
    if (runningNow && ! s.running)
    {
        s.sequencer.forgetStep();
        if (! transport.fromHost)
            s.clockBeats = 0.0;
    }
    else if (! runningNow && s.running)
    {
        s.sequencer.forgetStep();
    }

    // A stopped clock sits on beat 0, so the sequencer holds step 0.
    double start = 0.0;
    b.beatsPerSample = 0.0;
    if (runningNow)
    {
        b.beatsPerSample = b.bpm / 60.0 / s.sampleRate;
        start = transport.fromHost ? (std::isfinite (transport.ppq) ? transport.ppq : 0.0) : s.clockBeats;
    }

    s.running = runningNow;
    b.startBeats = start;
    s.clockBeats = start + b.samples * b.beatsPerSample;
}

void SoundEngine::prepareSmoothing (const float* values) noexcept
{
    const double rate = state.sampleRate;
    auto& a = state.block.smoothing;

    // Glides last a share of the step: its duration x GLIDE^1.5.
    const double stepSeconds = 60.0 * state.sequencer.stepLengthBeats() / state.block.bpm;
    const double glide = stepSeconds * std::pow (std::clamp (static_cast<double> (values[idx::glide]), 0.0, 1.0), 1.5);

    a.cutoff = smoothingCoefficient (rate, std::max (glide, kCutoffGlideFloor));
    a.voice = smoothingCoefficient (rate, std::max (glide, kVoiceGlideFloor));
    a.freno = smoothingCoefficient (rate, kFrenoTime);
    a.gate = smoothingCoefficient (rate, kGateTime);
    a.mix = smoothingCoefficient (rate, kMixTime);
    a.pressSlow = smoothingCoefficient (rate, kPressSlowTime);
    a.pressGain = smoothingCoefficient (rate, kPressGainTime);
    a.power = smoothingCoefficient (rate, kPowerTime);
    a.match = smoothingCoefficient (rate, kMatchTime);
    a.blend = smoothingCoefficient (rate, kBlendTime);
    a.pressRise = smoothingCoefficient (rate, kPressRiseTime);
    a.pressFall = smoothingCoefficient (rate, kPressFallTime);
    a.followAttack = smoothingCoefficient (rate, values[idx::followAttack] * 0.001);
    a.followRelease = smoothingCoefficient (rate, values[idx::followRelease] * 0.001);
}

void SoundEngine::snapToTargets (const float* values) noexcept
{
    snapVoices();
    state.engineBlend = glassTargetOf (values);
    const float mix = values[kMix];
    state.wetGain = mix;
    state.dryGain = isOn (values[kDry]) ? 1.0f - mix : 0.0f;
    state.snapPending = false;
}

//==============================================================================
// Per-sample stages of the frame.

// Step clock and sequencer: position, new step, strikes.
void SoundEngine::clockStage (int j, const float* values) noexcept
{
    auto& s = state;
    const auto tick = s.sequencer.advance (j, values);
    if (tick.newStep)
    {
        setVoiceTargets (values, 0, s.sequencer.positions());
        setVoiceTargets (values, 1, s.sequencer.lagPositions());
    }
    if (tick.strike)
    {
        s.strikeTime = 0.0;
        s.strikeLength = tick.strikeSeconds;
        s.strikeFlash = 1.0f;
    }
}

// Time since the strike, the strike flash and the FRENO hold.
void SoundEngine::strikeClockStage (const float* values) noexcept
{
    auto& s = state;
    s.strikeTime += 1.0 / s.sampleRate;
    s.strikeFlash *= kStrikeFlashDecay;
    const float frenoTarget = isOn (values[idx::freno]) ? 1.0f : 0.0f;
    s.frenoHold += (frenoTarget - s.frenoHold) * s.block.smoothing.freno;
}

// The input of both sides; a mono buffer feeds channel 0 to both.
void SoundEngine::readInput (SampleFrame& frame, const float* const* channels, int j) const noexcept
{
    frame.input[0] = channels[0][j];
    frame.input[1] = state.block.channels > 1 ? channels[1][j] : frame.input[0];
    frame.inputPeak = std::max (frame.inputPeak, std::max (std::abs (frame.input[0]), std::abs (frame.input[1])));
}

// KNIFE and GLASS cross over in about 6 ms when ENGINE changes.
void SoundEngine::glideEngineBlend (const float* values) noexcept
{
    auto& s = state;
    const float target = glassTargetOf (values);
    s.engineBlend += (target - s.engineBlend) * s.block.smoothing.blend;
    if (std::abs (target - s.engineBlend) < kBlendSnap)
        s.engineBlend = target;
}

//==============================================================================
// After the last sample.

void SoundEngine::recover (juce::AudioBuffer<float>& block) noexcept
{
    const bool voicesFinite = recoverVoiceMemories();
    if (voicesFinite && moduleStateIsFinite())
        return;

    // Something blew up: start the sound afresh, but keep the pattern where it is, and let
    // this one sub-block be silent rather than pass on garbage.
    clearPlayingState (true);

    if (block.getNumChannels() <= 2)
    {
        block.clear();
    }
    else
    {
        for (int ch = 0; ch < state.block.channels; ++ch)
            juce::FloatVectorOperations::clear (block.getWritePointer (ch), block.getNumSamples());
    }
}

bool SoundEngine::moduleStateIsFinite() const noexcept
{
    const auto& s = state;
    float sum = s.pressFast + s.wetPower + s.matchGain;
    for (int ch = 0; ch < 2; ++ch)
        sum += s.dcOut[ch] + s.lowCutState[ch][0] + s.highCutState[ch][0]
               + sumOf (s.keepSplit[ch]) + sumOf (s.sparksFilter[ch]);
    return std::isfinite (sum);
}

void SoundEngine::updateMeters (const SampleFrame& frame) noexcept
{
    const float peaks[4] { frame.inputPeak, frame.processedPeak, frame.sparksPeak, frame.crushedPeak };
    for (int i = 0; i < 4; ++i)
        state.meters[i] = std::max (state.meters[i] * kMeterFall[i], peaks[i]);
}

void SoundEngine::publishDisplay (const float* values) noexcept
{
    const auto& s = state;
    const auto& seq = s.sequencer;
    const bool sparksOn = isOn (values[idx::sparksOn]);

    const juce::SpinLock::ScopedLockType lock (displayLock);
    auto& d = state.display;

    fillFilterSnapshots (d, values);

    const auto* lag = seq.lagPositions();
    for (int lane = 0; lane < StepSequencer::kLanes; ++lane)
    {
        d.lanePos[lane] = seq.positions()[lane];
        d.lagPos[lane] = lag[lane];
        d.laneLength[lane] = StepSequencer::laneLengthOf (values, lane);
    }

    d.stepPhase = seq.phaseAt (s.clockBeats);
    d.strikeFlash = s.strikeFlash;
    d.stepIndex = seq.currentStep();
    d.stepSkipped = seq.skipped() ? 1 : 0;
    d.chopGain = s.chopGain;
    d.followLevel = std::min (3.0f * s.followEnv, 1.0f);
    d.kickOctaves = s.kickOctaves;
    d.inputLevel = s.meters[0];
    d.wetLevel = s.meters[1];
    d.frenoHold = s.frenoHold;
    d.spin = sparksOn ? values[idx::spin] : 0.0f;
    d.crush = sparksOn ? values[idx::crush] : 0.0f;
    d.sparksLevel = s.meters[2];
    d.crushedLevel = s.meters[3];
    d.pressAmount = std::min (std::abs (1.0f - s.pressGain), 1.0f);
    d.stone = wholeValue (values[idx::stone], 0, 2);
    d.fineMode = wholeValue (values[idx::fineMode], 0, 2);
    d.engineBlend = s.engineBlend;
    d.running = s.running ? 1 : 0;
    d.bpm = s.block.bpm;
}

//==============================================================================
// Voice and module stages. Until the voices and modules are in, the engine passes the
// input through its frame unchanged.

void SoundEngine::prepareModules (const float*) noexcept {}

void SoundEngine::setVoiceTargets (const float*, int, const std::int32_t*) noexcept {}

void SoundEngine::snapVoices() noexcept {}

void SoundEngine::clearVoiceMemories() noexcept {}

bool SoundEngine::recoverVoiceMemories() noexcept { return true; }

void SoundEngine::followStage (SampleFrame& frame, const float*) noexcept
{
    frame.followPush = 0.0f;
}

void SoundEngine::inputPowerStage (SampleFrame&) noexcept {}

void SoundEngine::strikeStage (SampleFrame& frame, const float*) noexcept
{
    frame.kickEnvelope = 0.0f;
}

void SoundEngine::voiceCoefficients (SampleFrame&, const float*) noexcept {}

void SoundEngine::sparksBand (SampleFrame&) noexcept {}

void SoundEngine::keepSplitAndSpin (SampleFrame& frame, int channel) noexcept
{
    frame.low[channel] = 0.0f;
    frame.knifeIn[channel] = frame.input[channel];
    frame.glassIn[channel] = frame.input[channel];
}

void SoundEngine::filterPaths (SampleFrame& frame, const float*) noexcept
{
    const float blend = state.engineBlend;
    for (int ch = 0; ch < state.block.channels; ++ch)
        frame.wet[ch] = frame.knifeIn[ch] * (1.0f - blend) + frame.glassIn[ch] * blend;
}

void SoundEngine::sparksAndCrush (SampleFrame& frame) noexcept
{
    for (int ch = 0; ch < state.block.channels; ++ch)
        frame.crushedPeak = std::max (frame.crushedPeak, std::abs (frame.wet[ch]));
}

void SoundEngine::mixerStage (SampleFrame& frame, float* const* channels, int j) noexcept
{
    for (int ch = 0; ch < state.block.channels; ++ch)
    {
        frame.processedPeak = std::max (frame.processedPeak, std::abs (frame.wet[ch]));
        channels[ch][j] = frame.wet[ch];
    }
}

void SoundEngine::fillFilterSnapshots (EngineDisplay& display, const float* values) const noexcept
{
    display.voice1.inUse = 1;
    display.voice2 = display.voice1;
    display.voice2.inUse = isOn (values[idx::fineOn]) ? 1 : 0;
}
} // namespace zelk::tornavel
