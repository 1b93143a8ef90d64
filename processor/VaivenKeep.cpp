#include "editor/VaivenKeep.h"

#include <algorithm>
#include <cmath>

namespace zelk::tornavel::editor
{
namespace
{
float clampUnit (float v) { return std::isfinite (v) ? std::clamp (v, 0.0f, 1.0f) : 0.0f; }
} // namespace

void blendKeptValues (const KeepBlendInput& in, float* out)
{
    auto lane = [&in] (int k) -> const float* {
        if (k <= 0 || k > 7 || in.shores[(size_t) k] == nullptr)
            return in.knobs;
        return in.shores[(size_t) k];
    };
    auto kindOf = [&in] (int j) {
        return in.morphKinds != nullptr && j < (int) in.morphKinds->size() ? (*in.morphKinds)[(size_t) j] : 0;
    };

    if (in.padMode)
    {
        const float x = clampUnit (in.puckX), y = clampUnit (in.puckY);
        const float weights[4] = { (1.0f - x) * (1.0f - y), x * (1.0f - y), (1.0f - x) * y, x * y }; // W X Y Z
        // The dominant corner; ties keep the earlier one.
        int dominant = weights[1] > weights[0] ? 1 : 0;
        if (weights[2] > weights[0] && weights[2] > weights[1])
            dominant = 2;
        if (weights[3] > weights[dominant])
            dominant = 3;

        const float* lanes[4] = { lane (0), lane (1), lane (2), lane (3) };
        for (int j = 0; j < in.numParams; ++j)
        {
            switch (kindOf (j))
            {
                case 1: out[j] = ((lanes[0][j] * weights[0] + lanes[1][j] * weights[1]) + lanes[2][j] * weights[2])
                                 + lanes[3][j] * weights[3]; break;
                case 2: out[j] = lanes[dominant][j]; break;
                default: out[j] = in.knobs[j]; break;
            }
        }
        return;
    }

    const int shoresOnRoute = std::clamp (in.routeChoice + 2, 2, 8);
    const float f = (float) (shoresOnRoute - 1) * clampUnit (in.ferry);
    const int segment = std::clamp ((int) std::floor (f), 0, shoresOnRoute - 2);
    const float t = std::clamp (f - (float) segment, 0.0f, 1.0f);
    const float* from = lane (segment);
    const float* to = lane (segment + 1);

    for (int j = 0; j < in.numParams; ++j)
    {
        switch (kindOf (j))
        {
            case 1: out[j] = from[j] + (to[j] - from[j]) * t; break;
            case 2: out[j] = t < 0.5f ? from[j] : to[j]; break;
            default: out[j] = in.knobs[j]; break;
        }
    }
}
} // namespace zelk::tornavel::editor
