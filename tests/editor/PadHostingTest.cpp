// The pad key and the pad panel as the window hosts them: opening and closing, the one-at-a-time
// rule with the RANDOM dock and the RESET panel, where the panel sits, the skin's colours and
// Escape, which closes it from the window and, one message-loop turn later, from the panel.
#include "EditorRig.h"
#include "editor/EditorSettings.h"
#include "editor/ZelkTornavelEditor.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/ViewHarness.h"
#include "tests/pad/EngineTestAccess.h"
#include "ui/views/PadPanel.h"
#include "ui/widgets/Skins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>


namespace
{
using zelk::test::runPendingMessages;
namespace idx = zelk::tornavel::idx;

// Drives the pad through the editor's own entry points: the pad key's onClick, the panel toggles,
// Escape, skin changes and the timer callback. The panel is a short-lived view that is destroyed
// on close and rebuilt on a skin change, while the pad engine and its settings live in the
// processor. Pointers to the panel therefore have to be fetched again after anything that may
// close or rebuild it. A close asked for by the panel itself is posted to the message loop, so
// tests run the pending messages before they look for its effect.
struct EditorWithPad : public zelk::test::EditorRig
{
    void TearDown() override
    {
        // The messages run after the rig has gone, so a close still waiting is delivered here and
        // not in the middle of the next test.
        EditorRig::TearDown();
        runPendingMessages();
    }
    void clickPadKey() const
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so callers that
        // need the panel check for it themselves.
        ASSERT_TRUE (editor->control<ZelkTornavelEditor::Control::padKey>().onClick != nullptr);
        // Calls the handler directly, without the button's own click handling. The toggle state
        // that the tests read must therefore be set by the editor.
        editor->control<ZelkTornavelEditor::Control::padKey>().onClick();
    }

    zelk::test::SkinScope keepSkin { zelk::tornavel::currentSkin };
};

// Which of the host's parameters have a change gesture open, as the host hears them.
struct HostGestures : public juce::AudioProcessorListener
{
    // Registers for as long as the object lives and is removed in the destructor, so the processor
    // has to outlive it.
    explicit HostGestures (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostGestures() override { processor.removeListener (this); }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // A count per parameter and not a flag, so a gesture begun twice and ended once still shows as
    // open.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++open[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { --open[index]; }

    // Lists each parameter whose count is not zero, with the count beside its name. A negative
    // count, an end without a begin, is reported as well.
    juce::StringArray stillOpen() const
    {
        juce::StringArray names;
        for (const auto& [index, count] : open)
            if (count != 0)
                names.add (processor.getParameters()[index]->getName (40) + " " + juce::String (count));
        return names;
    }

    juce::AudioProcessor& processor;
    std::map<int, int> open;
};
} // namespace

TEST_F (EditorWithPad, ThePadKeyOpensAndClosesThePanelOverTheLowerHalf)
{
    EXPECT_EQ (editor->panels().padPanel(), nullptr) << "closed when the window opens";
    EXPECT_FALSE (editor->control<ZelkTornavelEditor::Control::padKey>().getToggleState());

    clickPadKey();
    ASSERT_NE (editor->panels().padPanel(), nullptr);
    EXPECT_TRUE (editor->control<ZelkTornavelEditor::Control::padKey>().getToggleState());
    EXPECT_EQ (editor->panels().padPanel()->getParentComponent(), &editor->surface());
    EXPECT_TRUE (editor->panels().padPanel()->isVisible());
    EXPECT_EQ (editor->panels().padPanel()->getBounds(), juce::Rectangle<int> (150, 540, 700, 300));
    // JUCE paints children in order, so the last child is the one on top.
    EXPECT_EQ (editor->surface().getChildren().getLast(), editor->panels().padPanel()) << "it lies over the controls";
    EXPECT_EQ (&editor->panels().padPanel()->engine, &processor->pad());

    // A relayout (a resize, the VAIVEN mode) keeps it in place and on top.
    editor->setScale (1.75f);
    editor->layoutEditor();
    // The bounds are in the surface's own coordinates, so they stay the same at a scale of 1.75.
    EXPECT_EQ (editor->panels().padPanel()->getBounds(), juce::Rectangle<int> (150, 540, 700, 300));
    EXPECT_EQ (editor->surface().getChildren().getLast(), editor->panels().padPanel());

    clickPadKey();
    EXPECT_EQ (editor->panels().padPanel(), nullptr);
    EXPECT_FALSE (editor->control<ZelkTornavelEditor::Control::padKey>().getToggleState());
    // A closed panel must also be gone from the surface, not merely forgotten by the pointer that
    // padPanel() returns.
    for (auto* child : editor->surface().getChildren())
        EXPECT_EQ (dynamic_cast<zelk::pad::Panel*> (child), nullptr);
}

TEST_F (EditorWithPad, ThePadTheRandomDockAndTheResetPanelExcludeOneAnother)
{
    struct Case
    {
        const char* name;
        ZelkTornavelEditor::PanelKind other;
        // A plain function pointer is enough, since the lambdas below capture nothing and are
        // handed the editor.
        bool (*otherOpen) (const ZelkTornavelEditor&);
    };
    const Case cases[] = {
        { "RANDOM", ZelkTornavelEditor::PanelKind::randomDock, [] (const ZelkTornavelEditor& e) { return e.panels().randomDock() != nullptr; } },
        { "RESET", ZelkTornavelEditor::PanelKind::resetPanel, [] (const ZelkTornavelEditor& e) { return e.panels().resetPanel() != nullptr; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The dock first, then the pad: the dock goes.
        editor->panels().toggle (c.other);
        ASSERT_TRUE (c.otherOpen (*editor));
        clickPadKey();
        EXPECT_FALSE (c.otherOpen (*editor));
        // Both keys are checked in both cases, because neither panel may be open or lit once the
        // pad is.
        EXPECT_FALSE (editor->control<ZelkTornavelEditor::Control::randomKey>().getToggleState());
        EXPECT_FALSE (editor->control<ZelkTornavelEditor::Control::resetKey>().getToggleState());
        ASSERT_NE (editor->panels().padPanel(), nullptr);

        // The pad first, then the dock: the pad goes.
        editor->panels().toggle (c.other);
        EXPECT_TRUE (c.otherOpen (*editor));
        EXPECT_EQ (editor->panels().padPanel(), nullptr);
        EXPECT_FALSE (editor->control<ZelkTornavelEditor::Control::padKey>().getToggleState());
        // Closes the other panel again so that the next case starts with nothing open.
        editor->panels().toggle (c.other);
        ASSERT_FALSE (c.otherOpen (*editor));
    }

    // HISTORY stands beside the pad: both stay open.
    editor->panels().toggle (ZelkTornavelEditor::PanelKind::history);
    clickPadKey();
    EXPECT_NE (editor->panels().historyPanel(), nullptr);
    EXPECT_NE (editor->panels().padPanel(), nullptr);
}

TEST_F (EditorWithPad, EscapeInTheWindowClosesThePadBeforeHistory)
{
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    editor->panels().toggle (ZelkTornavelEditor::PanelKind::history);
    clickPadKey();
    // The return value matters as much as the effect: each Escape that closes something is
    // reported as used, and one press closes one panel.
    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_EQ (editor->panels().padPanel(), nullptr) << "the pad closes first";
    EXPECT_FALSE (editor->control<ZelkTornavelEditor::Control::padKey>().getToggleState());
    EXPECT_NE (editor->panels().historyPanel(), nullptr);
    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_EQ (editor->panels().historyPanel(), nullptr);
}

TEST_F (EditorWithPad, ThePanelsOwnCloseTakesEffectOneLoopTurnLater)
{
    clickPadKey();
    ASSERT_NE (editor->panels().padPanel(), nullptr);

    // Escape inside the panel: the panel is not destroyed under its own handler.
    EXPECT_TRUE (editor->panels().padPanel()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Still there straight after the key press, because the close has only been posted.
    EXPECT_NE (editor->panels().padPanel(), nullptr);
    runPendingMessages();
    EXPECT_EQ (editor->panels().padPanel(), nullptr);
    EXPECT_FALSE (editor->control<ZelkTornavelEditor::Control::padKey>().getToggleState());

    // Two CLOSE clicks before the loop turns: the second close finds the panel closed.
    clickPadKey();
    ASSERT_NE (editor->panels().padPanel(), nullptr);
    // A copy of the function, not a reference to the panel's member, so it can still be called
    // whatever becomes of the panel.
    auto close = editor->panels().padPanel()->onClose;
    ASSERT_TRUE (close != nullptr);
    close();
    close();
    runPendingMessages();
    EXPECT_EQ (editor->panels().padPanel(), nullptr);
    EXPECT_FALSE (editor->control<ZelkTornavelEditor::Control::padKey>().getToggleState());

    // A close closed by the key in the meantime stays closed and does not reopen.
    clickPadKey();
    close = editor->panels().padPanel()->onClose;
    close();
    // The key closes the panel at once, so the posted close arrives to find it already gone. If
    // that close acted as a toggle, it would open the panel again.
    clickPadKey();
    runPendingMessages();
    EXPECT_EQ (editor->panels().padPanel(), nullptr);

    // A close that arrives after the window has gone does nothing, not even to the window the
    // host opens next (which may well stand where the old one stood).
    clickPadKey();
    close = editor->panels().padPanel()->onClose;
    close();
    // The window goes while the close is still in the queue.
    editor.reset();
    editor.reset (dynamic_cast<ZelkTornavelEditor*> (processor->createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    // Opened before the queue runs, so an old close that reached the new window would have a panel
    // to shut and the test would see it.
    clickPadKey();
    ASSERT_NE (editor->panels().padPanel(), nullptr);
    runPendingMessages();
    EXPECT_NE (editor->panels().padPanel(), nullptr) << "the old window's close left the new window's pad open";
    EXPECT_TRUE (editor->control<ZelkTornavelEditor::Control::padKey>().getToggleState());
    EXPECT_EQ (&editor->panels().padPanel()->engine, &processor->pad()) << "the pad engine outlived the old window";
}

TEST_F (EditorWithPad, TheStyleFollowsTheSkinAndASkinChangeKeepsThePadOpen)
{
    using zelk::tornavel::Palette;
    editor->applySkin (0);
    clickPadKey();
    ASSERT_NE (editor->panels().padPanel(), nullptr);

    // Takes the opposite of the present direction, so an engine put back to its starting settings
    // could not pass by chance.
    const bool flipped = ! processor->pad().direction (2);
    processor->pad().setPadProperty ("d2", flipped);

    // The test starts in skin 0, so going to 1 and then back to 0 makes both passes a real change
    // of skin.
    for (int skin : { 1, 0 })
    {
        SCOPED_TRACE (skin);
        editor->applySkin (skin);
        ASSERT_NE (editor->panels().padPanel(), nullptr) << "rebuilt, still open";
        EXPECT_TRUE (editor->control<ZelkTornavelEditor::Control::padKey>().getToggleState());
        EXPECT_EQ (editor->panels().padPanel()->getBounds(), juce::Rectangle<int> (150, 540, 700, 300));
        EXPECT_EQ (processor->pad().direction (2), flipped) << "the settings live in the engine";

        const auto& palette = skin == 0 ? zelk::tornavel::zelkPalette() : zelk::tornavel::nochePalette();
        const auto& style = editor->panels().padPanel()->style;
        EXPECT_EQ (style.title, "WXYZ");
        EXPECT_EQ (style.background, palette[Palette::background]);
        EXPECT_EQ (style.well, palette[Palette::well]);
        EXPECT_EQ (style.text, palette[Palette::ink]);
        // The dim text goes through readableColour against the panel colour, whereas the other
        // colours compared here are palette entries as they stand.
        EXPECT_EQ (style.dimText, zelk::tornavel::readableColour (palette[Palette::dim], palette[Palette::panel], 5.0));
        EXPECT_EQ (style.accent, palette[Palette::cool]);
        EXPECT_EQ (style.line, palette[Palette::shade]);

        // Every text of the panel reads at 14 at least.
        ASSERT_TRUE (style.font != nullptr);
        // Sizes below 14 are raised to it and larger ones are kept: 10.5 gives 14 and 20 gives 20.
        for (float asked : { 10.5f, 11.0f, 14.0f })
            EXPECT_FLOAT_EQ (style.font (asked).getHeight(), 14.0f) << asked;
        EXPECT_FLOAT_EQ (style.font (20.0f).getHeight(), 20.0f);
        EXPECT_FLOAT_EQ (style.font (11.0f).getExtraKerningFactor(), 0.06f);
        EXPECT_TRUE (style.drawFrame != nullptr);
    }
}

TEST_F (EditorWithPad, SnapshotWithThePadOpen)
{
    for (int skin : { 0, 1 })
        for (float scale : { 1.0f, 1.75f })
        {
            const juce::String name = juce::String ("editor-") + (skin == 0 ? "zelk" : "noche") + "-padpanel-"
                                      + juce::String (juce::roundToInt (scale * 100.0f));
            SCOPED_TRACE (name);
            editor->applySkin (skin);
            editor->setScale (scale);
            // The key is a toggle and the panel stays open across skin and scale changes, so
            // clicking it on every pass would close it on the second.
            if (editor->panels().padPanel() == nullptr)
                clickPadKey();
            editor->timerCallback();
            // Emptied after the timer callback and just before rendering, so nothing the callback
            // leaves in the slots reaches the picture.
            editor->frame().titleReveal().slots.clear();
            const auto image = zelk::test::render (*editor);
            zelk::test::writeSnapshot (image, name);
            // Panel bounds are unscaled while the picture is scaled. At 1.75 the 700 by 300 panel
            // covers 1225 by 525 pixels.
            const auto padArea = (editor->panels().padPanel()->getBounds().toFloat() * scale).toNearestInt();
            EXPECT_TRUE (zelk::test::hasInk (image, padArea));
        }
}

TEST_F (EditorWithPad, InGlassThePadNamesBiteAsTheWindowDoes)
{
    // With BITE on an axis, the pad's key, its axis label and its value line name it as the
    // knob and the readout do: BITE in decibels with the KNIFE, RES in percent with the GLASS.
    clickPadKey();
    auto* panel = editor->panels().padPanel();
    ASSERT_NE (panel, nullptr);
    auto& engine = processor->pad();
    const auto& indices = engine.candidateTableIndices();
    // The engine's two lists run in parallel, so the position of BITE among the table indices also
    // picks its parameter in candidates().
    const auto at = std::find (indices.begin(), indices.end(), idx::bite);
    ASSERT_NE (at, indices.end());
    engine.setPadProperty ("t0", engine.candidates()[(size_t) (at - indices.begin())]->getParameterID());
    // One stored value, two readings: 0.6 is shown as BITE +10.8 dB and, once the engine is
    // switched, as RES 60%.
    userSets (idx::bite, 0.6f);
    panel->refresh();
    EXPECT_EQ (panel->targetButtons[0].getButtonText(), "X   BITE");
    EXPECT_TRUE (panel->valueLine().startsWith ("BITE +10.8 dB")) << panel->valueLine();

    setPlain (idx::engine, 1.0f);
    // The editor's timer callback passes the new engine on to the open panel; there is no call to
    // refresh() this time.
    editor->timerCallback();
    EXPECT_EQ (panel->targetButtons[0].getButtonText(), "X   RES") << "the key follows the engine at once";
    EXPECT_TRUE (panel->valueLine().startsWith ("RES 60%")) << panel->valueLine();
    EXPECT_FALSE (panel->valueLine().contains ("BITE"));
    const auto menu = zelk::test::menuItems (panel->buildTargetMenu (1));
    EXPECT_NE (std::find_if (menu.begin(), menu.end(), [] (const auto& item) { return item.text == "RES"; }), menu.end());
    EXPECT_EQ (std::find_if (menu.begin(), menu.end(), [] (const auto& item) { return item.text == "BITE"; }), menu.end());

    // The pad's snapshot, both skins: the axis reads RES with its percent. A skin change opens
    // the panel anew, in GLASS's words from the start.
    for (int skin : { 0, 1 })
    {
        editor->applySkin (skin);
        // The skin change has replaced the panel, so the pointer from before it must not be used
        // again.
        panel = editor->panels().padPanel();
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (panel->targetButtons[0].getButtonText(), "X   RES");
        editor->timerCallback();
        editor->frame().titleReveal().slots.clear();
        const auto image = zelk::test::render (*editor);
        zelk::test::writeSnapshot (image.getClippedImage (panel->getBounds()),
                                   juce::String ("padpanel-glass-res-") + (skin == 0 ? "zelk" : "noche"));
    }

    // Switches back with the panel left open from the last skin, to show that the names change in
    // this direction too.
    setPlain (idx::engine, 0.0f);
    editor->timerCallback();
    EXPECT_EQ (panel->targetButtons[0].getButtonText(), "X   BITE");
    EXPECT_EQ (processor->parameter (idx::bite).getName (40), "BITE");
}

// However the panel goes while a hand holds the pad, the hand lets go: the engine's touch ends,
// DRIVE moves the dot again, targets spring back with HOLD off, every gesture the host saw open
// is closed, and the panel opened again shows the dot at rest.
TEST_F (EditorWithPad, ClosingThePanelUnderAHandLetsGoByEveryRoad)
{
    using Close = void (*) (EditorWithPad&);
    // Each road closes or replaces the panel in its own way and finishes the job before it
    // returns. The lambdas capture nothing, so they fit a plain function pointer and get the
    // fixture as an argument.
    const std::pair<const char*, Close> roads[] = {
        { "Escape in the panel", [] (EditorWithPad& t) {
             // Escape inside the panel only posts the close, so this road has to run the messages;
             // Escape in the window takes effect at once.
             EXPECT_TRUE (t.editor->panels().padPanel()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
             runPendingMessages();
         } },
        { "Escape in the window", [] (EditorWithPad& t) { EXPECT_TRUE (t.editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))); } },
        { "a MIDI RANDOM opening the dock", [] (EditorWithPad& t) {
             // The request is only noted here and is picked up by the editor's timer callback,
             // which opens the dock and so closes the pad.
             t.processor->hostRequests().askForRandom();
             t.editor->timerCallback();
             EXPECT_NE (t.editor->panels().randomDock(), nullptr);
         } },
        { "a skin change", [] (EditorWithPad& t) {
             // The skins are 0 and 1, so one minus the current skin is always the other one.
             t.editor->applySkin (1 - zelk::tornavel::currentSkin);
             EXPECT_NE (t.editor->panels().padPanel(), nullptr) << "rebuilt in the new colours";
         } },
        { "the host closing the window", [] (EditorWithPad& t) { t.editor.reset(); } },
    };

    for (const auto& [road, close] : roads)
        for (const bool drive : { true, false })
        {
            SCOPED_TRACE (juce::String (road) + (drive ? ", DRIVE on" : ", DRIVE off, HOLD off"));
            // Sets up the rig anew for each of the ten passes, so a hand or gesture left over from
            // one road cannot affect the next. The first pass discards what the test framework had
            // already set up.
            TearDown();
            SetUp();
            auto& engine = processor->pad();
            // With its timer stopped and its clock read from now, the engine moves only when
            // tick() is called, 40 at a time, which makes the result independent of real time.
            engine.stopTimer();
            double now = 10000.0;
            zelk::pad::EngineTestAccess::setClock (engine, [&now] { return now; });
            const auto tick = [&engine, &now] {
                now += 40.0;
                engine.timerCallback();
            };
            auto& padX = *processor->parameterTree().getParameter ("padX");
            auto& edge = *processor->parameterTree().getParameter ("edge"); // the X target
            tick();
            if (drive)
                engine.setDrive (true);
            // Read before the hand touches the pad; this is the value the target has to spring
            // back to with HOLD off.
            const float edgeBefore = edge.getValue();

            // Listening starts before the panel opens, so no gesture begun by the hand is missed.
            // It is destroyed at the end of the pass, before the rig is torn down again.
            HostGestures gestures (*processor);
            clickPadKey();
            ASSERT_NE (editor->panels().padPanel(), nullptr);
            auto& panel = *editor->panels().padPanel();
            // Mouse positions are fractions of the pad area less 8 on each side. The drag ends at
            // 0.9 of the width, well away from the middle, so the X target has to move clearly.
            const auto inner = panel.padBounds.toFloat().reduced (8.0f);
            zelk::test::Mouse hand (panel);
            hand.press ({ inner.getX() + 0.25f * inner.getWidth(), inner.getY() + 0.25f * inner.getHeight() });
            hand.drag ({ inner.getX() + 0.9f * inner.getWidth(), inner.getY() + 0.1f * inner.getHeight() });
            tick();
            // Without a hand on the pad and a gesture open at this point, the checks after the
            // close would pass without testing anything.
            ASSERT_TRUE (engine.isHandOnPad());
            ASSERT_FALSE (gestures.stillOpen().isEmpty());
            if (! drive)
            {
                ASSERT_GT (std::abs (edge.getValue() - edgeBefore), 0.1f) << "the target follows the hand";
            }

            // No mouse release is ever sent, so the closing itself has to end the touch. From here
            // on panel refers to a component that is gone, which is why the code below fetches the
            // new one as again.
            close (*this);
            EXPECT_FALSE (engine.isHandOnPad());
            EXPECT_FALSE (engine.isTouching());
            EXPECT_TRUE (gestures.stillOpen().isEmpty()) << gestures.stillOpen().joinIntoString (", ");
            if (drive)
            {
                // The dot is compared across two ticks after the close, so a dot still held in
                // place would keep this value and fail.
                const float heldAt = padX.getValue();
                tick();
                tick();
                EXPECT_NE (padX.getValue(), heldAt) << "DRIVE moves the dot again";
            }
            else
            {
                // Checked without another tick, so the spring back has to be complete when the
                // close returns.
                EXPECT_NEAR (edge.getValue(), edgeBefore, 1.0e-6f) << "HOLD off: the target springs back";
                EXPECT_NEAR (padX.getValue(), 0.5f, 1.0e-6f) << "and the dot with it";
            }

            // Opened again, the panel shows the dot at rest.
            if (editor == nullptr)
                editor.reset (dynamic_cast<ZelkTornavelEditor*> (processor->createEditorIfNeeded()));
            ASSERT_NE (editor, nullptr);
            // The skin change leaves a rebuilt panel open, and a click there would close it; the
            // other roads need the click to open one.
            if (editor->panels().padPanel() == nullptr)
                clickPadKey();
            ASSERT_NE (editor->panels().padPanel(), nullptr);
            auto& again = *editor->panels().padPanel();
            const auto* padY = processor->parameterTree().getParameter ("padY");
            // Turns the two parameter values into a point in the panel's own coordinates, the same
            // ones the picture below uses because the panel is rendered by itself.
            const auto dot = again.padPoint (padX.getValue(), padY->getValue()).roundToInt();
            const auto picture = zelk::test::render (again);
            // An exact match with the text colour at the centre of the dot, so a dot drawn in
            // another colour fails.
            EXPECT_EQ (picture.getPixelAt (dot.x, dot.y).getARGB(), again.style.text.getARGB()) << "the dot is not held";
        }
}
