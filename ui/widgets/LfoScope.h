#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

#include "processor/ViewServices.h"
#include "ui/widgets/ControlSprites.h"

namespace zelk::tornavel::ui
{
// A small box drawing the last 60 outputs of one LFO as a line, newest at the right with a dot.
// The editor's timer pushes the published output every tick (message thread); the line is
// bright while the LFO's on switch is up and dim while it is off. Pushing allocates nothing, and
// repaints only when the line or its colour moves. The still box is blended from images the
// window's look and feel keeps.
class LfoScope : public juce::Component
{
public:
    static constexpr int kHistory = 60;

    LfoScope (ViewServices& services, int lfoIndex);

    // Stores one output (-1..1) and repaints the scope when its picture moved: a value unlike
    // one of the last sixty, or the on switch turned since the last paint.
    void push (float value);
    bool isLfoOn() const;

    void paint (juce::Graphics&) override;

    ViewServices& services;
    const int lfoIndex;                  // 0..2: LFO 1 to 3
    std::array<float, kHistory> history {}; // ring; the oldest value sits at head
    int head = 0;                        // where the next value goes
    bool paintedOn = false;              // the on switch as the last paint drew it

private:
    // The box, its outline and its middle line: the same pixels every paint.
    void paintBox (juce::Graphics& g);

    // The line and its stroke's outline, kept between paints so that their points are not
    // allocated anew each frame.
    juce::Path line, stroke;

    // The box's three images as the last paint took them, and what they were taken for: a box
    // painted again in the same place, size and skin blends them without asking for them by key.
    struct HeldBox
    {
        const void* palette = nullptr;
        const void* sprites = nullptr;
        juce::Rectangle<int> bounds;
        juce::Rectangle<int> device;
        juce::AffineTransform toDevice;
        std::shared_ptr<const ControlSprites::Sprite> images[3];
    };
    HeldBox heldBox;
};
} // namespace zelk::tornavel::ui
