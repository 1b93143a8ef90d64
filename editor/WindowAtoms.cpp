// JUCE's X11 declarations (its window system and its copy of libX11) are needed here only.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/WindowAtoms.h"

#include <cstdlib>

namespace zelk::tornavel::editor
{
void prepareWindowAtoms()
{
   #if JUCE_LINUX
    if (juce::XWindowSystem::getInstanceWithoutCreating() != nullptr)
        return; // JUCE has read its atoms already

    const char* name = std::getenv ("DISPLAY");
    if (name == nullptr || *name == 0)
        return;

    auto* x11 = juce::X11Symbols::getInstance();
    if (! x11->loadAllSymbols())
        return;

    auto* display = x11->xOpenDisplay (name);
    if (display == nullptr)
        return;

    // The ICCCM atoms JUCE looks up only if they exist: WM_PROTOCOLS and WM_STATE go into
    // requests the server checks (a window's protocols, the minimised test).
    for (const char* atom : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_STATE", "WM_CHANGE_STATE" })
        x11->xInternAtom (display, atom, False);

    // JUCE connects while this connection is still open: an X server with no other client
    // resets when its last client leaves, and forgets every atom made since it started.
    juce::XWindowSystem::getInstance();
    x11->xCloseDisplay (display);
   #endif
}
} // namespace zelk::tornavel::editor
