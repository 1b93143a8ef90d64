#pragma once

#include <array>
#include <vector>

namespace zelk::tornavel
{
// VAIVEN KEEP: the blend that is heard becomes the knobs. Works on normalised values (0..1
// through each parameter's own range), so blending is the same straight line the morph uses.
struct KeepBlendInput
{
    const float* knobs = nullptr;                 // lane 0 (shore A): the knobs, one per parameter
    std::array<const float*, 8> shores {};        // lanes 1..7 (B..H); null = not stored, reads as the knobs
    const std::vector<int>* morphKinds = nullptr; // 1 blended, 2 switched, else left on the knobs
    int numParams = 0;

    bool padMode = false;
    int routeChoice = 0;       // the ROUTE choice: 2 + this many shores on the route
    float ferry = 0.0f;        // 0..1 along the route
    float puckX = 0.0f, puckY = 0.0f;
};

// Writes numParams normalised values into `out`.
void blendKeptValues (const KeepBlendInput& in, float* out);
} // namespace zelk::tornavel
