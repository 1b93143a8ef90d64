/*
 * Drives a Touch with simulated mouse events on a small component and checks what reaches its
 * zones' handlers. Press, drag, wheel and hover events enter through the component's overrides,
 * the touch picks the zone and axis, and the zone's callbacks write what they receive into plain
 * members. The tests then compare those members, together with the touch's own hover, gesture and
 * status state, with fixed expectations.
 */
#include "model/ParamTable.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/ViewHarness.h"
#include "ui/scene/AnimaTouch.h"

#include <gtest/gtest.h>

using zelk::anima::Drag;
using zelk::anima::Touch;
using zelk::anima::Zone;

namespace
{
// A bare surface whose mouse events all go to the touch: a locked handle within 10 px of
// (50, 50) over a field covering (0, 0, 200, 100). Every drag sets BITE through the touch.
struct Surface : juce::Component
{
    ZelkTornavelProcessor processor;
    // Members are destroyed in reverse order, so the processor declared above outlives the touch,
    // which may hold a gesture on one of its parameters.
    Touch touch { *this };
    juce::StringArray undoNames;
    std::vector<Drag> drags;
    int presses = 0;

    Surface()
    {
        // The zones end at y = 100, so the strip from there to 160 belongs to the surface but to
        // no zone.
        setBounds (0, 0, 200, 160);
        const auto zone = [this] (const char* id, bool locked, std::function<bool (juce::Point<float>)> hit) {
            Zone z;
            z.id = id;
            z.axisLock = locked;
            z.hitTest = std::move (hit);
            z.onPress = [this] (juce::Point<float>) { ++presses; };
            z.onDrag = [this] (const Drag& d, Touch& t) {
                drags.push_back (d);
                // Holding the gesture and setting a status on every drag gives the tests something
                // to see cleared on release.
                t.holdGesture (processor.parameter (zelk::tornavel::idx::bite));
                t.setStatus ("BITE");
            };
            // The lambda keeps only the pointer, so ids must outlive the zones; string literals
            // do.
            z.label = [id] (int axis) { return juce::String (id) + " " + juce::String (axis); };
            return z;
        };
        std::vector<Zone> zones;
        // The handle lies inside the field, so both hit tests accept (50, 50). The tests expect
        // the handle there, and it is listed first.
        zones.push_back (zone ("handle", true, [] (juce::Point<float> p) { return p.getDistanceFrom ({ 50, 50 }) < 10.0f; }));
        zones.push_back (zone ("field", false, [] (juce::Point<float> p) { return juce::Rectangle<float> (200, 100).contains (p); }));
        touch.setZones (std::move (zones));
        Touch::Callbacks callbacks;
        callbacks.onUndoName = [this] (const juce::String& name) { undoNames.add (name); };
        touch.setCallbacks (std::move (callbacks));
    }

    void mouseMove (const juce::MouseEvent& e) override { touch.hover (e.position); }
    void mouseExit (const juce::MouseEvent&) override { touch.leave(); }
    void mouseDown (const juce::MouseEvent& e) override { touch.press (e); }
    void mouseDrag (const juce::MouseEvent& e) override { touch.drag (e); }
    void mouseUp (const juce::MouseEvent& e) override { touch.release (e.position); }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override { touch.wheel (e, w); }
};
} // namespace

TEST (AnimaTouch, ADragPicksItsAxisOnceAndNamesOneUndoStep)
{
    struct Case
    {
        juce::Point<float> from, to;
        int modifiers;
        int axis;                 // 0: the drag still waits
        // Measured from the press point with both components kept, even on a locked axis: (50, 50)
        // to (70, 54) gives (20, 4).
        juce::Point<float> offset;
        const char* undoName;
    };
    const Case cases[] {
        { { 50, 50 }, { 53, 52 }, 0, 0, {}, "" },                      // locked: under 5 px waits
        { { 50, 50 }, { 70, 54 }, 0, 2, { 20, 4 }, "handle 2" },        // sideways
        { { 50, 50 }, { 54, 70 }, 0, 1, { 4, 20 }, "handle 1" },        // up and down
        { { 150, 50 }, { 151, 51 }, 0, 0, {}, "" },                    // free: under 2 px waits
        { { 150, 50 }, { 170, 50 }, 0, 1, { 20, 0 }, "field 1" },       // free zones take axis 1
        { { 150, 50 }, { 150, 90 }, juce::ModifierKeys::shiftModifier, 1, { 0, 10 }, "field 1" }, // Shift: a quarter
    };
    for (const auto& c : cases)
    {
        // A fresh surface for each case starts the press count, drags and undo names from nothing.
        Surface surface;
        zelk::test::Mouse mouse { surface };
        mouse.press (c.from, c.modifiers);
        mouse.drag (c.to, 1);
        const auto what = juce::String (c.from.toString()) + " -> " + c.to.toString();
        EXPECT_EQ (surface.presses, 1) << what;
        // Joining the names also exposes duplicates: a second one would read "handle 2,handle 2".
        EXPECT_EQ (surface.undoNames.joinIntoString (","), c.undoName) << what;
        if (c.axis == 0)
        {
            EXPECT_TRUE (surface.drags.empty()) << what;
        }
        else
        {
            // An assertion, as the lines below index the first element; a failure ends the whole
            // test, later cases included.
            ASSERT_EQ (surface.drags.size(), 1u) << what;
            EXPECT_EQ (surface.drags[0].axis, c.axis) << what;
            EXPECT_EQ (surface.drags[0].offset, c.offset) << what;
            EXPECT_FALSE (surface.drags[0].fromWheel) << what;
            // The axis and the undo step hold for the rest of the drag.
            mouse.drag (c.from + juce::Point<float> (-30.0f, 30.0f), 1);
            // The second move is 30 px both ways and favours neither axis, so the one reported
            // must be the first choice kept.
            EXPECT_EQ (surface.drags.back().axis, c.axis) << what;
            EXPECT_EQ (surface.undoNames.size(), 1) << what;
            EXPECT_TRUE (surface.touch.holdsGestures()) << what;
        }
        mouse.release();
        EXPECT_EQ (surface.touch.active(), nullptr) << what;
        EXPECT_FALSE (surface.touch.holdsGestures()) << what;
        EXPECT_TRUE (surface.touch.status().isEmpty()) << what;
    }
}

TEST (AnimaTouch, AWheelNotchIsOneWholeStep)
{
    Surface surface;
    zelk::test::Mouse mouse { surface };
    mouse.wheel ({ 50, 50 }, 0.5f);
    EXPECT_EQ (surface.presses, 1);
    EXPECT_EQ (surface.undoNames.joinIntoString (","), "handle 1");
    ASSERT_EQ (surface.drags.size(), 1u);
    EXPECT_TRUE (surface.drags[0].fromWheel);
    // Half a unit of wheel arrives as 30 px upwards, y being negative towards the top, and needs
    // no wait for a threshold.
    EXPECT_EQ (surface.drags[0].offset, juce::Point<float> (0.0f, -30.0f));
    // No release follows a wheel event, so the touch itself must end the gesture, clear the status
    // and drop the active zone.
    EXPECT_FALSE (surface.touch.holdsGestures());
    EXPECT_TRUE (surface.touch.status().isEmpty());
    EXPECT_EQ (surface.touch.active(), nullptr);

    mouse.wheel ({ 100, 140 }, 0.5f); // outside every zone
    EXPECT_EQ (surface.drags.size(), 1u);
}

TEST (AnimaTouch, LeavingLetsTheHoveredZoneGoUnlessADragHoldsIt)
{
    Surface surface;
    zelk::test::Mouse mouse { surface };
    mouse.move ({ 50, 50 });
    ASSERT_NE (surface.touch.hovered(), nullptr);
    EXPECT_EQ (surface.touch.hovered()->id, "handle");
    mouse.exit ({ 250, 50 });
    EXPECT_EQ (surface.touch.hovered(), nullptr);

    mouse.press ({ 150, 50 });
    mouse.drag ({ 150, 90 });
    // The drag still holds the field, so leaving is refused and the hovered zone stays.
    EXPECT_FALSE (surface.touch.leave());
    ASSERT_NE (surface.touch.hovered(), nullptr);
    EXPECT_EQ (surface.touch.hovered()->id, "field");
    mouse.release();
    EXPECT_EQ (surface.touch.hovered()->id, "field"); // released over the field
    EXPECT_TRUE (surface.touch.leave());
    EXPECT_EQ (surface.touch.hovered(), nullptr);
}
