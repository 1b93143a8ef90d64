// The skin key's view menu (skin, size, the scene's animation, DESCIFRE) and the preset arrows.
#include "editor/ZelkTornavelEditor.h"

#include "editor/EditorSettings.h"
#include "editor/FontLicences.h"
#include "editor/PresetMenus.h"
#include "processor/ZelkTornavelProcessor.h"
#include "ui/Skins.h"

using zelk::tornavel::editor::kViewSizes;

// The item ids are a contract with handleViewMenuResult, which matches the same numbers. Ticks and
// greyed items are read from the live state here, so the menu is built afresh for each showing.
juce::PopupMenu ZelkTornavelEditor::buildViewMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("SKIN");
    menu.addItem (1, "NOCHE", true, zelk::tornavel::currentSkin == 1);
    menu.addItem (2, "ZELK", true, zelk::tornavel::currentSkin == 0);
    menu.addSectionHeader ("SIZE  (or drag the bottom-right corner)");
    // A size whose window would not fit the usable area of its screen is shown but can't be
    // picked: the window, its title bar and the view key always stay on the screen.
    const auto room = sizer.roomOnScreen();
    // Ids run 10 to 16: 1.15 is entry 3, so it reads "115 %" with id 13. The sizes lie at least
    // 0.15 apart, so the 0.02 tolerance ticks at most one; at a scale of 1.08 none is ticked.
    for (int k = 0; k < 7; ++k)
        menu.addItem (10 + k, juce::String (juce::roundToInt (kViewSizes[k] * 100.0f)) + " %",
                      zelk::tornavel::editor::scaleFits (kViewSizes[k], room),
                      std::abs (sizer.surfaceScale() - kViewSizes[k]) <= 0.02f); // the size it shows, whatever the window
    menu.addSectionHeader (juce::String (juce::CharPointer_UTF8 ("\xc3\x81NIMA  (THE DRAWING)")));
    const int rate = wheel.animaRate();
    menu.addItem (40, "30 FPS", true, rate == 0);
    menu.addItem (41, "15 FPS", true, rate == 1);
    menu.addItem (42, "STILL  (A FRAME PER CHANGE: BIG SESSIONS, OLD MACS)", true, rate == 2);
    menu.addItem (43, "DESCIFRE  (NAMES DECIPHER AS THEY ARRIVE)", rate != 2, rate != 2 && zelk::tornavel::descifreEnabled);
    menu.addSectionHeader ("LICENCE");
    menu.addItem (50, "FONT LICENCES...", true, false);
    return menu;
}

// A size is tested against the screen again, because the menu is asynchronous and the room may
// have changed while it was open; one that no longer fits does nothing.
void ZelkTornavelEditor::handleViewMenuResult (int result)
{
    if (result <= 0)
        return;
    // Ids are not skin numbers, since 0 means the menu was dismissed: id 1 applies skin 1, id 2
    // applies skin 0.
    if (result == 1 || result == 2)
        applySkin (result == 1 ? 1 : 0);
    else if (result >= 10 && result <= 16 && zelk::tornavel::editor::scaleFits (kViewSizes[result - 10], sizer.roomOnScreen()))
        setScale (kViewSizes[result - 10]);
    else if (result >= 40 && result <= 42)
    {
        const int rate = result - 40;
        applyAnimaRate (rate);
        // STILL turns the reveal off without writing "descifre", so the stored choice survives:
        // with true stored, id 42 switches it off and id 40 brings it back.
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
    // The editor may be deleted while the menu is open; the callback then finds a null pointer and
    // drops the result.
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
