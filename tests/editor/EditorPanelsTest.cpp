// The RANDOM dock, the RESET panel and the HISTORY panel as the window opens and uses them.
#include "EditorRig.h"
#include "editor/EditorSettings.h"
#include "editor/ZelkTornavelEditor.h"
#include "factory/FactoryPresets.h"
#include "GeometryPrinters.h"
#include "processor/UndoNames.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/PopupPictures.h"
#include "support/ViewHarness.h"
#include "ui/widgets/Skins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <thread>

namespace
{
namespace idx = zelk::tornavel::idx;

// Drives the editor's docks, panels, view menu and preset arrows on the editor and processor that
// EditorRig sets up. The tests act through keys, buttons and panel callbacks, then compare the
// processor's values, the undo step names, the result lines and the stored settings. Deferred work
// happens only when a test asks for it: timerCallback runs a tick, runPendingMessages lets posted
// messages through, and a joined thread plays the host. A panel exists only while it is open, so
// its pointer is fetched again after a toggle.
struct EditorWithPanels : public zelk::test::EditorRig
{
};

using zelk::test::runPendingMessages;
} // namespace

TEST_F (EditorWithPanels, AMidiRandomOpensTheDockAndRollsOnce)
{
    ASSERT_EQ (editor->panels().randomDock(), nullptr);
    // The request only waits in hostRequests; the tick on the next line takes it, opens the dock
    // and rolls. That is why randomWaits must be false afterwards.
    processor->hostRequests().askForRandom();
    editor->timerCallback();
    ASSERT_NE (editor->panels().randomDock(), nullptr);
    EXPECT_TRUE (editor->control<ZelkTornavelEditor::Control::randomKey>().getToggleState());
    EXPECT_FALSE (processor->hostRequests().randomWaits());
    EXPECT_TRUE (editor->panels().randomDock()->resultText.startsWith ("RANDOM  STEPS")) << editor->panels().randomDock()->resultText;
    EXPECT_TRUE (processor->offersOriginal());
    const auto rolled = stepLabel();
    EXPECT_FALSE (rolled.isEmpty());

    // Once: the next ticks roll nothing more, no value moves and no step is added.
    std::vector<float> rolledValues;
    // Values, undo names and result line are all remembered, because a second roll could show in
    // any one of them. The values are compared exactly, as ticks without a request should write
    // nothing.
    for (int i = 0; i < ZelkTornavelProcessor::kNumParams; ++i)
        rolledValues.push_back (processor->parameter (i).getValue());
    const auto steps = processor->undoHistory().getUndoDescriptions();
    const auto result = editor->panels().randomDock()->resultText;
    for (int tick = 0; tick < 3; ++tick)
        editor->timerCallback();
    for (int i = 0; i < ZelkTornavelProcessor::kNumParams; ++i)
        EXPECT_EQ (processor->parameter (i).getValue(), rolledValues[(size_t) i]) << i;
    EXPECT_EQ (processor->undoHistory().getUndoDescriptions(), steps);
    EXPECT_EQ (editor->panels().randomDock()->resultText, result);
    // The rectangle of an eleven chip dock, ten modules and VAIVEN: 176 high and ending at 840.
    EXPECT_EQ (editor->panels().randomDock()->getBounds(), juce::Rectangle<int> (24, 664, 600, 176));
}

TEST_F (EditorWithPanels, TheRollsLineNamesTheBrakeAsTheEngineThatPlaysDoes)
{
    // The window calls the brake FRENO while the KNIFE plays and ESPEJO while the GLASS does;
    // the RANDOM dock's line after a roll says the same.
    for (const bool glass : { false, true })
    {
        SCOPED_TRACE (glass ? "GLASS" : "KNIFE");
        setPlain (idx::engine, glass ? 1.0f : 0.0f);
        // The tick lets the window take up the engine just set, so that the brake button carries
        // the right name when it is compared with the dock's line.
        editor->timerCallback();
        // The dock stays open from the first pass to the second. An unconditional toggle would
        // close it in the GLASS pass and leave no dock to refer to.
        if (editor->panels().randomDock() == nullptr)
            editor->panels().toggle (ZelkTornavelEditor::PanelKind::randomDock);
        auto& dock = *editor->panels().randomDock();
        dock.setTicked ({ "STEPS" });
        dock.roll();
        EXPECT_TRUE (dock.resultText.contains (glass ? "ESPEJO" : "FRENO")) << dock.resultText;
        // The other engine's name must be absent too, or a line that carried both names would
        // pass.
        EXPECT_FALSE (dock.resultText.contains (glass ? "FRENO" : "ESPEJO")) << dock.resultText;
        EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::frenoButton>().getButtonText(), glass ? "ESPEJO" : "FRENO");
        if (glass)
        {
            // The line in full, as hovering it shows it, both skins, written to build/snapshots/.
            zelk::test::SkinScope keepSkin (zelk::tornavel::currentSkin);
            for (int skin : { 0, 1 })
            {
                editor->applySkin (skin);
                zelk::test::writeSnapshot (zelk::test::tooltipPicture (dock.resultText),
                                           juce::String ("random_dock_glass_line_") + (skin == 0 ? "zelk" : "noche"));
            }
        }
    }
}

TEST_F (EditorWithPanels, TheRollsLineIsOneHoverAwayWhenCut)
{
    // Every chip ticked makes a line longer than its room: hovering it shows the whole text.
    editor->panels().toggle (ZelkTornavelEditor::PanelKind::randomDock);
    auto& dock = *editor->panels().randomDock();
    juce::StringArray all;
    // The names come from the dock's own chips, so a chip added later is ticked here without a
    // change to this test.
    for (const auto& chip : dock.chipButtons)
        all.add (chip->chipName);
    dock.setTicked (all);
    dock.roll();
    ASSERT_TRUE (dock.resultText.startsWith ("RANDOM  ")) << dock.resultText;
    const auto line = dock.bottomLineBounds();
    // A precondition for the rest: if the whole line fitted its room, the tooltip checks would say
    // nothing about a cut line.
    EXPECT_FALSE (dock.bottomLineFits());
    EXPECT_EQ (dock.tooltipAt (line.getCentre()), dock.resultText);
    // A second point just inside the corner shows that the whole line answers and not only its
    // middle.
    EXPECT_EQ (dock.tooltipAt (line.getTopLeft().translated (2, 2)), dock.resultText);
    EXPECT_EQ (dock.tooltipAt (dock.actionButton.getBounds().getCentre()), "") << "the keys keep their own help";
}

TEST_F (EditorWithPanels, DocksExcludeEachOtherAndKeepTheirStateInTheSettings)
{
    editor->panels().toggle (ZelkTornavelEditor::PanelKind::resetPanel);
    ASSERT_NE (editor->panels().resetPanel(), nullptr);
    // These two ticks are what the test follows: they are written to the settings when the other
    // dock takes this one's place, and read back when the panel is opened again.
    editor->panels().resetPanel()->setTicked ({ "WHEEL", "SHORES" });
    editor->panels().toggle (ZelkTornavelEditor::PanelKind::randomDock);
    EXPECT_EQ (editor->panels().resetPanel(), nullptr);
    EXPECT_FALSE (editor->control<ZelkTornavelEditor::Control::resetKey>().getToggleState());
    // The ticks are stored under the dock's own settings name, joined by a space, and must be
    // there as soon as the panel is gone.
    EXPECT_TRUE (editor->settingsFile()->getValue ("reset").contains ("WHEEL SHORES"));
    ASSERT_NE (editor->panels().randomDock(), nullptr);
    EXPECT_FALSE (editor->panels().randomDock()->originalButton.isVisible()) << "no roll yet";

    // Going back the other way checks the RANDOM dock's half of the exchange, and that the new
    // RESET panel starts from the stored ticks.
    editor->panels().toggle (ZelkTornavelEditor::PanelKind::resetPanel);
    EXPECT_EQ (editor->panels().randomDock(), nullptr);
    EXPECT_TRUE (editor->settingsFile()->getValue ("random").contains ("STEPS"));
    EXPECT_TRUE (editor->panels().resetPanel()->getState().contains ("WHEEL SHORES")) << "the stored ticks come back";
}

TEST_F (EditorWithPanels, OriginalAndBackToRandomAreOneStepEach)
{
    editor->panels().toggle (ZelkTornavelEditor::PanelKind::randomDock);
    editor->panels().randomDock()->setTicked ({ "WHEEL" });
    editor->panels().randomDock()->roll();
    ASSERT_TRUE (processor->offersOriginal());
    // One callback serves both directions. The first press brings back the values from before the
    // roll, the second returns to the roll, and each leaves an undo step with its own name.
    editor->panels().randomDock()->onOriginal();
    EXPECT_EQ (stepLabel(), "ORIGINAL");
    EXPECT_EQ (editor->panels().randomDock()->resultText, "ORIGINAL: WHAT YOU HAD BEFORE YOU ROLLED");
    editor->panels().randomDock()->onOriginal();
    EXPECT_EQ (stepLabel(), "BACK TO RANDOM");
    EXPECT_EQ (editor->panels().randomDock()->resultText, "BACK TO THE ROLL");
}

TEST_F (EditorWithPanels, OriginalAfterAHostThreadLoadKeepsTheLoadedSession)
{
    editor->panels().toggle (ZelkTornavelEditor::PanelKind::randomDock);
    editor->panels().randomDock()->setTicked ({ "WHEEL" });
    editor->panels().randomDock()->roll();
    ASSERT_TRUE (processor->offersOriginal());

    // A second processor makes the session, so the block holds a full state that owes nothing to
    // the one under test.
    ZelkTornavelProcessor session;
    session.loadFactoryPreset (40);
    juce::MemoryBlock block;
    session.getStateInformation (block);

    // The host restores its session on a thread of its own; the press comes before the
    // message thread has taken the rest of the load.
    std::thread host ([&] { processor->setStateInformation (block.getData(), (int) block.getSize()); });
    // Joining guarantees that the host's call has returned, but no messages are run here. What the
    // load left for the message thread is therefore still waiting when ORIGINAL is pressed.
    host.join();
    // The press has to settle the waiting load first. If it went straight to the values kept from
    // before the roll, they would overwrite the session the host has just restored.
    editor->panels().randomDock()->onOriginal();

    EXPECT_FALSE (processor->offersOriginal()) << "the load ended the RANDOM series";
    EXPECT_EQ (processor->presetIdentity().presetName(), zelk::tornavel::factoryPresets()[40].name);
    EXPECT_NE (stepLabel(), "ORIGINAL");
    // Compared exactly and for each parameter, since a single value put back by ORIGINAL would
    // already spoil the loaded session.
    for (int i = 0; i < ZelkTornavelProcessor::kNumParams; ++i)
        ASSERT_EQ (processor->parameter (i).getValue(), session.parameter (i).getValue()) << processor->parameter (i).getName (64);
}

TEST_F (EditorWithPanels, ResetTellsWhatItDid)
{
    editor->panels().toggle (ZelkTornavelEditor::PanelKind::resetPanel);
    // Calls the callback that the panel's action uses with a list of chips of the test's choosing,
    // whatever is ticked on the panel.
    editor->panels().resetPanel()->onRoll ({}, 0.0f);
    EXPECT_EQ (editor->panels().resetPanel()->resultText, "NOTHING TICKED");
    editor->panels().resetPanel()->onRoll ({ "SHORES" }, 0.0f);
    // Tells a ticked module with nothing to put back apart from an empty choice, which gives the
    // line above.
    EXPECT_EQ (editor->panels().resetPanel()->resultText, "NOTHING TO RESET");

    processor->parameter (idx::freno).setValueNotifyingHost (1.0f);
    // Called for its side effect, the returned copy being dropped: JUCE's parameter tree writes
    // pending parameter values into its state before copying it, so the change to FRENO is in the
    // state before the reset.
    processor->parameterTree().copyState();
    editor->panels().resetPanel()->onRoll ({ "WHEEL" }, 0.0f);
    EXPECT_EQ (editor->panels().resetPanel()->resultText, "RESET  WHEEL  (UNDO takes it back)");
    // FRENO is among the values the WHEEL chip resets, so its return below one half shows that the
    // reset reached the processor and did not only write a line.
    EXPECT_LT (processor->rawValue (idx::freno), 0.5f);
    EXPECT_EQ (stepLabel(), "RESET  WHEEL");
}

TEST_F (EditorWithPanels, TheDocksOfferEveryModuleAndTheirPicksTickTheRightOnes)
{
    // Written out from the design: one chip a module, then the dock's own last chip.
    const juce::StringArray modules { "WHEEL", "STEPS", "FOLLOW", "FINE", "VOICE", "PEDAL", "SPARKS", "STRIKE", "MIXER", "LFO" };
    // The modules without WHEEL, STEPS and MIXER. The sound list below leaves out MIXER alone.
    // Order counts in all three lists, as they are compared element by element.
    const juce::StringArray switched { "FOLLOW", "FINE", "VOICE", "PEDAL", "SPARKS", "STRIKE", "LFO" };
    const juce::StringArray sound { "WHEEL", "STEPS", "FOLLOW", "FINE", "VOICE", "PEDAL", "SPARKS", "STRIKE", "LFO" };
    struct Dock
    {
        // Opening and fetching are separate steps because there is no dock to point to until open
        // has run. Opening the second dock closes the first, so a pointer is good only within its
        // own pass of the loop.
        std::function<void()> open;
        std::function<const zelk::tornavel::ui::RandomDock*()> dock;
        const char* lastChip;
        std::vector<std::pair<const char*, juce::StringArray>> picks;
    };
    // Neither quick pick for the whole set includes the dock's last chip: ALL leaves VAIVEN
    // unticked, just as its RESET counterpart leaves SHORES.
    const Dock docks[] = {
        { [this] { editor->panels().toggle (ZelkTornavelEditor::PanelKind::randomDock); }, [this] { return editor->panels().randomDock(); }, "VAIVEN",
          { { "THE MODULES", switched }, { "ALL", modules } } },
        { [this] { editor->panels().toggle (ZelkTornavelEditor::PanelKind::resetPanel); }, [this] { return editor->panels().resetPanel(); }, "SHORES",
          { { "SOUND ONLY", sound }, { "ALL BUT THE SHORES", modules } } },
    };
    for (const auto& d : docks)
    {
        d.open();
        const auto* dock = d.dock();
        ASSERT_NE (dock, nullptr) << d.lastChip;
        juce::StringArray chips, expected = modules;
        expected.add (d.lastChip);
        for (const auto& chip : dock->chipButtons)
            chips.add (chip->chipName);
        EXPECT_EQ (chips, expected);
        for (const auto& [name, ticks] : d.picks)
        {
            // The name is copied into the lambda by an initialiser because C++17 does not let a
            // lambda capture a structured binding directly.
            const auto quick = std::find_if (dock->quickButtons.begin(), dock->quickButtons.end(),
                                             [name = name] (const auto& q) { return q.button->getButtonText() == name; });
            ASSERT_NE (quick, dock->quickButtons.end()) << name;
            EXPECT_EQ (quick->chips, ticks) << name;
        }
    }
    // Each module chip resets its module by that name.
    for (const auto& name : modules)
        EXPECT_EQ (processor->applyReset ({ name }), juce::StringArray { name }) << name;
}

TEST_F (EditorWithPanels, HistoryOpensBesideTheDocksAndEscapeClosesInOrder)
{
    editor->panels().toggle (ZelkTornavelEditor::PanelKind::history);
    editor->panels().toggle (ZelkTornavelEditor::PanelKind::randomDock);
    ASSERT_NE (editor->panels().historyPanel(), nullptr);
    EXPECT_EQ (editor->panels().historyPanel()->getBounds(), juce::Rectangle<int> (656, 64, 320, 400));
    EXPECT_TRUE (editor->control<ZelkTornavelEditor::Control::historyKey>().getToggleState());

    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    // One press closes one panel, and the return value says whether the key was used. With nothing
    // left open the third press returns false, which leaves Escape to whoever holds the window.
    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_EQ (editor->panels().randomDock(), nullptr) << "the RANDOM dock goes first";
    EXPECT_NE (editor->panels().historyPanel(), nullptr);
    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_EQ (editor->panels().historyPanel(), nullptr);
    EXPECT_FALSE (editor->keyPressed (escape));
}

TEST_F (EditorWithPanels, UndoAndRedoFromTheWindowSettleAWaitingHostLoadFirst)
{
    // The host restores its session on its own thread, and before the hand-over reaches the
    // message thread the user takes a step back or forward by a key, a shortcut or a HISTORY
    // row: the load settles first and ends the history, so no step lands on the loaded values.
    ZelkTornavelProcessor source;
    source.loadFactoryPreset (40);
    juce::MemoryBlock block;
    source.getStateInformation (block);
    // The edge value is what tells the loaded session from a preset in the processor, so it is
    // read from the source before anything is restored.
    const float loadedEdge = source.rawValue (idx::edge);

    editor->panels().toggle (ZelkTornavelEditor::PanelKind::history);
    ASSERT_NE (editor->panels().historyPanel(), nullptr);
    const auto clickHistoryRow = [this] (bool redoRow) {
        auto& list = editor->panels().historyPanel()->list;
        // Redo steps stand above the present state and the opening state is the last row. After a
        // single undo, row 0 is therefore the one step that can be redone.
        const int row = redoRow ? 0 : editor->panels().historyPanel()->getNumRows() - 1; // the next redo, or OPENED
        // A row out of view has no component on the list to be clicked, so it is scrolled into
        // place before its position is asked for.
        list.scrollToEnsureRowIsOnscreen (row);
        const auto at = list.getRowPosition (row, true).getCentre();
        auto* rowComponent = list.getComponentAt (at);
        // Where no row lies under the point, getComponentAt gives back the list itself, and a
        // click on that would test nothing. This assertion leaves only the lambda; the calling
        // test goes on.
        ASSERT_TRUE (rowComponent != nullptr && rowComponent != &list) << row;
        zelk::test::Mouse (*rowComponent).click (rowComponent->getLocalPoint (&list, at).toFloat());
    };

    constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
    struct Road
    {
        const char* name;
        // Tells the loop to undo once beforehand, as a redo needs a step to take.
        bool redo;
        std::function<void()> take;
    };
    const Road roads[] = {
        { "the UNDO key", false, [this] { editor->control<ZelkTornavelEditor::Control::undoKey>().onClick(); } },
        { "the REDO key", true, [this] { editor->control<ZelkTornavelEditor::Control::redoKey>().onClick(); } },
        { "Ctrl+Z", false, [this] { editor->keyPressed (juce::KeyPress ('z', ctrl, 0x1a)); } },
        { "Ctrl+Y", true, [this] { editor->keyPressed (juce::KeyPress ('y', ctrl, 0x19)); } },
        { "a HISTORY row below NOW", false, [&clickHistoryRow] { clickHistoryRow (false); } },
        { "a HISTORY row above NOW", true, [&clickHistoryRow] { clickHistoryRow (true); } },
    };

    for (const auto& road : roads)
    {
        // Each pass starts with a fresh preset load, which leaves a step to undo. Without one an
        // undo road would have nothing to do and the pass would prove little.
        processor->loadFactoryPreset (21);
        ASSERT_NE (processor->rawValue (idx::edge), loadedEdge) << "the two presets must differ";
        if (road.redo)
        {
            ASSERT_TRUE (processor->undo());
        }
        // Brings the rows up to date with the history just built, so that the row clicks find the
        // steps that exist now.
        editor->panels().historyPanel()->refresh();

        std::thread host ([&] { processor->setStateInformation (block.getData(), (int) block.getSize()); });
        host.join();
        // Taken with no messages run since the join, so the road itself has to settle the load. An
        // undo applied first would mix values of preset 21 into the restored session.
        road.take();

        EXPECT_EQ (processor->presetIdentity().presetName(), zelk::tornavel::factoryPresets()[40].name) << road.name;
        // The margin is a fraction of the value, one part in a hundred thousand, so it suits an
        // edge of any size.
        EXPECT_NEAR (processor->rawValue (idx::edge), loadedEdge, loadedEdge * 1.0e-5f) << road.name;
        // Both directions must be empty: a step left from before the load would lead back to
        // values that do not belong to this session.
        EXPECT_EQ (processor->undoHistory().getUndoDescriptions().size(), 0) << road.name;
        EXPECT_EQ (processor->undoHistory().getRedoDescriptions().size(), 0) << road.name;
    }
}

TEST_F (EditorWithPanels, EveryPanelOpensByItsKeyAndItsOwnCloseTakesEffectOneLoopTurnLater)
{
    using Kind = ZelkTornavelEditor::PanelKind;
    struct Case
    {
        Kind kind;
        juce::Button& key;
        juce::Rectangle<int> bounds;
        // Hands out a copy of the panel's close callback, fetched only when called, because the
        // panel does not exist while the table of cases is being built.
        std::function<std::function<void()>()> ownClose;
    };
    const Case cases[] = {
        { Kind::randomDock, editor->control<ZelkTornavelEditor::Control::randomKey>(), { 24, 664, 600, 176 }, [this] { return editor->panels().randomDock()->onClose; } },
        { Kind::resetPanel, editor->control<ZelkTornavelEditor::Control::resetKey>(), { 24, 664, 600, 176 }, [this] { return editor->panels().resetPanel()->onClose; } },
        { Kind::padPanel, editor->control<ZelkTornavelEditor::Control::padKey>(), { 150, 540, 700, 300 }, [this] { return editor->panels().padPanel()->onClose; } },
        { Kind::history, editor->control<ZelkTornavelEditor::Control::historyKey>(), { 656, 64, 320, 400 }, [this] { return editor->panels().historyPanel()->onClose; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.kind);
        // triggerClick only posts the click in JUCE, so the panel opens once the messages on the
        // next line have run.
        c.key.triggerClick();
        runPendingMessages();
        ASSERT_NE (editor->panels().open (c.kind), nullptr);
        EXPECT_TRUE (c.key.getToggleState());
        EXPECT_TRUE (editor->panels().open (c.kind)->isVisible());
        EXPECT_EQ (editor->panels().open (c.kind)->getBounds(), c.bounds);

        // Asked from inside (its CLOSE or Escape), the panel is not taken down under its own handler.
        const auto close = c.ownClose();
        ASSERT_TRUE (close != nullptr);
        // Asked twice on purpose. Both requests are still waiting when the panel is found open,
        // and after one run of the messages it must be closed: the second request may not open it
        // again.
        close();
        close();
        EXPECT_NE (editor->panels().open (c.kind), nullptr);
        runPendingMessages();
        EXPECT_EQ (editor->panels().open (c.kind), nullptr);
        EXPECT_FALSE (c.key.getToggleState());
    }
}

TEST_F (EditorWithPanels, TextsNameTheKeysOfThisSystemAndNoMac)
{
    // The undo keys name the keys that work here; no text shown in the window, its panels or its
    // view menu speaks of a Mac's keys (Cmd, Option) or of Macs.
    EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::undoKey>().getTooltip(), "UNDO (Ctrl+Z)");
    EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::redoKey>().getTooltip(), "REDO (Ctrl+Shift+Z or Ctrl+Y)");

    juce::StringArray texts;
    // Held in a std::function because it calls itself for the children, which a plain lambda
    // cannot do by its own name. Texts come from two sources, tooltips and button labels, and one
    // component can supply both.
    std::function<void (juce::Component&)> gather = [&] (juce::Component& c) {
        if (auto* tip = dynamic_cast<juce::TooltipClient*> (&c))
            texts.add (tip->getTooltip());
        if (auto* button = dynamic_cast<juce::Button*> (&c))
            texts.add (button->getButtonText());
        for (auto* child : c.getChildren())
            gather (*child);
    };
    const auto fromMenu = [&texts] (const juce::PopupMenu& menu) {
        for (const auto& item : zelk::test::menuItems (menu))
            texts.add (item.text);
    };
    for (auto kind : { ZelkTornavelEditor::PanelKind::randomDock, ZelkTornavelEditor::PanelKind::padPanel,
                       ZelkTornavelEditor::PanelKind::history })
    {
        // The whole window is gathered after each toggle, so a panel that closes when the next one
        // opens has already been read. Repeated texts do no harm to the checks.
        editor->panels().toggle (kind);
        gather (*editor);
    }
    fromMenu (editor->menus().buildViewMenu());
    // Guards the searches below, which would pass without checking anything if the gathering had
    // found no texts. Repeats count towards the hundred.
    ASSERT_GT (texts.size(), 100);

    const juce::StringArray macWords { "cmd", "command", "option", "opt", "mac", "macs", "macos", "macintosh" };
    for (const auto& text : texts)
    {
        juce::String plain;
        // Everything that is not a letter or digit becomes a space, so "Cmd+Z" turns into the
        // words "cmd" and "z" once lowered. Whole words are compared, so "opt" inside a longer
        // word such as "adopt" is no match.
        for (auto c : text)
            plain << (juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c) : juce::String (" "));
        for (const auto& word : juce::StringArray::fromTokens (plain.toLowerCase(), " ", ""))
            EXPECT_FALSE (macWords.contains (word)) << text;
        // The two key signs are searched for in the untouched text, since the step above turned
        // them into spaces.
        EXPECT_FALSE (text.contains (juce::String (juce::CharPointer_UTF8 ("\xe2\x8c\x98")))) << text; // the command sign
        EXPECT_FALSE (text.contains (juce::String (juce::CharPointer_UTF8 ("\xe2\x8c\xa5")))) << text; // the option sign
    }
    // One known line of the view menu, to show that the menu's items were among the texts
    // searched.
    EXPECT_TRUE (texts.contains ("STILL  (THE PICTURE DRAWN ONLY WHEN A SETTING CHANGES: THE LIGHTEST LOAD)"));

    // The view menu and the undo keys' tooltips, both skins, written to build/snapshots/.
    zelk::test::SkinScope keepSkin (zelk::tornavel::currentSkin);
    for (int skin : { 0, 1 })
    {
        editor->applySkin (skin);
        const juce::String skinName = skin == 0 ? "zelk" : "noche";
        zelk::test::writeSnapshot (zelk::test::menuPicture (editor->menus().buildViewMenu()), "view_menu_" + skinName);
        zelk::test::writeSnapshot (zelk::test::tooltipPicture (editor->control<ZelkTornavelEditor::Control::undoKey>().getTooltip()),
                                   "tooltip_undo_" + skinName);
        zelk::test::writeSnapshot (zelk::test::tooltipPicture (editor->control<ZelkTornavelEditor::Control::redoKey>().getTooltip()),
                                   "tooltip_redo_" + skinName);
    }
}

TEST_F (EditorWithPanels, ViewMenuTicksAndActs)
{
    auto items = [this] {
        std::map<int, bool> ticks;
        const auto menu = editor->menus().buildViewMenu (); // the iterator only refers to it
        // Entries with no positive ID, such as separators, cannot be chosen and are left out. The
        // map sorts by ID, so the comparison below checks which items exist and not their order in
        // the menu.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID > 0)
                ticks[it.getItem().itemID] = it.getItem().isTicked;
        return ticks;
    };
    auto ticks = items();
    std::vector<int> ids;
    for (auto [id, ticked] : ticks)
        ids.push_back (id);
    EXPECT_EQ (ids, (std::vector<int> { 1, 2, 10, 11, 12, 13, 14, 15, 16, 40, 41, 42, 43, 50 }));
    EXPECT_TRUE (ticks[1]) << "NOCHE at start";
    EXPECT_TRUE (ticks[12]) << "100 %";
    EXPECT_TRUE (ticks[40]);

    editor->menus().handleViewMenuResult (14); // 130 %
    // 130 % of a design width of 1000. The factor itself, 1.3, is what goes into the settings.
    EXPECT_EQ (editor->getWidth(), 1300);
    EXPECT_NEAR (editor->settingsFile()->getDoubleValue ("scale"), 1.3, 1e-6);
    EXPECT_TRUE (items()[14]);
    editor->menus().handleViewMenuResult (2);
    EXPECT_EQ (zelk::tornavel::currentSkin, 0);
    EXPECT_TRUE (items()[2]);
    // Item 42 stores an animaRate of 2 and turns the descifre flag off; item 40 turns the flag on
    // again.
    editor->menus().handleViewMenuResult (42);
    EXPECT_FALSE (zelk::tornavel::descifreEnabled);
    EXPECT_EQ (editor->settingsFile()->getIntValue ("animaRate"), 2);
    editor->menus().handleViewMenuResult (40);
    EXPECT_TRUE (zelk::tornavel::descifreEnabled);
    // JUCE reports 0 when a menu is closed without a choice, so the handler has to accept it.
    editor->menus().handleViewMenuResult (0); // dismissed
    // Also puts the skin back to the one the test started with, as currentSkin is shared by
    // whatever runs in this process.
    editor->menus().handleViewMenuResult (1);
    EXPECT_EQ (zelk::tornavel::currentSkin, 1);
}

TEST_F (EditorWithPanels, PresetArrowsWalkTheFactoryListRoundTheEnds)
{
    // From the state at opening one step back lands on the last preset, and one step forward from
    // there on the first, so both ends wrap. The final step, to the second preset, shows that the
    // walk then goes on in list order.
    editor->control<ZelkTornavelEditor::Control::prevPresetButton>().onClick();
    const auto& rows = zelk::tornavel::factoryPresets();
    EXPECT_EQ (processor->presetIdentity().presetName(), rows.back().name);
    EXPECT_EQ (editor->getStatusText(), "PRESET  |  " + rows.back().name.toUpperCase() + "  |  UNDO BRINGS BACK WHAT YOU HAD");
    editor->control<ZelkTornavelEditor::Control::nextPresetButton>().onClick();
    EXPECT_EQ (processor->presetIdentity().presetName(), rows.front().name);
    editor->control<ZelkTornavelEditor::Control::nextPresetButton>().onClick();
    EXPECT_EQ (processor->presetIdentity().presetName(), rows[1].name);
}
