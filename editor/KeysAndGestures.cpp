// The gesture road: what a press on the window's surface changes is one undo step, recorded
// and named at its release; the keys of the window. Message thread only.
#include "editor/KeysAndGestures.h"

#include "editor/ZelkTornavelEditor.h"
#include "ui/views/RandomDock.h"
#include "ui/widgets/MidiLearnMenus.h"

namespace zelk::tornavel::editor
{
namespace
{
constexpr int kNamingDelayMs = 300;
} // namespace

KeysAndGestures::KeysAndGestures (ZelkTornavelEditor& w, ViewServices& v, EditHistory& h, MidiSetup& m)
    : window (w), views (v), history (h), midi (m)
{
    openMidiMenu = [this] (int target, juce::Component* anchor) {
        zelk::tornavel::ui::showMidiMenu (midi.midiLinks(), target, anchor,
                                          [this] (const juce::String& text) { window.showStatus (text); });
    };
    // The gesture road listens on the surface, not on the window: a listener on the window
    // itself would hear the window's own presses twice.
    window.surface().addMouseListener (this, true);
}

KeysAndGestures::~KeysAndGestures()
{
    window.surface().removeMouseListener (this);
    if (keyWindow != nullptr)
        keyWindow->removeKeyListener (&windowKeys);
}

bool KeysAndGestures::isPressOutsideTheGestureRoad (const juce::MouseEvent& e) const
{
    auto* c = e.originalComponent;
    const auto& content = window.surface();
    if (c == nullptr || (c != &content && ! content.isParentOf (c)))
        return true;
    // The docks' own children and the shore strip name their own steps.
    for (auto* parent = c->getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (dynamic_cast<zelk::tornavel::ui::RandomDock*> (parent) != nullptr)
            return true;
    return c == &window.component (Control::vaivenStrip);
}

void KeysAndGestures::mouseDown (const juce::MouseEvent& e)
{
    if (isPressOutsideTheGestureRoad (e))
        return;
    auto* c = e.originalComponent;

    if (e.mods.isRightButtonDown())
    {
        for (auto* walk = c; walk != nullptr && walk != &window; walk = walk->getParentComponent())
        {
            const auto* look = zelk::tornavel::ui::lookOf (*walk);
            if (look == nullptr || look->midiTarget < 0)
                continue;
            if (openMidiMenu != nullptr)
                openMidiMenu (look->midiTarget, c);
            return;
        }
        if (c == &window.surface() && window.menus().openModuleMenuAt (e.getEventRelativeTo (&window.surface()).position))
            return;
    }

    // The control under the press has already begun its gesture; the values it started from
    // are remembered from that begin, so the step holds this press's changes and nothing that
    // automation or the pad wrote meanwhile.
    ++gestureCount;
    history.userPressBegan();
}

void KeysAndGestures::mouseUp (const juce::MouseEvent& e)
{
    if (isPressOutsideTheGestureRoad (e))
        return;
    history.userPressEnded();
    nameUndoStep();
    const int count = gestureCount;
    namingDelay.onDue = [this, count] {
        if (gestureCount == count)
            nameUndoStep();
    };
    namingDelay.startTimer (kNamingDelayMs);
}

// Parameter changes are named when they are recorded; a step that holds only other changes (a
// pad setting, a menu choice shortly after the release) is named "CHANGE".
void KeysAndGestures::nameUndoStep()
{
    history.nameUnnamedStep();
}

//==============================================================================
bool KeysAndGestures::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown());
    const int modifierBits = mods.getRawFlags() & (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                                                  | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier);

    if (key.getKeyCode() == juce::KeyPress::escapeKey && plain)
    {
        if (midi.cancelMidiLearn())
        {
            window.showStatus ("MIDI LEARN  |  CANCELLED");
            return true;
        }
        if (window.closeFirstOpenPanel())
            return true;
        if (views.rawValue (idx::freno) > 0.5f)
        {
            views.toggleFreno();
            window.showStatus (views.rawValue (idx::engine) >= 0.5f ? "ESPEJO  |  LET GO  |  THE SHARDS MOVE AGAIN"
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
        history.undo();
        return true;
    }
    if ((letter == 'Z' && ctrlShift) || (letter == 'Y' && ctrl))
    {
        history.redo();
        return true;
    }
    return false;
}

//==============================================================================
bool KeysAndGestures::WindowKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // A key on its way up from a control of the window has passed the window already.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == &owner.window || owner.window.isParentOf (focused))
        return false;
    return owner.keyPressed (key);
}

void KeysAndGestures::listenAtTopLevel()
{
    // A host's wrapper or the standalone's frame gets the window's keys while nothing inside
    // the window holds the keyboard focus (after a wheel turn, before any click): they are
    // offered to the window from there.
    auto* top = window.getTopLevelComponent();
    if (top == &window)
        top = nullptr;
    if (top == keyWindow.getComponent())
        return;
    if (keyWindow != nullptr)
        keyWindow->removeKeyListener (&windowKeys);
    keyWindow = top;
    if (keyWindow != nullptr)
        keyWindow->addKeyListener (&windowKeys);
}
} // namespace zelk::tornavel::editor
