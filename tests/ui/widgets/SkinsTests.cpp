/*
 * Tests the skins' palettes and the drawing helpers that depend on them: alpha conversion,
 * readable text colours, display font sizes, panel titles and the embedded typefaces. The current
 * skin is a global that currentPalette() and displayFont() consult, so tests that need a
 * particular skin select it through a scope object before calling them. Colour results are judged
 * by measured contrast rather than by fixed values, which lets a palette change without rewriting
 * those tests.
 */
#include "support/ViewHarness.h"
#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/EmbeddedFonts.h"
#include "ui/widgets/Skins.h"

#include <gtest/gtest.h>

using namespace zelk::tornavel;

namespace
{
constexpr int kBothSkins[] = { Skin::zelk, Skin::noche };
}

TEST (Skins, StartInNocheWithDescifreOn)
{
    // Reads the globals as the program starts with them, so it holds only while no earlier test in
    // the same process leaves them changed.
    EXPECT_EQ (currentSkin, Skin::noche);
    EXPECT_TRUE (descifreEnabled);
    EXPECT_TRUE (currentPalette().useDisplayTypeface);
    zelk::test::SkinScope skin (Skin::zelk);
    EXPECT_FALSE (currentPalette().useDisplayTypeface);
    EXPECT_EQ (currentPalette()[Palette::gold], juce::Colour (0xffc9a35a));
    currentSkin = 7; // any value but 0 is NOCHE
    // Compares addresses: currentPalette() must return the palette itself, not a copy.
    EXPECT_EQ (&currentPalette(), &nochePalette());
}

TEST (Skins, EveryPaletteColourIsOpaque)
{
    for (const auto* palette : { &zelkPalette(), &nochePalette() })
        for (const auto& colour : palette->colours)
            EXPECT_TRUE (colour.isOpaque());
}

TEST (Skins, AlphaByteRoundsAndClamps)
{
    EXPECT_EQ (alphaByte (-0.5f), 0);
    EXPECT_EQ (alphaByte (0.0f), 0);
    // 0.5 x 255 is 127.5, which rounds up to 128; cutting off the fraction would give 127.
    EXPECT_EQ (alphaByte (0.5f), 128);
    EXPECT_EQ (alphaByte (1.0f), 255);
    EXPECT_EQ (alphaByte (3.0f), 255);
    // NaN fails every comparison, so a clamp alone need not catch it; it has to end as fully
    // transparent.
    EXPECT_EQ (alphaByte (std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST (ReadableColour, ReachesItsContrastOnBothSkins)
{
    for (int skin : kBothSkins)
    {
        zelk::test::SkinScope scope (skin);
        const auto& p = currentPalette();
        for (double ratio : { 3.0, 5.0, 7.0 })
            for (int role = 0; role < 12; ++role)
            {
                const auto readable = readableColour (p[role], p[Palette::panel], ratio);
                EXPECT_TRUE (readable.isOpaque());
                EXPECT_GE (contrastRatio (readable, p[Palette::panel]), ratio) << "skin " << skin << " role " << role;
            }

        // Dim text is too faint on the panel: it becomes a lighter tone of the same hue.
        const auto dim = p[Palette::dim];
        // The checks below need a colour that falls short of 5; one that already reached it would
        // come back no brighter.
        ASSERT_LT (contrastRatio (dim, p[Palette::panel]), 5.0);
        const auto lifted = readableColour (dim, p[Palette::panel], 5.0);
        EXPECT_GT (lifted.getPerceivedBrightness(), dim.getPerceivedBrightness());
        EXPECT_NEAR (lifted.getHue(), dim.getHue(), 0.02f);

        // Faded text keeps a contrast of 3.
        EXPECT_GE (contrastRatio (mutedInk (p[Palette::dim], p[Palette::panel]), p[Palette::panel]), 3.0);
        EXPECT_GE (contrastRatio (mutedInk (p[Palette::ink], p[Palette::panel]), p[Palette::panel]), 3.0);
    }
}

TEST (ReadableColour, KeepsWhatAlreadyReadsAndFallsBackToBlackOrWhite)
{
    // Half transparent on purpose: the colour already reads well on this ground, so its tone is
    // kept, but the result is made opaque.
    const auto ink = juce::Colour (0x80e4e2da);
    EXPECT_EQ (readableColour (ink, juce::Colour (0xff1f1e1b), 5.0), ink.withAlpha ((juce::uint8) 0xff));

    // Against mid grey no tone reaches 21: dark grounds (luminance < 0.18) give white, light give black.
    EXPECT_EQ (readableColour (juce::Colour (0xff808080), juce::Colour (0xff707070), 21.0), juce::Colours::white);
    // 21 is the contrast of pure black on pure white, the highest there is. The ground 707070 has
    // a luminance of about 0.16, just under the limit, and a0a0a0 about 0.35, so they fall on
    // opposite sides.
    EXPECT_EQ (readableColour (juce::Colour (0xff808080), juce::Colour (0xffa0a0a0), 21.0), juce::Colours::black);
}

TEST (DisplayFont, SizesOnBothSkins)
{
    // ZELK enlarges small sizes (10 by 1.4, 12 by 1.3) and leaves 16 and 20 alone. NOCHE takes
    // 0.72 of the size, so 20 gives 14.4; 10 and 10.5 would give 7.2 and 7.56, and both stop at
    // the same smallest height.
    struct Case { int skin; float size; float height; };
    for (const auto& c : { Case { Skin::zelk, 10.0f, 14.0f }, Case { Skin::zelk, 12.0f, 15.6f },
                           Case { Skin::zelk, 20.0f, 20.0f }, Case { Skin::zelk, 16.0f, 16.0f },
                           Case { Skin::noche, 10.0f, 8.658009f }, Case { Skin::noche, 20.0f, 14.4f },
                           Case { Skin::noche, 10.5f, 8.658009f } })
    {
        zelk::test::SkinScope scope (c.skin);
        const auto font = displayFont (c.size);
        EXPECT_NEAR (font.getHeight(), c.height, 1e-4) << "skin " << c.skin << " size " << c.size;
        EXPECT_NEAR (font.getExtraKerningFactor(), c.skin == Skin::noche ? 0.2f : 0.06f, 1e-6);
        if (c.skin == Skin::noche)
        {
            // The same typeface object, not merely an equal one, so displayTypeface() has to hand
            // out one shared instance.
            EXPECT_EQ (font.getTypefacePtr(), displayTypeface());
        }
    }
}

TEST (DrawPanel, SplitsItsTitleIntoBadgeAndName)
{
    // In these cases the badge is two leading digits closed by a space or the title's end, so "4B
    // STEPS" stays whole. Spaces around the split are dropped, while those inside the name are
    // kept.
    struct Case { const char* title; const char* badge; const char* rest; };
    for (const auto& c : { Case { "04  FOLLOW", "04", "FOLLOW" }, Case { "HISTORY", "", "HISTORY" },
                           Case { "12", "12", "" }, Case { " HISTORY", "", "HISTORY" },
                           Case { "4B STEPS", "", "4B STEPS" }, Case { "07 THE  MIXER", "07", "THE  MIXER" } })
    {
        const auto split = splitPanelTitle (c.title);
        EXPECT_EQ (split.badge, juce::String (c.badge)) << c.title;
        EXPECT_EQ (split.rest, juce::String (c.rest)) << c.title;
    }
}

TEST (EmbeddedFonts, EachFaceLoadsAndDrawsAGlyph)
{
    struct Face { const char* name; juce::Typeface::Ptr face; juce::juce_wchar character; };
    for (const auto& f : { Face { "saira", makeUiTypeface(), 'A' }, Face { "syncopate", displayTypeface(), 'A' },
                           Face { "katakana", kanaTypeface(), 0x30a2 } })
    {
        // Stops here on a face that failed to load, before a font is built from it.
        ASSERT_NE (f.face, nullptr) << f.name;
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        {
            // The inner block ends the graphics context before the image's pixels are read.
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.setFont (juce::Font (f.face).withHeight (28.0f));
            g.drawText (juce::String::charToString (f.character), image.getBounds(), juce::Justification::centred);
        }
        EXPECT_TRUE (zelk::test::hasInk (image)) << f.name;
    }

    const auto licences = fontLicences();
    // The texts are then checked by position, so the list's order matters as well as its length.
    ASSERT_EQ (licences.size(), 3u);
    EXPECT_TRUE (licences[0].text.contains ("SIL Open Font License"));
    EXPECT_TRUE (licences[1].text.contains ("Apache License"));
    EXPECT_TRUE (licences[2].text.contains ("M+ FONTS"));
}
