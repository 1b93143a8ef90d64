// How the editor opens its module and MIDI links menus and carries out their choices.
#include "editor/ZelkTornavelEditor.h"

#include "editor/MidiLinksMenu.h"
#include "processor/ParamTable.h"
#include "processor/UndoNames.h"
#include "processor/ZelkTornavelProcessor.h"
#include "ui/MidiLearnMenus.h"
#include "ui/Skins.h"

using namespace zelk::tornavel::editor;

namespace
{
// Converts each table parameter from the 0 to 1 range the host sees to its plain value. `values`
// must have room for kNumTableParams floats, since nothing here checks its length.
void readPlainValues (const ZelkTornavelProcessor& processor, float* values)
{
    for (int p = 0; p < zelk::tornavel::kNumTableParams; ++p)
        values[p] = processor.params[p]->convertFrom0to1 (processor.params[p]->getValue());
}
} // namespace

std::vector<ZelkTornavelEditor::ModuleZone> ZelkTornavelEditor::makeModuleZones() const
{
    // Qualified in full because inside the class the plain name finds the member of the same name
    // and hides the free function. collectModule below does the same.
    return zelk::tornavel::editor::makeModuleZones (moduleZoneBounds);
}

void ZelkTornavelEditor::collectModule (const ModuleZone& zone, std::vector<int>& targets, std::vector<int>& onKeys) const
{
    zelk::tornavel::editor::collectModule (zone, targets, onKeys);
}

// `position` is in the coordinates of `content`, as mouseDown converts it. True means that the
// point lay in a zone, even if that zone had no targets and showed no menu; mouseDown then returns
// before it opens an undo step.
bool ZelkTornavelEditor::openModuleMenuAt (juce::Point<float> position)
{
    for (const auto& zone : makeModuleZones())
    {
        if (zone.bounds.contains (position.toInt()))
        {
            showModuleMenu (zone);
            return true;
        }
    }
    return false;
}

void ZelkTornavelEditor::showModuleMenu (const ModuleZone& zone)
{
    std::vector<int> targets, onKeys;
    collectModule (zone, targets, onKeys);
    if (targets.empty())
        return;

    float values[zelk::tornavel::kNumTableParams] {};
    readPlainValues (processor, values);
    auto menu = buildModuleMenu (zone.name, onKeys, values);

    juce::Component::SafePointer<ZelkTornavelEditor> safe (this);
    // The menu answers after this function has returned, when `zone`, a reference into
    // openModuleMenuAt's temporary list, is gone. So the name and both lists are captured by copy,
    // and the editor through a SafePointer that turns null if the window closes first.
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [safe, name = zone.name, targets, onKeys] (int result) {
                            // Zero is what a PopupMenu reports when it is dismissed without a
                            // choice.
                            if (safe == nullptr || result == 0)
                                return;
                            auto& editor = *safe;
                            if (result == ModuleMenuIds::midiLearn)
                            {
                                zelk::tornavel::ui::showMidiMenuFor (*editor.processor.midiMap, onKeys, name, &editor.content,
                                                                     [safe] (const juce::String& text) {
                                                                         if (safe != nullptr)
                                                                             safe->showStatus (text);
                                                                     });
                                return;
                            }
                            // Read afresh rather than taken from `values`: parameters may have
                            // moved while the menu stood open, and applying the old set would put
                            // them back.
                            float now[zelk::tornavel::kNumTableParams] {};
                            readPlainValues (editor.processor, now);
                            const auto step = applyModuleMenuResult (name, targets, onKeys, result, now);
                            // An empty step name ends it here: no values are applied, no undo step
                            // is named and no status is shown.
                            if (step.isEmpty())
                                return;
                            editor.processor.applyValues (now, zelk::tornavel::stampUndoName (step));
                            editor.showStatus (moduleStepReport (step));
                        });
}

void ZelkTornavelEditor::showMidiLinks()
{
    if (processor.midiMap == nullptr)
        return;
    // Both must hold: the wrapper is the standalone one and its device settings exist.
    const bool standalone = processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone
                            && standaloneDeviceSettings() != nullptr;
    auto menu = buildMidiLinksMenu (*processor.midiMap, processor.getMidiChannel(),
                                    processor.getProgramChangePicksPresets(), standalone);
    juce::Component::SafePointer<ZelkTornavelEditor> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&midiKey), [safe] (int result) {
        // Checked again because the choice arrives later, when the editor or the map may be gone.
        // The device settings are asked for again below for the same reason.
        if (safe == nullptr || safe->processor.midiMap == nullptr)
            return;
        const auto report = handleMidiLinksResult (safe->processor, result, standaloneDeviceSettings());
        if (report.isNotEmpty())
            safe->showStatus (report);
    });
}
