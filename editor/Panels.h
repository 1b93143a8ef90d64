// The panels the window opens over its design surface: the RANDOM dock, the RESET panel, the pad
// panel and HISTORY. Owns them while they are open, and opens, closes and places them: made by
// their keys, closed by the key, their own CLOSE or Escape, placed by the layout. It calls the
// processor through the interfaces its Sources name (roll, reset, undo, the pad engine), the
// status line and the relayout it is handed, and lights the keys it is handed. Message thread
// only.
#pragma once

#include "processor/EditHistory.h"
#include "processor/SoundActions.h"
#include "processor/ViewServices.h"
#include "processor/WindowFeed.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace zelk::pad
{
class Panel;
}

namespace zelk::tornavel::ui
{
class RandomDock;
class HistoryPanel;
} // namespace zelk::tornavel::ui

namespace zelk::tornavel::editor
{
// The panels in the order Escape closes them. The RANDOM dock, the RESET panel and the pad panel
// share the lower half: one of them at a time.
enum class PanelKind
{
    randomDock,
    resetPanel,
    padPanel,
    history
};

class Panels
{
public:
    // The keys that open each panel; they show which is open.
    struct Keys
    {
        juce::Button& randomDock;
        juce::Button& resetPanel;
        juce::Button& padPanel;
        juce::Button& history;
    };
    // What a panel asks of the window around it.
    struct Window
    {
        juce::Component& surface;    // the panels' parent
        juce::Component& shoreStrip; // repainted when a reset empties the shores
        std::function<void (const juce::String&)> report;
        std::function<void()> relayout; // places every child (and so the open panels)
    };

    // What the panels ask of the processor, one interface a role.
    struct Sources
    {
        ViewServices& views;   // the parameters and the MIDI links
        WindowFeed& feed;      // the pad engine
        SoundActions& sounds;  // RANDOM, ORIGINAL and RESET
        EditHistory& history;  // HISTORY's steps
    };

    Panels (Sources, Keys, Window);
    ~Panels();

    // Where the docks keep their ticks and amount between openings; null keeps nothing.
    void keepSettingsIn (juce::PropertiesFile* file) { settings = file; }

    // Opens the panel (closing those that share its place) or closes it; its key shows which.
    void toggle (PanelKind kind);
    // The panel while it is open, else null.
    juce::Component* open (PanelKind kind) const;
    // Closes the first open panel in Escape's order; false when none was open.
    bool closeFirstOpen();
    // Closes every panel without keeping the docks' state (the window is going).
    void dropAll();
    // Gives each open panel its place, stacked in order.
    void placeOpen();
    // The pad panel, if open, again in the colours of the current skin.
    void repaintInSkin();

    // The RANDOM dock's ORIGINAL key follows loads and undos made elsewhere.
    void followRollSnapshot();
    // A MIDI RANDOM the processor handed over with its ticket: the dock opens when needed and
    // rolls under that ticket.
    void rollFromMidi (juce::uint32 ticket);

    zelk::tornavel::ui::RandomDock* randomDock() const { return dock.get(); }
    zelk::tornavel::ui::RandomDock* resetPanel() const { return resetDock.get(); }
    zelk::tornavel::ui::HistoryPanel* historyPanel() const { return historyList.get(); }
    zelk::pad::Panel* padPanel() const { return pad.get(); }

private:
    juce::Button& keyOf (PanelKind kind);
    void make (PanelKind kind);
    void makeRandomDock();
    void makeResetPanel();
    void makeHistoryPanel();
    void makePadPanel();
    void drop (PanelKind kind);
    // Closes the panel after the current event: the request comes from inside it.
    void closeLater (PanelKind kind);
    void rollFromDock (const juce::StringArray& names, float amount);
    // While the dock rolls for a MIDI RANDOM: the processor's ticket for it.
    std::optional<juce::uint32> midiRollTicket;
    void swapOriginal();
    void resetFromPanel (const juce::StringArray& names);

    ViewServices& views;
    WindowFeed& feed;
    SoundActions& sounds;
    EditHistory& history;
    Keys keys;
    Window window;
    juce::PropertiesFile* settings = nullptr;
    std::unique_ptr<zelk::tornavel::ui::RandomDock> dock, resetDock;
    std::unique_ptr<zelk::tornavel::ui::HistoryPanel> historyList;
    std::unique_ptr<zelk::pad::Panel> pad;
};
} // namespace zelk::tornavel::editor
