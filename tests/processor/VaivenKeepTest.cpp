// VAIVEN KEEP's blend: where the ferry or the puck is, what is heard becomes the knobs.
#include "processor/VaivenKeep.h"

#include <gtest/gtest.h>

namespace
{
using namespace zelk::tornavel;

// Three parameters: one left alone, one blended, one switched; shore k holds k / 10 + the
// parameter's own offset so every lane is told apart.
struct Shores
{
    static constexpr int n = 3;
    std::vector<int> kinds { 0, 1, 2 };
    float knobs[n] { 0.05f, 0.06f, 0.07f };
    float lanes[8][n] {};

    Shores()
    {
        for (int k = 1; k < 8; ++k)
            for (int j = 0; j < n; ++j)
                lanes[k][j] = 0.1f * (float) k + 0.01f * (float) j;
    }

    KeepBlendInput input (int storedShores) const
    {
        KeepBlendInput in;
        in.knobs = knobs;
        in.morphKinds = &kinds;
        in.numParams = n;
        for (int k = 1; k <= storedShores && k < 8; ++k)
            in.shores[(size_t) k] = lanes[k];
        return in;
    }

    // The blend of `in`: the blended parameter at `blended`, the switched one at `switched`, the
    // one left alone on its knob.
    void expectBlend (const KeepBlendInput& in, float blended, float switched) const
    {
        float out[3];
        blendKeptValues (in, out);
        EXPECT_NEAR (out[1], blended, 1e-6f);
        EXPECT_FLOAT_EQ (out[2], switched);
        EXPECT_FLOAT_EQ (out[0], knobs[0]);
    }
};
} // namespace

TEST (VaivenKeep, LineRouteOfTwoWithTheFerryAtTheEndGivesShoreB)
{
    Shores s;
    auto in = s.input (7);
    in.routeChoice = 0; // two shores
    in.ferry = 1.0f;
    float out[3];
    blendKeptValues (in, out);
    EXPECT_FLOAT_EQ (out[0], s.knobs[0]) << "not morphed: the knob stays";
    EXPECT_FLOAT_EQ (out[1], s.lanes[1][1]);
    EXPECT_FLOAT_EQ (out[2], s.lanes[1][2]);
}

TEST (VaivenKeep, RouteOfEightWithTheFerryHalfWayLandsBetweenDAndE)
{
    Shores s;
    auto in = s.input (7);
    in.routeChoice = 6; // eight shores: f = 7 x 0.5 = 3.5
    in.ferry = 0.5f;
    float out[3];
    blendKeptValues (in, out);
    EXPECT_NEAR (out[1], 0.5f * (s.lanes[3][1] + s.lanes[4][1]), 1e-6f) << "half way between D and E";
    EXPECT_FLOAT_EQ (out[2], s.lanes[4][2]) << "switched parameters take E";
}

TEST (VaivenKeep, LineCases)
{
    struct Case { int route; float ferry; int stored; float blended; float switched; };
    Shores s;
    const Case cases[] = {
        { 0, 0.0f, 7, s.knobs[1], s.knobs[2] },                                      // at A
        { 1, 0.25f, 7, 0.5f * (s.knobs[1] + s.lanes[1][1]), s.lanes[1][2] },         // A..B..C, half way to B
        { 1, 0.2f, 7, 0.6f * s.knobs[1] + 0.4f * s.lanes[1][1], s.knobs[2] },        // t below 0.5 keeps A
        { 6, 2.0f, 7, s.lanes[7][1], s.lanes[7][2] },                                // beyond the end: H
        { 6, -1.0f, 7, s.knobs[1], s.knobs[2] },                                     // before the start: A
        { 20, 1.0f, 7, s.lanes[7][1], s.lanes[7][2] },                               // route kept to eight
        { 2, 1.0f, 1, s.knobs[1], s.knobs[2] },                                      // C not stored: the knobs
        { 6, std::numeric_limits<float>::quiet_NaN(), 7, s.knobs[1], s.knobs[2] },  // a broken ferry rests at A
    };
    for (const auto& c : cases)
    {
        auto in = s.input (c.stored);
        in.routeChoice = c.route;
        in.ferry = c.ferry;
        SCOPED_TRACE (::testing::Message() << c.route << " " << c.ferry);
        s.expectBlend (in, c.blended, c.switched);
    }
}

TEST (VaivenKeep, PadCornersAndCentre)
{
    Shores s;
    struct Case { float x, y; float blended; float switched; };
    const float w = s.knobs[1], x = s.lanes[1][1], y = s.lanes[2][1], z = s.lanes[3][1];
    const Case cases[] = {
        { 0.5f, 0.5f, 0.25f * (w + x + y + z), s.knobs[2] },   // all four weights 0.25: ties keep W (the knobs)
        { 1.0f, 0.0f, x, s.lanes[1][2] },                       // X
        { 0.0f, 1.0f, y, s.lanes[2][2] },                       // Y
        { 1.0f, 1.0f, z, s.lanes[3][2] },                       // Z
        { 0.9f, 0.6f, 0.04f * w + 0.36f * x + 0.06f * y + 0.54f * z, s.lanes[3][2] },
        { 0.5f, 0.0f, 0.5f * (w + x), s.knobs[2] },            // W and X tie: W
        { 2.0f, -1.0f, x, s.lanes[1][2] },                      // the puck held on the pad
    };
    for (const auto& c : cases)
    {
        auto in = s.input (7);
        in.padMode = true;
        in.routeChoice = 6;
        in.ferry = 1.0f; // the line's ferry plays no part on the pad
        in.puckX = c.x;
        in.puckY = c.y;
        SCOPED_TRACE (::testing::Message() << c.x << "," << c.y);
        s.expectBlend (in, c.blended, c.switched);
    }
}

TEST (VaivenKeep, NoShoreStoredBlendsTheKnobsWithThemselves)
{
    Shores s;
    for (bool pad : { false, true })
    {
        auto in = s.input (0);
        in.padMode = pad;
        in.routeChoice = 3;
        in.ferry = 0.77f;
        in.puckX = 0.3f;
        in.puckY = 0.8f;
        float out[3];
        blendKeptValues (in, out);
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR (out[j], s.knobs[j], 1e-6f) << j << (pad ? " PAD" : " LINE");
    }
}
