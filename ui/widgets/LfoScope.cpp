/*
 * Draws the recent history of one LFO as a line over a still box. push() writes into a ring and
 * asks for a repaint when the picture would change; paint() unrolls the ring from its oldest
 * value, strokes it and marks the newest value with a dot. paint() also records the on switch in
 * paintedOn, which push() compares with the live switch. paintBox() lays the background first,
 * from held images if the look and feel keeps sprites, otherwise by drawing it directly.
 */
#include "ui/widgets/LfoScope.h"

#include "model/ParamTable.h"
#include "ui/widgets/ControlSprites.h"
#include "ui/widgets/LookAndFeel.h"
#include "ui/widgets/Skins.h"

#include <algorithm>
#include <memory>

namespace zelk::tornavel::ui
{
LfoScope::LfoScope (ViewServices& s, int index)
    : services (s), lfoIndex (juce::jlimit (0, 2, index))
{
}

void LfoScope::push (float value)
{
    // NaN would pass through jlimit into the path's points, and as it equals nothing it would make
    // each push repaint while it stayed in the ring. It is stored as 0, the middle line.
    const float v = std::isfinite (value) ? juce::jlimit (-1.0f, 1.0f, value) : 0.0f;
    // The ring shifts by one: the line stays as it is only when all sixty values equal the new one.
    const bool lineMoves = std::any_of (history.begin(), history.end(), [v] (float h) { return h != v; });
    history[(size_t) head] = v;
    head = (head + 1) % kHistory;
    // A flat line still repaints when the switch turns, because its colour follows the switch.
    // paintedOn changes in paint(), so the request repeats until a paint has happened.
    if (lineMoves || isLfoOn() != paintedOn)
        repaint();
}

bool LfoScope::isLfoOn() const
{
    return services.rawValue (idx::lfo (lfoIndex, idx::lfoOn)) > 0.5f;
}

void LfoScope::paintBox (juce::Graphics& g)
{
    const auto& p = currentPalette();
    const float w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> box (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f));
    const float inner = juce::jmax (0.0f, w - 10.0f);
    const float middle = juce::jmax (0.0f, h - 8.0f) / 2.0f + 4.0f;

    // Each of the three is an image of its own, blended in turn: they give the very pixels that
    // drawing them in turn gives, where one image of the three would round differently where the
    // outline crosses the box's edge.
    const auto paintLayer = [&] (juce::Graphics& lg, int layer) {
        if (layer == 0)
        {
            lg.setColour (p[Palette::well]);
            lg.fillRoundedRectangle (box, 3.0f);
        }
        else if (layer == 1)
        {
            lg.setColour (p[Palette::line]);
            lg.drawRoundedRectangle (box, 3.0f, 1.0f);
        }
        else if (inner > 0.0f)
        {
            lg.setColour (p[Palette::shade]);
            lg.fillRect (5.0f, (float) juce::roundToInt (middle), inner, 1.0f);
        }
    };

    auto* look = dynamic_cast<zelk::tornavel::LookAndFeel*> (&getLookAndFeel());
    if (look != nullptr && look->controlSprites().keeps())
    {
        if (const auto placement = ControlSprites::placementOf (g, getLocalBounds()))
        {
            auto& sprites = look->controlSprites();
            // Palette and sprite store are compared by address. A new skin, size, position or
            // transform fails the test and fetches the images again.
            const bool same = heldBox.images[0] != nullptr && heldBox.palette == &p && heldBox.sprites == &sprites
                              && heldBox.bounds == getLocalBounds() && heldBox.device == placement->device
                              && heldBox.toDevice == placement->toDevice;
            if (! same)
            {
                for (int i = 0; i < 3; ++i)
                {
                    SpriteKey key;
                    // The layer number is part of the key; without it the three layers would ask
                    // for the same image.
                    key << 'o' << &p << getWidth() << getHeight() << i;
                    heldBox.images[i] = sprites.get (*placement, key, [&paintLayer, i] (juce::Graphics& lg) { paintLayer (lg, i); });
                }
                heldBox.palette = &p;
                heldBox.sprites = &sprites;
                heldBox.bounds = getLocalBounds();
                heldBox.device = placement->device;
                heldBox.toDevice = placement->toDevice;
            }
            HeldLayer held[3];
            for (int i = 0; i < 3; ++i)
                held[i] = { &heldBox.images[i]->image, &heldBox.images[i]->held, placement->device.getPosition() };
            // When the blend returns false, control falls through to the direct drawing at the
            // end.
            if (blendHeldLayers (g, placement->device, held, 3))
                return;
        }
    }
    else
    {
        heldBox = {};
    }
    for (int i = 0; i < 3; ++i)
        paintLayer (g, i);
}

void LfoScope::paint (juce::Graphics& g)
{
    const auto& p = currentPalette();
    const float w = (float) getWidth(), h = (float) getHeight();
    paintBox (g);

    const float inner = juce::jmax (0.0f, w - 10.0f);
    const float height = juce::jmax (0.0f, h - 8.0f);
    const float middle = height / 2.0f + 4.0f;

    line.clear();
    line.preallocateSpace (3 * kHistory + 3);
    for (int i = 0; i < kHistory; ++i)
    {
        // With head at 10, i = 0 reads slot 10, the oldest value, and i = 59 reads slot 9, the
        // newest.
        const float value = history[(size_t) ((head + i) % kHistory)];
        // In a box of 130 x 40, x runs from 5 to 125; a value of 1 lies at y = 20 - 16 = 4 and -1
        // at y = 36.
        const juce::Point<float> point (5.0f + (float) i * inner / (float) (kHistory - 1), middle - value * height / 2.0f);
        if (i == 0)
            line.startNewSubPath (point);
        else
            line.lineTo (point);
    }

    paintedOn = isLfoOn();
    const auto colour = paintedOn ? p[Palette::cool].withAlpha ((juce::uint8) 230) : p[Palette::dim].withAlpha ((juce::uint8) 115);
    g.setColour (colour);
    // As Graphics::strokePath strokes it, into an outline kept between paints.
    stroke.clear();
    juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (stroke, line, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    g.fillPath (stroke);

    // The newest value sits one slot before head. Adding kHistory first keeps the index from going
    // negative: head 0 gives slot 59.
    const float newest = history[(size_t) ((head + kHistory - 1) % kHistory)];
    g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre ({ 5.0f + inner, middle - newest * height / 2.0f }));
}
} // namespace zelk::tornavel::ui
