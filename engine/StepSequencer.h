#pragma once

#include <cstdint>
#include <limits>

namespace zelk::tornavel
{
// The step hash: a number in [0, 1) from a hashed step number h and a stream constant. The
// mixing steps of splitmix64 without its final shift; the top 24 bits make the fraction. Every
// random choice of the sequencer comes from here, so a song position always plays the same.
float stepHash (std::uint64_t h, std::uint64_t stream) noexcept;

// The hash input of a step number (two's complement, wrapping).
constexpr std::uint64_t hashInputOf (std::int64_t step) noexcept
{
    return static_cast<std::uint64_t> (step) * 0x9e3779b97f4a7c15ull;
}

namespace hashStream
{
    constexpr std::uint64_t chance = 0x3d2c7579833387b6ull;
    constexpr std::uint64_t jitter = 0xfacbfb4af9221a85ull;
    constexpr std::uint64_t random[4] { 0x1e963abcc199c3dbull, 0xddee8229de7ea994ull,
                                        0x9d46c996fb638f4dull, 0x5c9f110418487506ull };
    constexpr std::uint64_t drunk[4] { 0x3c5014abafb85e41ull, 0xfba85c18cc9d43faull,
                                       0xbb00a385e98229b3ull, 0x7a58eaf306670f6cull };
} // namespace hashStream

// Turns the beat position into steps of the four lanes (EDGE, BITE, SHAPE, STRIKES): which step
// plays, when a new one begins, how the lanes move (DIRECTION), what the PEDAL does to each
// step, the position history the FINE STONE voice lags behind on, and when a step strikes.
// Deterministic: the same song position gives the same steps on every pass.
//
// Plain, trivially copyable state owned by the sound engine; audio thread only.
class StepSequencer
{
public:
    static constexpr int kLanes = 4;
    static constexpr int kHistory = 32;
    static constexpr int kMaxLaneLength = 64;
    static constexpr std::int64_t kNoStep = std::numeric_limits<std::int64_t>::min();

    enum Direction : int
    {
        forward = 0,
        backward = 1,
        pendulum = 2,
        random = 3,
        drunk = 4
    };

    // What one sample of the clock brought.
    struct Tick
    {
        bool newStep = false;       // a step began: the voices take new targets
        bool strike = false;        // the step strikes now
        double strikeSeconds = 0.0; // length of one strike, when it strikes
    };

    // Back to the constructed state: no step; positions, walk, history, jitter and skip cleared.
    // The engine's recovery keeps the lane positions so the pattern carries on where it was.
    void reset (bool keepPositions = false) noexcept;

    // Forgets the step now playing, so the next sample begins one (clock start and stop).
    void forgetStep() noexcept { lastStep = kNoStep; }

    // Once per sub-block, after the clock state is known: step length, swing split, RESTART
    // period and FINE LAG distance from the values; the clock's start, speed and tempo.
    void prepare (const float* values, double beatsPerBar, double beatsPerSample, double startBeats,
                  double bpm) noexcept;

    // The clock at sample j of the sub-block: begins a new step when one is due and fires strikes.
    Tick advance (int j, const float* values) noexcept;

    // After advance (j): the last sample up to `last` through which the clock stands where it
    // stands at j (the same RESTART period, step and strike), so that advancing through the
    // samples after j would change nothing. The position only grows within a render, so every
    // sample between two that stand alike stands alike too.
    int steadyUntil (int j, int last, const float* values) const noexcept;

    // Where a beat position stands within its (swung) step, 0..1, with the RESTART wrap.
    float phaseAt (double beats) const noexcept;

    // Current state, for the voices and the display.
    const std::int32_t* positions() const noexcept { return lanePos; }
    const std::int32_t* lagPositions() const noexcept;   // the set FINE LAG steps back
    std::int64_t currentStep() const noexcept { return lastStep; }
    float jitterOctaves() const noexcept { return jitter; }
    bool skipped() const noexcept { return stepSkipped; }

    // Prepared lengths in quarter notes: the step, and the two steps of a swung pair.
    double stepLengthBeats() const noexcept { return stepBeats; }
    double firstStepBeats() const noexcept { return firstBeats; }
    double secondStepBeats() const noexcept { return secondBeats; }
    double restartPeriodBeats() const noexcept { return restartBeats; }

    // Step length of a RATE value in quarter notes (12 and above: one bar).
    static double stepBeatsOf (float rate, double beatsPerBar) noexcept;
    // Length of lane l (its LENGTH value truncated and clamped to 1..64).
    static int laneLengthOf (const float* values, int lane) noexcept;
    // Position of shifted step t in a lane of length L for every direction but DRUNK.
    static int positionFor (int direction, std::int64_t t, int length, int lane) noexcept;

private:
    // Where sample j of the sub-block lies: the RESTART period, the pair of steps, which of the
    // two, and the phase within it.
    struct Place
    {
        double wrappedBeats = 0.0;
        std::int64_t period = 0;
        std::int64_t pair = 0;
        bool inFirst = true;
        double phase = 0.0;
        double length = 0.0;       // quarter notes of the step it lies in

        std::int64_t step() const noexcept { return 2 * pair + (inFirst ? 0 : 1); }
    };

    Place placeOf (int j) const noexcept;
    int strikesOf (const float* values) const noexcept;
    int strikeAt (const Place& place, int strikes) const noexcept;
    bool standsAlike (const Place& a, const Place& b, int strikes) const noexcept;

    void beginStep (std::int64_t step, std::int64_t period, const float* values) noexcept;
    double wrapped (double beats) const noexcept;

    // State that follows the song.
    std::int64_t lastStep = kNoStep;
    std::int64_t lastPeriod = 0;             // RESTART period of the step now playing
    bool frenoHeld = false;                  // FRENO was on at the last sample
    std::int32_t lastStrike = -1;            // strike number within the step, -1 = none
    std::int32_t lanePos[kLanes] {};
    std::int32_t drunkPos[kLanes] {};        // the DRUNK walk's own positions
    std::int32_t history[kHistory][kLanes] {};
    std::int32_t historyIndex = 0;           // slot of the newest set
    float jitter = 0.0f;                     // cutoff offset of the step in octaves
    bool stepSkipped = false;                // the step did not come (CHANCE)

    // Prepared once per sub-block.
    double stepBeats = 0.25;
    double firstBeats = 0.25;
    double secondBeats = 0.25;
    double restartBeats = 0.0;               // 0 = no restart
    double beatsPerSample = 0.0;
    double startBeats = 0.0;
    double secondsPerBeat = 0.5;
    std::int32_t lagDistance = 0;
};
} // namespace zelk::tornavel
