// The window's menus and what their choices do: the preset row's menus and save choosers (their
// items and results are built in PresetMenus.cpp), the view menu, the module menus and the MIDI
// links menu. Message thread only.
#include "editor/Menus.h"

#include "editor/EditorLayout.h"
#include "editor/EditorSettings.h"
#include "editor/FontLicences.h"
#include "editor/MidiLinksMenu.h"
#include "editor/PresetMenus.h"
#include "editor/ZelkTornavelEditor.h"
#include "model/ParamTable.h"
#include "processor/UndoNames.h"
#include "processor/UserFiles.h"
#include "ui/widgets/MidiLearnMenus.h"
#include "ui/widgets/Skins.h"

namespace zelk::tornavel::editor
{
namespace
{
// Menus and choosers are placed on a screen; without one (a headless run) there is nothing to
// show them on, and JUCE would place them against no display.
bool hasScreen() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

// The height a menu opened at `anchor` may take: its screen's, as JUCE's menu window takes it.
int screenHeightAt (const juce::Component& anchor)
{
    // The display is looked up from the middle of the anchor, so a window lying across two screens
    // is measured on the one that holds its key. With no display at all the height is 0.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (anchor.getScreenBounds().getCentre());
    return display == nullptr ? 0 : display->safeAreaInsets.subtractedFrom (display->totalArea).getHeight();
}
} // namespace

// Keeps references to all three and owns none of them, so the window, the preset actions and the
// MIDI setup have to outlive this object.
Menus::Menus (ZelkTornavelEditor& w, PresetActions& p, MidiSetup& m) : window (w), presets (p), midi (m) {}

Menus::~Menus() = default;

void Menus::report (const juce::String& text)
{
    // Handlers such as handleMidiLinksResult return an empty text when there is nothing to tell,
    // for example after a dismissed menu; the status line then keeps what it shows.
    if (text.isNotEmpty())
        window.showStatus (text);
}

//==============================================================================
void Menus::showPresetMenu()
{
    if (! hasScreen())
        return;
    // The list is taken now and handed on, so the ids still match when the choice comes back.
    const auto files = listUserFiles (presetsFolder(), kPresetExtension);
    const auto held = presets.currentHeld();
    auto menu = buildPresetMenu (held.presetName, presets.getCurrentProgram(), files);
    // Whole on the screen at every size of the window: in as many columns as that takes.
    auto* anchor = &window.component (Control::presetButton);
    breakIntoColumnsToFit (menu, window.getLookAndFeel(), screenHeightAt (*anchor), window.windowSize().surfaceScale());

    // The menu answers after this method has returned, and by then the window may be gone. The
    // callback therefore tests the safe pointer before it touches `this` or a member; the other
    // menus and choosers here keep the same order.
    juce::Component::SafePointer<ZelkTornavelEditor> safe (&window);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (anchor), [this, safe, files] (int result) {
        if (safe != nullptr)
            report (handlePresetMenuResult (presets, result, files));
    });
}

void Menus::showHalfMenu (bool sequence)
{
    if (! hasScreen())
        return;
    const auto halfFiles = listUserFiles (sequence ? sequencesFolder() : soundsFolder(),
                                                  sequence ? kSequenceExtension : kSoundExtension);
    const auto presetFiles = listUserFiles (presetsFolder(), kPresetExtension);
    const auto held = presets.currentHeld();
    auto menu = buildHalfMenu (sequence, sequence ? held.sequenceName : held.soundName, halfFiles, presetFiles);

    // Both kinds of file travel as one list, the halves first and the presets after them: with 3
    // sound files and 2 presets, the first preset sits at index 3. The order has to agree with the
    // ids buildHalfMenu gives out, or a choice would load the wrong file.
    auto files = halfFiles;
    files.addArray (presetFiles);
    window.showStatus (halfMenuExplanation (sequence)); // read while the menu is open

    juce::Component::SafePointer<ZelkTornavelEditor> safe (&window);
    auto* anchor = &window.component (sequence ? Control::sequenceButton : Control::soundButton);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (anchor), [this, safe, sequence, files] (int result) {
        if (safe == nullptr)
            return;
        // Saving needs the chooser this class owns, so that item is handled here and not passed
        // on. saveHalf makes its own report once its dialog closes.
        if (result == kSaveHalfItem)
            saveHalf (sequence);
        else
            report (handleHalfMenuResult (presets, sequence, result, files));
    });
}

void Menus::savePreset()
{
    if (! hasScreen())
        return;
    // The proposal is the preset name made a legal file name in the presets folder.
    const auto proposal = presets.proposedPresetFile();
    // The folder is made before the dialog is launched, so that the dialog has a place to open in
    // on the very first save.
    proposal.getParentDirectory().createDirectory();

    // launchAsync returns at once, and the chooser has to stay alive until its callback runs. That
    // is why it sits in a member: a local one would be destroyed at the end of this method and
    // take the dialog with it.
    fileChooser = std::make_unique<juce::FileChooser> ("Save these settings", proposal,
                                                       juce::String ("*.") + kPresetExtension);
    juce::Component::SafePointer<ZelkTornavelEditor> safe (&window);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [this, safe] (const juce::FileChooser& chooser) {
                                  // A cancelled dialog calls back as well, with an empty File as
                                  // its result, so savePresetTo is reached in that case too.
                                  if (safe != nullptr)
                                      report (savePresetTo (presets, chooser.getResult()));
                              });
}

void Menus::saveHalf (bool sequence)
{
    if (! hasScreen())
        return;
    const auto proposal = presets.proposedHalfFile (sequence);
    proposal.getParentDirectory().createDirectory();

    // The chooser is shared with savePreset, so starting either kind of save replaces whatever
    // chooser the other left behind.
    fileChooser = std::make_unique<juce::FileChooser> (sequence ? "Save this sequence" : "Save this sound", proposal,
                                                       juce::String ("*.")
                                                           + (sequence ? kSequenceExtension : kSoundExtension));
    juce::Component::SafePointer<ZelkTornavelEditor> safe (&window);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [this, safe, sequence] (const juce::FileChooser& chooser) {
                                  if (safe != nullptr)
                                      report (saveHalfTo (presets, chooser.getResult(), sequence));
                              });
}

//==============================================================================
juce::PopupMenu Menus::buildViewMenu() const
{
    // The ids are fixed numbers that handleViewMenuResult takes apart again: 1 and 2 for the
    // skins, 10 to 16 for the sizes, 40 to 42 for the drawing rates, 43 for DESCIFRE and 50 for
    // the licences. A change here needs the same change there.
    juce::PopupMenu menu;
    menu.addSectionHeader ("SKIN");
    // Item id and skin number differ: id 1 stands for skin 1, but id 2 stands for skin 0, because
    // an id of 0 means a dismissed menu in JUCE.
    menu.addItem (1, "NOCHE", true, zelk::tornavel::currentSkin == 1);
    menu.addItem (2, "ZELK", true, zelk::tornavel::currentSkin == 0);
    // The tick allows a difference of 0.02, since a window sized by dragging rarely lands exactly
    // on a listed size. At a scale of 1.01 an entry of 1.0 is ticked; at a scale further than that
    // from every entry, none is.
    menu.addSectionHeader ("SIZE  (or drag the bottom-right corner)");
    // A size whose window would not fit the usable area of its screen is shown but can't be
    // picked: the window, its title bar and the view key always stay on the screen.
    for (int k = 0; k < 7; ++k)
        menu.addItem (10 + k, juce::String (juce::roundToInt (kViewSizes[k] * 100.0f)) + " %",
                      window.windowSize().fitsOnScreen (kViewSizes[k]),
                      std::abs (window.windowSize().surfaceScale() - kViewSizes[k]) <= 0.02f); // the size it shows, whatever the window
    menu.addSectionHeader (juce::String (juce::CharPointer_UTF8 ("\xc3\x81NIMA  (THE DRAWING)")));
    const int rate = window.animaRate();
    menu.addItem (40, "30 FPS", true, rate == 0);
    menu.addItem (41, "15 FPS", true, rate == 1);
    menu.addItem (42, "STILL  (THE PICTURE DRAWN ONLY WHEN A SETTING CHANGES: THE LIGHTEST LOAD)", true, rate == 2);
    // At rate 2 the item is greyed and unticked, matching chooseAnimaRate, which holds the
    // deciphering off for as long as that rate is chosen.
    menu.addItem (43, "DESCIFRE  (NAMES DECIPHER AS THEY ARRIVE)", rate != 2, rate != 2 && zelk::tornavel::descifreEnabled);
    menu.addSectionHeader ("LICENCE");
    menu.addItem (50, "FONT LICENCES...", true, false);
    return menu;
}

void Menus::handleViewMenuResult (int result)
{
    if (result <= 0)
        return;
    // Each range is turned back into an index by taking off its first id: 14 gives kViewSizes[4],
    // and 41 gives rate 1. The size is tested against the screen again because the window may have
    // moved to another display since the menu was built.
    if (result == 1 || result == 2)
        window.applySkin (result == 1 ? 1 : 0);
    else if (result >= 10 && result <= 16 && window.windowSize().fitsOnScreen (kViewSizes[result - 10]))
        window.setScale (kViewSizes[result - 10]);
    else if (result >= 40 && result <= 42)
        window.chooseAnimaRate (result - 40);
    else if (result == 50)
        showFontLicences (&window);
    else if (result == 43)
        window.setDescifre (! zelk::tornavel::descifreEnabled);
}

void Menus::showViewMenu()
{
    juce::Component::SafePointer<ZelkTornavelEditor> safe (&window);
    buildViewMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&window.component (Control::skinButton)),
                                   [this, safe] (int result) {
                                       if (safe != nullptr)
                                           handleViewMenuResult (result);
                                   });
}

void Menus::stepPreset (int delta)
{
    report (stepFactoryPreset (presets, delta));
}

//==============================================================================
std::vector<ModuleZone> Menus::moduleZones() const
{
    // The array is filled in zone order because makeModuleZones pairs bounds[z] with row z of its
    // own table; a different order would put names and parameters on the wrong panels.
    std::array<juce::Rectangle<int>, kNumModuleZones> bounds;
    for (int z = 0; z < kNumModuleZones; ++z)
        bounds[(size_t) z] = zoneBounds (z);
    return makeModuleZones (bounds);
}

bool Menus::openModuleMenuAt (juce::Point<float> position)
{
    // The position is in the surface's coordinates, as KeysAndGestures::mouseDown passes it. The
    // first zone that contains it wins. The answer is true even when showModuleMenu finds no
    // parameters and opens nothing, so a right-click on a zone does not go on to begin an undo
    // step.
    for (const auto& zone : moduleZones())
    {
        if (zone.bounds.contains (position.toInt()))
        {
            showModuleMenu (zone);
            return true;
        }
    }
    return false;
}

void Menus::showModuleMenu (const ModuleZone& zone)
{
    std::vector<int> targets, onKeys;
    collectModule (zone, targets, onKeys);
    // A zone without parameters has nothing to switch or reset, so no menu opens.
    if (targets.empty())
        return;

    float values[zelk::tornavel::kNumTableParams] {};
    presets.currentValues (values);
    auto menu = buildModuleMenu (zone.name, onKeys, values);

    juce::Component::SafePointer<ZelkTornavelEditor> safe (&window);
    // Without a target component JUCE opens the menu at the mouse, which is where the panel was
    // clicked. The name and both lists are captured by value: `zone` refers to an element of
    // openModuleMenuAt's temporary list, which is gone by the time the choice arrives.
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [this, safe, name = zone.name, targets, onKeys] (int result) {
                            if (safe == nullptr || result == 0)
                                return;
                            if (result == ModuleMenuIds::midiLearn)
                            {
                                // The learn menu is asynchronous too and may outlive the window,
                                // so its report goes through the safe pointer and not through
                                // report().
                                zelk::tornavel::ui::showMidiMenuFor (midi.midiLinks(), onKeys, name, &window.surface(),
                                                                     [safe] (const juce::String& text) {
                                                                         if (safe != nullptr)
                                                                             safe->showStatus (text);
                                                                     });
                                return;
                            }
                            // The values are read afresh, because automation or another control
                            // may have changed some while the menu was open. Writing back the ones
                            // read for building it would undo those changes.
                            float now[zelk::tornavel::kNumTableParams] {};
                            presets.currentValues (now);
                            const auto step = applyModuleMenuResult (name, targets, onKeys, result, now);
                            // An empty step means the id matched no switch and no reset, so `now`
                            // is unchanged and no undo step is made.
                            if (step.isEmpty())
                                return;
                            presets.applyValues (now, zelk::tornavel::stampUndoName (step));
                            report (moduleStepReport (step));
                        });
}

void Menus::showMidiLinks()
{
    // The ports item needs both a standalone run and a dialog that the standalone program has set;
    // if either is missing, the menu shows the note about the host's ports instead.
    const bool standalone = midi.runsStandalone()
                            && standaloneDeviceSettings() != nullptr;
    auto menu = buildMidiLinksMenu (midi.midiLinks(), midi.midiSettings().channel(),
                                    midi.midiSettings().programChangePicksPresets(), standalone);
    juce::Component::SafePointer<ZelkTornavelEditor> safe (&window);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&window.component (Control::midiKey)), [this, safe] (int result) {
        if (safe == nullptr)
            return;
        report (handleMidiLinksResult (midi, result, standaloneDeviceSettings()));
    });
}
} // namespace zelk::tornavel::editor
