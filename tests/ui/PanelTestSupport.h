#pragma once

// What the panel tests share: synthesised mouse events and wheel moves, and PNG snapshots
// written into build/snapshots/ (relative to the build folder the tests run in).
#include <juce_gui_basics/juce_gui_basics.h>

namespace zelk::tornavel::test
{
// A mouse event on `component` at `position` (component coordinates), as a press, drag or
// release carries it; `mods` holds the button and keys.
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                      int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now,
                             clicks, false);
}

inline juce::MouseWheelDetails wheel (float deltaY)
{
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    return details;
}

// Renders `component` and writes it as <build>/snapshots/<name>.png; returns the image.
inline juce::Image writeSnapshot (juce::Component& component, const juce::String& name)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    // The build folder is the nearest parent of the test program that holds CMakeCache.txt.
    auto buildFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    while (! buildFolder.getChildFile ("CMakeCache.txt").existsAsFile() && ! buildFolder.isRoot())
        buildFolder = buildFolder.getParentDirectory();
    const auto folder = buildFolder.getChildFile ("snapshots");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
    return image;
}
} // namespace zelk::tornavel::test
