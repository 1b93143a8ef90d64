// The RANDOM dock, the RESET panel and the HISTORY panel as the editor opens, places and
// closes them, and the actions behind the docks' keys. Message thread only.
#include "editor/ZelkTornavelEditor.h"

#include "processor/UndoNames.h"
#include "processor/ZelkTornavelProcessor.h"
#include "ui/HistoryPanel.h"
#include "ui/RandomDock.h"

namespace
{
using zelk::tornavel::ui::RandomDock;

const juce::StringArray sectionChips { "WHEEL", "STEPS", "FOLLOW", "FINE", "VOICE", "PEDAL", "SPARKS", "STRIKE", "MIXER", "LFO" };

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
    return name;
}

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
    auto words = makeRandomWords();
    words.title = "RESET";
    words.actionText = "RESET";
    words.closeText = "CANCEL";
    words.actionTip = "RESET (RETURN): what is ticked goes back to the start, as one undo step";
    words.closeTip = "CANCEL (ESC): nothing changes. The RESET key opens it again";
    words.hint = "EVERYTHING ELSE STAYS. UNDO TAKES IT BACK.";
    words.showAmount = false;
    return words;
}

juce::StringArray allOf (const juce::String& last)
{
    auto names = sectionChips;
    names.add (last);
    return names;
}
} // namespace

//==============================================================================
void ZelkTornavelEditor::toggleRandomDock()
{
    if (randomDock != nullptr)
    {
        if (settings != nullptr)
        {
            settings->setValue ("random", randomDock->getState());
            settings->saveIfNeeded();
        }
        randomDock.reset();
        randomKey.setToggleState (false, juce::dontSendNotification);
        return;
    }

    if (resetPanel != nullptr)
        toggleResetPanel();
    if (padPanel != nullptr)
        toggleZelkPad();

    const std::vector<RandomDock::Quick> quicks {
        { "THE SEQUENCE", { "STEPS" } },
        { "THE WHEEL", { "WHEEL", "STEPS" } },
        { "THE MODULES", { "FOLLOW", "FINE", "VOICE", "PEDAL", "SPARKS", "STRIKE", "LFO" } },
        { "ALL", sectionChips },
        { "EVERYTHING", allOf ("VAIVEN") },
    };
    randomDock = std::make_unique<RandomDock> (chipsWith ("VAIVEN"), quicks, juce::StringArray { "STEPS" }, makeRandomWords());
    if (settings != nullptr)
        randomDock->setState (settings->getValue ("random"));

    randomDock->onRoll = [this] (const juce::StringArray& names, float amount) { rollFromDock (names, amount); };
    randomDock->onOriginal = [this] { swapOriginal(); };
    randomDock->setOriginalButton (processor.hasRollSnapshot, processor.showingOriginal);
    randomDock->onClose = [this] { closeLater ([] (ZelkTornavelEditor& e) { return e.randomDock != nullptr; }, &ZelkTornavelEditor::toggleRandomDock); };

    content.addAndMakeVisible (*randomDock);
    randomKey.setToggleState (true, juce::dontSendNotification);
    layoutEditor();
    if (randomDock->isShowing())
        randomDock->grabKeyboardFocus();
}

void ZelkTornavelEditor::toggleResetPanel()
{
    if (resetPanel != nullptr)
    {
        if (settings != nullptr)
        {
            settings->setValue ("reset", resetPanel->getState());
            settings->saveIfNeeded();
        }
        resetPanel.reset();
        resetKey.setToggleState (false, juce::dontSendNotification);
        return;
    }

    if (randomDock != nullptr)
        toggleRandomDock();
    if (padPanel != nullptr)
        toggleZelkPad();

    const std::vector<RandomDock::Quick> quicks {
        { "SOUND ONLY", { "WHEEL", "STEPS", "FOLLOW", "FINE", "VOICE", "PEDAL", "SPARKS", "STRIKE", "LFO" } },
        { "ALL BUT THE SHORES", sectionChips },
        { "EVERYTHING", allOf ("SHORES") },
    };
    resetPanel = std::make_unique<RandomDock> (chipsWith ("SHORES"), quicks, juce::StringArray { "STEPS" }, makeResetWords());
    if (settings != nullptr)
        resetPanel->setState (settings->getValue ("reset"));

    resetPanel->onRoll = [this] (const juce::StringArray& names, float) { resetFromPanel (names); };
    resetPanel->onClose = [this] { closeLater ([] (ZelkTornavelEditor& e) { return e.resetPanel != nullptr; }, &ZelkTornavelEditor::toggleResetPanel); };

    content.addAndMakeVisible (*resetPanel);
    resetKey.setToggleState (true, juce::dontSendNotification);
    layoutEditor();
    if (resetPanel->isShowing())
        resetPanel->grabKeyboardFocus();
}

void ZelkTornavelEditor::toggleHistory()
{
    if (historyPanel != nullptr)
    {
        historyPanel.reset();
        historyKey.setToggleState (false, juce::dontSendNotification);
        return;
    }
    historyPanel = std::make_unique<zelk::tornavel::ui::HistoryPanel> (processor.undoManager);
    historyPanel->onClose = [this] { closeLater ([] (ZelkTornavelEditor& e) { return e.historyPanel != nullptr; }, &ZelkTornavelEditor::toggleHistory); };
    historyPanel->onStatus = statusCallback;
    content.addAndMakeVisible (*historyPanel);
    historyKey.setToggleState (true, juce::dontSendNotification);
    layoutEditor();
}

void ZelkTornavelEditor::closeLater (bool (*stillOpen) (ZelkTornavelEditor&), void (ZelkTornavelEditor::*toggle)())
{
    // The request comes from inside the panel: close it after the current event.
    juce::Component::SafePointer<ZelkTornavelEditor> safe (this);
    juce::MessageManager::callAsync ([safe, stillOpen, toggle] {
        if (safe != nullptr && stillOpen (*safe))
            (safe.getComponent()->*toggle)();
    });
}

void ZelkTornavelEditor::placeOpenPanels()
{
    for (auto* dock : { randomDock.get(), resetPanel.get() })
        if (dock != nullptr)
        {
            dock->setBounds (zelk::tornavel::editor::dockBounds ((int) dock->chipButtons.size()));
            dock->toFront (false);
        }
    if (historyPanel != nullptr)
    {
        historyPanel->setBounds (zelk::tornavel::editor::historyPanelBounds());
        historyPanel->toFront (false);
    }
    placePadPanel();
}

//==============================================================================
void ZelkTornavelEditor::rollFromDock (const juce::StringArray& names, float amount)
{
    processor.rollRandom (names, amount);
    if (randomDock == nullptr)
        return;
    randomDock->resultText = "RANDOM  " + names.joinIntoString (" ") + "   (MIX, DRY, OUT, MATCH, FRENO, TEMPO AND VAIVEN NEVER CHANGE)";
    randomDock->repaint();
    randomDock->setOriginalButton (true, false);
}

void ZelkTornavelEditor::swapOriginal()
{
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
    if (names.isEmpty())
    {
        resetPanel->resultText = "NOTHING TICKED";
        resetPanel->repaint();
        return;
    }
    const auto reported = processor.applyReset (names);
    resetPanel->resultText = reported.isEmpty() ? juce::String ("NOTHING TO RESET")
                                                : "RESET  " + reported.joinIntoString (" ") + "  (UNDO takes it back)";
    resetPanel->repaint();
    vaivenStrip.repaint();
}
