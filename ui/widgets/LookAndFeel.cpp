/*
 * Paints keys, boxes, labels, sliders, menus and tooltips from the current palette. Cached
 * controls share one pattern: the state that affects the picture goes into a SpriteKey, and the
 * sprite store gets a painter to go with it, so whatever a painter reads must also be in its key.
 * A control may show a heard state beside its own value; readHeard(), heardPosition() and
 * rotaryLayout() settle which one is drawn. A knob is split into a face and hands, so that a small
 * move can reuse the face. The instances installed as JUCE's default form a list, so that
 * releasing one can hand the default back to an earlier one.
 */
#include "ui/widgets/LookAndFeel.h"

#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/EmbeddedFonts.h"
#include "ui/widgets/Skins.h"
#include "ui/widgets/TextReveal.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelk::tornavel
{
namespace
{
// The look and feels installed as the default, oldest first (message thread).
std::vector<LookAndFeel*>& defaultInstallers()
{
    static std::vector<LookAndFeel*> installers;
    return installers;
}

using ui::KeyStyle;
using ui::KnobSide;

bool hasLamp (KeyStyle style)
{
    return style == KeyStyle::light || style == KeyStyle::roll || style == KeyStyle::player;
}

juce::Rectangle<float> insetHalf (float w, float h)
{
    return { 0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f) };
}

// Angles run clockwise from the top, as JUCE's rotary angles do: 0 gives the point straight above
// the centre, and a quarter turn the point to its right. The cosine is subtracted because y grows
// downwards.
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

juce::Rectangle<float> knobBody (const LookAndFeel::RotaryLayout& layout)
{
    // The body leaves 9 units of the radius for the ticks and the heard mark. A knob with a radius
    // under 9 gets an empty body instead of a negative size.
    const float body = juce::jmax (0.0f, layout.radius - 9.0f);
    return { layout.centre.x - body, layout.centre.y - body, 2.0f * body, 2.0f * body };
}

bool isVerticalStyle (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical
        || style == juce::Slider::TwoValueVertical || style == juce::Slider::ThreeValueVertical;
}

} // namespace

LookAndFeel::LookAndFeel()
{
    uiTypeface = makeUiTypeface();
    // Without a typeface of its own the look and feel stays on JUCE's default sans serif.
    if (uiTypeface != nullptr)
        setDefaultSansSerifTypeface (uiTypeface);
    applyPalette();
}

LookAndFeel::~LookAndFeel()
{
    // JUCE holds the default as a plain pointer, so it must be moved elsewhere before this object
    // is gone.
    releaseDefault();
}

void LookAndFeel::installAsDefault()
{
    auto& installers = defaultInstallers();
    // Removing this instance before adding it keeps it in the list once. Installing it a second
    // time moves it to the end, which makes it the latest.
    installers.erase (std::remove (installers.begin(), installers.end(), this), installers.end());
    installers.push_back (this);
    installedAsDefault = true;
    juce::LookAndFeel::setDefaultLookAndFeel (this);
}

void LookAndFeel::releaseDefault()
{
    // Makes a second call harmless, such as the destructor's after an explicit release.
    if (! installedAsDefault)
        return;
    installedAsDefault = false;

    auto& installers = defaultInstallers();
    installers.erase (std::remove (installers.begin(), installers.end(), this), installers.end());
    // The default moves only if it is still this instance. With A and then B installed, releasing
    // B brings A back, while releasing A first leaves B in place. An empty list passes null, which
    // returns JUCE to its own default.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
        juce::LookAndFeel::setDefaultLookAndFeel (installers.empty() ? nullptr : installers.back());
}

// Copies palette colours into JUCE's colour ids for the parts that look them up there. The copies
// don't follow the palette, so this has to run again after a change of skin; the painters here
// read currentPalette() at each call.
void LookAndFeel::applyPalette()
{
    const auto& p = currentPalette();
    setColour (juce::ResizableWindow::backgroundColourId, p[Palette::background]);
    setColour (juce::PopupMenu::backgroundColourId, p[Palette::well]);
    setColour (juce::PopupMenu::textColourId, p[Palette::ink]);
    setColour (juce::PopupMenu::headerTextColourId, p[Palette::dim]);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, p[Palette::ink].withAlpha ((juce::uint8) 0xd9));
    setColour (juce::PopupMenu::highlightedTextColourId, p[Palette::well]);
    setColour (juce::TooltipWindow::backgroundColourId, p[Palette::well]);
    setColour (juce::TooltipWindow::textColourId, p[Palette::ink]);
    setColour (juce::AlertWindow::backgroundColourId, p[Palette::panel]);
    setColour (juce::AlertWindow::textColourId, p[Palette::ink]);
    setColour (juce::TextEditor::backgroundColourId, p[Palette::well]);
    setColour (juce::TextEditor::textColourId, p[Palette::ink]);
    setColour (juce::TextEditor::outlineColourId, p[Palette::shade]);
    setColour (juce::TextEditor::focusedOutlineColourId, p[Palette::ink]);
    setColour (juce::TextButton::buttonColourId, p[Palette::raised]);
    setColour (juce::TextButton::textColourOffId, p[Palette::ink]);
    setColour (juce::BubbleComponent::backgroundColourId, p[Palette::well]);
    setColour (juce::BubbleComponent::outlineColourId, p[Palette::line]);
}

void LookAndFeel::drawWell (juce::Graphics& g, juce::Rectangle<float> r, bool highlighted)
{
    const auto& p = currentPalette();
    g.setColour (highlighted ? p[Palette::raised].brighter (0.06f) : p[Palette::well]);
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (highlighted ? p[Palette::ink].withAlpha ((juce::uint8) 0x73) : p[Palette::line]);
    g.drawRoundedRectangle (r, 3.0f, 1.0f);
}

// Whether the key should look lit: the heard state if the control's look holds one, otherwise the
// button's own toggle. paintKeyFace() outlines the key when the two differ.
bool LookAndFeel::readHeard (const juce::Button& button)
{
    const auto* look = ui::lookOf (button);
    return look != nullptr && look->heardOn.has_value() ? *look->heardOn : button.getToggleState();
}

std::optional<float> LookAndFeel::heardPosition (const juce::Component& component)
{
    const auto* look = ui::lookOf (component);
    if (look == nullptr || ! look->heardPosition.has_value())
        return std::nullopt;
    const auto value = (float) *look->heardPosition;
    // The clamp alone would let NaN through into the drawing coordinates, so a value that isn't
    // finite counts as nothing heard. A finite 1.2 becomes 1.
    return std::isfinite (value) ? std::optional<float> (juce::jlimit (0.0f, 1.0f, value)) : std::nullopt;
}

//==============================================================================
float LookAndFeel::RotaryLayout::tickAngle (int i) const noexcept
{
    // Each tick sits in the middle of its slot. With 20 ticks the first lies at 2.5 % of the sweep
    // and the last at 97.5 %, so a unipolar knob at its start lights none and at its end lights
    // all.
    return startAngle + ((float) i + 0.5f) * (endAngle - startAngle) / (float) tickCount;
}

bool LookAndFeel::RotaryLayout::tickLit (int i) const noexcept
{
    const float angle = tickAngle (i);
    // The min and max let the lit arc run either way from the origin. A bipolar knob with 20 ticks
    // at position 0.25 lights ticks 5 to 9, between a quarter and the middle of the sweep. A
    // disabled knob lights none.
    return enabled && angle >= juce::jmin (originAngle, litEndAngle) && angle <= juce::jmax (originAngle, litEndAngle);
}

int LookAndFeel::RotaryLayout::litTickCount() const noexcept
{
    int lit = 0;
    for (int i = 0; i < tickCount; ++i)
        lit += tickLit (i) ? 1 : 0;
    return lit;
}

LookAndFeel::RotaryLayout LookAndFeel::rotaryLayout (int x, int y, int width, int height, float sliderPos,
                                                     float startAngle, float endAngle, const juce::Slider& slider)
{
    RotaryLayout layout;
    // The margin of 2 on each side leaves room for the heard mark, which reaches 1 beyond the
    // radius.
    const juce::Rectangle<float> area ((float) x + 2.0f, (float) y + 2.0f, (float) juce::jmax (0, width - 4),
                                       (float) juce::jmax (0, height - 4));
    layout.centre = area.getCentre();
    layout.diameter = juce::jmin (area.getWidth(), area.getHeight());
    layout.radius = layout.diameter / 2.0f;
    // A 48 x 48 knob has a diameter of 44 after the margin and gets 20 ticks; at 49 x 49 it gets
    // 28. drawRotarySlider() packs the ticks into 32 bits, so a larger count would need a wider
    // mask there.
    layout.tickCount = layout.diameter > 44.0f ? 28 : 20;
    layout.startAngle = startAngle;
    layout.endAngle = endAngle;
    layout.valueAngle = startAngle + sliderPos * (endAngle - startAngle);
    const auto* look = ui::lookOf (slider);
    // A bipolar knob lights from the middle of its sweep, any other from its start.
    layout.originAngle = look != nullptr && look->bipolar ? (startAngle + endAngle) / 2.0f : startAngle;
    const auto heard = heardPosition (slider);
    // The lit arc ends at the heard position if there is one, while valueAngle keeps the knob's
    // own value for the pointer. Without a heard position both angles are the same.
    layout.litEndAngle = heard ? startAngle + *heard * (endAngle - startAngle) : layout.valueAngle;
    layout.enabled = slider.isEnabled();
    return layout;
}

//==============================================================================
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    const auto& p = currentPalette();
    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    const auto b = insetHalf (w, h);
    const auto style = ui::keyStyleOf (button);

    // Tab, preset and icon keys return early with little or no background, drawn straight to the
    // target; the remaining styles get a cached face.
    if (style == KeyStyle::tab)
    {
        if (button.getToggleState())
        {
            g.setColour (p[Palette::ink]);
            g.fillRect (w / 2.0f - 10.0f, h - 2.5f, 20.0f, 2.0f);
        }
        return;
    }
    if (style == KeyStyle::preset)
        return;
    if (style == KeyStyle::icon)
    {
        if (highlighted || down)
        {
            g.setColour (p[Palette::ink].withAlpha ((juce::uint8) 0x14));
            g.fillRect (b);
        }
        return;
    }

    const bool shown = readHeard (button);
    const bool toggled = button.getToggleState();
    ui::SpriteKey key;
    // Both shown and toggled belong in the key, because the face draws an outline when they
    // differ. The pressed state is left out, as paintKeyFace() doesn't use it; a painter that did
    // would need it here.
    key << 'b' << &p << style << button.getWidth() << button.getHeight() << shown << toggled << highlighted;
    sprites.draw (g, button.getLocalBounds(), key, [&] (juce::Graphics& sg) { paintKeyFace (sg, w, h, style, shown, toggled, highlighted); });
}

void LookAndFeel::paintKeyFace (juce::Graphics& g, float w, float h, KeyStyle style, bool shown, bool toggled, bool highlighted)
{
    const auto& p = currentPalette();
    const auto b = insetHalf (w, h);
    const bool light = style == KeyStyle::light;
    const bool lamp = hasLamp (style);
    // Light keys take the warm accent, the other keys with a lamp the cool one, and keys without a
    // lamp the ink.
    const auto accent = light ? p[Palette::warm] : (lamp ? p[Palette::cool] : p[Palette::ink]);

    if (shown)
    {
        g.setColour (accent.withAlpha ((juce::uint8) 0xd9));
        g.fillRoundedRectangle (b, 3.0f);
    }
    else
    {
        drawWell (g, b, highlighted);
    }

    if (lamp)
    {
        // On a lit key the face already has the accent colour, so the lamp switches to the well
        // colour to stand out.
        g.setColour (shown ? p[Palette::well] : accent.withAlpha ((juce::uint8) 0x73));
        g.fillEllipse (4.5f, h / 2.0f - 2.0f, 4.0f, 4.0f);
    }

    // The heard state disagrees with the button: outline it in the heard colour.
    if (shown != toggled)
    {
        // Warm marks what is heard, except on a key whose accent is already warm, where the
        // outline would merge with the face; there it is ink.
        g.setColour (accent == p[Palette::warm] ? p[Palette::ink] : p[Palette::warm]);
        g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f), 3.0f, 1.4f);
    }
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    const auto& p = currentPalette();
    const auto style = ui::keyStyleOf (button);
    const auto readable = dimLabelColour();

    juce::Colour colour;
    if (style == KeyStyle::tab)
        colour = button.getToggleState() ? p[Palette::ink]
               : highlighted             ? p[Palette::ink].withAlpha ((juce::uint8) 0xcc)
                                         : readable;
    else if (style == KeyStyle::icon)
        colour = highlighted ? p[Palette::ink] : readable;
    else if (style == KeyStyle::preset)
        colour = highlighted ? p[Palette::ink] : p[Palette::ink].withAlpha ((juce::uint8) 0xe6);
    else
        colour = readHeard (button) ? p[Palette::well] : highlighted ? p[Palette::ink] : readable;

    // Comes after the style's choice so that a disabled key fades whatever its style, toggle or
    // hover state.
    if (! button.isEnabled())
        colour = fadedLabelColour();

    juce::Font font = style == KeyStyle::tab    ? displayFont (p.useDisplayTypeface ? 11.0f : 14.0f)
                    : style == KeyStyle::preset ? letteringFont (15.5f)
                    : style == KeyStyle::icon   ? letteringFont (16.0f)
                                                : letteringFont (14.0f);

    // Moves the text away from the lamp at the left: on a key 60 wide the area runs from 6 to 60
    // and its centre shifts from 30 to 33. The jmin keeps the area's width from going negative on
    // a very narrow key.
    const int inset = hasLamp (style) ? juce::jmin (button.getWidth(), 6) : 0;
    const juce::Rectangle<int> area (inset, 0, button.getWidth() - inset, button.getHeight());
    const auto text = button.getButtonText();
    ui::SpriteKey key;
    // The resolved colour stands in for the palette and the hover, toggle and enabled states, so
    // states that end in the same colour share a key.
    key << 't' << colour.getARGB() << area << font << text;
    sprites.draw (g, button.getLocalBounds(), key, [&] (juce::Graphics& sg) {
        sg.setColour (colour);
        // The preset key shows its name's reveal, katakana and all.
        ui::drawFittedRevealedText (sg, text, font, area, juce::Justification::centred, 0.75f);
    });
}

//==============================================================================
void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto* look = ui::lookOf (box);
    const bool over = box.isMouseOver (true), differs = look != nullptr && look->heardChoiceDiffers, enabled = box.isEnabled();
    ui::SpriteKey key;
    // paintBoxFace() gets these same values as arguments, so a new input to it has to be added to
    // the key as well. The chosen text is not part of this picture; it belongs to the box's label.
    key << 'c' << &currentPalette() << width << height << over << differs << enabled;
    sprites.draw (g, { 0, 0, width, height }, key, [&] (juce::Graphics& sg) { paintBoxFace (sg, width, height, over, differs, enabled); });
}

void LookAndFeel::paintBoxFace (juce::Graphics& g, int width, int height, bool over, bool differs, bool enabled)
{
    const auto& p = currentPalette();
    drawWell (g, insetHalf ((float) width, (float) height), over);

    if (differs)
    {
        g.setColour (p[Palette::warm]);
        g.drawRoundedRectangle (1.0f, 1.0f, (float) juce::jmax (0, width - 2), (float) juce::jmax (0, height - 2), 3.0f, 1.2f);
    }

    // The arrow hangs from the right edge: in a box 100 wide its tip is at x = 90.5 and its base
    // runs from 87.5 to 93.5.
    const float ax = (float) width - 9.5f, cy = (float) height / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (ax - 3.0f, cy - 1.5f, ax + 3.0f, cy - 1.5f, ax, cy + 2.0f);
    g.setColour (enabled ? p[Palette::ink].withAlpha ((juce::uint8) 0x99) : p[Palette::dim].withAlpha ((juce::uint8) 0x66));
    g.fillPath (arrow);
}

void LookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // A label being edited goes straight to the base class, without a cached image.
    if (label.isBeingEdited())
    {
        LookAndFeel_V4::drawLabel (g, label);
        return;
    }
    ui::SpriteKey key;
    // The base class draws from these properties, so each of them has to be in the key. The
    // label's own colours are resolved here, which makes the palette's address unnecessary.
    key << 'l' << label.getWidth() << label.getHeight() << label.isEnabled() << getLabelFont (label)
        << getLabelBorderSize (label) << label.getJustificationType() << label.getMinimumHorizontalScale()
        << label.findColour (juce::Label::backgroundColourId).getARGB() << label.findColour (juce::Label::textColourId).getARGB()
        << label.findColour (juce::Label::outlineColourId).getARGB() << label.getText();
    sprites.draw (g, label.getLocalBounds(), key, [&] (juce::Graphics& sg) { LookAndFeel_V4::drawLabel (sg, label); });
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return letteringFont (14.0f);
}

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Leaves 4 at the left and 12 at the right for the arrow: a box 100 wide gives the label x = 4
    // to 88.
    label.setBounds (4, 0, juce::jmax (0, box.getWidth() - 16), box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, currentPalette()[Palette::ink]);
    label.setJustificationType (juce::Justification::centredLeft);
}

//==============================================================================
void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto& p = currentPalette();
    g.fillAll (p[Palette::well]);
    g.setColour (p[Palette::ink].withAlpha ((juce::uint8) 0x4c));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return letteringFont (15.0f);
}

int LookAndFeel::getPopupMenuBorderSize()
{
    return 4;
}

//==============================================================================
void LookAndFeel::drawLinearSlider (juce::Graphics& target, int x, int y, int width, int height, float sliderPos, float,
                                    float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto heard = heardPosition (slider);
    // A range that starts below zero draws its bar from the middle of the track instead of the
    // left end. The test looks at the minimum alone, so the middle stands for zero only when the
    // range is symmetric.
    const bool enabled = slider.isEnabled(), down = slider.isMouseButtonDown(), fromMiddle = slider.getMinimum() < 0.0;
    ui::SpriteKey key;
    // heard goes in as a flag and a number, because a heard position of 0 and no heard position
    // would otherwise give the same key though only the first draws a mark.
    key << 'f' << &currentPalette() << style << x << y << width << height << sliderPos << heard.has_value()
        << heard.value_or (0.0f) << enabled << down << fromMiddle;
    sprites.draw (target, slider.getLocalBounds(), key, [&] (juce::Graphics& g) {
        const auto& p = currentPalette();
        const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

        if (isVerticalStyle (style))
        {
            // A fader: the bar shows what is heard, the thumb the fader's own value.
            const float cx = fx + fw / 2.0f;
            g.setColour (p[Palette::well]);
            g.fillRoundedRectangle (cx - 3.0f, fy, 6.0f, fh, 3.0f);

            // sliderPos is already a pixel position, but heard is a proportion and has to be
            // turned upside down: on a track from y = 0 to 100, a heard 0.25 puts the top of the
            // bar at 75.
            const float barTop = heard ? fy + fh - *heard * fh : sliderPos;
            g.setColour (enabled ? p[Palette::cool].withAlpha ((juce::uint8) 0xbf)
                                : p[Palette::dim].withAlpha ((juce::uint8) 0x66));
            g.fillRoundedRectangle (cx - 2.0f, barTop, 4.0f, juce::jmax (0.0f, fy + fh - barTop), 2.0f);

            if (heard)
            {
                // In a palette whose warm and cool colours are equal the mark would vanish into
                // the bar, so it takes the ink.
                g.setColour (p[Palette::warm] == p[Palette::cool] ? p[Palette::ink] : p[Palette::warm]);
                g.fillRect (cx - 6.0f, barTop - 1.0f, 12.0f, 2.0f);
            }

            g.setColour (down ? p[Palette::ink] : p[Palette::ink].withAlpha ((juce::uint8) 0xd9));
            g.fillRoundedRectangle (cx - 9.0f, sliderPos - 3.0f, 18.0f, 6.0f, 2.0f);
            return;
        }

        const float cy = fy + fh / 2.0f;
        g.setColour (p[Palette::shade]);
        g.fillRect (fx, cy - 0.5f, fw, 1.0f);

        const float origin = fromMiddle ? fx + fw / 2.0f : fx;
        g.setColour (p[Palette::ink].withAlpha ((juce::uint8) 0xcc));
        // The bar may lie on either side of its origin: with the origin at 50 and the slider at 30
        // it starts at 30 and is 20 wide.
        g.fillRect (juce::jmin (sliderPos, origin), cy - 1.5f, std::abs (sliderPos - origin), 3.0f);
        g.fillRect (sliderPos - 1.0f, cy - 5.5f, 2.0f, 11.0f);
    });
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float startAngle, float endAngle, juce::Slider& slider)
{
    const auto& p = currentPalette();
    const auto layout = rotaryLayout (x, y, width, height, sliderPos, startAngle, endAngle, slider);
    const auto* look = ui::lookOf (slider);
    const auto side = look != nullptr ? look->side : KnobSide::text;
    const auto heard = heardPosition (slider).has_value();

    KnobColours tones;
    tones.unlit = p[Palette::shade].brighter (0.3f);
    tones.accent = side == KnobSide::light ? p[Palette::warm]
                   : side == KnobSide::roll  ? p[Palette::cool]
                                             : p[Palette::ink].withAlpha ((juce::uint8) 0xcc);
    // Picked to differ from the accent of the same side: a light knob has warm ticks and an ink
    // mark, the others a warm mark.
    tones.heard = side == KnobSide::light ? p[Palette::ink] : p[Palette::warm];
    tones.body = p[Palette::well];
    tones.rim = slider.isMouseButtonDown() ? p[Palette::ink].withAlpha ((juce::uint8) 0x99) : p[Palette::line].brighter (0.2f);
    tones.pointer = p[Palette::ink].withAlpha ((juce::uint8) (layout.enabled ? 0xf2 : 0x59));

    // The face (ticks, body and rim) changes only when a tick lights or goes out; the heard mark
    // and the pointer are drawn over a copy of it. They never share a pixel with the body and its
    // rim (a pixel and a half of gap at any scale), so the order they are laid in does not show.
    const juce::Rectangle<int> area (x, y, width, height);
    if (const auto placement = sprites.keeps() ? ui::ControlSprites::placementOf (g, area) : std::nullopt)
    {
        juce::uint32 litTicks = 0;
        // One bit per tick, so the mask changes exactly when a tick lights or goes out. The limit
        // of 32 keeps the shift within the width of the integer.
        for (int i = 0; i < juce::jmin (32, layout.tickCount); ++i)
            litTicks |= layout.tickLit (i) ? (1u << i) : 0u;
        ui::SpriteKey faceKey;
        // The value's angle is left out on purpose: a move that crosses no tick gives the same key
        // and reuses the face. The centre and radius follow from the area, which is in the key.
        faceKey << 'k' << x << y << width << height << layout.startAngle << layout.endAngle << layout.tickCount << litTicks
                << tones.unlit.getARGB() << tones.accent.getARGB() << tones.body.getARGB() << tones.rim.getARGB();
        const auto face = sprites.get (*placement, faceKey, [&] (juce::Graphics& sg) { paintKnobFace (sg, layout, tones); });

        // Extends the face's key, so the finished knob is told apart by everything in the face as
        // well as by its hands. The face must be fetched first, because its image is passed on as
        // the base for this one.
        auto handsKey = faceKey;
        handsKey << heard << layout.litEndAngle << layout.valueAngle << tones.heard.getARGB() << tones.pointer.getARGB();
        const auto knob = sprites.get (*placement, handsKey, [&] (juce::Graphics& sg) { paintKnobHands (sg, layout, tones, heard); },
                                       face.get());
        // If the blend fails, the knob is painted directly below, as it is when no sprites are
        // kept.
        if (ui::ControlSprites::blend (g, *placement, *knob))
            return;
    }

    paintKnobFace (g, layout, tones);
    paintKnobHands (g, layout, tones, heard);
}

void LookAndFeel::paintKnobFace (juce::Graphics& g, const RotaryLayout& layout, const KnobColours& tones)
{
    const float R = layout.radius;

    // The ticks show what is heard; the pointer shows the knob's own value. The ticks of each
    // colour are filled as one path: they never overlap, and one fill costs what one tick did.
    juce::Path litTicks, unlitTicks;
    for (int i = 0; i < layout.tickCount; ++i)
    {
        const float angle = layout.tickAngle (i);
        // Lit ticks are longer and thicker: at a radius of 20 they run from 19 in to 14, unlit
        // ones from 19 to 16.5. The body's radius is then 11, so both stop short of it.
        const bool lit = layout.tickLit (i);
        (lit ? litTicks : unlitTicks)
            .addLineSegment (juce::Line<float> (onCircle (layout.centre, R - 1.0f, angle),
                                                onCircle (layout.centre, lit ? R - 6.0f : R - 3.5f, angle)),
                             lit ? 2.0f : 1.0f);
    }
    g.setColour (tones.unlit);
    g.fillPath (unlitTicks);
    g.setColour (tones.accent);
    g.fillPath (litTicks);

    const auto ellipse = knobBody (layout);
    g.setColour (tones.body);
    g.fillEllipse (ellipse);
    g.setColour (tones.rim);
    g.drawEllipse (ellipse, 1.0f);
}

void LookAndFeel::paintKnobHands (juce::Graphics& g, const RotaryLayout& layout, const KnobColours& tones, bool heard)
{
    const float R = layout.radius;
    if (heard)
    {
        g.setColour (tones.heard);
        // At a radius of 20 the mark runs from 21 in to 13, across the whole length of a lit tick.
        // The rim's outer edge is at 11.5, which leaves the gap of 1.5 that drawRotarySlider()
        // relies on.
        g.drawLine (juce::Line<float> (onCircle (layout.centre, R + 1.0f, layout.litEndAngle),
                                       onCircle (layout.centre, R - 7.0f, layout.litEndAngle)),
                    2.2f);
    }

    const float body = knobBody (layout).getWidth() / 2.0f;
    g.setColour (tones.pointer);
    // Both ends scale with the body: a body radius of 11 gives a pointer from 2.75 to 10.12, just
    // inside the rim's inner edge at 10.5.
    g.drawLine (juce::Line<float> (onCircle (layout.centre, 0.25f * body, layout.valueAngle),
                                   onCircle (layout.centre, 0.92f * body, layout.valueAngle)),
                1.6f);
}

//==============================================================================
void LookAndFeel::keepSprites (bool keep)
{
    sprites.keep (keep);
}

//==============================================================================
juce::TextLayout LookAndFeel::tooltipLayout (const juce::String& text, float maxWidth)
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::topLeft);
    attributed.append (text, letteringFont (14.0f), currentPalette()[Palette::ink]);

    juce::TextLayout layout;
    layout.createLayout (attributed, maxWidth);
    return layout;
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> mouse,
                                                    juce::Rectangle<int> area)
{
    const auto layout = tooltipLayout (text, 300.0f);
    // The extra 22 and 16 are margins of 11 at each side and 8 above and below, which
    // drawTooltip() takes off again. Rounding up matters: text 100.2 wide gives a tip of 123 and
    // 101 for the text, so its lines break as measured.
    const int w = juce::jmin (area.getWidth(), (int) std::ceil (layout.getWidth()) + 22);
    const int h = juce::jmin (area.getHeight(), (int) std::ceil (layout.getHeight()) + 16);
    // Open away from the nearer edges, so the tip never covers the pointer or leaves the area.
    const int x = mouse.x > area.getCentreX() ? mouse.x - w - 12 : mouse.x + 16;
    const int y = mouse.y > area.getCentreY() ? mouse.y - h - 8 : mouse.y + 20;
    // The size was limited to the area above, so the tip can be pushed back inside without being
    // cut. Near an edge of a small area this may bring it closer to the pointer.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (area);
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto& p = currentPalette();
    const float w = (float) width, h = (float) height;
    g.fillAll (p[Palette::well]);
    g.setColour (p[Palette::ink].withAlpha ((juce::uint8) 0x66));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 1.0f);
    g.fillRect (0.0f, 0.0f, 3.0f, h);
    // These margins must match the ones added in getTooltipBounds(); a narrower text width here
    // could wrap onto a line for which no height was reserved.
    tooltipLayout (text, w - 22.0f).draw (g, { 11.0f, 8.0f, juce::jmax (0.0f, w - 22.0f), juce::jmax (0.0f, h - 16.0f) });
}
} // namespace zelk::tornavel
