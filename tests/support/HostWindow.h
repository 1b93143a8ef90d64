// A host's top-level X11 window on the test's display, for a plug-in to embed its editor in;
// closed again with the test, also when an assertion ends the test early.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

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

    // A window of this shape that the screen shows whole (a picture can only be taken of what
    // is on the screen): the shape itself, or scaled down until it fits, its proportions kept.
    struct Shape
    {
        int width = 0, height = 0;
    };
    Shape onScreen (int width, int height) const
    {
        const int screen = DefaultScreen (display);
        const double fit = std::min ({ 1.0, DisplayWidth (display, screen) / (double) width,
                                       DisplayHeight (display, screen) / (double) height });
        return { (int) std::floor (width * fit), (int) std::floor (height * fit) };
    }

    // Whether a window of this shape fits the screen with room to spare for a host's title bar
    // and a desktop's panels: a plug-in window that doesn't stays within the screen instead.
    bool roomFor (int width, int height) const
    {
        const int screen = DefaultScreen (display);
        return width <= DisplayWidth (display, screen) && height + kFrameRoom <= DisplayHeight (display, screen);
    }
    static constexpr int kFrameRoom = 100;

    Display* display = nullptr;
    Window window = 0;

    // The largest window inside ours: the one a plug-in made for its editor; 0 when none.
    Window pluginWindow() const
    {
        Window root = 0, above = 0, found = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        long largest = 0;
        XSync (display, False);
        if (XQueryTree (display, window, &root, &above, &children, &count) == 0)
            return 0;
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes a {};
            if (XGetWindowAttributes (display, children[i], &a) != 0 && (long) a.width * a.height > largest)
            {
                largest = (long) a.width * a.height;
                found = children[i];
            }
        }
        if (children != nullptr)
            XFree (children);
        return found;
    }

    // What a window shows on the screen, the windows inside it included, as pixel values.
    struct Picture
    {
        int width = 0, height = 0;
        std::vector<unsigned long> pixels;
        unsigned long at (int x, int y) const { return pixels[(size_t) (y * width + x)]; }
    };

    Picture grab (Window shown) const
    {
        Picture picture;
        XSync (display, False);
        XWindowAttributes a {};
        if (XGetWindowAttributes (display, shown, &a) == 0)
            return picture;
        XImage* image = XGetImage (display, shown, 0, 0, (unsigned) a.width, (unsigned) a.height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return picture;
        picture.width = a.width;
        picture.height = a.height;
        picture.pixels.resize ((size_t) a.width * (size_t) a.height);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                picture.pixels[(size_t) (y * a.width + x)] = XGetPixel (image, x, y);
        XDestroyImage (image);
        return picture;
    }

private:
    XErrorHandler previousHandler = nullptr;
};

// What is wrong with a picture of the editor's window, or "" when it shows the whole 1000 x 864
// design surface scaled to fit the window on both sides, centred, with the window's own
// background beside it. Off the design's ratio there is such a margin on two sides; the surface's
// own shading reaches its first and last rows and columns.
inline std::string wholeSurfaceProblem (const HostWindow::Picture& p)
{
    if (p.width < 100 || p.height < 100)
        return "no picture";
    const double scale = std::min (p.width / 1000.0, p.height / 864.0);
    const int left = (int) std::lround ((p.width - 1000.0 * scale) / 2.0), top = (int) std::lround ((p.height - 864.0 * scale) / 2.0);
    const int right = (int) std::floor (left + 1000.0 * scale), bottom = (int) std::floor (top + 864.0 * scale);
    const bool besides = left > 2;
    const unsigned long background = besides ? p.at (1, p.height / 2) : p.at (p.width / 2, 1);

    for (int y = 0; y < p.height; y += 5)
        for (int x = 0; x < p.width; x += 5)
        {
            const bool inMargin = x < left - 1 || x > right + 1 || y < top - 1 || y > bottom + 1;
            const bool resizeCorner = x > p.width - 24 && y > p.height - 24;
            if (inMargin && ! resizeCorner && p.at (x, y) != background)
                return "the margin at " + std::to_string (x) + ", " + std::to_string (y) + " is not the background";
        }
    const int middle = (left + right) / 2, high = top + (bottom - top) / 10;
    const int edges[][2] = { { middle, top }, { middle, bottom - 1 }, { left, high }, { right - 1, high } };
    for (const auto& edge : edges)
        if (edge[0] < 0 || edge[1] < 0 || edge[0] >= p.width || edge[1] >= p.height || p.at (edge[0], edge[1]) == background)
            return "the surface does not reach " + std::to_string (edge[0]) + ", " + std::to_string (edge[1]);
    return {};
}
} // namespace zelk::test
