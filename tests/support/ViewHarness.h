#pragma once

// Helpers for testing views without a display.
//
//   zelk::test::SkinScope skin (zelk::tornavel::Skin::zelk);   // skin for this test, restored after
//   zelk::tornavel::LookAndFeel look;  view.setLookAndFeel (&look);  ... view.setLookAndFeel (nullptr);
//   view.setBounds (0, 0, 200, 100);
//   auto image = zelk::test::render (view);                     // createComponentSnapshot, headless
//   zelk::test::writeSnapshot (image, "knob-noche");            // <build>/snapshots/knob-noche.png
//
//   zelk::test::Mouse mouse (view);                             // events in view's coordinates
//   mouse.press ({ 10, 10 });  mouse.drag ({ 10, 40 });  mouse.release();
//   mouse.click ({ 5, 5 }, juce::ModifierKeys::shiftModifier);
//   mouse.rightClick ({ 5, 5 });  mouse.doubleClick ({ 5, 5 });  mouse.wheel ({ 5, 5 }, 0.25f);
//   zelk::test::Mouse viaEditor (child, { &editor });           // also tells listeners, as JUCE does
//
// Menus are written as a builder returning juce::PopupMenu and a handler taking the chosen id;
// test both without showing anything:
//   auto items = zelk::test::menuItems (buildSomeMenu (...));  // ids, texts, headers, ticks
//   handleSomeMenuResult (..., items[1].id);
//
//   auto& repaints = zelk::test::logRepaints (view);           // what repaint() asked for since
//   view.tick(); EXPECT_TRUE (repaints.isEmpty());             // ... the log's last clear()
//
// HOME already points at a temporary folder (the shared test main).
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/widgets/Skins.h"

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <vector>

#ifndef ZELK_SNAPSHOT_DIR
#error "ZELK_SNAPSHOT_DIR comes from tests/CMakeLists.txt"
#endif

namespace zelk::test
{
// Outside an application JUCE installs no X error handler, and Xlib's default one ends the
// process on a harmless error (a window property with an unknown atom). Hosts install their
// own; so do the tests that open real windows. libX11 is the copy JUCE opened itself.
inline void ignoreXErrors()
{
    using Handler = int (*) (void*, void*);
    if (void* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY))
        if (auto setHandler = reinterpret_cast<Handler (*) (Handler)> (::dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
}

// Sets the module's skin for the scope of a test and puts the earlier one back.
struct SkinScope
{
    explicit SkinScope (int skin) : previous (zelk::tornavel::currentSkin) { zelk::tornavel::currentSkin = skin; }
    ~SkinScope() { zelk::tornavel::currentSkin = previous; }
    int previous;
};

// The folder the tests write their PNG snapshots into: <build>/snapshots.
inline juce::File snapshotFolder()
{
    juce::File folder (juce::String (ZELK_SNAPSHOT_DIR));
    folder.createDirectory();
    return folder;
}

// A picture of opaque noise from a fixed seed: whatever is blended over it shows in every pixel.
inline juce::Image noisePicture (juce::Image::PixelFormat format, int width, int height)
{
    juce::Image image (format, width, height, true, juce::SoftwareImageType());
    juce::Random random (38);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));
    return image;
}

// Paints the component and its children into an image, as the screen would show them.
inline juce::Image render (juce::Component& component, float scale = 1.0f)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

// Writes the image as <build>/snapshots/<name>.png and returns the file.
inline juce::File writeSnapshot (const juce::Image& image, const juce::String& name)
{
    auto file = snapshotFolder().getChildFile (juce::File::createLegalFileName (name) + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
    {
        juce::PNGImageFormat png;
        png.writeImageToStream (image, out);
    }
    return file;
}

inline juce::File snapshot (juce::Component& component, const juce::String& name, float scale = 1.0f)
{
    return writeSnapshot (render (component, scale), name);
}

// The repaints a component and its children ask for, in the component's own coordinates, as a
// window's peer would collect them. The component owns the log (it is made visible); painting it
// still paints it as usual.
//   auto& repaints = zelk::test::logRepaints (view);  ...  repaints.areas, repaints.clear()
struct RepaintLog : public juce::CachedComponentImage
{
    explicit RepaintLog (juce::Component& c) : owner (c) {}
    void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
    bool invalidateAll() override
    {
        areas.add (owner.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return true;
    }
    void releaseResources() override {}

    bool isEmpty() const { return areas.isEmpty(); }
    void clear() { areas.clear(); }

    juce::Component& owner;
    juce::RectangleList<int> areas;
};

inline RepaintLog& logRepaints (juce::Component& component)
{
    auto* log = new RepaintLog (component);
    component.setCachedComponentImage (log);
    component.setVisible (true);
    return *log;
}

// True when some pixel of the area differs from the area's first pixel: something was drawn.
inline bool hasInk (const juce::Image& image, juce::Rectangle<int> area = {})
{
    if (area.isEmpty())
        area = image.getBounds();
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty())
        return false;
    const auto first = image.getPixelAt (area.getX(), area.getY());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != first)
                return true;
    return false;
}

// The smallest rectangle holding every pixel in which two pictures of one size differ by more
// than `tolerance` levels in a channel (empty when none does): where a change shows.
inline juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b, int tolerance = 0)
{
    const auto differs = [tolerance] (juce::Colour p, juce::Colour q) {
        return std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance
               || std::abs (p.getBlue() - q.getBlue()) > tolerance || std::abs (p.getAlpha() - q.getAlpha()) > tolerance;
    };
    juce::Rectangle<int> area;
    const auto bounds = a.getBounds().getIntersection (b.getBounds());
    for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
        for (int x = bounds.getX(); x < bounds.getRight(); ++x)
            if (differs (a.getPixelAt (x, y), b.getPixelAt (x, y)))
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
    return area;
}

// Synthesised mouse events, delivered straight to the component's handlers (and then to the
// listeners given, the way JUCE's listener list would). Positions are in the component's own
// coordinates. Mouse tracks the press so drags and releases carry its position and time.
class Mouse
{
public:
    explicit Mouse (juce::Component& target, std::vector<juce::MouseListener*> listeners = {})
        : component (target), extraListeners (std::move (listeners)) {}

    static constexpr int left = juce::ModifierKeys::leftButtonModifier;
    static constexpr int right = juce::ModifierKeys::rightButtonModifier;

    // modifiers: button flags and/or shift, ctrl, alt, command; no button flag means left.
    void press (juce::Point<float> at, int modifiers = 0, int clicks = 1)
    {
        buttons = withButton (modifiers);
        downAt = at;
        downTime = juce::Time::getCurrentTime();
        current = at;
        dragged = false;
        clickCount = clicks;
        deliver (&juce::MouseListener::mouseDown, event (at, buttons));
    }

    void drag (juce::Point<float> to, int steps = 4)
    {
        const auto from = current;
        for (int i = 1; i <= juce::jmax (1, steps); ++i)
        {
            current = from + (to - from) * ((float) i / (float) juce::jmax (1, steps));
            dragged = dragged || current.getDistanceFrom (downAt) > 0.0f;
            deliver (&juce::MouseListener::mouseDrag, event (current, buttons));
        }
    }

    void release()
    {
        // The release event still names the button that went up, as JUCE's does.
        deliver (&juce::MouseListener::mouseUp, event (current, buttons));
        buttons = 0;
    }

    void click (juce::Point<float> at, int modifiers = 0) { press (at, modifiers); release(); }
    void rightClick (juce::Point<float> at, int modifiers = 0) { click (at, modifiers | right); }

    void doubleClick (juce::Point<float> at, int modifiers = 0)
    {
        click (at, modifiers);
        press (at, modifiers, 2);
        release();
        deliver (&juce::MouseListener::mouseDoubleClick, event (at, withButton (modifiers)));
    }

    void move (juce::Point<float> to, int modifiers = 0)
    {
        current = to;
        deliver (&juce::MouseListener::mouseMove, event (to, modifiers));
    }

    void enter (juce::Point<float> at) { deliver (&juce::MouseListener::mouseEnter, event (at, 0)); }
    void exit (juce::Point<float> at) { deliver (&juce::MouseListener::mouseExit, event (at, 0)); }

    // deltaY > 0 scrolls up / away from the user; modifiers as for press (no button added).
    void wheel (juce::Point<float> at, float deltaY, int modifiers = 0, float deltaX = 0.0f)
    {
        juce::MouseWheelDetails details;
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;
        const auto e = event (at, modifiers);
        component.mouseWheelMove (e, details);
        for (auto* listener : extraListeners)
            listener->mouseWheelMove (e, details);
    }

private:
    static int withButton (int modifiers)
    {
        return (modifiers & juce::ModifierKeys::allMouseButtonModifiers) != 0 ? modifiers : modifiers | left;
    }

    juce::MouseEvent event (juce::Point<float> at, int modifiers) const
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys (modifiers),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &component, &component,
                                 juce::Time::getCurrentTime(), downAt, downTime, clickCount, dragged);
    }

    void deliver (void (juce::MouseListener::*handler) (const juce::MouseEvent&), const juce::MouseEvent& e)
    {
        juce::Component::SafePointer<juce::Component> alive (&component);
        (component.*handler) (e);
        if (alive == nullptr)
            return;
        for (auto* listener : extraListeners)
            (listener->*handler) (e);
    }

    juce::Component& component;
    std::vector<juce::MouseListener*> extraListeners;
    juce::Point<float> downAt, current;
    juce::Time downTime;
    int buttons = 0;
    int clickCount = 1;
    bool dragged = false;
};

// One item of a built menu, flattened in order (sub-menu items follow their parent at depth + 1).
struct MenuItem
{
    int id = 0;
    juce::String text;
    bool isHeader = false;
    bool isSeparator = false;
    bool isEnabled = true;
    bool isTicked = false;
    bool hasSubMenu = false;
    int depth = 0;
    const juce::PopupMenu* subMenu = nullptr; // the menu's own, alive while the menu is
};

inline void collectMenuItems (const juce::PopupMenu& menu, int depth, std::vector<MenuItem>& out)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        MenuItem row;
        row.id = item.itemID;
        row.text = item.text;
        row.isHeader = item.isSectionHeader;
        row.isSeparator = item.isSeparator;
        row.isEnabled = item.isEnabled;
        row.isTicked = item.isTicked;
        row.hasSubMenu = item.subMenu != nullptr;
        row.depth = depth;
        row.subMenu = item.subMenu.get();
        out.push_back (row);
        if (item.subMenu != nullptr)
            collectMenuItems (*item.subMenu, depth + 1, out);
    }
}

inline std::vector<MenuItem> menuItems (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    collectMenuItems (menu, 0, items);
    return items;
}

// The menu's own items only, as the user sees them before opening a sub-menu.
inline std::vector<MenuItem> topMenuItems (const juce::PopupMenu& menu)
{
    auto items = menuItems (menu);
    items.erase (std::remove_if (items.begin(), items.end(), [] (const MenuItem& item) { return item.depth > 0; }), items.end());
    return items;
}

// The ids of the items that can be chosen (no headers, separators or sub-menu parents).
inline std::vector<int> menuIds (const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    for (const auto& item : menuItems (menu))
        if (! item.isHeader && ! item.isSeparator && ! item.hasSubMenu)
            ids.push_back (item.id);
    return ids;
}

inline const MenuItem* findMenuItem (const std::vector<MenuItem>& items, int id)
{
    for (const auto& item : items)
        if (item.id == id && ! item.isHeader && ! item.isSeparator)
            return &item;
    return nullptr;
}
} // namespace zelk::test
