#pragma once

#include <cstdint>

namespace zelk::tornavel
{
// The geometry of the VAIVEN morph, as plain functions of their inputs: where a tide puts the
// ferry or the puck, how a crossing moves them, which shores a position lies between and with
// what weights, and which two shores the engines hold on the pad. No state of its own; the
// processor's VAIVEN stage keeps the positions and calls these once per block (audio thread).

namespace vaiven
{
    constexpr int kMaxShores = 8;
    constexpr int kPadShores = 4;

    enum TideShape : int
    {
        sine = 0, // LINE: out to the last shore and back; PAD: a circle
        ramp = 1, // LINE: out, then a cut back to A; PAD: a figure 8
        step = 2, // LINE: a cut to each shore in turn; PAD: each corner in turn
        hold = 3  // LINE and PAD: rests at each shore, then crosses to the next
    };

    // Beats a block of `numSamples` covers: (N / rate) x T / 60 with T the tempo when above 0,
    // else 120, held within 20..999 BPM. 0 when the rate is not above 0.
    double blockBeats (int numSamples, double sampleRate, double tempo) noexcept;

    // Cycle length of a TIDE RATE choice ("1/4" .. "64 BARS") in beats, never below 0.25.
    double tideCycleBeats (float rateChoice) noexcept;

    // Crossing time of a CROSSING choice ("CUT" .. "16 BARS") in beats; 0 is CUT.
    double crossingBeats (float crossingChoice) noexcept;

    // The phase within the cycle, 0 <= f < 1, of a tide position in cycles; 0 for a position
    // that is not a finite number.
    double tideFraction (double tidePhase) noexcept;

    // The ferry a tide of the given shape puts at phase f on a route of n shores.
    double lineTideFerry (int shape, double f, int numShores) noexcept;

    // The ferry one block of crossing moves towards `target`: at most `step`, never past it.
    // A remainder within rounding of one step counts as reached, so a crossing lands in the
    // number of blocks its time gives.
    double crossFerry (double ferry, double target, double step) noexcept;

    // The puck a tide of the given shape puts at phase f around the knobs' target, clamped to
    // the pad.
    void padTidePuck (int shape, double f, const double (&target)[2], double (&puck)[2]) noexcept;

    // The puck one block of crossing moves towards `target` in a straight line, at most `step`
    // (within rounding, as for the ferry).
    void crossPuck (double (&puck)[2], const double (&target)[2], double step) noexcept;

    // Where the ferry lies on a route of n shores: between shores `first` and `first + 1`,
    // `share` of the way.
    struct Segment
    {
        int first = 0;
        float share = 0.0f;
    };
    Segment lineSegment (double ferry, int numShores) noexcept;

    // Engine B's share on a segment: the ferry's nearness to the odd-numbered shore, since the
    // even shores sit on engine A and the odd ones on engine B.
    float lineWeightOfB (const Segment& segment) noexcept;

    // Bilinear weights of the four corners W, X, Y, Z (shores A to D) at a puck position.
    void padWeights (const double (&puck)[2], float (&weights)[kPadShores]) noexcept;

    // The heaviest shore and the next, the lowest number winning every tie.
    struct Ranking
    {
        int dominant = 0;
        int runnerUp = 1;
    };
    Ranking rankShores (const float (&weights)[kPadShores]) noexcept;

    // Keeps the engines on their shores as long as they may: a shore enters the pair only when
    // it becomes the dominant or the runner-up, and it takes the slot of the shore that left
    // the two highest. `pair` holds two different shores before and after.
    void updatePair (int (&pair)[2], const Ranking& ranking, const float (&weights)[kPadShores]) noexcept;

    // Engine B's share on the pad: its shore's weight over the pair's, 0.5 when they weigh
    // next to nothing.
    float padWeightOfB (const int (&pair)[2], const float (&weights)[kPadShores]) noexcept;
} // namespace vaiven
} // namespace zelk::tornavel
