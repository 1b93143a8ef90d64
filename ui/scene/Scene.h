#pragma once

#include "engine/EngineDisplay.h"
#include "ui/raster/CurveWalk.h"
#include "ui/raster/LineRasteriser.h"
#include "ui/scene/SceneNoise.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace zelk::tornavel::ui
{
// The night landscape behind the step lanes' picture: a sky and a ridge cached as images, a
// striped sun at the cut frequency, a scrolling wire terrain whose peaks follow the EDGE steps
// of the playing page, sixteen clusters of filaments, lightning on level jumps, tear lines and
// scanlines. The lines go through a small additive rasteriser into a float light buffer.
// Message thread only: advanced by the pane's tick, rendered from its paint.
//
// Its parts: the hashing and noise (SceneNoise.h), the tick's simulation (SceneSimulation.cpp),
// the cached sky, ridge and backdrop (SceneLayers.cpp), the frame put together from them
// (SceneRender.cpp) and the band, curves and line of light it hands to the rasteriser
// (SceneDrawing.cpp), whose pieces are in ui/raster (LineRasteriser, PixelRows).

// The colours of one frame, worked out by the pane from the skin at every paint.
struct SceneColours
{
    juce::Colour background, ink, warm, cool, hot, electric;
    bool light = false; // the background is light: lines are painted rather than glowing
};

class Scene
{
public:
    struct Filament
    {
        int first = 0;        // index of its first point in filamentPoints
        int count = 0;        // number of points
        float width = 0.0f;   // brightness weight
        bool glitched = false; // drawn with the red and cyan ghosts
    };

    // Draws on top of the landscape, straight into the frame image (physical pixels; the scale
    // is the physical pixels per point), before the frame goes onto the target.
    using Overlay = std::function<void (juce::Image& frame, float scale)>;

    static constexpr int kBars = 16;
    static constexpr int kTerrainRows = 24;
    static constexpr int kTerrainPoints = 64;

    // One tick of the simulation. edgeSteps holds the 64 EDGE step values as the view shows
    // them (heard while the audio runs, else raw).
    void advance (float width, float height, float dt, const EngineDisplay& display, float cutFlash,
                  const float* edgeSteps);

    // One frame into `area`: the landscape, the horizon line, the overlay, the tear lines and
    // the scanlines are all put together in the frame image, which reaches the target in one blit.
    void render (juce::Graphics& g, juce::Rectangle<float> area, const SceneColours& colours, float level,
                 const Overlay& overlay);

    // Blends a band across the whole frame, from y to y + height in points, at the pixel scale:
    // each pixel row takes the colour at the share of the row the band covers.
    static void blendBand (juce::Image::BitmapData& frame, float y, float height, float scale,
                           juce::Colour colour) noexcept;

    // Blends an antialiased curve through the points (physical pixels, x never decreasing,
    // moved down by yOffset) into the frame: a stroke `thickness` pixels wide, each pixel taking
    // the colour at the share of it the stroke covers. Segments with a non-finite end draw nothing.
    static void drawCurve (juce::Image::BitmapData& frame, const juce::Point<float>* points, size_t count,
                           float yOffset, float thickness, juce::Colour colour) noexcept;

    // Several strokes along the same points, as drawCurve() draws each in turn, in one walk
    // along the curve (at most kMostCurveStrokes; a stroke drawCurve() would not draw is left out).
    using CurveStroke = curveWalk::CurveStroke;
    static constexpr size_t kMostCurveStrokes = curveWalk::kMostStrokes;
    static void drawCurves (juce::Image::BitmapData& frame, const juce::Point<float>* points, size_t count,
                            const CurveStroke* strokes, size_t strokeCount) noexcept;

    // Adds one antialiased line of light (pixel units); nothing lands outside the buffer.
    static void rasteriseLine (GlowBuffer& buffer, float x0, float y0, float x1, float y1,
                               float red, float green, float blue, float coverage) noexcept;

    // Draws the ridge layer (its land in the fill, the stripes and its top line in the ink) in
    // logical units; the scene keeps it as an image of the rows it covers.
    static void drawRidge (juce::Graphics& g, float w, float h, float horizon, juce::Colour ink, juce::Colour fill);

    // Whether a tick leaves the filaments and the terrain to the next render, which builds them
    // from the same state the tick left: a tick whose frame is never drawn (a still picture, a
    // hidden window) then costs next to nothing. Off by default, so the shapes can be read
    // straight after a tick; the pane turns it on.
    bool shapesOnRender = false;
    // Builds the shapes a tick left to the render, if it left any.
    void buildDueShapes();

    // The sideways tear of the band of the picture at height y: whole bands shift every second
    // frame, more often and further with energy and flash. The pane's curves use it too.
    float rowGlitch (float y) const noexcept;

    // State, in the order the renderer keeps it; public so the pane and the tests can read it.
    float horizonFraction = 0.0f;
    float sunFraction = 0.0f;
    float energy = 0.0f;
    float flash = 0.0f;
    float strobe = 0.0f;
    float peakTrack = 0.0f;
    int frame = 0;
    SceneRandom random;
    float bars[kBars] {};
    float time = 0.0f;
    float heat = 0.0f;
    juce::Rectangle<float> bounds;
    float horizon = 0.0f;
    juce::Point<float> sun;
    std::vector<Filament> filaments;
    std::vector<juce::Point<float>> filamentPoints;
    std::vector<std::vector<juce::Point<float>>> terrain;
    std::vector<float> rowMask;
    std::vector<float> rowHeights; // per terrain row and pixel column, the highest of its height and those of the rows after it
    std::vector<float> terrainMask;
    // The light: the ink's lines as one sum a pixel, the ghosts' colours beside it.
    CoverageBuffer inkBuffer;
    GlowBuffer glowBuffer;
    // The frame in physical pixels: the backdrop, the sun, the ground and the converted light,
    // put together here and drawn onto the target in one blit.
    juce::Image glowImage;
    // The sky is one colour per pixel row: it is kept as a column one pixel wide (premultiplied,
    // clear below the horizon).
    juce::Image backgroundImage;
    // What a cached layer was drawn from: its colours, the horizon, the heat's twelfth (the sky
    // alone) and its size in pixels, the numbers as their bits. An empty key matches none.
    struct LayerKey
    {
        bool drawn = false;
        juce::uint32 ink = 0, fill = 0, horizonBits = 0, heatBits = 0;
        int width = 0, height = 0;

        bool operator== (const LayerKey& other) const noexcept
        {
            return drawn && other.drawn && ink == other.ink && fill == other.fill && horizonBits == other.horizonBits
                   && heatBits == other.heatBits && width == other.width && height == other.height;
        }
    };
    LayerKey backgroundKey;
    // The ridge covers only the rows between its highest point and the horizon: its image is
    // that band, whose first row is row ridgeTop of the picture.
    juce::Image ridgeImage;
    int ridgeTop = 0;
    LayerKey ridgeKey;
    // The fill with the sky, one pixel per row, and the fill with the sky and the ridge, the
    // whole picture; composed once per change of either layer or of the fill: every frame
    // starts as a copy of the second, and the sun's box goes back to the first.
    std::vector<juce::PixelARGB> skyBackdrop;
    juce::Image backdrop;
    juce::Colour backdropFill;

    // How often each cached layer was drawn anew (the cache tests read them).
    int backgroundBuilds = 0, ridgeBuilds = 0, glowImageBuilds = 0;

private:
    // The terrain's noise per row distance travelled, n^1.6 for each of its points; 32 slots
    // hold the 24 rows on show, keyed by the distance modulo 32.
    static constexpr int kTerrainNoiseRows = 32;
    struct TerrainNoiseRow
    {
        int travelled = 0;
        bool valid = false;
        float roughness[kTerrainPoints] {};
    };
    TerrainNoiseRow terrainNoise[kTerrainNoiseRows];
    // Each filament cluster's noise around its anchor, both octaves.
    sceneNoise::NoiseSheet filamentSheets[kBars][2];

    bool shapesDue = false;
    float shapesWidth = 0.0f, shapesHeight = 0.0f;

    void buildFilaments (float width);
    void buildTerrain (float width, float height);

    bool paintSkyLayer (float w, float scale, int pxW, int pxH, juce::Colour ink2, juce::Colour fill);
    bool paintRidgeLayer (float w, float h, float scale, int pxW, int pxH, juce::Colour ink2, juce::Colour fill);
    void composeBackdrop (int pxW, int pxH, juce::Colour fill, bool layersChanged);
    void blendRidge (juce::Image::BitmapData& to, juce::Rectangle<int> area) const noexcept;
    void paintSun (juce::Graphics& g, float h, juce::Colour fill, const SceneColours& colours);
    int paintSunArea (juce::Graphics& frame, float h, float scale, juce::Colour fill, const SceneColours& colours);
    void paintLight (float w, float h, float scale, int pxW, int pxH, juce::Colour ink2, juce::Colour fill,
                     const SceneColours& colours, float level);
    void lowerMaskToRow (float* mask, const std::vector<juce::Point<float>>& row, float scale, int pxW) const noexcept;
    void convertLight (juce::Colour ink2, juce::Colour fill, bool light);

    // The ground's outline across one pixel column (physical pixels).
    struct GroundColumn
    {
        float top = 0.0f, bottom = 0.0f; // the outline's height at the column's left and right sides
        float width = 1.0f;              // the part of the column inside the outline
        int firstRow = 0, fullRow = 0;   // the first row it touches, the first it covers whole
    };
    std::vector<GroundColumn> groundColumns;
    std::vector<float> scanlineRows;           // per pixel row, the share the scanlines cover
    std::vector<juce::uint32> scanlineSources; // per pixel row, the scanlines' colour there (0: none)
};
} // namespace zelk::tornavel::ui
