/*
 * Builds the closed outline of a stroked line in two passes. stroke() first turns the points into
 * sections, each with an edge half a thickness to either side, then walks the left edges forward
 * and the right edges back. At each bend addEdgeAndMiter() asks lineIntersection() where the two
 * edges meet and picks a trimmed corner, a miter or a cut-off corner.
 */
#include "ui/PolylineStroke.h"

#include <cmath>

namespace zelk::tornavel::ui
{
namespace
{
// Where the lines (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4) meet, and how far beyond the end of
// the first (squared, negative before it): JUCE's PathStrokeHelpers::lineIntersection.
bool lineIntersection (const float x1, const float y1, const float x2, const float y2, const float x3, const float y3,
                       const float x4, const float y4, float& intersectionX, float& intersectionY,
                       float& distanceBeyondLine1EndSquared) noexcept
{
    // When the first line ends exactly where the second starts, that point is the meeting, and the
    // end of the function returns it.
    if (x2 != x3 || y2 != y3)
    {
        const auto dx1 = x2 - x1;
        const auto dy1 = y2 - y1;
        const auto dx2 = x4 - x3;
        const auto dy2 = y4 - y3;
        const auto divisor = dx1 * dy2 - dx2 * dy1;

        // Zero means no single crossing can be worked out by the division below. Parallel lines
        // and lines without length fall through the special cases to the midpoint.
        if (divisor == 0.0f)
        {
            if (! ((dx1 == 0.0f && dy1 == 0.0f) || (dx2 == 0.0f && dy2 == 0.0f)))
            {
                if (dy1 == 0.0f && dy2 != 0.0f)
                {
                    // The first line is level, so its height is known: the share of the second
                    // line at which it reaches that height gives x.
                    const auto along = (y1 - y3) / dy2;
                    intersectionX = x3 + along * dx2;
                    intersectionY = y1;

                    distanceBeyondLine1EndSquared = intersectionX - x2;
                    distanceBeyondLine1EndSquared *= distanceBeyondLine1EndSquared;
                    // Squaring lost the direction, so the sign is put back: negative when the
                    // crossing lies short of the first line's end, whichever way that line runs.
                    if ((x2 > x1) == (intersectionX < x2))
                        distanceBeyondLine1EndSquared = -distanceBeyondLine1EndSquared;

                    return along >= 0 && along <= 1.0f;
                }

                if (dy2 == 0.0f && dy1 != 0.0f)
                {
                    const auto along = (y3 - y1) / dy1;
                    intersectionX = x1 + along * dx1;
                    intersectionY = y3;

                    distanceBeyondLine1EndSquared = (along - 1.0f) * dx1;
                    distanceBeyondLine1EndSquared *= distanceBeyondLine1EndSquared;
                    if (along < 1.0f)
                        distanceBeyondLine1EndSquared = -distanceBeyondLine1EndSquared;

                    return along >= 0 && along <= 1.0f;
                }

                if (dx1 == 0.0f && dx2 != 0.0f)
                {
                    const auto along = (x1 - x3) / dx2;
                    intersectionX = x1;
                    intersectionY = y3 + along * dy2;

                    distanceBeyondLine1EndSquared = intersectionY - y2;
                    distanceBeyondLine1EndSquared *= distanceBeyondLine1EndSquared;

                    if ((y2 > y1) == (intersectionY < y2))
                        distanceBeyondLine1EndSquared = -distanceBeyondLine1EndSquared;

                    return along >= 0 && along <= 1.0f;
                }

                if (dx2 == 0.0f && dx1 != 0.0f)
                {
                    const auto along = (x3 - x1) / dx1;
                    intersectionX = x3;
                    intersectionY = y1 + along * dy1;

                    distanceBeyondLine1EndSquared = (along - 1.0f) * dy1;
                    distanceBeyondLine1EndSquared *= distanceBeyondLine1EndSquared;
                    if (along < 1.0f)
                        distanceBeyondLine1EndSquared = -distanceBeyondLine1EndSquared;

                    return along >= 0 && along <= 1.0f;
                }
            }

            // The distance of 0 with a false result fails both of the caller's tests, so it joins
            // the two ends with a straight line and ignores this midpoint.
            intersectionX = 0.5f * (x2 + x3);
            intersectionY = 0.5f * (y2 + y3);

            distanceBeyondLine1EndSquared = 0.0f;
            return false;
        }

        // The crossing as a share of the first line: 0 at its start, 1 at its end. For (0, 0)-(10,
        // 0) and (12, 2)-(12, 10) the divisor is 80 and the share 96 / 80 = 1.2, so they meet at
        // (12, 0).
        const auto along1 = ((y1 - y3) * dx2 - (x1 - x3) * dy2) / divisor;

        intersectionX = x1 + along1 * dx1;
        intersectionY = y1 + along1 * dy1;

        if (along1 >= 0 && along1 <= 1.0f)
        {
            // True needs the crossing to lie within both lines; within the first alone is not
            // enough.
            const auto along2 = ((y1 - y3) * dx1 - (x1 - x3) * dy1) / divisor;

            if (along2 >= 0 && along2 <= 1.0f)
            {
                distanceBeyondLine1EndSquared = 0.0f;
                return true;
            }
        }

        distanceBeyondLine1EndSquared = along1 - 1.0f;
        distanceBeyondLine1EndSquared *= distanceBeyondLine1EndSquared;
        distanceBeyondLine1EndSquared *= (dx1 * dx1 + dy1 * dy1);

        if (along1 < 1.0f)
            distanceBeyondLine1EndSquared = -distanceBeyondLine1EndSquared;

        return false;
    }

    intersectionX = x2;
    intersectionY = y2;

    distanceBeyondLine1EndSquared = 0.0f;
    return true;
}

// One side's edge up to the next section's, joined with a miter where it stays short enough:
// JUCE's PathStrokeHelpers::addEdgeAndJoint for a mitered joint.
void addEdgeAndMiter (juce::Path& outline, const float maxMiterExtensionSquared, const float x1, const float y1, const float x2,
                      const float y2, const float x3, const float y3, const float x4, const float y4)
{
    // An edge without length has no direction to extend, so the corner goes through both ends as
    // they are.
    if ((x3 == x4 && y3 == y4) || (x1 == x2 && y1 == y2))
    {
        outline.lineTo (x2, y2);
        outline.lineTo (x3, y3);
        return;
    }
    float jx, jy, distanceBeyondLine1EndSquared;
    // The edges really cross, as on the inside of a bend: the one crossing point replaces both
    // ends, which trims the overlap.
    if (lineIntersection (x1, y1, x2, y2, x3, y3, x4, y4, jx, jy, distanceBeyondLine1EndSquared))
    {
        outline.lineTo (jx, jy);
    }
    else if (distanceBeyondLine1EndSquared < maxMiterExtensionSquared && distanceBeyondLine1EndSquared > 0.0f)
    {
        outline.lineTo (jx, jy);
    }
    else
    {
        outline.lineTo (x2, y2);
        outline.lineTo (x3, y3);
    }
}
} // namespace

void PolylineStroke::stroke (juce::Path& outline, const juce::Point<float>* points, size_t count, float thickness)
{
    // Cleared before any early return, so a caller never keeps the previous stroke.
    outline.clear();
    if (thickness <= 0)
        return;
    // Parts of the outline that overlap in the same direction stay filled, where the even-odd rule
    // would leave holes.
    outline.setUsingNonZeroWinding (true);
    if (points == nullptr || count < 2)
        return;

    // The limit is three thicknesses, squared to match lineIntersection(): for a thickness of 2 it
    // is 36, a miter up to 6 units long.
    const float maxMiterExtensionSquared = 9.0f * thickness * thickness;
    const float width = 0.5f * thickness;
    // Compared with the squared length below, so it leaves out sections up to 0.01 long.
    const float minSegmentLength = 0.0001f;

    // The sections: a line shorter than the least length is left out unless it is the last, and
    // the next one starts where the last one kept ended (createStroke).
    sections.clear();
    Section l {};
    l.x1 = points[0].x;
    l.y1 = points[0].y;
    for (size_t i = 1; i < count; ++i)
    {
        l.x2 = points[i].x;
        l.y2 = points[i].y;

        float dx = l.x2 - l.x1;
        float dy = l.y2 - l.y1;
        const auto hypotSquared = dx * dx + dy * dy;

        // The start moves only when a section is kept, so short steps add up: points 0.004 apart
        // give a section at every third one. Keeping the last point whatever its distance also
        // means sections is never empty, which front() and back() below rely on.
        if (hypotSquared > minSegmentLength || i == count - 1)
        {
            const auto len = std::sqrt (hypotSquared);

            // Only the last section can get here. Its edges shrink to its start point, which
            // avoids dividing by zero.
            if (len == 0.0f)
            {
                l.rx1 = l.rx2 = l.lx1 = l.lx2 = l.x1;
                l.ry1 = l.ry2 = l.ly1 = l.ly2 = l.y1;
            }
            else
            {
                const auto offset = width / len;
                dx *= offset;
                dy *= offset;

                // The scaled direction turned by a quarter gives the offset to each side. The
                // right-hand edge is stored backwards, from the section's end to its start, ready
                // for the return walk. For (0, 0)-(10, 0) and a thickness of 2, the left edge is
                // (0, -1)-(10, -1) and the right one (10, 1)-(0, 1).
                l.rx2 = l.x1 - dy;
                l.ry2 = l.y1 + dx;
                l.lx1 = l.x1 + dy;
                l.ly1 = l.y1 - dx;

                l.lx2 = l.x2 + dy;
                l.ly2 = l.y2 - dx;
                l.rx1 = l.x2 - dy;
                l.ry1 = l.y2 + dx;
            }

            sections.push_back (l);
            l.x1 = points[i].x;
            l.y1 = points[i].y;
        }
    }

    // Along the left-hand side, across the butt end, back along the right-hand side (addSubPath
    // of an open line).
    const auto& first = sections.front();
    // These hold the edge still waiting for its far end: the join with the next edge decides where
    // that end goes.
    auto lastX1 = first.lx1, lastY1 = first.ly1, lastX2 = first.lx2, lastY2 = first.ly2;
    outline.startNewSubPath (first.rx2, first.ry2);
    outline.lineTo (lastX1, lastY1);

    for (size_t i = 1; i < sections.size(); ++i)
    {
        const auto& s = sections[i];
        addEdgeAndMiter (outline, maxMiterExtensionSquared, lastX1, lastY1, lastX2, lastY2, s.lx1, s.ly1, s.lx2, s.ly2);
        lastX1 = s.lx1;
        lastY1 = s.ly1;
        lastX2 = s.lx2;
        lastY2 = s.ly2;
    }

    const auto& last = sections.back();
    outline.lineTo (lastX2, lastY2);
    outline.lineTo (last.rx1, last.ry1);

    lastX1 = last.rx1;
    lastY1 = last.ry1;
    lastX2 = last.rx2;
    lastY2 = last.ry2;

    // The last section's right edge is already waiting, so the walk begins one before it: three
    // sections visit 1, then 0, and a single one skips the loop.
    for (size_t i = sections.size() - 1; i-- > 0;)
    {
        const auto& s = sections[i];
        addEdgeAndMiter (outline, maxMiterExtensionSquared, lastX1, lastY1, lastX2, lastY2, s.rx1, s.ry1, s.rx2, s.ry2);
        lastX1 = s.rx1;
        lastY1 = s.ry1;
        lastX2 = s.rx2;
        lastY2 = s.ry2;
    }

    // This is the first section's right edge at the line's start, where the outline began. A
    // single section from (0, 0) to (10, 0) gives (0, 1), (0, -1), (10, -1), (10, 1) and back to
    // (0, 1).
    outline.lineTo (lastX2, lastY2);
    outline.closeSubPath();
}
} // namespace zelk::tornavel::ui
