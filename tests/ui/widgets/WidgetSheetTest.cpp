// Renders every widget of the look in both skins into one PNG, <build>/snapshots/widget-sheet.png,
// to be looked at as a user would see it.
#include "processor/ZelkTornavelProcessor.h"
#include "support/ViewHarness.h"
#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/IconKey.h"
#include "ui/widgets/LfoScope.h"
#include "ui/widgets/LookAndFeel.h"
#include "ui/widgets/TextReveal.h"

#include <gtest/gtest.h>

using namespace zelk::tornavel;

namespace
{
// Puts the look's widgets on one sheet in chosen states and paints that sheet for each skin. Sheet
// owns real sliders, keys, boxes and scopes; panels, badges, the tooltip, a menu and the title
// reveal are drawn by boxes that hand their paint call to a lambda. sheetImage sets the skin,
// applies the palette, builds a new Sheet and renders it, in that order, because painting reads
// the current skin and palette. The test then compares the two images and stacks them into one
// snapshot.
struct PaintBox : juce::Component
{
    explicit PaintBox (std::function<void (juce::Graphics&, PaintBox&)> painter) : paintWith (std::move (painter)) {}
    void paint (juce::Graphics& g) override { paintWith (g, *this); }
    // Runs on every paint of the box, so a painter keeps nothing between calls and builds its
    // fonts and text state anew.
    std::function<void (juce::Graphics&, PaintBox&)> paintWith;
};

class Sheet : public juce::Component
{
public:
    // Child bounds are fixed sheet coordinates and nothing lays them out again, so a new widget
    // needs a free spot chosen by hand.
    explicit Sheet (ZelkTornavelProcessor& processor)
    {
        addKnobs();
        addFaders();
        addButtons();
        addBoxes();
        addKeys (processor);
        addPainted();
        // The children reach x 970 (270 + 700) and y 690 (500 + 190), which leaves a bare margin
        // around them.
        setSize (980, 720);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (currentPalette()[Palette::background]);
        g.setColour (currentPalette()[Palette::dim]);
        g.setFont (juce::Font (14.0f));
        g.drawText (currentSkin == Skin::zelk ? "ZELK" : "NOCHE", 10, 4, 200, 16, juce::Justification::centredLeft);
    }

    template <typename T>
    T& add (std::unique_ptr<T> child, juce::Rectangle<int> bounds)
    {
        // Taken before the move below, which leaves child null. It stays valid as owned grows,
        // because the vector moves the pointers and not the components.
        auto& ref = *child;
        child->setBounds (bounds);
        addAndMakeVisible (*child);
        owned.push_back (std::move (child));
        return ref;
    }

private:
    using Slider = ui::WithLook<juce::Slider>;
    using KnobSide = ui::KnobSide;

    Slider& knob (int x, int y, int size, double value, ui::ControlLook look)
    {
        auto& k = add (std::make_unique<Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox),
                       { x, y, size, size });
        k.setRange (0.0, 1.0);
        k.setValue (value, juce::dontSendNotification);
        k.look = look;
        return k;
    }

    static ui::ControlLook knobLook (KnobSide side, bool bipolar = false, std::optional<double> heard = {})
    {
        ui::ControlLook look;
        look.side = side;
        look.bipolar = bipolar;
        // Empty means that no heard position was given, which differs from a heard position of
        // 0.0.
        look.heardPosition = heard;
        return look;
    }

    void addKnobs()
    {
        int x = 10;
        const int y = 24;
        knob (x, y, 48, 0.3, {});
        knob (x += 60, y, 48, 0.7, knobLook (KnobSide::light));
        knob (x += 60, y, 48, 0.5, knobLook (KnobSide::roll));
        knob (x += 60, y, 48, 0.5, knobLook (KnobSide::text, true));
        knob (x += 60, y, 48, 0.8, knobLook (KnobSide::light, true));
        // This knob and the next put the heard position on either side of the value: 0.35 below
        // 0.8, then 0.75 above 0.2.
        knob (x += 60, y, 48, 0.8, knobLook (KnobSide::text, false, 0.35));
        knob (x += 60, y, 48, 0.2, knobLook (KnobSide::light, false, 0.75));
        knob (x += 60, y, 48, 0.6, {}).setEnabled (false);
        // The larger knobs are raised to keep the row's centre line: 24 + 24 = 48 for the small
        // ones, 18 + 30 = 48 here, 14 + 35 = 49 for the last.
        knob (x += 60, y - 6, 60, 0.55, knobLook (KnobSide::roll));
        knob (x += 72, y - 10, 70, 0.9, {});
    }

    void addFaders()
    {
        int x = 10;
        const int y = 100;
        // The first entry spells out std::tuple and the empty optional so that the element type
        // can be deduced; the later braces then convert to it.
        for (auto [value, heard, enabled] : { std::tuple { 0.6, std::optional<double>(), true },
                                              { 0.8, std::optional<double> (0.3), true },
                                              { 0.4, std::optional<double>(), false } })
        {
            auto& f = add (std::make_unique<Slider> (juce::Slider::LinearVertical, juce::Slider::NoTextBox), { x, y, 24, 110 });
            f.setRange (0.0, 1.0);
            f.setValue (value, juce::dontSendNotification);
            f.look.heardPosition = heard;
            f.setEnabled (enabled);
            x += 34;
        }
        auto& h = add (std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox), { x, y + 10, 160, 24 });
        h.setRange (0.0, 1.0);
        h.setValue (0.65, juce::dontSendNotification);
        auto& b = add (std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox), { x, y + 50, 160, 24 });
        // The range goes before the value: within a slider's default range of 0 to 10, -0.4 would
        // be clamped to 0.
        b.setRange (-1.0, 1.0);
        b.setValue (-0.4, juce::dontSendNotification);
    }

    void addButtons()
    {
        using ui::KeyStyle;
        // heard has three states: empty, true and false. The two HEARD rows set it to the opposite
        // of on, so the key's own state and the heard one disagree.
        struct Row { const char* text; KeyStyle style; bool on; std::optional<bool> heard; bool enabled; };
        const Row rows[] = {
            { "PILL", KeyStyle::pill, false, {}, true },  { "PILL ON", KeyStyle::pill, true, {}, true },
            { "TAB", KeyStyle::tab, false, {}, true },    { "TAB ON", KeyStyle::tab, true, {}, true },
            { "ICON", KeyStyle::icon, false, {}, true },  { "PRESET NAME", KeyStyle::preset, false, {}, true },
            { "FOLLOW", KeyStyle::light, true, {}, true }, { "PEDAL", KeyStyle::light, false, {}, true },
            { "ROLL", KeyStyle::roll, true, {}, true },   { "PLAYER", KeyStyle::player, false, {}, true },
            { "HEARD ON", KeyStyle::light, false, true, true }, { "HEARD OFF", KeyStyle::pill, true, false, true },
            { "DISABLED", KeyStyle::pill, false, {}, false }, { "A VERY LONG KEY TEXT", KeyStyle::pill, false, {}, true },
        };
        int x = 380, y = 100;
        for (const auto& row : rows)
        {
            auto& button = add (std::make_unique<ui::StyledKey> (row.text), { x, y, 110, 24 });
            button.look.style = row.style;
            button.setToggleState (row.on, juce::dontSendNotification);
            button.look.heardOn = row.heard;
            button.setEnabled (row.enabled);
            x += 118;
            // Four keys fit a line: x runs 380, 498, 616, 734, and the next, 852, wraps. The 14
            // rows take four lines, the last ending at y 220, above the boxes at 236.
            if (x > 850)
            {
                x = 380;
                y += 32;
            }
        }
    }

    void addBoxes()
    {
        int x = 10;
        for (auto [heard, enabled] : { std::pair { false, true }, { true, true }, { false, false } })
        {
            auto& box = add (std::make_unique<ui::StyledBox>(), { x, 236, 150, 24 });
            // Ids count from 1 because a ComboBox keeps 0 for no selection, so id 2 below is 1/8
            // DOTTED. The items must exist before one can be selected.
            box.addItemList ({ "1/16", "1/8 DOTTED", "1/4" }, 1);
            box.setSelectedId (heard ? 2 : 1, juce::dontSendNotification);
            box.look.heardChoiceDiffers = heard;
            box.setEnabled (enabled);
            x += 160;
        }
    }

    void addKeys (ZelkTornavelProcessor& processor)
    {
        int x = 500;
        for (int glyph = 0; glyph < 8; ++glyph)
        {
            auto& key = add (std::make_unique<ui::IconKey> ("KEY", glyph), { x, 236, 26, 26 });
            // Glyph 5 stands for the switched-on state and glyph 6 for the disabled one; the other
            // six are off and enabled.
            key.setToggleState (glyph == 5, juce::dontSendNotification);
            key.setEnabled (glyph != 6);
            x += 30;
        }
        add (std::make_unique<ui::SkinButton>(), { x + 6, 238, 22, 22 });

        for (int lfo = 0; lfo < 2; ++lfo)
        {
            auto& scope = add (std::make_unique<ui::LfoScope> (processor, lfo), { 10 + lfo * 130, 280, 120, 44 });
            // The samples are pushed by hand, as no audio runs here: about two cycles at height
            // 0.9 for the first scope, nearly five at 0.5 for the second.
            for (int i = 0; i < 60; ++i)
                scope.push (std::sin ((float) i * (lfo == 0 ? 0.21f : 0.5f)) * (lfo == 0 ? 0.9f : 0.5f));
        }
    }

    void addPainted()
    {
        add (std::make_unique<PaintBox> ([] (juce::Graphics& g, PaintBox& box)
        {
            drawPanel (g, box.getLocalBounds().toFloat().removeFromLeft (230).reduced (2), "04  FOLLOW", true);
            // removeFromLeft returns the slice it cuts from a temporary copy, so each panel starts
            // from the full 700 wide box: 0 to 230, 240 to 470 and 480 to 700.
            drawPanel (g, box.getLocalBounds().toFloat().withTrimmedLeft (240).removeFromLeft (230).reduced (2), "06  SPARKS", false);
            drawPanel (g, box.getLocalBounds().toFloat().withTrimmedLeft (480).reduced (2), "HISTORY", true);
        }), { 270, 280, 700, 80 });

        add (std::make_unique<PaintBox> ([] (juce::Graphics& g, PaintBox&)
        {
            const auto& p = currentPalette();
            juce::Font font (14.0f);
            drawBadge (g, "EDGE  1.20 kHz", 10, 24, font, p[Palette::well], p[Palette::ink], false, false, false);
            juce::Font small (10.0f);
            drawBadge (g, "STEP 12", 150, 24, small, p[Palette::well], p[Palette::ink], false, true, true);
            juce::Font right (14.0f);
            drawBadge (g, "RIGHT", 300, 24, right, p[Palette::warm], p[Palette::dim], true, false, false);
        }), { 10, 336, 320, 34 });

        add (std::make_unique<PaintBox> ([] (juce::Graphics& g, PaintBox& box)
        {
            // getLookAndFeel climbs to the sheet, where sheetImage sets the look. With a look of
            // another type the reference cast would throw std::bad_cast.
            auto& look = dynamic_cast<LookAndFeel&> (box.getLookAndFeel());
            look.drawTooltip (g, "Rolls the ticked sections by the amount. Right-click for MIDI LEARN.", box.getWidth(), box.getHeight());
        }), { 10, 380, 300, 56 });

        add (std::make_unique<PaintBox> ([] (juce::Graphics& g, PaintBox& box)
        {
            auto& look = dynamic_cast<LookAndFeel&> (box.getLookAndFeel());
            look.drawPopupMenuBackground (g, box.getWidth(), box.getHeight());
            const int inset = look.getPopupMenuBorderSize();
            // The header and three items take 4 * 24 = 96 of the 108 rows, so they fit while the
            // border is at most 6 on each side.
            auto area = box.getLocalBounds().reduced (inset);
            look.drawPopupMenuSectionHeader (g, area.removeFromTop (24), "EDGE  |  MIDI");
            const char* items[] = { "MIDI LEARN  -  then move a knob or fader on your controller",
                                    "FORGET MIDI  (CC 74, channel 2)", "CANCEL MIDI LEARN" };
            // removeFromTop shrinks area on each pass, which stacks the items. The middle one, i
            // == 1, is drawn highlighted.
            for (int i = 0; i < 3; ++i)
                look.drawPopupMenuItem (g, area.removeFromTop (24), false, true, i == 1, false, false, items[i], {}, nullptr, nullptr);
        }), { 330, 380, 400, 108 });

        add (std::make_unique<PaintBox> ([] (juce::Graphics& g, PaintBox& box)
        {
            // The title deciphering, one row per moment, then standing.
            const auto& p = currentPalette();
            ui::TextReveal reveal;
            // The switch is shared, so it is forced on only around start() and put back at once;
            // the reveal starts the same way whatever the setting was.
            const bool wasOn = descifreEnabled;
            descifreEnabled = true;
            // The two escaped bytes are one accented letter in UTF-8, so the text goes through
            // CharPointer_UTF8 instead of the plain char constructor, which expects ASCII.
            reveal.start (juce::String (juce::CharPointer_UTF8 ("ZELK TORNAVEL  \xc3\x81NIMA")), 1000.0);
            descifreEnabled = wasOn;
            float y = 0;
            // Times are on the clock that start() was given, 1000.0 being its first moment;
            // endTime adds the finished title.
            for (double t : { 1000.0, 1250.0, 1500.0, 1750.0, 2000.0, reveal.endTime })
            {
                g.setColour (p[Palette::ink]);
                ui::drawRevealedText (g, reveal.textAt (t), displayFont (20.0f), { 0.0f, y, (float) box.getWidth(), 22.0f },
                                      juce::Justification::centredLeft);
                y += 24;
            }
            g.setColour (p[Palette::dim]);
            g.setFont (juce::Font (14.0f));
            // Six rows of 24 leave y at 144, so this line ends at 162 and the mono one at 178,
            // inside the box's 190.
            g.drawText ("Saira Condensed: THE WHEEL  RATE 1/16  EDGE 1.20 kHz  0123456789", 0, (int) y, box.getWidth(), 18,
                        juce::Justification::centredLeft);
            g.setFont (smallMonoFont());
            g.drawText ("mono 10: 01 02 03  -12.5 dB", 0, (int) y + 20, box.getWidth(), 14, juce::Justification::centredLeft);
        }), { 10, 500, 600, 190 });
    }

    // Sole owner of the children: addAndMakeVisible with a reference does not take ownership.
    std::vector<std::unique_ptr<juce::Component>> owned;
};

juce::Image sheetImage (int skin, ZelkTornavelProcessor& processor, LookAndFeel& look)
{
    // Named so that it lives until the function returns; the palette, the building and all the
    // painting below happen within it.
    zelk::test::SkinScope scope (skin);
    look.applyPalette();
    Sheet sheet (processor);
    // Children without a look of their own inherit this one, so it must be set before anything is
    // painted.
    sheet.setLookAndFeel (&look);
    auto image = zelk::test::render (sheet);
    // Close-ups of the knobs and the glyph keys, to judge their drawing.
    const juce::String name (skin == Skin::zelk ? "zelk" : "noche");
    // The area holds the whole knob row, which spans x 10 to 632 and y 14 to 84. The skin's name
    // in the file name keeps the second call from overwriting the first.
    zelk::test::writeSnapshot (sheet.createComponentSnapshot ({ 0, 10, 720, 76 }, true, 2.0f), "widget-sheet-knobs-" + name);
    zelk::test::writeSnapshot (sheet.createComponentSnapshot ({ 490, 226, 300, 44 }, true, 4.0f), "widget-sheet-keys-" + name);
    sheet.setLookAndFeel (nullptr);
    return image;
}
} // namespace

TEST (WidgetSheet, EveryWidgetInBothSkins)
{
    ZelkTornavelProcessor processor;
    processor.parameter (idx::lfo (0, idx::lfoOn)).setValueNotifyingHost (1.0f); // LFO 1 on, LFO 2 off
    LookAndFeel look;
    look.installAsDefault(); // plain fonts resolve through the default look: Saira

    const auto zelkSheet = sheetImage (Skin::zelk, processor, look);
    const auto nocheSheet = sheetImage (Skin::noche, processor, look);
    // The stacked picture below takes its size from the first image alone, so a mismatch has to
    // stop the test here.
    ASSERT_EQ (zelkSheet.getBounds(), nocheSheet.getBounds());
    EXPECT_TRUE (zelk::test::hasInk (zelkSheet));
    // This point is bare background, left of the children and below them, so equal colours would
    // mean that the skin did not change.
    EXPECT_NE (zelkSheet.getPixelAt (2, 700), nocheSheet.getPixelAt (2, 700));

    juce::Image both (juce::Image::ARGB, zelkSheet.getWidth(), zelkSheet.getHeight() * 2, true);
    {
        // The inner block ends the Graphics before the image is written out.
        juce::Graphics g (both);
        g.drawImageAt (zelkSheet, 0, 0);
        g.drawImageAt (nocheSheet, 0, zelkSheet.getHeight());
    }
    const auto file = zelk::test::writeSnapshot (both, "widget-sheet");
    EXPECT_TRUE (file.existsAsFile());
}
