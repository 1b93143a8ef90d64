/*
 * Builds and animates a scrolling credits overlay from a static table, plus the invisible
 * clickable spot that can lead to it. A size change runs the layout, which turns table rows into
 * positioned items, and then caches their glyphs and the background images. Painting only moves,
 * tints and fades those cached parts. A timer advances one animation clock that drives the
 * fade-in, the drifting light band and the footer, and it asks for a repaint only when the picture
 * would change. Layout, hover, scrolling and painting share the item list, whose bounds stay
 * unscrolled; the scroll offset is subtracted on use.
 */
#include "ui/views/ThanksPage.h"

#include "ui/widgets/Skins.h"

#include <cmath>

namespace zelk::thanks
{
// The dedication list. Every name here is made up for this product.
const ThanksRow thanksRows[kNumThanksRows] = {
    { 4, "GRACIA", "To everyone who stayed up for one more pass of the loop, and to the quiet hours that taught this filter to sing." },

    { 0, "FAMILY", nullptr },
    { 1, "Amaro Velisk", nullptr },     { 1, "Brisa Tornquell", nullptr },  { 1, "Caelo Ondrevar", nullptr },
    { 1, "Dalmi Quessar", nullptr },    { 1, "Elvio Marrask", nullptr },    { 1, "Fennet Orlavy", nullptr },
    { 1, "Gisla Vantrei", nullptr },    { 1, "Hobrin Sallqui", nullptr },   { 1, "Ilsa Drevomar", nullptr },
    { 1, "Jorvi Calpenth", nullptr },   { 1, "Kessa Lumbrae", nullptr },    { 1, "Lioran Estvik", nullptr },
    { 1, "Maelis Ponteroq", nullptr },  { 1, "Nidro Halvenqui", nullptr },  { 1, "Olvea Stranmir", nullptr },
    { 1, "Pavlo Yessandre", nullptr },  { 1, "Quinna Morvalet", nullptr },  { 1, "Ristan Obelquay", nullptr },
    { 1, "Selvi Andorrak", nullptr },   { 1, "Tamsel Brevique", nullptr },  { 1, "Ulmo Kastravel", nullptr },
    { 1, "Vessa Irrondal", nullptr },   { 1, "Wrenna Solquist", nullptr },  { 1, "Xandro Pelluvin", nullptr },
    { 1, "Yara Tollemqui", nullptr },   { 1, "Zeno Varrowick", nullptr },   { 1, "Abrel Quintaso", nullptr },
    { 1, "Bellis Ormand\xe9", nullptr }, { 1, "Corvo Lindqvarre", nullptr }, { 1, "Dessa Mirrowen", nullptr },
    { 1, "Emrik Solvan\xe9", nullptr },  { 1, "Faela Tornavik", nullptr },

    { 0, "FRIENDS", nullptr },
    { 1, "Garrow Pellinq", nullptr },   { 1, "Hessel Brondavi", nullptr },  { 1, "Ivo Quarrenton", nullptr },
    { 1, "Jessel Amarinth", nullptr },  { 1, "Korba Vellisande", nullptr }, { 1, "Lunet Osgrave", nullptr },
    { 1, "Mirro Talvesk", nullptr },    { 1, "Nessa Corivanth", nullptr },  { 1, "Obel Rasquin", nullptr },
    { 1, "Perrin Hallovar", nullptr },  { 1, "Quess Timbrello", nullptr },  { 1, "Rolla Venquist", nullptr },
    { 1, "Sabel Orrimond", nullptr },   { 1, "Tove Ansgrael", nullptr },    { 1, "Usko Brammelin", nullptr },
    { 1, "Vail Dorrenqui", nullptr },   { 1, "Wiss Ambrelo", nullptr },     { 1, "Yessin Kortavel", nullptr },
    { 1, "Zilda Marrowquin", nullptr }, { 1, "Amsel Tivenro", nullptr },

    { 0, "COMMUNITY", nullptr },
    { 1, "The Tuesday Patch Circle", nullptr }, { 1, "Everyone Who Sent a Bug Report", nullptr },
    { 1, "The Late-Night Testers", nullptr },

    { 0, "INSPIRATION", nullptr },
    { 1, "The Harbour Fog", nullptr },  { 1, "Night Trams", nullptr },        { 1, "Tape Hiss", nullptr },
    { 1, "Old Spring Reverbs", nullptr }, { 1, "Rain on a Tin Roof", nullptr }, { 1, "The Third Chorus", nullptr },
    { 1, "Broken Radios", nullptr },    { 1, "Cathedral Echoes", nullptr },   { 1, "Sea Glass", nullptr },
    { 1, "Cold Mornings", nullptr },    { 1, "The Last Train Home", nullptr }, { 1, "Paper Speakers", nullptr },
    { 1, "Low Tides", nullptr },        { 1, "Wind Chimes", nullptr },        { 1, "Long Drives", nullptr },
    { 1, "Streetlight Hum", nullptr },  { 1, "Vinyl Crackle", nullptr },      { 1, "Distant Thunder", nullptr },
    { 1, "Slow Clocks", nullptr },

    { 3, "And to whoever turns the very first knob tonight", "May every step you draw land where you hoped it would." },
};

namespace
{
// About 30 steps a second while the lines fade in.
constexpr int kFastTickMs = 33;
constexpr int kSlowTickMs = 66;  // once every line has faded in
// Keep this later than settledAfter(): the 84 items laid out from the current list finish fading
// at about 2.34 s, so the slower tick does not coarsen the fade.
constexpr float kSlowAfter = 3.0f; // s of animation clock
// The footer text occupies the strip from 24 to 8 px above the bottom edge, so this leaves 6 px
// between it and the content area.
constexpr float kFooterGap = 30.0f; // px at the bottom kept for the footer
constexpr float kWheelStep = 160.0f, kArrowStep = 120.0f, kPageStep = 500.0f;
constexpr int kBandStep = 8; // px

// topShade and bandColour also define the ground that readableInk measures against, so changing
// either one changes the heading and footer inks too.
const juce::Colour topShade { 0xff161615 }, bottomShade { 0xff0c0c0b };
const juce::Colour bandColour { 0xfffff4dc };
const juce::Colour headingInk { 0xff56544e }, mutedInk { 0xff8a877e }, brightInk { 0xffdcd8cc };

// Maps each byte straight to the code point of the same value, so 0xe9 becomes U+00E9. A null
// pointer gives an empty string, which section headings rely on because their detail is null.
juce::String fromLatin1 (const char* text)
{
    juce::String out;
    if (text == nullptr)
        return out;
    // The unsigned view matters: where plain char is signed, 0xe9 would be negative and widen to a
    // wrong code point.
    for (auto* p = reinterpret_cast<const unsigned char*> (text); *p != 0; ++p)
        out += juce::String::charToString (static_cast<juce::juce_wchar> (*p));
    return out;
}

// Capitals that also cover the accented Latin-1 letters, whatever the C library's locale.
juce::String capitals (const juce::String& text)
{
    juce::String out;
    // Lower-case accented letters sit 0x20 above their capitals, so 0xe9 becomes 0xc9. 0xf7 is the
    // division sign, not a letter, and is left out of the shift.
    for (auto c : text)
        out += juce::String::charToString ((c >= 0xe0 && c <= 0xfe && c != 0xf7) ? c - 0x20
                                                                                 : juce::CharacterFunctions::toUpperCase (c));
    return out;
}

// The kerning is a proportion of the font height, so 0.1 at height 17 adds 1.7 px after each
// character.
juce::Font makeFont (float height, float kerning)
{
    juce::Font font (height);
    font.setExtraKerningFactor (kerning);
    return font;
}

// Width and height are rounded on their own, not from the rounded edges, so the size stays the
// same at any scroll position. The cached glyphs are fitted to that size and paint() only needs
// the position.
juce::Rectangle<int> roundedBox (juce::Rectangle<float> box, float top)
{
    return { juce::roundToInt (box.getX()), juce::roundToInt (top), juce::roundToInt (box.getWidth()),
             juce::roundToInt (box.getHeight()) };
}

// Styles 1 and 4 both fall through to the bright ink.
juce::Colour baseColourOf (int style)
{
    return style == 3 ? headingInk : style == 2 ? mutedInk : brightInk;
}

} // namespace

// The 0x12 alpha has to match the centre of the glow drawn in cacheFrameParts(), or the contrast
// is measured against the wrong ground. paint() passes heading colours in after the band has
// brightened or dimmed them.
juce::Colour readableInk (juce::Colour ink)
{
    // Text meant to be read stands at least 3:1 against the lightest ground it can pass over:
    // the top of the shade under the band's brightest glow. The headings and the footer are
    // small, wide-spaced lettering whose thin strokes never cover a pixel whole: their ink is
    // taken to 4.5:1, so that what reaches the screen still reads at 3:1.
    const auto lightestGround = topShade.overlaidWith (bandColour.withAlpha ((juce::uint8) 0x12));
    return zelk::tornavel::readableColour (ink, lightestGround, 4.5);
}

float textWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // The -1 takes in all glyphs from index 0 on.
    return glyphs.getBoundingBox (0, -1, false).getWidth();
}

//==============================================================================
NameSpot::NameSpot()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip ("THANK YOU: the people behind this");
}

void NameSpot::mouseUp (const juce::MouseEvent& e)
{
    // On a mouse-up the modifiers still include the button just released, so this filters out
    // right clicks.
    if (e.mods.isRightButtonDown())
        return;
    // JUCE sends the release to the component that was pressed, even when the pointer has left it.
    // The bounds test lets the user cancel by dragging off.
    if (getLocalBounds().contains (e.getPosition()) && onClick)
        onClick();
}

//==============================================================================
Page::Page (juce::String name) : productName (std::move (name))
{
    // Without this grabKeyboardFocus() has no effect and the page's keys would not arrive.
    setWantsKeyboardFocus (true);
    // An opaque component promises to cover its whole area, so paint() must fill it on each path,
    // including when no backdrop image exists.
    setOpaque (true);
}

Page::~Page() = default;

// Can be called again while open or after closing: the scroll and the clock go back to zero, so
// the fade-in replays. A change of size runs resized() from within setBounds().
void Page::showOver (juce::Component& surface)
{
    if (getParentComponent() != &surface)
    {
        // Hidden while changing parent, so it does not appear on the new surface with its old
        // bounds.
        setVisible (false);
        surface.addChildComponent (this);
    }

    // The default is installed only when the owner has set nothing. An owner's own callback has to
    // hide the page itself, since close() only stops the timer.
    if (! onClose)
        onClose = [this] {
            stopTimer();
            setVisible (false);
        };

    setBounds (0, 0, surface.getWidth(), surface.getHeight());
    setVisible (true);
    scroll = 0.0f;
    time = 0.0f;
    startTimer (kFastTickMs);
    toFront (true);
    // Focus can only be taken by a component that is showing, so this comes after setVisible().
    grabKeyboardFocus();
}

void Page::timerCallback()
{
    const int interval = getTimerInterval();
    // The clock advances by the nominal interval, not by measured time: a 33 ms tick adds 0.033 s.
    // Late ticks slow the animation instead of making it jump.
    time += static_cast<float> (interval) / 1000.0f;
    // The interval test makes the switch happen once; at 66 ms it fails, so the timer is not
    // restarted on each tick.
    if (time > kSlowAfter && interval < 60)
        startTimer (kSlowTickMs);
    if (frameChanged())
        repaint();
}

// Tests the time of the last painted frame, not the current clock. If the last paint came just
// before the fade ended, one more frame is still due to show the lines at full strength.
bool Page::frameChanged() const
{
    // Once every line and the footer are fully drawn, a frame differs only when the band has
    // moved on a step; the mouse, the wheel and the keys repaint for themselves.
    return paintedTime <= settledAfter() || bandPosition() != paintedBandX;
}

float Page::settledAfter() const
{
    // Mirrors the fade formula in paint(): a 0.25 s delay, 0.018 s per item and 0.6 s of fade, so
    // change both together. With 84 items it gives 0.25 + 1.494 + 0.6 = 2.344 s. The minimum of 1
    // keeps the unsigned subtraction from wrapping on an empty list.
    const float lastLine = 0.25f + 0.018f * static_cast<float> (std::max<size_t> (items.size(), 1) - 1) + 0.6f;
    return std::max (lastLine, 2.3f); // the footer reaches its full alpha at 2.3 s
}

int Page::bandPosition() const
{
    // The centre swings between 8% and 92% of the width, with a full cycle of about 90 s. An exact
    // place of 605 px snaps to 76 steps, or 608 px.
    const float bandX = (0.5f + 0.42f * std::sin (0.07f * time)) * static_cast<float> (getWidth());
    return kBandStep * juce::roundToInt (bandX / static_cast<float> (kBandStep));
}

float Page::maxScroll() const
{
    // Content 900 px high on a 700 px page can scroll 900 - (700 - 30) = 230 px; content that fits
    // gives 0.
    return std::max (0.0f, contentHeight - (static_cast<float> (getHeight()) - kFooterGap));
}

juce::String Page::footerText() const
{
    // The same comparison as in maxScroll(), so scrolling is offered exactly when there is some
    // distance to scroll.
    return contentHeight > static_cast<float> (getHeight()) - kFooterGap ? "SCROLL = MOVE   CLICK OR ESC = CLOSE"
                                                                          : "CLICK OR ESC = CLOSE";
}

void Page::scrollBy (float delta)
{
    // A positive delta moves the content up; the clamp keeps both ends in reach.
    scroll = juce::jlimit (0.0f, maxScroll(), scroll + delta);
    repaint();
}

void Page::close()
{
    stopTimer();
    if (onClose)
        onClose();
}

void Page::mouseMove (const juce::MouseEvent& e)
{
    const auto at = e.position;
    int found = -1;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        // Item bounds are unscrolled while the mouse position is not, so the box is shifted by the
        // scroll first.
        if (item.style == 4 && item.bounds.translated (0.0f, -scroll).contains (at))
            found = static_cast<int> (i);
    }
    // Repaints only when the hovered name changes, not on each mouse move.
    if (found != hovered)
    {
        hovered = found;
        repaint();
    }
}

void Page::mouseExit (const juce::MouseEvent&)
{
    if (hovered >= 0)
    {
        hovered = -1;
        repaint();
    }
}

// A release of any button closes the page, also at the end of a drag.
void Page::mouseUp (const juce::MouseEvent&)
{
    close();
}

void Page::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Wheel up is positive and must reduce the scroll, hence the minus: a deltaY of 0.5 moves 80
    // px back towards the top.
    scrollBy (-kWheelStep * wheel.deltaY);
}

bool Page::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Returning false lets key combinations travel on to other handlers.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey || code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey)
    {
        close();
        return true;
    }
    if (code == juce::KeyPress::downKey)     { scrollBy (kArrowStep);  return true; }
    if (code == juce::KeyPress::upKey)       { scrollBy (-kArrowStep); return true; }
    if (code == juce::KeyPress::pageDownKey) { scrollBy (kPageStep);   return true; }
    if (code == juce::KeyPress::pageUpKey)   { scrollBy (-kPageStep);  return true; }
    return false;
}

//==============================================================================
void Page::resized()
{
    const int width = getWidth(), height = getHeight();
    // An empty size keeps the previous layout and avoids creating images without pixels.
    if (width < 1 || height < 1)
        return;
    // The order matters: cacheFrameParts() builds one glyph entry for each item that layOut() has
    // just produced.
    layOut (width, height);
    cacheFrameParts();
}

// Tries name sizes from 17 down to 11 in half steps, rebuilding all items each time, and keeps the
// first size whose content fits above the footer. If even 11 is too tall, that layout stays and
// the page scrolls.
void Page::layOut (int width, int height)
{
    const float W = static_cast<float> (width), H = static_cast<float> (height);
    const float available = H - kFooterGap;
    const float maxWidth = std::min (1100.0f, W - 80.0f);
    const float left = (W - maxWidth) / 2.0f;

    for (float s = 17.0f;; s -= 0.5f)
    {
        items.clear();
        // Scales the gaps, while the name and dedication title fonts follow s directly. Section
        // headings, intro lines and dedication details keep fixed sizes.
        const float scale = s / 17.0f;
        float y = 34.0f * scale;
        float order = 0.0f;

        // Appends one centred line and advances both y and the fade order. A widthLimit of 0, or
        // one wider than the page allows, means the full line width.
        auto addLine = [&] (const juce::String& text, const juce::Font& font, float lineHeight, int style,
                            float widthLimit = 0.0f) {
            const float lineWidth = (widthLimit > 0.0f && widthLimit <= maxWidth) ? widthLimit : maxWidth;
            items.push_back ({ text, font, { (W - lineWidth) / 2.0f, y, lineWidth, lineHeight }, style, order });
            order += 1.0f;
            y += lineHeight;
        };

        addLine ("THANK YOU", makeFont (12.0f, 0.5f), 18.0f, 3);
        addLine (productName + " exists because of these people.", makeFont (11.5f, 0.05f), 18.0f, 2);
        y += 22.0f * scale;

        const juce::Font nameFont = makeFont (s, 0.1f);
        const float gap = 30.0f * scale;
        const float rowHeight = 1.75f * s;
        juce::StringArray pendingNames;
        std::vector<float> pendingWidths;
        float rowWidth = 0.0f;

        // Places the collected names as one centred row. With maxWidth 920 and left 40, widths of
        // 100 and 200 plus a 30 px gap make 330, so the row starts at 40 + 295 = 335. It does
        // nothing when no names are waiting, and leaves resetting rowWidth to the caller.
        auto flushRow = [&] {
            if (pendingNames.isEmpty())
                return;
            float total = 0.0f;
            for (float w : pendingWidths)
                total += w;
            const auto n = static_cast<float> (pendingNames.size());
            float x = left + (maxWidth - (total + (n - 1.0f) * gap)) / 2.0f;
            for (int i = 0; i < pendingNames.size(); ++i)
            {
                const float w = pendingWidths[static_cast<size_t> (i)];
                // The box gets 2 px of slack on each side, for fitting and hovering; x still
                // advances by the bare text width, so the spacing is unaffected.
                items.push_back ({ pendingNames[i], nameFont, { x - 2.0f, y, w + 4.0f, rowHeight }, 4, order });
                order += 1.0f;
                x += w + gap;
            }
            y += rowHeight;
            pendingNames.clear();
            pendingWidths.clear();
        };

        for (const auto& row : thanksRows)
        {
            if (row.kind == 1)
            {
                const auto name = capitals (fromLatin1 (row.text));
                const float w = textWidth (nameFont, name);
                // With 800 px used, a 30 px gap and a 100 px name, 930 exceeds 920 and the name
                // starts a new row. A name wider than the line still gets a row of its own,
                // because an empty row accepts any width.
                if (! pendingNames.isEmpty() && rowWidth + gap + w > maxWidth)
                {
                    flushRow();
                    rowWidth = 0.0f;
                }
                // Worked out after the possible flush, so the first name of a new row is not
                // charged for a gap.
                const float countedGap = pendingNames.isEmpty() ? 0.0f : gap;
                pendingNames.add (name);
                pendingWidths.push_back (w);
                rowWidth += w + countedGap;
                continue;
            }

            // Names still waiting belong above this heading or dedication, so they are placed
            // before y moves on.
            flushRow();
            const auto text = fromLatin1 (row.text);
            const auto detail = fromLatin1 (row.detail);
            if (row.kind == 4)
            {
                addLine (capitals (text), makeFont (2.1f * s, 0.22f), 2.6f * s, 1);
                // Text over 90 characters gets room for two lines; the opening dedication has 112.
                addLine (detail, makeFont (13.0f, 0.0f), detail.length() > 90 ? 38.0f : 20.0f, 2, 600.0f);
            }
            else if (row.kind == 0)
            {
                y += 18.0f * scale;
                addLine (text, makeFont (10.5f, 0.6f), 20.0f, 3);
                y += 8.0f * scale;
            }
            else
            {
                y += 34.0f * scale;
                addLine (capitals (text), makeFont (1.15f * s, 0.16f), 1.9f * s, 1);
                addLine (detail, makeFont (13.0f, 0.0f), 20.0f, 2, 600.0f);
            }
            rowWidth = 0.0f;
        }

        // Places a last row if the list ends in names; with the closing dedication last, nothing
        // is waiting here.
        flushRow();
        contentHeight = y + 24.0f * scale;
        if (s <= 11.0f || contentHeight <= available)
            break;
    }

    // Shares spare height equally: 600 px of content in 670 px moves down by 35. Content that is
    // too tall stays at the top, so scrolling starts from its first line.
    const float centring = std::max (0.0f, available - contentHeight) / 2.0f;
    for (auto& item : items)
        item.bounds.translate (0.0f, centring);

    // A resize keeps the reading position as far as the new content height allows.
    scroll = juce::jlimit (0.0f, std::max (0.0f, contentHeight - available), scroll);
    if (hovered >= static_cast<int> (items.size()))
        hovered = -1;
}

void Page::cacheFrameParts()
{
    // Each item's glyphs, set once in its rounded box at (0, 0): a frame only moves and tints them.
    itemGlyphs.clear();
    // The list is cleared before this because addFittedText() appends; entries kept from an
    // earlier size would hold both sets of glyphs.
    itemGlyphs.resize (items.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        const auto box = roundedBox (item.bounds, item.bounds.getY());
        auto& cached = itemGlyphs[i];
        // Text may wrap to three lines and be squeezed to 90% of its width before it is cut short.
        cached.glyphs.addFittedText (item.font, item.text, 0.0f, 0.0f, static_cast<float> (box.getWidth()),
                                     static_cast<float> (box.getHeight()), juce::Justification::centred, 3, 0.9f);
        if (item.style == 3)
            cached.textWidth = textWidth (item.font, item.text);
    }

    const int width = getWidth(), height = getHeight();
    const float W = static_cast<float> (width), H = static_cast<float> (height);

    // Dropping the old backdrop and its position makes the next paint() compose one at the new
    // size, even if the band is still on the same step.
    backdrop = {};
    backdropBandX = std::numeric_limits<int>::min();
    background = juce::Image (juce::Image::RGB, width, height, false);
    {
        juce::Graphics g (background);
        g.setGradientFill (juce::ColourGradient (topShade, 0.0f, 0.0f, bottomShade, 0.0f, H, false));
        g.fillAll();
    }

    // The band's glow, centred in an image as wide as its reach on both sides; outside that
    // reach the gradient is fully transparent, so nothing is lost by clipping it there.
    const int reach = juce::roundToInt (0.55f * W);
    // The odd width gives the glow a true centre column: at W = 1000 the reach is 550 and the
    // image is 1101 px wide, with its centre at 550.
    lightBand = juce::Image (juce::Image::ARGB, 2 * reach + 1, height, true);
    {
        juce::Graphics g (lightBand);
        const float cx = static_cast<float> (reach), cy = 0.35f * H;
        g.setGradientFill (juce::ColourGradient (bandColour.withAlpha ((juce::uint8) 0x12), cx, cy,
                                                 bandColour.withAlpha ((juce::uint8) 0), cx + 0.55f * W, cy, true));
        g.fillAll();
    }
}

void Page::composeBackdrop (int bandX)
{
    backdropBandX = bandX;
    if (! background.isValid())
        return;
    // A JUCE image is a shared handle, so plain assignment would draw the band and grooves into
    // the stored gradient as well.
    backdrop = background.createCopy();
    juce::Graphics g (backdrop);
    if (lightBand.isValid())
        g.drawImageAt (lightBand, bandX - lightBand.getWidth() / 2, 0);

    // The grooves over the band: where it passes they keep their darkness.
    const float W = static_cast<float> (backdrop.getWidth());
    for (int pass = 0; pass < 2; ++pass)
    {
        g.setColour (pass == 0 ? juce::Colours::black.withAlpha ((juce::uint8) 0x59) : juce::Colours::white.withAlpha ((juce::uint8) 0x06));
        for (int i = 1; i <= 3; ++i)
            g.fillRect (juce::roundToInt (static_cast<float> (i) * W / 4.0f) + pass, 0, 1, backdrop.getHeight());
    }
}

void Page::paint (juce::Graphics& g)
{
    const float W = static_cast<float> (getWidth()), H = static_cast<float> (getHeight());
    const float t = time;

    const int bandStepX = bandPosition();
    // The costly composition runs only when the band reaches a new step or no backdrop exists yet.
    if (bandStepX != backdropBandX || ! backdrop.isValid())
        composeBackdrop (bandStepX);
    // frameChanged() compares against these two values, so they must describe the frame being
    // drawn.
    paintedBandX = bandStepX;
    paintedTime = t;
    if (backdrop.isValid())
        g.drawImageAt (backdrop, 0, 0);
    else
        g.fillAll (bottomShade);

    // The lines brighten by the band's exact place; only its glow is kept in steps.
    const float bandX = (0.5f + 0.42f * std::sin (0.07f * t)) * W;

    for (size_t i = 0; i < items.size() && i < itemGlyphs.size(); ++i)
    {
        const auto& item = items[i];
        const auto& box = item.bounds;
        const float top = box.getY() - scroll;
        // Lines scrolled wholly out of view are skipped.
        if (top + box.getHeight() < 0.0f || top > H)
            continue;
        // The item with order 10 starts at 0.25 + 0.18 = 0.43 s and is fully drawn at 1.03 s.
        const float fade = juce::jlimit (0.0f, 1.0f, (t - 0.25f - 0.018f * item.order) / 0.6f);
        if (fade <= 0.0f)
            continue;

        float k;
        // A hovered name gets a fixed boost. Other items range from 1.06 at the band's centre to
        // 0.86 at half a page width or more away; a quarter of the width away gives 0.96.
        if (item.style == 4 && static_cast<int> (i) == hovered)
            k = 1.25f;
        else
            k = 0.86f + 0.2f * (1.0f - std::min (1.0f, std::abs (box.getX() + box.getWidth() / 2.0f - bandX) / (0.5f * W)));

        const auto base = baseColourOf (item.style);
        // Only the brightness changes, so the tint is kept. The cap is needed: the bright ink at
        // about 0.86 times 1.25 would pass 1.
        auto colour = juce::Colour::fromHSV (base.getHue(), base.getSaturation(),
                                             std::min (1.0f, base.getBrightness() * k), 1.0f);
        if (item.style == 3)
            colour = readableInk (colour); // the headings are read, not only seen

        const auto r = roundedBox (box, top);
        const auto& glyphs = itemGlyphs[i].glyphs;
        auto drawAt = [&] (juce::Colour c, int dy) {
            g.setColour (c);
            glyphs.draw (g, juce::AffineTransform::translation (static_cast<float> (r.getX()),
                                                                static_cast<float> (r.getY() + dy)));
        };
        // A dark copy 1 px above and a faint light copy 1 px below make the text look engraved;
        // both go under the real ink and fade with it.
        drawAt (juce::Colours::black.withAlpha (0.75f * fade), -1);
        drawAt (juce::Colours::white.withAlpha (0.05f * fade), 1);
        drawAt (colour.withAlpha (fade), 0);

        if (item.style == 3)
        {
            const float tw = itemGlyphs[i].textWidth;
            const float centre = box.getX() + box.getWidth() / 2.0f;
            const float ruleY = top + box.getHeight() / 2.0f;
            g.setColour (headingInk.withAlpha (0.6f * fade));
            // Each rule is 56 px long and stands 18 px clear of the text, so the left one starts
            // 18 + 56 = 74 px before it.
            g.fillRect (juce::Rectangle<float> (centre - tw / 2.0f - 74.0f, ruleY, 56.0f, 1.0f));
            g.fillRect (juce::Rectangle<float> (centre + tw / 2.0f + 18.0f, ruleY, 56.0f, 1.0f));
        }
    }

    g.setFont (juce::Font (10.0f));
    // The footer fades in from 1.5 to 2.3 s, the end time settledAfter() counts on. It is placed
    // from the page height alone, so it stays put while the content scrolls.
    g.setColour (readableInk (headingInk).withAlpha (juce::jlimit (0.0f, 1.0f, (t - 1.5f) / 0.8f)));
    g.drawText (footerText(), juce::Rectangle<float> (0.0f, H - 24.0f, W, 16.0f), juce::Justification::centred, true);
}
} // namespace zelk::thanks
