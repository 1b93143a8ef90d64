#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <vector>

// The outline of an open line through points, stroked with mitered joints and butt ends: the
// very path juce::PathStrokeType (thickness, mitered, butt).createStrokedPath gives for a path
// of a move to the first point and lines to the others (untransformed), point for point, as
// JUCE 7.0.5 makes it (juce_PathStrokeType.cpp: createStroke, addSubPath, addEdgeAndJoint,
// lineIntersection). The same steps on the same numbers, without flattening a path of the line
// first or taking room for hundreds of sections on every stroke: the LFO scopes stroke their
// line on every frame. Message thread.
namespace zelk::tornavel::ui
{
// Clears `outline` and puts the stroke of the line into it (nothing for fewer than two points or
// a thickness that is not positive). `sections` is room kept between calls.
struct PolylineStroke
{
    void stroke (juce::Path& outline, const juce::Point<float>* points, size_t count, float thickness);

    struct Section
    {
        float x1, y1, x2, y2;     // the line
        float lx1, ly1, lx2, ly2; // its left-hand side
        float rx1, ry1, rx2, ry2; // its right-hand side
    };
    std::vector<Section> sections;
};
} // namespace zelk::tornavel::ui
