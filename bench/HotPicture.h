#pragma once

// The step lanes' picture running hot, the same frames on every run: GLASS with the strongest
// glow, a playing host, every EDGE step high, a new step every fourth frame, a level jump every
// 24 frames (lightning, now and then a strobe) and a cut sweeping across the picture. The
// viewFrame benchmark measures these frames and the ui tests hold their pixels.

#include "engine/EngineDisplay.h"
#include "model/ParamTable.h"
#include "processor/ZelkTornavelProcessor.h"
#include "tests/ui/scene/SceneFixtures.h"

#include <cmath>
#include <cstdint>

namespace zelk::bench
{
using tornavel::EngineDisplay;

inline EngineDisplay hotDisplay()
{
    auto display = tornavel::ui::sceneTest::glowingGlass();
    display.glowDrive = 0.6f;
    display.voice1.inUse = 1;
    display.voice1.glassShown = 1;
    display.voice1.glassBand = 1.0f;
    display.voice1.glassBoost = 4.0f;
    display.voice2 = display.voice1;
    display.voice2.cutoffHz = 2400.0f;
    return display;
}

// Every EDGE step high, each a little different.
inline void raiseEdgeSteps (ZelkTornavelProcessor& processor)
{
    for (int s = 0; s < 64; ++s)
    {
        auto* step = &processor.parameter (tornavel::idx::edgeStep0 + s);
        step->setValueNotifyingHost (step->convertTo0to1 (0.8f + 0.2f * std::sin ((float) s)));
    }
}

// The display block of frame n (counting from 0).
inline void stepHotDisplay (EngineDisplay& display, std::int64_t frame)
{
    display.stepIndex = frame / 4;
    for (int lane = 0; lane < 4; ++lane)
        display.lanePos[lane] = (int) (display.stepIndex % 16);
    display.peak = (frame % 24) < 2 ? 0.9f : 0.2f;
    display.voice1.cutoffHz = 300.0f * std::pow (2.0f, 3.0f * (0.5f + 0.5f * std::sin ((float) frame * 0.05f)));
}
} // namespace zelk::bench
