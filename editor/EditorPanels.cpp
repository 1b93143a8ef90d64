// The panels the window opens over its surface (the RANDOM dock, the RESET and HISTORY panels and
// the pad panel) as one mechanism: made by their keys, closed by the key, their own CLOSE or
// Escape, placed by the layout. Here too the making of the docks and HISTORY and the actions
// behind the docks' keys; the pad panel's making is in PadHosting.cpp. Message thread only.
#include "editor/ZelkTornavelEditor.h"

#include "processor/UndoNames.h"
#include "processor/ZelkTornavelProcessor.h"
#include "ui/HistoryPanel.h"
#include "ui/RandomDock.h"

#include <utility>

namespace
{
using zelk::tornavel::ui::RandomDock;

// One chip a module, in the table's order.
const juce::StringArray sectionChips = zelk::tornavel::moduleNames();

// A juce::String made from a plain char pointer expects ASCII, and the help texts hold the
// two-byte UTF-8 É, so the encoding is stated here.
juce::String utf8Text (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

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
    // A chip without a row in the table gets its own name as help, so a new module still shows
    // something until its text is added.
    return name;
}

// Builds the module chips in table order and then one extra at the end: VAIVEN for the RANDOM
// dock, SHORES for the RESET panel. The names are also what the quick keys, the roll and the reset
// go by, so they must be spelled alike in all of them.
std::vector<RandomDock::Chip> chipsWith (const juce::String& last)
{
    std::vector<RandomDock::Chip> chips;
    for (const auto& name : sectionChips)
        chips.push_back ({ name, chipHelp (name) });
    chips.push_back ({ last, chipHelp (last) });
    return chips;
}

RandomDock::Words makeRandomWords()
{
    RandomDock::Words words;
    words.title = "RANDOM";
    words.actionText = "ROLL";
    words.closeText = "CLOSE";
    words.actionTip = "ROLL (RETURN): roll again. Every roll is one undo step";
    words.closeTip = "Close RANDOM (ESC; the RANDOM key opens it again)";
    words.hint = "TICK WHAT CHANGES, THEN ROLL";
    words.showAmount = true;
    return words;
}

RandomDock::Words makeResetWords()
{
    // Starts from the RANDOM words and replaces each field set there. A field added to
    // makeRandomWords but not here would show RANDOM's wording in the RESET panel.
    auto words = makeRandomWords();
    words.title = "RESET";
    words.actionText = "RESET";
    words.closeText = "CANCEL";
    words.actionTip = "RESET (RETURN): what is ticked goes back to the start, as one undo step";
    words.closeTip = "CANCEL (ESC): nothing changes. The RESET key opens it again";
    words.hint = "EVERYTHING ELSE STAYS. UNDO TAKES IT BACK.";
    // A reset has no strength: resetPanel's onRoll ignores the amount it is handed.
    words.showAmount = false;
    return words;
}

juce::StringArray allOf (const juce::String& last)
{
    auto names = sectionChips;
    names.add (last);
    return names;
}

// Works on a copy of the module list. The match is exact and a name that is not in the list
// removes nothing, so a renamed module would quietly stay in the quick keys that mean to leave it
// out.
juce::StringArray allBut (std::initializer_list<const char*> left)
{
    auto names = sectionChips;
    for (const auto* name : left)
        names.removeString (name);
    return names;
}
} // namespace

//==============================================================================
namespace
{
using PanelKind = ZelkTornavelEditor::PanelKind;

// The order Escape closes them in; the first three share the lower half.
constexpr PanelKind kPanels[] = { PanelKind::randomDock, PanelKind::resetPanel, PanelKind::padPanel, PanelKind::history };
// Placed in this order, each in front of those before it.
constexpr PanelKind kStackingOrder[] = { PanelKind::randomDock, PanelKind::resetPanel, PanelKind::history, PanelKind::padPanel };

// The docks and the pad panel all end at y 840 and overlap, so only one of them may be open.
// HISTORY, at x 656 to 976 and y 64 to 464, lies clear of them and can stay open beside any.
bool sharesTheLowerHalf (PanelKind kind) { return kind != PanelKind::history; }
// HISTORY leaves the keys with the control that had them; the others take them (ESC, RETURN).
bool takesTheKeys (PanelKind kind) { return kind != PanelKind::history; }
} // namespace

// Opens a closed panel and closes an open one, and keeps its key lit to match. The key is set
// without notification, so its listeners are not called back from here.
void ZelkTornavelEditor::togglePanel (PanelKind kind)
{
    if (openPanel (kind) != nullptr)
    {
        dropPanel (kind);
        panelKey (kind).setToggleState (false, juce::dontSendNotification);
        return;
    }

    // The call to itself goes one level deep: `other` is known to be open, so it takes the closing
    // branch above, which also saves a dock's state and puts out its key.
    if (sharesTheLowerHalf (kind))
        for (auto other : kPanels)
            if (other != kind && sharesTheLowerHalf (other) && openPanel (other) != nullptr)
                togglePanel (other);

    makePanel (kind);
    // makePanel must have filled the pointer that openPanel reads for this kind; a new kind has to
    // be added to both switches or this dereferences null.
    auto& panel = *openPanel (kind);
    content.addAndMakeVisible (panel);
    panelKey (kind).setToggleState (true, juce::dontSendNotification);
    layoutEditor();
    // A component can take the keyboard focus only while it is on screen, and the window may not
    // be showing yet.
    if (takesTheKeys (kind) && panel.isShowing())
        panel.grabKeyboardFocus();
}

// A panel is open exactly while its owning pointer is set; no separate flag is kept. The caller
// gets a plain pointer that dies with the panel in dropPanel.
juce::Component* ZelkTornavelEditor::openPanel (PanelKind kind) const
{
    switch (kind)
    {
        case PanelKind::randomDock: return randomDock.get();
        case PanelKind::resetPanel: return resetPanel.get();
        case PanelKind::padPanel: return padPanel.get();
        case PanelKind::history: return historyPanel.get();
    }
    return nullptr;
}

juce::Button& ZelkTornavelEditor::panelKey (PanelKind kind)
{
    switch (kind)
    {
        case PanelKind::randomDock: return randomKey;
        case PanelKind::resetPanel: return resetKey;
        case PanelKind::padPanel: return padKey;
        case PanelKind::history: return historyKey;
    }
    return randomKey;
}

void ZelkTornavelEditor::makePanel (PanelKind kind)
{
    switch (kind)
    {
        case PanelKind::randomDock: makeRandomDock(); return;
        case PanelKind::resetPanel: makeResetPanel(); return;
        case PanelKind::padPanel: makePadPanel(); return;
        case PanelKind::history: makeHistoryPanel(); return;
    }
}

// The panel must be open: the dock cases dereference their pointers unchecked, and togglePanel
// makes sure of it beforehand.
void ZelkTornavelEditor::dropPanel (PanelKind kind)
{
    // The docks keep their ticks and amount for the next time they open.
    auto keep = [this] (const char* key, const RandomDock& dock) {
        if (settings == nullptr)
            return;
        // makeRandomDock and makeResetPanel read these values back under the same keys, "random"
        // and "reset". The state is taken before the dock is destroyed and saved at once instead
        // of waiting for the window to close.
        settings->setValue (key, dock.getState());
        settings->saveIfNeeded();
    };
    switch (kind)
    {
        case PanelKind::randomDock:
            keep ("random", *randomDock);
            randomDock.reset();
            return;
        case PanelKind::resetPanel:
            keep ("reset", *resetPanel);
            resetPanel.reset();
            return;
        case PanelKind::padPanel: padPanel.reset(); return;
        case PanelKind::history: historyPanel.reset(); return;
    }
}

// The docks' height follows their number of chips, seven to a row and 30 a row. With 12 chips
// there are 2 rows, so the dock starts at 724 - 60 = 664 and is 60 + 116 = 176 high, ending at
// 840. The cast holds because both of these kinds are made as RandomDock.
juce::Rectangle<int> ZelkTornavelEditor::panelBounds (PanelKind kind, const juce::Component& panel)
{
    switch (kind)
    {
        case PanelKind::randomDock:
        case PanelKind::resetPanel:
            return zelk::tornavel::editor::dockBounds ((int) static_cast<const RandomDock&> (panel).chipButtons.size());
        case PanelKind::padPanel: return zelk::tornavel::editor::padPanelBounds();
        case PanelKind::history: return zelk::tornavel::editor::historyPanelBounds();
    }
    return {};
}

// A panel's onClose runs inside the panel's own code, and closing destroys the panel. The message
// queue puts that off until the call has unwound.
void ZelkTornavelEditor::closePanelLater (PanelKind kind)
{
    juce::Component::SafePointer<ZelkTornavelEditor> safe (this);
    juce::MessageManager::callAsync ([safe, kind] {
        // The panel may have been closed in the meantime, by its key or Escape, and toggling it
        // then would open it again.
        if (safe != nullptr && safe->openPanel (kind) != nullptr)
            safe->togglePanel (kind);
    });
}

void ZelkTornavelEditor::placeOpenPanels()
{
    for (auto kind : kStackingOrder)
        if (auto* panel = openPanel (kind))
        {
            panel->setBounds (panelBounds (kind, *panel));
            // Each panel goes in front of the one placed before it; false leaves the keyboard
            // focus where it is.
            panel->toFront (false);
        }
}

// Closes one thing a call. With a dock and HISTORY both open, the first Escape closes the dock and
// the second HISTORY; the thanks page goes after the panels. False tells keyPressed that nothing
// was open, and it goes on to FRENO.
bool ZelkTornavelEditor::closeFirstOpenPanel()
{
    for (auto kind : kPanels)
        if (openPanel (kind) != nullptr)
        {
            togglePanel (kind);
            return true;
        }
    if (thanksPage.isVisible())
    {
        thanksPage.setVisible (false);
        return true;
    }
    return false;
}

void ZelkTornavelEditor::makeRandomDock()
{
    // Each quick key pairs its caption with the chip names it stands for.
    const std::vector<RandomDock::Quick> quicks {
        { "THE SEQUENCE", { "STEPS" } },
        { "THE WHEEL", { "WHEEL", "STEPS" } },
        { "THE MODULES", allBut ({ "WHEEL", "STEPS", "MIXER" }) },
        { "ALL", sectionChips },
        { "EVERYTHING", allOf ("VAIVEN") },
    };
    randomDock = std::make_unique<RandomDock> (chipsWith ("VAIVEN"), quicks, juce::StringArray { "STEPS" }, makeRandomWords());
    if (settings != nullptr)
        randomDock->setState (settings->getValue ("random"));

    randomDock->onRoll = [this] (const juce::StringArray& names, float amount) { rollFromDock (names, amount); };
    randomDock->onOriginal = [this] { swapOriginal(); };
    // The roll snapshot lives in the processor, not in the dock, so a dock opened anew still
    // offers the original of an earlier roll.
    randomDock->setOriginalButton (processor.hasRollSnapshot, processor.showingOriginal);
    randomDock->onClose = [this] { closePanelLater (PanelKind::randomDock); };
}

void ZelkTornavelEditor::makeResetPanel()
{
    const std::vector<RandomDock::Quick> quicks {
        { "SOUND ONLY", allBut ({ "MIXER" }) },
        { "ALL BUT THE SHORES", sectionChips },
        { "EVERYTHING", allOf ("SHORES") },
    };
    resetPanel = std::make_unique<RandomDock> (chipsWith ("SHORES"), quicks, juce::StringArray { "STEPS" }, makeResetWords());
    if (settings != nullptr)
        resetPanel->setState (settings->getValue ("reset"));

    // The dock class calls its action onRoll whatever its words say; here it resets.
    resetPanel->onRoll = [this] (const juce::StringArray& names, float) { resetFromPanel (names); };
    resetPanel->onClose = [this] { closePanelLater (PanelKind::resetPanel); };
}

void ZelkTornavelEditor::makeHistoryPanel()
{
    // The processor's history: its undo and redo settle a host's state load that still waits.
    struct ProcessorHistory final : public zelk::tornavel::ui::UndoHistory
    {
        explicit ProcessorHistory (ZelkTornavelProcessor& p) : processor (p) {}
        juce::StringArray undoNames() const override { return processor.undoNames(); }
        juce::StringArray redoNames() const override { return processor.redoNames(); }
        bool undo() override { return processor.undo(); }
        bool redo() override { return processor.redo(); }
        ZelkTornavelProcessor& processor;
    };
    // The panel owns this adapter, which holds only a reference to the processor, so the processor
    // has to outlive the panel.
    historyPanel = std::make_unique<zelk::tornavel::ui::HistoryPanel> (std::make_unique<ProcessorHistory> (processor));
    historyPanel->onClose = [this] { closePanelLater (PanelKind::history); };
    historyPanel->onStatus = statusCallback;
}

//==============================================================================
void ZelkTornavelEditor::rollFromDock (const juce::StringArray& names, float amount)
{
    // The ticket is taken out and cleared before the roll runs, so it serves one roll whether or
    // not that succeeds. The roll comes first in the condition: it happens without an open dock
    // too, and only the result line below needs one.
    if (! processor.rollRandom (names, amount, std::exchange (midiRollTicket, std::nullopt)) || randomDock == nullptr)
        return;
    randomDock->resultText = "RANDOM  " + names.joinIntoString (" ") + "   (MIX, DRY, OUT, MATCH, FRENO, TEMPO AND VAIVEN NEVER CHANGE)";
    randomDock->repaint();
    // Same arguments as in makeRandomDock: a snapshot now exists, and the roll is showing, not the
    // original.
    randomDock->setOriginalButton (true, false);
}

void ZelkTornavelEditor::swapOriginal()
{
    // The swap comes first, open dock or not, because the button and the text below read the flags
    // it leaves behind.
    processor.swapOriginal();
    if (randomDock == nullptr)
        return;
    randomDock->setOriginalButton (processor.hasRollSnapshot, processor.showingOriginal);
    randomDock->resultText = processor.showingOriginal ? "ORIGINAL: WHAT YOU HAD BEFORE YOU ROLLED" : "BACK TO THE ROLL";
    randomDock->repaint();
}

void ZelkTornavelEditor::resetFromPanel (const juce::StringArray& names)
{
    if (resetPanel == nullptr)
        return;
    // With nothing ticked the processor is not called, so no reset is attempted. The panel stays
    // open on each path and shows the outcome in its result line.
    if (names.isEmpty())
    {
        resetPanel->resultText = "NOTHING TICKED";
        resetPanel->repaint();
        return;
    }
    const auto reported = processor.applyReset (names);
    // The line names what applyReset reports back, not what was ticked, so the two may differ.
    resetPanel->resultText = reported.isEmpty() ? juce::String ("NOTHING TO RESET")
                                                : "RESET  " + reported.joinIntoString (" ") + "  (UNDO takes it back)";
    resetPanel->repaint();
    // SHORES empties the shores that belong to this strip, so it is asked to redraw along with the
    // panel.
    vaivenStrip.repaint();
}
