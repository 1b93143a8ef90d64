// The HISTORY panel: its geometry, the rows it lists for an undo manager, and walking to a
// clicked step.
#include "processor/UndoNames.h"
#include "support/ViewHarness.h"
#include "ui/views/HistoryPanel.h"
#include "ui/widgets/LookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using zelk::tornavel::ui::HistoryPanel;

// One step of a counter, so the tests can see where undo and redo left it.
struct Count : public juce::UndoableAction
{
    explicit Count (int& v) : value (v) {}
    bool perform() override { ++value; return true; }
    bool undo() override { --value; return true; }
    int& value;
};

// A bare undo manager's history, as the panel walks it.
struct ManagerHistory final : public zelk::tornavel::ui::UndoHistory
{
    explicit ManagerHistory (juce::UndoManager& m) : manager (m) {}
    juce::StringArray undoNames() const override { return manager.getUndoDescriptions(); }
    juce::StringArray redoNames() const override { return manager.getRedoDescriptions(); }
    bool undo() override { return manager.undo(); }
    bool redo() override { return manager.redo(); }
    juce::UndoManager& manager;
};

struct History
{
    History()
    {
        panel.setSize (320, 400);
        panel.onStatus = [this] (const juce::String& text) { statuses.add (text); };
    }

    // Makes a step under a stamped name.
    void step (const juce::String& description)
    {
        manager.beginNewTransaction (zelk::tornavel::stampUndoName (description));
        manager.perform (new Count (value));
    }

    // A click on the row as the list shows it (scrolled into view first).
    void click (int row)
    {
        auto& list = panel.list;
        list.scrollToEnsureRowIsOnscreen (row);
        const auto at = list.getRowPosition (row, true).getCentre();
        auto* rowComponent = list.getComponentAt (at);
        ASSERT_NE (rowComponent, nullptr) << row;
        ASSERT_NE (rowComponent, &list) << row;
        zelk::test::Mouse (*rowComponent).click (rowComponent->getLocalPoint (&list, at).toFloat());
    }

    int value = 0;
    juce::UndoManager manager { 30000, 50 };
    HistoryPanel panel { std::make_unique<ManagerHistory> (manager) };
    juce::StringArray statuses;
};

TEST (HistoryPanel, PlacedAt320By400)
{
    History history;
    EXPECT_EQ (history.panel.list.getBounds(), juce::Rectangle<int> (12, 40, 296, 316));
    EXPECT_EQ (history.panel.closeButton.getBounds(), juce::Rectangle<int> (228, 364, 76, 24));
    EXPECT_EQ (history.panel.hintBounds(), juce::Rectangle<int> (16, 364, 200, 24));
    EXPECT_EQ (history.panel.closeButton.getButtonText(), "CLOSE");
    EXPECT_EQ (history.panel.closeButton.getTooltip(), "Close HISTORY (ESC)");
    EXPECT_EQ (zelk::tornavel::ui::keyStyleOf (history.panel.closeButton), zelk::tornavel::ui::KeyStyle::pill);
    EXPECT_EQ (history.panel.list.getRowHeight(), 24);
    EXPECT_TRUE (history.panel.getWantsKeyboardFocus());
}

TEST (HistoryPanel, WithNoStepsListsOnlyTheOpenedState)
{
    History history;
    ASSERT_EQ (history.panel.getNumRows(), 1);
    const auto row = history.panel.rowText (0);
    EXPECT_EQ (row.name, "NOW   OPENED");
    EXPECT_TRUE (row.time.isEmpty());
    EXPECT_TRUE (row.current);
    EXPECT_FALSE (row.redo);
}

TEST (HistoryPanel, ThreeUndoAndTwoRedoSteps)
{
    History history;
    const auto before = juce::Time::currentTimeMillis();
    for (auto name : { "one", "two", "three", "four", "five" })
        history.step (juce::String ("step ") + name);
    history.manager.undo();
    history.manager.undo();
    history.panel.refresh();

    auto& panel = history.panel;
    ASSERT_EQ (panel.getNumRows(), 6);
    EXPECT_EQ (panel.currentRow(), 2);

    struct Expected { const char* name; bool current; bool redo; };
    const Expected rows[] = { { "STEP FIVE", false, true },     { "STEP FOUR", false, true },
                              { "NOW   STEP THREE", true, false }, { "STEP TWO", false, false },
                              { "STEP ONE", false, false },     { "OPENED", false, false } };
    for (int i = 0; i < 6; ++i)
    {
        const auto row = panel.rowText (i);
        EXPECT_EQ (row.name, rows[i].name) << i;
        EXPECT_EQ (row.current, rows[i].current) << i;
        EXPECT_EQ (row.redo, rows[i].redo) << i;
        if (i < 5)
        {
            // Local time of the step; the steps were made within this test.
            EXPECT_TRUE (row.time == juce::Time (before).formatted ("%H:%M:%S")
                         || row.time == juce::Time::getCurrentTime().formatted ("%H:%M:%S"))
                << row.time;
            EXPECT_EQ (row.time.length(), 8);
        }
        else
            EXPECT_TRUE (row.time.isEmpty());
    }
}

TEST (HistoryPanel, ClickingARowWalksThere)
{
    History history;
    for (int i = 0; i < 5; ++i)
        history.step ("step " + juce::String (i + 1));
    history.manager.undo();
    history.manager.undo();
    history.panel.refresh();
    ASSERT_EQ (history.value, 3);

    history.click (2); // NOW: nothing happens, nothing is said
    EXPECT_EQ (history.value, 3);
    EXPECT_TRUE (history.statuses.isEmpty());

    history.click (0);
    EXPECT_EQ (history.value, 5);
    EXPECT_EQ (history.statuses.joinIntoString ("/"), "REDO  |  FORWARD 2 STEPS");
    EXPECT_EQ (history.panel.currentRow(), 0);
    EXPECT_EQ (history.panel.rowText (0).name, "NOW   STEP 5");

    history.click (1); // just below NOW
    EXPECT_EQ (history.value, 4);
    EXPECT_EQ (history.statuses[1], "UNDO  |  BACK 1 STEP");

    history.click (0); // the one redo row
    EXPECT_EQ (history.value, 5);
    EXPECT_EQ (history.statuses[2], "REDO  |  FORWARD 1 STEP");

    history.click (history.panel.getNumRows() - 1); // OPENED undoes every step
    EXPECT_EQ (history.value, 0);
    EXPECT_EQ (history.statuses[3], "UNDO  |  BACK 5 STEPS");
    EXPECT_EQ (history.panel.currentRow(), 5);
    EXPECT_EQ (history.panel.rowText (5).name, "NOW   OPENED");
}

TEST (HistoryPanel, NamesWithoutAStampOrADescription)
{
    History history;
    struct Case { juce::String stepName; juce::String shown; bool hasTime; };
    const Case cases[] = {
        { "plain words", "PLAIN WORDS", false },
        { zelk::tornavel::stampUndoName ({}), "CHANGE", true },
        { "x" + juce::String::charToString (0x1f) + "12ab", "X", true },  // reading stops at a non-digit
        { "y" + juce::String::charToString (0x1f) + "abc", "Y", false },  // no digits: no time
        { "z" + juce::String::charToString (0x1f) + "0", "Z", false },    // a time of 0 is none
    };
    for (const auto& c : cases)
    {
        history.manager.beginNewTransaction (c.stepName);
        history.manager.perform (new Count (history.value));
    }
    history.panel.refresh();
    const int newest = history.panel.currentRow();
    for (int i = 0; i < 5; ++i)
    {
        const auto& c = cases[4 - i];
        auto row = history.panel.rowText (newest + i);
        EXPECT_EQ (row.name, (i == 0 ? "NOW   " : "") + c.shown) << i;
        EXPECT_EQ (row.time.isNotEmpty(), c.hasTime) << i << " " << row.time;
    }
    EXPECT_EQ (zelk::tornavel::ui::undoStepTime ("x" + juce::String::charToString (0x1f) + "99999999999999999999999"),
               zelk::tornavel::ui::undoStepTime ("x" + juce::String::charToString (0x1f) + "9999999999999999999"));
}

TEST (HistoryPanel, NewStepsShowAndTheListKeepsNowInView)
{
    History history;
    history.panel.setSize (320, 160); // a list of 76 units: three rows in view
    for (int i = 0; i < 20; ++i)
        history.step ("step " + juce::String (i + 1));
    history.panel.refresh();

    auto nowInView = [&] {
        auto* viewport = history.panel.list.getViewport();
        const int top = viewport->getViewPositionY();
        const int rowTop = history.panel.currentRow() * 24;
        return rowTop >= top && rowTop + 24 <= top + viewport->getViewHeight();
    };
    EXPECT_EQ (history.panel.getNumRows(), 21);
    EXPECT_TRUE (nowInView());

    for (int i = 0; i < 15; ++i)
        history.manager.undo();
    history.panel.refresh();
    EXPECT_EQ (history.panel.currentRow(), 15);
    EXPECT_TRUE (nowInView());

    history.click (0);
    EXPECT_EQ (history.panel.currentRow(), 0);
    EXPECT_TRUE (nowInView());
    EXPECT_EQ (history.panel.list.getViewport()->getViewPositionY(), 0);
}

TEST (HistoryPanel, EscapeAndTheCloseKeyClose)
{
    History history;
    int closes = 0;
    EXPECT_TRUE (history.panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))); // no callback: still consumed
    history.panel.onClose = [&] { ++closes; };
    EXPECT_TRUE (history.panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (history.panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (history.panel.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (closes, 1);
    zelk::test::Mouse (history.panel.closeButton).click ({ 30.0f, 10.0f });
    EXPECT_EQ (closes, 2);
}

TEST (HistoryPanel, OpensWithNowInViewWhateverTheHistorysLength)
{
    // The panel is made on the history as it stands and only then given its size, as the
    // editor opens it: NOW must be in view from the first paint.
    struct Case
    {
        int steps, undone;
    };
    for (const auto& c : { Case { 3, 0 }, Case { 13, 0 }, Case { 40, 0 }, Case { 40, 12 }, Case { 40, 39 } })
    {
        SCOPED_TRACE (juce::String (c.steps) + " steps, " + juce::String (c.undone) + " undone");
        int value = 0;
        juce::UndoManager manager { 30000, 50 };
        for (int i = 0; i < c.steps; ++i)
        {
            manager.beginNewTransaction (zelk::tornavel::stampUndoName ("STEP " + juce::String (i + 1)));
            manager.perform (new Count (value));
        }
        for (int i = 0; i < c.undone; ++i)
            manager.undo();

        HistoryPanel panel (std::make_unique<ManagerHistory> (manager));
        panel.setSize (320, 400);
        ASSERT_EQ (panel.currentRow(), c.undone);
        const auto now = panel.list.getRowPosition (panel.currentRow(), true);
        EXPECT_TRUE (panel.list.getLocalBounds().contains (now)) << now.toString();
    }
}

TEST (HistoryPanel, SnapshotsShowTheRowsWhereTheListPutsThem)
{
    // Both skins, written to build/snapshots/ to be looked at. Five steps, two undone: the two
    // redo rows at the top, NOW third with its cool band and bar, the hint and CLOSE below.
    for (int skin : { 0, 1 })
    {
        zelk::test::SkinScope scope (skin);
        zelk::tornavel::LookAndFeel look;
        look.installAsDefault();
        History history;
        history.step ("EDGE  1.20 kHz > 2.40 kHz");
        history.step ("PRESET  Glass Cathedral");
        history.step ("");
        history.step ("STEPS  EDGE");
        history.step (juce::CharPointer_UTF8 ("VAIV\xc3\x89N  THE FERRY"));
        history.manager.undo();
        history.manager.undo();
        history.panel.refresh();
        const auto image = zelk::test::render (history.panel);
        zelk::test::writeSnapshot (image, juce::String ("history_panel_") + (skin == 0 ? "zelk" : "noche"));

        const auto& palette = zelk::tornavel::currentPalette();
        const auto cool = palette[zelk::tornavel::Palette::cool];
        // NOW is row 2: its bar of 2 x (h - 8) at (2, 5) in the row, the list at (12, 40).
        const int nowTop = 40 + 2 * 24;
        for (int y = nowTop + 6; y < nowTop + 18; ++y)
            EXPECT_EQ (image.getPixelAt (12 + 2, y).withAlpha ((juce::uint8) 255), cool) << y;
        // The other rows carry no band: the bar's place in row 0 and row 4 is the panel's fill.
        for (int row : { 0, 4 })
            EXPECT_NE (image.getPixelAt (12 + 2, 40 + row * 24 + 10).withAlpha ((juce::uint8) 255), cool) << row;
        // Every row holds its text, the list below the last row (OPENED, row 5) holds none.
        for (int row = 0; row < 6; ++row)
            EXPECT_TRUE (zelk::test::hasInk (image, { 24, 40 + row * 24 + 4, 150, 16 })) << row;
        EXPECT_FALSE (zelk::test::hasInk (image, { 24, 40 + 6 * 24 + 4, 250, 60 }));
        EXPECT_TRUE (zelk::test::hasInk (image, { 16, 364, 200, 24 })) << "the hint";
        EXPECT_TRUE (zelk::test::hasInk (image, { 228, 364, 76, 24 })) << "CLOSE";
    }
}
} // namespace
