// The filter voices, modules and mixer measured on the rendered engine.
#include "EngineRig.h"
#include "engine/FilterSnapshot.h"
#include "engine/StepTargets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace zelk::tornavel;
using zelk::test::EngineRig;

namespace
{
// Gains are amplitude ratios, so a gain of 2 gives about 6 dB and 0.01 gives -40 dB. A gain of
// exactly 0 gives minus infinity, which still passes the "less than" checks on the notch.
double decibels (double gain)
{
    return 20.0 * std::log10 (gain);
}

// These are the values written to idx::engine. The tests compare them with ==, which works because
// the cases take them straight from here and do no arithmetic on them.
constexpr float kKnife = 0.0f, kGlass = 1.0f;

// One static filter setting: the character, STONE / POLES, the SHAPE code, the resonance.
struct FilterCase
{
    const char* name;
    float engine;
    float stone;
    float shape;
    float resonance;
};

// Sets up step 0 so that the voice's resonance is `resonance` and its cutoff `cutHz`.
void setFilter (EngineRig& rig, const FilterCase& c, float cutHz)
{
    rig.quietMixer();
    rig[idx::engine] = c.engine;
    rig[idx::stone] = c.stone;
    // The two characters combine BITE and the step differently, so one of the two is set to the
    // value that drops out. For a resonance of 0.9, KNIFE gets 0.9 x 1 and GLASS gets (1 - 0) x
    // 0.9 + 0, both 0.9.
    if (c.engine == kKnife)
    {
        rig.stepZero (cutHz, c.shape, 1.0f);
        rig[idx::bite] = c.resonance; // KNIFE resonance = BITE x step
    }
    else
    {
        rig.stepZero (cutHz, c.shape, c.resonance);
        rig[idx::bite] = 0.0f; // GLASS resonance = (1 - BITE) x step + BITE
    }
}
} // namespace

TEST (EngineSound, FilterMagnitudesAtTheCut)
{
    struct Case
    {
        FilterCase filter;
        double hz;
        double decibels;
    };
    // Each row gives a filter with its cutoff at 2000 Hz, the frequency measured and the gain
    // expected there. KNIFE POINT without BITE has to be flat, so it is probed below, at and above
    // the cutoff; the other rows look at the cutoff alone.
    const Case cases[] = {
        { { "KNIFE POINT BITE 0", kKnife, 0, shapePoint, 0.0f }, 100.0, 0.0 },
        { { "KNIFE POINT BITE 0", kKnife, 0, shapePoint, 0.0f }, 1000.0, 0.0 },
        { { "KNIFE POINT BITE 0", kKnife, 0, shapePoint, 0.0f }, 2000.0, 0.0 },
        { { "KNIFE POINT BITE 0", kKnife, 0, shapePoint, 0.0f }, 10000.0, 0.0 },
        { { "KNIFE POINT BITE 1 SOFT", kKnife, 0, shapePoint, 1.0f }, 2000.0, 18.0 },
        { { "GLASS LP 12 dB", kGlass, 0, shapeHone, 0.0f }, 2000.0, -6.0 },
        { { "GLASS BP 12 dB", kGlass, 0, shapePoint, 0.0f }, 2000.0, 0.0 },
        { { "GLASS PEAK 12 dB full resonance", kGlass, 0, shapeNick, 1.0f }, 2000.0, 34.0 },
        { { "GLASS LP 24 dB", kGlass, 1, shapeHone, 0.0f }, 2000.0, -9.0 },
    };
    for (const auto& c : cases)
    {
        // A new rig for each row keeps the ringing of one filter out of the next measurement.
        EngineRig rig;
        setFilter (rig, c.filter, 2000.0f);
        EXPECT_NEAR (decibels (rig.sineGain (c.hz)), c.decibels, 0.5) << c.filter.name << " at " << c.hz << " Hz";
    }

    // The notch has no meaningful decibel value to come near to, so it only gets an upper limit:
    // less than a hundredth of the input is left.
    EngineRig notch;
    setFilter (notch, { "GLASS NOTCH", kGlass, 0, shapeStrop, 0.0f }, 2000.0f);
    EXPECT_LT (decibels (notch.sineGain (2000.0)), -40.0);
}

TEST (EngineSound, MeasuredResponseAgreesWithTheDrawnCurve)
{
    // Builds each shape code up to the last vowel with three resonances for KNIFE SOFT, KNIFE HARD
    // and GLASS. GLASS gets 0, 0.45 and 0.9, so its full resonance is not compared here.
    std::vector<FilterCase> cases;
    for (float shape = 0; shape <= shapeLastVowel; ++shape)
        for (float resonance : { 0.0f, 0.5f, 1.0f })
        {
            cases.push_back ({ "KNIFE SOFT", kKnife, 0, shape, resonance });
            cases.push_back ({ "KNIFE HARD", kKnife, 1, shape, resonance });
            cases.push_back ({ "GLASS 12 dB", kGlass, 0, shape, resonance * 0.9f });
        }

    for (float cut : { 750.0f, 1500.0f }) // a 32nd of the rate and below
        for (const auto& c : cases)
        {
            EngineRig rig;
            setFilter (rig, c, cut);
            // The gain is thrown away; the call renders sound so that the display copied next
            // describes this setting and not a freshly reset engine.
            rig.sineGain (cut); // settle
            const auto drawn = rig.engine.copyDisplay().voice1;
            // Comparing against the curve of the other character would mean nothing, so a mismatch
            // ends the test here.
            ASSERT_EQ (drawn.glassShown, c.engine == kGlass ? 1 : 0);
            // For a cut of 750 Hz this measures 375, 750 and 1500 Hz on the same rig. sineGain
            // drops its first 0.3 s, which lets the tail of the previous sine die away.
            for (double ratio : { 0.5, 1.0, 2.0 })
            {
                const double measured = decibels (rig.sineGain (cut * ratio));
                const double curve = decibels (filterMagnitudeAt (drawn, (float) (cut * ratio)));
                // Deep in the notch a tiny difference in gain is many decibels, so the 0.5 dB
                // comparison below would fail on curves that agree.
                if (c.engine == kGlass && c.shape == shapeStrop && ratio == 1.0)
                {
                    // The notch itself: both far down.
                    EXPECT_LT (measured, -40.0);
                    EXPECT_LT (curve, -40.0);
                    continue;
                }
                EXPECT_NEAR (measured, curve, 0.5)
                    << c.name << " shape " << c.shape << " resonance " << c.resonance << " cut " << cut << " x" << ratio;
            }
        }
}

TEST (EngineSound, StaysFiniteAndBoundedEverywhere)
{
    struct Setting
    {
        const char* name;
        float engine, stone, sharp;
    };
    const Setting settings[] = {
        { "SCREAM", kGlass, 2, 0.55f },
        { "WHISTLE", kKnife, 2, 1.0f },
        { "HARD", kKnife, 1, 1.0f },
    };
    const float pushes[][2] = { { -1, -1 }, { 1, 1 }, { -1, 1 }, { 1, -1 } }; // FOLLOW, KICK

    // Five rates, three settings, four pushes and two loudnesses make 120 runs of half a second
    // each.
    for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto& setting : settings)
            for (const auto& push : pushes)
                for (float loudness : { 1.0f, 10.0f })
                {
                    EngineRig rig (rate);
                    // The rig starts with a host that stands still, which would keep the sequencer
                    // on step 0 and leave the other shapes set below unheard.
                    rig.transport.playing = true;
                    rig[idx::engine] = setting.engine;
                    rig[idx::stone] = setting.stone;
                    rig[idx::sharp] = setting.sharp;
                    rig[idx::bite] = 1.0f;
                    rig[idx::range] = 6.0f;
                    rig[idx::rate] = 2.0f; // 1/32: many steps
                    rig[idx::followOn] = 1.0f;
                    rig[idx::followAmount] = push[0];
                    rig[idx::strikeOn] = 1.0f;
                    rig[idx::kick] = push[1];
                    rig[idx::sparksOn] = 1.0f;
                    rig[idx::fineOn] = 1.0f;
                    rig[idx::voiceOn] = 1.0f;
                    // Spreads the shape codes 0 to 9 over the 16 steps and starts again at step
                    // 10, so step 15 gets code 5. This relies on the shape parameters of the steps
                    // lying next to each other in the table.
                    for (int s = 0; s < 16; ++s)
                        rig[idx::shapeStep0 + s] = (float) (s % 10);

                    // The generator is seeded anew in each run, so the runs at one rate get the
                    // same noise, scaled by the loudness, and a failure can be repeated.
                    std::mt19937 random (11);
                    std::uniform_real_distribution<float> noise (-loudness, loudness);
                    const auto length = (size_t) (0.5 * rate);
                    std::vector<float> left (length), right (length);
                    for (size_t n = 0; n < length; ++n)
                    {
                        left[n] = noise (random);
                        right[n] = noise (random);
                    }
                    // EDGE sweeps its whole range over the run.
                    rig.render (left, right, 2, [length] (EngineRig& r, size_t start) {
                        // Rises by the same factor from block to block: 60 Hz at the start, about
                        // 849 Hz halfway and just under 12000 Hz in the last block.
                        r[idx::edge] = 60.0f * std::pow (200.0f, (float) start / (float) length);
                    });

                    bool finite = true;
                    float largest = 0.0f;
                    for (size_t n = 0; n < length; ++n)
                    {
                        // NaN has to be caught separately: std::max compares with <, which is
                        // false for NaN, so a NaN sample would leave `largest` as it was and pass
                        // the limit below.
                        finite = finite && std::isfinite (left[n]) && std::isfinite (right[n]);
                        largest = std::max ({ largest, std::abs (left[n]), std::abs (right[n]) });
                    }
                    EXPECT_TRUE (finite) << setting.name << " at " << rate << " x" << loudness;
                    // The limit is the same for noise of 1 and of 10, so the output level must not
                    // simply follow the input.
                    EXPECT_LE (largest, 2.0f) << setting.name << " at " << rate << " x" << loudness;
                }
}

TEST (EngineSound, MixOneWithDryOnIsTheWetSignalOnly)
{
    std::vector<float> withDry[2], without[2];
    for (float dry : { 1.0f, 0.0f })
    {
        EngineRig rig;
        rig[idx::mix] = 1.0f;
        rig[idx::dryOn] = dry;
        std::vector<float> left (9600), right (9600);
        for (size_t n = 0; n < left.size(); ++n)
        {
            left[n] = 0.5f * std::sin (0.03f * (float) n);
            right[n] = 0.4f * std::sin (0.05f * (float) n);
        }
        rig.render (left, right);
        auto& keep = dry > 0.5f ? withDry : without;
        keep[0] = left;
        keep[1] = right;
    }
    // Exact equality is meant. Both runs start from a new rig with the same input, so even a trace
    // of the dry signal would make them differ.
    EXPECT_EQ (withDry[0], without[0]);
    EXPECT_EQ (withDry[1], without[1]);
}

TEST (EngineSound, WidthZeroGivesEqualChannels)
{
    EngineRig rig;
    rig[idx::width] = 0.0f;
    rig[idx::fineOn] = 1.0f; // FINE STONE STEREO spreads the voices apart
    rig.transport.playing = true;
    std::vector<float> left (9600), right (9600);
    for (size_t n = 0; n < left.size(); ++n)
    {
        // The channels get different tones and levels; with equal inputs, equal outputs would
        // prove nothing about WIDTH.
        left[n] = 0.5f * std::sin (0.03f * (float) n);
        right[n] = 0.3f * std::sin (0.11f * (float) n);
    }
    rig.render (left, right);
    EXPECT_EQ (left, right);
}

TEST (EngineSound, MatchNeverRaisesMoreThanTwice)
{
    // A narrow band far from the tone leaves the processed signal far quieter than the input.
    float levels[2] {};
    for (float match : { 0.0f, 1.0f })
    {
        EngineRig rig;
        rig.quietMixer();
        // Has to come after quietMixer, which sets MATCH to 0.
        rig[idx::match] = match;
        rig[idx::engine] = kGlass;
        rig.stepZero (8000.0f, shapePoint, 0.9f);
        std::vector<float> left (48000 * 3), right;
        for (size_t n = 0; n < left.size(); ++n)
            left[n] = 0.5f * std::sin (6.2831853f * 200.0f * (float) n / 48000.0f);
        right = left;
        rig.render (left, right);
        // Takes the peak of the last 0.1 s, 20 periods of the 200 Hz tone, after 2.9 s in which
        // the level can settle.
        for (size_t n = left.size() - 4800; n < left.size(); ++n)
            levels[(int) match] = std::max (levels[(int) match], std::abs (left[n]));
    }
    // The lower limit shows that MATCH really raises the level; without it a MATCH that did
    // nothing would pass. The upper one allows 1 % over a factor of two.
    EXPECT_GT (levels[1], levels[0] * 1.9f);
    EXPECT_LE (levels[1], levels[0] * 2.0f * 1.01f);
}

TEST (EngineSound, PressZeroLeavesTheGainAtOne)
{
    EngineRig rig;
    rig[idx::press] = 0.0f;
    std::vector<float> left (48000), right (48000);
    for (size_t n = 0; n < left.size(); ++n)
        left[n] = right[n] = (n % 4800) < 200 ? 0.9f * std::sin (0.2f * (float) n) : 0.01f * std::sin (0.2f * (float) n);
    // Looks at the reading before each sub-block, so the check after the render is needed for the
    // last one. A failing ASSERT here leaves the lambda only, and rendering goes on.
    rig.render (left, right, 2, [] (EngineRig& r, size_t) {
        ASSERT_EQ (r.engine.copyDisplay().pressAmount, 0.0f);
    });
    EXPECT_EQ (rig.engine.copyDisplay().pressAmount, 0.0f);
}

TEST (EngineSound, KeepPassesTheLowsAroundAHighPassStep)
{
    for (float engine : { kKnife, kGlass })
    {
        EngineRig rig;
        rig.quietMixer();
        rig[idx::keep] = 500.0f;
        rig[idx::engine] = engine;
        rig.stepZero (8000.0f, shapeBlade, 0.5f); // BLADE / HP
        // The tone lies far below both KEEP and the 8000 Hz high-pass, so without the low band
        // passing around the filter it would nearly vanish.
        EXPECT_NEAR (decibels (rig.sineGain (60.0)), 0.0, 0.1) << engine;
        // Well above KEEP the step still cuts.
        EXPECT_LT (decibels (rig.sineGain (1000.0)), -10.0) << engine;
    }
}

TEST (EngineSound, CrushHoldsSamplesAndCutsLevels)
{
    EngineRig rig;
    rig.quietMixer();
    rig.stepZero (1000.0f, shapePoint, 0.0f); // KNIFE POINT without BITE: flat
    rig[idx::sparksOn] = 1.0f;
    rig[idx::spin] = 0.0f;
    rig[idx::sparks] = 0.0f;
    rig[idx::crush] = 1.0f; // held 41 samples, 8 levels per unit
    rig[idx::lowCut] = 10.0f;

    std::vector<float> left (48000), right;
    for (size_t n = 0; n < left.size(); ++n)
        left[n] = 0.9f * std::sin (6.2831853f * 150.0f * (float) n / 48000.0f);
    right = left;

    // The crushed meter is the largest crushed sample of a sub-block (or the last reading,
    // fallen): every fresh reading sits on the grid of 1/8.
    float lastMeter = 0.0f;
    int freshReadings = 0;
    rig.render (left, right, 2, [&] (EngineRig& r, size_t start) {
        if (start == 0)
            return;
        const float meter = r.engine.copyDisplay().crushedLevel;
        // A reading of exactly 0.85 times the last is taken as the meter falling. After 0.875,
        // 0.74375 is skipped, while 0.75 counts as fresh and gives 6 on the grid. Silence after
        // silence is skipped too.
        if (meter != lastMeter * 0.85f)
        {
            ++freshReadings;
            EXPECT_FLOAT_EQ (meter * 8.0f, std::round (meter * 8.0f)) << start;
        }
        lastMeter = meter;
    });
    // Makes sure the grid check above ran often enough to mean something; 749 readings are looked
    // at.
    EXPECT_GT (freshReadings, 100);

    // Jumps between the held samples come on the crush clock: every 41 samples.
    std::vector<size_t> jumps;
    for (size_t n = 24000; n < left.size(); ++n)
        if (std::abs (left[n] - left[n - 1]) > 0.05f)
            if (jumps.empty() || n - jumps.back() > 3) // the cut rounds a jump over a sample or two
                jumps.push_back (n);
    // Without enough jumps the loop below would pass having checked little or nothing. Half a
    // second holds about 585 crush periods.
    ASSERT_GT (jumps.size(), 100u);
    // Distances count from the first jump, so the phase of the crush clock need not be known.
    // Neighbouring held samples can land on the same level and show no jump, so a gap may be 82 or
    // 123, and the remainder is what is tested.
    for (size_t i = 1; i < jumps.size(); ++i)
        EXPECT_EQ ((jumps[i] - jumps[0]) % 41, 0u) << i;
}

TEST (EngineSound, EveryParameterAtEitherEndStaysFiniteAndBounded)
{
    const auto& specs = paramSpecs();
    std::mt19937 random (21);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> input (4800);
    for (auto& x : input)
        x = noise (random);

    for (int index = 0; index < kNumTableParams; ++index)
        for (bool top : { false, true })
        {
            EngineRig rig;
            rig.transport.playing = true;
            rig[idx::fineOn] = 1.0f;
            rig[idx::sparksOn] = 1.0f;
            rig[idx::strikeOn] = 1.0f;
            rig[idx::followOn] = 1.0f;
            // Written last, so that when the index is one of the switches set above, its own
            // minimum or maximum wins.
            rig[index] = top ? specs[(size_t) index].max : specs[(size_t) index].min;
            std::vector<float> left = input, right = input;
            rig.render (left, right);
            for (size_t n = 0; n < left.size(); ++n)
            {
                // Checked before the level, because a NaN in the right channel would slip through
                // std::max. The first bad sample ends the whole test, and the message names the
                // parameter and the end it was at.
                ASSERT_TRUE (std::isfinite (left[n]) && std::isfinite (right[n])) << specs[(size_t) index].id << (top ? " max" : " min");
                ASSERT_LE (std::max (std::abs (left[n]), std::abs (right[n])), 2.0f);
            }
        }
}
