#pragma once

#include "ui/widgets/ControlLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelk::tornavel::ui
{
// A control that ignores the right button, so a right-click can open the MIDI learn menu of its
// look's target (handled by the editor's mouse listener) without moving or toggling the control.
// Every other press, drag and release reaches T unchanged. Used over juce::Slider,
// juce::TextButton and IconKey.
template <typename T>
class Learnable : public WithLook<T>
{
public:
    using WithLook<T>::WithLook;

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (! e.mods.isPopupMenu())
            T::mouseDown (e);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (! e.mods.isPopupMenu())
            T::mouseDrag (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (! e.mods.isPopupMenu())
            T::mouseUp (e);
    }
};
} // namespace zelk::tornavel::ui
