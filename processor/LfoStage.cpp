#include "processor/LfoStage.h"

#include "engine/ParamValues.h"
#include "processor/ZelkTornavelProcessor.h"

#include <algorithm>
#include <cmath>

namespace zelk::tornavel
{
namespace
{
// Cycle by RATE choice: "1/32" .. "1/2" in beats, "1 BAR" .. "16 BARS" in bars.
constexpr double kCycle[] { 0.125, 0.25, 1.0 / 3.0, 0.5, 2.0 / 3.0, 1.0, 2.0, 1.0, 2.0, 4.0, 8.0, 16.0 };
constexpr int kLastBeatRate = 6;
constexpr int kLastRate = 11;

enum Wave : int { sine, triangle, square, saw, ramp, randomWave, drift };

// Beat positions this far out still give exact cycle numbers.
constexpr double kFarthestBeat = 1.0e12;

constexpr float kDepthScale = 0.5f; // depth 1 swings a knob by half its travel

constexpr float kPi = 3.14159265358979323846f;
} // namespace

float lfoRandom (std::int64_t cycle, std::uint64_t stream) noexcept
{
    auto z = (static_cast<std::uint64_t> (cycle) * 0x9e3779b97f4a7c15ull) ^ stream;
    z ^= z >> 31;
    z *= 0x94d049bb133111ebull;
    const auto r = z >> 40;
    return 2.0f * static_cast<float> (r) * (1.0f / 16777216.0f) - 1.0f;
}

double lfoCycleBeats (float rate, double beatsPerBar) noexcept
{
    const int choice = wholeValue (rate, 0, kLastRate);
    const double bar = (std::isfinite (beatsPerBar) && beatsPerBar > 0.0) ? beatsPerBar : 4.0;
    return choice > kLastBeatRate ? kCycle[choice] * bar : kCycle[choice];
}

float lfoOutput (float wave, double beatClock, double cycleBeats, std::uint64_t stream) noexcept
{
    const double beats = std::isfinite (beatClock) ? std::clamp (beatClock, -kFarthestBeat, kFarthestBeat) : 0.0;
    const double x = beats / cycleBeats;
    const double whole = std::floor (x);
    const auto cycle = static_cast<std::int64_t> (whole);
    const auto f = static_cast<float> (x - whole);

    switch (wholeValue (wave, sine, drift))
    {
        case sine:
            return std::sin (2.0f * kPi * f);
        case triangle:
            // Starts at 0, +1 at a quarter, -1 at three quarters.
            return f < 0.25f ? 4.0f * f : (f < 0.75f ? 2.0f - 4.0f * f : 4.0f * f - 4.0f);
        case square:
            return f < 0.5f ? 1.0f : -1.0f;
        case saw:
            return 1.0f - 2.0f * f;
        case ramp:
            return 2.0f * f - 1.0f;
        case randomWave:
            return lfoRandom (cycle, stream);
        default:
        {
            // Wanders between this cycle's random height and the next one's with a cosine ease.
            const float a = lfoRandom (cycle, stream);
            const float b = lfoRandom (cycle + 1, stream);
            const float s = 0.5f - 0.5f * std::cos (kPi * f);
            return a + (b - a) * s;
        }
    }
}
} // namespace zelk::tornavel

using namespace zelk::tornavel;

// The LFO stage of one sub-block: the three LFOs at beatClock, their outputs published, and
// their modulation laid over the block's base values (audio thread).
void ZelkTornavelProcessor::runLfoStage (const float* baseA, const float* baseB, double beatsPerBar, bool engineBNeeded)
{
    // At most three targets; two LFOs on one target add up.
    int targets[kNumLfos] {};
    float amounts[kNumLfos] {};
    int numTargets = 0;

    for (int k = 0; k < kNumLfos; ++k)
    {
        const float* fields = baseA + idx::lfo (k, idx::lfoOn); // the LFO's rows, from its first
        const double cycle = lfoCycleBeats (fields[idx::lfoRate], beatsPerBar);
        const float output = lfoOutput (fields[idx::lfoWave], beatClock, cycle, lfoStream (k));
        heardState.setLfo (k, output);

        if (! isOn (fields[idx::lfoOn]))
            continue;

        const int target = lfoTargetIndex (wholeValue (fields[idx::lfoTarget], 0, kNumLfoTargets - 1));
        const float amount = output * kDepthScale * fields[idx::lfoDepth];

        int slot = 0;
        while (slot < numTargets && targets[slot] != target)
            ++slot;
        if (slot == numTargets)
        {
            targets[numTargets] = target;
            amounts[numTargets++] = 0.0f;
        }
        amounts[slot] += amount;
    }

    const auto& specs = paramSpecs();
    for (int t = 0; t < numTargets; ++t)
    {
        const int i = targets[t];
        if (amounts[t] == 0.0f)
            continue;

        auto* param = params[i];
        const bool whole = specs[(size_t) i].kind != kindFloat;
        const auto modulate = [param, whole, amount = amounts[t]] (float base)
        {
            const float normalised = std::clamp (param->convertTo0to1 (base) + amount, 0.0f, 1.0f);
            const float plain = param->convertFrom0to1 (normalised);
            return whole ? std::round (plain) : plain;
        };

        enginePair.valuesOfA()[i] = modulate (baseA[i]);
        if (engineBNeeded)
            enginePair.valuesOfB()[i] = modulate (baseB[i]);
    }
}
