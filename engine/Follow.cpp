/*
 * Turns the FOLLOW parameters into the settings followTick reads: the switch counts as on from
 * 0.5, and attack and release go from ms to seconds before becoming smoothing coefficients.
 */
#include "engine/Follow.h"

#include "engine/FilterStage.h"
#include "params/ParamIndices.h"

namespace zelk::tornavel
{
FollowSettings makeFollowSettings (const float* values, double sampleRate) noexcept
{
    FollowSettings s;
    s.on = values[idx::followOn] >= 0.5f;
    s.amount = values[idx::followAmount];
    s.attackCoefficient = smoothingCoefficient (sampleRate, values[idx::followAttack] * 0.001);
    s.releaseCoefficient = smoothingCoefficient (sampleRate, values[idx::followRelease] * 0.001);
    return s;
}
} // namespace zelk::tornavel
