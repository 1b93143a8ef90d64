#pragma once

#include <juce_graphics/juce_graphics.h>

#include <ostream>

// Rectangles and points read as numbers in a failing assertion.
namespace juce
{
template <typename T>
void PrintTo (const Rectangle<T>& r, std::ostream* os)
{
    *os << "(" << r.toString() << ")";
}

template <typename T>
void PrintTo (const Point<T>& p, std::ostream* os)
{
    *os << "(" << p.toString() << ")";
}
} // namespace juce
