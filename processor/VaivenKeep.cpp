// VAIVEN KEEP: the blend that is heard becomes the knobs. The blend itself, as a plain function of
// the knobs, the shores and where the ferry or the puck is, and the processor's operation that
// applies it. Message thread.
#include "processor/VaivenKeep.h"

#include "engine/ParamValues.h"
#include "processor/UndoNames.h"
#include "processor/ZelkTornavelProcessor.h"

#include <algorithm>
#include <cmath>

namespace zelk::tornavel
{
namespace
{
// Within 0..1; a value that is not a finite number counts as 0.
float finiteUnit (float v) { return std::isfinite (v) ? std::clamp (v, 0.0f, 1.0f) : 0.0f; }
} // namespace

// Chooses pad or route once, then fills out[j] by each parameter's morph kind. in.knobs and each
// shore that is not null must point at numParams values.
void blendKeptValues (const KeepBlendInput& in, float* out)
{
    // Slot 0 of in.shores is never read, since shore A is the knobs themselves. Between two shores
    // that are not stored, nothing moves.
    auto lane = [&in] (int k) -> const float* {
        if (k <= 0 || k > 7 || in.shores[(size_t) k] == nullptr)
            return in.knobs;
        return in.shores[(size_t) k];
    };
    // A missing or short kind list gives 0, which leaves the parameter on its knob.
    auto kindOf = [&in] (int j) {
        return in.morphKinds != nullptr && j < (int) in.morphKinds->size() ? (*in.morphKinds)[(size_t) j] : 0;
    };

    if (in.padMode)
    {
        // The weights add up to 1. A puck at x 0.75, y 0.25 gives 0.1875, 0.5625, 0.0625 and
        // 0.1875, so blended parameters mix all four lanes and switched ones come whole from lane
        // 1, shore B.
        const float x = finiteUnit (in.puckX), y = finiteUnit (in.puckY);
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

    // Choice 2 gives four shores, so a ferry at 0.5 puts f at 1.5: segment 1, t 0.5, halfway from
    // B to C. At ferry 1, f is 3, but the segment is held at 2 and t becomes 1, which lands on D
    // instead of going past the route.
    const int shoresOnRoute = std::clamp (in.routeChoice + 2, 2, 8);
    const float f = (float) (shoresOnRoute - 1) * finiteUnit (in.ferry);
    const int segment = std::clamp ((int) std::floor (f), 0, shoresOnRoute - 2);
    const float t = std::clamp (f - (float) segment, 0.0f, 1.0f);
    const float* from = lane (segment);
    const float* to = lane (segment + 1);

    for (int j = 0; j < in.numParams; ++j)
    {
        switch (kindOf (j))
        {
            case 1: out[j] = from[j] + (to[j] - from[j]) * t; break;
            // At exactly 0.5 a switched parameter already takes the far shore.
            case 2: out[j] = t < 0.5f ? from[j] : to[j]; break;
            default: out[j] = in.knobs[j]; break;
        }
    }
}
} // namespace zelk::tornavel

//==============================================================================
bool ZelkTornavelProcessor::keepVaivenBlend()
{
    using namespace zelk::tornavel;
    const ScopedWork work (*this);
    if (! isOn (rawValues[idx::vaivenOn]->load()))
        return false;

    // shoreLanes owns the normalised copies that in.shores only points at, so it must outlive the
    // blendKeptValues call.
    std::vector<float> knobs ((size_t) kNumParams), out ((size_t) kNumParams);
    std::array<std::vector<float>, 8> shoreLanes;
    KeepBlendInput in;
    for (int j = 0; j < kNumParams; ++j)
        knobs[(size_t) j] = params[j]->getValue();
    for (int k = 1; k < 8; ++k)
    {
        const auto& shores = vaivenStage.shores();
        if (! shores[(size_t) k].has_value())
            continue;
        auto& lane = shoreLanes[(size_t) k];
        lane.resize ((size_t) kNumParams);
        // Stored shores hold plain values while getValue gives normalised ones; converting puts
        // both on one scale.
        for (int j = 0; j < kNumParams; ++j)
            lane[(size_t) j] = params[j]->convertTo0to1 (shores[(size_t) k]->values[(size_t) j]);
        in.shores[(size_t) k] = lane.data();
    }
    in.knobs = knobs.data();
    in.morphKinds = &vaivenStage.morphKinds();
    in.numParams = kNumParams;
    in.padMode = isOn (rawValues[idx::vaivenPad]->load());
    in.routeChoice = (int) rawValues[idx::route]->load();
    in.ferry = heardState.ferry();
    in.puckX = heardState.puck (0);
    in.puckY = heardState.puck (1);
    blendKeptValues (in, out.data());

    // applyValues takes plain values, so the blend is converted back first.
    for (int j = 0; j < kNumParams; ++j)
        out[(size_t) j] = params[j]->convertFrom0to1 (out[(size_t) j]);
    applyValues (out.data(), stampUndoName (juce::String (juce::CharPointer_UTF8 ("VAIV\xc3\x89N  KEEP"))));
    endRollSeries();
    return true;
}
