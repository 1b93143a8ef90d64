// A host's top-level X11 window on the test's display, for a plug-in to embed its editor in;
// closed again with the test, also when an assertion ends the test early.
#pragma once

#include <X11/Xlib.h>

#include <cstdlib>

namespace zelk::test
{
class HostWindow
{
public:
    HostWindow (int width, int height)
    {
        const char* name = std::getenv ("DISPLAY");
        if (name == nullptr || *name == 0 || (display = XOpenDisplay (nullptr)) == nullptr)
            return;
        // Like any host, this one keeps X errors from ending the process (JUCE installs no
        // handler of its own inside a host); a bare X server lacks atoms a window manager would
        // have made.
        previousHandler = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, (unsigned) width, (unsigned) height, 0, 0, 0);
        XMapWindow (display, window);
        XFlush (display);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
        XSetErrorHandler (previousHandler);
    }

    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    bool isOpen() const { return display != nullptr; }

    Display* display = nullptr;
    Window window = 0;

private:
    XErrorHandler previousHandler = nullptr;
};
} // namespace zelk::test
