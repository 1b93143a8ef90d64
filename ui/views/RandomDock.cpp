/*
 * Lets the user tick named chips, set a strength from 0 to 100 and ask for a random roll, which is
 * handed to the owner's callback with the ticked names and the strength as 0 to 1. The action key
 * and Return both go through roll(), while the slider reports its moves as start, change and end
 * calls so the owner can follow a drag live. Ticks live in the chip buttons' toggle states and the
 * strength in the slider, and getState and setState turn the two into text and back. resized()
 * places the controls and decides whether the AMOUNT heading shows, and paint() draws text around
 * those positions, so layout has to come first.
 */
#include "ui/views/RandomDock.h"

#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/Skins.h"

#include <cmath>

namespace zelk::tornavel::ui
{
namespace
{
constexpr int kDefaultAmount = 60;
constexpr int kWideDock = 540; // from this width the AMOUNT heading has room

// The layout's measures, in design units.
constexpr int kMargin = 16, kTitleHeight = 38, kRowHeight = 24, kGap = 6, kChipPitch = 78;
// The quick picks sit close (their text + 16, at least 56, 4 apart) and the AMOUNT heading takes
// only its word's width, so the slider keeps a length a hand can drag: about 100 units.
constexpr int kQuickGapAbove = 4, kQuickPadding = 16, kQuickMin = 56, kQuickGap = 4;
constexpr int kHeadingGap = 6, kAmountNoHeading = 4, kReadoutRoom = 96, kSliderMax = 160;
constexpr int kKeyStrip = 36, kKeyStripPadding = 12;
constexpr int kActionWidth = 88, kCloseWidth = 76, kOriginalWidth = 92, kBackToRandomWidth = 128;

// The width of the AMOUNT heading's word.
int headingWidth()
{
    // Rounded up to whole units so the word isn't cut. Both resized() and paint() use this width,
    // which keeps the heading's place and the slider's start in step.
    return (int) std::ceil (letteringFont().getStringWidthFloat ("AMOUNT"));
}

// A decimal integer at the start of the text: leading blanks and a sign allowed, reading stops
// at the first other character, no digits give 0. Large numbers saturate instead of wrapping.
int leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    // The comparison reads the sign and the increment then steps past it, so a plus is consumed as
    // well and leaves the number positive.
    if (*p == '-' || *p == '+')
        negative = (*p++ == '-');
    juce::int64 value = 0;
    // Capping after each digit keeps the next multiplication far inside 64 bits, however long the
    // text is. "-12x" gives -12, and a row of twenty nines gives 1000000.
    for (; juce::CharacterFunctions::isDigit (*p); ++p)
        value = std::min<juce::int64> (value * 10 + (*p - '0'), 1000000);
    return (int) (negative ? -value : value);
}
} // namespace

RandomDock::RandomDock (std::vector<Chip> chips, std::vector<Quick> quicks, const juce::StringArray& ticked,
                        Words dockWords)
    : words (std::move (dockWords))
{
    for (const auto& chip : chips)
    {
        auto button = std::make_unique<ChipButton> (chip.name);
        button->setTooltip (chip.help);
        button->setClickingTogglesState (true);
        // Runs on a click. setTicked() changes chips without notification, so it has to update the
        // action key and repaint by itself.
        button->onClick = [this] {
            updateActionEnabled();
            repaint();
        };
        addAndMakeVisible (*button);
        chipButtons.push_back (std::move (button));
    }

    for (const auto& quick : quicks)
    {
        QuickButton pick { std::make_unique<juce::TextButton> (quick.name), quick.chips };
        pick.button->setTooltip ("Tick " + (quick.chips.size() == (int) chips.size() ? juce::String ("everything")
                                                                                     : quick.chips.joinIntoString (", ")));
        // The button's callback outlives the constructor's arguments, so it keeps its own copy of
        // the names. A click replaces the whole selection with them rather than adding to it.
        auto names = quick.chips;
        pick.button->onClick = [this, names] { setTicked (names); };
        addAndMakeVisible (*pick.button);
        quickButtons.push_back (std::move (pick));
    }

    amountSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    amountSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    amountSlider.setRange (0.0, 100.0, 1.0);
    amountSlider.setValue (kDefaultAmount, juce::dontSendNotification);
    amountSlider.setDoubleClickReturnValue (true, kDefaultAmount, juce::ModifierKeys::altModifier);
    amountSlider.setTooltip ("AMOUNT: subtle (a nudge from where it is) .. wild (anything goes). After a roll it is live: "
                             "drag it and the roll fades in / out from what you had (all the way left: yours back). "
                             "Double-click = 60%");
    // The flag is raised before the owner is told, so value changes that follow count as part of
    // this drag and don't open a second gesture.
    amountSlider.onDragStart = [this] {
        amountDragging = true;
        if (onAmountStart)
            onAmountStart();
    };
    amountSlider.onDragEnd = [this] {
        amountDragging = false;
        if (onAmountEnd)
            onAmountEnd ((float) amountSlider.getValue() / 100.0f);
    };
    // During a drag only the change is passed on, because onDragStart and onDragEnd supply the two
    // ends. Otherwise the start, change and end calls are made here in that order, so the owner
    // gets a complete gesture either way.
    amountSlider.onValueChange = [this] {
        repaint();
        const float amount = (float) amountSlider.getValue() / 100.0f;
        if (amountDragging)
        {
            if (onAmountChange)
                onAmountChange (amount);
            return;
        }
        // A change from outside a drag (double-click, Alt-click, keys) is a whole gesture.
        if (onAmountStart)
            onAmountStart();
        if (onAmountChange)
            onAmountChange (amount);
        if (onAmountEnd)
            onAmountEnd (amount);
    };
    // Added without being shown, since the owner's words decide whether the slider is visible. A
    // hidden slider still holds its value, and roll() and getState() go on using it.
    addChildComponent (amountSlider);
    amountSlider.setVisible (words.showAmount);

    actionButton.setToggleState (true, juce::dontSendNotification);
    actionButton.setButtonText (words.actionText);
    actionButton.setTooltip (words.actionTip);
    actionButton.onClick = [this] { roll(); };
    addAndMakeVisible (actionButton);

    closeButton.setButtonText (words.closeText);
    closeButton.setTooltip (words.closeTip);
    closeButton.onClick = [this] {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    originalButton.onClick = [this] {
        if (onOriginal)
            onOriginal();
    };
    addChildComponent (originalButton);

    setOriginalButton (false, false);
    // The chips must exist by now, as this sets their states and enables or disables the action
    // key to match.
    setTicked (ticked);
    setWantsKeyboardFocus (true);
}

RandomDock::~RandomDock() = default;

void RandomDock::updateActionEnabled()
{
    actionButton.setEnabled (! tickedNames().isEmpty());
}

// Names come in the order of the chips, not in the order they were ticked.
juce::StringArray RandomDock::tickedNames() const
{
    juce::StringArray names;
    for (const auto& chip : chipButtons)
        if (chip->getToggleState())
            names.add (chip->chipName);
    return names;
}

// Sets the whole selection: a chip that isn't named is cleared, a name without a chip is ignored,
// and case doesn't matter. No click callbacks run.
void RandomDock::setTicked (const juce::StringArray& names)
{
    for (auto& chip : chipButtons)
        chip->setToggleState (names.contains (chip->chipName, false), juce::dontSendNotification);
    updateActionEnabled();
    repaint();
}

// Return reaches this without passing the action key, so the empty selection is checked here as
// well as by disabling the key.
void RandomDock::roll()
{
    const auto names = tickedNames();
    if (! names.isEmpty() && onRoll)
        onRoll (names, (float) amountSlider.getValue() / 100.0f);
}

void RandomDock::setOriginalButton (bool visible, bool backToRandom)
{
    // Packs the two flags into one number from 0 to 3, for example 3 for a visible BACK TO RANDOM,
    // so a call that changes nothing skips the layout and repaint.
    const int state = (backToRandom ? 1 : 0) + 2 * (visible ? 1 : 0);
    if (state == originalState)
        return;

    originalState = state;
    originalButton.setVisible (visible);
    originalButton.setButtonText (backToRandom ? "BACK TO RANDOM" : "ORIGINAL");
    originalButton.setToggleState (backToRandom, juce::dontSendNotification);
    originalButton.setTooltip (backToRandom
                                   ? "BACK TO RANDOM: the last roll again (one undo step)"
                                   : "ORIGINAL: the sound you had before you rolled (one undo step). Click again: back to the roll");
    // Must follow the visibility and toggle changes above, because the layout takes the key's
    // width from its toggle state.
    resized();
    repaint();
}

juce::String RandomDock::getState() const
{
    // The form is amount, names and a fixed 0, such as "60|A B|0" for chips named A and B.
    // setState() splits the names at blanks, so a chip name has to be a single word to come back.
    return juce::String ((int) amountSlider.getValue()) + "|" + tickedNames().joinIntoString (" ") + "|0";
}

void RandomDock::setState (const juce::String& state)
{
    // Text without a bar is not a state and leaves both the amount and the ticks untouched.
    const int bar = state.indexOfChar ('|');
    if (bar < 0)
        return;

    // "250|" ends at 100, and text without leading digits at 0. Restoring sends no notification,
    // so the owner doesn't take it for a gesture on the slider.
    amountSlider.setValue (juce::jlimit (0, 100, leadingInteger (state.substring (0, bar))), juce::dontSendNotification);

    auto rest = state.substring (bar + 1);
    const int secondBar = rest.indexOfChar ('|');
    // What follows the second bar is dropped. Text with just one bar is accepted too, and all of
    // its remainder is read as names.
    if (secondBar >= 0)
        rest = rest.substring (0, secondBar);
    setTicked (juce::StringArray::fromTokens (rest, " ", ""));
    repaint();
}

juce::String RandomDock::strengthWord (int amount)
{
    // Each limit belongs to the stronger word: 24 is SUBTLE, 25 MILD, 50 BOLD and 80 WILD.
    return amount < 25 ? "SUBTLE" : amount < 50 ? "MILD" : amount < 80 ? "BOLD" : "WILD";
}

juce::String RandomDock::amountReadout() const
{
    const int amount = (int) amountSlider.getValue();
    return strengthWord (amount) + "  " + juce::String (amount) + "%";
}

juce::Rectangle<int> RandomDock::bottomLineBounds() const
{
    // The line starts at 16 and is edge - 28 wide, so it ends 12 units before the leftmost visible
    // key. With that key at 300 it is 272 wide and ends at 288.
    const int edge = originalButton.isVisible() ? originalButton.getX() : closeButton.getX();
    return { kMargin, getHeight() - 36, edge - 28, 24 };
}

juce::String RandomDock::bottomLine() const
{
    return resultText.isNotEmpty() ? resultText : words.hint;
}

bool RandomDock::bottomLineFits() const
{
    return letteringFont().getStringWidthFloat (bottomLine()) <= (float) bottomLineBounds().getWidth();
}

juce::String RandomDock::tooltipAt (juce::Point<int> p) const
{
    // The tooltip shows the full line only where it is too long for its room. Elsewhere, and when
    // the line fits, the text is empty.
    return bottomLineBounds().contains (p) && ! bottomLineFits() ? bottomLine() : juce::String();
}

juce::String RandomDock::getTooltip()
{
    return tooltipAt (getMouseXYRelative());
}

void RandomDock::resized()
{
    const int W = getWidth(), H = getHeight();
    const int contentWidth = std::max (0, W - 2 * kMargin);
    auto area = juce::Rectangle<int> (kMargin, kTitleHeight, contentWidth, std::max (0, H - kTitleHeight));

    // Chips: as many as fit at a 78-unit pitch, in equal widths.
    const int chipCount = (int) chipButtons.size();
    // The added gap makes up for the last chip in a row needing none after it. A dock 600 wide has
    // 568 of content, so 574 / 78 gives 7 per row, each 574 / 7 - 6 = 76 wide. At least one per
    // row is kept so that the division below holds with no chips or almost no width.
    const int perRow = std::max (1, std::min (std::max (1, (contentWidth + kGap) / kChipPitch), chipCount));
    const int chipWidth = (contentWidth + kGap) / perRow - kGap;
    for (int first = 0; first < chipCount; first += perRow)
    {
        auto row = area.removeFromTop (std::min (area.getHeight(), kRowHeight));
        for (int i = first; i < std::min (first + perRow, chipCount); ++i)
        {
            chipButtons[(size_t) i]->setBounds (row.removeFromLeft (std::min (row.getWidth(), chipWidth)));
            row.removeFromLeft (kGap);
        }
        area.removeFromTop (kGap);
    }

    // Quick picks, then the AMOUNT slider in the same row.
    area.removeFromTop (kQuickGapAbove);
    auto quickRow = area.removeFromTop (std::min (area.getHeight(), kRowHeight));
    const auto font = letteringFont();
    for (auto& pick : quickButtons)
    {
        const int textWidth = juce::roundToInt (font.getStringWidthFloat (pick.button->getButtonText()));
        const int width = std::max (textWidth + kQuickPadding, kQuickMin);
        pick.button->setBounds (quickRow.removeFromLeft (std::min (quickRow.getWidth(), width)));
        quickRow.removeFromLeft (kQuickGap);
    }

    // paint() reads this flag, so the choice made here also decides whether the heading is drawn
    // in the space left for it.
    showAmountLabel = W >= kWideDock;
    const int sliderX = quickRow.getX() + (showAmountLabel ? headingWidth() + 2 * kHeadingGap : kAmountNoHeading);
    // The slider takes what remains after the readout's room, up to 160. With the dock 600 wide
    // and the slider starting at 400, it gets 600 - 400 - 96 = 104. A narrow dock brings it down
    // to 0, never below.
    amountSlider.setBounds (sliderX, quickRow.getY(), std::max (0, std::min (W - sliderX - kReadoutRoom, kSliderMax)),
                            quickRow.getHeight());

    // The keys, from the right edge of the content leftwards.
    const int strip = std::min (H, kKeyStrip);
    auto keys = juce::Rectangle<int> (kMargin, H - strip, contentWidth, std::max (strip - kKeyStripPadding, 0));
    // Each key is cut from the right end of what is left, so the order of these calls is the order
    // on screen from right to left. The ORIGINAL key gets its place even while hidden.
    actionButton.setBounds (keys.removeFromRight (kActionWidth));
    keys.removeFromRight (kGap);
    closeButton.setBounds (keys.removeFromRight (kCloseWidth));
    keys.removeFromRight (kGap);
    originalButton.setBounds (keys.removeFromRight (originalButton.getToggleState() ? kBackToRandomWidth : kOriginalWidth));
}

void RandomDock::paint (juce::Graphics& g)
{
    const auto& palette = currentPalette();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (palette[Palette::background].withAlpha ((juce::uint8) 0xf0));
    g.fillRoundedRectangle (bounds, 3.0f);
    drawPanel (g, bounds, words.title, true);

    g.setFont (letteringFont());
    const auto label = dimLabelColour();

    if (words.showAmount)
    {
        const auto slider = amountSlider.getBounds();
        if (showAmountLabel)
        {
            g.setColour (label);
            // Ends one heading gap before the slider. resized() moved the slider by the word's
            // width plus two such gaps, which leaves the other one in front of the word.
            g.drawText ("AMOUNT", slider.getX() - kHeadingGap - headingWidth(), slider.getY(), headingWidth(),
                        slider.getHeight(), juce::Justification::centredRight, true);
        }
        g.setColour (palette[Palette::ink]);
        g.drawText (amountReadout(), slider.getRight() + 8, slider.getY(), 90, slider.getHeight(),
                    juce::Justification::centredLeft, true);
    }

    // A result takes the place of the hint and is drawn in the ink colour instead of the dim label
    // colour.
    const bool showingResult = resultText.isNotEmpty();
    g.setColour (showingResult ? palette[Palette::ink].withAlpha ((juce::uint8) 0xcc) : label);
    g.drawText (bottomLine(), bottomLineBounds(), juce::Justification::centredLeft, true);
}

bool RandomDock::keyPressed (const juce::KeyPress& key)
{
    // With Shift, Ctrl or Alt held the key is reported as unused, so it can travel on to other
    // components.
    const auto mods = key.getModifiers();
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        // Return counts as used even when no chip is ticked and nothing rolls. Escape below is
        // likewise used up when no close callback is set.
        roll();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        if (onClose)
            onClose();
        return true;
    }
    return false;
}
} // namespace zelk::tornavel::ui
