#include "support/ViewHarness.h"
#include "ui/widgets/ControlLook.h"
#include "ui/widgets/ControlSprites.h"
#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/LookAndFeel.h"
#include "ui/widgets/Skins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>
#include <array>
#include <cmath>

using namespace zelk::tornavel;

namespace
{
// A panel of the stock controls in the states the window shows: knobs plain, heard, bipolar and
// disabled; keys plain, lit, with a lamp, heard against their state; a box; a label; a fader
// with its heard bar and a bipolar bar.
struct ControlBoard : public juce::Component
{
    ControlBoard()
    {
        for (int i = 0; i < 4; ++i)
        {
            auto& knob = knobs[(size_t) i];
            knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            knob.setRange (0.0, 1.0);
            knob.setValue (0.15 + 0.23 * i, juce::dontSendNotification);
            addAndMakeVisible (knob);
        }
        knobs[1].look.heardPosition = 0.61;
        knobs[1].look.side = ui::KnobSide::light;
        knobs[2].look.bipolar = true;
        knobs[2].look.side = ui::KnobSide::roll;
        knobs[3].setEnabled (false);
        knobs[0].setBounds (6, 5, 48, 48);
        knobs[1].setBounds (61, 3, 60, 58);
        knobs[2].setBounds (127, 7, 44, 44);
        knobs[3].setBounds (177, 5, 52, 52);

        const ui::KeyStyle styles[] { ui::KeyStyle::pill, ui::KeyStyle::light, ui::KeyStyle::roll, ui::KeyStyle::player,
                                      ui::KeyStyle::pill, ui::KeyStyle::light };
        for (int i = 0; i < 6; ++i)
        {
            auto& key = keys[(size_t) i];
            key.look.style = styles[i];
            key.setButtonText (i % 2 == 0 ? "FOLLOW" : "LFO 1");
            key.setToggleState (i % 3 != 0, juce::dontSendNotification);
            key.setBounds (5 + (i % 3) * 77, 66 + (i / 3) * 27, 71, 23);
            addAndMakeVisible (key);
        }
        keys[4].look.heardOn = true;
        keys[5].look.heardOn = false;

        box.addItemList ({ "SQUARE", "SINE" }, 1);
        box.setSelectedId (1, juce::dontSendNotification);
        box.look.heardChoiceDiffers = true;
        box.setBounds (5, 122, 92, 23);
        addAndMakeVisible (box);
        label.setText ("LOW CUT", juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setBounds (103, 122, 80, 20);
        addAndMakeVisible (label);

        fader.setSliderStyle (juce::Slider::LinearVertical);
        fader.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        fader.setValue (0.4, juce::dontSendNotification);
        fader.look.heardPosition = 0.7;
        fader.setBounds (7, 150, 30, 56);
        addAndMakeVisible (fader);
        bar.setSliderStyle (juce::Slider::LinearHorizontal);
        bar.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        bar.setRange (-1.0, 1.0);
        bar.setValue (0.35, juce::dontSendNotification);
        bar.setBounds (43, 163, 121, 21);
        addAndMakeVisible (bar);
        setSize (236, 210);
    }

    void paint (juce::Graphics& g) override { g.fillAll (currentPalette()[Palette::panel]); }

    std::array<ui::WithLook<juce::Slider>, 4> knobs;
    std::array<ui::StyledKey, 6> keys;
    ui::StyledBox box;
    juce::Label label;
    ui::WithLook<juce::Slider> fader, bar;
};

juce::Image paintBoard (juce::Component& board, juce::Image::PixelFormat format, float scale, juce::Point<float> shift)
{
    juce::Image image (format, (int) std::ceil ((float) board.getWidth() * scale) + 2,
                       (int) std::ceil ((float) board.getHeight() * scale) + 2, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale).translated (shift));
    board.paintEntireComponent (g, false);
    return image;
}

int largestChannelDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }
    return largest;
}

// Where a picture is painted: at a scale, shifted between device pixels, into an image of a
// format, in the window's rounded clip or a plain one.
struct PaintCase
{
    float scale;
    juce::Point<float> shift;
    juce::Image::PixelFormat format;
    bool roundedClip = false;
};
} // namespace

// The kept images give the pixels the paths give, within 2 levels, at the window's scales and
// between device pixels, on opaque and transparent targets, in both skins; painted again from
// the kept images they are the same.
TEST (ControlSprites, KeptLooksMatchTheLooksDrawnAnew)
{
    const PaintCase cases[] { { 1.0f, {}, juce::Image::RGB },        { 1.75f, {}, juce::Image::RGB },
                              { 1.0f, { 3.0f, 1.0f }, juce::Image::ARGB }, { 1.75f, { 0.3f, 0.6f }, juce::Image::ARGB },
                              { 1.25f, { 0.5f, 0.0f }, juce::Image::RGB },  { 0.64f, { 0.0f, 0.2f }, juce::Image::RGB },
                              { 2.0f, {}, juce::Image::RGB } };

    for (int skin : { 0, 1 })
    {
        zelk::test::SkinScope scope (skin);
        LookAndFeel look;
        ControlBoard board;
        board.setLookAndFeel (&look);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (skin) + " at " + juce::String (c.scale) + " + " + c.shift.toString());
            look.keepSprites (false);
            const auto drawn = paintBoard (board, c.format, c.scale, c.shift);
            look.keepSprites (true);
            const auto kept = paintBoard (board, c.format, c.scale, c.shift);
            EXPECT_GT (look.keptSprites(), 0u);
            EXPECT_LE (largestChannelDifference (drawn, kept), 2);
            EXPECT_EQ (largestChannelDifference (kept, paintBoard (board, c.format, c.scale, c.shift)), 0);
            if (c.scale == 1.75f && c.format == juce::Image::RGB)
                zelk::test::writeSnapshot (kept, juce::String ("control-sprites-175-") + (skin == 0 ? "zelk" : "noche"));
        }

        // Whatever a look depends on tells its images apart: the same knob in the same place,
        // its arc turned, its state pressed, its key's text changed.
        const auto kept = paintBoard (board, juce::Image::RGB, 1.75f, {});
        board.knobs[0].setRotaryParameters (juce::MathConstants<float>::pi, juce::MathConstants<float>::pi * 2.5f, true);
        board.keys[1].setButtonText ("LFO 2");
        board.box.look.heardChoiceDiffers = false;
        board.fader.look.heardPosition = 0.2;
        const auto changed = paintBoard (board, juce::Image::RGB, 1.75f, {});
        look.keepSprites (false);
        EXPECT_GT (largestChannelDifference (kept, changed), 100);
        EXPECT_LE (largestChannelDifference (changed, paintBoard (board, juce::Image::RGB, 1.75f, {})), 2);
        board.setLookAndFeel (nullptr);
    }
}

// A knob whose heard mark moves every frame leaves an image behind each frame: the oldest go, and
// what is kept stays within its bytes.
TEST (ControlSprites, KeepsNoMoreThanItsLimit)
{
    ui::ControlSprites sprites;
    juce::Image target (juce::Image::RGB, 200, 200, true, juce::SoftwareImageType());
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (1.75f));
    int painted = 0;
    for (int frame = 0; frame < 400; ++frame)
    {
        ui::SpriteKey key;
        key << frame;
        sprites.draw (g, { 0, 0, 100, 100 }, key, [&] (juce::Graphics& sg) {
            ++painted;
            sg.setColour (juce::Colours::white);
            sg.fillEllipse (10.0f, 10.0f, 80.0f, 80.0f);
        });
        EXPECT_LE (sprites.bytesKept(), ui::ControlSprites::kByteLimit); // at 175 %, the limit itself
    }
    EXPECT_EQ (painted, 400);
    EXPECT_LT (sprites.size(), 400u);
    EXPECT_EQ (target.getPixelAt (87, 87), juce::Colours::white);
}

namespace
{
// A badge as the picture draws it.
struct Badge
{
    juce::String text;
    float x = 0, y = 0;
    bool large = false, rightAligned = false, muted = true;
};

// What a badge's look depends on, apart from its text and place.
struct BadgeLook
{
    juce::Colour fill { 0xff101418 }, ink { 0xffe4e2da };
    float largeHeight = 13.0f;
};

// The badges over a picture of noise (the scene lies under them), in the window's rounded clip
// or a plain one, as the kept images or the glyphs drawn anew give them.
juce::Image paintBadges (const std::vector<Badge>& badges, const BadgeLook& look, juce::Image::PixelFormat format, float scale,
                         juce::Point<float> shift, bool roundedClip, ui::ControlSprites* kept, ui::KeptRectangles* backs = nullptr)
{
    const int width = 400, height = 90;
    auto image = zelk::test::noisePicture (format, (int) std::ceil ((float) width * scale) + 2, (int) std::ceil ((float) height * scale) + 2);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale).translated (shift));
    if (roundedClip)
    {
        juce::Path clip;
        clip.addRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 4.0f);
        g.reduceClipRegion (clip);
    }
    for (const auto& badge : badges)
    {
        auto font = badge.large ? displayFont (look.largeHeight) : smallLetteringFont();
        drawBadge (g, badge.text, badge.x, badge.y, font, look.fill, look.ink, badge.rightAligned, badge.muted, ! badge.large, kept,
                   backs);
    }
    return image;
}

const std::vector<Badge> pictureBadges { { "100", 58.0f, 60.0f },
                                         { "1.0k", 196.3f, 60.0f },
                                         { "120.0 BPM  1/16", 12.0f, 18.0f, false, false, false },
                                         { "00:01:29", 12.0f, 82.0f },
                                         { "WAITING FOR THE MUSIC", 388.0f, 18.0f, false, true },
                                         { "ESPEJO", 388.0f, 40.0f, true, true, false },
                                         { "DRAG: EDGE  |  WHEEL: BITE", 388.0f, 82.0f, false, true } };
} // namespace

// A badge's lettering blended from its kept glyphs gives the very pixels of its glyphs drawn
// anew, over the picture, at the window's scales and between device pixels, in the window's
// rounded clip and a plain one, in both skins; painted again, it makes no image more.
TEST (KeptLettering, BadgesGiveThePixelsOfTheirGlyphsDrawnAnew)
{
    const PaintCase cases[] { { 1.0f, {}, juce::Image::ARGB, true },          { 1.75f, {}, juce::Image::ARGB, true },
                              { 1.0f, { 0.0f, 0.5f }, juce::Image::RGB, false }, { 1.75f, { 0.3f, 0.6f }, juce::Image::RGB, true },
                              { 1.25f, { 0.5f, 0.0f }, juce::Image::ARGB, false } };

    for (int skin : { 0, 1 })
    {
        zelk::test::SkinScope scope (skin);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (skin) + " at " + juce::String (c.scale) + " + " + c.shift.toString());
            ui::ControlSprites kept;
            const BadgeLook look;
            const auto drawn = paintBadges (pictureBadges, look, c.format, c.scale, c.shift, c.roundedClip, nullptr);
            const auto first = paintBadges (pictureBadges, look, c.format, c.scale, c.shift, c.roundedClip, &kept);
            EXPECT_TRUE (zelk::test::differingArea (drawn, first).isEmpty());
            const auto images = kept.size();
            EXPECT_GT (images, 40u);
            const auto again = paintBadges (pictureBadges, look, c.format, c.scale, c.shift, c.roundedClip, &kept);
            EXPECT_EQ (kept.size(), images) << "painted again from the kept images";
            EXPECT_TRUE (zelk::test::differingArea (drawn, again).isEmpty());
            if (c.scale == 1.75f && c.roundedClip && c.shift.isOrigin())
                zelk::test::writeSnapshot (again, juce::String ("kept-badges-175-") + (skin == 0 ? "zelk" : "noche"));
        }
    }
}

// A badge's translucent fill laid from the table kept for its place gives the very pixels of the
// fill drawn anew, over the picture, at the window's scales and between device pixels, in both
// skins' colours; in the window's rounded clip every badge takes the kept table (one made a
// badge, none more when painted again), in a plain clip the renderer fills them all.
TEST (KeptBadgeBacks, BadgesGiveThePixelsOfTheirFillsDrawnAnew)
{
    const PaintCase cases[] { { 1.0f, {}, juce::Image::ARGB, true },           { 1.0f, { 0.0f, 0.5f }, juce::Image::RGB, true },
                              { 1.25f, { 0.5f, 0.0f }, juce::Image::ARGB, true }, { 1.25f, { 0.25f, 0.75f }, juce::Image::RGB, false },
                              { 1.75f, {}, juce::Image::ARGB, true },           { 1.75f, { 0.3f, 0.6f }, juce::Image::RGB, true } };
    for (int skin : { 0, 1 })
    {
        zelk::test::SkinScope scope (skin);
        BadgeLook look;
        look.fill = currentPalette()[Palette::background];
        look.ink = currentPalette()[Palette::ink];
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (skin) + " at " + juce::String (c.scale) + " + " + c.shift.toString());
            ui::ControlSprites lettering;
            ui::KeptRectangles backs;
            const auto drawn = paintBadges (pictureBadges, look, c.format, c.scale, c.shift, c.roundedClip, &lettering);
            const auto first = paintBadges (pictureBadges, look, c.format, c.scale, c.shift, c.roundedClip, &lettering, &backs);
            EXPECT_TRUE (zelk::test::differingArea (drawn, first).isEmpty());
            EXPECT_EQ (backs.made(), c.roundedClip ? pictureBadges.size() : 0u);
            const auto again = paintBadges (pictureBadges, look, c.format, c.scale, c.shift, c.roundedClip, &lettering, &backs);
            EXPECT_EQ (backs.made(), c.roundedClip ? pictureBadges.size() : 0u) << "painted again from the kept tables";
            EXPECT_TRUE (zelk::test::differingArea (drawn, again).isEmpty());
        }
    }
}

// A line of lettering kept where it stood is blended from its glyphs' images only there: the
// same text a quarter of a pixel along, right-aligned, in another face or under another
// transform is laid out anew, and each gives the pixels of its glyphs drawn anew.
TEST (KeptLettering, ALineKeptInOnePlaceServesThatPlaceAlone)
{
    const std::vector<Badge> sameText { { "00:01:29", 12.0f, 82.0f },          { "00:01:29", 12.25f, 60.0f },
                                        { "00:01:29", 200.0f, 82.0f, false, true }, { "00:01:29", 120.0f, 40.0f, true },
                                        { "00:01:29", 12.0f, 40.0f } };
    for (const float scale : { 1.0f, 1.75f })
    {
        SCOPED_TRACE (scale);
        const BadgeLook look;
        ui::ControlSprites kept;
        const auto drawn = paintBadges (sameText, look, juce::Image::ARGB, scale, {}, true, nullptr);
        for (int pass = 0; pass < 2; ++pass)
        {
            const auto painted = paintBadges (sameText, look, juce::Image::ARGB, scale, {}, true, &kept);
            EXPECT_TRUE (zelk::test::differingArea (drawn, painted).isEmpty()) << "pass " << pass;
        }
        EXPECT_EQ (kept.linesKept(), sameText.size());
        // Moved between device pixels, the whole picture takes lines of its own.
        const auto shifted = paintBadges (sameText, look, juce::Image::ARGB, scale, { 0.5f, 0.25f }, true, &kept);
        EXPECT_TRUE (zelk::test::differingArea (paintBadges (sameText, look, juce::Image::ARGB, scale, { 0.5f, 0.25f }, true, nullptr),
                                                shifted)
                         .isEmpty());
    }
}

// Every character a badge may show stays inside the image kept for its glyph, in both faces and
// both skins: kept or drawn anew, the same pixels.
TEST (KeptLettering, EveryCharacterFitsItsImage)
{
    juce::String printable;
    for (juce::juce_wchar c = 33; c < 127; ++c)
        printable += juce::String::charToString (c);
    printable += juce::String (juce::CharPointer_UTF8 ("\xc2\xb7\xc3\x89\xc3\x91"));
    std::vector<Badge> badges;
    for (int part = 0; part < 4; ++part)
    {
        const auto piece = printable.substring (part * 25, part * 25 + 25);
        badges.push_back ({ piece, 8.0f, 18.0f + 20.0f * (float) part, part % 2 == 1, false, false });
    }
    for (int skin : { 0, 1 })
    {
        zelk::test::SkinScope scope (skin);
        for (float scale : { 1.0f, 1.75f })
        {
            SCOPED_TRACE (juce::String (skin) + " at " + juce::String (scale));
            ui::ControlSprites kept;
            (void) paintBadges (badges, {}, juce::Image::RGB, scale, {}, false, &kept);
            EXPECT_TRUE (zelk::test::differingArea (paintBadges (badges, {}, juce::Image::RGB, scale, {}, false, &kept),
                                                    paintBadges (badges, {}, juce::Image::RGB, scale, {}, false, nullptr))
                             .isEmpty());
        }
    }
}

// Whatever a badge's look depends on tells its images apart: its ink, its font's size, its text
// and where it stands (a fraction of a pixel).
TEST (KeptLettering, WhatALookDependsOnTellsItsImagesApart)
{
    const std::vector<Badge> before { { "1/16   FORWARD   EDGE 963 Hz", 12.0f, 18.0f, false, false, false },
                                      { "FRENO", 388.0f, 40.0f, true, true, false } };
    struct Change
    {
        const char* what;
        std::vector<Badge> badges;
        BadgeLook look;
    };
    auto moved = before;
    moved[0].x += 0.3f;
    moved[1].y += 0.4f;
    auto retold = before;
    retold[0].text = "1/16   FORWARD   EDGE 964 Hz";
    retold[1].text = "FREMO";
    BadgeLook inked;
    inked.ink = juce::Colour (0xffd2b77a);
    BadgeLook larger;
    larger.largeHeight = 15.0f;
    const Change changes[] { { "moved", moved, {} }, { "another text", retold, {} }, { "another ink", before, inked },
                             { "a larger font", before, larger } };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        ui::ControlSprites kept;
        (void) paintBadges (before, {}, juce::Image::RGB, 1.75f, {}, false, &kept);
        const auto keptAfter = paintBadges (change.badges, change.look, juce::Image::RGB, 1.75f, {}, false, &kept);
        const auto drawnAfter = paintBadges (change.badges, change.look, juce::Image::RGB, 1.75f, {}, false, nullptr);
        EXPECT_TRUE (zelk::test::differingArea (keptAfter, drawnAfter).isEmpty());
    }
}

// The timecode changes every frame: its digits come back to the same places, and what is kept
// stays as many images as there are digits and places, however long the music plays.
TEST (KeptLettering, ATimecodeKeepsAnImageADigitAndPlace)
{
    ui::ControlSprites kept;
    size_t afterAMinute = 0;
    for (int frame = 0; frame < 30 * 180; frame += 29)
    {
        const auto text = juce::String::formatted ("%02d:%02d:%02d", frame / 1800, (frame / 30) % 60, frame % 30);
        (void) paintBadges ({ { text, 12.0f, 82.0f } }, {}, juce::Image::RGB, 1.0f, {}, false, &kept);
        if (frame < 1800)
            afterAMinute = kept.size();
    }
    EXPECT_LE (kept.size(), 8u * 11u);
    EXPECT_LE (kept.size(), afterAMinute + 4u) << "two more minutes add the minutes' digits alone";
}

// A line whose text changes where it stands (the timecode, a readout) takes the images of the
// glyphs that stand where they stood from the line before it, and every other glyph anew: frame
// after frame, the pixels of the line drawn by the renderer. The texts move glyphs along (a
// wider or narrower character before them), keep a character in its place beside another
// neighbour (kerning), put a mark where a space stood at the same advance (and back), and come
// back to a text kept before.
TEST (KeptLettering, ALineWhoseTextChangesGivesThePixelsOfTheLineDrawnAnew)
{
    const std::vector<std::vector<const char*>> runs {
        { "00:01:28", "00:01:29", "00:02:00", "00:02:01", "00:01:29", "10:11:11" },
        { "A1 WAVE", "W1 WAVE", "AV", "AX", "AVA", "To", "Tx", "Yo", "Y.", "AV" },
        { "EDGE 963 Hz", "EDGE 964 Hz", "EDGE 1.2 kHz", "EDGE 964 Hz", "EDGE  964 Hz" },
        { "AB CD", "AB.CD", "AB CD", "ABXCD", "AB\xc2\xa0" "CD", "AB:CD", "AB C", "AB CDE" },
    };
    const juce::Justification justifications[] { juce::Justification::centredLeft, juce::Justification::centredRight,
                                                  juce::Justification::centred };
    const auto paint = [] (const juce::String& text, const juce::Font& font, juce::Justification justification, float scale,
                           ui::ControlSprites* kept) {
        juce::Image image (juce::Image::ARGB, (int) std::ceil (160.0f * scale), (int) std::ceil (24.0f * scale), true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff101418));
        g.addTransform (juce::AffineTransform::scale (scale).translated (0.0f, 0.25f));
        const juce::Rectangle<float> area (6.3f, 4.0f, 140.0f, 14.0f);
        const juce::Colour ink (0xffe4e2da);
        if (kept != nullptr)
        {
            drawKeptText (g, *kept, text, font, ink, area, justification);
        }
        else
        {
            g.setColour (ink);
            g.setFont (font);
            g.drawText (text, area, justification, false);
        }
        return image;
    };

    for (int skin : { 0, 1 })
    {
        zelk::test::SkinScope scope (skin);
        for (const auto& font : { smallLetteringFont().withHeight (10.0f), displayFont (13.0f) })
            for (const float scale : { 1.0f, 1.75f })
                for (const auto justification : justifications)
                    for (const auto& run : runs)
                    {
                        ui::ControlSprites kept;
                        for (const char* utf8 : run)
                        {
                            const auto text = juce::String::fromUTF8 (utf8);
                            SCOPED_TRACE (juce::String (skin) + " " + font.getTypefaceName() + " at " + juce::String (scale) + " "
                                          + juce::String (justification.getFlags()) + ": " + text);
                            EXPECT_TRUE (zelk::test::differingArea (paint (text, font, justification, scale, &kept),
                                                                    paint (text, font, justification, scale, nullptr))
                                             .isEmpty());
                        }
                    }
    }
}
