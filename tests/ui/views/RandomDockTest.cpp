// The chip dock: its layout, the state text, quick picks, the readout, the ORIGINAL key, the
// keys and the AMOUNT slider's gesture callbacks.
#include "support/PopupPictures.h"
#include "editor/EditorLayout.h"
#include "support/ViewHarness.h"
#include "ui/views/RandomDock.h"
#include "ui/widgets/LookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using zelk::tornavel::ui::RandomDock;

// The point is in the component's own coordinates, so the click lands on it wherever the dock has
// placed it.
void clickMiddle (juce::Component& component)
{
    zelk::test::Mouse (component).click (component.getLocalBounds().getCentre().toFloat());
}

// This is also the order in which the dock reports its ticks, whatever order they were set in.
const juce::StringArray kSections { "WHEEL", "STEPS", "FOLLOW", "FINE", "VOICE", "PEDAL",
                                    "SPARKS", "STRIKE", "MIXER", "LFO", "VAIVEN" };

std::vector<RandomDock::Chip> elevenChips()
{
    std::vector<RandomDock::Chip> chips;
    for (const auto& name : kSections)
        chips.push_back ({ name, "Roll " + name.toLowerCase() });
    return chips;
}

// Each pick is a caption and the chips it ticks. The three cover all chips, several and just one,
// which get differently worded tooltips.
std::vector<RandomDock::Quick> quickPicks()
{
    return { { "ALL", kSections }, { "SEQUENCE", { "WHEEL", "STEPS" } }, { "STEPS", { "STEPS" } } };
}

// The last field decides whether the dock has an AMOUNT slider: the RANDOM wording comes with it,
// the RESET wording without.
RandomDock::Words randomWords (bool showAmount = true)
{
    if (! showAmount)
        return { "RESET", "RESET", "CLOSE", "Reset the ticked sections", "Close RESET (ESC)",
                 "TICK WHAT GOES BACK TO ITS DEFAULT", false };
    return { "RANDOM", "ROLL", "CLOSE", "Roll the ticked sections", "Close RANDOM (ESC)",
             "TICK WHAT MAY CHANGE, THEN ROLL", true };
}

// The dock's lettering: 14 units with extra kerning 0.06.
juce::Font letteringFont()
{
    juce::Font font (14.0f);
    font.setExtraKerningFactor (0.06f);
    return font;
}

// Owns a dock and writes down its callbacks as text, so a test can compare whole sequences at
// once. The callbacks hold the fixture's address, so it has to stay where it was built.
struct Dock
{
    explicit Dock (int width = 600, int height = 176, juce::StringArray ticked = { "STEPS" }, bool showAmount = true)
        : dock (elevenChips(), quickPicks(), ticked, randomWords (showAmount))
    {
        dock.setSize (width, height);
        // The amount arrives as a fraction: a slider at 60 is recorded as "@ 0.60".
        dock.onRoll = [this] (const juce::StringArray& names, float amount) {
            rolls.add (names.joinIntoString (" ") + " @ " + juce::String (amount, 2));
        };
        dock.onAmountStart = [this] { calls.add ("start"); };
        dock.onAmountChange = [this] (float v) { calls.add ("change " + juce::String (v, 2)); };
        dock.onAmountEnd = [this] (float v) { calls.add ("end " + juce::String (v, 2)); };
    }

    RandomDock dock;
    juce::StringArray rolls, calls;
};

TEST (RandomDock, ElevenChipsAt600By176)
{
    Dock fixture;
    auto& dock = fixture.dock;
    ASSERT_EQ (dock.chipButtons.size(), 11u);
    for (int i = 0; i < 11; ++i)
    {
        // Seven chips fill a row: 7 * 76 plus six gaps of 6 is 568, exactly 600 less two margins
        // of 16. Chip 9 is in row 1, column 2, at x = 180, y = 68.
        const int row = i / 7, column = i % 7;
        EXPECT_EQ (dock.chipButtons[(size_t) i]->getBounds(), juce::Rectangle<int> (16 + column * 82, 38 + row * 30, 76, 24))
            << i;
        EXPECT_EQ (dock.chipButtons[(size_t) i]->getButtonText(), kSections[i]);
        EXPECT_EQ (zelk::tornavel::ui::keyStyleOf (*dock.chipButtons[(size_t) i]), zelk::tornavel::ui::KeyStyle::pill);
    }

    // Where the next quick pick has to start: the left margin at first, then 4 units past the
    // previous pick.
    int right = 16;
    for (const auto& pick : dock.quickButtons)
    {
        const auto bounds = pick.button->getBounds();
        EXPECT_EQ (bounds.getY(), 102);
        EXPECT_EQ (bounds.getHeight(), 24);
        EXPECT_EQ (bounds.getX(), right);
        EXPECT_GE (bounds.getWidth(), 56);
        if (pick.button->getButtonText() == "ALL")
        {
            EXPECT_EQ (bounds.getWidth(), 56);
        }
        right = bounds.getRight() + 4;
    }
    EXPECT_TRUE (dock.showAmountLabel);
    // The word's width rounded up, with 6 units of space on either side.
    const int heading = (int) std::ceil (letteringFont().getStringWidthFloat ("AMOUNT")) + 12;
    // The slider takes what is left after 96 units kept for the readout, but at most 160. Starting
    // at x = 400 it would be 104 wide.
    EXPECT_EQ (dock.amountSlider.getBounds(), juce::Rectangle<int> (right + heading, 102, std::min (600 - (right + heading) - 96, 160), 24));

    // The keys are placed from the right edge inwards, 6 apart: 600 - 16 - 88 = 496, then 496 - 6
    // - 76 = 414, then 414 - 6 - 92 = 316.
    EXPECT_EQ (dock.actionButton.getBounds(), juce::Rectangle<int> (496, 140, 88, 24));
    EXPECT_EQ (dock.closeButton.getBounds(), juce::Rectangle<int> (414, 140, 76, 24));
    EXPECT_EQ (dock.originalButton.getBounds(), juce::Rectangle<int> (316, 140, 92, 24));
    EXPECT_FALSE (dock.originalButton.isVisible());
    // While ORIGINAL is hidden the text line runs on to 12 units before CLOSE: 16 + 386 = 402.
    EXPECT_EQ (dock.bottomLineBounds(), juce::Rectangle<int> (16, 140, 414 - 28, 24));

    dock.setOriginalButton (true, true);
    // The longer caption needs 128 units, so the key starts at 414 - 6 - 128 = 280 and the line
    // now ends 12 units before that, at 268.
    EXPECT_EQ (dock.originalButton.getBounds(), juce::Rectangle<int> (280, 140, 128, 24));
    EXPECT_EQ (dock.bottomLineBounds(), juce::Rectangle<int> (16, 140, 280 - 28, 24));
}

TEST (RandomDock, BelowFiveHundredFortyTheHeadingGoes)
{
    Dock fixture (420, 236);
    auto& dock = fixture.dock;
    EXPECT_FALSE (dock.showAmountLabel);
    // 388 content units: five chips a row, 72 wide, in three rows.
    EXPECT_EQ (dock.chipButtons[0]->getBounds(), juce::Rectangle<int> (16, 38, 72, 24));
    // Chips are 72 wide and 78 apart here, so the fifth ends at 400, within the right margin at
    // 404.
    EXPECT_EQ (dock.chipButtons[4]->getBounds(), juce::Rectangle<int> (16 + 4 * 78, 38, 72, 24));
    EXPECT_EQ (dock.chipButtons[5]->getBounds().getY(), 68);
    EXPECT_EQ (dock.chipButtons[10]->getBounds(), juce::Rectangle<int> (16, 98, 72, 24));
    // The quick picks follow the last chip row at a distance of 10: 98 + 24 + 10 = 132. With two
    // rows at the wider size the same sum gives 102.
    EXPECT_EQ (dock.quickButtons[0].button->getY(), 132);
    // The key row hangs from the bottom edge, 36 units up: 236 - 36 = 200, as 176 - 36 = 140 in
    // the taller-than-needed wide layout.
    EXPECT_EQ (dock.actionButton.getBounds(), juce::Rectangle<int> (420 - 16 - 88, 200, 88, 24));

    int right = 16;
    for (const auto& pick : dock.quickButtons)
    {
        EXPECT_GE (pick.button->getWidth(), 56);
        right = pick.button->getRight() + 4;
    }
    EXPECT_EQ (dock.quickButtons[0].button->getWidth(), 56); // "ALL" takes the minimum
    // Without the heading the slider stands 8 units after the last pick: 4 are already in the
    // running edge and 4 are added here.
    EXPECT_EQ (dock.amountSlider.getX(), right + 4);
}

TEST (RandomDock, StateText)
{
    Dock fixture;
    auto& dock = fixture.dock;
    // The state is the amount in percent, the ticked names separated by spaces, and a last field
    // that reads back as 0.
    EXPECT_EQ (dock.getState(), "60|STEPS|0");

    // The cases run in order on one dock, so a row may depend on the one before: the ignored "40"
    // must leave the first row's state standing. Amounts are held to 0..100, text that is no
    // number counts as 0, and a number too long for an integer must end at 100 instead of wrapping
    // round.
    struct Case { const char* text; const char* state; bool actionEnabled; };
    const Case cases[] = {
        { "250|WHEEL LFO|0", "100|WHEEL LFO|0", true },
        { "40", "100|WHEEL LFO|0", true },          // no "|": ignored
        { "40||0", "40||0", false },                // unticks all, the action key goes grey
        { " -5|STEPS wheel NOPE", "0|STEPS|0", true }, // case-sensitive names; no third field
        { "abc|VAIVEN|7|x", "0|VAIVEN|0", true },
        { "99999999999999999999|FINE", "100|FINE|0", true },
        { "33|LFO  WHEEL|", "33|WHEEL LFO|0", true }, // chip order, not text order
    };
    for (const auto& c : cases)
    {
        dock.setState (c.text);
        EXPECT_EQ (dock.getState(), c.state) << c.text;
        EXPECT_EQ (dock.actionButton.isEnabled(), c.actionEnabled) << c.text;
    }
}

TEST (RandomDock, QuickPicksReplaceTheTicks)
{
    Dock fixture;
    auto& dock = fixture.dock;
    EXPECT_EQ (dock.quickButtons[0].button->getTooltip(), "Tick everything");
    EXPECT_EQ (dock.quickButtons[1].button->getTooltip(), "Tick WHEEL, STEPS");
    EXPECT_EQ (dock.quickButtons[2].button->getTooltip(), "Tick STEPS");

    // Ticks outside the coming pick, so that a pick which only added its chips would show LFO and
    // MIXER as well.
    dock.setTicked ({ "LFO", "MIXER" });
    clickMiddle (*dock.quickButtons[1].button);
    EXPECT_EQ (dock.tickedNames().joinIntoString (" "), "WHEEL STEPS");
    clickMiddle (*dock.quickButtons[0].button);
    EXPECT_EQ (dock.tickedNames(), kSections);
}

TEST (RandomDock, ChipClicksToggleAndGateTheAction)
{
    Dock fixture (600, 176, {});
    auto& dock = fixture.dock;
    // The action key is live only while at least one chip is ticked.
    EXPECT_FALSE (dock.actionButton.isEnabled());
    clickMiddle (*dock.chipButtons[3]);
    EXPECT_TRUE (dock.chipButtons[3]->getToggleState());
    EXPECT_TRUE (dock.actionButton.isEnabled());
    clickMiddle (*dock.chipButtons[3]);
    EXPECT_FALSE (dock.actionButton.isEnabled());
    EXPECT_TRUE (dock.actionButton.getToggleState()); // drawn lit
}

TEST (RandomDock, ReadoutWords)
{
    // Each word's range includes its lower bound: 25 is already MILD, 50 BOLD and 80 WILD. The
    // cases stand on both sides of each step.
    struct Case { int amount; const char* readout; };
    const Case cases[] = { { 0, "SUBTLE  0%" }, { 24, "SUBTLE  24%" }, { 25, "MILD  25%" }, { 49, "MILD  49%" },
                           { 50, "BOLD  50%" }, { 79, "BOLD  79%" },   { 80, "WILD  80%" }, { 100, "WILD  100%" } };
    Dock fixture;
    for (const auto& c : cases)
    {
        // No notification is sent, so the readout has to come from the slider's present value and
        // not from a change callback.
        fixture.dock.amountSlider.setValue (c.amount, juce::dontSendNotification);
        EXPECT_EQ (fixture.dock.amountReadout(), c.readout);
    }
}

TEST (RandomDock, OriginalKey)
{
    Dock fixture;
    auto& dock = fixture.dock;
    dock.setOriginalButton (true, false);
    EXPECT_TRUE (dock.originalButton.isVisible());
    EXPECT_EQ (dock.originalButton.getButtonText(), "ORIGINAL");
    EXPECT_FALSE (dock.originalButton.getToggleState());
    EXPECT_EQ (dock.originalButton.getTooltip(),
               "ORIGINAL: the sound you had before you rolled (one undo step). Click again: back to the roll");

    // The same pair again does not lay out again.
    dock.originalButton.setBounds (1, 2, 3, 4);
    // The odd bounds set above are a marker: any new layout would overwrite them.
    dock.setOriginalButton (true, false);
    EXPECT_EQ (dock.originalButton.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));

    // A changed flag does lay out again, which the width of 128 below shows after the marker's 3.
    dock.setOriginalButton (true, true);
    EXPECT_EQ (dock.originalButton.getButtonText(), "BACK TO RANDOM");
    EXPECT_TRUE (dock.originalButton.getToggleState());
    EXPECT_EQ (dock.originalButton.getTooltip(), "BACK TO RANDOM: the last roll again (one undo step)");
    EXPECT_EQ (dock.originalButton.getWidth(), 128);

    int originals = 0;
    dock.onOriginal = [&] { ++originals; };
    clickMiddle (dock.originalButton);
    EXPECT_EQ (originals, 1);

    dock.setOriginalButton (false, false);
    EXPECT_FALSE (dock.originalButton.isVisible());
}

TEST (RandomDock, KeysAndTheActionKey)
{
    Dock fixture (600, 176, { "WHEEL", "LFO" });
    auto& dock = fixture.dock;
    int closes = 0;

    // Returning false lets a key travel on to the parent, so Ctrl+Return stays free for the
    // editor.
    EXPECT_FALSE (dock.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE (fixture.rolls.isEmpty());
    EXPECT_TRUE (dock.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (fixture.rolls.joinIntoString ("/"), "WHEEL LFO @ 0.60");
    clickMiddle (dock.actionButton);
    EXPECT_EQ (fixture.rolls.size(), 2);

    dock.setTicked ({});
    // With nothing ticked, Return is still taken but rolls nothing. Calling roll() directly checks
    // that the guard is in the roll itself and not only in the greyed key.
    EXPECT_TRUE (dock.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    dock.roll();
    EXPECT_EQ (fixture.rolls.size(), 2);

    EXPECT_TRUE (dock.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))); // no callback yet
    dock.onClose = [&] { ++closes; };
    EXPECT_TRUE (dock.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    clickMiddle (dock.closeButton);
    // One close from Escape and one from the key. The first Escape came before a callback was set
    // and counts for nothing.
    EXPECT_EQ (closes, 2);
    EXPECT_FALSE (dock.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, 0)));
    EXPECT_FALSE (dock.keyPressed (juce::KeyPress ('r')));
    EXPECT_EQ (closes, 2);
}

TEST (RandomDock, AmountGestures)
{
    Dock fixture;
    auto& dock = fixture.dock;
    auto& slider = dock.amountSlider;
    EXPECT_EQ (slider.getValue(), 60.0);

    // A change from outside a drag is a whole gesture.
    slider.setValue (30, juce::sendNotificationSync);
    EXPECT_EQ (fixture.calls.joinIntoString ("/"), "start/change 0.30/end 0.30");

    // A double-click and an Alt-click return to 60.
    fixture.calls.clear();
    zelk::test::Mouse mouse (slider);
    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    // Moved off 60 first, so that the return to it can be seen.
    slider.setValue (10, juce::sendNotificationSync);
    // Close to the left end, where a click taken as a position would give a low value and not 60.
    mouse.doubleClick ({ 3.0f, centre.y });
    EXPECT_EQ (slider.getValue(), 60.0);
    slider.setValue (10, juce::sendNotificationSync);
    // Setting the value to 10 was itself a whole gesture, so its three entries are cleared before
    // the Alt-click is recorded.
    fixture.calls.clear();
    mouse.click ({ 3.0f, centre.y }, juce::ModifierKeys::altModifier);
    EXPECT_EQ (slider.getValue(), 60.0);
    EXPECT_EQ (fixture.calls.joinIntoString ("/"), "start/change 0.60/end 0.60");

    // During a drag only the changes follow the value, between one start and one end.
    fixture.calls.clear();
    const juce::Point<float> from { (float) slider.getWidth() * 0.25f, centre.y };
    const juce::Point<float> to { (float) slider.getWidth() * 0.75f, centre.y };
    mouse.press (from);
    EXPECT_TRUE (dock.amountDragging);
    mouse.drag (to);
    mouse.release();
    EXPECT_FALSE (dock.amountDragging);
    // The least a drag may leave is a start, one change and an end; the checks below fix the two
    // outer entries and allow only changes between them.
    ASSERT_GE (fixture.calls.size(), 3);
    EXPECT_EQ (fixture.calls[0], "start");
    EXPECT_TRUE (fixture.calls[fixture.calls.size() - 1].startsWith ("end "));
    for (int i = 1; i < fixture.calls.size() - 1; ++i)
        EXPECT_TRUE (fixture.calls[i].startsWith ("change ")) << fixture.calls[i];
    EXPECT_NE (slider.getValue(), 60.0);
}

// The RANDOM dock as the editor places it, for any number of chips: AMOUNT keeps a length a
// hand can drag, and the quick picks, the heading, the slider and its readout keep out of one
// another's way and inside the dock.
TEST (RandomDock, AmountKeepsRoomToDragAtEveryChipCount)
{
    // Declared before the docks, so it outlives each of them, and installed before they measure
    // their captions.
    zelk::tornavel::LookAndFeel look; // the editor's lettering, as the window measures it
    look.installAsDefault();
    // Every pick ticks C1, the one chip that exists at each count. What matters here is the length
    // of the captions, which compete with the slider for the row.
    const std::vector<RandomDock::Quick> editorPicks = { { "THE SEQUENCE", { "C1" } },
                                                         { "THE WHEEL", { "C1" } },
                                                         { "THE MODULES", { "C1" } },
                                                         { "ALL", { "C1" } },
                                                         { "EVERYTHING", { "C1" } } };
    const auto font = letteringFont();
    for (int count = 1; count <= 21; ++count)
    {
        SCOPED_TRACE (count);
        std::vector<RandomDock::Chip> chips;
        for (int i = 1; i <= count; ++i)
            chips.push_back ({ "C" + juce::String (i), "" });
        RandomDock dock (chips, editorPicks, { "C1" }, randomWords (true));
        // The size comes from the editor's own rule, so a change to dockBounds that starves the
        // row fails here with the chip count in the trace.
        dock.setBounds (zelk::tornavel::editor::dockBounds (count));

        const auto slider = dock.amountSlider.getBounds();
        EXPECT_GE (slider.getWidth(), 90) << slider.toString();
        EXPECT_TRUE (dock.showAmountLabel);

        // Each quick pick holds its text; none reaches the heading.
        for (const auto& pick : dock.quickButtons)
        {
            EXPECT_GE ((float) pick.button->getWidth(), font.getStringWidthFloat (pick.button->getButtonText()) + 8.0f)
                << pick.button->getButtonText();
            EXPECT_EQ (pick.button->getY(), slider.getY());
        }
        // Worked back from the slider: the heading ends 6 units before it and is as wide as its
        // word, rounded up.
        const int headingLeft = slider.getX() - 6 - (int) std::ceil (font.getStringWidthFloat ("AMOUNT"));
        EXPECT_GE (headingLeft, dock.quickButtons.back().button->getRight() + 4);

        // The readout's words fit right of the slider, inside the dock.
        EXPECT_LE (slider.getRight() + 8 + (int) std::ceil (font.getStringWidthFloat ("SUBTLE  100%")), dock.getWidth() - 8);

        // The row lies below the last chip and above the keys.
        EXPECT_GE (slider.getY(), dock.chipButtons.back()->getBottom());
        EXPECT_LE (slider.getBottom(), dock.actionButton.getY());
    }
}

TEST (RandomDock, ALineCutShortIsOneHoverAwayWhole)
{
    zelk::tornavel::LookAndFeel look; // the editor's lettering, as the window measures it
    look.installAsDefault();
    Dock fixture;
    auto& dock = fixture.dock;
    // Taken while ORIGINAL is hidden, so this is the full width. Later checks compare against it.
    const auto line = dock.bottomLineBounds();

    // The hint fits: no tooltip over it, nor anywhere else.
    EXPECT_TRUE (dock.bottomLineFits());
    EXPECT_EQ (dock.tooltipAt (line.getCentre()), "");

    // A short result fits too.
    dock.resultText = "BACK TO THE ROLL";
    EXPECT_TRUE (dock.bottomLineFits());
    EXPECT_EQ (dock.tooltipAt (line.getCentre()), "");

    // A long one is cut where it is drawn: over the line its whole text is the tooltip, and the
    // rest of the dock keeps its own help.
    dock.resultText = "RANDOM  WHEEL STEPS FOLLOW FINE VOICE PEDAL SPARKS STRIKE MIXER LFO VAIVEN   (MIX, DRY, OUT, MATCH, "
                      "ESPEJO, TEMPO AND VAIVEN NEVER CHANGE)";
    EXPECT_FALSE (dock.bottomLineFits());
    // A rectangle's right and bottom edges lie outside it, so the last point over the line is one
    // unit in from the corner. The corner itself, tested next, must give no tooltip.
    for (const auto& at : { line.getCentre(), line.getTopLeft(), line.getBottomRight().translated (-1, -1) })
        EXPECT_EQ (dock.tooltipAt (at), dock.resultText) << at.toString();
    EXPECT_EQ (dock.tooltipAt (line.getBottomRight()), "");
    EXPECT_EQ (dock.tooltipAt (dock.chipButtons[0]->getBounds().getCentre()), "");

    // The ORIGINAL key takes room from the line: a text that fitted beside CLOSE may not.
    dock.resultText = "RANDOM  WHEEL STEPS FOLLOW";
    const bool fitsWide = dock.bottomLineFits();
    dock.setOriginalButton (true, true);
    // From 386 units down to 252, since the wide ORIGINAL key now stands before CLOSE.
    EXPECT_LT (dock.bottomLineBounds().getWidth(), line.getWidth());
    // The rule for fitting is spelled out again with the test's own font, because whether this
    // text still fits depends on how the typeface measures.
    EXPECT_EQ (dock.bottomLineFits(), letteringFont().getStringWidthFloat (dock.resultText) <= (float) dock.bottomLineBounds().getWidth());
    EXPECT_TRUE (fitsWide);

    // The dock with its line cut and the tooltip under it, both skins, written to build/snapshots/.
    dock.resultText = "RANDOM  WHEEL STEPS FOLLOW FINE VOICE PEDAL SPARKS STRIKE MIXER LFO VAIVEN   (MIX, DRY, OUT, MATCH, "
                      "ESPEJO, TEMPO AND VAIVEN NEVER CHANGE)";
    for (int skin : { 0, 1 })
    {
        // The skin is chosen before the look is made and stays in force until the end of the
        // loop's body, so dock and tooltip are drawn in the same one.
        zelk::test::SkinScope scope (skin);
        zelk::tornavel::LookAndFeel skinned;
        skinned.installAsDefault();
        const auto picture = zelk::test::render (dock);
        // The centre of the earlier, wider line is x = 209, still inside the shortened line that
        // ends at 268.
        const auto tip = zelk::test::tooltipPicture (dock.tooltipAt (line.getCentre()));
        // Wide enough for the broader picture, with a gap of 4 between dock and tooltip. It starts
        // out cleared, so the uncovered parts stay transparent.
        juce::Image both (juce::Image::ARGB, std::max (picture.getWidth(), tip.getWidth()), picture.getHeight() + tip.getHeight() + 4, true);
        {
            juce::Graphics g (both);
            g.drawImageAt (picture, 0, 0);
            g.drawImageAt (tip, dock.bottomLineBounds().getX(), picture.getHeight() + 4);
        }
        zelk::test::writeSnapshot (both, juce::String ("random_dock_cut_line_tooltip_") + (skin == 0 ? "zelk" : "noche"));
    }
}

TEST (RandomDock, WithoutAmount)
{
    Dock fixture (600, 176, { "STEPS" }, false);
    EXPECT_FALSE (fixture.dock.amountSlider.isVisible());
    // The amount keeps its place in the state even when its slider is hidden, so both kinds of
    // dock share one format.
    EXPECT_EQ (fixture.dock.getState(), "60|STEPS|0");
}

TEST (RandomDock, SnapshotsShowTheTickedChipsAndTheKeysWhereTheyAre)
{
    // Both skins, written to build/snapshots/ to be looked at.
    for (int skin : { 0, 1 })
    {
        SCOPED_TRACE (skin);
        zelk::test::SkinScope scope (skin);
        zelk::tornavel::LookAndFeel look;
        look.installAsDefault();
        const juce::String skinName = skin == 0 ? "zelk" : "noche";

        // A chip's look at a point left of its word: the ticked ones share a lit fill, the
        // others the bare well.
        auto chipLook = [] (const juce::Image& image, const RandomDock& dock, int chip) {
            const auto bounds = dock.chipButtons[(size_t) chip]->getBounds();
            return image.getPixelAt (bounds.getX() + 4, bounds.getCentreY());
        };
        // Takes one ticked and one unticked chip as samples and holds all eleven against them. The
        // list must name at least one chip and leave at least one out, or there is no sample to
        // take.
        auto lookOfTicks = [&] (const juce::Image& image, const RandomDock& dock, const juce::StringArray& ticked) {
            int firstUnticked = 0;
            // With WHEEL, STEPS and LFO ticked this stops at 2, FOLLOW.
            while (ticked.contains (kSections[firstUnticked]))
                ++firstUnticked;
            const auto lit = chipLook (image, dock, kSections.indexOf (ticked[0])), bare = chipLook (image, dock, firstUnticked);
            // Without this, a dock that drew ticked and unticked chips alike would pass the
            // comparison below.
            EXPECT_NE (lit, bare);
            for (int i = 0; i < 11; ++i)
                EXPECT_EQ (chipLook (image, dock, i), ticked.contains (kSections[i]) ? lit : bare) << kSections[i];
        };

        const juce::StringArray ticked { "WHEEL", "STEPS", "LFO" };
        Dock fixture (600, 176, ticked);
        fixture.dock.setOriginalButton (true, true);
        const auto image = zelk::test::render (fixture.dock);
        zelk::test::writeSnapshot (image, "random_dock_" + skinName);
        lookOfTicks (image, fixture.dock, ticked);
        EXPECT_TRUE (fixture.dock.originalButton.isVisible());
        // Drawn in by 6 on each side, so that the key's outline does not pass for its caption.
        EXPECT_TRUE (zelk::test::hasInk (image, fixture.dock.originalButton.getBounds().reduced (6)));
        const auto slider = fixture.dock.amountSlider.getBounds();
        EXPECT_TRUE (zelk::test::hasInk (image, { slider.getRight() + 8, slider.getY(), 90, slider.getHeight() })) << "the amount";
        EXPECT_TRUE (zelk::test::hasInk (image, fixture.dock.bottomLineBounds())) << "the hint";

        Dock reset (600, 176, { "MIXER" }, false);
        reset.dock.resultText = "RESET  |  MIXER  |  UNDO TAKES IT BACK";
        const auto resetImage = zelk::test::render (reset.dock);
        zelk::test::writeSnapshot (resetImage, "reset_panel_" + skinName);
        lookOfTicks (resetImage, reset.dock, { "MIXER" });
        EXPECT_FALSE (reset.dock.amountSlider.isVisible());
        // The rectangle is borrowed from the RANDOM dock of the same size: where that one draws
        // its readout, this one must leave the ground bare.
        EXPECT_FALSE (zelk::test::hasInk (resetImage, { slider.getRight() + 8, slider.getY(), 90, slider.getHeight() })) << "no amount";
        EXPECT_TRUE (zelk::test::hasInk (resetImage, reset.dock.bottomLineBounds())) << "the result";
    }
}
} // namespace
