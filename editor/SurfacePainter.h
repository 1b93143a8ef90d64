// What the design surface paints behind its controls. Owns the static layer: what does not move,
// painted once into an image per skin, pixel scale, VAIVEN mode, set of lit panels and engine; a
// paint copies that image and then draws only what moves (the title, the status and hint lines,
// the FRENO glow), and nothing under the step lanes, which paint over all of it. It reads the
// controls' places and captions and the frame's lines through their functions. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelk::tornavel::editor
{
class Controls;
class Frame;

class SurfacePainter
{
public:
    // `standalone`: the window is the standalone program's (its own clock has a caption).
    SurfacePainter (const Controls&, Frame&, bool standalone);

    // The surface's own paint, for the VAIVEN mode it is laid out for.
    void paint (juce::Graphics& g, bool padMode);
    // How many times the static layer was painted afresh (each skin, pixel scale, VAIVEN mode
    // and set of lit panels once).
    int staticLayerBuilds() const { return cache.builds; }
    // The title's laid-out width in the display face of the current skin (the top row hangs on it).
    static int titleWidth();

private:
    void paintStaticLayer (juce::Graphics& g, int litMask);
    // Draws the part `pixels` (in the layer's pixels) of the static layer where the clip reaches.
    void drawStaticLayerWithin (juce::Graphics& g, juce::Rectangle<int> pixels, float pixelScale);
    void paintTitle (juce::Graphics& g);

    const Controls& controls;
    Frame& frame;
    const bool standalone;

    struct StaticLayer
    {
        juce::Image image;
        int skin = -1;
        float pixelScale = 0.0f;
        bool padMode = false;
        int litMask = -1;
        int engine = -1;
        int builds = 0;
    };
    StaticLayer cache;
};
} // namespace zelk::tornavel::editor
