#include "engine/SoundEngine.h"

#include "engine/FilterSnapshotFill.h"
#include "engine/ParamValues.h"
#include "engine/StepTargets.h"
#include "params/ParamIndices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace zelk::tornavel
{
namespace
{
constexpr double kFallbackSampleRate = 48000.0;
constexpr double kFallbackBpm = 120.0;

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
constexpr double kBlendTime = 0.006;

// Meters fall by these factors per sub-block before rising to the new peaks.
constexpr float kMeterFall[4] { 0.85f, 0.85f, 0.8f, 0.85f };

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

    clearMixerMemories (s.mixer);
    for (auto& channel : s.sparksFilter)
        std::fill (std::begin (channel), std::end (channel), 0.0f);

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
    s.strikeDecay = StrikeDecay {};
    s.frenoHold = 0.0f;

    std::fill (std::begin (s.crushHeld), std::end (s.crushHeld), 0.0f);
    s.crushCounter = 0.0f;

    s.snapPending = true;
}

EngineDisplay SoundEngine::copyDisplay() const noexcept
{
    const juce::SpinLock::ScopedLockType lock (displayLock);
    return state.display;
}

void SoundEngine::showValuesAtRest (EngineDisplay& display, const float* values) noexcept
{
    display.engineBlend = glassTargetOf (values);
    for (int lane = 0; lane < StepSequencer::kLanes; ++lane)
        display.laneLength[lane] = StepSequencer::laneLengthOf (values, lane);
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
    state.prepared.sampleRate = state.sampleRate;
    std::copy (values, values + kValues, state.prepared.values);

    const int channels = state.block.channels;
    float* data[2] {};
    for (int ch = 0; ch < channels; ++ch)
        data[ch] = block.getWritePointer (ch);

    // Per sample in the fixed order, pass by pass (see Signals), 64 samples at a time.
    Signals signals;
    for (int offset = 0; offset < state.block.samples; offset += kSubBlock)
    {
        const int n = std::min (kSubBlock, state.block.samples - offset);
        crossoverPass (signals, data, offset, n);
        voicePass (signals, values, offset, n);
        outputPass (signals, data, offset, n);
    }

    recover (block);
    updateMeters (signals);
    publishDisplay (values);
}

void SoundEngine::prepareClock (const juce::AudioBuffer<float>& block, const TransportInfo& transport) noexcept
{
    auto& s = state;
    auto& b = s.block;
    b.channels = std::min (block.getNumChannels(), 2);
    b.samples = block.getNumSamples();
    b.bpm = (std::isfinite (transport.bpm) && transport.bpm > 1.0) ? transport.bpm : kFallbackBpm;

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

    // Glides last a share of the step: its duration x GLIDE^1.5. Worked out again when the
    // step's length or a row of the wheel (GLIDE, SHARP and STONE among them) moves.
    const double stepSeconds = 60.0 * state.sequencer.stepLengthBeats() / state.block.bpm;
    if (stepSeconds == state.prepared.stepSeconds && ! sectionMoved (values, section::wheel))
        return;
    state.prepared.stepSeconds = stepSeconds;

    const double glide = stepSeconds * std::pow (std::clamp (static_cast<double> (values[idx::glide]), 0.0, 1.0), 1.5);

    a.cutoff = smoothingCoefficient (rate, std::max (glide, kCutoffGlideFloor));
    a.voice = smoothingCoefficient (rate, std::max (glide, kVoiceGlideFloor));
    a.freno = smoothingCoefficient (rate, kFrenoTime);
    a.blend = smoothingCoefficient (rate, kBlendTime);

    // The voices glide with these.
    auto& b = state.block;
    b.knife = makeKnifeSettings (b.rate, values[idx::stone], values[idx::sharp], a.cutoff, a.voice);
    b.glass = makeGlassSettings (b.rate, values[idx::stone], a.cutoff, a.voice);
}

void SoundEngine::snapToTargets (const float* values) noexcept
{
    snapVoices();
    state.engineBlend = glassTargetOf (values);
    const float mix = values[idx::mix];
    state.mixer.wetGain = mix;
    state.mixer.dryGain = isOn (values[idx::dryOn]) ? 1.0f - mix : 0.0f;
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
ZELK_ALWAYS_INLINE void SoundEngine::strikeClockStage (const float* values) noexcept
{
    auto& s = state;
    s.strikeTime += 1.0 / s.sampleRate;
    s.strikeFlash *= kStrikeFlashDecay;
    const float frenoTarget = isOn (values[idx::freno]) ? 1.0f : 0.0f;
    s.frenoHold += (frenoTarget - s.frenoHold) * s.block.smoothing.freno;
}

// KNIFE and GLASS cross over in about 6 ms when ENGINE changes.
ZELK_ALWAYS_INLINE void SoundEngine::glideEngineBlend (const float*) noexcept
{
    auto& s = state;
    const float target = s.block.glassChosen ? 1.0f : 0.0f;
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
    return mixerStateFinite (s.mixer) && std::isfinite (sumOf (s.sparksFilter[0]) + sumOf (s.sparksFilter[1]));
}

void SoundEngine::updateMeters (const Signals& signals) noexcept
{
    const float peaks[4] { signals.inputPeak, signals.processedPeak, signals.sparksPeak, signals.crushedPeak };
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
    d.pressAmount = std::min (std::abs (1.0f - s.mixer.pressGain), 1.0f);
    d.stone = wholeValue (values[idx::stone], 0, 2);
    d.fineMode = wholeValue (values[idx::fineMode], 0, 2);
    d.engineBlend = s.engineBlend;
    d.running = s.running ? 1 : 0;
    d.bpm = s.block.bpm;
    d.peak = s.meters[1];
    d.glowDrive = std::clamp (s.meters[2], 0.0f, 1.0f);
    d.glowCurve = std::clamp (d.resonance, 0.0f, 1.0f);
    d.glowMode = d.stone;
}

//==============================================================================
// Voice and module stages.

// True when any of the values first..last, or the rate, differs from what the sub-block's
// constants were last worked out from (bit for bit: the constants are plain functions of them).
bool SoundEngine::preparedFromOther (const float* values, int first, int last) const noexcept
{
    const auto& kept = state.prepared;
    return kept.sampleRate != state.sampleRate
           || std::memcmp (values + first, kept.values + first, sizeof (float) * (size_t) (last - first + 1)) != 0;
}

// True when a row of the table's section, or the rate, moved (see preparedFromOther): a
// module's constants are worked out again when any row of its section moves, so a row added
// to a section reaches its module.
bool SoundEngine::sectionMoved (const float* values, int tableSection) const noexcept
{
    const auto& rows = kTableSections[(size_t) tableSection];
    return preparedFromOther (values, rows.first, rows.last);
}

// The constants of FOLLOW, STRIKE, SPARKS, FINE STONE and the mixer for this sub-block, each
// worked out again only when what it depends on moved.
void SoundEngine::prepareModules (const float* values) noexcept
{
    auto& b = state.block;
    const double rate = state.sampleRate;
    if (state.prepared.sampleRate != rate)
        b.rate = makeRateInfo (rate);
    // FINE STONE also reads the mixer's COARSE and FINE levels.
    if (sectionMoved (values, section::fine) || sectionMoved (values, section::mixer))
        b.fine = makeFineStoneRouting (values);
    if (sectionMoved (values, section::follow))
        b.follow = makeFollowSettings (values, rate);
    if (sectionMoved (values, section::strike))
        b.strike = makeStrikeSettings (values, rate);
    if (sectionMoved (values, section::sparks))
        b.sparks = makeSparksSettings (values);
    if (sectionMoved (values, section::engine))
        b.glassChosen = glassTargetOf (values) == 1.0f;
    if (sectionMoved (values, section::mixer))
        b.mixer = makeMixerSettings (values, b.rate);
}

void SoundEngine::setVoiceTargets (const float* values, int voice, const std::int32_t* positions) noexcept
{
    auto& s = state;
    // The FINE STONE voice plays FINE OFFSET octaves away from voice 1.
    const float offset = voice == 1 ? values[idx::fineOffset] : 0.0f;
    stepTargets (values, positions, offset, s.sequencer.jitterOctaves(), s.knifeTarget[voice], s.glassTarget[voice]);
    voiceTargetsMoved (voice);
}

void SoundEngine::voiceTargetsMoved (int voice) noexcept
{
    auto& s = state;
    s.knifeSteady[voice] = s.glassSteady[voice] = false;
    s.knifeOnTargets[voice] = s.glassOnTargets[voice] = false;
}

void SoundEngine::snapVoices() noexcept
{
    for (int voice = 0; voice < 2; ++voice)
    {
        state.knifeNow[voice] = state.knifeTarget[voice];
        state.glassNow[voice] = state.glassTarget[voice];
        voiceTargetsMoved (voice);
    }
}

void SoundEngine::clearVoiceMemories() noexcept
{
    for (auto& memory : state.knifeMemories)
        memory = VoiceMemories {};
    for (auto& memory : state.glassMemories)
        memory = VoiceMemories {};
    state.knifeSilent = state.glassSilent = true;
}

namespace
{
bool filterStateFinite (const FilterState& m) noexcept
{
    return std::isfinite (m.stage1[0] + m.stage1[1] + m.stage2[0] + m.stage2[1]
                          + m.formant[0][0] + m.formant[1][0] + m.formant[2][0]);
}
} // namespace

// Each of the eight filter instances (a voice on a channel) is cleared on its own when it went
// non-finite.
bool SoundEngine::recoverVoiceMemories() noexcept
{
    bool allFinite = true;
    for (auto* bank : { state.knifeMemories, state.glassMemories })
        for (int voice = 0; voice < 2; ++voice)
            for (int channel = 0; channel < 2; ++channel)
                if (! filterStateFinite (bank[voice].instance (channel)))
                {
                    bank[voice].setInstance (channel, FilterState {});
                    allFinite = false;
                }
    return allFinite;
}

ZELK_ALWAYS_INLINE void SoundEngine::followStage (SampleFrame& frame, const float*) noexcept
{
    // The raw input's first and last channel (a mono input reads its one channel twice).
    const float level = std::max (std::abs (frame.input[0]), std::abs (frame.input[1]));
    frame.followPush = followTick (state.followEnv, state.block.follow, level);
}

ZELK_ALWAYS_INLINE void SoundEngine::strikeStage (SampleFrame& frame, const float*) noexcept
{
    auto& s = state;
    frame.kickEnvelope = strikeTick (s.chopGain, s.kickOctaves, s.kickResonance, s.strikeDecay, s.block.strike, s.strikeTime,
                                     s.strikeLength, s.frenoHold >= 0.5f, s.running);
}

// KNIFE while it sounds at all, GLASS likewise; a path at rest stands on its targets, so it
// comes back from where the steps are. A voice whose coefficients came to rest keeps them while
// the pushes stand (see knifeSteady).
ZELK_ALWAYS_INLINE void SoundEngine::voiceCoefficients (SampleFrame& frame, const float*) noexcept
{
    auto& s = state;
    const auto& b = s.block;
    const int voices = b.fine.on ? 2 : 1;

    frame.knifeCutoffHz = 0.0f;
    if (s.engineBlend < 1.0f)
    {
        const float push = kKnifeFollowOctaves * frame.followPush + s.kickOctaves;
        for (int v = 0; v < voices; ++v)
        {
            auto& c = s.knifeCoefficients[v];
            float hz = c.cutoffHz;
            if (! (s.knifeSteady[v] && push == c.restCutoffPush && s.kickResonance == c.restResonancePush))
            {
                hz = smoothKnifeVoice (s.knifeNow[v], s.knifeTarget[v], b.knife, push, s.kickResonance, c);
                s.knifeSteady[v] = c.atRest;
                s.knifeOnTargets[v] = false;
            }
            if (v == 0)
                frame.knifeCutoffHz = hz;
        }
    }
    else
    {
        for (int v = 0; v < voices; ++v)
            if (! s.knifeOnTargets[v])
            {
                s.knifeNow[v] = s.knifeTarget[v];
                s.knifeOnTargets[v] = true;
                s.knifeSteady[v] = false;
            }
    }

    frame.glassCutoffHz = 0.0f;
    if (s.engineBlend > 0.0f)
    {
        const float push = kGlassFollowOctaves * frame.followPush + kGlassKickOctaves * b.strike.kick * frame.kickEnvelope;
        for (int v = 0; v < voices; ++v)
        {
            auto& c = s.glassCoefficients[v];
            float hz = c.cutoffHz;
            if (! (s.glassSteady[v] && push == c.restCutoffPush))
            {
                hz = smoothGlassVoice (s.glassNow[v], s.glassTarget[v], b.glass, push, c);
                s.glassSteady[v] = c.atRest;
                s.glassOnTargets[v] = false;
            }
            if (v == 0)
                frame.glassCutoffHz = hz;
        }
    }
    else
    {
        for (int v = 0; v < voices; ++v)
            if (! s.glassOnTargets[v])
            {
                s.glassNow[v] = s.glassTarget[v];
                s.glassOnTargets[v] = true;
                s.glassSteady[v] = false;
            }
    }
}

// The exciter works above the edge of the character ENGINE chose, as it stands at the
// sub-block's first sample.
void SoundEngine::sparksBand (SampleFrame& frame) noexcept
{
    auto& b = state.block;
    const float cutoff = b.glassChosen ? frame.glassCutoffHz : frame.knifeCutoffHz;
    b.sparksBandFilter = butterworthAt (sparksBandHz (cutoff, b.rate), b.rate.sampleRate);
}

// SPIN heats the high band, for each character that sounds: both characters' curves on both
// channels in one vector step.
ZELK_ALWAYS_INLINE void SoundEngine::spinStage (SampleFrame& frame, const float (&high)[2]) noexcept
{
    const auto& s = state;
    const auto& sparks = s.block.sparks;
    const Float4 both = lowHalfTwice (loadPair (high));
    frame.knifeIn = both;
    frame.glassIn = both;
    if (sparks.spin > 0.0f)
    {
        const Float4 heated = (fastTanh4 (sparks.driveLanes * both + sparks.biasLanes) - sparks.offsetLanes) * sparks.normLanes;
        if (s.engineBlend < 1.0f)
            frame.knifeIn = lowHalfTwice (heated);
        if (s.engineBlend > 0.0f)
            frame.glassIn = highHalves (heated, heated);
    }
}

namespace
{
// A voice's kernel on the channels `lanes` names.
template <typename Kernel>
Float4 onLanes (VoiceLanes lanes, Kernel kernel) noexcept
{
    if (lanes == VoiceLanes::both)
        return kernel (std::integral_constant<VoiceLanes, VoiceLanes::both> {});
    if (lanes == VoiceLanes::left)
        return kernel (std::integral_constant<VoiceLanes, VoiceLanes::left> {});
    return kernel (std::integral_constant<VoiceLanes, VoiceLanes::right> {});
}

Float4 knifeVoiceTick (VoiceMemories& m, const KnifeCoefficients& c, Float4 x, VoiceLanes lanes) noexcept
{
    return onLanes (lanes, [&] (auto which) { return knifeTick<decltype (which)::value> (m, c, x); });
}

Float4 glassVoiceTick (VoiceMemories& m, const GlassCoefficients& c, Float4 x, VoiceLanes lanes) noexcept
{
    return onLanes (lanes, [&] (auto which) { return glassTick<decltype (which)::value> (m, c, x); });
}
} // namespace

ZELK_ALWAYS_INLINE void SoundEngine::filterPaths (SampleFrame& frame, const float*) noexcept
{
    auto& s = state;
    const auto& b = s.block;
    const int channels = b.channels;
    const float blend = s.engineBlend;

    float knife[2] {};
    if (blend < 1.0f)
        runFineStone (b.fine, s.knifeMemories, s.knifeCoefficients[0], s.knifeCoefficients[1], frame.knifeIn, knife,
                      channels, knifeVoiceTick);
    else if (! s.knifeSilent)
        for (auto& memory : s.knifeMemories)
            memory = VoiceMemories {};
    s.knifeSilent = blend >= 1.0f;

    float glass[2] {};
    if (blend > 0.0f)
        runFineStone (b.fine, s.glassMemories, s.glassCoefficients[0], s.glassCoefficients[1], frame.glassIn, glass,
                      channels, glassVoiceTick);
    else if (! s.glassSilent)
        for (auto& memory : s.glassMemories)
            memory = VoiceMemories {};
    s.glassSilent = blend <= 0.0f;

    // At either end of the blend the other path is silent: its 0 adds nothing but the sign of
    // a zero, which x + 0 makes the same as the full mix does.
    if (blend <= 0.0f)
        for (int ch = 0; ch < channels; ++ch)
            frame.wet[ch] = knife[ch] + 0.0f;
    else if (blend >= 1.0f)
        for (int ch = 0; ch < channels; ++ch)
            frame.wet[ch] = 0.0f + glass[ch];
    else
        for (int ch = 0; ch < channels; ++ch)
            frame.wet[ch] = knife[ch] * (1.0f - blend) + glass[ch] * blend;
}

// Pass 1: the input as read (a mono buffer feeds channel 0 to both sides) and the KEEP split,
// which needs nothing but the input.
void SoundEngine::crossoverPass (Signals& signals, const float* const* channels, int offset, int n) noexcept
{
    const int count = state.block.channels;
    for (int i = 0; i < n; ++i)
    {
        signals.input[i][0] = channels[0][offset + i];
        signals.input[i][1] = count > 1 ? channels[1][offset + i] : signals.input[i][0];
    }

    // Both sides at once (a mono buffer splits its one channel twice; the second copy is
    // never heard).
    KeepLanes lanes (state.mixer.keepSplit[0], state.mixer.keepSplit[1], state.block.mixer.keep);
    Float4 peak {};
    for (int i = 0; i < n; ++i)
    {
        const Float4 input = loadPair (signals.input[i]);
        peak = atLeast4 (abs4 (input), peak);
        Float4 low, high;
        lanes.tick (input, low, high);
        storePair (signals.low[i], low);
        storePair (signals.high[i], high);
    }
    lanes.store (state.mixer.keepSplit[0], state.mixer.keepSplit[1]);
    signals.inputPeak = std::max ({ signals.inputPeak, peak[0], peak[1] });
}

// Pass 2: the step clock, FOLLOW, STRIKE, the blend, the voices' coefficients, SPIN and the
// filter paths, sample by sample in the fixed order.
void SoundEngine::voicePass (Signals& signals, const float* values, int offset, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const int j = offset + i;
        if (j > signals.clockSteadyUntil)
        {
            clockStage (j, values);
            signals.clockSteadyUntil = state.sequencer.steadyUntil (j, state.block.samples - 1, values);
        }
        strikeClockStage (values);

        SampleFrame frame;
        frame.input[0] = signals.input[i][0];
        frame.input[1] = signals.input[i][1];
        followStage (frame, values);
        strikeStage (frame, values);
        glideEngineBlend (values);
        voiceCoefficients (frame, values);
        if (j == 0)
            sparksBand (frame);
        spinStage (frame, signals.high[i]);
        filterPaths (frame, values);

        signals.wet[i][0] = frame.wet[0];
        signals.wet[i][1] = frame.wet[1];
        signals.chop[i] = state.chopGain;
    }
}

// Pass 3: SPARKS and CRUSH, the input power for MATCH, and the mixer from PRESS to the soft
// limit, written over the input.
void SoundEngine::outputPass (Signals& signals, float* const* channels, int offset, int n) noexcept
{
    if (state.block.channels == 2)
        outputPassOn<2> (signals, channels, offset, n);
    else
        outputPassOn<1> (signals, channels, offset, n);
}

namespace
{
// A sample of both channels in lanes 0 and 1 (a mono buffer's one channel in both).
template <int Channels>
Float4 pairOf (const float* sides) noexcept
{
    if constexpr (Channels == 2)
        return loadPair (sides);
    else
        return makeFloat4 (sides[0], sides[0], 0.0f, 0.0f);
}
} // namespace

// The state lives in locals for the pass, where nothing the output writes can alias it; what
// runs per channel runs in the lanes of one vector.
template <int Channels>
void SoundEngine::outputPassOn (Signals& signals, float* const* channels, int offset, int n) noexcept
{
    auto& s = state;
    const auto sparks = s.block.sparks;
    const auto band = s.block.sparksBandFilter;
    const auto settings = s.block.mixer;
    auto mixer = s.mixer;
    MixerChannelLanes mixerLanes (mixer);
    SparksLanes sparksLanes (s.sparksFilter);
    float crushHeld[2] { s.crushHeld[0], s.crushHeld[1] };
    float crushCounter = s.crushCounter;

    // SPARKS, CRUSH and the PRESS detectors first: none of them reads what the rest of the
    // mixer writes, and the rest then runs without waiting on them sample by sample. Both
    // channels of a sample in lanes 0 and 1 (a mono buffer's one channel in both).
    float pressTargets[kSubBlock];
    Float4 sparksPeak {}, crushedPeak {};
    Float4 held = makeFloat4 (crushHeld[0], crushHeld[1], 0.0f, 0.0f);
    for (int i = 0; i < n; ++i)
    {
        Float4 wet = pairOf<Channels> (signals.wet[i]);

        if (sparks.amount > 0.0f)
        {
            const Float4 harmonics = sparksTicks (sparksLanes, band, sparks.amount, wet);
            wet = wet + harmonics;
            sparksPeak = atLeast4 (pairMagnitude<Channels> (harmonics), sparksPeak);
        }

        if (sparks.crush > 0.0f)
        {
            wet = crushPair (wet, held, crushHoldPoint (crushCounter, sparks.decimation), sparks.levels);
            crushWrap (crushCounter, sparks.decimation);
        }

        const Float4 magnitude = pairMagnitude<Channels> (wet);
        crushedPeak = atLeast4 (magnitude, crushedPeak);
        storePair (signals.wet[i], wet);

        // The larger magnitude of the first and last channel.
        pressTargets[i] = pressTargetTick (mixer, settings, std::max (magnitude[0], magnitude[1]));
    }
    signals.sparksPeak = std::max ({ signals.sparksPeak, sparksPeak[0], sparksPeak[1] });
    signals.crushedPeak = std::max ({ signals.crushedPeak, crushedPeak[0], crushedPeak[1] });
    crushHeld[0] = held[0];
    if (Channels == 2)
        crushHeld[1] = held[1];

    Float4 processedPeak {};
    float* const left = channels[0] + offset;
    float* const right = channels[Channels - 1] + offset;
    for (int i = 0; i < n; ++i)
    {
        trackInputPower (mixer, settings, signals.input[i][0], signals.input[i][1]);
        const auto mixed = mixerLanesTick<Channels> (mixer, mixerLanes, settings, pairOf<Channels> (signals.wet[i]),
                                                     pairOf<Channels> (signals.low[i]), pairOf<Channels> (signals.input[i]),
                                                     signals.chop[i], pressTargets[i]);
        processedPeak = atLeast4 (mixed.processedMagnitude, processedPeak);
        left[i] = mixed.out[0];
        if constexpr (Channels == 2)
            right[i] = mixed.out[1];
    }
    signals.processedPeak = std::max ({ signals.processedPeak, processedPeak[0], processedPeak[1] });

    // The soft limit, over the written samples: four at a time passed over while none exceeds 1.
    for (int ch = 0; ch < Channels; ++ch)
    {
        float* const samples = channels[ch] + offset;
        int i = 0;
        for (; i + 4 <= n; i += 4)
            if (anyLane (less4 (splat4 (1.0f), abs4 (load4 (samples + i)))))
                for (int k = i; k < i + 4; ++k)
                    samples[k] = softLimitOutput (samples[k]);
        for (; i < n; ++i)
            samples[i] = softLimitOutput (samples[i]);
    }

    mixerLanes.store (mixer, Channels);
    s.mixer = mixer;
    sparksLanes.store (s.sparksFilter, Channels);
    s.crushHeld[0] = crushHeld[0];
    s.crushHeld[1] = crushHeld[1];
    s.crushCounter = crushCounter;
}

// The character shown is GLASS from half way through the crossfade.
void SoundEngine::fillFilterSnapshots (EngineDisplay& display, const float* values) const noexcept
{
    const auto& s = state;
    const bool glassShown = s.engineBlend >= 0.5f;
    const bool fineOn = s.block.fine.on;
    const float keepHz = values[idx::keep];
    const double rate = s.sampleRate;

    const auto fill = [&] (FilterSnapshot& snapshot, int voice, bool inUse) {
        if (glassShown)
            snapshotGlass (snapshot, s.glassCoefficients[voice], rate, keepHz, inUse);
        else
            snapshotKnife (snapshot, s.knifeCoefficients[voice], rate, keepHz, inUse);
    };

    fill (display.voice1, 0, true);
    if (fineOn)
    {
        fill (display.voice2, 1, true);
    }
    else
    {
        display.voice2 = display.voice1;
        display.voice2.inUse = 0;
    }
    display.resonance = glassShown ? s.glassNow[0].resonance : s.knifeNow[0].resonance;
}
} // namespace zelk::tornavel
