#pragma once

namespace zelk::tornavel::editor
{
// Makes sure the X server knows the window-manager atoms that JUCE's windows name before
// JUCE first connects to it. JUCE reads WM_PROTOCOLS and WM_STATE only if they exist and
// then names them in every window's requests (its protocols, the minimised test): on an X
// server that no window manager or toolkit has touched yet (Xvfb, a bare session) that is
// atom 0, and the server answers BadAtom, which ends a host whose X error handler is Xlib's
// default. Message thread, before the first editor is built; does nothing once JUCE's
// windowing is running, without a display, or off Linux.
void prepareWindowAtoms();
} // namespace zelk::tornavel::editor
