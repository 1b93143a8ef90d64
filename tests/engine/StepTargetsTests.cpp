/*
 * Checks what stepTargets writes for one set of lane positions: cutoffs, resonances, shape weights
 * and formants, for KNIFE and GLASS side by side. Values holds a whole parameter table, zero
 * except for a few rows, and targetsAt runs stepTargets on a new Targets, so one case cannot leak
 * into the next. The test of a vowel without the voice instead keeps one Targets over two calls,
 * because what the second call leaves alone is part of what it checks.
 */
#include "engine/StepTargets.h"
#include "model/ParamTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace zelk::tornavel;

namespace
{
// Only the rows stepTargets reads, at the table's defaults where it matters.
struct Values
{
    std::array<float, kNumTableParams> v {};

    Values()
    {
        v[idx::edge] = 1000.0f;
        v[idx::range] = 2.0f;
        v[idx::bite] = 0.5f;
        v[idx::sharp] = 0.55f;
        v[idx::voiceOn] = 1.0f;
        v[idx::voiceThroat] = 0.5f;
    }

    // lane0 is the table index of a lane's first step and position counts from 0; neither is
    // checked here.
    Values& step (int lane0, int position, float value)
    {
        v[(size_t) (lane0 + position)] = value;
        return *this;
    }

    const float* data() const { return v.data(); }
};

struct Targets
{
    KnifeVoice knife;
    GlassVoice glass;
};

// One position per lane: the first picks the EDGE step, the second the BITE step, the third the
// SHAPE step.
Targets targetsAt (const Values& values, std::array<int32_t, 4> positions, float offset = 0.0f, float jitter = 0.0f)
{
    Targets t;
    const int32_t p[4] = { positions[0], positions[1], positions[2], positions[3] };
    stepTargets (values.data(), p, offset, jitter, t.knife, t.glass);
    return t;
}
} // namespace

TEST (StepTargets, CutoffsSpreadAroundAndRiseFromEdge)
{
    Values values;
    values.step (idx::edgeStep0, 3, 0.75f);
    // KNIFE: 2 octaves times (0.75 - 0.5) is 0.5, and offset 1 with jitter -0.5 adds 0.5, so 1
    // octave above EDGE. GLASS: 2 times 0.75 plus 0.5 is 2 octaves above.
    const auto t = targetsAt (values, { 3, 0, 0, 0 }, 1.0f, -0.5f);
    const float edge = std::log2 (1000.0f);
    // KNIFE: RANGE octaves centred on EDGE; GLASS: rising from EDGE; both moved by offset and jitter.
    EXPECT_FLOAT_EQ (t.knife.cutoff, 2.0f * 0.25f + edge + 0.5f);
    EXPECT_FLOAT_EQ (t.glass.cutoff, 2.0f * 0.75f + edge + 0.5f);

    values.v[idx::edge] = 5.0f; // below 20 Hz counts as 20
    EXPECT_FLOAT_EQ (targetsAt (values, { 0, 0, 0, 0 }).glass.cutoff, std::log2 (20.0f));
}

TEST (StepTargets, BiteScalesKnifeAndFloorsGlass)
{
    struct Case
    {
        float bite, step, knife, glass;
    };
    // With BITE 0.5 and step 0.6, KNIFE gets the product 0.3 and GLASS 0.8. At BITE 1, GLASS stays
    // at 1 for both steps tried.
    for (const auto& c : { Case { 0.5f, 0.6f, 0.3f, 0.8f }, Case { 1.0f, 0.0f, 0.0f, 1.0f }, Case { 1.0f, 0.3f, 0.3f, 1.0f },
                           Case { 0.0f, 0.0f, 0.0f, 0.0f } })
    {
        Values values;
        values.v[idx::bite] = c.bite;
        values.step (idx::biteStep0, 5, c.step);
        const auto t = targetsAt (values, { 0, 5, 0, 0 });
        EXPECT_FLOAT_EQ (t.knife.resonance, c.knife);
        EXPECT_FLOAT_EQ (t.glass.resonance, c.glass);
    }
}

TEST (StepTargets, ShapeCodesPickShapesAndModes)
{
    struct Case
    {
        float code;
        int knifeShape; // -1: vowel
        float low, band, high;
    };
    // A fraction is cut off, so 4.9 is shape 4, and -3 counts as 0. Codes 7 and 42 both give a
    // vowel, which needs the voice on, as Values sets it.
    const Case cases[] = {
        { 0.0f, 0, 1, 0, 0 }, { 1.0f, 1, 0, 1, 0 }, { 2.0f, 2, 0, 0, 1 }, { 3.0f, 3, 1, 0, 1 },
        { 4.0f, 4, 1, 0, -1 }, { 4.9f, 4, 1, 0, -1 }, { -3.0f, 0, 1, 0, 0 }, { 7.0f, -1, 0, 1, 0 }, { 42.0f, -1, 0, 1, 0 },
    };
    for (const auto& c : cases)
    {
        Values values;
        values.step (idx::shapeStep0, 0, c.code);
        const auto t = targetsAt (values, { 0, 0, 0, 0 });
        for (int s = 0; s < kNumKnifeShapes; ++s)
            EXPECT_FLOAT_EQ (t.knife.shapeWeight[s], s == c.knifeShape ? 1.0f : 0.0f) << c.code;
        EXPECT_FLOAT_EQ (t.knife.formantWeight, c.knifeShape < 0 ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ (t.glass.formantWeight, c.knifeShape < 0 ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ (t.glass.lowMix, c.low) << c.code;
        EXPECT_FLOAT_EQ (t.glass.bandMix, c.band) << c.code;
        EXPECT_FLOAT_EQ (t.glass.highMix, c.high) << c.code;
    }
}

TEST (StepTargets, VowelWithoutVoicePlaysPointAndKeepsFormants)
{
    Values values;
    values.step (idx::shapeStep0, 0, 5.0f); // A
    values.step (idx::shapeStep0, 1, 8.0f); // O
    Targets t;
    const int32_t a[4] = { 0, 0, 0, 0 };
    stepTargets (values.data(), a, 0.0f, 0.0f, t.knife, t.glass);
    const float pitchOfA = t.knife.formantPitch[0];
    EXPECT_FLOAT_EQ (pitchOfA, std::log2 (730.0f) + 0.15f * 2.0f * (0.0f - 0.5f)); // EDGE step 0 lowers the mouth

    values.v[idx::voiceOn] = 0.0f;
    // Only the SHAPE position moves, from A to O, so a pitch that followed the new vowel would
    // show up below.
    const int32_t o[4] = { 0, 0, 1, 0 };
    stepTargets (values.data(), o, 0.0f, 0.0f, t.knife, t.glass);
    EXPECT_FLOAT_EQ (t.knife.shapeWeight[shapePoint], 1.0f);
    EXPECT_FLOAT_EQ (t.knife.formantWeight, 0.0f);
    EXPECT_FLOAT_EQ (t.glass.bandMix, 1.0f);
    EXPECT_FLOAT_EQ (t.glass.formantWeight, 0.0f);
    EXPECT_FLOAT_EQ (t.knife.formantPitch[0], pitchOfA);
    EXPECT_FLOAT_EQ (t.glass.formantPitch[0], pitchOfA);
}

TEST (StepTargets, VowelFormantsFollowKindMouthAndSharpness)
{
    Values values;
    values.v[idx::voiceSize] = 0.5f; // MOUTH
    values.v[idx::sharp] = 1.0f;
    values.v[idx::voiceThroat] = 1.0f;
    values.v[idx::bite] = 0.0f;
    values.step (idx::shapeStep0, 0, 6.0f); // E
    values.step (idx::edgeStep0, 0, 1.0f);
    values.step (idx::biteStep0, 0, 0.5f);

    struct Case
    {
        float kind;
        float hz[3];
        float gain[3];
        float q[3];
    };
    // Kind 1 triples each Q and lifts the third gain to 0.78. Kind 2 scales the first pitch by
    // 0.7, the others by 1.5 and the second Q by 1.6. Kind 3 scales all pitches by 0.62. Kind -1
    // must match kind 0.
    const Case cases[] = {
        { 0.0f, { 530, 1840, 2480 }, { 1, 0.45f, 0.3f }, { 6, 9, 12 } },
        { 1.0f, { 530, 1840, 2480 }, { 1, 0.45f, 0.78f }, { 18, 27, 36 } },
        { 2.0f, { 530 * 0.7f, 1840 * 1.5f, 2480 * 1.5f }, { 1, 0.45f, 0.3f }, { 6, 14.4f, 12 } },
        { 3.0f, { 530 * 0.62f, 1840 * 0.62f, 2480 * 0.62f }, { 1, 0.45f, 0.3f }, { 6, 9, 12 } },
        { -1.0f, { 530, 1840, 2480 }, { 1, 0.45f, 0.3f }, { 6, 9, 12 } },
    };
    const float offset = 1.0f, jitter = 0.5f;
    // In octaves: 0.25 + 0.15 + 0.15 + 0.5 = 1.05, the last term being MOUTH.
    const float shift = 0.25f * offset + 0.3f * jitter + 0.15f * 2.0f * 0.5f + 0.5f;
    // Comes to 3.23, and the GLASS factor to 2.8, so the second Q of kind 2, 14.4, becomes about
    // 46.5 and 40.3.
    const float knifeSharpness = (0.45f * 9.0f * 0.6f + 0.8f) * 2.0f * 0.5f;
    const float glassSharpness = (0.5f * 1.5f + 1.0f) * 1.6f;
    for (const auto& c : cases)
    {
        values.v[idx::voiceKind] = c.kind;
        const auto t = targetsAt (values, { 0, 0, 0, 0 }, offset, jitter);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR (t.knife.formantPitch[i], std::log2 (c.hz[i]) + shift, 1e-5f) << c.kind;
            EXPECT_FLOAT_EQ (t.glass.formantPitch[i], t.knife.formantPitch[i]);
            EXPECT_FLOAT_EQ (t.knife.formantGain[i], c.gain[i]) << c.kind;
            EXPECT_NEAR (t.knife.formantQ[i], c.q[i] * knifeSharpness, 1e-4f) << c.kind;
            EXPECT_NEAR (t.glass.formantQ[i], c.q[i] * glassSharpness, 1e-4f) << c.kind;
        }
    }
}

TEST (StepTargets, PositionsOutsideTheLanesAreHeldInside)
{
    Values values;
    values.step (idx::edgeStep0, 63, 1.0f);
    // Position 500 must read EDGE step 63, whose 1.0 gives the full RANGE of 2 octaves above EDGE.
    const auto t = targetsAt (values, { 500, -4, 99, 0 });
    EXPECT_FLOAT_EQ (t.glass.cutoff, 2.0f + std::log2 (1000.0f));
}
