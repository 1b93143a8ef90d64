// The skin key's view menu (skin, size, the scene's animation, DESCIFRE) and the preset arrows.
#include "editor/ZelkTornavelEditor.h"

#include "editor/EditorSettings.h"
#include "editor/FontLicences.h"
#include "editor/PresetMenus.h"
#include "processor/ZelkTornavelProcessor.h"
#include "ui/Skins.h"

namespace
{
const float viewSizes[] = { 0.7f, 0.85f, 1.0f, 1.15f, 1.3f, 1.5f, 1.75f };
} // namespace

juce::PopupMenu ZelkTornavelEditor::buildViewMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("SKIN");
    menu.addItem (1, "NOCHE", true, zelk::tornavel::currentSkin == 1);
    menu.addItem (2, "ZELK", true, zelk::tornavel::currentSkin == 0);
    menu.addSectionHeader ("SIZE  (or drag the bottom-right corner)");
    for (int k = 0; k < 7; ++k)
        menu.addItem (10 + k, juce::String (juce::roundToInt (viewSizes[k] * 100.0f)) + " %", true,
                      std::abs (surfaceScale() - viewSizes[k]) <= 0.02f); // the size it shows, whatever the window
    menu.addSectionHeader (juce::String (juce::CharPointer_UTF8 ("\xc3\x81NIMA  (THE DRAWING)")));
    const int rate = wheel.pane.animaRate;
    menu.addItem (40, "30 FPS", true, rate == 0);
    menu.addItem (41, "15 FPS", true, rate == 1);
    menu.addItem (42, "STILL  (A FRAME PER CHANGE: BIG SESSIONS, OLD MACS)", true, rate == 2);
    menu.addItem (43, "DESCIFRE  (NAMES DECIPHER AS THEY ARRIVE)", rate != 2, rate != 2 && zelk::tornavel::descifreEnabled);
    menu.addSectionHeader ("LICENCE");
    menu.addItem (50, "FONT LICENCES...", true, false);
    return menu;
}

void ZelkTornavelEditor::handleViewMenuResult (int result)
{
    if (result <= 0)
        return;
    if (result == 1 || result == 2)
        applySkin (result == 1 ? 1 : 0);
    else if (result >= 10 && result <= 16)
        setScale (viewSizes[result - 10]);
    else if (result >= 40 && result <= 42)
    {
        const int rate = result - 40;
        applyAnimaRate (rate);
        zelk::tornavel::descifreEnabled = rate == 2 ? false : (settings == nullptr || settings->getBoolValue ("descifre", true));
        if (settings != nullptr)
        {
            settings->setValue ("animaRate", rate);
            settings->saveIfNeeded();
        }
        wheel.repaint();
    }
    else if (result == 50)
        zelk::tornavel::editor::showFontLicences (this);
    else if (result == 43)
    {
        zelk::tornavel::descifreEnabled = ! zelk::tornavel::descifreEnabled;
        if (settings != nullptr)
        {
            settings->setValue ("descifre", zelk::tornavel::descifreEnabled);
            settings->saveIfNeeded();
        }
    }
}

void ZelkTornavelEditor::showViewMenu()
{
    juce::Component::SafePointer<ZelkTornavelEditor> safe (this);
    buildViewMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&skinButton), [safe] (int result) {
        if (safe != nullptr)
            safe->handleViewMenuResult (result);
    });
}

void ZelkTornavelEditor::stepPreset (int delta)
{
    const auto report = zelk::tornavel::editor::stepFactoryPreset (processor, delta);
    if (report.isNotEmpty())
        showStatus (report);
}
