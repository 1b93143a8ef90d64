// Every row of a module's section moves that module's sound. The engine works a module's
// constants out again only when a row of its section moves (params/ParamTable.inc), so a row
// its module reads but its recompute misses would leave the sound as it was: here each row is
// nudged in the middle of a playing run, in a setting where the whole section is heard, and the
// run after the nudge must differ from the same run without it.

#include "EngineRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace zelk::tornavel;
using zelk::test::EngineRig;

namespace
{
namespace sectionPin
{
constexpr double kRate = 48000.0;
constexpr double kBpm = 240.0;            // RATE 1/16: a step is 3000 samples
constexpr double kStepBeats = 0.25;
constexpr double kBeatsPerSample = kBpm / 60.0 / kRate;
constexpr double kStartBeats = 17.3;      // mid-step, past the first 64 steps
constexpr size_t kWarmUp = 1024;          // samples played before the nudge
constexpr size_t kHeard = 12000;          // samples after it: four steps
constexpr size_t kHeardStep = 4500;       // after a step row's nudge: that step and half the next
constexpr float kAudible = 1.0e-5f;       // the least difference that counts (-100 dB)

// Stereo noise in bursts (a hit every 1500 samples over a quieter bed), left and right apart:
// the follower has a level to follow, WIDTH a side to widen.
struct Signal
{
    std::vector<float> left, right;

    explicit Signal (size_t length) : left (length), right (length)
    {
        juce::Random random (4711);
        for (size_t n = 0; n < length; ++n)
        {
            const float hit = 0.1f + 0.4f * std::exp (-(float) (n % 1500) / 300.0f);
            left[n] = hit * (2.0f * random.nextFloat() - 1.0f);
            right[n] = hit * (2.0f * random.nextFloat() - 1.0f);
        }
    }
};

// Plays the signal's samples from..from + count through the engine with a playing host whose
// play head stood at `startBeats` at sample 0; returns both channels, left then right.
std::vector<float> play (EngineRig& rig, const Signal& signal, double startBeats, size_t from, size_t count)
{
    std::vector<float> left (signal.left.begin() + (long) from, signal.left.begin() + (long) (from + count));
    std::vector<float> right (signal.right.begin() + (long) from, signal.right.begin() + (long) (from + count));
    rig.transport.playing = true;
    rig.transport.bpm = kBpm;
    rig.render (left, right, 2, [startBeats, from] (EngineRig& r, size_t start) {
        r.transport.ppq = startBeats + (double) (from + start) * kBeatsPerSample;
    });
    left.insert (left.end(), right.begin(), right.end());
    return left;
}

// Another legal value: a switch flipped, a whole value one up (one down at the top), a float a
// quarter of its range up (down near the top).
float nudged (int row, float value)
{
    const auto& spec = paramSpecs()[(size_t) row];
    if (spec.kind == kindBool)
        return value >= 0.5f ? 0.0f : 1.0f;
    if (spec.kind != kindFloat)
        return value + 1.0f <= spec.max ? value + 1.0f : value - 1.0f;
    const float quarter = 0.25f * (spec.max - spec.min);
    return value + quarter <= spec.max ? value + quarter : value - quarter;
}

// The step a lane row stands for (0..63), or -1 for a row outside the lanes.
int stepOf (int row)
{
    if (row < idx::edgeStep0 || row > idx::lanesLast)
        return -1;
    return (row - idx::edgeStep0) % idx::laneSteps;
}

void setLane (EngineRig& rig, int lane0, const std::function<float (int)>& valueOfStep)
{
    for (int step = 0; step < idx::laneSteps; ++step)
        rig[lane0 + step] = valueOfStep (step);
}

void setLengths (EngineRig& rig, float length)
{
    for (int row = idx::edgeLength; row <= idx::strikesLength; ++row)
        rig[row] = length;
}

// One section: the setting in which each of its rows is heard, or why the engine has none.
struct SectionCase
{
    int section;
    const char* setting;                    // what the setting turns on, and why
    std::function<void (EngineRig&)> setUp; // empty: not the engine's (see `setting`)
};

const std::vector<SectionCase>& sectionCases()
{
    static const std::vector<SectionCase> cases {
        { section::wheel, "the defaults: the steps play their EDGE pattern", [] (EngineRig&) {} },
        { section::steps, "all 64 steps in play; STRIKE on so STRIKES is heard; SHAPE and STRIKES vary from step "
                          "to step so a lane's length is heard",
          [] (EngineRig& rig) {
              rig[idx::strikeOn] = 1.0f;
              setLengths (rig, 64.0f);
              setLane (rig, idx::shapeStep0, [] (int step) { return (float) (step % 5); }); // HONE .. NICK
              setLane (rig, idx::strikesStep0, [] (int step) { return (float) (1 + step % 4); });
          } },
        { section::follow, "FOLLOW on", [] (EngineRig& rig) { rig[idx::followOn] = 1.0f; } },
        { section::fine, "FINE STONE on, PARALLEL so SPREAD is heard",
          [] (EngineRig& rig) {
              rig[idx::fineOn] = 1.0f;
              rig[idx::fineMode] = 1.0f;
          } },
        { section::voice, "every step a vowel (A .. U), so the voice speaks",
          [] (EngineRig& rig) { setLane (rig, idx::shapeStep0, [] (int step) { return (float) (5 + step % 5); }); } },
        { section::pedal, "PEDAL on with a SHIFT, so switching it off is heard; lanes of 13 steps so RESTART's "
                          "bar lands elsewhere in them",
          [] (EngineRig& rig) {
              rig[idx::pedalOn] = 1.0f;
              rig[idx::shift] = 5.0f;
              setLengths (rig, 13.0f);
          } },
        { section::sparks, "SPARKS on", [] (EngineRig& rig) { rig[idx::sparksOn] = 1.0f; } },
        { section::strike, "STRIKE on", [] (EngineRig& rig) { rig[idx::strikeOn] = 1.0f; } },
        { section::mixer, "FINE STONE on so COARSE and FINE are heard; MIX 70 % so DRY is",
          [] (EngineRig& rig) {
              rig[idx::fineOn] = 1.0f;
              rig[idx::mix] = 0.7f;
          } },
        { section::vaiven, "none: the processor's VAIVEN morph reads these and hands the engine other rows", {} },
        { section::lfo, "none: the processor's LFOs read these and move other rows before the engine", {} },
        { section::engine, "the defaults: KNIFE, to be switched to GLASS", [] (EngineRig&) {} },
    };
    return cases;
}

// Where the play head stands at sample 0 so the nudge falls just before the row is heard: a
// lane row's step begins right after the warm-up (all 64 steps are in play in that setting).
double startBeatsFor (int row)
{
    const int step = stepOf (row);
    if (step < 0)
        return kStartBeats;
    return (double) (2 * idx::laneSteps + step) * kStepBeats - (double) (kWarmUp - 100) * kBeatsPerSample;
}

// The largest difference between the run with `row` nudged after the warm-up and the run without.
float differenceOfNudge (const SectionCase& c, int row, const Signal& signal)
{
    EngineRig rig (kRate);
    c.setUp (rig);
    const double startBeats = startBeatsFor (row);
    const size_t heard = stepOf (row) < 0 ? kHeard : kHeardStep;

    play (rig, signal, startBeats, 0, kWarmUp);
    EngineRig moved = rig; // the same engine and values, from here on with the row nudged
    moved[row] = nudged (row, rig[row]);

    const auto before = play (rig, signal, startBeats, kWarmUp, heard);
    const auto after = play (moved, signal, startBeats, kWarmUp, heard);
    float most = 0.0f;
    for (size_t n = 0; n < before.size(); ++n)
        most = std::max (most, std::abs (after[n] - before[n]));
    return most;
}
} // namespace sectionPin
} // namespace

TEST (ModuleSections, EverySectionIsAModuleOfTheEngineOrSaysWhyNot)
{
    std::vector<int> listed;
    for (const auto& c : sectionPin::sectionCases())
        listed.push_back (c.section);
    for (int s = 0; s < section::count; ++s)
        EXPECT_EQ (std::count (listed.begin(), listed.end(), s), 1) << "section " << s << " (" << kTableSections[(size_t) s].moduleName << ")";
}

TEST (ModuleSections, EveryRowOfAModuleSectionMovesItsSound)
{
    const sectionPin::Signal signal (sectionPin::kWarmUp + sectionPin::kHeard);
    for (const auto& c : sectionPin::sectionCases())
    {
        if (! c.setUp)
            continue;
        const auto& rows = kTableSections[(size_t) c.section];
        for (int row = rows.first; row <= rows.last; ++row)
            EXPECT_GT (sectionPin::differenceOfNudge (c, row, signal), sectionPin::kAudible)
                << paramSpecs()[(size_t) row].id << " is not heard (" << c.setting << ")";
    }
}
