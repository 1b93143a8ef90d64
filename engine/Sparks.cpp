/*
 * Derives the drive, exciter and crush settings from the raw parameter values, and picks the
 * exciter's band from the sounding cutoff. The on switch gates SPIN, the amount and CRUSH first,
 * so the curves computed from them fall back to their mildest form when it is off.
 */
#include "engine/Sparks.h"

#include "params/ParamIndices.h"

#include <algorithm>

namespace zelk::tornavel
{
namespace
{
    constexpr float kSparksFloorHz = 2500.0f;
    constexpr float kSparksTopHz = 12000.0f;
} // namespace

SparksSettings makeSparksSettings (const float* values) noexcept
{
    SparksSettings s;
    const bool on = values[idx::sparksOn] >= 0.5f;
    s.spin = on ? values[idx::spin] : 0.0f;
    s.amount = on ? values[idx::sparks] : 0.0f;
    s.crush = on ? values[idx::crush] : 0.0f;

    const float spin = s.spin;
    s.knifeDrive = 16.0f * spin * spin + 1.0f;
    s.knifeBias = 0.15f * spin;
    s.knifeBiasTanh = fastTanh (s.knifeBias);
    // The norm makes an input of 0.3 come out at 0.3 whatever the drive; the 0.0001 floor keeps
    // the divisor above zero.
    s.knifeNorm = 0.3f / std::max (fastTanh (0.3f * s.knifeDrive + s.knifeBias) - s.knifeBiasTanh, 0.0001f);

    s.glassHeat = 24.0f * spin * spin + 1.0f;
    s.glassNorm = 0.3f / fastTanh (0.3f * s.glassHeat);

    // x + -0 is x and t - 0 is t, bit for bit: the GLASS lanes take only the heat and the norm.
    s.driveLanes = makeFloat4 (s.knifeDrive, s.knifeDrive, s.glassHeat, s.glassHeat);
    s.biasLanes = makeFloat4 (s.knifeBias, s.knifeBias, -0.0f, -0.0f);
    s.offsetLanes = makeFloat4 (s.knifeBiasTanh, s.knifeBiasTanh, 0.0f, 0.0f);
    s.normLanes = makeFloat4 (s.knifeNorm, s.knifeNorm, s.glassNorm, s.glassNorm);

    const float crush = s.crush;
    // CRUSH 0 gives a hold of 1 and 65536 levels, CRUSH 1 a hold of 41 and 8 levels.
    s.decimation = 1.0f + 40.0f * crush * crush;
    s.levels = std::exp2 (16.0f - 13.0f * crush);
    return s;
}

float sparksBandHz (float cutoffHz, const RateInfo& rate) noexcept
{
    const float top = std::min (rate.ceilingHz, kSparksTopHz);
    // A 1000 Hz cutoff gives 2500, 4000 gives 6000, and 10000 gives 15000, which the top then
    // limits.
    const float hz = 1.5f * cutoffHz > kSparksFloorHz ? 1.5f * cutoffHz : kSparksFloorHz;
    return hz < top ? hz : top;
}
} // namespace zelk::tornavel
