#pragma once

// What the scene's tests share: EDGE steps at one value and the two kinds of skin colours.

#include "ui/scene/Scene.h"

#include <algorithm>
#include <iterator>

namespace zelk::tornavel::ui::sceneTest
{
struct EdgeSteps
{
    float v[64] {};
    explicit EdgeSteps (float value = 0.0f) { std::fill (std::begin (v), std::end (v), value); }
};

// A playing GLASS engine with its strongest glow: lightning and strobes come easily.
inline EngineDisplay glowingGlass()
{
    EngineDisplay display;
    display.engineBlend = 1.0f;
    display.running = 1;
    display.glowMode = 2;
    display.glowCurve = 0.9f;
    return display;
}

// A dark skin: the light glows.
inline SceneColours darkColours()
{
    SceneColours c;
    c.background = juce::Colour (0xff10141a);
    c.ink = juce::Colour (0xffdfe4e8);
    c.warm = juce::Colour (0xffdcc58e);
    c.cool = juce::Colour (0xff9cc4d0);
    c.hot = juce::Colour (0xffff3a4a);
    c.electric = juce::Colour (0xff3ae6ff);
    return c;
}

// A light skin: the lines are painted.
inline SceneColours lightColours()
{
    auto c = darkColours();
    c.background = juce::Colour (0xffe8e4da);
    c.ink = juce::Colour (0xff1a1917);
    c.hot = juce::Colour (0xffc42e26);
    c.electric = juce::Colour (0xff147896);
    c.light = true;
    return c;
}
} // namespace zelk::tornavel::ui::sceneTest
