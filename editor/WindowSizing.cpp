// The window's size: the design surface scaled to fit whatever window it has, on both axes,
// centred, the rest painted with the background; the view menu's sizes asked of the host; a
// host that keeps its window at the size it had, which shows the chosen size inside its frame;
// and the screen: no size from the view menu or the settings makes the window larger than the
// usable area of the screen it is on. Message thread only.
#include "editor/WindowSizing.h"

#include "editor/EditorLayout.h"
#include "editor/EditorSettings.h"

#include <cmath>
#include <utility>

namespace
{
// How long a host may take to answer the view menu's size; it usually answers at once, or on
// the next turn of its loop.
constexpr juce::uint32 kHostAnswerMs = 1500;
// When to look whether the host left the window as it was without telling us.
constexpr int kHostFrameCheckMs = 300;

bool sameSize (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight();
}
} // namespace

namespace zelk::tornavel::editor
{
WindowSizing::WindowSizing (juce::Component& w, juce::Component& s, bool isStandalone, std::function<void (const juce::String&)> r)
    : window (w), surface (s), standalone (isStandalone), report (std::move (r))
{
}

void WindowSizing::fitSurfaceToWindow()
{
    const auto bounds = window.getLocalBounds();
    if (bounds.isEmpty())
        return;

    // The host's answer to the view menu: our own size (a yes), the size it had (it keeps its
    // window), or anything else (the host or the user resized it: a free size from now on).
    bool keptByHost = false;
    if (sizeRequest.open)
    {
        const bool fresh = juce::Time::getMillisecondCounter() - sizeRequest.since < kHostAnswerMs;
        if (sameSize (bounds, sizeRequest.asked))
            keptByHost = false;
        else if (fresh && sameSize (bounds, sizeRequest.before))
            keptByHost = true;
        else
            sizeRequest.open = false;
    }

    const float fit = std::min ((float) bounds.getWidth() / (float) kDesignWidth, (float) bounds.getHeight() / (float) kDesignHeight);
    const float scale = keptByHost ? std::min (sizeRequest.scale, fit) : fit;
    // Whole pixels either side, so the surface's still layer still lands one to one.
    const float left = std::round (((float) bounds.getWidth() - kDesignWidth * scale) * 0.5f);
    const float top = std::round (((float) bounds.getHeight() - kDesignHeight * scale) * 0.5f);
    surface.setBounds (0, 0, kDesignWidth, kDesignHeight);
    surface.setTransform (juce::AffineTransform::scale (scale).translated (left, top));

    hostKeepsWindow = keptByHost;
    if (keptByHost && ! std::exchange (sizeRequest.answerShown, true))
        report ("SIZE  |  " + juce::String (juce::roundToInt (scale * 100.0f)) + " %  |  THE HOST KEEPS ITS WINDOW AT "
                    + juce::String (bounds.getWidth()) + " x " + juce::String (bounds.getHeight()));
}

void WindowSizing::askHostForSize (float scale, juce::Rectangle<int> size)
{
    sizeRequest.scale = scale;
    sizeRequest.asked = size.withZeroOrigin();
    sizeRequest.before = window.getLocalBounds();
    sizeRequest.since = juce::Time::getMillisecondCounter();
    sizeRequest.open = true;
    sizeRequest.answerShown = false;

    if (sameSize (window.getLocalBounds(), size))
        fitSurfaceToWindow(); // no resize to come: the same window may show another scale now
    else
        window.setBounds (window.getX(), window.getY(), size.getWidth(), size.getHeight());

    // A plug-in host may leave its window as it was without a word: look again shortly.
    hostFrameCheck.onDue = [this] { takeHostFrame(); };
    hostFrameCheck.startTimer (kHostFrameCheckMs);
}

void WindowSizing::takeHostFrame()
{
    // Some plug-in wrappers stay at the host's size when the host refuses ours, with the editor
    // smaller inside them: take the frame back, so the chosen size shows centred in it.
    auto* frame = window.getParentComponent();
    if (frame == nullptr || ! sizeRequest.open || standalone)
        return;
    const auto area = window.getLocalArea (frame, frame->getLocalBounds());
    if (sameSize (window.getLocalBounds(), sizeRequest.asked) && sameSize (area, sizeRequest.before))
        window.setSize (area.getWidth(), area.getHeight());
}

float WindowSizing::surfaceScale() const
{
    return surface.getTransform().mat00;
}

juce::Rectangle<int> WindowSizing::surfaceCover() const
{
    // The whole pixels inside the scaled surface.
    const auto area = surface.getBounds().toFloat().transformedBy (surface.getTransform());
    return juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (area.getX()), (int) std::ceil (area.getY()),
                                                     (int) std::floor (area.getRight()), (int) std::floor (area.getBottom()))
        .getIntersection (window.getLocalBounds());
}

namespace
{
// Before the window is on the screen its frame can't be measured: the standalone window's
// title bar, input notice and borders, or a host window's title bar, are reserved instead,
// generously, so that no window opens larger than its screen; once it shows, the screen watch
// measures the frame and grows the window to the wanted size where that fits.
constexpr juce::Point<int> kStandaloneFrameReserve { 16, 100 };
constexpr juce::Point<int> kHostFrameReserve { 0, 40 };

const juce::Displays::Display* displayOf (const juce::Component& top)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (top.isOnDesktop())
        if (const auto* display = displays.getDisplayForRect (top.getScreenBounds()))
            return display;
    return displays.getPrimaryDisplay();
}
} // namespace

juce::Point<int> WindowSizing::roomOnScreen() const
{
    const auto* top = window.getTopLevelComponent();
    const auto* display = displayOf (*top);
    if (display == nullptr)
        return {};

    juce::Point<int> frame = standalone ? kStandaloneFrameReserve : kHostFrameReserve;
    if (standalone && top == &window && standaloneWindowFrame() != nullptr)
        if (const auto measured = standaloneWindowFrame()())
            frame = *measured; // a new editor for a window that shows (its state was reset)
    if (top->isOnDesktop() && top != &window)
    {
        // The window around the editor (the standalone's title bar, notice and borders), and
        // what the window manager adds around that.
        frame = { top->getWidth() - window.getWidth(), top->getHeight() - window.getHeight() };
        if (auto* peer = top->getPeer())
            if (const auto border = peer->getFrameSizeIfPresent())
                frame += { border->getLeftAndRight(), border->getTopAndBottom() };
        if (! standalone)
            frame += kHostFrameReserve;
    }
    const auto area = display->userArea;
    return { juce::jmax (1, area.getWidth() - frame.x), juce::jmax (1, area.getHeight() - frame.y) };
}

bool WindowSizing::fitsOnScreen (float scale) const
{
    return scaleFits (scale, roomOnScreen());
}

void WindowSizing::watchScreen (float wanted)
{
    wantedScale = wanted;
    openedSize = { window.getWidth(), window.getHeight() };
    askedForScreen = {};
    lastSeen = {};
    askAgainLeft = kAsksAgain;
    screenChecksLeft = kScreenChecks;
    screenCheck.onDue = [this] { keepWindowOnScreen(); };
    screenCheck.startTimer (kScreenCheckMs);
}

void WindowSizing::keepWindowOnScreen()
{
    const auto lookAgain = [this] {
        if (--screenChecksLeft > 0)
            screenCheck.startTimer (kScreenCheckMs);
    };
    auto* top = window.getTopLevelComponent();
    if (! window.isShowing() || ! top->isOnDesktop())
    {
        lookAgain();
        return;
    }

    // A window manager places and sizes a new window a moment after it shows, and answers a
    // resize a moment after it is asked: the window is measured once it has held still since
    // the last look.
    const auto seen = top->getScreenBounds();
    if (seen != lastSeen)
    {
        lastSeen = seen;
        lookAgain();
        return;
    }

    // Now the frame can be measured: a window too large for its screen shrinks, and one still
    // at the size it opened at takes the wanted size where that fits (the room reserved before
    // it showed may have been too small). A size the host gave it otherwise stays. A host that
    // keeps its window is not asked again; the standalone window, ours, is, should the window
    // manager have put back the size it had.
    const auto room = roomOnScreen();
    const juce::Point<int> now { window.getWidth(), window.getHeight() };
    const bool tooLarge = now.x > room.x || now.y > room.y;
    const float scale = largestFittingScale (wantedScale, room);
    const auto size = windowSizeForScale (scale);
    bool ask = size != now && (tooLarge || now == openedSize || size == askedForScreen);
    if (ask && size == askedForScreen)
        ask = standalone && top != &window && askAgainLeft-- > 0;
    if (ask)
    {
        askedForScreen = size;
        askHostForSize (scale, { 0, 0, size.x, size.y });
        lookAgain(); // placed once the window has its new size
        return;
    }

    // The standalone window is ours to place: its title bar and keys go back onto the screen.
    if (standalone && top != &window)
        if (const auto* display = displayOf (*top))
        {
            const auto area = display->userArea;
            auto bounds = top->getBounds();
            if (auto* peer = top->getPeer())
                if (const auto border = peer->getFrameSizeIfPresent())
                    bounds = border->addedTo (bounds);
            const auto placed = bounds.constrainedWithin (area);
            if (placed.getPosition() != bounds.getPosition())
                top->setTopLeftPosition (top->getPosition() + (placed.getPosition() - bounds.getPosition()));
        }
}

std::function<std::optional<juce::Point<int>>()>& standaloneWindowFrame()
{
    static std::function<std::optional<juce::Point<int>>()> measure;
    return measure;
}
} // namespace zelk::tornavel::editor
