#pragma once

namespace zelk::tornavel
{
// How the sound engine reads the plain parameter values it is handed.

// A switch is on at 0.5 or above.
constexpr bool isOn (float value) noexcept { return value >= 0.5f; }

// A whole value: truncated towards zero, then clamped to lo..hi. Not-a-number counts as lo,
// so a damaged value can never index past a table.
constexpr int wholeValue (float value, int lo, int hi) noexcept
{
    if (! (value > static_cast<float> (lo)))
        return lo;
    if (value >= static_cast<float> (hi))
        return hi;
    return static_cast<int> (value);
}
} // namespace zelk::tornavel
