// The window's keys and the gesture road. Owns what a press on the design surface starts (one
// undo step, recorded and named at its release, and named once more shortly after), the
// right-click's MIDI menu of a control and the module menu of a bare panel, and the keys: Escape,
// the undo keys, and those that reach the window's top level while nothing inside holds the
// focus. It calls the undo history (processor/EditHistory.h), FRENO and the parameters through
// the views' services, the MIDI learn (processor/MidiSetup.h), the window's status line, its
// menus and its closing of the open panel. Message thread only.
#pragma once

#include "editor/DelayedCall.h"
#include "processor/EditHistory.h"
#include "processor/MidiSetup.h"
#include "processor/ViewServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZelkTornavelEditor;

namespace zelk::tornavel::editor
{
class KeysAndGestures : public juce::MouseListener
{
public:
    // Listens to every press on the window's design surface.
    KeysAndGestures (ZelkTornavelEditor& window, ViewServices& views, EditHistory& history, MidiSetup& midi);
    ~KeysAndGestures() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    // Names the step of the last release if it holds no named change yet.
    void nameUndoStep();
    // How many presses began a step on the road so far.
    int pressCount() const { return gestureCount; }

    // What opens the MIDI learn menu of a target at a control; tests put a recorder in its place.
    using MidiMenuOpener = std::function<void (int target, juce::Component* anchor)>;
    void setMidiMenuOpener (MidiMenuOpener opener) { openMidiMenu = std::move (opener); }

    // A key the window was given; false leaves it to the host.
    bool keyPressed (const juce::KeyPress& key);
    // The window's top level (a host's wrapper, the standalone's frame) gets the keys while
    // nothing inside the window holds the focus: they are offered to the window from there.
    void listenAtTopLevel();

private:
    bool isPressOutsideTheGestureRoad (const juce::MouseEvent& e) const;

    ZelkTornavelEditor& window;
    ViewServices& views;  // FRENO and the parameters
    EditHistory& history; // UNDO, REDO and the press road
    MidiSetup& midi;      // the MIDI links and the learn that waits
    MidiMenuOpener openMidiMenu;
    int gestureCount = 0;
    // Names a released gesture's step once more, 300 ms later, unless a new press came.
    DelayedCall namingDelay;

    // Hands the keys that reach the window's top level, and not the window, to keyPressed.
    struct WindowKeys : public juce::KeyListener
    {
        explicit WindowKeys (KeysAndGestures& k) : owner (k) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override;
        KeysAndGestures& owner;
    } windowKeys { *this };
    juce::Component::SafePointer<juce::Component> keyWindow;
};
} // namespace zelk::tornavel::editor
