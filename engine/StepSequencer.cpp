#include "engine/StepSequencer.h"

#include "engine/ParamValues.h"
#include "params/ParamIndices.h"

#include <algorithm>
#include <cmath>

namespace zelk::tornavel
{
namespace
{
constexpr double kShortestStepBeats = 0.0001;
constexpr float kMaxSwing = 0.75f;
constexpr int kMaxLag = 15;
constexpr int kMaxStrikes = 4;
constexpr double kShortestStrikeSeconds = 0.002;
constexpr float kJitterOctaves = 2.0f; // JITTER 1 reaches +-2 octaves
constexpr int kMaxShift = 1 << 20;

// Beat positions this far out still give exact step numbers in 64 bits.
constexpr double kFarthestBeat = 1.0e12;

// Step length in quarter notes by RATE choice; 12 and above is one bar.
constexpr double kRateBeats[] { 0.0625, 1.0 / 12.0, 0.125, 1.0 / 6.0, 0.25, 0.375,
                                1.0 / 3.0, 0.5, 0.75, 2.0 / 3.0, 1.0, 2.0 };
constexpr int kBarRate = 12;

// RESTART period in bars by choice: NEVER, 1, 2, 4, 8.
constexpr int kRestartBars[] { 0, 1, 2, 4, 8 };

constexpr std::int64_t floorMod (std::int64_t a, std::int64_t m) noexcept
{
    const auto r = a % m;
    return r < 0 ? r + m : r;
}
} // namespace

float stepHash (std::uint64_t h, std::uint64_t stream) noexcept
{
    auto x = h ^ stream;
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return static_cast<float> (x >> 40) * (1.0f / 16777216.0f);
}

double StepSequencer::stepBeatsOf (float rate, double beatsPerBar) noexcept
{
    const int choice = wholeValue (rate, 0, kBarRate);
    return choice >= kBarRate ? beatsPerBar : kRateBeats[choice];
}

int StepSequencer::laneLengthOf (const float* values, int lane) noexcept
{
    return wholeValue (values[idx::edgeLength + lane], 1, kMaxLaneLength);
}

int StepSequencer::positionFor (int direction, std::int64_t t, int length, int lane) noexcept
{
    const auto L = static_cast<std::int64_t> (std::max (length, 1));

    switch (direction)
    {
        case backward:
            return static_cast<int> (L - 1 - floorMod (t, L));

        case pendulum:
        {
            if (L < 2)
                return 0;
            // The ends are played once per sweep: 0 1 2 3 2 1 0 1 ...
            const auto period = 2 * L - 2;
            const auto m = floorMod (t, period);
            return static_cast<int> (m < L ? m : period - m);
        }

        case random:
        {
            const float u = stepHash (hashInputOf (t), hashStream::random[lane]);
            return std::clamp (static_cast<int> (static_cast<float> (L) * u), 0, static_cast<int> (L - 1));
        }

        default:
            return static_cast<int> (floorMod (t, L));
    }
}

void StepSequencer::reset (bool keepPositions) noexcept
{
    lastStep = kNoStep;
    lastPeriod = 0;
    lastStrike = -1;
    frenoHeld = false;
    if (! keepPositions)
        std::fill (std::begin (lanePos), std::end (lanePos), 0);
    std::fill (std::begin (drunkPos), std::end (drunkPos), 0);
    for (auto& set : history)
        std::fill (std::begin (set), std::end (set), 0);
    historyIndex = 0;
    jitter = 0.0f;
    stepSkipped = false;
}

void StepSequencer::prepare (const float* values, double beatsPerBar, double beatsPerSampleIn,
                             double start, double bpm) noexcept
{
    const double bar = (std::isfinite (beatsPerBar) && beatsPerBar > 0.0) ? beatsPerBar : 4.0;

    stepBeats = std::max (stepBeatsOf (values[idx::rate], bar), kShortestStepBeats);

    // Every second step of a pair comes late by the swing.
    const float swing = std::clamp (values[idx::swing], 0.0f, kMaxSwing);
    firstBeats = (1.0 + static_cast<double> (swing)) * stepBeats;
    secondBeats = 2.0 * stepBeats - firstBeats;

    restartBeats = isOn (values[idx::pedalOn])
                       ? kRestartBars[wholeValue (values[idx::restart], 0, 4)] * bar
                       : 0.0;

    lagDistance = wholeValue (values[idx::fineLag], 0, kMaxLag);

    beatsPerSample = std::isfinite (beatsPerSampleIn) ? beatsPerSampleIn : 0.0;
    startBeats = std::isfinite (start) ? std::clamp (start, -kFarthestBeat, kFarthestBeat) : 0.0;
    secondsPerBeat = 60.0 / ((std::isfinite (bpm) && bpm > 1.0) ? bpm : 120.0);
}

double StepSequencer::wrapped (double beats) const noexcept
{
    if (restartBeats <= 0.0)
        return beats;
    const double p = std::fmod (beats, restartBeats);
    return p < 0.0 ? p + restartBeats : p;
}

float StepSequencer::phaseAt (double beats) const noexcept
{
    const double p = wrapped (std::isfinite (beats) ? std::clamp (beats, -kFarthestBeat, kFarthestBeat) : 0.0);
    const double pair = 2.0 * stepBeats;
    const double r = p - std::floor (p / pair) * pair;
    const double phase = r < firstBeats ? r / firstBeats : (r - firstBeats) / secondBeats;
    return std::clamp (static_cast<float> (phase), 0.0f, 1.0f);
}

StepSequencer::Place StepSequencer::placeOf (int j) const noexcept
{
    Place place;
    const double raw = static_cast<double> (j) * beatsPerSample + startBeats;
    const double p = wrapped (raw);
    place.wrappedBeats = p;
    place.period = restartBeats > 0.0 ? static_cast<std::int64_t> (std::floor (raw / restartBeats)) : 0;

    // Which step of the swung pair the sample lies in.
    const double pair = 2.0 * stepBeats;
    place.pair = static_cast<std::int64_t> (std::floor (p / pair));
    const double r = p - static_cast<double> (place.pair) * pair;
    place.inFirst = r < firstBeats;
    place.phase = place.inFirst ? r / firstBeats : (r - firstBeats) / secondBeats;
    place.length = place.inFirst ? firstBeats : secondBeats;
    return place;
}

int StepSequencer::strikesOf (const float* values) const noexcept
{
    return wholeValue (values[idx::strikesStep0 + lanePos[3]], 1, kMaxStrikes);
}

// Strikes split the step evenly.
int StepSequencer::strikeAt (const Place& place, int strikes) const noexcept
{
    return std::min (static_cast<int> (static_cast<float> (strikes) * static_cast<float> (place.phase)), strikes - 1);
}

bool StepSequencer::standsAlike (const Place& a, const Place& b, int strikes) const noexcept
{
    return a.period == b.period && a.pair == b.pair && a.inFirst == b.inFirst && b.wrappedBeats >= a.wrappedBeats
           && strikeAt (a, strikes) == strikeAt (b, strikes);
}

StepSequencer::Tick StepSequencer::advance (int j, const float* values) noexcept
{
    Tick tick;
    const auto place = placeOf (j);
    const auto period = place.period;

    // FRENO holds the step it caught; releasing it starts the step under the play head, unless
    // that is the step it caught (even a RESTART period or more later: the held step simply
    // plays on, with no extra strike or DRUNK move). While FRENO is off a wrap of the RESTART
    // period begins a step even when the number repeats, so a step as long as the period still
    // moves on and strikes.
    const bool frenoOn = isOn (values[idx::freno]);
    if (! frenoOn)
    {
        const std::int64_t step = place.step();
        const bool begins = frenoHeld ? step != lastStep : (step != lastStep || period != lastPeriod);
        if (begins)
        {
            beginStep (step, period, values);
            tick.newStep = true;
        }
        else
        {
            lastPeriod = period;
        }
    }
    frenoHeld = frenoOn;

    // A held or skipped step stays silent.
    const int strikes = strikesOf (values);
    const int strike = strikeAt (place, strikes);
    if (strike != lastStrike)
    {
        lastStrike = strike;
        if (! isOn (values[idx::freno]) && ! stepSkipped)
        {
            tick.strike = true;
            tick.strikeSeconds = std::max (place.length * secondsPerBeat / strikes, kShortestStrikeSeconds);
        }
    }

    return tick;
}

// After advance (j) the step and the strike are those of sample j, and FRENO has been read for
// the sub-block, so a later sample that stands alike begins nothing and fires nothing.
int StepSequencer::steadyUntil (int j, int last, const float* values) const noexcept
{
    if (last <= j)
        return j;
    const auto here = placeOf (j);
    const int strikes = strikesOf (values);
    if (standsAlike (here, placeOf (last), strikes))
        return last;

    // Something happens by `last`: find the last sample before it.
    int steady = j, moved = last;
    while (moved - steady > 1)
    {
        const int middle = steady + (moved - steady) / 2;
        if (standsAlike (here, placeOf (middle), strikes))
            steady = middle;
        else
            moved = middle;
    }
    return steady;
}

void StepSequencer::beginStep (std::int64_t step, std::int64_t period, const float* values) noexcept
{
    const auto h = hashInputOf (step);
    const bool pedal = isOn (values[idx::pedalOn]);

    std::int64_t shifted = step;
    if (pedal)
    {
        stepSkipped = ! (values[idx::chance] > stepHash (h, hashStream::chance));
        shifted = step + wholeValue (values[idx::shift], -kMaxShift, kMaxShift);
    }
    else
    {
        stepSkipped = false;
    }

    // A step that does not come leaves the lanes and the jitter where they were.
    if (! stepSkipped)
    {
        const int direction = wholeValue (values[idx::direction], forward, drunk);
        for (int lane = 0; lane < kLanes; ++lane)
        {
            const int length = laneLengthOf (values, lane);
            if (direction == drunk)
            {
                // Each lane walks from its own position, by the unshifted step.
                const int move = stepHash (h, hashStream::drunk[lane]) < 0.5f ? -1 : 1;
                drunkPos[lane] = static_cast<std::int32_t> (floorMod (static_cast<std::int64_t> (drunkPos[lane]) + move, length));
                lanePos[lane] = drunkPos[lane];
            }
            else
            {
                lanePos[lane] = positionFor (direction, shifted, length, lane);
            }
        }

        jitter = pedal ? (2.0f * stepHash (h, hashStream::jitter) - 1.0f)
                             * std::clamp (values[idx::jitter], 0.0f, 1.0f) * kJitterOctaves
                       : 0.0f;
    }

    historyIndex = (historyIndex + 1) % kHistory;
    std::copy (std::begin (lanePos), std::end (lanePos), history[historyIndex]);
    lastStep = step;
    lastPeriod = period;
    lastStrike = -1;
}

const std::int32_t* StepSequencer::lagPositions() const noexcept
{
    return history[(historyIndex + kHistory - lagDistance) % kHistory];
}
} // namespace zelk::tornavel
