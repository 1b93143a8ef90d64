/*
 * Draws up and runs the control panel of an XY pad whose settings and axis values live in an
 * Engine. Buttons and menus write named properties to the engine and then call refresh(), which
 * reads the engine back into the button texts. The mouse moves axis parameters instead:
 * mouseDown() opens a touch with its host gestures, mouseDrag() sets values, and letGo() closes
 * the touch, also from the destructor. A timer feeds the dot's trail and compares the engine's
 * change count, so changes made elsewhere reach the panel too.
 */
#include "ui/views/PadPanel.h"

#include <cmath>

namespace zelk::pad
{
namespace
{
// The layout, in pixels, at any panel size.
namespace layout
{
constexpr int margin = 12;
constexpr int topRow = 24, closeWidth = 64, belowTopRow = 6;
// The pad gets what the two columns leave. A panel 700 px wide has 676 px inside the margins, 352
// px between the columns and, after the side gaps, a pad of 332 px.
constexpr int leftColumn = 196, rightColumn = 128, padSideGap = 10;
constexpr int slotRow = 28, signWidth = 28, signGap = 3;
constexpr int keysGap = 8, keyRow = 26;
constexpr int driveHeight = 30, afterDrive = 6, choiceHeight = 24, betweenChoices = 4, aboveSlider = 22, sliderHeight = 22;
} // namespace layout

// About 30 ticks a second, so a trail point lasts a little over 0.8 s.
constexpr int kTimerMs = 33;
constexpr float kTrailFadePerTick = 0.04f; // a point fades over 25 ticks
constexpr int kRepaintGrowth = 4;
// Candidates use the menu ids position + 1, so these two must stay above the number of candidates.
constexpr int kTargetMenuMidiLearn = 90000, kTargetMenuNothing = 90001;

// The position in this table is the number stored as the "shape" property. Reordering the names
// would relabel settings already stored; the same goes for the rates and "rate".
const char* const shapeNames[] = { "CIRCLE", "FIGURE 8", "SWEEP", "BOUNCE", "SQUARE", "DRIFT" };
const char* const rateNames[] = { "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS" };
const char* const axesSlotHints[] = { " (left / right)", " (down / up)", " (scroll, Ctrl-drag)", " (Shift+scroll, Shift-drag)" };

// Builds the engine's per-slot property names: prefix "d" and slot 2 give "d2".
juce::String slotProperty (const char* prefix, int slot) { return prefix + juce::String (slot); }
} // namespace

Panel::Panel (Engine& e, Style s, MidiLearnFunction learn, StatusFunction statusFunction)
    : engine (e),
      style (std::move (s)),
      onMidiLearn (std::move (learn)),
      onStatus (std::move (statusFunction))
{
    for (int slot = 0; slot < 4; ++slot)
    {
        addAndMakeVisible (targetButtons[slot]);
        targetButtons[slot].onClick = [this, slot] { showTargetMenu (slot); };

        // Added hidden, because the signs matter in CORNERS alone; refresh() shows them there.
        addChildComponent (signButtons[slot]);
        signButtons[slot].setTooltip ("+ pulls this corner's control up as the dot comes near, - pulls it down");
        signButtons[slot].onClick = [this, slot] {
            engine.releaseTargets();
            // A true direction is the "-" sign, so this flips between "+" and "-".
            engine.setPadProperty (slotProperty ("d", slot), ! engine.direction (slot));
            engine.setPadProperty ("template", juce::String());
            refresh();
        };
    }

    // Shared set-up for the plain buttons. The texts given here are starting values; refresh()
    // replaces those that depend on the engine's state.
    const auto key = [this] (juce::TextButton& b, const juce::String& text, const juce::String& tip, std::function<void()> click) {
        addAndMakeVisible (b);
        b.setButtonText (text);
        b.setTooltip (tip);
        b.onClick = std::move (click);
    };

    key (onButton, "ON", "The pad ON / OFF (OFF: moving it changes nothing; every setting stays)", [this] {
        engine.releaseTargets();
        engine.setPadProperty ("on", ! engine.isOn());
        refresh();
    });
    key (modeButton, "AXES", "AXES: X, Y, Z and W each move one control.  CORNERS: W X Y Z are four corners; the dot blends them", [this] {
        engine.releaseTargets();
        engine.setPadProperty ("corners", ! engine.isCorners());
        refresh();
    });
    key (holdButton, "HOLD", "HOLD off: let go and the controls spring back.  On: they stay where you leave them", [this] {
        engine.setPadProperty ("hold", ! engine.isHold());
        refresh();
    });
    key (resetButton, "RESET", "RESET: the dot back to the middle, Z and W to 0, DRIVE off (the targets stay; UNDO takes it back)", [this] {
        resetPad();
        refresh();
    });
    key (templatesButton, "TEMPLATES", "TEMPLATES: ready-made pad setups, and yours (SAVE THIS PAD AS A TEMPLATE)", [this] { showTemplates(); });
    key (randomButton, "RANDOM", "RANDOM: four new targets for the pad (UNDO takes them back)", [this] {
        randomiseTargets();
        refresh();
    });
    // Has to follow key(), whose addAndMakeVisible() would show the button again.
    randomButton.setVisible (engine.allowsRandom());
    key (closeButton, "CLOSE", "Close the pad (ESC). It keeps working: MIDI and the DAW still move it", [this] {
        if (onClose)
            onClose();
    });
    key (driveButton, "DRIVE",
         "DRIVE: the dot moves by itself in a shape, in time with the song. Touch the pad: your hand takes over; let go and the drive carries on from there",
         [this] {
             engine.setDrive (! engine.isDriveOn());
             refresh();
         });
    key (shapeButton, shapeNames[0], "The shape the dot draws: CIRCLE, FIGURE 8, SWEEP, BOUNCE, SQUARE (corner to corner), DRIFT (wanders)", [this] {
        // The count of 6 must match the length of shapeNames, since it bounds both the menu and
        // the index that comes back.
        showChoice (shapeButton, "DRIVE SHAPE", engine.driveShape(), 6, &Panel::shapeName, [this] (int i) {
            engine.setPadProperty ("shape", i);
            engine.restartDrift(); // a new choice, even of the same shape, starts a new glide
        });
    });
    key (rateButton, rateNames[2], "How long one turn of the shape takes, in time with the tempo: 1/4 note .. 8 bars", [this] {
        showChoice (rateButton, "ONE TURN TAKES", engine.driveRate(), 6, &Panel::rateName, [this] (int i) {
            engine.setPadProperty ("rate", i);
        });
    });

    addAndMakeVisible (sizeSlider);
    sizeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    sizeSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // An interval of 0 makes the slider continuous.
    sizeSlider.setRange (0.1, 1.0, 0.0);
    sizeSlider.setTooltip ("DRIVE SIZE: how far the shape reaches from where the dot was");
    sizeSlider.onValueChange = [this] {
        // refresh() sets the slider without notification, so a value coming from the engine is not
        // written back through here.
        engine.setPadProperty ("size", (float) juce::jlimit (0.1, 1.0, sizeSlider.getValue()));
        repaint();
    };

    setWantsKeyboardFocus (true);
    refresh();
    startTimer (kTimerMs);
}

Panel::~Panel()
{
    stopTimer();
    // Closed while a hand holds the pad (Escape, a MIDI RANDOM opening the dock, a skin change,
    // the host closing the window): no release will ever reach this panel, so let go here.
    letGo();
}

//==============================================================================
const char* Panel::shapeName (int index) { return shapeNames[juce::jlimit (0, 5, index)]; }
// Clamped, so an index outside the table still gives a name: 9 reads as "8 BARS" and -1 as "1/4".
const char* Panel::rateName (int index) { return rateNames[juce::jlimit (0, 5, index)]; }

// The same slot has a different letter in each mode: slot 0 is X in AXES but W in CORNERS, and
// slot 3 is W in AXES but Z in CORNERS.
juce::String Panel::slotLetter (int slot, bool corners)
{
    static const char* const axes[] = { "X", "Y", "Z", "W" };
    static const char* const cornerLetters[] = { "W", "X", "Y", "Z" };
    slot = juce::jlimit (0, 3, slot);
    return corners ? cornerLetters[slot] : axes[slot];
}

// The position indexes engine.candidates(). A slot without a target has a negative position and
// reads as "-".
juce::String Panel::nameOf (int position) const
{
    if (! juce::isPositiveAndBelow (position, (int) engine.candidates().size()))
        return "-";
    // The optional shownName callback goes first; an empty answer from it falls back to the
    // parameter's own name, cut to 40 characters.
    if (shownName)
        if (const auto shown = shownName (position); shown.isNotEmpty())
            return shown;
    return engine.candidates()[(size_t) position]->getName (40).toUpperCase();
}

juce::String Panel::idOf (int position) const
{
    if (! juce::isPositiveAndBelow (position, (int) engine.candidates().size()))
        return {};
    return engine.candidates()[(size_t) position]->getParameterID();
}

void Panel::status (const juce::String& text) const
{
    if (onStatus)
        onStatus (text);
}

juce::Font Panel::font (float height) const
{
    return style.font ? style.font (height) : juce::Font (height);
}

// Values are normalised to 0..1. An axis without a parameter reads as 0.
float Panel::axisValue (int axis) const
{
    const auto* p = engine.axisParameters()[(size_t) axis];
    return p != nullptr ? p->getValue() : 0.0f;
}

void Panel::setAxis (int axis, float value)
{
    // NaN would pass through the clamp, because its comparisons are false, so the finite check has
    // to come first and keep it from the host.
    if (auto* p = engine.axisParameters()[(size_t) axis]; p != nullptr && std::isfinite (value))
        p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
}

juce::String Panel::targetValueText (const std::vector<juce::RangedAudioParameter*>& params, int position, float value)
{
    if (! juce::isPositiveAndBelow (position, (int) params.size()))
        return {};
    const auto* p = params[(size_t) position];
    auto text = p->getText (value, 12).trim();
    // The unit is added only where it says something: not when the value text carries it
    // already ("+14.0 dB", "1.2 kHz"), nor when it is the parameter's own name (BITE's "bite").
    const auto label = p->getLabel().trim();
    // The suffix test catches units joined to a prefix: "1.2 kHz" already ends with the label
    // "Hz". A value "50" with the label "%" becomes "50 %".
    const bool carried = text.endsWithIgnoreCase (label) || text.containsWholeWordIgnoreCase (label);
    if (label.isNotEmpty() && ! carried && ! label.equalsIgnoreCase (p->getName (64).trim()))
        text << " " << label;
    return text;
}

//==============================================================================
void Panel::refresh()
{
    // Read once, so the letters, the signs and the layout check below work from the same mode.
    const bool corners = engine.isCorners();
    for (int slot = 0; slot < 4; ++slot)
    {
        const auto letter = slotLetter (slot, corners);
        targetButtons[slot].setButtonText (letter + "   " + nameOf (engine.targetIndex (slot)));
        targetButtons[slot].setTooltip ("What " + letter + " moves (click to choose; MIDI LEARN is in the same menu)");
        signButtons[slot].setVisible (corners);
        signButtons[slot].setButtonText (engine.direction (slot) ? "-" : "+");
    }

    onButton.setButtonText (engine.isOn() ? "ON" : "OFF");
    onButton.setToggleState (engine.isOn(), juce::dontSendNotification);
    modeButton.setButtonText (corners ? "CORNERS" : "AXES");
    holdButton.setToggleState (engine.isHold(), juce::dontSendNotification);
    driveButton.setButtonText (engine.isDriveOn() ? "DRIVE ON" : "DRIVE");
    driveButton.setToggleState (engine.isDriveOn(), juce::dontSendNotification);
    shapeButton.setButtonText (shapeName (engine.driveShape()));
    rateButton.setButtonText (rateName (engine.driveRate()));
    // No notification, or showing the engine's size would call onValueChange and write it back as
    // a new setting.
    sizeSlider.setValue (engine.driveSize(), juce::dontSendNotification);

    if (corners != lastCorners)
    {
        // Stored before resized(), which reads lastCorners to decide whether the rows need room
        // for the sign buttons.
        lastCorners = corners;
        resized();
    }
    repaint();
}

//==============================================================================
void Panel::resized()
{
    using namespace layout;
    auto area = getLocalBounds().reduced (margin);
    // Keeps the sizes at zero or above when the panel is smaller than its margins.
    area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));

    auto top = area.removeFromTop (topRow);
    closeButton.setBounds (top.removeFromRight (closeWidth).reduced (0, 1));
    area.removeFromTop (belowTopRow);

    // The left column takes its width first, then the right one, and the pad gets the rest. At 300
    // px wide the left has 196, the right 80 and the pad nothing.
    auto left = area.removeFromLeft (juce::jmin (leftColumn, area.getWidth()));
    auto right = area.removeFromRight (juce::jmin (rightColumn, area.getWidth()));

    for (int slot = 0; slot < 4; ++slot)
    {
        auto row = left.removeFromTop (slotRow).reduced (0, 2);
        // The sign takes 28 px off the row, 3 of them as a gap, so the button is 25 px wide. In
        // AXES the target button fills the whole row.
        if (lastCorners)
            signButtons[slot].setBounds (row.removeFromRight (signWidth).withTrimmedLeft (signGap));
        targetButtons[slot].setBounds (row);
    }
    left.removeFromTop (keysGap);

    auto keys = left.removeFromTop (keyRow);
    const int cell = keys.getWidth() / 4;
    juce::TextButton* fourKeys[] = { &onButton, &modeButton, &holdButton, &resetButton };
    // The last key takes what remains, so the pixels lost in the division by 4 do not leave a gap:
    // 190 px give three cells of 47 and one of 49.
    for (int i = 0; i < 4; ++i)
        fourKeys[i]->setBounds ((i < 3 ? keys.removeFromLeft (cell) : keys).reduced (1, 2));

    auto lastRow = left.removeFromTop (keyRow);
    templatesButton.setBounds (lastRow.removeFromLeft (lastRow.getWidth() / 2).reduced (1, 2));
    randomButton.setBounds (lastRow.reduced (1, 2));

    driveButton.setBounds (right.removeFromTop (driveHeight));
    right.removeFromTop (afterDrive);
    shapeButton.setBounds (right.removeFromTop (choiceHeight));
    right.removeFromTop (betweenChoices);
    rateButton.setBounds (right.removeFromTop (choiceHeight));
    right.removeFromTop (aboveSlider);
    sizeSlider.setBounds (right.removeFromTop (sliderHeight));

    // Hit tests, drawing bounds and vertical drags use this rectangle; the dot itself travels in
    // the smaller travelArea().
    padBounds = area.reduced (padSideGap, 0);
}

juce::Rectangle<float> Panel::innerArea() const
{
    const auto b = padBounds.toFloat();
    return { b.getX() + 8.0f, b.getY() + 8.0f, juce::jmax (0.0f, b.getWidth() - 16.0f), juce::jmax (0.0f, b.getHeight() - 16.0f) };
}

juce::Rectangle<float> Panel::travelArea() const
{
    // The names' band: 4 px inside the inner area, a line of the 10.5 px lettering high. The
    // dot reaches its radius around its centre; in AXES the dials reach further.
    constexpr float nameBand = 8.0f + 4.0f + 12.0f;
    // The reach depends on the mode, so the same axis values can land on different pixels after a
    // switch between AXES and CORNERS.
    const float reach = engine.isCorners() ? 0.5f * kDotDiameter : kDialRadius + 0.5f * kDialStroke;
    const auto b = padBounds.toFloat();
    const float sideInset = reach + 1.0f, bandInset = nameBand + reach + 1.0f;
    return { b.getX() + sideInset, b.getY() + bandInset, juce::jmax (0.0f, b.getWidth() - 2.0f * sideInset),
             juce::jmax (0.0f, b.getHeight() - 2.0f * bandInset) };
}

// Turns axis values into pixels, the inverse of moveDotTo(). Screen y grows downwards, so y = 0
// lies on the bottom edge and y = 1 on the top edge.
juce::Point<float> Panel::padPoint (float x, float y) const
{
    const auto inner = travelArea();
    return { inner.getX() + x * inner.getWidth(), inner.getBottom() - y * inner.getHeight() };
}

//==============================================================================
void Panel::timerCallback()
{
    const float x = axisValue (0), y = axisValue (1);
    // A point is stored only when the dot has moved, whether by hand or otherwise, so a resting
    // dot lets its trail fade out.
    if (x != lastX || y != lastY)
    {
        lastX = x;
        lastY = y;
        trail[(size_t) trailHead] = { x, y, 0.0f };
        // The trail is a ring: once it is full, a new point overwrites the oldest.
        trailHead = (trailHead + 1) % (int) trail.size();
    }
    // Runs after the insert, so a new point already has age 0.04 at its first repaint. The age
    // stops at 1.
    for (auto& point : trail)
        point.age = juce::jmin (1.0f, point.age + kTrailFadePerTick);

    const int count = engine.changeCount();
    if (count != lastChangeCount)
    {
        lastChangeCount = count;
        refresh();
        // refresh() has already repainted the whole panel, so the smaller repaint below is not
        // needed.
        return;
    }
    // Grown by a few pixels for what is drawn over the pad's edge, then clipped to the panel.
    const auto dirty = padBounds.expanded (kRepaintGrowth).getIntersection (getLocalBounds());
    if (! dirty.isEmpty())
        repaint (dirty);
}

//==============================================================================
void Panel::mouseDown (const juce::MouseEvent& e)
{
    if (! padBounds.contains (e.getPosition()))
        return;

    // Tested before the ON check, so MIDI learn for the four axes can be reached while the pad is
    // off.
    if (e.mods.isPopupMenu())
    {
        if (onMidiLearn)
            onMidiLearn ({ 0, 1, 2, 3 }, "THE PAD", this);
        return;
    }
    if (! engine.isOn())
    {
        status ("PAD IS OFF  |  PRESS ON");
        return;
    }

    // Opens the touch: the hand flag, then the engine's touch, then a host gesture for each axis
    // parameter present. letGo() has to undo these three; a gesture left open would leave the host
    // believing the control is still held.
    engine.handOnPad (true);
    engine.beginTouch();
    for (auto* p : engine.axisParameters())
        if (p != nullptr)
            p->beginChangeGesture();

    // Chosen once at the press, so pressing or releasing a modifier during the drag does not
    // switch axes.
    dragAxis = dragAxisFor (engine.isCorners(), e.mods);

    if (dragAxis >= 0)
    {
        // An axis drag is measured from this value and height, so the press itself changes
        // nothing. A dot drag jumps straight to the mouse.
        dragStartValue = axisValue (dragAxis);
        dragStartY = e.getPosition().y;
    }
    else
    {
        moveDotTo (e.position);
    }
    repaint();
}

// Returns the axis a drag moves on its own, or -1 when it moves the dot. Ctrl or Alt is tested
// before Shift, so holding Ctrl and Shift gives Z.
int Panel::dragAxisFor (bool corners, juce::ModifierKeys mods)
{
    if (corners)
        return -1;
    if (mods.isCtrlDown() || mods.isAltDown())
        return 2;
    return mods.isShiftDown() ? 3 : -1;
}

void Panel::moveDotTo (juce::Point<float> mouse)
{
    // A pad with no room to travel in keeps that axis's value.
    const auto inner = travelArea();
    // The division needs a width above zero. A mouse outside the travel area is clamped, so the
    // dot rests on its edge.
    if (inner.getWidth() > 0.0f)
        setAxis (0, juce::jlimit (0.0f, 1.0f, (mouse.x - inner.getX()) / inner.getWidth()));
    if (inner.getHeight() > 0.0f)
        setAxis (1, juce::jlimit (0.0f, 1.0f, (inner.getBottom() - mouse.y) / inner.getHeight()));
}

void Panel::mouseDrag (const juce::MouseEvent& e)
{
    // A press that was outside the pad, made with the popup button or refused because the pad is
    // off did not take the pad, and its drag is ignored.
    if (! engine.isHandOnPad())
        return;
    if (dragAxis < 0)
    {
        moveDotTo (e.position);
    }
    else
    {
        // The pad's full height is the full range. On a pad 200 px high, dragging up 50 px from
        // 0.25 gives 0.25 + 50 / 200 = 0.5. The span of 1 avoids a division by zero.
        const float span = padBounds.getHeight() < 2 ? 1.0f : (float) padBounds.getHeight();
        setAxis (dragAxis, juce::jlimit (0.0f, 1.0f, dragStartValue + ((float) dragStartY - e.position.y) / span));
    }
    repaint();
}

void Panel::mouseUp (const juce::MouseEvent&)
{
    dragAxis = -1;
    if (letGo())
        repaint();
}

// Ends the touch and tells whether there was one. The check makes a second call harmless: after
// mouseUp() the destructor finds no hand on the pad and does not end the gestures twice.
bool Panel::letGo()
{
    if (! engine.isHandOnPad())
        return false;
    engine.handOnPad (false);
    // Walks the same parameters as mouseDown(), so each gesture opened there is closed once.
    for (auto* p : engine.axisParameters())
        if (p != nullptr)
            p->endChangeGesture();
    engine.endTouch();
    return true;
}

void Panel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! padBounds.contains (e.getPosition()) || engine.isCorners())
        return;
    const int axis = e.mods.isShiftDown() ? 3 : 2;
    // Takes the stronger direction, because some systems turn Shift+scroll into horizontal
    // movement, which arrives in deltaX.
    const float delta = std::abs (wheel.deltaY) > std::abs (wheel.deltaX) ? wheel.deltaY : wheel.deltaX;
    auto* p = engine.axisParameters()[(size_t) axis];
    if (p == nullptr)
        return;
    // One notch is one gesture of the hand, as a knob's is.
    p->beginChangeGesture();
    // A wheel delta of 0.2 moves the axis by 0.1. At either end the value stays at 0 or 1.
    setAxis (axis, juce::jlimit (0.0f, 1.0f, axisValue (axis) + 0.5f * delta));
    p->endChangeGesture();
}

bool Panel::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Without an onClose the key is not consumed and goes on to the parent.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown()
        && onClose)
    {
        onClose();
        return true;
    }
    return false;
}

//==============================================================================
void Panel::randomiseTargets()
{
    std::vector<int> eligible;
    // Leaves out parameters with 16 steps or fewer, such as switches and short choices.
    for (size_t p = 0; p < engine.candidates().size(); ++p)
        if (engine.candidates()[p] != nullptr && engine.candidates()[p]->getNumSteps() > 16)
            eligible.push_back ((int) p);
    // Four different targets are needed; with fewer to choose from, the pad keeps the ones it has.
    if (eligible.size() < 4)
        return;

    // A Fisher-Yates shuffle: each place from the end swaps with a random one at or before it.
    // Taking the first four afterwards cannot pick a parameter twice.
    for (int j = (int) eligible.size() - 1; j >= 1; --j)
        std::swap (eligible[(size_t) j], eligible[(size_t) random.nextInt (j + 1)]);

    engine.releaseTargets();
    const bool corners = engine.isCorners();
    juce::StringArray names;
    for (int slot = 0; slot < 4; ++slot)
    {
        const int position = eligible[(size_t) slot];
        // The two modes keep separate targets, "c0" to "c3" for CORNERS and "t0" to "t3" for AXES,
        // so a random pick changes the current mode alone.
        engine.setPadProperty (slotProperty (corners ? "c" : "t", slot), idOf (position));
        if (corners)
            engine.setPadProperty (slotProperty ("d", slot), random.nextBool());
        names.add (nameOf (position));
    }
    engine.setPadProperty ("template", juce::String());
    status ("PAD  |  RANDOM  |  " + names.joinIntoString (" / "));
}

void Panel::resetPad()
{
    // The drive goes off before the axes are set. The targets are released on both sides of the
    // move, while the slots' target properties are left as they are.
    engine.setDrive (false);
    engine.releaseTargets();
    // In axis order: X and Y in the middle, Z and W at 0.
    const float values[] = { 0.5f, 0.5f, 0.0f, 0.0f };
    for (int axis = 0; axis < 4; ++axis)
        setAxis (axis, values[axis]);
    engine.releaseTargets();
    status ("PAD  |  RESET  |  THE DOT IN THE MIDDLE, Z / W AT 0, DRIVE OFF");
}

//==============================================================================
juce::PopupMenu Panel::buildTargetMenu (int slot) const
{
    const bool corners = engine.isCorners();
    const auto letter = slotLetter (slot, corners);
    const int current = engine.targetIndex (slot);

    juce::PopupMenu menu;
    menu.addSectionHeader (corners ? "CORNER " + letter : letter + axesSlotHints[juce::jlimit (0, 3, slot)]);
    if (! corners)
        menu.addItem (kTargetMenuMidiLearn, "MIDI LEARN " + letter + "  -  right-click the pad for all four");
    // Ticked when the slot has no target, which the engine reports as a negative index.
    menu.addItem (kTargetMenuNothing, "NOTHING", true, current < 0);
    menu.addSeparator();

    // One submenu per section title, in the order the titles first appear.
    juce::StringArray titles;
    // Runs parallel to titles: the submenu at an index belongs to the title at that index.
    std::vector<juce::PopupMenu> sections;
    for (int p = 0; p < (int) engine.candidates().size(); ++p)
    {
        const auto title = engine.sectionTitle (p);
        int index = titles.indexOf (title);
        if (index < 0)
        {
            index = titles.size();
            titles.add (title);
            sections.emplace_back();
        }
        // The id is the position plus 1, because a popup menu returns 0 when it is dismissed.
        // handleTargetChoice() takes the 1 off again.
        sections[(size_t) index].addItem (p + 1, nameOf (p), true, p == current);
    }

    // With a single untitled section a submenu would add nothing, so its items go straight into
    // the main menu.
    if (titles.size() == 1 && titles[0].isEmpty())
    {
        for (juce::PopupMenu::MenuItemIterator it (sections.front()); it.next();)
            menu.addItem (it.getItem());
        return menu;
    }
    for (int i = 0; i < titles.size(); ++i)
        menu.addSubMenu (titles[i].isEmpty() ? "OTHER" : titles[i], sections[(size_t) i]);
    return menu;
}

void Panel::handleTargetChoice (int slot, int result)
{
    // Zero means the menu was closed without a choice, and the target stays.
    if (result <= 0)
        return;
    if (result == kTargetMenuMidiLearn)
    {
        // The letter is taken from AXES mode, since buildTargetMenu() offers this item there
        // alone.
        if (onMidiLearn)
            onMidiLearn ({ slot }, "PAD " + slotLetter (slot, false), &targetButtons[juce::jlimit (0, 3, slot)]);
        return;
    }

    engine.releaseTargets();
    // Result 5 stands for candidate 4. The target is stored by parameter ID rather than by its
    // position in the list.
    const auto id = result == kTargetMenuNothing ? juce::String() : idOf (result - 1);
    engine.setPadProperty (slotProperty (engine.isCorners() ? "c" : "t", slot), id);
    engine.setPadProperty ("template", juce::String());
    refresh();
}

void Panel::showTargetMenu (int slot)
{
    // The menu answers later, and the panel may be gone by then; the safe pointer turns null in
    // that case.
    juce::Component::SafePointer<Panel> safe (this);
    buildTargetMenu (slot).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&targetButtons[slot]),
                                          [safe, slot] (int result) {
                                              if (safe != nullptr)
                                                  safe->handleTargetChoice (slot, result);
                                          });
}

juce::PopupMenu Panel::buildChoiceMenu (const juce::String& title, int current, int count, const char* (*nameOf) (int))
{
    juce::PopupMenu menu;
    menu.addSectionHeader (title);
    // Ids start at 1, as in the target menu, so that 0 stays free for a dismissed menu.
    for (int i = 0; i < count; ++i)
        menu.addItem (i + 1, nameOf (i), true, i == current);
    return menu;
}

void Panel::showChoice (juce::Button& anchor, const juce::String& title, int current, int count,
                        const char* (*itemName) (int), std::function<void (int)> chosen)
{
    juce::Component::SafePointer<Panel> safe (this);
    buildChoiceMenu (title, current, count, itemName)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&anchor),
                        [safe, count, chosen = std::move (chosen)] (int result) {
                            // The chosen callbacks passed in above capture the panel, so they must
                            // not run once it has been deleted.
                            if (safe == nullptr || result <= 0)
                                return;
                            // Back from a menu id to a table index: id 3 becomes 2, held within 0
                            // and count - 1.
                            chosen (juce::jlimit (0, count - 1, result - 1));
                            // Comes after the callback, so the button shows the new choice at once
                            // rather than at the next timer tick.
                            safe->refresh();
                        });
}
} // namespace zelk::pad
