/*
 * Shows an undo history as a list of steps and walks it by the distance between the clicked row
 * and the current one. refresh() copies the names out of the history, and the row count, row texts
 * and drawing work from those copies, so they agree with each other between polls. A click steps
 * the history first and reloads the copies afterwards. The time beside a step is read from a
 * millisecond stamp carried inside the step's own name.
 */
#include "ui/views/HistoryPanel.h"

#include "processor/UndoNames.h"
#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/Skins.h"

namespace zelk::tornavel::ui
{
namespace
{
constexpr int kListRowHeight = 24;
constexpr int kPollMs = 200;

// Where the parts sit, from the panel's size.
juce::Rectangle<int> listArea (int w, int h) { return { 12, 40, std::max (w - 24, 0), std::max (h - 84, 0) }; }
// The list ends 44 px above the bottom edge, 8 px above this button. The hint stops at w - 104 and
// the button starts at w - 92, which keeps 12 px between them.
juce::Rectangle<int> closeArea (int w, int h) { return { w - 92, h - 36, 76, 24 }; }
juce::Rectangle<int> hintArea (int w, int h) { return { 16, h - 36, w - 120, 24 }; }

} // namespace

juce::String undoStepTime (const juce::String& transactionName)
{
    const int separator = transactionName.indexOfChar (kUndoStampSeparator);
    if (separator < 0)
        return {};

    // Digits up to the first non-digit, as a 64-bit count of milliseconds.
    juce::int64 millis = 0;
    for (auto p = transactionName.getCharPointer() + (separator + 1); juce::CharacterFunctions::isDigit (*p); ++p)
    {
        // Below this limit, millis * 10 + 9 still fits in 64 bits. Digits beyond that point are
        // ignored.
        if (millis > (std::numeric_limits<juce::int64>::max() - 9) / 10)
            break;
        millis = millis * 10 + (*p - '0');
    }
    // A stamp of zero, or one without digits, counts as no time.
    return millis > 0 ? juce::Time (millis).formatted ("%H:%M:%S") : juce::String();
}

HistoryPanel::HistoryPanel (std::unique_ptr<UndoHistory> historyToShow) : history (std::move (historyToShow))
{
    jassert (history != nullptr);

    list.setModel (this);
    list.setRowHeight (kListRowHeight);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (list);

    closeButton.setTooltip ("Close HISTORY (ESC)");
    closeButton.onClick = [this] {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    setWantsKeyboardFocus (true);

    // Fills the list at once instead of after the first timer tick.
    refresh();
    startTimer (kPollMs);
}

HistoryPanel::~HistoryPanel()
{
    // The list must not call back into a half-destroyed model.
    list.setModel (nullptr);
}

void HistoryPanel::refresh()
{
    const auto newUndo = history->undoNames();
    const auto newRedo = history->redoNames();
    // An unchanged history leaves the list alone, so a poll does not pull it back to NOW after the
    // user has scrolled away.
    if (newUndo == undoNames && newRedo == redoNames)
        return;

    undoNames = newUndo;
    redoNames = newRedo;
    list.updateContent();
    list.scrollToEnsureRowIsOnscreen (currentRow());
    list.repaint();
}

// Rows run from the furthest redo down to the opened state. With 2 redo and 3 undo names, rows 0
// and 1 are redos, row 2 is NOW with undoNames[0], rows 3 and 4 show undoNames[1] and
// undoNames[2], and row 5 is OPENED.
HistoryPanel::RowText HistoryPanel::rowText (int row) const
{
    const int redoCount = redoNames.size(), undoCount = undoNames.size();
    RowText text;
    juce::String stepName;
    bool opened = false;

    if (row < redoCount)
    {
        text.redo = true;
        // Read backwards, because the next redo comes first in redoNames and belongs directly
        // above NOW.
        stepName = redoNames[redoCount - 1 - row];
    }
    else if (row == redoCount)
    {
        text.current = true;
        // With nothing to undo, the current state is the opened one, and this is then also the
        // last row.
        opened = undoCount == 0;
        stepName = opened ? juce::String() : undoNames[0];
    }
    else if (row < redoCount + undoCount)
        stepName = undoNames[row - redoCount];
    else
        opened = true;

    const auto label = opened ? juce::String ("OPENED") : undoStepLabel (stepName).toUpperCase();
    text.name = text.current ? "NOW   " + label : label;
    text.time = opened ? juce::String() : undoStepTime (stepName);
    return text;
}

int HistoryPanel::getNumRows()
{
    // The undo names include the current step, so the one extra row is the opened state.
    return undoNames.size() + redoNames.size() + 1;
}

void HistoryPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    const auto& palette = currentPalette();
    const int w = std::max (width - 4, 0), h = std::max (height - 2, 0);
    const auto text = rowText (row);

    if (text.current)
    {
        g.setColour (palette[Palette::cool].withAlpha ((juce::uint8) (palette.useDisplayTypeface ? 0x29 : 0x38)));
        g.fillRoundedRectangle (juce::Rectangle<int> (2, 1, w, h).toFloat(), 3.0f);
        g.setColour (palette[Palette::cool]);
        g.fillRect (juce::Rectangle<int> (2, 5, 2, h - 8));
    }

    g.setFont (letteringFont());
    const auto faded = fadedLabelColour();
    const auto nameColour = text.current ? palette[Palette::ink]
                            : text.redo  ? faded
                                         : palette[Palette::ink].withAlpha ((juce::uint8) 0xcc);
    g.setColour (nameColour);
    // The name ends at w - 72 and the time at w - 6, so 66 px stay free for the time. A longer
    // name is cut with an ellipsis.
    g.drawText (text.name, 12, 1, std::max (std::max (w - 20, 0) - 64, 0), h,
                juce::Justification::centredLeft, true);

    g.setColour (text.redo ? faded : dimLabelColour());
    g.drawText (text.time, 10, 1, std::max (w - 16, 0), h, juce::Justification::centredRight, false);
}

void HistoryPanel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    const int redoCount = redoNames.size();
    juce::String message;

    if (row < redoCount)
    {
        // A step that cannot be taken (a host load that settled first ended the history) ends
        // the walk, and only the steps taken are reported.
        int steps = 0;
        // With 2 redos, row 0 takes two steps and row 1 takes one. redoNames is not reloaded until
        // refresh(), so the count stays fixed during the walk.
        while (steps < redoCount - row && history->redo())
            ++steps;
        if (steps > 0)
            message = "REDO  |  FORWARD " + juce::String (steps) + (steps == 1 ? " STEP" : " STEPS");
    }
    else
    {
        int steps = 0;
        // NOW asks for zero steps and so sends no message; the bottom row asks for as many steps
        // as there are undo names.
        while (steps < row - redoCount && history->undo())
            ++steps;
        if (steps > 0)
            message = "UNDO  |  BACK " + juce::String (steps) + (steps == 1 ? " STEP" : " STEPS");
    }

    // Reloaded before the message goes out, so onStatus finds the panel at its new state.
    refresh();
    if (message.isNotEmpty() && onStatus)
        onStatus (message);
}

juce::Rectangle<int> HistoryPanel::hintBounds() const
{
    return hintArea (getWidth(), getHeight());
}

void HistoryPanel::paint (juce::Graphics& g)
{
    const auto& palette = currentPalette();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (palette[Palette::background].withAlpha ((juce::uint8) 0xf5));
    g.fillRoundedRectangle (bounds, 3.0f);
    drawPanel (g, bounds, "HISTORY", true);

    g.setFont (letteringFont());
    g.setColour (dimLabelColour());
    g.drawText ("CLICK A STEP TO GO THERE", hintBounds(), juce::Justification::centredLeft, true);
}

bool HistoryPanel::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown()
        && ! mods.isAltDown())
    {
        if (onClose)
            onClose();
        // Plain Escape is consumed even when no onClose is set; with Shift, Ctrl or Alt held it is
        // passed on.
        return true;
    }
    return false;
}

void HistoryPanel::resized()
{
    list.setBounds (listArea (getWidth(), getHeight()));
    closeButton.setBounds (closeArea (getWidth(), getHeight()));
    // The first fill scrolled a list that had no height yet; with its size, NOW comes into view.
    list.scrollToEnsureRowIsOnscreen (currentRow());
}
} // namespace zelk::tornavel::ui
