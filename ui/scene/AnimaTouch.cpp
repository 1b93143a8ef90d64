/*
 * Routes pointer events to the first zone they hit and holds the pressed zone until release,
 * wherever the pointer goes meanwhile. A press resets the drag state; later moves settle an axis,
 * name the undo step and hand the geometry to the zone's onDrag, which can open parameter gestures
 * through holdGesture(). Release closes those gestures, while a wheel step runs the same sequence
 * in one call on a local Drag.
 */
#include "ui/scene/AnimaTouch.h"

#include <cmath>

namespace zelk::anima
{
Touch::Touch (juce::Component& ownerComponent) : owner (ownerComponent) {}

void Touch::setZones (std::vector<Zone> zonesInHitOrder)
{
    // Both pointers point into the vector's elements, so they are dropped before those are
    // replaced.
    hoveredZone = activeZone = nullptr;
    zones = std::move (zonesInHitOrder);
}

void Touch::setCallbacks (Callbacks newCallbacks)
{
    callbacks = std::move (newCallbacks);
}

const Zone* Touch::zoneAt (juce::Point<float> position) const
{
    for (auto& zone : zones)
        if (zone.hitTest && zone.hitTest (position))
            return &zone;
    return nullptr;
}

void Touch::repaintOwner() const
{
    owner.repaint();
}

void Touch::endGestures()
{
    for (auto* parameter : touched)
        parameter->endChangeGesture();
    touched.clearQuick();
}

void Touch::holdGesture (juce::RangedAudioParameter& parameter)
{
    // A drag can call this on every move; the check keeps one begin for the one end that
    // endGestures() sends.
    if (touched.contains (&parameter))
        return;
    touched.add (&parameter);
    parameter.beginChangeGesture();
}

bool Touch::hover (juce::Point<float> position)
{
    auto* zone = zoneAt (position);
    // Leaving the picture clears the hovered zone unless a zone drag still holds it.
    if (zone != hoveredZone && (zone != nullptr || activeZone == nullptr))
    {
        hoveredZone = zone;
        repaintOwner();
    }
    const bool normal = zone == nullptr || zone->cursor == juce::MouseCursor::NormalCursor;
    owner.setMouseCursor (normal ? juce::MouseCursor::NormalCursor
                                 : juce::MouseCursor ((juce::MouseCursor::StandardCursorType) zone->cursor));
    return zone != nullptr;
}

bool Touch::leave()
{
    if (activeZone != nullptr || hoveredZone == nullptr)
        return false;
    hoveredZone = nullptr;
    return true;
}

bool Touch::press (const juce::MouseEvent& e)
{
    auto* zone = zoneAt (e.position);
    if (zone == nullptr)
        return false;

    // A popup click is consumed even if it finds no parameter, but holds no zone, so the moves
    // after it are not a drag.
    if (e.mods.isPopupMenu())
    {
        if (zone->parameter && callbacks.onRightClick)
            if (auto* parameter = zone->parameter (1))
                callbacks.onRightClick (parameter, e);
        return true;
    }

    activeZone = zone;
    hoveredZone = zone;
    named = false;
    dragState = {};
    dragState.start = dragState.position = e.position;
    if (zone->onPress)
        zone->onPress (e.position);
    return true;
}

bool Touch::drag (const juce::MouseEvent& e)
{
    if (activeZone == nullptr)
        return false;
    if (e.mods.isRightButtonDown())
        return true;

    const auto moved = e.position - e.mouseDownPosition;
    const float scale = e.mods.isShiftDown() ? kFine : 1.0f;
    // The offset is the whole distance since the press, rounded to pixels before scaling: 3.4
    // pixels with Shift give 3 * 0.25 = 0.75.
    const juce::Point<float> offset ((float) juce::roundToInt (moved.x) * scale, (float) juce::roundToInt (moved.y) * scale);

    if (dragState.axis == 0)
    {
        const float length = offset.getDistanceFromOrigin();
        if (activeZone->axisLock)
        {
            if (length < 5.0f)
                return true;
            // Sideways must clearly win: (6, 4) gives 6 > 5.6 and axis 2, (6, 5) gives 6 < 7 and
            // axis 1. The choice then stands until the next press.
            dragState.axis = std::abs (offset.x) > 1.4f * std::abs (offset.y) ? 2 : 1;
        }
        else
        {
            // The threshold applies to the scaled offset, so with Shift it takes 8 pixels of
            // movement.
            if (length < 2.0f)
                return true;
            dragState.axis = 1;
        }
    }

    // The name goes out before the first onDrag, so it precedes any change the zone makes.
    if (! named)
    {
        named = true;
        if (activeZone->label && callbacks.onUndoName)
            callbacks.onUndoName (activeZone->label (dragState.axis));
    }

    dragState.offset = offset;
    dragState.position = dragState.start + offset;
    dragState.fromWheel = false;
    if (activeZone->onDrag)
        activeZone->onDrag (dragState, *this);
    repaintOwner();
    return true;
}

bool Touch::release (juce::Point<float> position)
{
    if (activeZone == nullptr)
        return false;
    endGestures();
    statusText = {};
    named = false;
    activeZone = nullptr;
    // The drag may have ended over another zone or none, so the hover is tested afresh.
    hoveredZone = zoneAt (position);
    repaintOwner();
    return true;
}

bool Touch::wheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& details)
{
    auto* zone = zoneAt (e.position);
    if (zone == nullptr || ! zone->onDrag)
        return false;

    Drag step;
    step.start = step.position = e.position;
    // Screen y grows downwards, hence the minus: a deltaY of 0.1 becomes 6 pixels upwards, or 1.5
    // with Shift.
    step.offset = { 0.0f, -details.deltaY * kWheelScale * (e.mods.isShiftDown() ? kFine : 1.0f) };
    step.axis = 1;
    step.fromWheel = true;
    if (zone->onPress)
        zone->onPress (e.position);
    if (callbacks.onUndoName && zone->label)
        callbacks.onUndoName (zone->label (1));
    zone->onDrag (step, *this);

    // One notch is one whole undo step.
    endGestures();
    statusText = {};
    named = false;
    return true;
}

bool Touch::doubleClick (juce::Point<float> position)
{
    if (! callbacks.onDoubleClick || zoneAt (position) == nullptr)
        return false;
    callbacks.onDoubleClick();
    return true;
}
} // namespace zelk::anima
