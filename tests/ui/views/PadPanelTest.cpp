/*
 * Drives the pad panel without a window and compares its widgets, its pictures and the engine
 * behind it with fixed expectations. Keys are pressed by calling their onClick, the pad through a
 * simulated mouse, and menus are built and read as lists instead of being shown. A test that needs
 * a panel builds its own rig, so no engine state passes from one to the next. A click on a key
 * shows on the keys at once, while a change made straight on the engine shows only after the
 * panel's timerCallback(). The engine moves the pad's targets in rig.tick(), which a test has to
 * call itself.
 */
#include "PadPanelRig.h"

#include <cmath>
#include <set>

using namespace zelk::test;
using zelk::pad::Panel;

namespace
{
// Pad values come back from pixel positions, so they are compared with room for float rounding.
constexpr float kTolerance = 1.0e-5f;

juce::Rectangle<int> boundsOf (const juce::Component& c) { return c.getBounds(); }

//==============================================================================
TEST (PadPanelLayout, TheNumbersAtTheEditorsSize)
{
    // The rig gives the panel 700 x 300. The pad keeps 10 px to the columns beside it (208 to 218
    // and 550 to 560) and 12 px to the bottom edge (288 of 300).
    PanelRig rig;
    auto& p = *rig.panel;
    EXPECT_EQ (boundsOf (p.closeButton), juce::Rectangle<int> (624, 13, 64, 22));
    // One row every 28 px: a key of 24 and a gap of 4.
    const int slotY[] = { 44, 72, 100, 128 };
    for (int slot = 0; slot < 4; ++slot)
    {
        EXPECT_EQ (boundsOf (p.targetButtons[slot]), juce::Rectangle<int> (12, slotY[slot], 196, 24)) << slot;
        EXPECT_FALSE (p.signButtons[slot].isVisible());
    }
    // Four keys of 47 with gaps of 2 fill the row from 13 to 207. The two keys below each span a
    // pair of them: 47 + 2 + 47 = 96.
    EXPECT_EQ (boundsOf (p.onButton), juce::Rectangle<int> (13, 164, 47, 22));
    EXPECT_EQ (boundsOf (p.modeButton), juce::Rectangle<int> (62, 164, 47, 22));
    EXPECT_EQ (boundsOf (p.holdButton), juce::Rectangle<int> (111, 164, 47, 22));
    EXPECT_EQ (boundsOf (p.resetButton), juce::Rectangle<int> (160, 164, 47, 22));
    EXPECT_EQ (boundsOf (p.templatesButton), juce::Rectangle<int> (13, 190, 96, 22));
    EXPECT_EQ (boundsOf (p.randomButton), juce::Rectangle<int> (111, 190, 96, 22));
    EXPECT_EQ (boundsOf (p.driveButton), juce::Rectangle<int> (560, 42, 128, 30));
    EXPECT_EQ (boundsOf (p.shapeButton), juce::Rectangle<int> (560, 78, 128, 24));
    EXPECT_EQ (boundsOf (p.rateButton), juce::Rectangle<int> (560, 106, 128, 24));
    EXPECT_EQ (boundsOf (p.sizeSlider), juce::Rectangle<int> (560, 152, 128, 22));
    EXPECT_EQ (p.padBounds, juce::Rectangle<int> (218, 42, 332, 246));

    // CORNERS: the sign keys come in and the slot keys make room, in the same refresh.
    p.modeButton.onClick();
    // The row keeps its right edge at 208: the slot key shrinks from 196 to 168 and ends at 180,
    // then a 3 px gap, then the sign key from 183 to 208.
    for (int slot = 0; slot < 4; ++slot)
    {
        EXPECT_TRUE (p.signButtons[slot].isVisible());
        EXPECT_EQ (boundsOf (p.signButtons[slot]), juce::Rectangle<int> (183, slotY[slot], 25, 24)) << slot;
        EXPECT_EQ (boundsOf (p.targetButtons[slot]), juce::Rectangle<int> (12, slotY[slot], 168, 24)) << slot;
    }
}

TEST (PadPanelLayout, SmallerThanItsMarginsNothingGoesNegative)
{
    // At the editor's size 700 - 332 = 368 px of the width lie beside the pad, more than any width
    // tried here, so plain subtraction would give negative sizes. Painting is run as well, because
    // it works from the same bounds.
    PanelRig rig;
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (20, 10), juce::Point<int> (240, 60) })
    {
        rig.panel->setSize (size.x, size.y);
        EXPECT_GE (rig.panel->padBounds.getWidth(), 0);
        EXPECT_GE (rig.panel->padBounds.getHeight(), 0);
        for (auto* child : rig.panel->getChildren())
            EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0);
        render (*rig.panel);
    }
}

//==============================================================================
TEST (PadPanelKeys, TextsFollowTheEngine)
{
    // The first half reads the state of a fresh engine, the second changes the engine behind the
    // panel's back and needs a tick before the keys agree.
    PanelRig rig;
    auto& p = *rig.panel;
    EXPECT_EQ (p.targetButtons[0].getButtonText(), "X   EDGE");
    EXPECT_EQ (p.targetButtons[3].getButtonText(), "W   RANGE");
    EXPECT_EQ (p.targetButtons[2].getTooltip(), "What Z moves (click to choose; MIDI LEARN is in the same menu)");
    EXPECT_EQ (p.onButton.getButtonText(), "ON");
    EXPECT_TRUE (p.onButton.getToggleState());
    EXPECT_EQ (p.modeButton.getButtonText(), "AXES");
    EXPECT_EQ (p.driveButton.getButtonText(), "DRIVE");
    EXPECT_EQ (p.shapeButton.getButtonText(), "CIRCLE");
    EXPECT_EQ (p.rateButton.getButtonText(), "1 BAR");
    EXPECT_NEAR (p.sizeSlider.getValue(), 0.7, 1.0e-6);

    // Changes made elsewhere show at the next tick through the change count.
    rig.applyNamed ("INTO THE DARK");
    rig.engine.setPadProperty ("drive", true);
    rig.engine.setPadProperty ("shape", 4);
    rig.engine.setPadProperty ("rate", 9);
    p.timerCallback();
    // The same slots carry other letters in CORNERS: slot 0 is X in AXES but W here, and slot 3
    // goes from W to Z.
    EXPECT_EQ (p.targetButtons[0].getButtonText(), "W   EDGE");
    EXPECT_EQ (p.targetButtons[1].getButtonText(), "X   HIGH CUT");
    EXPECT_EQ (p.signButtons[0].getButtonText(), "-");
    EXPECT_EQ (p.signButtons[2].getButtonText(), "+");
    EXPECT_EQ (p.modeButton.getButtonText(), "CORNERS");
    EXPECT_EQ (p.driveButton.getButtonText(), "DRIVE ON");
    EXPECT_TRUE (p.driveButton.getToggleState());
    EXPECT_EQ (p.shapeButton.getButtonText(), "SQUARE");
    // Index 9 lies past the six rates, whose last index is 5, so the key shows the last name.
    EXPECT_EQ (p.rateButton.getButtonText(), "8 BARS") << "names clamp the index";

    // An ID that matches no candidate reads as no target: the key keeps its letter and shows a
    // dash.
    rig.engine.setPadProperty ("c3", "nothing at all");
    p.timerCallback();
    EXPECT_EQ (p.targetButtons[3].getButtonText(), "Z   -");
}

TEST (PadPanelKeys, OnModeHoldAndSignsAreUndoableChanges)
{
    PanelRig rig;
    auto& p = *rig.panel;
    auto& undo = rig.processor.undoHistory();

    // Starts a fresh undo step, so that the undo below takes back the HOLD click alone and not
    // what was changed before it.
    undo.beginNewTransaction();
    p.holdButton.onClick();
    EXPECT_TRUE (rig.engine.isHold());
    EXPECT_TRUE (p.holdButton.getToggleState());
    undo.undo();
    // The undo changes the engine and not the key, so the key follows only at the tick. The click
    // above needed none.
    p.timerCallback();
    EXPECT_FALSE (rig.engine.isHold());
    EXPECT_FALSE (p.holdButton.getToggleState());

    p.onButton.onClick();
    EXPECT_FALSE (rig.engine.isOn());
    EXPECT_EQ (p.onButton.getButtonText(), "OFF");

    rig.applyNamed ("WHITE HOT");
    p.signButtons[1].onClick();
    EXPECT_TRUE (rig.engine.direction (1));
    EXPECT_EQ (rig.engine.templateName(), "") << "a sign flip empties the template";
}

// A key the panel doesn't use has to return false, since JUCE then offers it to the parent
// components. Escape with Shift held counts as a different key. The CLOSE key ends in the same
// onClose callback as Escape.
TEST (PadPanelKeys, EscapeClosesAndOtherKeysAreNotUsed)
{
    PanelRig rig;
    EXPECT_TRUE (rig.panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (rig.closes, 1);
    EXPECT_FALSE (rig.panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (rig.panel->keyPressed (juce::KeyPress ('a')));
    rig.panel->closeButton.onClick();
    EXPECT_EQ (rig.closes, 2);
}

TEST (PadPanelKeys, ResetPutsTheDotBackAndStopsDrive)
{
    PanelRig rig;
    // Every value RESET has to put back is first moved off its resting place, which is 0.5 for X
    // and Y and 0 for Z and W.
    rig.engine.setDrive (true);
    rig.set ("padX", 0.9f);
    rig.set ("padZ", 0.6f);
    rig.set ("padW", 0.3f);
    rig.panel->resetButton.onClick();
    EXPECT_FALSE (rig.engine.isDriveOn());
    EXPECT_FLOAT_EQ (rig.value ("padX"), 0.5f);
    EXPECT_FLOAT_EQ (rig.value ("padY"), 0.5f);
    EXPECT_FLOAT_EQ (rig.value ("padZ"), 0.0f);
    EXPECT_FLOAT_EQ (rig.value ("padW"), 0.0f);
    // RESET moves values and stops DRIVE but writes no target, so the template name survives,
    // unlike after RANDOM or a sign flip.
    EXPECT_EQ (rig.engine.templateName(), "THE EDGE") << "the targets stay";
    EXPECT_EQ (rig.statuses.joinIntoString ("\n"), "PAD  |  RESET  |  THE DOT IN THE MIDDLE, Z / W AT 0, DRIVE OFF");
}

TEST (PadPanelKeys, RandomPicksFourTargetsAndLeavesAxesSignsAlone)
{
    // Each mode gets a fresh rig, because RANDOM writes to the targets of the mode that is on.
    for (bool corners : { false, true })
    {
        PanelRig rig;
        rig.engine.setPadProperty ("corners", corners);
        // A sign set beforehand, to be found unchanged after RANDOM in AXES.
        rig.engine.setPadProperty ("d0", true);
        rig.panel->randomButton.onClick();

        juce::StringArray names;
        std::set<int> picked;
        for (int slot = 0; slot < 4; ++slot)
        {
            // A position in candidates(), or negative for a slot without a target, so it has to be
            // checked before it is used as an index.
            const int t = rig.engine.targetIndex (slot);
            ASSERT_GE (t, 0);
            picked.insert (t);
            names.add (rig.engine.candidates()[(size_t) t]->getName (40).toUpperCase());
        }
        // A set drops duplicates, so a size of 4 proves that no parameter was picked twice.
        EXPECT_EQ (picked.size(), 4u);
        EXPECT_EQ (rig.engine.templateName(), "");
        ASSERT_EQ (rig.statuses.size(), 1);
        EXPECT_EQ (rig.statuses[0], "PAD  |  RANDOM  |  " + names.joinIntoString (" / "));
        if (! corners)
        {
            EXPECT_TRUE (rig.engine.direction (0)) << "AXES never touches the signs";
            EXPECT_EQ (rig.engine.padTree()["c0"].toString(), "") << "nor the corner targets";
        }
    }
}

TEST (PadPanelKeys, SizeSliderWritesAClampedSize)
{
    PanelRig rig;
    // The synchronous notification runs the slider's callback inside setValue, so the engine can
    // be read on the next line.
    rig.panel->sizeSlider.setValue (0.35, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rig.engine.driveSize(), 0.35f);
    // 0.01 lies below the smallest size and arrives as 0.1.
    rig.panel->sizeSlider.setValue (0.01, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rig.engine.driveSize(), 0.1f);
}

//==============================================================================
TEST (PadPanelMouse, ARightClickAsksForTheMidiMenuOfAllFourAxes)
{
    PanelRig rig;
    Mouse mouse (*rig.panel);
    // The right-click must not count as a touch: it leaves the dot alone and takes no hand on the
    // pad, so the engine sees neither.
    mouse.rightClick (rig.padPoint (0.3f, 0.3f));
    EXPECT_EQ (rig.learnAxes, (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_EQ (rig.learnTitle, "THE PAD");
    EXPECT_EQ (rig.learnAnchor, rig.panel.get());
    EXPECT_FALSE (rig.engine.isHandOnPad());
    EXPECT_FALSE (rig.engine.isTouching());

    // Also with the pad off; and never outside the pad area.
    rig.engine.setPadProperty ("on", false);
    rig.learnAxes.clear();
    mouse.rightClick (rig.padPoint (0.5f, 0.5f));
    EXPECT_EQ (rig.learnAxes.size(), 4u);
    rig.learnAxes.clear();
    // x = 100 lies in the left column, well before the pad's left edge at 218.
    mouse.rightClick ({ 100.0f, 250.0f });
    EXPECT_TRUE (rig.learnAxes.empty());
    // Unlike a left press, a right-click on a pad that is off doesn't report PAD IS OFF.
    EXPECT_TRUE (rig.statuses.isEmpty());
}

TEST (PadPanelMouse, APressWithThePadOffOnlyReports)
{
    PanelRig rig;
    rig.engine.setPadProperty ("on", false);
    Mouse mouse (*rig.panel);
    mouse.press (rig.padPoint (0.9f, 0.9f));
    mouse.drag (rig.padPoint (0.1f, 0.1f));
    mouse.release();
    // Joining all the texts also proves there is just one: the drag and the release after the
    // press add nothing.
    EXPECT_EQ (rig.statuses.joinIntoString ("\n"), "PAD IS OFF  |  PRESS ON");
    EXPECT_FLOAT_EQ (rig.value ("padX"), 0.5f);
    EXPECT_FALSE (rig.engine.isTouching());
}

TEST (PadPanelMouse, DraggingMovesTheDotAndTheReleaseSpringsBack)
{
    PanelRig rig;
    rig.tick();
    // Watches whether a change gesture is open on padX. It has to open with the press and close
    // with the release, so that the host sees the whole drag as one movement.
    GestureCounter xGestures (rig.param ("padX"));
    Mouse mouse (*rig.panel);

    mouse.press (rig.padPoint (0.25f, 0.75f));
    EXPECT_TRUE (rig.engine.isHandOnPad());
    EXPECT_NEAR (rig.value ("padX"), 0.25f, kTolerance);
    EXPECT_NEAR (rig.value ("padY"), 0.75f, kTolerance);
    EXPECT_TRUE (xGestures.open());

    // The point lies left of the pad and below the panel. Y grows upwards on the pad, so below it
    // means 0, not 1.
    mouse.drag ({ 0.0f, 400.0f }); // beyond the pad: held at 0
    EXPECT_EQ (rig.value ("padX"), 0.0f);
    EXPECT_EQ (rig.value ("padY"), 0.0f);
    // Moving the dot writes only the pad parameters. The engine carries X on to its target, EDGE,
    // at the tick.
    rig.tick();
    EXPECT_NEAR (rig.value ("edge"), 0.0f, kTolerance) << "the target follows while the hand holds";

    mouse.release();
    EXPECT_FALSE (rig.engine.isHandOnPad());
    EXPECT_FALSE (xGestures.open());
    EXPECT_NEAR (rig.value ("padX"), 0.5f, kTolerance) << "HOLD off: the dot springs back";
    // -1 stands for the dot, 2 for Z and 3 for W.
    EXPECT_EQ (rig.panel->dragAxis, -1);
}

// Z and W drags go by the distance moved over the pad's full height of 246 px, not by the place
// under the pointer: 123 px up adds 0.5 and 246 px adds 1.
TEST (PadPanelMouse, ACtrlDragUpThePadTakesZFromZeroToOne)
{
    PanelRig rig;
    Mouse mouse (*rig.panel);
    // From the last row, y = 287, the full 246 px up end at 41, just above the pad's top at 42.
    // The drag must keep counting there.
    const juce::Point<float> start (rig.padPoint (0.5f, 0.0f).x, (float) rig.panel->padBounds.getBottom() - 1.0f); // the pad's last row
    mouse.press (start, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (rig.panel->dragAxis, 2) << "Ctrl wins over Shift";
    EXPECT_FLOAT_EQ (rig.value ("padX"), 0.5f) << "a Z drag leaves the dot where it is";

    mouse.drag (start.translated (0.0f, -123.0f));
    EXPECT_NEAR (rig.value ("padZ"), 0.5f, kTolerance);
    mouse.drag (start.translated (0.0f, -246.0f));
    EXPECT_NEAR (rig.value ("padZ"), 1.0f, kTolerance);
    // 400 px would give 1.63, so the value is held at 1.
    mouse.drag (start.translated (0.0f, -400.0f));
    EXPECT_EQ (rig.value ("padZ"), 1.0f);
    mouse.release();

    mouse.press (start, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (rig.panel->dragAxis, 3);
    // W starts at 0, and 61.5 / 246 = 0.25.
    mouse.drag (start.translated (0.0f, -61.5f));
    EXPECT_NEAR (rig.value ("padW"), 0.25f, kTolerance);
    mouse.release();
}

// Ctrl reaches the window on every desktop; Alt only where the desktop does not keep Alt+drag
// for moving windows (openbox, XFCE and KDE do), so both drag Z.
TEST (PadPanelMouse, CtrlOrAltDragsZShiftDragsWAndCornersAlwaysDragTheDot)
{
    using M = juce::ModifierKeys;
    // The modifiers and the axis they must choose: 2 is Z, 3 is W and -1 the dot. Ctrl and Alt
    // come before Shift, and in CORNERS no modifier takes the drag away from the dot.
    const struct
    {
        bool corners;
        int mods;
        int axis;
    } cases[] = {
        { false, 0, -1 },
        { false, M::ctrlModifier, 2 },
        { false, M::altModifier, 2 },
        { false, M::ctrlModifier | M::altModifier, 2 },
        { false, M::ctrlModifier | M::shiftModifier, 2 },
        { false, M::altModifier | M::shiftModifier, 2 },
        { false, M::shiftModifier, 3 },
        { true, 0, -1 },
        { true, M::ctrlModifier, -1 },
        { true, M::altModifier, -1 },
        { true, M::shiftModifier, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Panel::dragAxisFor (c.corners, M (c.mods)), c.axis) << "corners " << c.corners << ", modifiers " << c.mods;
}

// In CORNERS the four slots are the corners, so Z and W have no targets of their own to drag. Alt,
// which would drag Z in AXES, moves the dot here, and the wheel leaves Z at 0.
TEST (PadPanelMouse, CornersDragsAlwaysMoveTheDotAndTheWheelDoesNothing)
{
    PanelRig rig;
    rig.engine.setPadProperty ("corners", true);
    Mouse mouse (*rig.panel);
    mouse.press (rig.padPoint (0.2f, 0.6f), juce::ModifierKeys::altModifier);
    EXPECT_EQ (rig.panel->dragAxis, -1);
    EXPECT_NEAR (rig.value ("padX"), 0.2f, kTolerance);
    mouse.release();

    mouse.wheel (rig.padPoint (0.5f, 0.5f), 0.5f);
    EXPECT_EQ (rig.value ("padZ"), 0.0f);
}

// The wheel adds half its delta: 0.2 moves Z by 0.1.
TEST (PadPanelMouse, TheWheelMovesZOrWithShiftW)
{
    PanelRig rig;
    Mouse mouse (*rig.panel);
    mouse.wheel (rig.padPoint (0.5f, 0.5f), 0.2f);
    EXPECT_NEAR (rig.value ("padZ"), 0.1f, kTolerance);
    // The vertical delta is 0.1 and the horizontal one -0.6, as some systems turn a Shift scroll
    // sideways. The larger one counts, so W goes down by 0.3 and is held at 0. Taking the vertical
    // delta would give 0.05, and dropping the sign 0.3.
    mouse.wheel (rig.padPoint (0.5f, 0.5f), 0.1f, juce::ModifierKeys::shiftModifier, -0.6f);
    EXPECT_NEAR (rig.value ("padW"), 0.0f, kTolerance) << "the larger delta, with its sign";
    // Half of 4 is 2, which is held at 1.
    mouse.wheel (rig.padPoint (0.5f, 0.5f), 4.0f, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (rig.value ("padW"), 1.0f);
    mouse.wheel ({ 50.0f, 250.0f }, 0.2f);
    EXPECT_NEAR (rig.value ("padZ"), 0.1f, kTolerance) << "outside the pad";
}

// Turning a pixel into a value divides by the size of the pad, and a size of zero would make 0 /
// 0, which is NaN. Clamping doesn't reliably catch that, as comparisons with NaN are false.
TEST (PadPanelMouse, APadTooSmallToDragNeverSendsNaN)
{
    PanelRig rig;
    for (auto size : { juce::Point<int> (380, 40), juce::Point<int> (340, 300), juce::Point<int> (336, 30) })
    {
        rig.panel->setSize (size.x, size.y);
        const auto pad = rig.panel->padBounds;
        if (pad.isEmpty())
            continue;
        Mouse mouse (*rig.panel);
        mouse.press (pad.getCentre().toFloat());
        mouse.drag (pad.getTopLeft().toFloat());
        for (const char* id : { "padX", "padY", "padZ", "padW" })
            EXPECT_TRUE (std::isfinite (rig.value (id))) << id;
        mouse.release();
        // The tick passes the pad's values on to their targets, so a NaN would spread to the
        // parameters checked next.
        rig.tick();
        for (auto* p : rig.engine.candidates())
            EXPECT_TRUE (std::isfinite (p->getValue())) << p->getParameterID();
    }
}

//==============================================================================
TEST (PadPanelTrail, GainsPointsOnlyWhenTheDotMovesAndFades)
{
    PanelRig rig;
    auto& p = *rig.panel;
    // Counts the points still to be seen. A point ages from tick to tick and is gone once its age
    // reaches 1.
    const auto fresh = [&] {
        int n = 0;
        for (const auto& point : p.trail)
            n += point.age < 1.0f ? 1 : 0;
        return n;
    };
    p.timerCallback();
    EXPECT_EQ (fresh(), 1) << "the first reading";
    p.timerCallback();
    // trailHead is the place the next point goes to, so it tells how many were added until it
    // wraps.
    EXPECT_EQ (p.trailHead, 1) << "a still dot adds nothing";

    rig.set ("padX", 0.7f);
    p.timerCallback();
    EXPECT_EQ (p.trailHead, 2);
    for (int i = 0; i < 25; ++i)
        p.timerCallback();
    EXPECT_EQ (fresh(), 0) << "gone within 25 ticks";

    // Each of the 40 steps gives padY a value different from the one before, the first going from
    // 0.5 to 0, so each adds a point.
    for (int i = 0; i < 40; ++i)
    {
        rig.set ("padY", (float) i / 40.0f);
        p.timerCallback();
    }
    // The trail is a ring of 32 places: 2 + 40 = 42 wraps to 10.
    EXPECT_EQ (p.trailHead, (2 + 40) % 32);
}

//==============================================================================
TEST (PadPanelMenus, TargetMenuListsTheCandidatesBySection)
{
    PanelRig rig;
    // menuItems lists the entries of submenus too, with their depth. Depth 0 is the menu itself
    // and depth 1 the targets inside a section.
    const auto items = menuItems (rig.panel->buildTargetMenu (2));
    ASSERT_GE (items.size(), 4u);
    EXPECT_TRUE (items[0].isHeader);
    EXPECT_EQ (items[0].text, "Z (scroll, Ctrl-drag)");
    EXPECT_TRUE (Panel::legend().contains ("CTRL-DRAG Z")) << "the key that reaches the window on every desktop";
    EXPECT_FALSE (Panel::legend().containsIgnoreCase ("OPTION"));
    EXPECT_FALSE (Panel::legend().containsIgnoreCase ("ALT")) << "openbox, XFCE and KDE keep Alt+drag for moving windows";
    // The two fixed items have IDs far above those of the targets, which are 1 + the position in
    // candidates(), so the ranges can't meet.
    EXPECT_EQ (items[1].id, 90000);
    EXPECT_EQ (items[1].text, "MIDI LEARN Z  -  right-click the pad for all four");
    EXPECT_EQ (items[2].id, 90001);
    EXPECT_EQ (items[2].text, "NOTHING");
    EXPECT_FALSE (items[2].isTicked);
    EXPECT_TRUE (items[3].isSeparator);

    juce::StringArray sections;
    int targets = 0;
    for (const auto& item : items)
    {
        if (item.hasSubMenu)
            sections.add (item.text);
        if (item.depth == 1)
        {
            ++targets;
            // SHARP is the target of Z in the rig's starting template, so it alone has the tick.
            EXPECT_EQ (item.isTicked, item.text == "SHARP") << item.text;
        }
    }
    EXPECT_EQ (sections.joinIntoString (","), "THE WHEEL,FOLLOW,FINE,VOICE,PEDAL,SPARKS,STRIKE,THE MIXER,LFO");
    // No candidate may be lost because it belongs to no section.
    EXPECT_EQ (targets, rig.numCandidates());

    rig.engine.setPadProperty ("corners", true);
    const auto corners = menuItems (rig.panel->buildTargetMenu (1));
    EXPECT_EQ (corners[0].text, "CORNER X");
    EXPECT_EQ (corners[1].id, 90001) << "no MIDI LEARN item for a corner";
}

TEST (PadPanelMenus, WithoutSectionsTheTargetsStandInTheMenuItself)
{
    PanelRig rig;
    zelk::pad::EngineTestAccess::dropSectionTitles (rig.engine);
    int topLevel = 0;
    for (const auto& item : menuItems (rig.panel->buildTargetMenu (0)))
    {
        EXPECT_FALSE (item.hasSubMenu);
        // Counts the target IDs only, which leaves out MIDI LEARN and NOTHING at 90000 and 90001.
        topLevel += item.id >= 1 && item.id <= rig.numCandidates() ? 1 : 0;
    }
    EXPECT_EQ (topLevel, rig.numCandidates());
}

TEST (PadPanelMenus, ChoosingATargetWritesItsSlotAndEmptiesTheTemplate)
{
    PanelRig rig;
    auto& p = *rig.panel;
    // Choices arrive as menu IDs. JUCE reports 0 for a menu closed without a choice, so targets
    // start at 1 + their position. The slot stores the parameter's ID as text, not the position.
    p.handleTargetChoice (1, 1 + rig.candidatePosition (zelk::tornavel::idx::mix));
    EXPECT_EQ (rig.engine.padTree()["t1"].toString(), "mix");
    EXPECT_EQ (rig.engine.templateName(), "");
    EXPECT_EQ (p.targetButtons[1].getButtonText(), "Y   MIX");

    p.handleTargetChoice (1, 90001);
    EXPECT_EQ (rig.engine.axisTarget (1), -1);
    EXPECT_EQ (rig.engine.padTree()["t1"].toString(), "");

    // From a slot's menu only that axis is learned, with the menu at the slot's key. A right-click
    // on the pad asks for all four instead.
    p.handleTargetChoice (3, 90000);
    EXPECT_EQ (rig.learnAxes, (std::vector<int> { 3 }));
    EXPECT_EQ (rig.learnTitle, "PAD W");
    EXPECT_EQ (rig.learnAnchor, &p.targetButtons[3]);

    // In CORNERS the same call writes c0 rather than t0, so both modes keep their own targets.
    rig.engine.setPadProperty ("corners", true);
    p.handleTargetChoice (0, 1 + rig.candidatePosition (zelk::tornavel::idx::edge));
    EXPECT_EQ (rig.engine.padTree()["c0"].toString(), "edge");
    p.handleTargetChoice (0, 0);
    EXPECT_EQ (rig.engine.padTree()["c0"].toString(), "edge") << "dismissed";
}

TEST (PadPanelMenus, ChoiceMenusTickTheCurrentOne)
{
    // Choices are counted from 0 but their IDs from 1, and the header takes the first place in the
    // list, so choice i stands at i + 1 with the ID i + 1. Choice 3 is BOUNCE.
    const auto items = menuItems (Panel::buildChoiceMenu ("DRIVE SHAPE", 3, 6, &Panel::shapeName));
    ASSERT_EQ (items.size(), 7u);
    EXPECT_TRUE (items[0].isHeader);
    EXPECT_EQ (items[0].text, "DRIVE SHAPE");
    const char* names[] = { "CIRCLE", "FIGURE 8", "SWEEP", "BOUNCE", "SQUARE", "DRIFT" };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (items[(size_t) i + 1].id, i + 1);
        EXPECT_EQ (items[(size_t) i + 1].text, names[i]);
        EXPECT_EQ (items[(size_t) i + 1].isTicked, i == 3);
    }
    EXPECT_EQ (menuItems (Panel::buildChoiceMenu ("ONE TURN TAKES", 0, 6, &Panel::rateName))[6].text, "8 BARS");
}

TEST (PadPanelValues, ValueTextsCarryTheirUnitOnce)
{
    PanelRig rig;
    const auto& params = rig.engine.candidates();
    const auto text = Panel::targetValueText (params, rig.candidatePosition (zelk::tornavel::idx::edge), 0.5f); // in Hz
    EXPECT_TRUE (text.endsWithIgnoreCase ("Hz")) << text;
    // The first and the last place are the same only if the unit occurs once.
    EXPECT_EQ (text.indexOfIgnoreCase ("Hz"), text.lastIndexOfIgnoreCase ("Hz")) << text;
    // Positions before the first candidate and after the last give an empty text instead of
    // reading outside the list.
    EXPECT_EQ (Panel::targetValueText (params, -1, 0.5f), "");
    EXPECT_EQ (Panel::targetValueText (params, rig.numCandidates(), 0.5f), "");

    // BITE's unit word is its own name and its text carries dB already: nothing is added.
    int bite = -1;
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i]->getName (40) == "BITE")
            bite = (int) i;
    ASSERT_GE (bite, 0);
    EXPECT_EQ (Panel::targetValueText (params, bite, 0.5f), "+9.0 dB");
}

TEST (PadPanelPaint, TheDotAndItsDialsStayInsideThePadAndOffTheCornerNames)
{
    // The corner names stand in a line of lettering (12 px) 4 px inside the pad's 8 px inset,
    // along its top and its bottom; the dot is 12 px across, the dials reach 16 px and half
    // their stroke around it.
    for (const bool corners : { true, false })
    {
        SCOPED_TRACE (corners ? "CORNERS" : "AXES");
        PanelRig rig;
        rig.engine.setPadProperty ("corners", corners);
        const auto pad = rig.panel->padBounds.toFloat();
        const auto names = pad.reduced (12.0f);
        const auto topNames = names.withHeight (12.0f), bottomNames = names.withTop (names.getBottom() - 12.0f);
        // In CORNERS only the dot counts, 6 px to each side. In AXES the dials reach furthest, and
        // a stroke lies half outside its radius.
        const float reach = corners ? 0.5f * Panel::kDotDiameter : Panel::kDialRadius + 0.5f * Panel::kDialStroke;
        for (const float x : { 0.0f, 0.5f, 1.0f })
            for (const float y : { 0.0f, 0.5f, 1.0f })
            {
                // At the editor's size the name lines span y 54 to 66 and 264 to 276. Where the
                // dot goes furthest, the corners and the edges, this square must fit between them.
                const auto marks = juce::Rectangle<float> (2.0f * reach, 2.0f * reach).withCentre (rig.padPoint (x, y));
                EXPECT_TRUE (pad.contains (marks)) << x << " " << y;
                EXPECT_FALSE (marks.intersects (topNames) || marks.intersects (bottomNames)) << x << " " << y;
            }
    }
}

TEST (PadPanelValues, TheValueLineSitsAboveTheDotClearOfTheLegendAndTheXName)
{
    // Inner area at the editor's size: (226, 50, 316, 230). The line's top is the inner top + 14
    // while 34 above the dot would be higher than that, else 34 above the dot, at most the inner
    // bottom - 30; it starts 26 right of a dot in the left half and ends 26 left of one in the right.
    struct Case
    {
        const char* where;
        float x, y;
        int top;
        bool rightOfTheDot;
    };
    // The dot travels 160 px: y = 0 puts it at 245, 0.5 at 165 and 0.9 at 101, which gives tops of
    // 211, 131 and 67. At y = 1 it is at 85, and 85 - 34 = 51 lies above the limit of 50 + 14, so
    // the line stays at 64.
    const Case cases[] = {
        { "top", 0.3f, 1.0f, 64, true },     // 34 above the dot would cover the legend
        { "high", 0.8f, 0.9f, 67, false },
        { "middle", 0.3f, 0.5f, 131, true },
        { "bottom", 0.7f, 0.0f, 211, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        PanelRig rig;
        auto& panel = *rig.panel;
        rig.set ("padX", c.x);
        rig.set ("padY", c.y);
        const auto dot = rig.padPoint (c.x, c.y);

        // Only the X target's value changes between the two pictures: what differs is the line.
        rig.set ("edge", 0.2f);
        const auto before = render (panel);
        rig.set ("edge", 0.8f);
        const auto line = differingArea (before, render (panel));
        // An empty difference would mean that the line was not painted or did not follow its
        // target.
        ASSERT_FALSE (line.isEmpty());

        // The line has a box of 236 x 12. Left of the dot it starts at 26 + 236 = 262 px before
        // it, so that it ends 26 px short. The checks leave a little room for lettering that
        // reaches past its box.
        const juce::Rectangle<float> box (c.rightOfTheDot ? dot.x + 26.0f : dot.x - 262.0f, (float) c.top, 236.0f, 12.0f);
        EXPECT_GE (line.getY(), c.top - 3) << line.toString();
        EXPECT_LE (line.getBottom(), c.top + 12 + 3) << line.toString();
        EXPECT_GE ((float) line.getX(), box.getX() - 1.0f) << line.toString();
        EXPECT_LE ((float) line.getRight(), box.getRight() + 1.0f) << line.toString();
        EXPECT_GE (line.getY(), 36) << "below the legend";
    }
}

TEST (PadPanelValues, TheValueLineKeepsTheBlanksBeforeTheYPart)
{
    PanelRig rig;
    auto& panel = *rig.panel;
    const int xTarget = rig.engine.axisTarget (0), yTarget = rig.engine.axisTarget (1);
    ASSERT_GE (xTarget, 0);
    ASSERT_GE (yTarget, 0);
    // Builds one half of the line from the parameter itself, so the test doesn't depend on how a
    // parameter writes its values.
    const auto part = [&rig] (int position) {
        const auto* p = rig.engine.candidates()[(size_t) position];
        return p->getName (40).toUpperCase() + " " + Panel::targetValueText (rig.engine.candidates(), position, p->getValue());
    };

    EXPECT_EQ (panel.valueLine(), part (xTarget) + "   " + part (yTarget));
    // An empty ID clears a slot. valueLine() reads the engine afresh, so no tick is needed between
    // these changes.
    rig.engine.setPadProperty ("t0", juce::String());
    EXPECT_EQ (panel.valueLine(), "   " + part (yTarget)) << "Y alone keeps its three blanks";
    rig.engine.setPadProperty ("t0", rig.engine.candidates()[(size_t) xTarget]->getParameterID());
    rig.engine.setPadProperty ("t1", juce::String());
    EXPECT_EQ (panel.valueLine(), part (xTarget));
    rig.engine.setPadProperty ("t0", juce::String());
    EXPECT_EQ (panel.valueLine(), "");
}

//==============================================================================
TEST (PadPanelPaint, ARepaintOfThePadAloneShowsWhatAWholePaintShowsThere)
{
    for (int skin : { zelk::tornavel::Skin::zelk, zelk::tornavel::Skin::noche })
    {
        SCOPED_TRACE (skin);
        PanelRig rig (skin);
        auto& panel = *rig.panel;

        // The timer's repaint when only the dot moved.
        auto& repaints = logRepaints (panel);
        // The first tick adds the first trail point and asks for its own repaint. Clearing the log
        // leaves only what the move of the dot causes.
        panel.timerCallback();
        repaints.clear();
        rig.set ("padX", 0.3f);
        panel.timerCallback();
        ASSERT_EQ (repaints.areas.getNumRectangles(), 1);
        const auto dirty = repaints.areas.getBounds();
        // The pad with 4 px around it: (214, 38, 340, 254). The keys beside it are not painted
        // again for a moving dot.
        EXPECT_EQ (dirty, panel.padBounds.expanded (4));
        // The recorded area is read out above, before the panel's cached image is taken away.
        panel.setCachedComponentImage (nullptr);

        // Over the surface the panel lies on, painted whole and painted where the timer asks.
        const auto surface = zelk::tornavel::currentPalette()[zelk::tornavel::Palette::background];
        juce::Image whole (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        juce::Image part (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        {
            juce::Graphics g (whole);
            g.fillAll (surface);
            panel.paintEntireComponent (g, false);
        }
        {
            juce::Graphics g (part);
            g.fillAll (surface);
            // Stands in for the clip of the timer's repaint. A layer that is left out or laid on
            // twice under this clip would show as another tint inside the area.
            g.reduceClipRegion (dirty);
            panel.paintEntireComponent (g, false);
        }
        // The renderer may round a fill one level differently at the clip's edge; a tint shows more.
        const auto wholeThere = whole.getClippedImage (dirty).createCopy();
        const auto partThere = part.getClippedImage (dirty).createCopy();
        const auto differing = differingArea (wholeThere, partThere, 2);
        EXPECT_TRUE (differing.isEmpty()) << differing.toString();
    }
}
} // namespace
