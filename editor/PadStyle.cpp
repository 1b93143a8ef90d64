/*
 * Builds the pad panel's look from the palette and label colour in force at the time of the call,
 * so a panel made with it keeps those colours until it is made again with a new style.
 */
#include "editor/PadStyle.h"

#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/Skins.h"

zelk::pad::Style padStyleForCurrentSkin()
{
    using zelk::tornavel::Palette;
    const auto& palette = zelk::tornavel::currentPalette();

    zelk::pad::Style style;
    style.title = "WXYZ";
    style.background = palette[Palette::background];
    style.well = palette[Palette::well];
    style.text = palette[Palette::ink];
    style.dimText = zelk::tornavel::dimLabelColour();
    style.accent = palette[Palette::cool];
    style.line = palette[Palette::shade];
    // The panel's small texts (10.5 and 11) would not read at the smaller sizes: 14 at least.
    style.font = [] (float height) { return zelk::tornavel::letteringFont (juce::jmax (14.0f, height)); };
    // Captures nothing, so it stays callable after this function returns.
    style.drawFrame = [] (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& title) {
        zelk::tornavel::drawPanel (g, bounds, title, true);
    };
    return style;
}
