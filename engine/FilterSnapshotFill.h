#pragma once

#include "engine/FilterSnapshot.h"
#include "engine/GlassVoice.h"
#include "engine/KnifeVoice.h"

namespace zelk::tornavel
{
static_assert (kNumFormants == FilterSnapshot::kFormants, "a snapshot holds every formant band");

// Fill a snapshot from the coefficients of the sub-block's last sample (audio thread, inside
// the display publication). The other character's fields keep what the last snapshot that
// showed it wrote. The engine's side of the snapshot: the views include FilterSnapshot.h alone.
void snapshotKnife (FilterSnapshot& snapshot, const KnifeCoefficients& c, double sampleRate,
                    float keepHz, bool inUse) noexcept;
void snapshotGlass (FilterSnapshot& snapshot, const GlassCoefficients& c, double sampleRate,
                    float keepHz, bool inUse) noexcept;
} // namespace zelk::tornavel
