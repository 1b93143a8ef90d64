#include "editor/ViewMenu.h"

#include "ui/EmbeddedFonts.h"
#include "ui/Skins.h"

#include <cmath>

namespace zelk::tornavel::editor
{
juce::PopupMenu buildViewMenu (const ViewMenuState& state)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("SKIN");
    menu.addItem (ViewMenuIds::noche, "NOCHE", true, state.skin == 1);
    menu.addItem (ViewMenuIds::zelk, "ZELK", true, state.skin == 0);

    menu.addSectionHeader ("SIZE  (or drag the bottom-right corner)");
    const float scale = (float) state.windowWidth / 1000.0f;
    for (size_t i = 0; i < kViewSizes.size(); ++i)
        menu.addItem (ViewMenuIds::firstSize + (int) i, juce::String (juce::roundToInt (kViewSizes[i] * 100.0f)) + " %",
                      true, std::abs (scale - kViewSizes[i]) <= 0.02f);

    menu.addSectionHeader (juce::String (juce::CharPointer_UTF8 ("\xc3\x81NIMA  (THE DRAWING)")));
    menu.addItem (ViewMenuIds::firstRate + 0, "30 FPS", true, state.animaRate == 0);
    menu.addItem (ViewMenuIds::firstRate + 1, "15 FPS", true, state.animaRate == 1);
    menu.addItem (ViewMenuIds::firstRate + 2, "STILL  (A FRAME PER CHANGE: BIG SESSIONS, OLD MACS)", true, state.animaRate == 2);
    const bool canDecipher = state.animaRate != 2;
    menu.addItem (ViewMenuIds::descifre, "DESCIFRE  (NAMES DECIPHER AS THEY ARRIVE)", canDecipher,
                  canDecipher && state.descifre);

    menu.addSectionHeader ("LICENCE");
    menu.addItem (ViewMenuIds::licences, "FONT LICENCES...");
    return menu;
}

void handleViewMenuResult (int result, juce::PropertiesFile* settings, const ViewMenuActions& actions)
{
    auto store = [settings] (const char* key, const juce::var& value) {
        if (settings == nullptr)
            return;
        const bool changed = ! settings->containsKey (key) || settings->getValue (key) != value.toString();
        settings->setValue (key, value);
        if (changed)
            settings->saveIfNeeded();
    };

    if (result <= 0)
        return;
    if (result == ViewMenuIds::noche || result == ViewMenuIds::zelk)
    {
        if (actions.applySkin)
            actions.applySkin (result == ViewMenuIds::noche ? 1 : 0);
    }
    else if (result >= ViewMenuIds::firstSize && result < ViewMenuIds::firstSize + (int) kViewSizes.size())
    {
        if (actions.setScale)
            actions.setScale (kViewSizes[(size_t) (result - ViewMenuIds::firstSize)]);
    }
    else if (result >= ViewMenuIds::firstRate && result <= ViewMenuIds::firstRate + 2)
    {
        const int rate = result - ViewMenuIds::firstRate;
        // STILL has no frames to decipher in; the faster rates bring the stored choice back.
        descifreEnabled = rate == 2 ? false : (settings == nullptr || settings->getBoolValue ("descifre", true));
        store ("animaRate", rate);
        if (actions.setAnimaRate)
            actions.setAnimaRate (rate);
    }
    else if (result == ViewMenuIds::descifre)
    {
        descifreEnabled = ! descifreEnabled;
        store ("descifre", descifreEnabled);
    }
    else if (result == ViewMenuIds::licences)
    {
        if (actions.showLicences)
            actions.showLicences();
    }
}

juce::String fontLicencesText()
{
    const auto licences = fontLicences();
    auto textOf = [&licences] (size_t i) { return i < licences.size() ? licences[i].text : juce::String(); };
    const auto rule = "\n\n" + juce::String::repeatedString ("-", 40) + "\n\n";
    return "SAIRA CONDENSED (the lettering): SIL Open Font License 1.1\n\n" + textOf (0) + rule
           + "SYNCOPATE (the name, NOCHE skin): Apache License 2.0\n\n" + textOf (1) + rule
           + "DESCIFRE KANA (a katakana subset of the M+ fonts, the deciphering names): the M+ FONTS licence\n\n"
           + textOf (2);
}

void showFontLicences (juce::Component* owner)
{
    auto text = std::make_unique<juce::TextEditor>();
    text->setMultiLine (true, true);
    text->setReadOnly (true);
    text->setScrollbarsShown (true);
    text->setText (fontLicencesText(), false);
    text->setSize (560, 420);

    juce::DialogWindow::LaunchOptions options;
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
