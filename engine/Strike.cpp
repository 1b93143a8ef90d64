/*
 * Turns the parameter array and the sample rate into the plain settings strikeTick reads for every
 * sample; no lane step enters into them, so a result holds until one of those parameters or the
 * rate changes.
 */
#include "engine/Strike.h"

#include "engine/FilterStage.h"
#include "params/ParamIndices.h"

namespace zelk::tornavel
{
namespace
{
    constexpr double kGateSeconds = 0.0025;
}

StrikeSettings makeStrikeSettings (const float* values, double sampleRate) noexcept
{
    StrikeSettings s;
    s.on = values[idx::strikeOn] >= 0.5f;
    s.chop = values[idx::pulseDepth];
    s.length = values[idx::pulseLength];
    s.kick = values[idx::kick];
    // Any value but RAMP and SWELL plays SQUARE.
    const float shape = values[idx::strikeShape];
    s.shape = shape >= 1.0f && shape < 2.0f ? strikeRamp : (shape >= 2.0f && shape < 3.0f ? strikeSwell : strikeSquare);
    s.gateCoefficient = smoothingCoefficient (sampleRate, kGateSeconds);
    return s;
}
} // namespace zelk::tornavel
