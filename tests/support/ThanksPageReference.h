// The thanks page's frame painted straight from its algorithm, with nothing kept between frames:
// the gradient, the light band at its exact place, the grooves over it, every line's text laid
// out anew in its rounded box three times, the heading rules and the footer. The page's own
// paint, with its cached layers and glyphs, must give the same picture; the benchmark measures
// what those caches save against it. Message thread.
#pragma once

#include "ui/views/ThanksPage.h"

#include <algorithm>
#include <cmath>

namespace zelk::test
{
inline void paintThanksPageStraight (const zelk::thanks::Page& page, juce::Graphics& g)
{
    const float W = (float) page.getWidth(), H = (float) page.getHeight(), t = page.time;
    const juce::Colour headingInk (0xff56544e), mutedInk (0xff8a877e), brightInk (0xffdcd8cc), band (0xfffff4dc);

    // 1. Background, 2. the light band, 3. the grooves over it.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff161615), 0.0f, 0.0f, juce::Colour (0xff0c0c0b), 0.0f, H, false));
    g.fillAll();
    const float bandX = (0.5f + 0.42f * std::sin (0.07f * t)) * W;
    g.setGradientFill (juce::ColourGradient (band.withAlpha ((juce::uint8) 0x12), bandX, 0.35f * H, band.withAlpha ((juce::uint8) 0),
                                             bandX + 0.55f * W, 0.35f * H, true));
    g.fillAll();
    for (int i = 1; i <= 3; ++i)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x59));
        g.fillRect (juce::roundToInt ((float) i * W / 4.0f), 0, 1, (int) H);
    }
    for (int i = 1; i <= 3; ++i)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x06));
        g.fillRect (juce::roundToInt ((float) i * W / 4.0f) + 1, 0, 1, (int) H);
    }

    // 4. The items.
    for (size_t i = 0; i < page.items.size(); ++i)
    {
        const auto& item = page.items[i];
        const auto& box = item.bounds;
        const float top = box.getY() - page.scroll;
        if (top + box.getHeight() < 0.0f || top > H)
            continue;
        const float fade = juce::jlimit (0.0f, 1.0f, (t - 0.25f - 0.018f * item.order) / 0.6f);
        if (fade <= 0.0f)
            continue;

        const auto base = item.style == 3 ? headingInk : item.style == 2 ? mutedInk : brightInk;
        const float k = item.style == 4 && (int) i == page.hovered
                            ? 1.25f
                            : 0.86f + 0.2f * (1.0f - std::min (1.0f, std::abs (box.getX() + box.getWidth() / 2.0f - bandX) / (0.5f * W)));
        auto colour = juce::Colour::fromHSV (base.getHue(), base.getSaturation(), std::min (1.0f, base.getBrightness() * k), 1.0f);
        if (item.style == 3)
            colour = zelk::thanks::readableInk (colour);

        g.setFont (item.font);
        auto at = [&] (int d) {
            return juce::Rectangle<int> (juce::roundToInt (box.getX()), juce::roundToInt (top + (float) d), juce::roundToInt (box.getWidth()),
                                         juce::roundToInt (box.getHeight()));
        };
        g.setColour (juce::Colours::black.withAlpha (0.75f * fade));
        g.drawFittedText (item.text, at (-1), juce::Justification::centred, 3, 0.9f);
        g.setColour (juce::Colours::white.withAlpha (0.05f * fade));
        g.drawFittedText (item.text, at (1), juce::Justification::centred, 3, 0.9f);
        g.setColour (colour.withAlpha (fade));
        g.drawFittedText (item.text, at (0), juce::Justification::centred, 3, 0.9f);

        if (item.style == 3)
        {
            const float tw = zelk::thanks::textWidth (item.font, item.text);
            const float centre = box.getX() + box.getWidth() / 2.0f, ruleY = top + box.getHeight() / 2.0f;
            g.setColour (headingInk.withAlpha (0.6f * fade));
            g.fillRect (juce::Rectangle<float> (centre - tw / 2.0f - 74.0f, ruleY, 56.0f, 1.0f));
            g.fillRect (juce::Rectangle<float> (centre + tw / 2.0f + 18.0f, ruleY, 56.0f, 1.0f));
        }
    }

    // 5. The footer.
    g.setFont (juce::Font (10.0f));
    g.setColour (zelk::thanks::readableInk (headingInk).withAlpha (juce::jlimit (0.0f, 1.0f, (t - 1.5f) / 0.8f)));
    g.drawText (page.footerText(), juce::Rectangle<float> (0.0f, H - 24.0f, W, 16.0f), juce::Justification::centred, true);
}
} // namespace zelk::test
