/*
 * Turns parameter values into the level and pan gains runFineStone applies, keeping the
 * trigonometry out of its per-sample work.
 */
#include "engine/FineStone.h"
#include "engine/ParamValues.h"

#include "params/ParamIndices.h"

#include <cmath>

namespace zelk::tornavel
{
namespace
{
    constexpr float kUnityLevel = 0.8f; // COARSE and FINE at 0.8 pass a voice unchanged
    constexpr float kQuarterPi = 0.785398163f;
} // namespace

FineStoneRouting makeFineStoneRouting (const float* values) noexcept
{
    FineStoneRouting r;
    r.on = values[idx::fineOn] >= 0.5f;
    r.mode = wholeValue (values[idx::fineMode], fineSeries, fineStereo);
    // Linear gain: 0.4 gives 0.5, 1.0 gives 1.25.
    r.coarse = values[idx::coarse] / kUnityLevel;
    r.fine = values[idx::fine] / kUnityLevel;

    const float spread = values[idx::fineSpread];
    // Each voice's left and right gains square to a sum of 1: SPREAD 0 gives 0.707 everywhere, 1
    // parts the voices fully.
    const float t1 = (1.0f - spread) * kQuarterPi;
    const float t2 = (1.0f + spread) * kQuarterPi;
    r.leftVoice1 = std::cos (t1);
    r.leftVoice2 = std::cos (t2);
    r.rightVoice1 = std::sin (t1);
    r.rightVoice2 = std::sin (t2);

    // SPREAD 0 gives 0.5 and 0.5, so both outputs match; 0.6 gives 0.8 and 0.2.
    const float q = 0.5f * spread + 0.5f;
    r.ownSide = q;
    r.otherSide = 1.0f - q;
    return r;
}
} // namespace zelk::tornavel
