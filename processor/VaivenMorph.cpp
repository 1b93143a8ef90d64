#include "processor/VaivenMorph.h"

#include "engine/ParamValues.h"

#include <algorithm>
#include <cmath>

namespace zelk::tornavel::vaiven
{
namespace
{
constexpr double kTwoPi = 6.283185307179586476925;

// Tempo of the block's beats: 120 when none is given, held where a crossing stays musical.
constexpr double kFallbackTempo = 120.0;
constexpr double kSlowestTempo = 20.0, kFastestTempo = 999.0;

// Tide cycle in beats by TIDE RATE: "1/4", "1/2", "1 BAR", "2 BARS" .. "64 BARS".
constexpr double kTideCycleBeats[] { 1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 128.0, 256.0 };
constexpr double kShortestTideBeats = 0.25;

// Crossing time in beats by CROSSING: "CUT", "1/16", "1/4", "1/2", "1 BAR" .. "16 BARS".
constexpr double kCrossingBeats[] { 0.0, 0.25, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0 };

// The PAD tides stay this far inside the pad around their centre, and circle at this radius.
constexpr double kTideCentreLow = 0.3, kTideCentreHigh = 0.7;
constexpr double kCircleRadius = 0.3;
constexpr double kFigureHeight = 0.18;

// The corner tour: W, X, Z, Y (shores A, B, D, C).
constexpr double kCorners[4][2] { { 0.0, 0.0 }, { 1.0, 0.0 }, { 1.0, 1.0 }, { 0.0, 1.0 } };

constexpr double kNoPairWeight = 1.0e-6;

// A crossing's remainder this close to one step is rounding, not distance.
constexpr double kLandingSlack = 1.0 + 1.0e-9;

int shoresOnRoute (int numShores) noexcept
{
    return std::clamp (numShores, 2, kMaxShores);
}

double smoothstep (double t) noexcept
{
    return t * t * (3.0 - 2.0 * t);
}

// Cell k of f within [0, cells): f is a phase in [0, 1), so the floor never leaves 0..cells-1.
int cellOf (double f, int cells) noexcept
{
    return std::min (static_cast<int> (std::floor (f * cells)), cells - 1);
}
} // namespace

double blockBeats (int numSamples, double sampleRate, double tempo) noexcept
{
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate) || numSamples <= 0)
        return 0.0;
    const double bpm = std::clamp ((tempo > 0.0 && std::isfinite (tempo)) ? tempo : kFallbackTempo,
                                   kSlowestTempo, kFastestTempo);
    return static_cast<double> (numSamples) / sampleRate * bpm / 60.0;
}

double tideCycleBeats (float rateChoice) noexcept
{
    return std::max (kTideCycleBeats[wholeValue (rateChoice, 0, 8)], kShortestTideBeats);
}

double crossingBeats (float crossingChoice) noexcept
{
    return kCrossingBeats[wholeValue (crossingChoice, 0, 8)];
}

double tideFraction (double tidePhase) noexcept
{
    if (! std::isfinite (tidePhase))
        return 0.0;
    const double f = tidePhase - std::floor (tidePhase);
    return (f >= 0.0 && f < 1.0) ? f : 0.0; // a tiny negative phase can round up to 1
}

double lineTideFerry (int shape, double f, int numShores) noexcept
{
    const int n = shoresOnRoute (numShores);
    const int m = n - 1;

    switch (shape)
    {
        case ramp:
            return f;

        case step:
            return static_cast<double> (cellOf (f, n)) / m;

        case hold:
        {
            // Out and back; between shores k and k + 1 it rests on k for the first half of the
            // way, then crosses with a smoothstep.
            const double u = (1.0 - std::abs (2.0 * f - 1.0)) * m;
            const int k = std::min (static_cast<int> (std::floor (u)), n - 2);
            const double t = std::clamp (2.0 * (u - k - 0.5), 0.0, 1.0);
            return (k + smoothstep (t)) / m;
        }

        case sine:
        default:
            return 0.5 - 0.5 * std::cos (kTwoPi * f);
    }
}

double crossFerry (double ferry, double target, double step) noexcept
{
    const double distance = target - ferry;
    if (std::abs (distance) <= step * kLandingSlack)
        return target;
    return distance > 0.0 ? ferry + step : ferry - step;
}

void padTidePuck (int shape, double f, const double (&target)[2], double (&puck)[2]) noexcept
{
    const double cx = std::clamp (target[0], kTideCentreLow, kTideCentreHigh);
    const double cy = std::clamp (target[1], kTideCentreLow, kTideCentreHigh);
    double x = cx, y = cy;

    switch (shape)
    {
        case ramp: // a figure 8
            x = cx + kCircleRadius * std::sin (kTwoPi * f);
            y = cy + kFigureHeight * std::sin (2.0 * kTwoPi * f);
            break;

        case step:
        {
            const int k = cellOf (f, 4);
            x = kCorners[k][0];
            y = kCorners[k][1];
            break;
        }

        case hold:
        {
            const double p = 4.0 * f;
            const int k = cellOf (f, 4);
            const double t = smoothstep (std::clamp (2.0 * (p - k - 0.5), 0.0, 1.0));
            const auto& from = kCorners[k];
            const auto& to = kCorners[(k + 1) % 4];
            x = from[0] + t * (to[0] - from[0]);
            y = from[1] + t * (to[1] - from[1]);
            break;
        }

        case sine: // a circle
        default:
            x = cx + kCircleRadius * std::cos (kTwoPi * f);
            y = cy + kCircleRadius * std::sin (kTwoPi * f);
            break;
    }

    puck[0] = std::clamp (x, 0.0, 1.0);
    puck[1] = std::clamp (y, 0.0, 1.0);
}

void crossPuck (double (&puck)[2], const double (&target)[2], double step) noexcept
{
    const double dx = target[0] - puck[0];
    const double dy = target[1] - puck[1];
    const double length = std::sqrt (dx * dx + dy * dy);
    if (length <= step * kLandingSlack)
    {
        puck[0] = target[0];
        puck[1] = target[1];
        return;
    }
    puck[0] += dx * step / length;
    puck[1] += dy * step / length;
}

Segment lineSegment (double ferry, int numShores) noexcept
{
    const int n = shoresOnRoute (numShores);
    const double at = ferry > 0.0 ? std::min (ferry, 1.0) : 0.0; // not a number counts as 0
    const double x = at * (n - 1);
    Segment segment;
    segment.first = std::clamp (static_cast<int> (std::floor (x)), 0, n - 2);
    segment.share = static_cast<float> (std::clamp (x - segment.first, 0.0, 1.0));
    return segment;
}

float lineWeightOfB (const Segment& segment) noexcept
{
    return segment.first % 2 == 0 ? segment.share : 1.0f - segment.share;
}

void padWeights (const double (&puck)[2], float (&weights)[kPadShores]) noexcept
{
    const auto x = static_cast<float> (puck[0] > 0.0 ? std::min (puck[0], 1.0) : 0.0);
    const auto y = static_cast<float> (puck[1] > 0.0 ? std::min (puck[1], 1.0) : 0.0);
    weights[0] = (1.0f - x) * (1.0f - y); // A, corner W
    weights[1] = x * (1.0f - y);          // B, corner X
    weights[2] = (1.0f - x) * y;          // C, corner Y
    weights[3] = x * y;                   // D, corner Z
}

Ranking rankShores (const float (&weights)[kPadShores]) noexcept
{
    Ranking ranking;
    for (int j = 1; j < kPadShores; ++j)
        if (weights[j] > weights[ranking.dominant])
            ranking.dominant = j;

    ranking.runnerUp = ranking.dominant == 0 ? 1 : 0;
    for (int j = 0; j < kPadShores; ++j)
        if (j != ranking.dominant && weights[j] > weights[ranking.runnerUp])
            ranking.runnerUp = j;
    return ranking;
}

void updatePair (int (&pair)[2], const Ranking& ranking, const float (&weights)[kPadShores]) noexcept
{
    const auto held = [&pair] (int shore) { return pair[0] == shore || pair[1] == shore; };

    if (! held (ranking.dominant))
    {
        int slot = 0;
        if (pair[0] == ranking.runnerUp)
            slot = 1;
        else if (pair[1] == ranking.runnerUp)
            slot = 0;
        else
            slot = weights[pair[0]] <= weights[pair[1]] ? 0 : 1;
        pair[slot] = ranking.dominant;
    }

    if (! held (ranking.runnerUp))
        pair[pair[0] == ranking.dominant ? 1 : 0] = ranking.runnerUp;
}

float padWeightOfB (const int (&pair)[2], const float (&weights)[kPadShores]) noexcept
{
    const float sum = weights[pair[0]] + weights[pair[1]];
    return sum > kNoPairWeight ? weights[pair[1]] / sum : 0.5f;
}
} // namespace zelk::tornavel::vaiven
