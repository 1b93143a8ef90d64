#pragma once

#include "engine/FilterSnapshot.h"

#include <cstdint>
#include <limits>
#include <type_traits>

namespace zelk::tornavel
{
// What a sound engine publishes for the editor at the end of every render, under its
// displayLock. The editor copies it whole and draws the step positions, the levels and the
// filter's response from its copy.
struct EngineDisplay
{
    FilterSnapshot voice1;                 // voice 1 as it sounds at the end of the sub-block
    FilterSnapshot voice2;                 // the FINE STONE voice; repeats voice 1 while it is off
    std::int32_t lanePos[4] {};            // EDGE, BITE, SHAPE, STRIKES positions
    std::int32_t lagPos[4] {};             // the positions the FINE STONE voice plays
    std::int32_t laneLength[4] { 16, 16, 16, 16 };
    float stepPhase = 0.0f;                // 0..1 within the current (swung) step
    float strikeFlash = 0.0f;
    std::int64_t stepIndex = 0;            // step now playing; the smallest int64 means none
    std::uint8_t stepSkipped = 0;
    float chopGain = 1.0f;
    float followLevel = 0.0f;
    float kickOctaves = 0.0f;
    float inputLevel = 0.0f;
    float wetLevel = 0.0f;
    float frenoHold = 0.0f;
    float spin = 0.0f;
    float crush = 0.0f;
    float resonance = 0.0f;                // voice 1 in the character shown
    float sparksLevel = 0.0f;
    float crushedLevel = 0.0f;
    float pressAmount = 0.0f;
    std::int32_t stone = 0;
    std::int32_t fineMode = 0;
    float engineBlend = 0.0f;
    std::uint8_t running = 0;
    double bpm = 120.0;                    // the tempo the step clock used

    // What the scene above the step lanes glows with.
    float peak = 0.0f;                     // processed output peak meter, 0 and up
    float glowDrive = 0.0f;                // SPARKS exciter level, 0..1
    float glowCurve = 0.0f;                // voice 1 resonance in the character shown, 0..1
    std::int32_t glowMode = 0;             // STONE: 0 SOFT, 1 HARD, 2 WHISTLE (the strongest glow)
};

static_assert (sizeof (EngineDisplay) == 352, "the editor and the views read this layout");
static_assert (std::is_trivially_copyable_v<EngineDisplay>, "copied whole under the lock");
} // namespace zelk::tornavel
