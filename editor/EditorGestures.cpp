// The gesture road: every press on the window's surface opens an undo step, every release
// names it after what changed; the keys of the window. Message thread only.
#include "editor/ZelkTornavelEditor.h"

#include "processor/UndoNames.h"
#include "processor/ZelkTornavelProcessor.h"
#include "ui/MidiLearnMenus.h"
#include "ui/RandomDock.h"

#include <cmath>

namespace
{
namespace idx = zelk::tornavel::idx;
constexpr int kNamingDelayMs = 300;
constexpr float kChangeThreshold = 1.0e-6f;
} // namespace

bool ZelkTornavelEditor::isPressOutsideTheGestureRoad (const juce::MouseEvent& e) const
{
    auto* c = e.originalComponent;
    if (c == nullptr || (c != &content && ! content.isParentOf (c)))
        return true;
    // The docks' own children and the shore strip name their own steps.
    for (auto* parent = c->getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (dynamic_cast<zelk::tornavel::ui::RandomDock*> (parent) != nullptr)
            return true;
    return c == &vaivenStrip;
}

void ZelkTornavelEditor::readTreeValues (float* values) const
{
    // The parameter tree lags the parameters until it is flushed: read before the flush, it
    // still holds what stood before the press.
    for (int i = 0; i < ZelkTornavelProcessor::kNumParams; ++i)
    {
        const auto& child = parameterTrees[(size_t) i];
        values[i] = child.isValid() ? (float) child.getProperty ("value") : processor.params[i]->convertFrom0to1 (processor.params[i]->getValue());
    }
}

void ZelkTornavelEditor::mouseDown (const juce::MouseEvent& e)
{
    if (isPressOutsideTheGestureRoad (e))
        return;
    auto* c = e.originalComponent;

    if (e.mods.isRightButtonDown())
    {
        for (auto* walk = c; walk != nullptr && walk != this; walk = walk->getParentComponent())
        {
            if (! walk->getProperties().contains ("midiTarget"))
                continue;
            const int target = walk->getProperties()["midiTarget"];
            if (target >= 0)
            {
                if (openMidiMenu != nullptr)
                    openMidiMenu (target, c);
                return;
            }
            break;
        }
        if (c == &content && openModuleMenuAt (e.getEventRelativeTo (&content).position))
            return;
    }

    readTreeValues (gestureSnapshot);
    ++gestureCount;
    processor.undoManager.beginNewTransaction();
    // What the pressed control wrote already belongs to the step just opened.
    processor.apvts.copyState();
}

void ZelkTornavelEditor::mouseUp (const juce::MouseEvent& e)
{
    if (isPressOutsideTheGestureRoad (e))
        return;
    nameUndoStep();
    const int count = gestureCount;
    namingDelay.onDue = [this, count] {
        if (gestureCount == count)
            nameUndoStep();
    };
    namingDelay.startTimer (kNamingDelayMs);
}

void ZelkTornavelEditor::nameUndoStep()
{
    auto& undo = processor.undoManager;
    processor.apvts.copyState(); // the changes of this gesture reach the step before it is named
    if (undo.getNumActionsInCurrentTransaction() < 1 || undo.getCurrentTransactionName().isNotEmpty())
        return;

    std::vector<int> changed;
    std::vector<float> now ((size_t) ZelkTornavelProcessor::kNumParams);
    for (int j = 0; j < ZelkTornavelProcessor::kNumParams; ++j)
    {
        auto* param = processor.params[j];
        now[(size_t) j] = param->convertFrom0to1 (param->getValue());
        if (std::abs (gestureSnapshot[j] - now[(size_t) j]) > kChangeThreshold)
            changed.push_back (j);
    }

    juce::String name = "CHANGE";
    if (changed.size() == 1)
    {
        const int j = changed.front();
        auto* param = processor.params[j];
        auto text = [param] (float plain) { return param->getText (param->convertTo0to1 (plain), 24).trim(); };
        name = zelk::tornavel::paramSpecs()[(size_t) juce::jmin (j, 335)].name + "  " + text (gestureSnapshot[j]) + " > "
               + text (now[(size_t) j]);
    }
    else if (changed.size() > 1)
    {
        name = zelk::tornavel::paramSpecs()[(size_t) juce::jmin (changed.front(), 335)].name + " + "
               + juce::String ((int) changed.size() - 1) + " MORE";
    }
    undo.setCurrentTransactionName (zelk::tornavel::stampUndoName (name));
}

void ZelkTornavelEditor::parameterGestureChanged (int, bool gestureIsStarting)
{
    // A combo box choice or a click lands after the release: name the step when its gesture ends.
    if (! gestureIsStarting && juce::MessageManager::getInstance()->isThisTheMessageThread())
        nameUndoStep();
}

//==============================================================================
bool ZelkTornavelEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown());
    const int modifierBits = mods.getRawFlags() & (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                                                  | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier);

    if (key.getKeyCode() == juce::KeyPress::escapeKey && plain)
    {
        if (processor.midiMap != nullptr && processor.midiMap->learnTarget.load() >= 0)
        {
            processor.midiMap->learnTarget.store (-1);
            showStatus ("MIDI LEARN  |  CANCELLED");
            return true;
        }
        if (closeFirstOpenPanel())
            return true;
        if (processor.rawValues[idx::freno]->load() > 0.5f)
        {
            processor.toggleFreno();
            showStatus (processor.rawValues[idx::engine]->load() >= 0.5f ? "ESPEJO  |  LET GO  |  THE SHARDS MOVE AGAIN"
                                                                         : "FRENO  |  LET GO  |  THE STEPS MOVE AGAIN");
            return true;
        }
        return false; // the host keeps its own Escape
    }

    // The key code, not the text: with Ctrl held X hands over a control character as the text
    // (Ctrl+Z gives 0x1A), and the code is the letter itself, in capitals while Shift is held.
    const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());
    const bool ctrl = modifierBits == juce::ModifierKeys::ctrlModifier || modifierBits == juce::ModifierKeys::commandModifier;
    const bool ctrlShift = modifierBits == (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier)
                           || modifierBits == (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
    if (letter == 'Z' && ctrl)
    {
        processor.undoManager.undo();
        return true;
    }
    if ((letter == 'Z' && ctrlShift) || (letter == 'Y' && ctrl))
    {
        processor.undoManager.redo();
        return true;
    }
    return false;
}

//==============================================================================
bool ZelkTornavelEditor::WindowKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // A key on its way up from a control of the window has passed the editor already.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == &owner || owner.isParentOf (focused))
        return false;
    return owner.keyPressed (key);
}

void ZelkTornavelEditor::parentHierarchyChanged()
{
    // A host's wrapper or the standalone's frame gets the window's keys while nothing inside
    // the editor holds the keyboard focus (after a wheel turn, before any click): they are
    // offered to the editor from there.
    auto* top = getTopLevelComponent();
    if (top == this)
        top = nullptr;
    if (top == keyWindow.getComponent())
        return;
    if (keyWindow != nullptr)
        keyWindow->removeKeyListener (&windowKeys);
    keyWindow = top;
    if (keyWindow != nullptr)
        keyWindow->addKeyListener (&windowKeys);
}
