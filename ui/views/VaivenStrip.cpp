#include "ui/views/VaivenStrip.h"

#include "factory/FactoryPresets.h"
#include "processor/UndoNames.h"
#include "processor/UserFiles.h"
#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/LookAndFeel.h"
#include "ui/widgets/MidiLearnMenus.h"
#include "ui/widgets/Skins.h"

#include <cmath>

namespace zelk::tornavel::ui
{
namespace
{
// The VAIVEN parameters the strip reads and moves.
constexpr int kOn = idx::vaivenOn, kFerry = idx::ferry, kRoute = idx::route, kTideOn = idx::tideOn,
              kTideShape = idx::tideShape, kPad = idx::vaivenPad, kPadX = idx::vaivenPadX, kPadY = idx::vaivenPadY;

// Measures in design units.
constexpr float kBoxHeight = 30.0f, kBoxInset = 2.0f;
constexpr float kLineTop = 32.0f; // presses from here down drag the ferry
constexpr float kRouteY = 43.0f;
constexpr float kPadMax = 132.0f;
constexpr float kRowsLeft = 160.0f, kRowPitch = 21.0f, kRowHeight = 19.0f;
// The pad's marks: the knobs' ring (12 px across, the largest) and the corner letters, each in
// a 16 x 14 box whose centre sits 10 px in and 9 px up or down from its corner.
constexpr float kRingDiameter = 12.0f, kLetterBoxWidth = 16.0f, kLetterBoxHeight = 14.0f;
constexpr float kLetterInX = 10.0f, kLetterInY = 9.0f;
constexpr float kTravelSideInset = 0.5f * kRingDiameter + 1.0f;
constexpr float kTravelBandInset = kLetterInY + 0.5f * kLetterBoxHeight + 0.5f * kRingDiameter + 1.0f;

const char* const kCornerLetters[] = { "W", "X", "Y", "Z" };
const char* const kStripHelp = "THE SHORES. A is always the knobs. Click B .. H to take a preset (or the knobs as they are now) as a "
                               "shore. Drag along the line to send the ferry between them: the sound crosses, the knobs never move. "
                               "Shores live in the song, not in presets";
// PAD mode names the shores by the pad's corners, as the pad and its rows letter them.
const char* const kPadHelp = "THE PAD. W is always the knobs. Click X, Y or Z to take a preset (or the knobs as they are now) "
                             "as that corner. Drag on the pad to move the puck between the corners: the sound blends, the knobs "
                             "never move. Shores live in the song, not in presets";

juce::String vaiven()
{
    return juce::String (juce::CharPointer_UTF8 ("VAIV\xc3\x89N"));
}

juce::String shoreLetter (int shore)
{
    return juce::String::charToString (static_cast<juce::juce_wchar> ('A' + shore));
}

// The tide's path for the centre and shape, before mapping to the pad (t in 0..1).
juce::Point<float> tidePoint (int shape, float cx, float cy, float t)
{
    static const juce::Point<float> cycle[4] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } }; // W, X, Z, Y
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    switch (shape)
    {
        case 1:
            return { cx + 0.3f * std::sin (twoPi * t), cy + 0.18f * std::sin (2.0f * twoPi * t) };
        case 2:
            return cycle[std::min ((int) std::floor (4.0f * t), 3)];
        case 3:
        {
            const int q = std::min ((int) std::floor (4.0f * t), 3);
            const float u = juce::jlimit (0.0f, 1.0f, 2.0f * (4.0f * t - (float) q - 0.5f));
            const float eased = u * u * (3.0f - 2.0f * u);
            return cycle[q] + (cycle[(q + 1) % 4] - cycle[q]) * eased;
        }
        default:
            return { cx + 0.3f * std::cos (twoPi * t), cy + 0.3f * std::sin (twoPi * t) };
    }
}

} // namespace

//==============================================================================
VaivenStrip::Geometry::Geometry (float w, float h, float rawRoute)
    : width (w), height (h), slot (w / 8.0f),
      count (juce::jlimit (2, 8, (int) (std::isfinite (rawRoute) ? rawRoute : 0.0f) + 2)),
      span ((float) (count - 1) * slot), side (std::min (kPadMax, h) - 1.0f)
{
}

juce::Rectangle<float> VaivenStrip::Geometry::box (int shore) const
{
    return { (float) shore * slot + kBoxInset, 0.0f, slot - 2.0f * kBoxInset, kBoxHeight };
}

juce::Rectangle<float> VaivenStrip::Geometry::cornerRow (int corner) const
{
    return { kRowsLeft, kRowPitch * (float) corner, width - kRowsLeft, kRowHeight };
}

juce::Point<float> VaivenStrip::Geometry::padPoint (float x, float y) const
{
    return { 0.5f + x * side, side + 0.5f - y * side };
}

bool VaivenStrip::Geometry::insidePad (juce::Point<float> p) const
{
    const float limit = std::max (0.0f, side + 8.0f) - 3.5f;
    return p.x >= -3.5f && p.y >= -3.5f && p.x < limit && p.y < limit;
}

float VaivenStrip::Geometry::ferryAt (float x) const
{
    return juce::jlimit (0.0f, 1.0f, (x - slot / 2.0f) / std::max (1.0f, span));
}

juce::Point<float> VaivenStrip::Geometry::travelPoint (float x, float y) const
{
    const float across = std::max (0.0f, side - 2.0f * kTravelSideInset), up = std::max (0.0f, side - 2.0f * kTravelBandInset);
    return { 0.5f + kTravelSideInset + x * across, side + 0.5f - kTravelBandInset - y * up };
}

juce::Point<float> VaivenStrip::Geometry::puckAt (juce::Point<float> p) const
{
    // A pad too small to have a side still sends numbers, never NaN.
    const float across = std::max (1.0f, side - 2.0f * kTravelSideInset), up = std::max (1.0f, side - 2.0f * kTravelBandInset);
    return { juce::jlimit (0.0f, 1.0f, (p.x - 0.5f - kTravelSideInset) / across),
             juce::jlimit (0.0f, 1.0f, (side + 0.5f - kTravelBandInset - p.y) / up) };
}

//==============================================================================
VaivenStrip::VaivenStrip (ViewServices& owner) : services (owner)
{
    setTooltip (kStripHelp);
}

VaivenStrip::~VaivenStrip()
{
    onStatus = nullptr;
    setTooltip ({});
}

float VaivenStrip::raw (int index) const
{
    return services.rawValue (index);
}

bool VaivenStrip::padMode() const
{
    return raw (kPad) > 0.5f;
}

VaivenStrip::Geometry VaivenStrip::geometry() const
{
    return { (float) getWidth(), (float) getHeight(), raw (kRoute) };
}

void VaivenStrip::setParameter (int index, float normalised)
{
    services.parameter (index).setValueNotifyingHost (normalised);
}

void VaivenStrip::report (const juce::String& text) const
{
    if (onStatus)
        onStatus (text);
}

void VaivenStrip::moveFerry (float x)
{
    setParameter (kFerry, geometry().ferryAt (x));
}

void VaivenStrip::movePuck (juce::Point<float> p)
{
    const auto puck = geometry().puckAt (p);
    setParameter (kPadX, puck.x);
    setParameter (kPadY, puck.y);
}

VaivenStrip::PressTarget VaivenStrip::pressTargetAt (juce::Point<float> p, bool rightButton) const
{
    const auto geo = geometry();
    const bool pad = padMode();

    if (rightButton)
        return { pad && geo.insidePad (p) ? PressKind::midiMenu : PressKind::nothing, 0 };

    if (! pad)
    {
        if (p.y >= kLineTop)
            return { PressKind::ferryDrag, 0 };
        if (p.y < 0.0f || p.y >= kBoxHeight)
            return {};
        for (int k = 0; k < 8; ++k)
        {
            const auto box = geo.box (k);
            if (p.x >= box.getX() && p.x < box.getRight())
                return { k == 0 ? PressKind::knobsNote : PressKind::shoreMenu, k };
        }
        return {};
    }

    if (geo.insidePad (p))
        return { PressKind::puckDrag, 0 };

    if (p.x >= kRowsLeft && p.x < geo.width)
        for (int corner = 0; corner < 4; ++corner)
        {
            const auto row = geo.cornerRow (corner);
            if (p.y >= row.getY() && p.y < row.getBottom())
                return { corner == 0 ? PressKind::knobsNote : PressKind::shoreMenu, corner };
        }
    return {};
}

juce::String VaivenStrip::tooltipAt (juce::Point<float> p) const
{
    const auto target = pressTargetAt (p, false);
    if (target.kind != PressKind::knobsNote && target.kind != PressKind::shoreMenu)
        return padMode() ? kPadHelp : kStripHelp;

    const int shore = target.shore;
    const auto& stored = services.storedShores()[(size_t) shore];
    const auto name = shore == 0 ? juce::String ("THE KNOBS") : stored.has_value() ? stored->name : juce::String ("EMPTY");
    const auto key = padMode() ? "CORNER " + juce::String (kCornerLetters[juce::jlimit (0, 3, shore)]) + " (SHORE "
                                     + shoreLetter (shore) + ")"
                               : "SHORE " + shoreLetter (shore);
    return key + ": " + name + (shore == 0 ? juce::String() : juce::String ("  (click: take another preset)"));
}

juce::String VaivenStrip::getTooltip()
{
    return tooltipAt (getMouseXYRelative().toFloat());
}

void VaivenStrip::mouseDown (const juce::MouseEvent& e)
{
    const auto target = pressTargetAt (e.position, e.mods.isRightButtonDown());
    switch (target.kind)
    {
        case PressKind::nothing:
            return;

        case PressKind::midiMenu:
            showMidiMenuFor (services.midiLinks(), { kPadX, kPadY }, "THE PAD", this, onStatus);
            return;

        case PressKind::knobsNote:
            report (padMode() ? "CORNER W  |  ALWAYS THE KNOBS  |  TURN A KNOB AND W CHANGES"
                              : "SHORE A  |  ALWAYS THE KNOBS  |  TURN A KNOB AND SHORE A CHANGES");
            return;

        case PressKind::shoreMenu:
            showShoreMenu (target.shore);
            return;

        case PressKind::ferryDrag:
            draggingFerry = true;
            services.beginUserStep (stampUndoName (vaiven() + "  THE FERRY"), false);
            services.parameter (kFerry).beginChangeGesture();
            moveFerry (e.position.x);
            repaint();
            return;

        case PressKind::puckDrag:
            draggingPuck = true;
            services.beginUserStep (stampUndoName (vaiven() + "  THE PUCK"), false);
            services.parameter (kPadX).beginChangeGesture();
            services.parameter (kPadY).beginChangeGesture();
            movePuck (e.position);
            repaint();
            return;
    }
}

void VaivenStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (draggingPuck)
        movePuck (e.position);
    else if (draggingFerry)
        moveFerry (e.position.x);
    else
        return;
    repaint();
}

void VaivenStrip::mouseUp (const juce::MouseEvent&)
{
    const bool off = raw (kOn) < 0.5f;
    if (draggingPuck)
    {
        services.parameter (kPadX).endChangeGesture();
        services.parameter (kPadY).endChangeGesture();
        draggingPuck = false;
        if (off)
            report (vaiven() + " IS OFF  |  TURN IT ON TO HEAR THE PAD");
    }
    else if (draggingFerry)
    {
        services.parameter (kFerry).endChangeGesture();
        draggingFerry = false;
        if (off)
            report (vaiven() + " IS OFF  |  TURN IT ON TO HEAR THE CROSSING");
    }
}

//==============================================================================
juce::Array<juce::File> VaivenStrip::userPresetFiles()
{
    auto files = presetsFolder().findChildFiles (juce::File::findFiles, false, juce::String ("*.") + kPresetExtension);
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFileNameWithoutExtension().compareNatural (b.getFileNameWithoutExtension()) < 0;
    });
    return files;
}

juce::PopupMenu VaivenStrip::buildShoreMenu (int shore, const juce::Array<juce::File>& files) const
{
    const auto letter = shoreLetter (shore);
    juce::PopupMenu menu;
    if (padMode())
        menu.addSectionHeader ("CORNER " + juce::String (kCornerLetters[juce::jlimit (0, 3, shore)]) + "  (SHORE "
                               + letter + ")");
    else
        menu.addSectionHeader ("SHORE " + letter);

    menu.addItem (1, "THE KNOBS NOW  (" + services.currentPresetName().toUpperCase() + ")");

    // The factory list, a submenu per category; the GLASS categories gather in their own.
    juce::PopupMenu factory, glass;
    const auto& rows = factoryPresets();
    for (const auto& category : factoryCategories())
    {
        juce::PopupMenu items;
        for (int r : category.rows)
            items.addItem (100 + r, rows[(size_t) r].name);
        (category.name.startsWith ("GLASS") ? glass : factory).addSubMenu (factorySectionHeading (category.name), items);
    }
    factory.addSubMenu ("GLASS  (QUILMERA'S)", glass);
    menu.addSubMenu ("A FACTORY PRESET", factory);

    if (! files.isEmpty())
    {
        juce::PopupMenu mine;
        for (int i = 0; i < files.size(); ++i)
            mine.addItem (1000 + i, files[i].getFileNameWithoutExtension());
        menu.addSubMenu ("MY PRESETS", mine);
    }

    menu.addSeparator();
    const bool stored = shore >= 1 && shore <= 7 && services.storedShores()[(size_t) shore].has_value();
    menu.addItem (2, "EMPTY", stored);
    return menu;
}

void VaivenStrip::handleShoreMenuResult (int shore, int result, const juce::Array<juce::File>& files)
{
    if (result == 0)
        return;

    // A state load a host made on its own thread lands first, so the change is made to the
    // shores the song holds now.
    services.settleHostStateLoad();

    const auto letter = shoreLetter (shore);
    if (shore >= 1 && shore <= 7)
    {
        auto shores = services.storedShores();
        auto& slot = shores[(size_t) shore];
        const auto& rows = factoryPresets();
        const auto prefix = "SHORE " + letter + "  ";

        if (result == 1)
        {
            Shore taken;
            taken.name = services.currentPresetName();
            for (int i = 0; i < kNumTableParams; ++i)
                taken.values[(size_t) i] = services.parameter (i).convertFrom0to1 (services.parameter (i).getValue());
            slot = std::move (taken);
            services.changeShores (shores, prefix + services.currentPresetName() + " (THE KNOBS)");
        }
        else if (result == 2)
        {
            if (slot.has_value())
            {
                slot.reset();
                services.changeShores (shores, prefix + "EMPTY");
            }
        }
        else if (result >= 100 && result - 100 < (int) rows.size())
        {
            const auto& row = rows[(size_t) (result - 100)];
            Shore taken;
            taken.name = row.name;
            std::copy (std::begin (row.values), std::end (row.values), taken.values.begin());
            slot = std::move (taken);
            services.changeShores (shores, prefix + row.name);
        }
        else if (result >= 1000 && result - 1000 < files.size())
        {
            const auto& file = files.getReference (result - 1000);
            if (const auto values = readValuesFile (file))
            {
                Shore taken;
                taken.name = file.getFileNameWithoutExtension();
                taken.values = *values;
                const auto stepName = prefix + taken.name;
                slot = std::move (taken);
                services.changeShores (shores, stepName);
            }
        }
    }

    const auto& now = services.storedShores()[(size_t) juce::jlimit (0, 7, shore)];
    const bool stored = shore >= 1 && shore <= 7 && now.has_value();
    report ("SHORE " + letter + "  |  " + (stored ? now->name.toUpperCase() : juce::String ("EMPTY"))
            + "  |  UNDO TAKES IT BACK");
    repaint();
}

void VaivenStrip::showShoreMenu (int shore)
{
    services.settleHostStateLoad(); // the menu shows the identity and shores the song holds now
    const auto files = userPresetFiles();
    auto menu = buildShoreMenu (shore, files);
    const auto box = geometry().box (shore);
    const auto target = localAreaToGlobal (juce::Rectangle<int> (juce::roundToInt (box.getX()), 0,
                                                                 juce::roundToInt (box.getWidth()), 30));

    juce::Component::SafePointer<VaivenStrip> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (target),
                        [safe, shore, files] (int result) {
                            if (auto* strip = safe.getComponent())
                                strip->handleShoreMenuResult (shore, result, files);
                        });
}

//==============================================================================
bool VaivenStrip::Shown::operator== (const Shown& o) const
{
    return skin == o.skin && pad == o.pad && on == o.on && tideOn == o.tideOn && route == o.route && ferry == o.ferry
           && heardFerry == o.heardFerry && padX == o.padX && padY == o.padY && puckX == o.puckX && puckY == o.puckY
           && tideShape == o.tideShape && stored == o.stored && shoreNames == o.shoreNames;
}

VaivenStrip::Shown VaivenStrip::shownNow() const
{
    Shown now;
    now.skin = currentSkin;
    now.pad = padMode();
    now.on = raw (kOn) > 0.5f;
    now.tideOn = raw (kTideOn) > 0.5f;
    now.route = raw (kRoute);
    now.ferry = raw (kFerry);
    now.padX = raw (kPadX);
    now.padY = raw (kPadY);
    now.tideShape = raw (kTideShape);
    // The heard ferry and puck only show while VAIVEN is on.
    if (now.on)
    {
        now.heardFerry = services.heardFerry();
        now.puckX = services.heardPuck (0);
        now.puckY = services.heardPuck (1);
    }
    for (size_t k = 1; k < 8; ++k)
    {
        const auto& shore = services.storedShores()[k];
        now.stored[k] = shore.has_value();
        if (shore.has_value())
            now.shoreNames[k] = shore->name;
    }
    return now;
}

void VaivenStrip::tick()
{
    auto now = shownNow();
    if (now == lastShown)
        return;
    lastShown = std::move (now);
    repaint();
}

void VaivenStrip::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    if (padMode())
        paintPad (g, geo);
    else
        paintLine (g, geo);
}

void VaivenStrip::paintLine (juce::Graphics& g, const Geometry& geo)
{
    const auto& palette = currentPalette();
    const bool on = raw (kOn) > 0.5f;
    const float slot = geo.slot;

    auto* look = dynamic_cast<zelk::tornavel::LookAndFeel*> (&getLookAndFeel());
    for (int k = 0; k < 8; ++k)
    {
        const auto box = geo.box (k);
        const bool onRoute = k < geo.count;
        const bool stored = k == 0 || services.storedShores()[(size_t) k].has_value();
        const auto name = k == 0 ? juce::String ("KNOBS") : stored ? services.storedShores()[(size_t) k]->name.toUpperCase()
                                                                   : juce::String ("+");
        const auto paintShore = [&] (juce::Graphics& target) {
            target.setColour (palette[Palette::well]);
            target.fillRoundedRectangle (box, 3.0f);
            target.setColour (palette[Palette::line]);
            target.drawRoundedRectangle (box, 3.0f, 1.0f);

            if (on && onRoute && stored)
            {
                target.setColour (palette[Palette::cool].withAlpha ((juce::uint8) 0x2e));
                target.fillRoundedRectangle (box.getX() + 1.0f, 1.0f, std::max (0.0f, box.getWidth() - 2.0f), 28.0f, 3.0f);
            }

            target.setColour (onRoute ? palette[Palette::ink] : fadedLabelColour());
            target.setFont (displayFont (11.0f));
            target.drawText (shoreLetter (k), juce::Rectangle<float> (box.getX(), 2.0f, box.getWidth(), 14.0f),
                             juce::Justification::centred, true);

            target.setColour (stored && onRoute ? palette[Palette::ink].withAlpha ((juce::uint8) 0xcc) : fadedLabelColour());
            target.setFont (smallLetteringFont());
            target.drawFittedText (name, juce::roundToInt (box.getX() + 3.0f), 15,
                                   juce::roundToInt (std::max (0.0f, box.getWidth() - 6.0f)), 15, juce::Justification::centred,
                                   1, 0.6f);
        };

        // A shore's box is the same pixels until its state or name changes: kept by the window's
        // look and feel as an image.
        if (look != nullptr)
        {
            SpriteKey key;
            key << 'v' << &palette << k << box << onRoute << stored << on << name;
            look->controlSprites().draw (g, box.expanded (1.0f).getSmallestIntegerContainer().getIntersection (getLocalBounds()),
                                         key, paintShore);
        }
        else
        {
            paintShore (g);
        }
    }

    // The route and a dot per shore on it.
    g.setColour (palette[Palette::shade].brighter (0.3f));
    g.drawLine (slot / 2.0f, kRouteY, ((float) geo.count - 0.5f) * slot, kRouteY, 1.0f);
    for (int i = 0; i < geo.count; ++i)
        g.fillEllipse (((float) i + 0.5f) * slot - 2.0f, 41.0f, 4.0f, 4.0f);

    // The knob's own ferry as a ring, the heard ferry as a dot.
    const float knobFerry = juce::jlimit (0.0f, 1.0f, raw (kFerry));
    g.setColour (palette[Palette::dim]);
    g.drawEllipse (slot / 2.0f + knobFerry * geo.span - 5.0f, 38.0f, 10.0f, 10.0f, 1.0f);

    const float heard = on ? juce::jlimit (0.0f, 1.0f, services.heardFerry()) : knobFerry;
    g.setColour (on ? palette[Palette::cool] : palette[Palette::dim]);
    g.fillEllipse (slot / 2.0f + heard * geo.span - 4.0f, 39.0f, 8.0f, 8.0f);
}

void VaivenStrip::paintPad (juce::Graphics& g, const Geometry& geo)
{
    const auto& palette = currentPalette();
    const bool on = raw (kOn) > 0.5f;
    const float D = geo.side;
    const auto square = juce::Rectangle<float> (0.5f, 0.5f, std::max (0.0f, D), std::max (0.0f, D));

    g.setColour (palette[Palette::well].darker (0.4f));
    g.fillRect (square);

    g.setColour (palette[Palette::ink].withAlpha ((juce::uint8) 0x12));
    for (int j = 1; j <= 7; ++j)
    {
        const float at = D * (float) j / 8.0f + 0.5f;
        g.fillRect (juce::Rectangle<float> (at, 0.5f, 0.6f, square.getHeight()));
        g.fillRect (juce::Rectangle<float> (0.5f, at, square.getWidth(), 0.6f));
    }
    g.setColour (palette[Palette::ink].withAlpha ((juce::uint8) 0x59));
    g.drawRect (square, 0.8f);

    const float knobX = juce::jlimit (0.0f, 1.0f, raw (kPadX)), knobY = juce::jlimit (0.0f, 1.0f, raw (kPadY));
    float px = knobX, py = knobY, strength = 0.4f;
    if (on)
    {
        px = juce::jlimit (0.0f, 1.0f, services.heardPuck (0));
        py = juce::jlimit (0.0f, 1.0f, services.heardPuck (1));
        strength = 1.0f;
    }
    const float weights[4] = { (1 - px) * (1 - py), px * (1 - py), (1 - px) * py, px * py };
    const juce::Point<float> cornerAt[4] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };

    for (int c = 0; c < 4; ++c)
    {
        const auto point = geo.padPoint (cornerAt[c].x, cornerAt[c].y);
        const float lit = weights[c] * strength;
        if (lit > 0.01f)
        {
            const auto cool = palette[Palette::cool];
            g.setGradientFill (juce::ColourGradient (cool.withAlpha (alphaByte (0.55f * lit)), point,
                                                     cool.withAlpha ((juce::uint8) 0), point + juce::Point<float> (0.6f * D, 0.0f),
                                                     true));
            g.fillRect (square);
        }

        const bool stored = c == 0 || services.storedShores()[(size_t) c].has_value();
        const float dx = (c == 0 || c == 2) ? kLetterInX : -kLetterInX;
        const float dy = (c == 0 || c == 1) ? -kLetterInY : kLetterInY;
        g.setColour (stored ? palette[Palette::ink] : dimLabelColour());
        g.setFont (displayFont (11.0f));
        g.drawText (kCornerLetters[c], juce::Rectangle<float> (kLetterBoxWidth, kLetterBoxHeight).withCentre (point.translated (dx, dy)),
                    juce::Justification::centred, true);
    }

    if (raw (kTideOn) > 0.5f)
    {
        const float cx = juce::jlimit (0.3f, 0.7f, knobX), cy = juce::jlimit (0.3f, 0.7f, knobY);
        const int shape = (int) raw (kTideShape);
        juce::Path path;
        for (int n = 0; n <= 96; ++n)
        {
            const float t = (float) (n % 96) / 96.0f;
            auto point = tidePoint (shape, cx, cy, t);
            point = geo.travelPoint (juce::jlimit (0.0f, 1.0f, point.x), juce::jlimit (0.0f, 1.0f, point.y));
            if (n == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
        g.setColour (palette[Palette::cool].withAlpha ((juce::uint8) 0x59));
        g.strokePath (path, juce::PathStrokeType (0.8f));
    }

    const auto puck = geo.travelPoint (px, py);
    g.setColour (palette[Palette::ink].withAlpha ((juce::uint8) 0x40));
    g.fillRect (juce::Rectangle<float> (0.5f, puck.y, square.getWidth(), 0.6f));
    g.fillRect (juce::Rectangle<float> (puck.x, 0.5f, 0.6f, square.getHeight()));

    g.setColour (palette[Palette::dim]);
    g.drawEllipse (juce::Rectangle<float> (kRingDiameter, kRingDiameter).withCentre (geo.travelPoint (knobX, knobY)), 1.0f);

    g.setColour (on ? palette[Palette::cool] : palette[Palette::dim]);
    g.fillEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (puck));

    for (int c = 0; c < 4; ++c)
    {
        const auto row = geo.cornerRow (c);
        const bool stored = c == 0 || services.storedShores()[(size_t) c].has_value();

        g.setColour (palette[Palette::well]);
        g.fillRoundedRectangle (row, 3.0f);
        g.setColour (palette[Palette::line]);
        g.drawRoundedRectangle (row, 3.0f, 1.0f);

        if (stored && on)
        {
            g.setColour (palette[Palette::cool].withAlpha (alphaByte (0.35f * weights[c] + 0.1f)));
            g.fillRect (juce::Rectangle<float> (161.0f, row.getY() + 1.0f,
                                                std::max (0.0f, (geo.width - 162.0f) * (0.92f * weights[c] + 0.08f)), 17.0f));
        }

        g.setColour (palette[Palette::ink]);
        g.setFont (displayFont (10.5f));
        g.drawText (kCornerLetters[c], juce::Rectangle<float> (kRowsLeft, row.getY(), 20.0f, kRowHeight),
                    juce::Justification::centred, true);

        const auto name = c == 0 ? juce::String ("THE KNOBS") : stored ? services.storedShores()[(size_t) c]->name.toUpperCase()
                                                                       : juce::String ("+  A PRESET");
        g.setColour (stored ? palette[Palette::ink].withAlpha ((juce::uint8) 0xcc) : fadedLabelColour());
        g.setFont (smallLetteringFont());
        g.drawFittedText (name, juce::Rectangle<float> (184.0f, row.getY(), std::max (0.0f, geo.width - 186.0f), kRowHeight).toNearestInt(),
                          juce::Justification::centredLeft, 1, 0.7f);
    }
}
} // namespace zelk::tornavel::ui
