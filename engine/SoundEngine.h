#pragma once

#include "engine/EngineDisplay.h"
#include "engine/FilterStage.h"
#include "engine/FineStone.h"
#include "engine/Follow.h"
#include "engine/GlassVoice.h"
#include "engine/KnifeVoice.h"
#include "engine/Mixer.h"
#include "engine/Sparks.h"
#include "engine/StepSequencer.h"
#include "engine/Strike.h"
#include "params/ParamIndices.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <type_traits>

namespace zelk::tornavel
{
// What the audio callback gives every render of a sub-block.
struct TransportInfo
{
    bool fromHost = true;      // false in the standalone program: the engine runs its own clock
    bool playing = false;
    double bpm = 120.0;
    double ppq = 0.0;          // quarter notes at the sub-block's first sample
    double beatsPerBar = 4.0;  // quarter notes in a bar: numerator x 4 / denominator
};

// One step-sequenced filter with both characters, its modules and its mixer: turns a sub-block
// of at most 64 samples of mono or stereo input into the processed output, driven by the table's
// plain parameter values and the transport.
//
// A plain value type: everything but displayLock may be copied byte for byte, which is how
// the processor clones engine A into engine B. render runs on the audio thread only; the
// editor reads the display block through copyDisplay.
class SoundEngine
{
public:
    static constexpr int kSubBlock = 64;
    static constexpr int kValues = kNumTableParams; // the parameter values every render reads

    SoundEngine() = default;
    SoundEngine (const SoundEngine& other) noexcept : state (other.state) {}
    SoundEngine& operator= (const SoundEngine& other) noexcept
    {
        state = other.state;
        return *this;
    }

    // Stores the sample rate (48000 Hz when not above 0) and returns to the playing state of a
    // fresh engine; keeps the own clock's position, the smoothed voice values, the blend, the
    // mix gains, the meters and the display. The next render snaps every smoothed value.
    void reset (double sampleRate) noexcept;

    // Renders one sub-block in place over the first min(channels, 2) channels, with the kValues
    // values to use. Audio thread only: never allocates, locks only displayLock.
    void render (const float* values, juce::AudioBuffer<float>& block, const TransportInfo& transport) noexcept;

    // A copy of the display block, taken under displayLock (the editor's timer).
    EngineDisplay copyDisplay() const noexcept;

    // Writes into `display` what a render publishes of the kValues values alone once its glide
    // has landed: the character shown (engineBlend 0 or 1) and the four lane lengths. For a
    // reader whose copy no render has caught up with (the window while no audio runs); it
    // touches no engine and takes no lock.
    static void showValuesAtRest (EngineDisplay& display, const float* values) noexcept;

    double getSampleRate() const noexcept { return state.sampleRate; }
    double getClockBeats() const noexcept { return state.clockBeats; }
    bool isRunning() const noexcept { return state.running; }
    const StepSequencer& getSequencer() const noexcept { return state.sequencer; }

    // Held only while the display block is written (audio thread) or copied (editor).
    mutable juce::SpinLock displayLock;

private:
    // Smoothing coefficients of the frame, a = 1 - exp(-1 / (rate x T)), worked out once per
    // sub-block. The modules' own (STRIKE gate, PRESS, MATCH, MIX and DRY, FOLLOW) live in
    // their settings.
    struct Smoothing
    {
        float cutoff = 1.0f;        // filter cutoff and resonance: max(glide, 1.5 ms)
        float voice = 1.0f;         // every other voice value: max(glide, 3 ms)
        float freno = 1.0f;         // 50 ms
        float blend = 1.0f;         // KNIFE / GLASS blend, 6 ms
    };

    // Everything that depends only on the values, the transport and the buffer: recomputed at
    // the start of every render.
    struct SubBlock
    {
        int channels = 0;
        int samples = 0;
        double bpm = 120.0;
        double beatsPerSample = 0.0; // 0 while the clock stands
        double startBeats = 0.0;     // clock position at the first sample
        RateInfo rate;               // sample rate, pi / rate and the shared frequency ceiling
        Smoothing smoothing;

        // The stages' constants of the sub-block.
        KnifeSettings knife;
        GlassSettings glass;
        FineStoneRouting fine;
        FollowSettings follow;
        StrikeSettings strike;
        SparksSettings sparks;
        ButterworthCoefficients sparksBandFilter; // set on the sub-block's first sample
        bool glassChosen = false;           // ENGINE is GLASS (the SPARKS band follows it)
        MixerSettings mixer;
    };

    // The whole state of an engine. Trivially copyable: engine B is a byte copy of engine A.
    struct State
    {
        double sampleRate = 48000.0;

        // KNIFE and GLASS voices. Memories of voice 1 and of voice 2, each on both channels.
        // Voice 2 is the FINE STONE voice.
        VoiceMemories knifeMemories[2];
        VoiceMemories glassMemories[2];
        KnifeVoice knifeNow[2];     // smoothed
        KnifeVoice knifeTarget[2];  // of the current step
        GlassVoice glassNow[2];
        GlassVoice glassTarget[2];
        // The last sample's coefficients per voice; they also remember the inputs their costly
        // parts (tan, pow) came from, so those are worked out again only when the inputs move.
        KnifeCoefficients knifeCoefficients[2];
        GlassCoefficients glassCoefficients[2];

        bool knifeSilent = true;    // the KNIFE memories are all 0 (cleared, and not run since)
        bool glassSilent = true;    // likewise GLASS

        // A voice whose last smoothing came to rest while nothing but the pushes can have
        // moved since (its targets, settings and smoothed values stand): its coefficients stand
        // while the pushes do. Cleared wherever the targets, settings or smoothed values change.
        bool knifeSteady[2] {}, glassSteady[2] {};
        // The smoothed values of a path at rest stand on their targets (set when they were
        // copied there, cleared when the targets or the values move).
        bool knifeOnTargets[2] {}, glassOnTargets[2] {};

        float engineBlend = 0.0f;   // 0 = KNIFE only, 1 = GLASS only
        bool snapPending = true;    // the next render jumps every smoothed value to its target

        MixerState mixer;           // KEEP, PRESS, MATCH, DC blocker, cuts, MIX and DRY gains
        float sparksFilter[2][6] {};// per channel, SPARKS exciter memories

        StepSequencer sequencer;    // steps, lane positions, DRUNK walk, history, jitter, skip

        double clockBeats = 0.0;    // the engine's own beat position (quarter notes)
        bool running = false;       // the step clock runs
        double silenceSeconds = 3.0;// since the input last rose above 0.001 (own clock only)
        double strikeTime = 10.0;   // seconds since the last strike
        double strikeLength = 1.0;  // seconds of one strike
        float strikeFlash = 0.0f;   // 1 at each strike, decays per sample
        float followEnv = 0.0f;     // FOLLOW envelope, linear peak level
        float chopGain = 1.0f;      // STRIKE amplitude gate, 1 = open
        float kickOctaves = 0.0f;   // STRIKE kick of the cutoff
        float kickResonance = 0.0f; // STRIKE kick of the KNIFE resonance
        StrikeDecay strikeDecay;    // the kick's fall, carried from sample to sample
        float frenoHold = 0.0f;     // FRENO smoothed to 0..1
        float crushHeld[2] {};      // per channel, the CRUSH sample being held
        float crushCounter = 0.0f;

        EngineDisplay display;      // guarded by displayLock
        float meters[4] {};         // decaying peaks: input, processed, sparks, crushed

        SubBlock block;             // prepared at the start of every render

        // What the sub-block's constants were last worked out from: a stage's constants are
        // worked out again only when its values, the rate or the step's length moved.
        struct Prepared
        {
            double sampleRate = 0.0; // 0: nothing prepared yet
            double stepSeconds = 0.0;
            float values[kValues] {};
        } prepared;
    };

    static_assert (std::is_trivially_copyable_v<State>, "engine B is cloned from engine A byte for byte");

    // The stages run in three passes over a sub-block: the crossover, the voices, the output.
    // Each pass keeps the fixed order of its stages, and no stage reads what a later pass
    // writes within the same sample, so the sound is that of one pass through every stage;
    // short passes let the processor overlap the long chains of neighbouring samples.
    // These are the signals handed from pass to pass, and the sub-block's peaks.
    struct Signals
    {
        float input[kSubBlock][2];  // as read: also the dry signal of the mix
        float low[kSubBlock][2];    // KEEP low band, waits for the mixer
        float high[kSubBlock][2];   // KEEP high band, on to SPIN and the filter paths
        float wet[kSubBlock][2];    // the processed signal
        float chop[kSubBlock];      // STRIKE gate of each sample

        int clockSteadyUntil = -1;  // the step clock changes nothing through this sample

        float inputPeak = 0.0f;
        float processedPeak = 0.0f;
        float sparksPeak = 0.0f;
        float crushedPeak = 0.0f;
    };

    // Signals handed from stage to stage within one sample of the voice pass.
    struct SampleFrame
    {
        float input[2] {};          // as read
        float followPush = 0.0f;    // FOLLOW push, scaled per character by the voices
        float kickEnvelope = 0.0f;  // STRIKE kick envelope
        Float4 knifeIn {};          // high band after the KNIFE SPIN drive: left, right, left, right
        Float4 glassIn {};          // high band after the GLASS heat, likewise
        float wet[2] {};            // the processed signal
        float knifeCutoffHz = 0.0f; // voice 1 cutoffs of this sample (0 when the path rests)
        float glassCutoffHz = 0.0f;
    };

    // Preparation of a render.
    void prepareClock (const juce::AudioBuffer<float>& block, const TransportInfo& transport) noexcept;
    void prepareSmoothing (const float* values) noexcept;
    void snapToTargets (const float* values) noexcept;

    // Voice and module stages.
    void prepareModules (const float* values) noexcept;                          // FOLLOW, STRIKE, SPARKS and mixer constants of the sub-block
    bool preparedFromOther (const float* values, int first, int last) const noexcept; // those values or the rate moved since
    bool sectionMoved (const float* values, int tableSection) const noexcept;          // likewise, the rows of a section::
    void setVoiceTargets (const float* values, int voice, const std::int32_t* positions) noexcept; // targets of one voice from the lanes' steps
    void snapVoices() noexcept;                                                  // smoothed voice values jump to their targets
    void clearVoiceMemories() noexcept;                                          // every KNIFE and GLASS filter memory to 0
    bool recoverVoiceMemories() noexcept;                                        // clears non-finite filter instances; false if any was
    void crossoverPass (Signals& signals, const float* const* channels, int offset, int n) noexcept; // input read, KEEP split
    void voicePass (Signals& signals, const float* values, int offset, int n) noexcept;             // clock to filter paths
    void outputPass (Signals& signals, float* const* channels, int offset, int n) noexcept;         // SPARKS, CRUSH, the mixer
    template <int Channels>
    void outputPassOn (Signals& signals, float* const* channels, int offset, int n) noexcept;
    void followStage (SampleFrame& frame, const float* values) noexcept;         // FOLLOW envelope and its cutoff push
    void strikeStage (SampleFrame& frame, const float* values) noexcept;         // STRIKE gate and kick
    void voiceCoefficients (SampleFrame& frame, const float* values) noexcept;   // smoothed KNIFE and GLASS coefficients of both voices
    void voiceTargetsMoved (int voice) noexcept;                                 // a voice's targets were written
    void sparksBand (SampleFrame& frame) noexcept;                               // SPARKS band frequency, first sample of a sub-block
    void spinStage (SampleFrame& frame, const float (&high)[2]) noexcept;        // SPIN drive of the high band
    void filterPaths (SampleFrame& frame, const float* values) noexcept;         // KNIFE and GLASS paths through FINE STONE, blended
    void fillFilterSnapshots (EngineDisplay& display, const float* values) const noexcept; // both voices' snapshots and the shown resonance

    // Per-sample stages of the frame itself.
    void clockStage (int j, const float* values) noexcept;
    void strikeClockStage (const float* values) noexcept;
    void glideEngineBlend (const float* values) noexcept;

    // After the last sample.
    void recover (juce::AudioBuffer<float>& block) noexcept;
    bool moduleStateIsFinite() const noexcept;
    void clearPlayingState (bool keepRunningAndPositions) noexcept;
    void updateMeters (const Signals& signals) noexcept;
    void publishDisplay (const float* values) noexcept;

    State state;
};
} // namespace zelk::tornavel
