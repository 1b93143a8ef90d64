// RANDOM: a roll draws full-strength targets by rules that give musical material (step patterns
// on a few levels, a common filter shape, safe ranges for the edge and the mixer), then moves
// the sound towards them by the amount, as one undo step. Message thread.
#include "processor/Randomiser.h"

#include "factory/FactoryPresets.h"
#include "processor/UndoNames.h"
#include "processor/ZelkTornavelProcessor.h"

#include <cmath>

namespace zelk::tornavel
{
namespace
{
// The single-precision numbers just above 0.9 and just below 0.3, as the rules compare them.
constexpr float kJustAbove09 = 0.90000004f;
constexpr float kJustBelow03 = 0.29999998f;

constexpr int kNumShapesNoVowel = 5, kFirstVowel = 5, kNumVowels = 5;
constexpr int kLaneLengthChoices[15] = { 16, 16, 8, 12, 7, 5, 6, 3, 9, 11, 13, 4, 32, 32, 64 };
constexpr int kStoneSoft = 0, kStoneWhistle = 2;

// An LFO's TARGET is rolled among the items before KEEP (EDGE .. FOLLOW), never onto the MIXER's.
constexpr int lfoTargetsBeforeKeep()
{
    int item = 0;
    while (item < kNumLfoTargets && kLfoTargets[item].drives != idx::keep)
        ++item;
    return item;
}

// One draw each: u in [0, 1), pick(n) in 0 .. n - 1.
struct Draws
{
    juce::Random& random;
    float u() { return random.nextFloat(); }
    int pick (int n) { return random.nextInt (n); }
};

// The rules of a roll. A group is a module's section of the table, drawn row by row in table
// order; a row without a rule of its own is drawn by its kind (a switch flips half the time, a
// choice takes any item, a number moves across its whole range, the MIXER's gentler).
struct Rules
{
    float* t;
    Draws draw;

    void flip (int i) { t[i] = t[i] > 0.5f ? 0.0f : 1.0f; }
    void move (int i, float spread) { t[i] = randomValueFor (t[i], i, spread, draw.random); }
    void clamp (int i, float low, float high) { t[i] = juce::jlimit (low, high, t[i]); }
    static int items (int i) { return (int) paramSpecs()[(size_t) i].max + 1; }
    static bool inMixer (int i) { return i >= idx::mixerFirst && i <= idx::mixerLast; }

    void section (int which)
    {
        // The four step lanes are drawn as one pattern, before the section's own rows.
        if (which == section::steps)
            lanes();
        const auto& rows = kTableSections[(size_t) which];
        for (int i = rows.first; i <= rows.last; ++i)
            row (i);
    }

    void row (int i)
    {
        if (i >= idx::edgeStep0 && i <= idx::lanesLast)
            return; // drawn with their lanes
        if (i >= idx::lfoFirst && i <= idx::lfoLast)
        {
            lfoRow ((i - idx::lfoFirst) / idx::lfoRowsPerLfo, (i - idx::lfoFirst) % idx::lfoRowsPerLfo);
            return;
        }

        switch (i)
        {
            case idx::freno:
            case idx::voiceOn:
            case idx::mix:
            case idx::dryOn:
            case idx::match:
            case idx::output:
                return; // never drawn
            case idx::rate: t[i] = (float) (draw.u() >= 0.7f ? draw.pick (items (i)) : 3 + draw.pick (5)); return;
            case idx::direction:
            case idx::restart:
            case idx::strikeShape:
                if (draw.u() <= 0.72f)
                    t[i] = (float) draw.pick (items (i));
                return;
            case idx::swing:
                if (draw.u() >= 0.5f)
                    move (i, 0.5f);
                else
                    t[i] = 0.0f;
                return;
            case idx::edge:
                move (i, 1.0f);
                clamp (i, 200.0f, 6000.0f);
                return;
            case idx::bite:
                move (i, 1.0f);
                clamp (i, 0.25f, 1.0f);
                return;
            case idx::stone:
                if (draw.u() < 0.3f)
                    t[i] = (float) (draw.u() < 0.3f ? kStoneWhistle : kStoneSoft + draw.pick (2));
                return;
            case idx::edgeLength:
            case idx::biteLength:
            case idx::shapeLength:
            case idx::strikesLength:
                if (draw.u() < 0.65f)
                    t[i] = (float) kLaneLengthChoices[draw.pick (15)];
                return;
            case idx::fineOn:
                if (draw.u() < 0.6f)
                    flip (i);
                return;
            case idx::fineOffset:
                move (i, 1.0f);
                t[i] = std::round (t[i] * 2.0f) / 2.0f; // nearest half octave
                return;
            case idx::voiceSize: move (i, 0.6f); return;
            case idx::chance:
                move (i, 1.0f);
                t[i] = std::max (t[i], 0.45f);
                return;
            case idx::jitter:
                move (i, 1.0f);
                t[i] = std::min (t[i], 0.8f);
                return;
            case idx::shift:
                if (draw.u() >= 0.5f)
                    t[i] = (float) draw.pick (items (i));
                return;
            case idx::crush:
                move (i, 1.0f);
                t[i] = std::min (t[i], 0.8f);
                return;
            case idx::coarse:
                move (i, 0.7f);
                t[i] = std::max (t[i], 0.5f);
                return;
            case idx::highCut:
                move (i, 0.7f);
                t[i] = std::max (t[i], 3000.0f);
                return;
            default: byKind (i); return;
        }
    }

    void byKind (int i)
    {
        switch (paramSpecs()[(size_t) i].kind)
        {
            case kindBool:
                if (draw.u() < 0.5f)
                    flip (i);
                return;
            case kindChoice: t[i] = (float) draw.pick (items (i)); return;
            default: move (i, inMixer (i) ? 0.7f : 1.0f); return;
        }
    }

    void lfoRow (int k, int row)
    {
        const int i = idx::lfo (k, row);
        if (row == idx::lfoOn)
        {
            if (draw.u() < 0.55f)
                flip (i);
        }
        else if (row == idx::lfoRate)
        {
            t[i] = (float) (draw.u() >= kJustBelow03 ? draw.pick (items (i)) : 5 + draw.pick (5));
        }
        else if (row == idx::lfoTarget)
        {
            if (draw.u() < kJustAbove09)
                t[i] = (float) draw.pick (lfoTargetsBeforeKeep());
        }
        else if (row == idx::lfoDepth)
        {
            move (i, 1.0f);
            clamp (i, -1.0f, 1.0f);
        }
        else
        {
            byKind (i);
        }
    }

    float newBite() { return draw.u() < 0.5f ? 1.0f : 0.3f + 0.7f * draw.u(); }
    float newStrikes() { return draw.u() < 0.7f ? 1.0f : (float) (2 + draw.pick (3)); }

    void lanes()
    {
        const int anchors = 2 + draw.pick (3);
        float levels[4];
        for (auto& level : levels)
            level = draw.u();
        const float mood = draw.u();
        const int commonShape = draw.pick (kNumShapesNoVowel);

        for (int s = 0; s < 16; ++s)
        {
            const float anchor = levels[draw.pick (anchors)];
            t[idx::edgeStep0 + s] = juce::jlimit (0.0f, 1.0f, anchor + (draw.u() - 0.5f) * 0.5f);

            if (draw.u() < 0.8f)
                t[idx::biteStep0 + s] = newBite();

            if (draw.u() < kJustAbove09)
            {
                if (mood < 0.25f)
                    t[idx::shapeStep0 + s] = (float) (kFirstVowel + draw.pick (kNumVowels));
                else
                    t[idx::shapeStep0 + s] = draw.u() < 0.75f ? (float) commonShape : (float) draw.pick (kNumShapesNoVowel);
            }

            if (draw.u() < 0.5f)
                t[idx::strikesStep0 + s] = newStrikes();
        }

        // Steps 17 to 64 repeat the first sixteen, with variation.
        for (int s = 16; s < idx::laneSteps; ++s)
        {
            const int source = s % 16;
            const float edge = t[idx::edgeStep0 + source];
            t[idx::edgeStep0 + s] = draw.u() < 0.4f ? juce::jlimit (0.0f, 1.0f, edge + (draw.u() - 0.5f) * 0.4f) : edge;
            t[idx::biteStep0 + s] = draw.u() < 0.4f ? newBite() : t[idx::biteStep0 + source];
            t[idx::shapeStep0 + s] = t[idx::shapeStep0 + source];
            t[idx::strikesStep0 + s] = draw.u() < 0.4f ? newStrikes() : t[idx::strikesStep0 + source];
        }
    }
};

// The roll's own values for a parameter: the way from before to target at `amount`, along
// the parameter's normalised (skewed) travel for floats, all or nothing for the others.
float valueAtAmount (int index, float before, float target, float draw, float amount)
{
    if (before == target)
        return before;

    const auto& spec = paramSpecs()[(size_t) index];
    if (spec.kind != kindFloat)
        return draw < amount ? target : before;
    if (amount >= 1.0f)
        return target;
    if (amount <= 0.0f)
        return before;

    const double skew = spec.skew();
    const double range = (double) spec.max - (double) spec.min;
    const auto travel = [&] (float v) { return std::pow (juce::jlimit (0.0, 1.0, ((double) v - spec.min) / range), skew); };
    const double p0 = travel (before), p1 = travel (target);
    const double q = juce::jlimit (0.0, 1.0, p0 + amount * (p1 - p0));
    return (float) (spec.min + range * std::pow (q, 1.0 / skew));
}
} // namespace

juce::String randomStrengthWord (float amount)
{
    if (amount < 0.25f)
        return "SUBTLE";
    if (amount < 0.5f)
        return "MILD";
    if (amount < 0.8f)
        return "BOLD";
    return "WILD";
}

juce::String randomStepName (const juce::StringArray& groups, float amount)
{
    return "RANDOM  " + groups.joinIntoString (" ") + "  (" + randomStrengthWord (amount) + ")";
}

void drawRandomTargets (const juce::StringArray& groups, float* target, juce::Random& random)
{
    Rules rules { target, { random } };
    for (int which = 0; which < section::count; ++which)
    {
        const char* module = kTableSections[(size_t) which].moduleName;
        if (*module != 0 && groups.contains (module))
            rules.section (which);
    }
}

int drawShorePreset (int numFactoryRows, juce::Random& random)
{
    // Row 0 is "INIT": a list with nothing after it has nothing to draw.
    if (numFactoryRows < 2)
        return -1;
    return 1 + random.nextInt (numFactoryRows - 1);
}
} // namespace zelk::tornavel

using namespace zelk::tornavel;

bool ZelkTornavelProcessor::rollRandom (const juce::StringArray& groups, float amount, std::optional<RandomTicket> ticket)
{
    const ScopedWork work (*this);
    if (ticket.has_value() && *ticket != requestQueue.restoresSoFar())
        return false;

    // A series starts with the first roll, or with a roll made while ORIGINAL is shown.
    if (series.rollStartsSeries())
    {
        float original[kNumParams];
        currentValues (original);
        series.keepOriginal (original, currentHeld(), vaivenStage.shores());
    }

    auto& rollGenerator = series.generator();
    RandomSeries::Roll memory;
    currentValues (memory.before.data());
    memory.target = memory.before;
    drawRandomTargets (groups, memory.target.data(), rollGenerator);

    for (auto& d : memory.draw)
        d = 0.02f + 0.96f * rollGenerator.nextFloat();

    // VAIVEN is set outright, in before and target alike, so the amount never softens it.
    const bool vaiven = groups.contains ("VAIVEN");
    if (vaiven)
    {
        auto setBoth = [&memory] (int i, float v) { memory.before[(size_t) i] = memory.target[(size_t) i] = v; };
        setBoth (idx::vaivenOn, 1.0f);
        setBoth (idx::ferry, 0.0f);
        setBoth (idx::route, (float) rollGenerator.nextInt (3));
        const bool tide = rollGenerator.nextFloat() < 0.3f + 0.6f * amount;
        setBoth (idx::tideOn, tide ? 1.0f : 0.0f);
        if (tide)
        {
            setBoth (idx::tideRate, (float) (2 + rollGenerator.nextInt (6)));
            setBoth (idx::tideShape, (float) rollGenerator.nextInt (4));
        }
    }

    memory.applied = memory.before;
    undoManager.beginNewTransaction (stampUndoName (randomStepName (groups, amount)));

    if (vaiven)
    {
        // Shores B up to the route's last one, each a factory preset other than "INIT"; all
        // earlier shores go. The change joins the RANDOM step.
        const auto& rows = factoryPresets();
        ShoreArray drawn;
        const int storedShores = (int) memory.target[(size_t) idx::route] + 1;
        for (int s = 1; s <= storedShores; ++s)
        {
            const int row = drawShorePreset ((int) rows.size(), rollGenerator);
            if (row < 0)
                continue;
            Shore shore;
            shore.name = rows[(size_t) row].name;
            std::copy (std::begin (rows[(size_t) row].values), std::end (rows[(size_t) row].values), shore.values.begin());
            drawn[(size_t) s] = std::move (shore);
        }
        changeShores (drawn, {});
    }

    const float c = juce::jlimit (0.0f, 1.0f, amount);
    float values[kNumParams];
    for (int i = 0; i < kNumParams; ++i)
        values[i] = valueAtAmount (i, memory.before[(size_t) i], memory.target[(size_t) i], memory.draw[(size_t) i], c);

    writeValues (values);
    currentValues (memory.applied.data());
    float rolled[kNumParams];
    currentValues (rolled);
    series.keepRoll (memory, rolled, currentHeld());
    return true;
}
