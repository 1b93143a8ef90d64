#pragma once

#include "processor/ViewServices.h"

// What the wheel view's own files share (its geometry, painting, lane layer and editing): the
// page and column constants of the lanes and whether the heard values are current. Nothing
// outside the wheel view includes this.
namespace zelk::tornavel::ui::wheelLanes
{
constexpr int kStepsPerPage = 16;
constexpr int kPages = 4;
constexpr int kLanes = 4;
constexpr float kLeft = 10.0f; // lanes and tabs start here

// True while the audio has published heard values within the last 400 ms.
bool heardIsCurrent (const ViewServices& services);
} // namespace zelk::tornavel::ui::wheelLanes
