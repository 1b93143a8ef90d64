// The wheel view's geometry as its layout table gives it, and the hit test of a point.
#include "ui/views/WheelView.h"

#include "ui/views/WheelLanes.h"

#include <algorithm>
#include <cmath>

namespace zelk::tornavel::ui
{
using namespace wheelLanes;

juce::Rectangle<float> WheelView::Geometry::tab (int i) const
{
    return { kLeft + (float) i * (tabWidth + 6.0f), paneHeight + 4.0f, tabWidth, 9.0f };
}

int WheelView::Geometry::columnOf (float x) const
{
    // Written as a negation so that a NaN width is refused along with zero, which a view no wider
    // than 20 units gives; the cast to int below needs a finite value.
    if (! (column > 0.0f) || ! std::isfinite (x))
        return 0;
    return juce::jlimit (0, kStepsPerPage - 1, (int) std::floor ((x - kLeft) / column));
}

WheelView::Geometry WheelView::geometryFor (float w, float h)
{
    Geometry g;
    // The cap matters in tiny views, where rounding can overshoot: h = 0.9 rounds 0.504 up to 1.
    g.paneHeight = std::min (h, std::round (0.56f * h));
    g.paneArea = { 0.0f, 0.0f, w, g.paneHeight };
    g.laneWidth = std::max (0.0f, w - 20.0f);
    g.column = g.laneWidth / (float) kStepsPerPage;
    g.tabWidth = (g.laneWidth - 18.0f) / 4.0f;
    g.lanesTop = std::min (h, g.paneHeight + 20.0f);
    const float below = h - g.lanesTop;
    // The rows under the edge lane take 39 units first and the edge lane gets the rest, never
    // below zero: h = 200 gives a pane of 112, lanesTop 132, 68 below and 29 here.
    g.edgeHeight = below - std::min (below, 39.0f);
    const float t0 = g.lanesTop, e = g.edgeHeight, width = g.laneWidth;
    g.lanes[0] = { kLeft, t0, width, e };
    g.lanes[1] = { kLeft, t0 + e + 2.0f, width, 10.0f };
    g.lanes[2] = { kLeft, t0 + e + 13.0f, width, 13.0f };
    g.lanes[3] = { kLeft, t0 + e + 26.0f, width, 10.0f };
    // Taller than the drawn row and overlapping lane 2 by four units; hitTestZone asks lane 2
    // first, so the overlap goes to it.
    g.strikesHit = { kLeft, t0 + e + 22.0f, width, 18.0f };
    return g;
}

bool WheelView::isOnLengthMarker (juce::Point<float> point, juce::Rectangle<float> lane, int length) const
{
    const auto geo = geometryFor ((float) getWidth(), (float) getHeight());
    // The marker stands at the right edge of the last step within the length, counted from the
    // shown page's first step.
    const float markerX = kLeft + (float) (length - kStepsPerPage * page) * geo.column;
    return point.y >= lane.getY() - 1.0f && point.y <= lane.getBottom() + 1.0f && std::abs (point.x - markerX) < 4.0f;
}

int WheelView::hitTestZone (juce::Point<float> p, int& step) const
{
    step = -1;
    const float w = (float) getWidth(), h = (float) getHeight();
    if (p.x < 0.0f || p.y < 0.0f || p.x >= w || p.y >= h)
        return none;

    const auto geo = geometryFor (w, h);
    if (p.y < geo.paneHeight)
        return scene;

    for (int i = 0; i < kPages; ++i)
        if (geo.tabHit (i).contains (p))
        {
            step = i;
            return pageTab;
        }

    // Set before a lane is found, so step can hold a column even when the result is none.
    step = page * kStepsPerPage + geo.columnOf (p.x);
    const bool withinLanes = p.x >= kLeft && p.x < kLeft + geo.laneWidth;
    const auto inRows = [&p] (juce::Rectangle<float> r) { return p.y >= r.getY() && p.y < r.getBottom(); };

    int lane = -1;
    // Lane 0 skips the withinLanes test: a point in the side margins takes the nearest column, as
    // columnOf clamps.
    if (inRows (geo.lanes[0]))
        lane = 0;
    else if (withinLanes && inRows (geo.lanes[1]))
        lane = 1;
    else if (withinLanes && inRows (geo.lanes[2]))
        lane = 2;
    else if (withinLanes && inRows (geo.strikesHit))
        lane = 3;
    if (lane < 0)
        return none;

    // The marker wins over the step beneath it; both sums rely on the zones being numbered in lane
    // order.
    return isOnLengthMarker (p, geo.lanes[lane], lastSnapshot.laneLength[lane]) ? edgeLength + lane : edgeLane + lane;
}
} // namespace zelk::tornavel::ui
