#include "ui/widgets/DrawingHelpers.h"

#include "ui/widgets/ControlSprites.h"
#include "ui/widgets/EmbeddedFonts.h"
#include "ui/widgets/Skins.h"
#include "ui/widgets/TextReveal.h"

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace zelk::tornavel
{
juce::Font displayFont (float size)
{
    if (currentPalette().useDisplayTypeface)
    {
        const float height = juce::jmax (8.658009f, 0.72f * size);
        if (auto face = displayTypeface())
            return juce::Font (face).withHeight (height).withExtraKerningFactor (0.2f);
        return juce::Font (height).withExtraKerningFactor (0.2f);
    }

    const float scaled = size < 16.0f ? 1.3f * size : size;
    return juce::Font (juce::jmax (14.0f, scaled)).withExtraKerningFactor (0.06f);
}

juce::Font smallMonoFont()
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), 10.0f, juce::Font::plain);
}

juce::Font letteringFont (float height)
{
    return juce::Font (height).withExtraKerningFactor (0.06f);
}

juce::Font smallLetteringFont()
{
    return smallMonoFont().withExtraKerningFactor (0.04f);
}

juce::Colour dimLabelColour()
{
    const auto& palette = currentPalette();
    return readableColour (palette[Palette::dim], palette[Palette::panel], 5.0);
}

juce::Colour fadedLabelColour()
{
    const auto& palette = currentPalette();
    return mutedInk (palette[Palette::dim], palette[Palette::panel]);
}

PanelTitle splitPanelTitle (const juce::String& title)
{
    const int blank = title.indexOfChar (' ');
    const auto word = blank < 0 ? title : title.substring (0, blank);
    const auto after = blank < 0 ? juce::String() : title.substring (blank + 1).trimStart();
    // An empty first word (a title that starts with a blank) counts as digits: no badge, and
    // the title is what follows the blank.
    if (word.containsOnly ("0123456789"))
        return { word, after };
    return { {}, title };
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& title, bool lit)
{
    const auto& palette = currentPalette();
    g.setColour (palette[Palette::panel].withAlpha ((juce::uint8) 0xdb));
    g.fillRoundedRectangle (bounds, 4.0f);

    const auto outline = juce::Rectangle<float> (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                                 juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                                 juce::jmax (0.0f, bounds.getHeight() - 1.0f));
    g.setColour (lit ? palette[Palette::line] : palette[Palette::line].withAlpha ((juce::uint8) 0x80));
    g.drawRoundedRectangle (outline, 4.0f, 1.0f);

    if (title.isEmpty())
        return;

    const auto parts = splitPanelTitle (title);
    const auto anchor = bounds.getTopLeft() + juce::Point<float> (12.0f, 10.0f);
    float titleX = anchor.x;
    if (parts.badge.isNotEmpty())
    {
        const juce::Rectangle<float> badge (anchor.x, anchor.y, 20.0f, 13.0f);
        g.setColour (lit ? palette[Palette::ink].withAlpha ((juce::uint8) 0xd1)
                         : palette[Palette::dim].withAlpha ((juce::uint8) 0x99));
        g.fillRoundedRectangle (badge, 2.0f);
        g.setColour (palette[Palette::well]);
        g.setFont (smallLetteringFont());
        g.drawText (parts.badge, badge, juce::Justification::centred, true);
        titleX = anchor.x + 26.0f;
    }

    g.setFont (displayFont (10.5f));
    g.setColour (lit ? palette[Palette::ink].withAlpha ((juce::uint8) 0xd9)
                     : dimLabelColour());
    g.drawText (parts.rest, juce::Rectangle<float> (titleX, anchor.y - 1.0f, 300.0f, 15.0f),
                juce::Justification::centredLeft, true);
}

namespace
{
// Whether a glyph at this character is laid out as whitespace (GlyphArrangement's own rule).
bool laidOutAsWhitespace (juce::juce_wchar c) noexcept
{
    if (c > 0x20 && c < 0x7f)
        return false; // printable ASCII, the lettering's own
    return c == 0x00a0 || c == 0x2007 || c == 0x202f || c == 0x2060 || juce::CharacterFunctions::isWhitespace (c);
}

// A line whose text changed in the same look, laid out by GlyphArrangement, puts every glyph where
// the line before it put its glyph of the same index, when the font gives the new text the very
// same advances (bit for bit) and its whitespace stands where it stood: its glyphs' places are
// made from those advances, the area and the justification alone (spreading a justified line
// reads the characters themselves, so it is not taken). Then the line is made from the one before
// it without laying it out again: a glyph that stayed keeps its image, one that turned takes the
// image of its character in that place.
bool fillFromPrevious (ui::ControlSprites& kept, ui::ControlSprites::Line& line, const ui::ControlSprites::Line& previous,
                       const juce::String& text, const juce::Array<int>& glyphNumbers, const juce::Array<float>& offsets,
                       const juce::Font& font, juce::Colour colour, const juce::AffineTransform& toDevice)
{
    if (offsets.isEmpty() || offsets.size() != glyphNumbers.size() + 1 || (size_t) offsets.size() != previous.offsets.size()
        || std::memcmp (offsets.begin(), previous.offsets.data(), previous.offsets.size() * sizeof (float)) != 0
        || previous.characters.size() > (size_t) glyphNumbers.size())
        return false;
    auto t = text.getCharPointer();
    for (const auto before : previous.characters)
        if (laidOutAsWhitespace (t.getAndAdvance()) != laidOutAsWhitespace (before))
            return false;

    ui::SpriteKey key;
    size_t styleLength = 0;
    t = text.getCharPointer();
    size_t k = 0;
    for (size_t i = 0; i < previous.characters.size(); ++i)
    {
        const auto c = t.getAndAdvance();
        line.characters.push_back (c);
        if (laidOutAsWhitespace (c))
            continue;
        auto laid = previous.glyphs[k];
        if (laid.character == c)
        {
            line.images.push_back (previous.images[k]);
        }
        else
        {
            laid.character = c;
            if (styleLength == 0)
            {
                key << 'g' << colour.getARGB() << font;
                styleLength = key.bytes.size();
            }
            key.bytes.resize (styleLength);
            key << laid.character << laid.left << laid.baseline;
            const juce::PositionedGlyph glyph (font, c, glyphNumbers[(int) i], laid.left, laid.baseline,
                                               offsets[(int) i + 1] - offsets[(int) i], false);
            line.images.push_back (kept.get ({ laid.device, toDevice }, key, [&glyph, colour] (juce::Graphics& sg) {
                sg.setColour (colour);
                glyph.draw (sg);
            }));
        }
        line.glyphs.push_back (laid);
        line.layers.push_back ({ &line.images.back()->image, &line.images.back()->held, laid.device.getPosition() });
        ++k;
    }
    line.offsets = previous.offsets;
    line.reach = previous.reach;
    return true;
}
} // namespace

void drawKeptText (juce::Graphics& g, ui::ControlSprites& kept, const juce::String& text, const juce::Font& font,
                   juce::Colour colour, juce::Rectangle<float> area, juce::Justification justification)
{
    if (text.isEmpty() || ! g.clipRegionIntersects (area.getSmallestIntegerContainer()))
        return;

    // Laid out as Graphics::drawText lays a line out, so every glyph lands where it lands there
    // (made only when a line is laid out: an arrangement takes room for many glyphs up front).
    std::optional<juce::GlyphArrangement> arrangement;
    const auto layOut = [&]() -> juce::GlyphArrangement& {
        if (! arrangement.has_value())
        {
            arrangement.emplace();
            arrangement->addCurtailedLineOfText (font, text, 0.0f, 0.0f, area.getWidth(), false);
            arrangement->justifyGlyphs (0, arrangement->getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                        justification);
        }
        return *arrangement;
    };

    // One image a glyph in its place, blended one after another: they give exactly the pixels
    // the glyphs drawn one after another give (glyphs kept together in one image would not,
    // where two touch a pixel), and a number that changes every frame reuses the images of its
    // digits. An image reaches a quarter of the height past its glyph's box, for ink that leans
    // out. A line that stands where it stood is blended from the images it took last time; a
    // line whose text changed in the same look takes the images of the glyphs that stand where
    // they stood (the clock's digits that did not turn) from the line before it.
    if (kept.keeps())
    {
        if (const auto toDevice = ui::deviceTransformOf (g))
        {
            const auto look = ui::ControlSprites::LineLook::of (font, colour, area, justification, *toDevice);
            const ui::ControlSprites::Line* previous = nullptr;
            if (const auto* line = kept.findLine (look, text, &previous))
                if (ui::blendHeldLayers (g, line->reach, line->layers.data(), line->layers.size()))
                    return;

            // The advances the layout would take, kept with the line to tell whether the next
            // text in this look stands where this one stands.
            juce::Array<int> glyphNumbers;
            juce::Array<float> offsets;
            font.getGlyphPositions (text, glyphNumbers, offsets);
            auto& line = kept.lineToFill();
            bool placed = true;
            if (previous == nullptr || justification.testFlags (juce::Justification::horizontallyJustified)
                || ! fillFromPrevious (kept, line, *previous, text, glyphNumbers, offsets, font, colour, *toDevice))
            {
                line.clear();
                auto& glyphs = layOut();
                line.offsets.assign (offsets.begin(), offsets.end());
                const float margin = 0.25f * font.getHeight();
                ui::SpriteKey key;
                size_t styleLength = 0;
                line.images.reserve ((size_t) glyphs.getNumGlyphs());
                line.layers.reserve ((size_t) glyphs.getNumGlyphs());
                line.glyphs.reserve ((size_t) glyphs.getNumGlyphs());
                for (int i = 0; i < glyphs.getNumGlyphs() && placed; ++i)
                {
                    const auto& glyph = glyphs.getGlyph (i);
                    line.characters.push_back (glyph.getCharacter());
                    if (glyph.isWhitespace())
                        continue;
                    const auto placement = ui::ControlSprites::placementOf (*toDevice, glyph.getBounds().expanded (margin).getSmallestIntegerContainer());
                    placed = placement.has_value();
                    if (! placed)
                        continue;
                    const ui::ControlSprites::Line::Glyph laid { glyph.getCharacter(), glyph.getLeft(), glyph.getBaselineY(), placement->device };
                    const auto k = line.glyphs.size();
                    if (previous != nullptr && k < previous->glyphs.size() && previous->glyphs[k] == laid)
                    {
                        line.images.push_back (previous->images[k]);
                    }
                    else
                    {
                        if (styleLength == 0)
                        {
                            key << 'g' << colour.getARGB() << font;
                            styleLength = key.bytes.size();
                        }
                        key.bytes.resize (styleLength);
                        key << laid.character << laid.left << laid.baseline;
                        line.images.push_back (kept.get (*placement, key, [&glyph, colour] (juce::Graphics& sg) {
                            sg.setColour (colour);
                            glyph.draw (sg);
                        }));
                    }
                    line.glyphs.push_back (laid);
                    line.layers.push_back ({ &line.images.back()->image, &line.images.back()->held, placement->device.getPosition() });
                    line.reach = line.reach.isEmpty() ? placement->device : line.reach.getUnion (placement->device);
                }
            }
            if (placed)
            {
                const auto& keptLine = kept.keepLine (look, text, line);
                if (ui::blendHeldLayers (g, keptLine.reach, keptLine.layers.data(), keptLine.layers.size()))
                    return;
            }
            line.clear();
        }
    }
    g.setColour (colour);
    g.setFont (font);
    layOut().draw (g);
}

juce::Rectangle<float> drawBadge (juce::Graphics& g, const juce::String& text, float x, float y, juce::Font& font,
                                  juce::Colour fill, juce::Colour ink, bool rightAligned, bool muted, bool small,
                                  ui::ControlSprites* kept, ui::KeptRectangles* backs)
{
    if (text.isEmpty())
        return {};

    font.setHeight (juce::jmax (font.getHeight(), small ? 10.0f : 14.0f));
    g.setFont (font);
    // A revealed name (the scene's label) may show katakana, which the lettering faces lack.
    const bool kana = ui::holdsKatakana (text);
    const float textWidth = kana ? ui::revealedTextWidth (text, font) : font.getStringWidthFloat (text);
    const float fontHeight = font.getHeight();
    if (rightAligned)
        x -= textWidth;

    const juce::Rectangle<float> badge (x - 4.0f, y - fontHeight + 1.0f, textWidth + 8.0f, fontHeight + 3.0f);
    g.setColour (fill.withAlpha ((juce::uint8) 0xbf));
    if (backs == nullptr || ! ui::fillRectangleKept (g, badge, *backs))
        g.fillRect (badge);

    const auto opaqueFill = fill.withAlpha ((juce::uint8) 0xff);
    const auto colour = muted ? mutedInk (ink, opaqueFill) : readableColour (ink, opaqueFill, 5.0);
    g.setColour (colour);
    const juce::Rectangle<float> textArea (badge.getX() + 4.0f, badge.getY() - 1.0f, juce::jmax (0.0f, badge.getWidth() - 8.0f),
                                           badge.getHeight());
    const auto justification = rightAligned ? juce::Justification::centredRight : juce::Justification::centredLeft;
    if (kana)
    {
        ui::drawRevealedText (g, text, font, textArea, justification);
    }
    else if (kept != nullptr)
    {
        drawKeptText (g, *kept, text, font, colour, textArea, justification);
    }
    else
    {
        g.drawText (text, textArea, justification, false);
    }
    return badge;
}
} // namespace zelk::tornavel
