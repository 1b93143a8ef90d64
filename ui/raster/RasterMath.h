#pragma once

#include <juce_core/juce_core.h>

// The small arithmetic the rasteriser and the scene share (the line rasteriser, the pixel rows,
// the scene's simulation, layers and frame). Nothing outside them includes this.
namespace zelk::tornavel::ui::rasterMath
{
constexpr float kPi = juce::MathConstants<float>::pi;

inline float unitClamp (float v) noexcept { return juce::jlimit (0.0f, 1.0f, v); }

// floor() of a value known to lie well inside the int range, without the library call.
inline int floorToInt (float v) noexcept
{
    const int i = (int) v;
    return (float) i > v ? i - 1 : i;
}
} // namespace zelk::tornavel::ui::rasterMath
