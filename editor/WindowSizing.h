// The window's size. Owns the fit of the design surface to whatever window the editor has
// (scaled on both axes, centred), the sizes the view menu asks of the host and the host's answer,
// and the watch that keeps the window on its screen. It moves and scales the surface and sizes
// the editor's own component; it calls nothing else but the status line it is handed.
// Message thread only.
#pragma once

#include "editor/DelayedCall.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace zelk::tornavel::editor
{
class WindowSizing
{
public:
    // `window` is the editor, `surface` its design surface (a child of it); `standalone` says
    // the window is the standalone program's own.
    WindowSizing (juce::Component& window, juce::Component& surface, bool standalone,
                std::function<void (const juce::String&)> report);

    // Scales and centres the surface in the window as it is now (the editor's resized()).
    void fitSurfaceToWindow();
    // Asks the host for a window of `size`, showing the surface at `scale`.
    void askHostForSize (float scale, juce::Rectangle<int> size);
    // From now until the window shows (fifteen seconds at most), then once it shows: the window
    // takes the largest size up to `wanted` that fits its screen as measured there (it shrinks,
    // or grows to the wanted size where the room reserved before it showed was too small), and
    // the standalone window moves back onto the screen.
    void watchScreen (float wanted);

    // The scale the design surface is shown at: it fits the window on both axes, centred.
    float surfaceScale() const;
    // The window pixels the scaled design surface covers whole (it paints them all).
    juce::Rectangle<int> surfaceCover() const;
    // The room (width, height) the editor itself has on the screen its window is on: the
    // screen's usable area less the window's frame. 0 x 0 without a screen.
    juce::Point<int> roomOnScreen() const;
    // Whether the editor at `scale` fits the room it has on its screen: what the view menu
    // offers and the size a window opens at both ask this.
    bool fitsOnScreen (float scale) const;
    // True while the host keeps its window at the size it had when the view menu asked for
    // another: the chosen size shows centred inside it.
    bool hostKeepsItsWindow() const { return hostKeepsWindow; }

private:
    void takeHostFrame();
    void keepWindowOnScreen();

    juce::Component& window;
    juce::Component& surface;
    const bool standalone;
    std::function<void (const juce::String&)> report;

    // The size the view menu last asked for, while the host's answer may still come.
    struct SizeRequest
    {
        float scale = 1.0f;
        juce::Rectangle<int> asked, before;
        juce::uint32 since = 0;
        bool open = false;
        bool answerShown = false; // the status line told that the host keeps its window
    };
    SizeRequest sizeRequest;
    DelayedCall hostFrameCheck; // looks at the host's frame once after a size request
    DelayedCall screenCheck;    // looks, until the window shows, whether it fits its screen
    static constexpr int kScreenChecks = 150, kScreenCheckMs = 100; // for fifteen seconds at most: a loaded machine shows a new window late
    int screenChecksLeft = 0;
    float wantedScale = 1.0f;        // the size the window opens towards (the stored one)
    juce::Point<int> openedSize;     // the window's size when the watch began
    juce::Point<int> askedForScreen; // the size the watch last asked for
    juce::Rectangle<int> lastSeen;   // the window's place and size at the watch's last look
    static constexpr int kAsksAgain = 2;
    int askAgainLeft = kAsksAgain;   // asks for the same size after a window manager undid it
    bool hostKeepsWindow = false;
};

// The frame (width, height) the standalone program's own window puts around the editor (its
// title bar, borders, the input notice and what the window manager adds), measured while that
// window shows; set by the standalone program itself, empty inside a host. Nothing while no
// such window shows.
std::function<std::optional<juce::Point<int>>()>& standaloneWindowFrame();
} // namespace zelk::tornavel::editor
