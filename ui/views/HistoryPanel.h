#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The HISTORY panel: every step of the processor's undo history, the steps that can be redone
// above, the current state marked NOW, the older steps below and the state the editor was
// opened on at the bottom. A click on a row undoes or redoes as many steps as it takes to get
// there. It polls the history every 200 ms, so steps made anywhere show up while it is open.
// Message thread only.
namespace zelk::tornavel::ui
{
// The history the panel shows and walks. The editor's answers come from the processor, whose
// undo and redo settle a host's state load that still waits before they step.
class UndoHistory
{
public:
    virtual ~UndoHistory() = default;
    virtual juce::StringArray undoNames() const = 0; // newest first
    virtual juce::StringArray redoNames() const = 0; // next redo first
    // One step back or forward; false when there was none to take.
    virtual bool undo() = 0;
    virtual bool redo() = 0;
};

class HistoryPanel : public juce::Component,
                     public juce::ListBoxModel,
                     private juce::Timer
{
public:
    explicit HistoryPanel (std::unique_ptr<UndoHistory> history);
    ~HistoryPanel() override;

    std::function<void()> onClose;                      // the close key and Escape
    std::function<void (const juce::String&)> onStatus; // the message after a row click
    juce::ListBox list;

    // Reloads the two name lists when the history changed.
    void refresh();

    // What a row shows: its label (with "NOW   " on the current row), its time ("%H:%M:%S",
    // empty when the step has none) and whether it is the current or a redo row.
    struct RowText
    {
        juce::String name;
        juce::String time;
        bool current = false;
        bool redo = false;
    };
    RowText rowText (int row) const;
    int currentRow() const { return redoNames.size(); }
    // Where the hint "CLICK A STEP TO GO THERE" is drawn.
    juce::Rectangle<int> hintBounds() const;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    juce::TextButton closeButton { "CLOSE" };
    juce::StringArray undoNames; // newest first
    juce::StringArray redoNames; // next redo first

private:
    void timerCallback() override { refresh(); }

    std::unique_ptr<UndoHistory> history;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryPanel)
};

// The time of a stamped undo name as local "%H:%M:%S"; empty when it carries none.
juce::String undoStepTime (const juce::String& transactionName);
} // namespace zelk::tornavel::ui
