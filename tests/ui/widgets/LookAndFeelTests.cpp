/*
 * Checks the numbers and colours the look hands out, without painting anything: the knob cases ask
 * the static rotaryLayout for a geometry and count its lit ticks, the others read a key's heard
 * state, tooltip bounds, the installed default look and the palette's colours. The knob cases
 * share one helper and one sweep. The default-look cases act on JUCE's process-wide default, so
 * the order in which their objects are installed and destroyed is what they test.
 */
#include "support/ViewHarness.h"
#include "ui/widgets/LookAndFeel.h"
#include "ui/widgets/Skins.h"

#include <gtest/gtest.h>

using namespace zelk::tornavel;

namespace
{
constexpr float kStart = juce::MathConstants<float>::pi * 1.2f;
constexpr float kEnd = juce::MathConstants<float>::pi * 2.8f;

// The position is passed in and the slider's own value is never set; the slider only supplies its
// enabled state and, when it has one, its look.
LookAndFeel::RotaryLayout knob (juce::Slider& slider, int size, float position)
{
    return LookAndFeel::rotaryLayout (0, 0, size, size, position, kStart, kEnd, slider);
}
} // namespace

// Both sizes lose 4 pixels to the inset, and the count steps from 20 to 28 between diameters 44
// and 45.
TEST (Knob, TickCountFollowsTheInsetDiameter)
{
    juce::Slider slider;
    const auto small = knob (slider, 48, 0.5f);
    EXPECT_FLOAT_EQ (small.diameter, 44.0f);
    EXPECT_EQ (small.tickCount, 20);
    const auto large = knob (slider, 49, 0.5f);
    EXPECT_FLOAT_EQ (large.diameter, 45.0f);
    EXPECT_EQ (large.tickCount, 28);
    // The smaller side decides.
    EXPECT_EQ (LookAndFeel::rotaryLayout (0, 0, 80, 48, 0.5f, kStart, kEnd, slider).tickCount, 20);
}

TEST (Knob, LitTicksRunFromTheOriginToTheHeardValue)
{
    ui::WithLook<juce::Slider> slider;
    EXPECT_EQ (knob (slider, 48, 0.0f).litTickCount(), 0);
    EXPECT_EQ (knob (slider, 48, 1.0f).litTickCount(), 20);
    EXPECT_EQ (knob (slider, 48, 0.5f).litTickCount(), 10);

    // From the centre each side has half the ring, so either extreme lights 10 of 20 ticks and the
    // centre lights none.
    slider.look.bipolar = true;
    EXPECT_EQ (knob (slider, 48, 0.5f).litTickCount(), 0);
    EXPECT_EQ (knob (slider, 49, 0.5f).litTickCount(), 0);
    EXPECT_EQ (knob (slider, 48, 1.0f).litTickCount(), 10);
    EXPECT_EQ (knob (slider, 48, 0.0f).litTickCount(), 10);

    // Heard: the ticks follow what the audio used, the pointer stays on the knob's own value.
    slider.look.bipolar = false;
    // A quarter of 20 ticks is 5, where the knob's own 0.9 would light 18.
    slider.look.heardPosition = 0.25;
    const auto heard = knob (slider, 48, 0.9f);
    EXPECT_EQ (heard.litTickCount(), 5);
    EXPECT_FLOAT_EQ (heard.valueAngle, kStart + 0.9f * (kEnd - kStart));

    // A disabled knob lights nothing.
    slider.setEnabled (false);
    // The heard position is still set here, so being disabled outranks it.
    EXPECT_EQ (knob (slider, 48, 0.9f).litTickCount(), 0);
}

// The slider's own flag stays enabled; the layout has to take the parent's state into account.
TEST (Knob, AParentDisabledDarkensTheKnob)
{
    juce::Component parent;
    juce::Slider slider;
    parent.addAndMakeVisible (slider);
    parent.setEnabled (false);
    EXPECT_EQ (knob (slider, 48, 1.0f).litTickCount(), 0);
}

// With heardOn unset the toggle state answers; once set, even to false, it wins.
TEST (Buttons, ReadHeardPrefersTheHeardFlag)
{
    ui::StyledKey button;
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (LookAndFeel::readHeard (button));
    button.look.heardOn = false;
    EXPECT_FALSE (LookAndFeel::readHeard (button));
}

TEST (Tooltips, OpenAwayFromTheNearEdgesAndStayInside)
{
    LookAndFeel look;
    const juce::Rectangle<int> area (0, 0, 800, 600);
    const juce::String text ("Rolls the ticked sections by the amount");

    // Away from the far edges the tip opens 16 right of and 20 below the pointer.
    const auto topLeft = look.getTooltipBounds (text, { 100, 100 }, area);
    EXPECT_EQ (topLeft.getX(), 116);
    EXPECT_EQ (topLeft.getY(), 120);

    // Near the right and bottom edges it flips, ending 12 left of and 8 above the pointer.
    const auto bottomRight = look.getTooltipBounds (text, { 700, 550 }, area);
    EXPECT_EQ (bottomRight.getRight(), 700 - 12);
    EXPECT_EQ (bottomRight.getBottom(), 550 - 8);

    const auto corner = look.getTooltipBounds (text, { 799, 599 }, area);
    EXPECT_TRUE (area.contains (corner));
    // The area is deliberately tiny for the tripled text, so the bounds must shrink to fit.
    const auto tiny = look.getTooltipBounds (text + text + text, { 5, 5 }, { 0, 0, 60, 30 });
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 60, 30).contains (tiny));
}

TEST (DefaultLookAndFeel, ResetOnlyByTheOneThatInstalledIt)
{
    auto& stock = juce::LookAndFeel::getDefaultLookAndFeel();
    {
        LookAndFeel first;
        first.installAsDefault();
        {
            LookAndFeel second;
            second.installAsDefault();
            EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second);
        }
        // The window still open keeps its look for menus and tooltips.
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first);
        {
            // Its destructor runs while another look is the default and must leave that one in
            // place.
            LookAndFeel neverInstalled;
        }
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first);
    }
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), nullptr);
    EXPECT_EQ (typeid (juce::LookAndFeel::getDefaultLookAndFeel()), typeid (stock));
}

TEST (DefaultLookAndFeel, ClosingTheFirstOfTwoKeepsTheSecond)
{
    // Held by pointer so that it can die before the look declared after it.
    auto first = std::make_unique<LookAndFeel>();
    LookAndFeel second;
    first->installAsDefault();
    second.installAsDefault();
    first.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second);
}

TEST (LookAndFeel, AppliesThePaletteOfTheCurrentSkin)
{
    zelk::test::SkinScope skin (Skin::zelk);
    LookAndFeel look;
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), zelkPalette()[Palette::well]);
    currentSkin = Skin::noche;
    // Colours are stored in the look, so a change of skin shows only after the palette is applied
    // again.
    look.applyPalette();
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), nochePalette()[Palette::well]);
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId),
               nochePalette()[Palette::ink].withAlpha ((juce::uint8) 0xd9));
    EXPECT_EQ (look.getPopupMenuBorderSize(), 4);
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 15.0f);
}
