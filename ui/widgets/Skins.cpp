/*
 * Holds the two colour palettes, the process-wide skin switches and the contrast arithmetic that
 * keeps text legible. The palettes are built on first use and then shared by reference, while
 * currentPalette() looks at the switch on each call. The colour helpers don't depend on the skin:
 * they compare luminances and shift a colour's lightness until a wanted ratio is met.
 */
#include "ui/widgets/Skins.h"

#include <cmath>

namespace zelk::tornavel
{
int currentSkin = Skin::noche;
bool descifreEnabled = true;

namespace
{
Palette makePalette (std::array<juce::uint32, 12> argb, bool useDisplayTypeface)
{
    Palette palette;
    // Position i of the list becomes role i, so the literals below must keep the order of
    // Palette::Role.
    for (size_t i = 0; i < argb.size(); ++i)
        palette.colours[i] = juce::Colour (argb[i]);
    palette.useDisplayTypeface = useDisplayTypeface;
    return palette;
}

double channelLuminance (juce::uint8 channel) noexcept
{
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
}
} // namespace

const Palette& zelkPalette()
{
    static const Palette palette = makePalette ({ 0xff1a1917, 0xff1f1e1b, 0xff35342f, 0xff131211,
                                                  0xff242320, 0xff504f49, 0xff2e2d29, 0xff77756b,
                                                  0xffe4e2da, 0xff9fb8bf, 0xffd2b77a, 0xffc9a35a },
                                                false);
    return palette;
}

const Palette& nochePalette()
{
    static const Palette palette = makePalette ({ 0xff151a21, 0xff1b2129, 0xff2f3946, 0xff10141a,
                                                  0xff222a34, 0xff4b5868, 0xff2a3340, 0xff7d8b99,
                                                  0xffdfe4e8, 0xff9cc4d0, 0xffdcc58e, 0xffc7a25e },
                                                true);
    return palette;
}

const Palette& currentPalette()
{
    return currentSkin == Skin::zelk ? zelkPalette() : nochePalette();
}

juce::uint8 alphaByte (float alpha) noexcept
{
    // Written as a negated comparison so that NaN also ends up as 0 instead of reaching the
    // rounding.
    if (! (alpha > 0.0f))
        return 0;
    if (alpha >= 1.0f)
        return 255;
    return (juce::uint8) juce::roundToInt (255.0f * alpha);
}

double relativeLuminance (juce::Colour colour) noexcept
{
    return 0.2126 * channelLuminance (colour.getRed())
         + 0.7152 * channelLuminance (colour.getGreen())
         + 0.0722 * channelLuminance (colour.getBlue());
}

double contrastRatio (juce::Colour a, juce::Colour b) noexcept
{
    const double la = relativeLuminance (a), lb = relativeLuminance (b);
    // The lighter colour goes on top, so the argument order doesn't matter. The 0.05 also keeps
    // black from dividing by zero: white against black gives 1.05 / 0.05 = 21.
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

juce::Colour readableColour (juce::Colour foreground, juce::Colour background, double minimumRatio)
{
    if (contrastRatio (foreground, background) >= minimumRatio)
        return foreground.withAlpha ((juce::uint8) 0xff);

    const int r = foreground.getRed(), g = foreground.getGreen(), b = foreground.getBlue();
    const int high = juce::jmax (r, g, b), low = juce::jmin (r, g, b);
    const float hue = foreground.getHue();
    const float saturation = high == 0 ? 0.0f : (float) (high - low) / (float) high;
    const float lightness = (float) (high + low) / 2.0f / 255.0f;

    // On a dark ground the text climbs towards white, on a light one it sinks towards black.
    const bool darkGround = relativeLuminance (background) < 0.18;
    // Steps of one hundredth of the way, and the first hit wins, so the colour moves little
    // further than it must. From lightness 0.4, k = 50 tries 0.7 on a dark ground and 0.2 on a
    // light one.
    for (int k = 1; k <= 100; ++k)
    {
        const float step = (float) k / 100.0f;
        const float tried = darkGround ? lightness + (1.0f - lightness) * step : lightness * (1.0f - step);
        const auto candidate = juce::Colour::fromHSL (hue, saturation, tried, 1.0f);
        if (contrastRatio (candidate, background) >= minimumRatio)
            return candidate;
    }
    return darkGround ? juce::Colours::white : juce::Colours::black;
}

juce::Colour mutedInk (juce::Colour ink, juce::Colour background)
{
    const auto opaqueBackground = background.withAlpha ((juce::uint8) 0xff);
    // Keeps 65 % of the ink: a channel of 200 over a ground of 20 becomes about 137. Both colours
    // are made opaque first so that alpha has no part in the mix.
    const auto faded = ink.withAlpha ((juce::uint8) 0xff).interpolatedWith (opaqueBackground, 0.35f);
    if (contrastRatio (faded, opaqueBackground) >= 3.0)
        return faded;
    return readableColour (faded, opaqueBackground, 3.0);
}
} // namespace zelk::tornavel
