#include "ui/scene/Scene.h"
#include "tests/ui/scene/SceneFixtures.h"
#include "ui/raster/CpuFeatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace zelk::tornavel;
using namespace zelk::tornavel::ui;
using namespace zelk::tornavel::ui::sceneTest;

TEST (SceneAdvance, FilamentsFollowTheBarsAndTheSunFollowsTheCut)
{
    Scene scene;
    EngineDisplay display;
    EdgeSteps rest;
    scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.0f, rest.v);

    // At rest: six strands of 17 points per anchor.
    ASSERT_EQ (scene.filaments.size(), 16u * 6u);
    for (const auto& f : scene.filaments)
        EXPECT_EQ (f.count, 17);
    EXPECT_EQ (scene.terrain.size(), 24u);
    EXPECT_EQ (scene.horizon, std::round (0.72f * 147.0f));
    EXPECT_FLOAT_EQ (scene.horizonFraction, 0.72f);

    // Bars at the top grow every anchor to 40 strands of 31 points (dt 0 keeps the bars).
    std::fill (std::begin (scene.bars), std::end (scene.bars), 1.0f);
    scene.advance (576.0f, 147.0f, 0.0f, display, 0.0f, rest.v);
    ASSERT_EQ (scene.filaments.size(), 16u * 40u);
    for (const auto& f : scene.filaments)
        EXPECT_EQ (f.count, 31);
    for (const auto& p : scene.filamentPoints)
        ASSERT_TRUE (std::isfinite (p.x) && std::isfinite (p.y));

    const std::pair<float, float> cuts[] { { 5.0f, 0.05f }, { 20.0f, 0.05f }, { 200.0f, 1.0f / 3.0f }, { 2000.0f, 2.0f / 3.0f }, { 50000.0f, 0.95f } };
    for (auto [hz, fraction] : cuts)
    {
        display.voice1.cutoffHz = hz;
        scene.advance (600.0f, 100.0f, 0.0f, display, 0.0f, rest.v);
        EXPECT_NEAR (scene.sun.x, 600.0f * fraction, 1e-3f) << hz;
        EXPECT_FLOAT_EQ (scene.sun.y, 72.0f - 3.0f);
    }
}

TEST (SceneAdvance, BarsRiseWithThePlayingPagesEdgeSteps)
{
    Scene scene;
    EngineDisplay display;
    display.running = 1;
    display.lanePos[0] = 18; // page 1, column 2
    display.laneLength[0] = 20;
    EdgeSteps steps (1.0f);
    for (int i = 0; i < 200; ++i)
        scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.0f, steps.v);

    EXPECT_NEAR (scene.bars[0], 0.34f, 1e-3f);           // step 17
    EXPECT_NEAR (scene.bars[2], 0.34f + 0.2f, 1e-3f);    // the playing step 19
    EXPECT_NEAR (scene.bars[4], 0.0f, 1e-3f);            // step 21 lies beyond the length
}

TEST (SceneAdvance, AStepOrFlashThatIsNotANumberLeavesTheBarsAtRest)
{
    // Each bar grows its anchor's strands and steps: one that is not a number must not make a
    // count of them.
    Scene scene;
    EngineDisplay display;
    display.running = 1;
    display.lanePos[0] = 2;
    display.laneLength[0] = 16;
    EdgeSteps steps (std::numeric_limits<float>::quiet_NaN());
    EdgeSteps rest;
    const struct
    {
        const float* steps;
        float flash;
    } cases[] { { steps.v, 0.0f }, { rest.v, std::numeric_limits<float>::quiet_NaN() } };
    for (const auto& c : cases)
        for (int i = 0; i < 3; ++i)
        {
            scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, c.flash, c.steps);
            for (float bar : scene.bars)
                ASSERT_TRUE (bar >= 0.0f && bar <= 1.0f);
            ASSERT_LE (scene.filaments.size(), 16u * 40u);
            for (const auto& p : scene.filamentPoints)
                ASSERT_TRUE (std::isfinite (p.x) && std::isfinite (p.y));
        }
}

TEST (SceneAdvance, LevelJumpsFlashAndFrenoFreezesTime)
{
    Scene scene;
    EngineDisplay display;
    display.engineBlend = 1.0f;
    display.glowMode = 2;
    display.glowCurve = 1.0f;
    EdgeSteps rest;
    for (int i = 0; i < 10; ++i)
        scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.0f, rest.v);
    EXPECT_FLOAT_EQ (scene.energy, 0.6f);
    EXPECT_EQ (scene.flash, 0.0f);

    display.peak = 0.8f;
    scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.0f, rest.v);
    EXPECT_GT (scene.flash, 0.6f);

    // Once the level settles the flash dies within about 0.4 s, the strobe within 0.1 s.
    display.peak = 0.0f;
    for (int i = 0; i < 15; ++i)
        scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.0f, rest.v);
    EXPECT_EQ (scene.flash, 0.0f);
    EXPECT_EQ (scene.strobe, 0.0f);

    // FRENO holds time and the detector, not the frame counter.
    display.frenoHold = 1.0f;
    display.peak = 0.0f;
    scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.0f, rest.v);
    const float time = scene.time;
    const int frame = scene.frame;
    display.peak = 5.0f;
    scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.0f, rest.v);
    EXPECT_EQ (scene.time, time);
    EXPECT_EQ (scene.frame, frame + 1);
    EXPECT_EQ (scene.flash, 0.0f);

    // KNIFE glows least.
    display.engineBlend = 0.0f;
    scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.0f, rest.v);
    EXPECT_FLOAT_EQ (scene.energy, 0.15f);
}

TEST (SceneAdvance, TerrainKeptWhileScrollingMatchesAFreshScene)
{
    // A scene that has scrolled through several rows keeps each row's hills from frame to frame;
    // a fresh scene at the same time and frame must draw the same terrain from scratch.
    EngineDisplay display;
    EdgeSteps steps (0.7f);
    display.laneLength[0] = 64;
    Scene scrolled;
    // Far enough for rows to come back into slots other rows used before.
    for (int i = 0; i < 600; ++i)
        scrolled.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.0f, steps.v);
    ASSERT_GT (std::floor (0.6f * scrolled.time), 9.0f);

    Scene fresh;
    std::copy (std::begin (scrolled.bars), std::end (scrolled.bars), std::begin (fresh.bars));
    fresh.time = scrolled.time;
    fresh.frame = scrolled.frame - 1;
    display.frenoHold = 1.0f; // time stands, so the fresh scene draws the very same moment
    fresh.advance (576.0f, 147.0f, 0.0f, display, 0.0f, steps.v);
    ASSERT_EQ (fresh.terrain.size(), scrolled.terrain.size());
    for (size_t r = 0; r < fresh.terrain.size(); ++r)
        EXPECT_EQ (fresh.terrain[r], scrolled.terrain[r]) << "row " << r;
}

// The terrain as plainly written, point by point with the library's rounding: the scene's own
// way of working it out must give the very same points.
TEST (SceneAdvance, TerrainMatchesItsPlainFormula)
{
    using namespace sceneHash;
    auto display = glowingGlass();
    display.laneLength[0] = 64;
    EdgeSteps steps (0.6f);
    for (int i = 0; i < 64; ++i)
        steps.v[i] = (float) ((i * 37) % 11) / 10.0f;
    const std::pair<float, float> sizes[] { { 576.0f, 147.0f }, { 1008.0f, 257.25f }, { 333.3f, 91.0f }, { 4.0f, 4.0f } };
    for (auto [w, h] : sizes)
    {
        Scene scene;
        for (int tick = 0; tick < 75; ++tick)
        {
            display.lanePos[0] = tick % 64;
            scene.advance (w, h, 1.0f / 30.0f, display, 0.3f, steps.v);
            if (tick % 8 != 0)
                continue;
            const float phase = 0.6f * scene.time - std::floor (0.6f * scene.time);
            const int scroll = (int) std::floor (0.6f * scene.time);
            const float depth = h - scene.horizon;
            ASSERT_EQ (scene.terrain.size(), (size_t) Scene::kTerrainRows);
            for (int r = 0; r < Scene::kTerrainRows; ++r)
            {
                const float t = (phase + (float) r) / (float) Scene::kTerrainRows;
                const float yRow = scene.horizon + (depth + 30.0f) * t * t;
                const float shift = scene.rowGlitch (yRow);
                const auto travelled = (std::uint32_t) (r - scroll);
                ASSERT_EQ (scene.terrain[(size_t) r].size(), (size_t) Scene::kTerrainPoints);
                for (int j = 0; j < Scene::kTerrainPoints; ++j)
                {
                    const float u = (float) j / (float) (Scene::kTerrainPoints - 1);
                    const float roughness = std::pow (fractalNoise (4.0f * u, 0.3f * (float) (r - scroll), 3.1f, 3), 1.6f);
                    const float x = 0.5f * w + (u - 0.5f) * w * (1.6f * t + 0.9f);
                    const float e = std::min (1.0f, std::abs (2.0f * x / w - 1.0f));
                    const float hill = (1.5f * std::pow (e, 1.8f) + 0.06f) * roughness;
                    const float p = 8.0f * e + (x >= 0.5f * w ? 8.0f : 0.0f) - 0.5f;
                    const int k = std::clamp ((int) std::round (p), 0, 15);
                    const float spike = 0.5f * scene.bars[k] * std::exp (-5.0f * (p - (float) k) * (p - (float) k));
                    const float r3 = hash24 ((std::uint32_t) k * p5 + travelled * p4 + 1925410063u);
                    const float y = yRow - ((0.4f + 0.6f * r3) * (0.2f + 0.8f * e) * spike + hill) * (0.55f * t + 0.05f) * depth;
                    const auto point = scene.terrain[(size_t) r][(size_t) j];
                    ASSERT_EQ (point.x, x + shift) << w << " row " << r << " point " << j;
                    ASSERT_EQ (point.y, y) << w << " row " << r << " point " << j;
                }
            }
        }
    }
}

TEST (SceneAdvance, TinyPicturesKeepTheLastShapes)
{
    Scene scene;
    EngineDisplay display;
    EdgeSteps rest;
    scene.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.0f, rest.v);
    const auto points = scene.filamentPoints;
    scene.advance (3.0f, 100.0f, 1.0f / 30.0f, display, 0.0f, rest.v);
    EXPECT_EQ (scene.filamentPoints, points);
}

// Ticks whose frame is never drawn (a still picture, a hidden window) leave the shapes to the
// render, which builds from the state the last tick left exactly what that tick would have.
TEST (SceneAdvance, ShapesLeftToTheRenderAreTheShapesOfTheLastTick)
{
    Scene everyTick, onRender;
    onRender.shapesOnRender = true;
    auto display = glowingGlass();
    EdgeSteps steps (0.9f);
    for (int tick = 0; tick < 40; ++tick)
    {
        display.peak = tick % 12 < 2 ? 0.9f : 0.1f;
        display.lanePos[0] = tick / 3;
        everyTick.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.5f, steps.v);
        onRender.advance (576.0f, 147.0f, 1.0f / 30.0f, display, 0.5f, steps.v);
    }
    EXPECT_TRUE (onRender.filaments.empty()) << "forty ticks, no frame drawn, nothing built";

    onRender.buildDueShapes();
    ASSERT_EQ (onRender.filamentPoints.size(), everyTick.filamentPoints.size());
    for (size_t i = 0; i < everyTick.filamentPoints.size(); ++i)
        ASSERT_EQ (onRender.filamentPoints[i], everyTick.filamentPoints[i]) << i;
    ASSERT_EQ (onRender.filaments.size(), everyTick.filaments.size());
    for (size_t i = 0; i < everyTick.filaments.size(); ++i)
        EXPECT_EQ (onRender.filaments[i].glitched, everyTick.filaments[i].glitched) << i;
    ASSERT_EQ (onRender.terrain.size(), everyTick.terrain.size());
    for (size_t r = 0; r < everyTick.terrain.size(); ++r)
        EXPECT_EQ (onRender.terrain[r], everyTick.terrain[r]) << r;
}

// The walk's wider form (where the processor has AVX2) leaves the same bits as its four-wide
// form: the walk is chaotic, so one bit astray in one point moves every later point.
TEST (SceneAdvance, WideWalkLeavesTheSameBitsAsTheNarrowWalk)
{
    if (! cpu::wideKernels())
        GTEST_SKIP() << "the processor has no AVX2";

    // Pictures of the editor at 100 % and 175 % and small ones, where a cell of the noise is a
    // few pixels and the strands walk across many cells and off their anchors' sheets.
    const std::pair<float, float> pictures[] { { 576.0f, 147.0f }, { 1008.0f, 257.0f }, { 48.0f, 40.0f }, { 9.0f, 7.0f } };
    for (auto [width, height] : pictures)
    {
        Scene wide, narrow;
        wide.shapesOnRender = narrow.shapesOnRender = true;
        auto display = glowingGlass();
        EdgeSteps steps (0.9f);
        int tornFrames = 0, offSheet = 0;
        bool fewest = false, most = false;
        for (int tick = 0; tick < 90; ++tick)
        {
            // Level jumps flash (the tears come often and far) and the cut's flash heats the
            // strands so that many climb.
            display.peak = tick % 10 < 2 ? 0.95f : 0.05f;
            display.lanePos[0] = tick % 64;
            for (auto* scene : { &wide, &narrow })
            {
                scene->advance (width, height, 1.0f / 30.0f, display, tick % 3 == 0 ? 1.0f : 0.6f, steps.v);
                // Every anchor at its own height, 6 .. 40 strands of 17 .. 31 points.
                for (int i = 0; i < Scene::kBars; ++i)
                    scene->bars[i] = (float) ((tick * 7 + i * 5) % 37) / 36.0f;
            }
            wide.buildDueShapes();
            {
                const cpu::NarrowKernelsOnly narrowOnly;
                narrow.buildDueShapes();
            }

            ASSERT_EQ (wide.filamentPoints.size(), narrow.filamentPoints.size()) << tick;
            ASSERT_EQ (std::memcmp (wide.filamentPoints.data(), narrow.filamentPoints.data(),
                                    wide.filamentPoints.size() * sizeof (wide.filamentPoints[0])),
                       0)
                << width << " x " << height << ", tick " << tick;
            ASSERT_EQ (wide.filaments.size(), narrow.filaments.size());
            for (size_t f = 0; f < wide.filaments.size(); ++f)
                ASSERT_EQ (wide.filaments[f].glitched, narrow.filaments[f].glitched) << tick << ", filament " << f;

            tornFrames += std::any_of (wide.filaments.begin(), wide.filaments.end(), [] (const auto& f) { return f.glitched; }) ? 1 : 0;
            fewest = fewest || wide.filaments.front().count == 17;
            most = most || wide.filaments.front().count == 31;
            // The first anchor's noise cell, and how far its strands' points lie from it.
            const float scale = 1.0f / (0.22f * width), originX = (0.5f - 0.42f * 0.78f) * width;
            for (int p = 0; p < wide.filaments.front().count; ++p)
                offSheet += std::abs (std::floor (wide.filamentPoints[(size_t) p].x * scale) - std::floor (originX * scale)) > 4.0f ? 1 : 0;
        }
        EXPECT_GT (tornFrames, 10) << width;
        EXPECT_TRUE (fewest && most) << width;
        if (width < 50.0f)
        {
            EXPECT_GT (offSheet, 0) << width;
        }
        EXPECT_GT (wide.heat, 0.6f);
    }
}
