/*
 * Joins the embedded fonts' licences into one text and shows it in a read-only, scrolling dialog
 * that does not block its caller.
 */
#include "editor/FontLicences.h"

#include "ui/widgets/EmbeddedFonts.h"

namespace zelk::tornavel::editor
{
juce::String fontLicencesText()
{
    const auto licences = fontLicences();
    // Licences are matched to headings by position, so their order must follow the headings below;
    // with two entries, index 2 gives empty text under its heading.
    auto textOf = [&licences] (size_t i) { return i < licences.size() ? licences[i].text : juce::String(); };
    const auto rule = "\n\n" + juce::String::repeatedString ("-", 40) + "\n\n";
    return "SAIRA CONDENSED (the lettering): SIL Open Font License 1.1\n\n" + textOf (0) + rule
           + "SYNCOPATE (the name, NOCHE skin): Apache License 2.0\n\n" + textOf (1) + rule
           + "DESCIFRE KANA (a katakana subset of the M+ fonts, the deciphering names): SIL Open Font License 1.1\n\n"
           + textOf (2);
}

void showFontLicences (juce::Component* owner)
{
    auto text = std::make_unique<juce::TextEditor>();
    text->setMultiLine (true, true);
    text->setReadOnly (true);
    text->setScrollbarsShown (true);
    text->setText (fontLicencesText(), false);
    // The dialog fits itself around its content, so this sets its opening size.
    text->setSize (560, 420);

    juce::DialogWindow::LaunchOptions options;
    // Ownership passes on to the dialog, as this function returns while the window is still open.
    options.content.setOwned (text.release());
    options.dialogTitle = "ZELK TORNAVEL  |  FONT LICENCES";
    options.dialogBackgroundColour = juce::Colour (0xffd3d3d3);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;
    options.componentToCentreAround = owner;
    options.launchAsync();
}
} // namespace zelk::tornavel::editor
