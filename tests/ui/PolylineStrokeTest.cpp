#include "ui/PolylineStroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace zelk::tornavel;

namespace
{
// A path's elements and numbers, bit for bit.
std::vector<std::uint32_t> elementsOf (const juce::Path& path)
{
    std::vector<std::uint32_t> out { path.isUsingNonZeroWinding() ? 1u : 0u };
    const auto add = [&out] (float value) {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        out.push_back (bits);
    };
    for (juce::Path::Iterator it (path); it.next();)
    {
        out.push_back (100u + (std::uint32_t) it.elementType);
        for (const float value : { it.x1, it.y1, it.x2, it.y2, it.x3, it.y3 })
            add (value);
    }
    return out;
}

template <typename Shape>
std::vector<juce::Point<float>> scopeLine (float width, float height, Shape&& shape)
{
    std::vector<juce::Point<float>> points;
    const float inner = width - 10.0f, middle = (height - 8.0f) / 2.0f + 4.0f;
    for (int i = 0; i < 60; ++i)
        points.push_back ({ 5.0f + (float) i * inner / 59.0f, middle - shape (i) * (height - 8.0f) / 2.0f });
    return points;
}
} // namespace

// The outline made straight from the points is the outline JUCE's stroker makes from a path of
// them, element for element and bit for bit (so it fills the same pixels): for the scopes'
// lines (a sine, a square with its jumps, a flat line, a random walk, clipped ends) and for the
// lines that take the stroker's rarer turns (repeated points, steps shorter than it keeps,
// spikes past the miter's limit, a line doubling back on itself, two points).
TEST (PolylineStroke, GivesTheOutlineJuceStrokesFromAPathOfThePoints)
{
    juce::Random random (38);
    std::vector<float> walk (60);
    float value = 0.0f;
    for (auto& w : walk)
        w = value = juce::jlimit (-1.0f, 1.0f, value + 0.3f * (random.nextFloat() - 0.5f));

    std::vector<std::vector<juce::Point<float>>> lines {
        scopeLine (120.0f, 44.0f, [] (int i) { return std::sin ((float) i * 0.3f); }),
        scopeLine (97.0f, 31.0f, [] (int i) { return (i / 7) % 2 == 0 ? 1.0f : -1.0f; }),
        scopeLine (120.0f, 44.0f, [] (int) { return 0.25f; }),
        scopeLine (113.0f, 40.0f, [&walk] (int i) { return walk[(size_t) i]; }),
        scopeLine (120.0f, 44.0f, [] (int i) { return juce::jlimit (-1.0f, 1.0f, 1.7f * std::sin ((float) i * 0.21f)); }),
        { { 0.0f, 0.0f }, { 0.0f, 0.0f }, { 5.0f, 1.0f }, { 5.0f, 1.0f }, { 5.00001f, 1.0f }, { 9.0f, 3.0f }, { 9.0f, 3.0f } },
        { { 0.0f, 10.0f }, { 10.0f, 10.0f }, { 10.005f, 10.001f }, { 20.0f, 10.0f }, { 20.0f, 10.0f } },
        { { 0.0f, 10.0f }, { 5.0f, 0.0f }, { 5.2f, 30.0f }, { 5.4f, 0.0f }, { 10.0f, 10.0f } },
        { { 0.0f, 0.0f }, { 10.0f, 0.0f }, { 2.0f, 0.0f }, { 2.0f, 8.0f }, { 2.0f, -3.0f }, { -4.0f, -3.0f } },
        { { 3.0f, 4.0f }, { 3.0f, 4.0f } },
        { { 1.5f, 2.5f }, { 7.25f, -3.0f } },
    };

    ui::PolylineStroke stroker;
    for (size_t n = 0; n < lines.size(); ++n)
        for (const float thickness : { 1.2f, 3.0f })
            for (const float accuracy : { 1.0f, 1.75f })
            {
                SCOPED_TRACE ("line " + juce::String ((int) n) + " " + juce::String (thickness) + " at " + juce::String (accuracy));
                const auto& points = lines[n];
                juce::Path line;
                line.startNewSubPath (points[0]);
                for (size_t i = 1; i < points.size(); ++i)
                    line.lineTo (points[i]);
                juce::Path expected;
                juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
                    .createStrokedPath (expected, line, {}, accuracy);

                juce::Path outline;
                outline.addRectangle (1.0f, 1.0f, 2.0f, 2.0f); // what was there before goes
                stroker.stroke (outline, points.data(), points.size(), thickness);
                EXPECT_EQ (elementsOf (outline), elementsOf (expected));
                EXPECT_EQ (outline.getBounds(), expected.getBounds());
            }
}
