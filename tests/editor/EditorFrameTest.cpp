// The running window: gestures named as undo steps, the keys, the size, the heard marks and
// the hint line.
#include "EditorRig.h"
#include "editor/EditorSettings.h"
#include "editor/MidiLinksMenu.h"
#include "editor/ZelkTornavelEditor.h"
#include "GeometryPrinters.h"
#include "processor/UndoNames.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/PopupPictures.h"
#include "support/ViewHarness.h"
#include "ui/widgets/DrawingHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
namespace idx = zelk::tornavel::idx;
using zelk::test::Mouse;

struct RunningEditor : public zelk::test::EditorRig
{
    void SetUp() override
    {
        EditorRig::SetUp();
        if (HasFatalFailure())
            return;
        editor->keysAndGestures().setMidiMenuOpener ([this] (int target, juce::Component*) { midiMenus.push_back (target); });
    }
    void TearDown() override
    {
        EditorRig::TearDown();
        zelk::tornavel::currentSkin = 1;
    }

    Mouse mouseOn (juce::Component& c) { return Mouse (c, { &editor->keysAndGestures() }); }

    // A block that ran `age` ms ago used these heard values.
    void heardAtAge (juce::uint32 age)
    {
        processor->heard().setStamp (juce::Time::getMillisecondCounter() - age);
    }
    void heardEqualsRaw()
    {
        for (int i = 0; i < ZelkTornavelProcessor::kNumParams; ++i)
            processor->heard().setValue (i, processor->rawValue (i));
    }

    std::vector<int> midiMenus;
};
} // namespace

//==============================================================================
TEST_F (RunningEditor, ADragOnAKnobIsOneStepNamedWithItsOldAndNewText)
{
    auto* param = &processor->parameter (idx::edge);
    const auto before = param->getText (param->getValue(), 24).trim();
    editor->control<ZelkTornavelEditor::Control::edgeKnob>().setPopupDisplayEnabled (false, false, nullptr); // its bubble needs a screen
    auto mouse = mouseOn (editor->control<ZelkTornavelEditor::Control::edgeKnob>());
    mouse.press ({ 23, 23 });
    mouse.drag ({ 23, -40 });
    mouse.release();
    const auto after = param->getText (param->getValue(), 24).trim();
    ASSERT_NE (before, after);
    EXPECT_EQ (stepLabel(), "EDGE  " + before + " > " + after);

    processor->undoHistory().undo();
    EXPECT_EQ (param->getText (param->getValue(), 24).trim(), before);
}

TEST_F (RunningEditor, AComboChoiceThatArrivesAfterTheReleaseIsNamed)
{
    auto mouse = mouseOn (editor->control<ZelkTornavelEditor::Control::rateBox>());
    mouse.click ({ 10, 10 });
    // The popup's choice reaches the parameter through the attachment, after the release.
    editor->control<ZelkTornavelEditor::Control::rateBox>().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (stepLabel(), "RATE  1/16 > 1/32");
}

TEST_F (RunningEditor, SeveralChangesNameTheFirstAndCountTheOthers)
{
    auto mouse = mouseOn (editor->surface());
    mouse.press ({ 5, 5 });
    userSets (idx::bite, 0.9f);
    userSets (idx::edge, 4000.0f);
    mouse.release();
    EXPECT_EQ (stepLabel(), "EDGE + 1 MORE");
}

TEST_F (RunningEditor, APressThatChangesNothingLeavesNoStep)
{
    namedStep ("MARK", idx::swing, 0.3f);
    auto mouse = mouseOn (editor->surface());
    mouse.click ({ 5, 5 });
    EXPECT_EQ (stepLabel(), "MARK");
    EXPECT_EQ (processor->undoHistory().getNumActionsInCurrentTransaction(), 0);
}

TEST_F (RunningEditor, RightClicksAndTheStripStartNoGesture)
{
    const int before = editor->keysAndGestures().pressCount();
    editor->control<ZelkTornavelEditor::Control::edgeKnob>().setPopupDisplayEnabled (false, false, nullptr); // its bubble needs a screen
    mouseOn (editor->control<ZelkTornavelEditor::Control::edgeKnob>()).rightClick ({ 10, 10 });
    EXPECT_EQ (editor->keysAndGestures().pressCount(), before) << "a learnable control opens its MIDI menu instead";
    // The engine key that is not playing: its MIDI menu only (a click on screen is the window
    // tests' and the end-to-end run's).
    ASSERT_LT (processor->rawValue (idx::engine), 0.5f);
    const auto stepBefore = processor->undoHistory().getUndoDescription();
    mouseOn (editor->control<ZelkTornavelEditor::Control::glassButton>()).rightClick ({ 5, 5 });
    mouseOn (editor->control<ZelkTornavelEditor::Control::randomKey>()).rightClick ({ 5, 5 });
    EXPECT_EQ (midiMenus, (std::vector<int> { idx::edge, idx::engine, 100000 }));
    EXPECT_LT (processor->rawValue (idx::engine), 0.5f);
    EXPECT_FALSE (editor->control<ZelkTornavelEditor::Control::glassButton>().getToggleState());
    EXPECT_EQ (processor->undoHistory().getUndoDescription(), stepBefore);
    mouseOn (editor->control<ZelkTornavelEditor::Control::vaivenStrip>()).click ({ 10, 10 });
    EXPECT_EQ (editor->keysAndGestures().pressCount(), before) << "the strip names its own steps";
    mouseOn (editor->control<ZelkTornavelEditor::Control::saveButton>()).rightClick ({ 5, 5 });
    EXPECT_EQ (editor->keysAndGestures().pressCount(), before + 1) << "no MIDI target: an ordinary gesture";
    mouseOn (editor->control<ZelkTornavelEditor::Control::edgeKnob>()).click ({ 10, 10 });
    EXPECT_EQ (editor->keysAndGestures().pressCount(), before + 2);
}

//==============================================================================
TEST_F (RunningEditor, EscapeIsConsumedOnlyWhenTheWindowUsedIt)
{
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    EXPECT_FALSE (editor->keyPressed (escape)) << "nothing to do: the host keeps its Escape";
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));

    processor->midiLinks().learnTarget.store (idx::edge);
    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_EQ (processor->midiLinks().learnTarget.load(), -1);
    EXPECT_EQ (editor->getStatusText(), "MIDI LEARN  |  CANCELLED");

    editor->thanksPage().showOver (editor->surface());
    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_FALSE (editor->thanksPage().isVisible());

    setPlain (idx::freno, 1.0f);
    setPlain (idx::engine, 1.0f);
    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_LT (plain (idx::freno), 0.5f);
    EXPECT_EQ (editor->getStatusText(), "ESPEJO  |  LET GO  |  THE SHARDS MOVE AGAIN");
}

TEST_F (RunningEditor, UndoAndRedoKeysAreMatchedOnTheirKeyCodesAsXSendsThem)
{
    // With Ctrl held, X hands over a control character as the key's text (Ctrl+Z: 0x1A,
    // Ctrl+Y: 0x19) and the letter as its code, a capital while Shift is held. The keys pressed
    // through the X server are the end-to-end run's (tests/e2e) and the window tests'.
    namedStep ("A", idx::swing, 0.5f);
    const int ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier;
    const juce::KeyPress ctrlZ ('z', ctrl, 0x1a), ctrlShiftZ ('Z', ctrl | shift, 0x1a), ctrlY ('y', ctrl, 0x19);

    EXPECT_TRUE (editor->keyPressed (ctrlZ));
    EXPECT_NEAR (plain (idx::swing), 0.0f, 1e-6f);
    EXPECT_TRUE (editor->keyPressed (ctrlShiftZ));
    EXPECT_NEAR (plain (idx::swing), 0.5f, 1e-6f);
    EXPECT_TRUE (editor->keyPressed (ctrlZ));
    EXPECT_NEAR (plain (idx::swing), 0.0f, 1e-6f);
    EXPECT_TRUE (editor->keyPressed (ctrlY));
    EXPECT_NEAR (plain (idx::swing), 0.5f, 1e-6f);

    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('Y', ctrl | shift, 0x19))) << "not a shortcut";
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('z', 0, 'z')));
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::altModifier, 'z')));
    EXPECT_NEAR (plain (idx::swing), 0.5f, 1e-6f);
}

//==============================================================================
TEST_F (RunningEditor, SetScaleSizesTheWindowAndStoresTheScale)
{
    editor->setScale (2.0f);
    EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (1750, 1512));
    EXPECT_DOUBLE_EQ (editor->settingsFile()->getDoubleValue ("scale"), 1.75);
    editor->setScale (0.5f);
    EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (700, 605));
    EXPECT_NEAR (editor->settingsFile()->getDoubleValue ("scale"), 0.7, 1e-6);
    EXPECT_TRUE (editor->surface().getTransform() == juce::AffineTransform::scale (0.7f, 0.7f));
    editor->applySkin (0);
    EXPECT_EQ (editor->settingsFile()->getIntValue ("skin", 1), 0);
}

TEST_F (RunningEditor, AChosenSizeIsOnDiskAtOnceAndTheNextWindowOpensAtIt)
{
    // On disk before the window closes: a standalone program or host that is killed keeps it.
    editor->setScale (1.3f);
    const auto onDisk = zelk::tornavel::editor::openSettingsFile();
    EXPECT_NEAR (onDisk->getDoubleValue ("scale"), 1.3, 1e-6);

    editor.reset();
    editor.reset (dynamic_cast<ZelkTornavelEditor*> (processor->createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    // Where the screen has room for it (or with no screen at all); on a smaller one the largest
    // size that fits, the stored choice kept for a screen where it fits.
    const float opens = zelk::tornavel::editor::largestFittingScale (1.3f, editor->windowSize().roomOnScreen());
    const auto size = zelk::tornavel::editor::windowSizeForScale (opens);
    EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (size.x, size.y));
    EXPECT_NEAR (zelk::tornavel::editor::openSettingsFile()->getDoubleValue ("scale"), 1.3, 1e-6);
    if (opens == 1.3f)
    {
        EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (1300, 1123));
        // 1123 rows hold 864 units at a hair under 1.3: the surface fits them rather than lose its last row.
        EXPECT_FLOAT_EQ (editor->windowSize().surfaceScale(), 1123.0f / 864.0f);
    }
}

TEST (HeardAge, ABlockCountsFor399Ms)
{
    using zelk::tornavel::editor::heardIsFresh;
    EXPECT_TRUE (heardIsFresh (1000, 1399));
    EXPECT_FALSE (heardIsFresh (1000, 1400));
    EXPECT_TRUE (heardIsFresh (1000, 1000));
    EXPECT_TRUE (heardIsFresh (1005, 1000)) << "a stamp newer than the clock read is fresh, not 49 days old";
    EXPECT_TRUE (heardIsFresh (0xfffffff0u, 0x00000010u)) << "across the counter's wrap: 32 ms";
    EXPECT_FALSE (heardIsFresh (0xfffffe00u, 0x00000010u)) << "across the wrap: 528 ms";
}

TEST_F (RunningEditor, HeardMarksLastWhileABlockRanInTheLast400Ms)
{
    heardEqualsRaw();
    processor->heard().setValue (idx::edge, 5000.0f);
    processor->heard().setValue (idx::fineOn, 1.0f - processor->rawValue (idx::fineOn));
    processor->heard().setValue (idx::rate, 7.0f);

    heardAtAge (100);
    editor->timerCallback();
    ASSERT_TRUE (editor->control<ZelkTornavelEditor::Control::edgeKnob>().look.heardPosition.has_value());
    EXPECT_NEAR (*editor->control<ZelkTornavelEditor::Control::edgeKnob>().look.heardPosition, processor->parameter (idx::edge).convertTo0to1 (5000.0f), 1e-6);
    EXPECT_TRUE (editor->control<ZelkTornavelEditor::Control::fineButton>().look.heardOn.has_value());
    EXPECT_TRUE (editor->control<ZelkTornavelEditor::Control::rateBox>().look.heardChoiceDiffers);
    EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::rateBox>().getText(), "1/8") << "the box shows the choice really heard";
    EXPECT_EQ ((int) editor->control<ZelkTornavelEditor::Control::rateBox>().getSelectedIdAsValue().getValue(), 5) << "without selecting it";
    EXPECT_EQ (juce::roundToInt (plain (idx::rate)), 4);
    EXPECT_FALSE (editor->control<ZelkTornavelEditor::Control::ferryKnob>().look.heardPosition.has_value()) << "VAIVEN's own controls carry no mark";

    heardAtAge (1000);
    editor->timerCallback();
    EXPECT_FALSE (editor->control<ZelkTornavelEditor::Control::edgeKnob>().look.heardPosition.has_value());
    EXPECT_FALSE (editor->control<ZelkTornavelEditor::Control::fineButton>().look.heardOn.has_value());
    EXPECT_FALSE (editor->control<ZelkTornavelEditor::Control::rateBox>().look.heardChoiceDiffers);
    EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::rateBox>().getText(), "1/16");
}

TEST_F (RunningEditor, AComboShowingTheHeardChoiceCanStillPickIt)
{
    heardEqualsRaw();
    processor->heard().setValue (idx::rate, 7.0f);
    heardAtAge (0);
    editor->timerCallback();
    ASSERT_EQ (editor->control<ZelkTornavelEditor::Control::rateBox>().getText(), "1/8");

    editor->control<ZelkTornavelEditor::Control::rateBox>().setSelectedId (8, juce::sendNotificationSync); // the user picks what is shown
    EXPECT_EQ (juce::roundToInt (plain (idx::rate)), 7);
}

TEST_F (RunningEditor, StoneBoxShowsTheGlassWordsWhenHeard)
{
    setPlain (idx::engine, 1.0f);
    heardEqualsRaw();
    processor->heard().setValue (idx::stone, 2.0f);
    heardAtAge (10);
    editor->timerCallback();
    EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::stoneBox>().getText(), "SCREAM");
}

TEST_F (RunningEditor, HintFollowsItsPriority)
{
    setPlain (idx::mix, 0.0f);
    editor->timerCallback();
    EXPECT_EQ (editor->frame().hint(), "NO SOUND IN YET  |  PUT TORNAVEL ON A TRACK THAT PLAYS");

    processor->heard().markInputHeard();
    setPlain (idx::dryOn, 1.0f);
    editor->timerCallback();
    EXPECT_EQ (editor->frame().hint(), "MIX 0  |  ONLY THE DRY IS HEARD");
    setPlain (idx::dryOn, 0.0f);
    editor->timerCallback();
    EXPECT_EQ (editor->frame().hint(), "MIX 0, DRY OFF  |  NOTHING IS HEARD");

    setPlain (idx::mix, 1.0f);
    // LFO 1 and LFO 2 aimed at switched-off modules: only LFO 1 is named.
    const auto targets = zelk::tornavel::lfoTargetNames();
    int sparksTarget = -1, voiceTarget = -1;
    for (int item = 0; item < targets.size(); ++item)
    {
        const auto module = zelk::tornavel::moduleNameOf (zelk::tornavel::lfoTargetIndex (item));
        if (module == "SPARKS" && sparksTarget < 0)
            sparksTarget = item;
        if (module == "VOICE" && voiceTarget < 0)
            voiceTarget = item;
    }
    ASSERT_GE (sparksTarget, 0);
    ASSERT_GE (voiceTarget, 0);
    setPlain (idx::sparksOn, 0.0f);
    setPlain (idx::voiceOn, 0.0f);
    setPlain (idx::lfoFirst, 1.0f);
    setPlain (idx::lfoFirst + 3, (float) sparksTarget);
    setPlain (idx::lfoFirst + 5, 1.0f);
    setPlain (idx::lfoFirst + 8, (float) voiceTarget);
    setPlain (idx::vaivenFirst, 0.0f);
    editor->timerCallback();
    const auto p = zelk::tornavel::lfoTargetIndex (sparksTarget);
    EXPECT_EQ (editor->frame().hint(), "LFO 1 MOVES " + zelk::tornavel::paramSpecs()[(size_t) p].name + "  |  SPARKS IS OFF, SO NOTHING IS HEARD");

    setPlain (idx::vaivenFirst, 1.0f);
    editor->timerCallback();
    EXPECT_TRUE (editor->frame().hint().endsWith ("NO SHORES YET  |  CLICK B TO TAKE A PRESET"));
    // On the pad, shore B is its corner X.
    setPlain (idx::vaivenPad, 1.0f);
    editor->timerCallback();
    EXPECT_TRUE (editor->frame().hint().endsWith ("NO SHORES YET  |  CLICK X TO TAKE A PRESET")) << editor->frame().hint();
}

TEST (StandaloneHint, SpeaksOfTheProgramsOwnInput)
{
    // The standalone program has no track; its input starts muted by JUCE's feedback guard.
    struct Case { bool standalone; int muted; const char* hint; };
    const Case cases[] = {
        { false, -1, "NO SOUND IN YET  |  PUT TORNAVEL ON A TRACK THAT PLAYS" },
        { true, 1, "INPUT MUTED  |  UNMUTE IN PORTS (MIDI KEY) OR THE BAR ABOVE" },
        { true, 0, "NO SOUND IN YET  |  WAITING FOR SOUND AT THE INPUT" },
        { true, -1, "NO SOUND IN YET  |  WAITING FOR SOUND AT THE INPUT" }, // no word from the program
    };
    auto& muted = zelk::tornavel::editor::standaloneInputMuted();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hint);
        if (c.muted >= 0)
            muted = [&c] { return c.muted == 1; };
        if (c.standalone)
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        auto processor = std::make_unique<ZelkTornavelProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        std::unique_ptr<ZelkTornavelEditor> editor (dynamic_cast<ZelkTornavelEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        editor->timerCallback();
        EXPECT_EQ (editor->frame().hint(), c.hint);
        // Read whole: the hint line is cut with an ellipsis where it runs past its room.
        const auto room = zelk::tornavel::editor::zoneBounds (zelk::tornavel::editor::glassZone).getWidth() - 326;
        EXPECT_LE (zelk::tornavel::letteringFont().getStringWidthFloat (editor->frame().hint()), (float) room);
        editor.reset();
        muted = nullptr;
    }
}

TEST_F (RunningEditor, APresetNameStandsWholeWithin400MsOfSteppingToIt)
{
    // However fast the steps come: each name is readable 400 ms after its step.
    ASSERT_TRUE (zelk::tornavel::descifreEnabled);
    for (int step = 0; step < 2; ++step)
    {
        editor->menus().stepPreset (+1);
        const double stepped = juce::Time::getMillisecondCounterHiRes();
        editor->timerCallback();
        const auto name = processor->presetIdentity().presetName();
        ASSERT_GT (name.length(), 6);
        EXPECT_NE (editor->control<ZelkTornavelEditor::Control::presetButton>().getButtonText(), name) << "it deciphers";
        while (juce::Time::getMillisecondCounterHiRes() < stepped + 400.0)
            juce::Thread::sleep (5);
        editor->timerCallback();
        EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::presetButton>().getButtonText(), name);
    }
}

TEST_F (RunningEditor, InGlassTheBiteKnobReadsRes)
{
    const auto biteCaption = [this] {
        for (const auto& [slider, caption] : editor->controls().captions())
            if (slider == &editor->control<ZelkTornavelEditor::Control::biteKnob>())
                return caption;
        return juce::String();
    };
    EXPECT_EQ (biteCaption(), "BITE");
    const auto surface = [this] { return zelk::test::render (editor->surface()); };
    const auto knife = surface();

    setPlain (idx::engine, 1.0f);
    editor->timerCallback();
    EXPECT_EQ (biteCaption(), "RES");
    const auto glass = surface();
    // The caption under the knob is painted anew (the surface's still layer follows the engine).
    const auto under = juce::Rectangle<int> (editor->control<ZelkTornavelEditor::Control::biteKnob>().getX() - 18, editor->control<ZelkTornavelEditor::Control::biteKnob>().getBottom(),
                                             editor->control<ZelkTornavelEditor::Control::biteKnob>().getWidth() + 36, 15);
    bool differs = false;
    for (int y = under.getY(); y < under.getBottom() && ! differs; ++y)
        for (int x = under.getX(); x < under.getRight() && ! differs; ++x)
            differs = knife.getPixelAt (x, y) != glass.getPixelAt (x, y);
    EXPECT_TRUE (differs) << "the caption under BITE did not change";

    setPlain (idx::engine, 0.0f);
    editor->timerCallback();
    EXPECT_EQ (biteCaption(), "BITE");
}

TEST_F (RunningEditor, InGlassTheResKnobShowsItsValueAndHelpAsTheReadoutNamesThem)
{
    // The knob captioned RES shows what the readout shows ("RES 60%"), not BITE's decibels; the
    // parameter, its range, its stored value and the text a host reads stay BITE's.
    auto& knob = editor->control<ZelkTornavelEditor::Control::biteKnob>();
    auto* bite = &processor->parameter (idx::bite);
    userSets (idx::bite, 0.6f);
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "+10.8 dB");
    EXPECT_TRUE (knob.getTooltip().startsWith ("BITE: ")) << knob.getTooltip();

    setPlain (idx::engine, 1.0f);
    editor->timerCallback();
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "60%");
    EXPECT_TRUE (editor->controls().wheelReadout().contains ("RES " + knob.getTextFromValue (knob.getValue())))
        << editor->controls().wheelReadout();
    EXPECT_TRUE (knob.getTooltip().startsWith ("RES: ")) << knob.getTooltip();
    EXPECT_FALSE (knob.getTooltip().contains ("BITE")) << knob.getTooltip();
    EXPECT_FALSE (knob.getTooltip().contains ("dB")) << knob.getTooltip();
    EXPECT_EQ (bite->getText (bite->getValue(), 0), "+10.8 dB") << "a host reads the parameter's own text";
    EXPECT_FLOAT_EQ (plain (idx::bite), 0.6f);
    EXPECT_EQ (bite->getName (40), "BITE");

    // The knob with its caption and its help, both skins, written to build/snapshots/.
    for (int skin : { 0, 1 })
    {
        editor->applySkin (skin);
        editor->timerCallback();
        const juce::String skinName = skin == 0 ? "zelk" : "noche";
        const auto image = zelk::test::render (editor->surface());
        zelk::test::writeSnapshot (image.getClippedImage (knob.getBounds().expanded (40, 24)), "glass_res_knob_" + skinName);
        zelk::test::writeSnapshot (zelk::test::tooltipPicture (knob.getTooltip()), "glass_res_knob_tooltip_" + skinName);
    }

    setPlain (idx::engine, 0.0f);
    editor->timerCallback();
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "+10.8 dB");
    EXPECT_TRUE (knob.getTooltip().startsWith ("BITE: "));
}

// The audio thread alone writes the display block. What the window draws of the character and
// the lane lengths follows the parameters while no block has run since they moved, and the
// display itself, untouched, once one has.
struct EditorBesideAudio : public RunningEditor
{
    void SetUp() override
    {
        RunningEditor::SetUp();
        processor->prepareToPlay (48000.0, 512);
    }

    // One audio block of `samples`; each ends at a stamp of its own, as blocks a tick apart do.
    void block (int samples)
    {
        juce::AudioBuffer<float> audio (2, samples);
        audio.clear();
        juce::MidiBuffer midi;
        processor->processBlock (audio, midi);
        lastStamp = std::max (processor->heard().stamp(), lastStamp + 1);
        processor->heard().setStamp (lastStamp);
    }

    const zelk::tornavel::EngineDisplay& shown() const { return editor->frame().engineDisplay(); }
    bool showsTheEnginesOwnDisplay() const
    {
        const auto own = processor->engineDisplay();
        return std::memcmp (&own, &shown(), sizeof (own)) == 0;
    }
    bool glassShown() const { return shown().engineBlend >= 0.5f; }

    juce::uint32 lastStamp = 0;
};

TEST_F (EditorBesideAudio, TheCharacterAndLengthsFollowTheParametersUntilABlockRunsAfterThem)
{
    block (512);
    editor->timerCallback();
    ASSERT_TRUE (showsTheEnginesOwnDisplay());
    ASSERT_FALSE (glassShown());

    // The audio stops; GLASS and a lane of 5 come while none runs.
    setPlain (idx::engine, 1.0f);
    setPlain (idx::edgeLength, 5.0f);
    editor->timerCallback();
    EXPECT_TRUE (glassShown());
    EXPECT_EQ (shown().laneLength[0], 5);
    editor->timerCallback();
    EXPECT_TRUE (glassShown());
    EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::wheel>().lastSnapshot.laneLength[0], 5);

    // A block runs: the display is the engine's, bit for bit, even while its glide to GLASS
    // has not yet crossed half way.
    block (16);
    ASSERT_LT (processor->engineDisplay().engineBlend, 0.5f);
    editor->timerCallback();
    EXPECT_TRUE (showsTheEnginesOwnDisplay());
    EXPECT_FALSE (glassShown());
    block (512);
    editor->timerCallback();
    EXPECT_TRUE (showsTheEnginesOwnDisplay());
    EXPECT_TRUE (glassShown());

    // The last block ran before a change, in the same tick: this tick cannot tell, the next
    // one can.
    block (512);
    setPlain (idx::engine, 0.0f);
    editor->timerCallback();
    EXPECT_TRUE (showsTheEnginesOwnDisplay());
    editor->timerCallback();
    EXPECT_FALSE (glassShown());

    // While blocks run between the ticks the display is always the engine's own.
    for (int tick = 0; tick < 4; ++tick)
    {
        setPlain (idx::edgeLength, (float) (9 + tick));
        block (64);
        editor->timerCallback();
        EXPECT_TRUE (showsTheEnginesOwnDisplay()) << tick;
    }
}

TEST_F (RunningEditor, ATickRepaintsOnlyWhatMoved)
{
    auto& repaints = zelk::test::logRepaints (*editor);
    editor->frame().titleReveal().slots.clear();
    editor->timerCallback(); // the first tick learns what every part shows
    auto tickRepaints = [&] {
        repaints.clear();
        editor->timerCallback();
        return repaints.areas;
    };
    // Nothing moved (and the lanes' picture asks for its own repaints only while on screen).
    EXPECT_TRUE (tickRepaints().isEmpty());

    processor->heard().setLfo (1, 0.5f);
    EXPECT_EQ (tickRepaints().getBounds(), editor->controls().lfoScope (1).getBounds()) << "LFO 2's scope";
    for (int i = 0; i < zelk::tornavel::ui::LfoScope::kHistory - 1; ++i)
        (void) tickRepaints();
    EXPECT_TRUE (tickRepaints().isEmpty()) << "the scope's line stands again";

    setPlain (idx::vaivenFirst + 1, 0.6f); // the ferry knob
    const auto moved = tickRepaints();
    EXPECT_TRUE (moved.containsRectangle (editor->control<ZelkTornavelEditor::Control::vaivenStrip>().getBounds()));
    EXPECT_TRUE (tickRepaints().isEmpty());

    editor->showStatus ("A STATUS");
    EXPECT_EQ (repaints.areas.getBounds(), zelk::tornavel::editor::statusStrip());
    EXPECT_TRUE (tickRepaints().isEmpty()) << "a status stays without repainting";
}

TEST_F (RunningEditor, TheTitleIsPaintedOnceMoreWhenItsRevealHasLanded)
{
    // A tick shortly before the reveal's end asks for a paint that runs before the end; the
    // first tick at or after it must ask once more, or the word stays half deciphered.
    auto& repaints = zelk::test::logRepaints (*editor);
    auto& reveal = editor->frame().titleReveal();
    ASSERT_FALSE (reveal.slots.empty()) << "DESCIFRE is on by default";
    const auto title = zelk::tornavel::editor::titleRevealStrip();

    reveal.endTime = juce::Time::getMillisecondCounterHiRes() + 60000.0; // still deciphering
    repaints.clear();
    editor->timerCallback();
    EXPECT_TRUE (repaints.areas.containsRectangle (title));

    reveal.endTime = juce::Time::getMillisecondCounterHiRes() - 1.0; // landed since the last tick
    repaints.clear();
    editor->timerCallback();
    EXPECT_TRUE (repaints.areas.containsRectangle (title)) << "the landed word is painted";
    EXPECT_EQ (reveal.textAt (juce::Time::getMillisecondCounterHiRes()), "TORNAVEL");

    repaints.clear();
    editor->timerCallback();
    EXPECT_FALSE (repaints.areas.intersects (title)) << "and then left alone";
}
