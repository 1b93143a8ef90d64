// The module zones of the window and their menu: which controls and on keys a zone holds, the
// items offered, and the one undo step each choice makes.
#include "editor/EditorSettings.h"
#include "editor/ModuleZones.h"
#include "editor/ZelkTornavelEditor.h"
#include "EditorRig.h"
#include "model/ParamTable.h"
#include "processor/UndoNames.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/ViewHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace zelk::tornavel::editor;
namespace idx = zelk::tornavel::idx;
// Follows a module choice from the zone to the undo history. A zone is resolved to its target
// parameters and its ON keys, the menu is built from those keys and the current values, and a
// choice edits a plain array of values. The fixture then writes that array to the processor as one
// named step, so tests can check the menu, the array and the undo result separately. Values in
// these arrays are in plain units, not the host's 0 to 1 range.
constexpr int kFollowOn = idx::followOn, kDry = idx::dryOn;

// The ON keys of the three LFOs.
const std::vector<int> kLfoOnKeys { idx::lfo (0, idx::lfoOn), idx::lfo (1, idx::lfoOn), idx::lfo (2, idx::lfoOn) };

struct ModuleMenus : public zelk::test::EditorRig
{
    void setPlain (int index, float plain)
    {
        auto* param = &processor->parameter (index);
        param->setValueNotifyingHost (param->convertTo0to1 (plain));
        processor->parameterTree().copyState(); // into the tree now, before the step under test opens
    }
    // Fills a slot for every table parameter, so the caller's array needs room for kNumTableParams
    // floats.
    void readValues (float* values) const
    {
        for (int p = 0; p < zelk::tornavel::kNumTableParams; ++p)
            values[p] = processor->parameter (p).convertFrom0to1 (processor->parameter (p).getValue());
    }
    ModuleZone zone (int z) const { return editor->menus().moduleZones()[(size_t) z]; }

    // What the menu's handler does with a choice, the way the editor applies it.
    juce::String choose (int z, int result)
    {
        // The order matters: the values are read before the choice is applied, because
        // applyModuleMenuResult edits this array in place and the whole array is written back.
        // Anything not read first would go back to the processor as zero.
        std::vector<int> targets, onKeys;
        const auto mz = zone (z);
        collectModule (mz, targets, onKeys);
        float values[zelk::tornavel::kNumTableParams] {};
        readValues (values);
        const auto step = applyModuleMenuResult (mz.name, targets, onKeys, result, values);
        // An empty step name means the choice changed nothing, so no write is made and no undo
        // step appears.
        if (step.isNotEmpty())
            processor->applyValues (values, zelk::tornavel::stampUndoName (step));
        return step;
    }

};
} // namespace

TEST_F (ModuleMenus, TenZonesInPanelOrderWithTheLayoutsBounds)
{
    const auto zones = editor->menus().moduleZones();
    ASSERT_EQ (zones.size(), 10u);
    // The names are UTF-8 bytes and need CharPointer_UTF8 to become the right text. The escape
    // \x89 ends at the N because N is not a hex digit; a letter from A to F there would be read as
    // part of it.
    const char* names[] = { "THE GLASS", "FOLLOW", "FINE STONE", "VOICE", "PEDAL", "SPARKS", "STRIKE", "THE MIXER",
                            "VAIV\xc3\x89N", "LFO" };
    for (size_t z = 0; z < zones.size(); ++z)
    {
        EXPECT_EQ (zones[z].name, juce::String (juce::CharPointer_UTF8 (names[z])));
        EXPECT_EQ (zones[z].bounds, zoneBounds ((int) z));
    }
    // The loop only shows that the zones agree with zoneBounds. These fixed rectangles also catch
    // a change in zoneBounds itself.
    EXPECT_EQ (zones[1].bounds, juce::Rectangle<int> (636, 64, 340, 76));
    EXPECT_EQ (zones[9].bounds, juce::Rectangle<int> (24, 728, 952, 112));
    EXPECT_EQ (zones[7].extraParams, std::vector<int> { kDry });
    EXPECT_EQ (zones[8].extraParams, (std::vector<int> { idx::vaivenOn, idx::tideOn }));
    EXPECT_EQ (zones[9].extraParams, kLfoOnKeys);
}

TEST_F (ModuleMenus, EachZoneCollectsItsOwnControlsAndOnKeys)
{
    std::vector<int> allTargets;
    for (int z = 0; z < kNumModuleZones; ++z)
    {
        std::vector<int> targets, onKeys;
        collectModule (zone (z), targets, onKeys);
        EXPECT_FALSE (targets.empty()) << zone (z).name;
        for (int t : targets)
        {
            EXPECT_TRUE (t >= 0 && t < zelk::tornavel::kNumTableParams);
            // Counted before the push, so a hit means that an earlier zone, or this one already,
            // claimed the same parameter.
            EXPECT_EQ (std::count (allTargets.begin(), allTargets.end(), t), 0) << "a control in two zones: " << t;
            allTargets.push_back (t);
        }
        if (z == glassZone)
        {
            EXPECT_TRUE (onKeys.empty()) << "no bool of THE GLASS has an id ending in On";
        }
    }

    std::vector<int> targets, onKeys;
    collectModule (zone (followZone), targets, onKeys);
    EXPECT_EQ (onKeys, std::vector<int> { kFollowOn });
    // An ON key is also one of the zone's targets, so a reset reaches it too.
    EXPECT_NE (std::find (targets.begin(), targets.end(), kFollowOn), targets.end());
}

TEST_F (ModuleMenus, AZoneHoldsItsControlsWhereverTheyStand)
{
    // The VAIVEN zone's controls by its table row, in LINE and PAD mode alike: the route and the
    // ferry (hidden on the pad) and the pad's axes (hidden on the line) all belong to it.
    std::vector<int> targets, onKeys;
    collectModule (zone (vaivenZone), targets, onKeys);
    EXPECT_EQ (targets, (std::vector<int> { idx::vaivenOn, idx::ferry, idx::route, idx::tideOn, idx::tideRate, idx::tideShape,
                                            idx::crossing, idx::vaivenPad, idx::vaivenPadX, idx::vaivenPadY }));
    EXPECT_EQ (onKeys, (std::vector<int> { idx::vaivenOn, idx::tideOn }));

    // A control moved onto another zone still belongs to its own module.
    editor->control<ZelkTornavelEditor::Control::followAmountKnob>().setBounds (zoneBounds (sparksZone).withSizeKeepingCentre (34, 34));
    // Both lists still hold the VAIVEN entries from the first half of the test.
    targets.clear();
    onKeys.clear();
    collectModule (zone (sparksZone), targets, onKeys);
    // The expected targets are the whole run of the SPARKS section, with first and last both
    // included. The FOLLOW knob now lying in this zone would show up as an extra entry if controls
    // were collected by position.
    std::vector<int> sparksRun;
    for (int i = zelk::tornavel::kTableSections[zelk::tornavel::section::sparks].first;
         i <= zelk::tornavel::kTableSections[zelk::tornavel::section::sparks].last; ++i)
        sparksRun.push_back (i);
    EXPECT_EQ (targets, sparksRun);
    EXPECT_EQ (onKeys, std::vector<int> { idx::sparksOn });
}

TEST_F (ModuleMenus, FollowMenuSwitchesOffAsOneNamedStep)
{
    // FOLLOW is switched on first so that the menu offers TURN OFF and the first choice has
    // something to switch off.
    setPlain (kFollowOn, 1.0f);
    float values[zelk::tornavel::kNumTableParams] {};
    readValues (values);
    const auto items = zelk::test::topMenuItems (buildModuleMenu ("FOLLOW", { kFollowOn }, values));
    ASSERT_EQ (items.size(), 5u);
    EXPECT_TRUE (items[0].isHeader);
    EXPECT_EQ (items[0].text, "FOLLOW");
    // ON keys take ids from 100 upwards in the order of the list, while 1 is the reset and 2 opens
    // MIDI learn.
    EXPECT_EQ (items[1].id, 100);
    EXPECT_EQ (items[1].text, "TURN OFF  (EVERY SETTING STAYS)");
    EXPECT_EQ (items[2].id, 1);
    EXPECT_EQ (items[2].text, "RESET FOLLOW  (back to the start; UNDO takes it back)");
    EXPECT_TRUE (items[3].isSeparator);
    EXPECT_EQ (items[4].id, 2);
    EXPECT_EQ (items[4].text, "MIDI LEARN ...  (its ON key)");

    const auto step = choose (followZone, 100);
    EXPECT_EQ (step, "FOLLOW  OFF");
    EXPECT_EQ (moduleStepReport (step), "FOLLOW  OFF   (EVERY SETTING STAYS)");
    EXPECT_LT (processor->parameter (kFollowOn).getValue(), 0.5f);
    EXPECT_EQ (zelk::tornavel::undoStepLabel (processor->undoHistory().getUndoDescription()), "FOLLOW  OFF");

    processor->undoHistory().undo();
    EXPECT_GT (processor->parameter (kFollowOn).getValue(), 0.5f) << "one UNDO brings FOLLOW back";

    // The same id works as a toggle because choose reads the processor afresh each time: the undo
    // left FOLLOW on, so the first call gives OFF and the second ON.
    EXPECT_EQ (choose (followZone, 100), "FOLLOW  OFF");
    EXPECT_EQ (choose (followZone, 100), "FOLLOW  ON");
    EXPECT_EQ (moduleStepReport ("FOLLOW  ON"), "FOLLOW  ON   (UNDO TAKES IT BACK)");
}

TEST_F (ModuleMenus, LfoMenuNamesEachKeyAndLearnsThemAll)
{
    float values[zelk::tornavel::kNumTableParams] {};
    readValues (values);
    // Only the local array changes, to get one TURN OFF among the labels; the processor's LFO 2 is
    // untouched.
    values[kLfoOnKeys[1]] = 1.0f;
    const auto items = zelk::test::topMenuItems (buildModuleMenu ("LFO", kLfoOnKeys, values));
    ASSERT_EQ (items.size(), 7u);
    EXPECT_EQ (items[1].text, "TURN ON LFO 1");
    EXPECT_EQ (items[2].text, "TURN OFF LFO 2  (EVERY SETTING STAYS)");
    EXPECT_EQ (items[3].text, "TURN ON LFO 3");
    EXPECT_EQ (items[6].text, "MIDI LEARN ...  (its ON keys)");

    // 102 is 100 plus index 2, the third key. The valid ids for three keys end there, which is why
    // 103 below does nothing.
    EXPECT_EQ (choose (lfoZone, 102), "LFO 3  ON");
    EXPECT_GT (processor->parameter (kLfoOnKeys[2]).getValue(), 0.5f);
    EXPECT_EQ (choose (lfoZone, 2), "") << "MIDI LEARN opens its own menu and changes nothing";
    EXPECT_EQ (choose (lfoZone, 0), "");
    EXPECT_EQ (choose (lfoZone, 103), "") << "no fourth key";
}

TEST_F (ModuleMenus, GlassMenuHasOnlyTheReset)
{
    // Zeros are enough here: with no ON keys there is no on or off state to read from the values.
    // The two items are the heading and the reset, with no MIDI learn since there is no key to
    // learn.
    float values[zelk::tornavel::kNumTableParams] {};
    const auto items = zelk::test::topMenuItems (buildModuleMenu ("THE GLASS", {}, values));
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[1].id, 1);
}

TEST_F (ModuleMenus, ResetOfTheMixerRestoresItsControlsAndSwitchesDryOn)
{
    std::vector<int> targets, onKeys;
    collectModule (zone (mixerZone), targets, onKeys);
    ASSERT_FALSE (targets.empty());
    float defaults[zelk::tornavel::kNumTableParams] {};
    zelk::tornavel::defaultValues (defaults);
    for (int t : targets)
    {
        auto* p = &processor->parameter (t);
        // Sends each control to the other half of its range, so none can pass by already standing
        // at its default: 0.3 goes to 0.9, and 0.5 or more goes to 0.1.
        p->setValueNotifyingHost (p->getValue() < 0.5f ? 0.9f : 0.1f);
    }
    // Comes after the loop, which may have left DRY on. Its copyState call also puts the loop's
    // changes into the tree before the reset opens its undo step.
    setPlain (kDry, 0.0f);

    EXPECT_EQ (choose (mixerZone, 1), "RESET  THE MIXER");
    for (int t : targets)
    {
        auto* p = &processor->parameter (t);
        // DRY is expected on after a reset, whatever its default in the table says; the other
        // controls are held to the table.
        const float expected = t == kDry ? 1.0f : defaults[t];
        EXPECT_NEAR (p->convertFrom0to1 (p->getValue()), expected, 1e-4f) << zelk::tornavel::paramSpecs()[(size_t) t].id;
    }
    EXPECT_EQ (zelk::tornavel::undoStepLabel (processor->undoHistory().getUndoDescription()), "RESET  THE MIXER");
}

TEST_F (ModuleMenus, ResetOfAModuleAtItsDefaultsWritesNothing)
{
    float before[zelk::tornavel::kNumTableParams] {};
    readValues (before);
    float values[zelk::tornavel::kNumTableParams] {};
    readValues (values);
    std::vector<int> targets, onKeys;
    collectModule (zone (mixerZone), targets, onKeys);
    // The step still gets its name although no value moves, so the name alone does not tell
    // whether anything changed.
    EXPECT_EQ (applyModuleMenuResult ("THE MIXER", targets, onKeys, 1, values), "RESET  THE MIXER");
    // Compares the whole table, not just the mixer's targets, so a stray write to another module
    // would show too.
    for (int p = 0; p < zelk::tornavel::kNumTableParams; ++p)
        EXPECT_NEAR (values[p], before[p], 1e-6f) << "a fresh mixer with DRY on is already reset";
}
