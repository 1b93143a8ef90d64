// The panels the window opens over its surface (the RANDOM dock, the RESET and HISTORY panels and
// the pad panel) as one mechanism: made by their keys, closed by the key, their own CLOSE or
// Escape, placed by the layout. Here too the making of each panel and the actions behind the
// docks' keys. Message thread only.
#include "editor/Panels.h"

#include "editor/ControlCatalogue.h"
#include "editor/EditorLayout.h"
#include "editor/PadStyle.h"
#include "ui/views/HistoryPanel.h"
#include "ui/views/PadPanel.h"
#include "ui/views/RandomDock.h"
#include "ui/widgets/MidiLearnMenus.h"

#include <utility>

namespace
{
using zelk::tornavel::ui::RandomDock;

// One chip a module, in the table's order.
const juce::StringArray sectionChips = zelk::tornavel::moduleNames();

// The help table spells the accented letter of VAIVÉN as UTF-8 bytes, which juce::String's plain
// char constructor does not decode: it expects ASCII.
juce::String utf8Text (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// Looks the chip up by its exact name and falls back to the name itself, so a module without an
// entry here still gets a help text.
juce::String chipHelp (const juce::String& name)
{
    static const std::pair<const char*, const char*> help[] = {
        { "WHEEL", "WHEEL: RATE, DIRECTION, SWING, GLIDE, EDGE, RANGE, BITE, SHARP, STONE (RESET also lets go of FRENO)" },
        { "STEPS", "STEPS: the 16 steps of EDGE, BITE, SHAPE and STRIKES, and each lane's LENGTH" },
        { "FOLLOW", "FOLLOW: its light, AMOUNT, ATTACK, RELEASE" },
        { "FINE", "FINE STONE: its light, OFFSET, MODE, LAG, SPREAD" },
        { "VOICE", "VOICE: its light, KIND, MOUTH, THROAT" },
        { "PEDAL", "PEDAL: its light, CHANCE, JITTER, SHIFT, RESTART" },
        { "SPARKS", "SPARKS: its light, SPIN, SPARKS, CRUSH" },
        { "STRIKE", "STRIKE: its light, CHOP, LENGTH, KICK, SHAPE" },
        { "MIXER", "MIXER: COARSE, FINE, KEEP, PRESS, LOW / HIGH CUT, WIDTH, MATCH (RESET also puts back MIX, DRY and OUT)" },
        { "LFO", "LFO: the three LFOs: their lights, WAVE, RATE, TARGET, DEPTH" },
        { "VAIVEN", "VAIVEN: new shores from the factory presets and a route (wilder: the tide too); VAIV\xc3\x89N turns on" },
        { "SHORES", "SHORES: VAIV\xc3\x89N's shores B .. H, emptied (A is always the knobs)" },
    };
    for (const auto& [chip, text] : help)
        if (name == chip)
            return utf8Text (text);
    return name;
}

// `last` is the one chip that is no module: VAIVEN in the RANDOM dock, SHORES in the RESET panel.
// The quick choices name chips by these same strings.
std::vector<RandomDock::Chip> chipsWith (const juce::String& last)
{
    std::vector<RandomDock::Chip> chips;
    for (const auto& name : sectionChips)
        chips.push_back ({ name, chipHelp (name) });
    chips.push_back ({ last, chipHelp (last) });
    return chips;
}

// A dock's words: its title, its action and close keys with their help, its hint, and whether
// it shows the amount.
RandomDock::Words dockWords (const char* title, const char* action, const char* close, const char* actionTip,
                             const char* closeTip, const char* hint, bool showAmount)
{
    RandomDock::Words words;
    words.title = title;
    words.actionText = action;
    words.closeText = close;
    words.actionTip = actionTip;
    words.closeTip = closeTip;
    words.hint = hint;
    words.showAmount = showAmount;
    return words;
}

RandomDock::Words makeRandomWords()
{
    return dockWords ("RANDOM", "ROLL", "CLOSE", "ROLL (RETURN): roll again. Every roll is one undo step",
                      "Close RANDOM (ESC; the RANDOM key opens it again)", "TICK WHAT CHANGES, THEN ROLL", true);
}

RandomDock::Words makeResetWords()
{
    return dockWords ("RESET", "RESET", "CANCEL", "RESET (RETURN): what is ticked goes back to the start, as one undo step",
                      "CANCEL (ESC): nothing changes. The RESET key opens it again", "EVERYTHING ELSE STAYS. UNDO TAKES IT BACK.",
                      false);
}

juce::StringArray allOf (const juce::String& last)
{
    auto names = sectionChips;
    names.add (last);
    return names;
}

// Works on a copy, so the shared list stays whole. A name that is not in the list is skipped
// without notice: a misspelt one leaves its chip in the choice.
juce::StringArray allBut (std::initializer_list<const char*> left)
{
    auto names = sectionChips;
    for (const auto* name : left)
        names.removeString (name);
    return names;
}
} // namespace

//==============================================================================
namespace zelk::tornavel::editor
{
namespace
{

// The order Escape closes them in; the first three share the lower half.
constexpr PanelKind kPanels[] = { PanelKind::randomDock, PanelKind::resetPanel, PanelKind::padPanel, PanelKind::history };
// Placed in this order, each in front of those before it.
constexpr PanelKind kStackingOrder[] = { PanelKind::randomDock, PanelKind::resetPanel, PanelKind::history, PanelKind::padPanel };

bool sharesTheLowerHalf (PanelKind kind) { return kind != PanelKind::history; }
// HISTORY leaves the keys with the control that had them; the others take them (ESC, RETURN).
bool takesTheKeys (PanelKind kind) { return kind != PanelKind::history; }

// The cast relies on `panel` being the one open() gives for `kind`. A dock's bounds depend on its
// chip count, so the dock must exist before it can be placed.
juce::Rectangle<int> panelBounds (PanelKind kind, const juce::Component& panel)
{
    switch (kind)
    {
        case PanelKind::randomDock:
        case PanelKind::resetPanel:
            return dockBounds ((int) static_cast<const RandomDock&> (panel).chipButtons.size());
        case PanelKind::padPanel: return padPanelBounds();
        case PanelKind::history: return historyPanelBounds();
    }
    return {};
}
} // namespace

Panels::Panels (Sources s, Keys k, Window w)
    : views (s.views), feed (s.feed), sounds (s.sounds), history (s.history), keys (k), window (std::move (w))
{
}

// Defined here, where the panel classes are complete: the header only declares them, and
// unique_ptr needs the whole class to delete it.
Panels::~Panels() { dropAll(); }

void Panels::dropAll()
{
    pad.reset();
    historyList.reset();
    resetDock.reset();
    dock.reset();
}

// A panel is open exactly while its pointer is set, and that decides which way this goes. Every
// way of closing except dropAll comes through here, which keeps the keys' lights in step.
void Panels::toggle (PanelKind kind)
{
    if (open (kind) != nullptr)
    {
        drop (kind);
        keyOf (kind).setToggleState (false, juce::dontSendNotification);
        return;
    }

    // The nested call finds its panel open, so it takes the closing branch and goes no deeper.
    // With RANDOM open, toggling the pad panel first drops the dock, saving its state, and then
    // makes the pad; HISTORY is left as it is.
    if (sharesTheLowerHalf (kind))
        for (auto other : kPanels)
            if (other != kind && sharesTheLowerHalf (other) && open (other) != nullptr)
                toggle (other);

    // open() gives null until make has run, so the dereference below depends on this order. The
    // panel must then join the surface before it can be showing and take the focus.
    make (kind);
    auto& panel = *open (kind);
    window.surface.addAndMakeVisible (panel);
    keyOf (kind).setToggleState (true, juce::dontSendNotification);
    window.relayout();
    if (takesTheKeys (kind) && panel.isShowing())
        panel.grabKeyboardFocus();
}

juce::Component* Panels::open (PanelKind kind) const
{
    switch (kind)
    {
        case PanelKind::randomDock: return dock.get();
        case PanelKind::resetPanel: return resetDock.get();
        case PanelKind::padPanel: return pad.get();
        case PanelKind::history: return historyList.get();
    }
    return nullptr;
}

juce::Button& Panels::keyOf (PanelKind kind)
{
    switch (kind)
    {
        case PanelKind::randomDock: return keys.randomDock;
        case PanelKind::resetPanel: return keys.resetPanel;
        case PanelKind::padPanel: return keys.padPanel;
        case PanelKind::history: return keys.history;
    }
    return keys.randomDock;
}

void Panels::make (PanelKind kind)
{
    switch (kind)
    {
        case PanelKind::randomDock: makeRandomDock(); return;
        case PanelKind::resetPanel: makeResetPanel(); return;
        case PanelKind::padPanel: makePadPanel(); return;
        case PanelKind::history: makeHistoryPanel(); return;
    }
}

// Expects the panel to be open: a dock's state is read from the live dock, so it is saved before
// the pointer is reset. The setting names must match those the makers read back.
void Panels::drop (PanelKind kind)
{
    // The docks keep their ticks and amount for the next time they open.
    auto keep = [this] (const char* key, const RandomDock& kept) {
        if (settings == nullptr)
            return;
        settings->setValue (key, kept.getState());
        settings->saveIfNeeded();
    };
    switch (kind)
    {
        case PanelKind::randomDock:
            keep ("random", *dock);
            dock.reset();
            return;
        case PanelKind::resetPanel:
            keep ("reset", *resetDock);
            resetDock.reset();
            return;
        case PanelKind::padPanel: pad.reset(); return;
        case PanelKind::history: historyList.reset(); return;
    }
}

void Panels::closeLater (PanelKind kind)
{
    // The surface goes with the window, and these panels with it.
    juce::Component::SafePointer<juce::Component> surface (&window.surface);
    // Both tests run when the message arrives, the surface first, since open() reads through
    // `this`. The second matters because toggle works both ways: if the panel was closed in
    // between, by its key for example, toggling would open it again.
    juce::MessageManager::callAsync ([this, surface, kind] {
        if (surface != nullptr && open (kind) != nullptr)
            toggle (kind);
    });
}

// Bringing each panel to the front in turn leaves the last on top, so the pad panel lies over
// HISTORY when both are open. toFront gets false so that placing them does not move the keyboard
// focus.
void Panels::placeOpen()
{
    for (auto kind : kStackingOrder)
        if (auto* panel = open (kind))
        {
            panel->setBounds (panelBounds (kind, *panel));
            panel->toFront (false);
        }
}

// One panel a call: with the RANDOM dock and HISTORY open, the first call closes the dock, the
// second HISTORY, and the third returns false.
bool Panels::closeFirstOpen()
{
    for (auto kind : kPanels)
        if (open (kind) != nullptr)
        {
            toggle (kind);
            return true;
        }
    return false;
}

// The new palette must be current already, since the second toggle builds the style. Nothing else
// closes on the way: while the pad panel is open, no other lower-half panel is.
void Panels::repaintInSkin()
{
    if (pad == nullptr)
        return;
    toggle (PanelKind::padPanel); // reopened, so that its colours follow the new palette
    toggle (PanelKind::padPanel);
}

void Panels::followRollSnapshot()
{
    if (dock != nullptr)
        dock->setOriginalButton (sounds.offersOriginal(), sounds.showsOriginal());
}

// The dock's roll callback carries only names and an amount, so the ticket travels beside it in
// midiRollTicket: set here, taken by rollFromDock when the dock calls onRoll.
void Panels::rollFromMidi (juce::uint32 ticket)
{
    if (dock == nullptr)
        toggle (PanelKind::randomDock);
    if (dock != nullptr)
    {
        midiRollTicket = ticket;
        dock->roll();
        // Clears a ticket that rollFromDock did not take, so that a later roll by hand cannot go
        // out under it.
        midiRollTicket.reset();
    }
}

void Panels::makeRandomDock()
{
    // "ALL" names the modules alone, "EVERYTHING" adds VAIVEN. "THE MODULES" is worked out by
    // exclusion, so a module added to the table joins it by itself.
    const std::vector<RandomDock::Quick> quicks {
        { "THE SEQUENCE", { "STEPS" } },
        { "THE WHEEL", { "WHEEL", "STEPS" } },
        { "THE MODULES", allBut ({ "WHEEL", "STEPS", "MIXER" }) },
        { "ALL", sectionChips },
        { "EVERYTHING", allOf ("VAIVEN") },
    };
    dock = std::make_unique<RandomDock> (chipsWith ("VAIVEN"), quicks, juce::StringArray { "STEPS" }, makeRandomWords());
    if (settings != nullptr)
        dock->setState (settings->getValue ("random"));

    dock->onRoll = [this] (const juce::StringArray& names, float amount) { rollFromDock (names, amount); };
    dock->onOriginal = [this] { swapOriginal(); };
    // followRollSnapshot skips a closed dock, so a new one has to ask for the current state
    // itself.
    dock->setOriginalButton (sounds.offersOriginal(), sounds.showsOriginal());
    dock->onClose = [this] { closeLater (PanelKind::randomDock); };
}

void Panels::makeResetPanel()
{
    const std::vector<RandomDock::Quick> quicks {
        { "SOUND ONLY", allBut ({ "MIXER" }) },
        { "ALL BUT THE SHORES", sectionChips },
        { "EVERYTHING", allOf ("SHORES") },
    };
    resetDock = std::make_unique<RandomDock> (chipsWith ("SHORES"), quicks, juce::StringArray { "STEPS" }, makeResetWords());
    if (settings != nullptr)
        resetDock->setState (settings->getValue ("reset"));

    // The action key reports through onRoll here too; the amount is dropped, as makeResetWords
    // asks for it not to be shown.
    resetDock->onRoll = [this] (const juce::StringArray& names, float) { resetFromPanel (names); };
    resetDock->onClose = [this] { closeLater (PanelKind::resetPanel); };
}

void Panels::makeHistoryPanel()
{
    // The processor's history: its undo and redo settle a host's state load that still waits.
    struct ProcessorHistory final : public zelk::tornavel::ui::UndoHistory
    {
        explicit ProcessorHistory (EditHistory& h) : steps (h) {}
        juce::StringArray undoNames() const override { return steps.undoNames(); }
        juce::StringArray redoNames() const override { return steps.redoNames(); }
        bool undo() override { return steps.undo(); }
        bool redo() override { return steps.redo(); }
        EditHistory& steps;
    };
    historyList = std::make_unique<zelk::tornavel::ui::HistoryPanel> (std::make_unique<ProcessorHistory> (history));
    historyList->onClose = [this] { closeLater (PanelKind::history); };
    historyList->onStatus = window.report;
}

//==============================================================================
void Panels::rollFromDock (const juce::StringArray& names, float amount)
{
    // The exchange hands the ticket over and empties the member in one step, so it serves one
    // roll; a roll by hand passes nullopt. The dock is tested after the roll, which therefore
    // happens even when no dock is left to show the result.
    if (! sounds.rollRandom (names, amount, std::exchange (midiRollTicket, std::nullopt)) || dock == nullptr)
        return;
    const juce::String freno = engineTexts ((int) views.rawValue (idx::engine)).frenoText;
    dock->resultText = "RANDOM  " + names.joinIntoString (" ") + "   (MIX, DRY, OUT, MATCH, " + freno
                       + ", TEMPO AND VAIVEN NEVER CHANGE)";
    dock->repaint();
    dock->setOriginalButton (true, false);
}

// The swap goes ahead with or without a dock. Both flags are asked for afterwards, so the key and
// the text tell the state after the swap.
void Panels::swapOriginal()
{
    sounds.swapOriginal();
    if (dock == nullptr)
        return;
    dock->setOriginalButton (sounds.offersOriginal(), sounds.showsOriginal());
    dock->resultText = sounds.showsOriginal() ? "ORIGINAL: WHAT YOU HAD BEFORE YOU ROLLED" : "BACK TO THE ROLL";
    dock->repaint();
}

void Panels::resetFromPanel (const juce::StringArray& names)
{
    if (resetDock == nullptr)
        return;
    if (names.isEmpty())
    {
        resetDock->resultText = "NOTHING TICKED";
        resetDock->repaint();
        return;
    }
    // The line shows what applyReset reports, not what was ticked; an empty report reads as
    // NOTHING TO RESET even though chips were ticked.
    const auto reported = sounds.applyReset (names);
    resetDock->resultText = reported.isEmpty() ? juce::String ("NOTHING TO RESET")
                                               : "RESET  " + reported.joinIntoString (" ") + "  (UNDO takes it back)";
    resetDock->repaint();
    window.shoreStrip.repaint();
}

//==============================================================================
// The pad key's panel as the window makes it: in the colours of the current skin, its MIDI learn
// on the pad parameters. Every pad setting lives in the processor's pad engine, so closing the
// panel loses nothing but its trail.
namespace
{
// The pad parameters "padX", "padY", "padZ", "padW" follow the panel's axes 0 to 3.
constexpr int kFirstPadParameter = zelk::tornavel::idx::padX;
} // namespace

void Panels::makePadPanel()
{
    auto learn = [this] (std::vector<int> axes, juce::String title, juce::Component* anchor) {
        // The panel speaks of axes, the MIDI menu of parameter indices: axes { 0, 2 } become padX
        // and padX + 2, which is padZ. This holds while the four pad parameters stay next to each
        // other in that order.
        for (auto& axis : axes)
            axis += kFirstPadParameter;
        zelk::tornavel::ui::showMidiMenuFor (views.midiLinks(), std::move (axes), std::move (title), anchor,
                                             [this] (const juce::String& text) { window.report (text); });
    };
    pad = std::make_unique<zelk::pad::Panel> (feed.pad(), padStyleForCurrentSkin(), std::move (learn), window.report);
    pad->onClose = [this] { closeLater (PanelKind::padPanel); };
    // A target in the words of the sound that plays, as the knobs' captions and the readout.
    auto tableIndex = [this] (int position) {
        // Turns a position in the pad's candidate list into a parameter table index, or -1 outside
        // the list: with five candidates, 0 to 4 give an entry, 5 gives -1. The list is asked for
        // on each call, not kept.
        const auto& indices = feed.pad().candidateTableIndices();
        return juce::isPositiveAndBelow (position, (int) indices.size()) ? indices[(size_t) position] : -1;
    };
    // The engine is read on each call, so the name follows a change of engine the next time the
    // panel asks.
    pad->shownName = [this, tableIndex] (int position) {
        return engineParameterName (tableIndex (position), (int) views.rawValue (idx::engine));
    };
    pad->shownValueText = [this, tableIndex] (int position, float normalised) {
        const int index = tableIndex (position);
        if (index < 0)
            return juce::String();
        // The panel hands over a 0 to 1 value; the parameter's own range turns it into the plain
        // value the text is made from.
        return engineValueText (index, views.parameter (index).convertFrom0to1 (normalised), (int) views.rawValue (idx::engine));
    };
    pad->refresh(); // its keys were named before it knew the window's words
}
} // namespace zelk::tornavel::editor
