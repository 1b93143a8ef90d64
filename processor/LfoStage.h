#pragma once

#include <cstdint>

namespace zelk::tornavel
{
// The three LFOs keep no state of their own: everything follows from the beat clock, so a song
// position always gives the same LFO values, the random waves included.

// LFO k's (0..2) random stream: (k + 1) x 0xfbc97840cc9e25b7, wrapping.
constexpr std::uint64_t lfoStream (int lfo) noexcept
{
    constexpr std::uint64_t streamStep = 0xfbc97840cc9e25b7u;
    return static_cast<std::uint64_t> (static_cast<unsigned> (lfo + 1)) * streamStep;
}

// A held random height in -1..1 for a whole cycle number, the same on every pass.
float lfoRandom (std::int64_t cycle, std::uint64_t stream) noexcept;

// Cycle length in beats of a RATE value; choices above 1/2 count in bars.
double lfoCycleBeats (float rate, double beatsPerBar) noexcept;

// The output, -1..1, of a wave (SINE, TRIANGLE, SQUARE, SAW, RAMP, RANDOM, DRIFT) at a beat
// position, for a cycle of the given length.
float lfoOutput (float wave, double beatClock, double cycleBeats, std::uint64_t stream) noexcept;
} // namespace zelk::tornavel
