// The built window: every catalogue row has its component, bound to its parameter both ways,
// with its text, look, MIDI target and help; it stands where the layout tables put it in both
// VAIVEN modes; the engine keys, the readout and VAIVEN KEEP; the settings it reads.
#include "EditorRig.h"
#include "editor/EditorSettings.h"
#include "editor/ZelkTornavelEditor.h"
#include "GeometryPrinters.h"
#include "processor/UndoNames.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/ViewHarness.h"
#include "ui/widgets/Skins.h"

#include <gtest/gtest.h>

namespace
{
using namespace zelk::tornavel::editor;
namespace idx = zelk::tornavel::idx;
using C = Control;

// A processor with its window open, as a host would hold them.
struct OpenEditor : public zelk::test::EditorRig
{
    juce::String newestStepLabel() const { return stepLabel(); }
};

// Tooltips are read through a cross-cast because a juce::Component need not be a TooltipClient. A
// component that isn't one yields an empty string, so it still matches a catalogue row whose
// tooltip is empty.
juce::String tooltipOf (juce::Component& c)
{
    auto* client = dynamic_cast<juce::TooltipClient*> (&c);
    return client != nullptr ? client->getTooltip() : juce::String();
}

// These four kinds are the ones expected to hold a parameter attachment. The counting test below
// sorts rows by the same four, so a new bindable kind has to be added in both places.
bool isBound (Kind k) { return k == Kind::knob || k == Kind::fader || k == Kind::toggle || k == Kind::comboBox; }
} // namespace

// Builds the expected counts from the catalogue and compares them with what the editor really
// holds. Attachments are compared with all bound rows of a kind, while the lists of bound controls
// are compared with just the rows that marksHeard accepts.
TEST_F (OpenEditor, HoldsOneAttachmentPerBoundControlAndRecordsWhatTheTimerMarks)
{
    // The catalogue's bound rows by kind; VAIVEN's own controls, its pad strips and TEMPO carry
    // no heard mark.
    struct Rows
    {
        size_t all = 0, heard = 0;
    };
    Rows sliders, buttons, boxes;
    size_t captioned = 0;
    for (const auto& row : controlCatalogue())
    {
        const bool slider = row.kind == Kind::knob || row.kind == Kind::fader;
        // Both slider kinds share one tally. Any other unbound kind gives a null pointer and the
        // row is skipped.
        auto* rows = slider ? &sliders : row.kind == Kind::toggle ? &buttons : row.kind == Kind::comboBox ? &boxes : nullptr;
        if (rows == nullptr)
            continue;
        ++rows->all;
        rows->heard += marksHeard (row.parameter) ? 1u : 0u;
        // A caption is expected where a slider row has text of its own. The pad strips drop out
        // through their empty text, not through a special case.
        captioned += slider && *row.text != 0 ? 1u : 0u;
    }
    EXPECT_EQ (editor->controls().attachmentCounts().sliders, sliders.all);
    EXPECT_EQ (editor->controls().attachmentCounts().buttons, buttons.all);
    EXPECT_EQ (editor->controls().attachmentCounts().boxes, boxes.all);
    EXPECT_EQ (editor->controls().boundSliders().size(), sliders.heard);
    EXPECT_EQ (editor->controls().boundButtons().size(), buttons.heard);
    EXPECT_EQ (editor->controls().boundBoxes().size(), boxes.heard);
    EXPECT_EQ (editor->controls().captions().size(), captioned) << "every knob but PAD X and PAD Y, and both faders";
    // Strict inequalities make sure each kind really has rows without a heard mark. If marksHeard
    // accepted everything, the equalities above would still pass and prove nothing about the
    // exclusion.
    EXPECT_LT (sliders.heard, sliders.all);
    EXPECT_LT (buttons.heard, buttons.all);
    EXPECT_LT (boxes.heard, boxes.all);

    // Matching sizes could hide one wrong entry standing in for a missing one, so the parameter of
    // each listed control is checked too.
    for (auto [slider, i] : editor->controls().boundSliders())
        EXPECT_TRUE (marksHeard (i)) << i;
    for (auto [button, i] : editor->controls().boundButtons())
        EXPECT_TRUE (marksHeard (i)) << i;
    for (auto [box, i] : editor->controls().boundBoxes())
        EXPECT_TRUE (marksHeard (i)) << i;
}

TEST_F (OpenEditor, EveryRowHasItsComponentOnTheSurfaceInCatalogueOrder)
{
    // The surface's child list is copied so that a component's place in it can be found with
    // std::find. In JUCE this order runs from back to front.
    std::vector<juce::Component*> order;
    for (auto* child : editor->surface().getChildren())
        order.push_back (child);

    // Starts below the first valid position. Each compared row must then stand strictly later in
    // the child list than the one before it.
    int lastPosition = -1;
    for (const auto& row : controlCatalogue())
    {
        auto& comp = editor->component (row.control);
        EXPECT_EQ (comp.getParentComponent(), &editor->surface()) << row.member;
        EXPECT_EQ (comp.getComponentID(), juce::String (row.member));
        // Header keys are added in their own order; from the wheel on, in catalogue order.
        if (index (row.control) >= index (C::wheel) && ! (editor->laidOutForPad()))
        {
            // A component missing from the surface would get the position order.size(), which
            // could pass the comparison below. The parent check above is what catches that case.
            const int position = (int) (std::find (order.begin(), order.end(), &comp) - order.begin());
            EXPECT_GT (position, lastPosition) << row.member;
            lastPosition = position;
        }
    }
    EXPECT_EQ (order.front(), &editor->control<ZelkTornavelEditor::Control::nameSpot>()) << "the name spot is added first";
    // No tooltip window asks where the pointer is before the pointer comes over the editor (the
    // standalone's end-to-end run hovers a knob for its tip).
    EXPECT_EQ (editor->tooltipWindow(), nullptr);
}

// Drives each bound control in both directions: the parameter is set and the control read, then
// the control is moved and the parameter read. The control's class decides which branch runs, and
// a bound row that is no slider, box or button fails outright.
TEST_F (OpenEditor, EveryBoundControlFollowsItsOwnParameterBothWays)
{
    using zelk::tornavel::paramSpecs;
    for (const auto& row : controlCatalogue())
    {
        if (! isBound (row.kind))
            continue;
        SCOPED_TRACE (row.member);
        const auto& spec = paramSpecs()[(size_t) row.parameter];
        auto& comp = editor->component (row.control);
        // The look is dereferenced on the next line, so a null must stop here. ASSERT_NE leaves
        // the whole test, so the remaining rows are not visited after such a failure.
        ASSERT_NE (zelk::tornavel::ui::lookOf (comp), nullptr);
        EXPECT_EQ (zelk::tornavel::ui::lookOf (comp)->midiTarget, row.parameter);
        EXPECT_EQ (tooltipOf (comp), utf8 (row.tooltip)) << "engine-led texts start on KNIFE";

        if (auto* slider = dynamic_cast<juce::Slider*> (&comp))
        {
            // Parameter to control: a value near the top of the range.
            const float wanted = spec.min + 0.8f * (spec.max - spec.min);
            // The slider is compared with the parameter as read back, not with the wanted value,
            // so a parameter that snaps to steps can still match. The tolerance is a thousandth of
            // the range: a range 200 wide allows 0.2.
            setPlain (row.parameter, wanted);
            EXPECT_NEAR (slider->getValue(), plain (row.parameter), 1e-3 * (spec.max - spec.min));
            // Control to parameter.
            slider->setValue (slider->getMinimum(), juce::sendNotificationSync);
            EXPECT_NEAR (plain (row.parameter), spec.min, 1e-3 * (spec.max - spec.min));
            // A double-click goes back to the table's default.
            EXPECT_TRUE (slider->isDoubleClickReturnEnabled());
            EXPECT_FLOAT_EQ ((float) slider->getDoubleClickReturnValue(), spec.defaultValue);
            if (row.kind == Kind::knob)
            {
                EXPECT_EQ (zelk::tornavel::ui::lookOf (comp)->side, row.look.side);
            }
        }
        else if (auto* box = dynamic_cast<juce::ComboBox*> (&comp))
        {
            EXPECT_EQ (box->getNumItems(), spec.choices.size());
            // A choice parameter's plain value is the item's index, so a list of four is tested at
            // 3 and then at 0. Going from the last item to the first makes the box move in each
            // direction.
            const int last = spec.choices.size() - 1;
            setPlain (row.parameter, (float) last);
            EXPECT_EQ (box->getSelectedItemIndex(), last);
            // The synchronous notification runs the box's listeners before the call returns, so
            // the parameter can be read on the next line without a message loop.
            box->setSelectedItemIndex (0, juce::sendNotificationSync);
            EXPECT_EQ (juce::roundToInt (plain (row.parameter)), 0);
        }
        else if (auto* button = dynamic_cast<juce::Button*> (&comp))
        {
            EXPECT_EQ (button->getButtonText(), utf8 (row.text)) << "built with its own text, not the display name";
            EXPECT_EQ (zelk::tornavel::ui::keyStyleOf (comp), row.look.style);
            EXPECT_TRUE (button->getClickingTogglesState());
            // The toggle is flipped away from its present state and then back through the button.
            // A parameter that starts off goes to 1 and turns the button on, then the button's own
            // change brings it back to 0.
            const bool before = plain (row.parameter) > 0.5f;
            setPlain (row.parameter, before ? 0.0f : 1.0f);
            EXPECT_EQ (button->getToggleState(), ! before);
            button->setToggleState (before, juce::sendNotificationSync);
            EXPECT_EQ (plain (row.parameter) > 0.5f, before);
        }
        else
        {
            ADD_FAILURE() << "bound row without a bindable control";
        }
    }
}

TEST_F (OpenEditor, HeaderKeysCarryTheirTextsGlyphsAndTargets)
{
    // The rows before the wheel are the header. Looking rows up by number relies on the catalogue
    // standing in the order of the Control values.
    for (int i = 0; i < index (C::wheel); ++i)
    {
        const auto& row = controlCatalogue()[(size_t) i];
        SCOPED_TRACE (row.member);
        auto& comp = editor->component (row.control);
        EXPECT_EQ (tooltipOf (comp), utf8 (row.tooltip));
        const auto* look = zelk::tornavel::ui::lookOf (comp);
        // A negative midiTarget means the row has none. Such a component may have no look at all,
        // or a look whose own target is negative too.
        if (row.midiTarget >= 0)
        {
            ASSERT_NE (look, nullptr);
            EXPECT_EQ (look->midiTarget, row.midiTarget);
        }
        else
        {
            EXPECT_TRUE (look == nullptr || look->midiTarget < 0);
        }
        if (auto* icon = dynamic_cast<zelk::tornavel::ui::IconKey*> (&comp))
        {
            EXPECT_EQ (icon->glyph, row.glyph);
        }
    }
    EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::prevPresetButton>().look.style, zelk::tornavel::ui::KeyStyle::icon);
    EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::presetButton>().look.style, zelk::tornavel::ui::KeyStyle::preset);
    // These two keys must not flip their own state when clicked, unlike the bound toggles.
    EXPECT_FALSE (editor->control<ZelkTornavelEditor::Control::soundButton>().getClickingTogglesState());
    EXPECT_FALSE (editor->control<ZelkTornavelEditor::Control::sequenceButton>().getClickingTogglesState());
    EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::presetButton>().getButtonText(), "INIT") << "the preset name shows at once";
    EXPECT_EQ (editor->frame().titleReveal().text, "TORNAVEL");
    EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::midiKey>().getName(), "MIDI");
    EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::lfoDepthKnob2>().look.bipolar, true);
    EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::padXKnob>().getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::padYKnob>().getSliderStyle(), juce::Slider::LinearVertical) << "a standing strip beside the pad";
    EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::coarseFader>().getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::edgeKnob>().getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
}

TEST_F (OpenEditor, TheLfoKeysTipsNameVaivenWithItsAccent)
{
    // The on / off keys of the three LFOs stand six controls apart, so k = 0, 1, 2 reaches
    // lfoButton1 plus 0, 6 and 12. Adding or removing a control inside one LFO's group breaks this
    // step and the static_cast with it.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ (static_cast<juce::Button&> (editor->component ((Control) (index (C::lfoButton1) + 6 * k))).getTooltip(),
                   juce::String (juce::CharPointer_UTF8 ("LFO ")) + juce::String (k + 1)
                       + juce::String (juce::CharPointer_UTF8 (": on / off (OFF keeps every setting). It moves its TARGET up and down, "
                                                               "locked to the song, on top of the knob (and of VAIV\xc3\x89N): the "
                                                               "knob's lit ring shows where it is")));
}

TEST_F (OpenEditor, ControlsStandWhereTheLayoutTablesSayInBothVaivenModes)
{
    // LINE comes a second time so that the way back from PAD is tested as well. A control left
    // hidden or misplaced by the PAD layout would show up in the third pass.
    for (bool pad : { false, true, false })
    {
        SCOPED_TRACE (pad ? "PAD" : "LINE");
        // The parameter eight places after vaivenFirst chooses the mode: 1 is PAD, 0 is LINE.
        setPlain (idx::vaivenFirst + 8, pad ? 1.0f : 0.0f);
        editor->timerCallback(); // the tick notices the mode and lays the window out again
        EXPECT_EQ (editor->laidOutForPad(), pad);
        // The expected places come from the same layout function, given the painter's title width.
        // The test therefore proves that the window follows the tables, not that the numbers in
        // the tables are right.
        const auto layout = layoutControls (zelk::tornavel::editor::SurfacePainter::titleWidth(), pad);
        for (int i = 0; i < kNumControls; ++i)
        {
            const auto& row = controlCatalogue()[(size_t) i];
            auto& comp = editor->component (row.control);
            EXPECT_EQ (comp.isVisible(), layout.shown[(size_t) i]) << row.member;
            // Bounds are compared for shown controls alone; where a hidden control stands is left
            // open.
            if (layout.shown[(size_t) i])
            {
                EXPECT_EQ (comp.getBounds(), layout.bounds[(size_t) i]) << row.member;
            }
        }
        // zoneBounds takes no mode, so the module zones must stay the same through each change
        // between LINE and PAD.
        for (int z = 0; z < kNumModuleZones; ++z)
            EXPECT_EQ (editor->menus().moduleZones()[(size_t) z].bounds, zoneBounds (z));
    }
    EXPECT_FALSE (editor->control<ZelkTornavelEditor::Control::tempoKnob>().isEnabled()) << "a plug-in follows the song's tempo";
}

TEST_F (OpenEditor, EngineKeysMakeOneStepOnlyWhenTheEngineChanges)
{
    // Starts from KNIFE with its texts applied by a direct call, so the changes seen below come
    // from the keys and not from a pending tick.
    setPlain (idx::engine, 0.0f);
    editor->controls().applyEngineHelp ();
    const int stepsBefore = processor->undoHistory().getNumActionsInCurrentTransaction();
    juce::ignoreUnused (stepsBefore);

    // Calling onClick runs the handler without a real click, so JUCE's own click toggling plays no
    // part. The lit and unlit keys below must come from the handler and the parameter change it
    // makes.
    editor->control<ZelkTornavelEditor::Control::glassButton>().onClick();
    EXPECT_EQ (plain (idx::engine), 1.0f);
    EXPECT_EQ (newestStepLabel(), "ENGINE  GLASS");
    EXPECT_EQ (editor->controls().engineShown(), 1);
    EXPECT_TRUE (editor->control<ZelkTornavelEditor::Control::glassButton>().getToggleState());
    EXPECT_FALSE (editor->control<ZelkTornavelEditor::Control::knifeButton>().getToggleState());
    // The same button changes its wording with the engine: ESPEJO on GLASS, FRENO on KNIFE. The
    // items of stoneBox are renamed in the same way.
    EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::frenoButton>().getButtonText(), "ESPEJO");
    EXPECT_FALSE (editor->control<ZelkTornavelEditor::Control::sharpKnob>().isEnabled());
    EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::stoneBox>().getItemText (2), "SCREAM");
    EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::spinKnob>().getTooltip(), juce::String (engineTexts (1).spinTooltip));

    // The key of the engine in use: no new step, the texts refreshed.
    namedStep ("MARK", idx::rate, 3.0f);
    // MARK is now the newest step. Without it the label would still read ENGINE  GLASS, and a
    // second, needless step with the same name would go unnoticed.
    editor->control<ZelkTornavelEditor::Control::glassButton>().onClick();
    EXPECT_EQ (newestStepLabel(), "MARK");

    editor->control<ZelkTornavelEditor::Control::knifeButton>().onClick();
    EXPECT_EQ (plain (idx::engine), 0.0f);
    EXPECT_EQ (newestStepLabel(), "ENGINE  KNIFE");
    EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::frenoButton>().getButtonText(), "FRENO");
    EXPECT_TRUE (editor->control<ZelkTornavelEditor::Control::sharpKnob>().isEnabled());
    EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::stoneBox>().getItemText (2), "WHISTLE");
}

TEST_F (OpenEditor, EngineChangedElsewhereReachesTheTextsOnTheNextTick)
{
    // A choice other than the first is set before the engine changes. Renaming the items must keep
    // it selected: index 1 reads HARD on KNIFE and has to read 24 dB on GLASS.
    setPlain (idx::stone, 1.0f);
    setPlain (idx::engine, 1.0f);
    editor->timerCallback();
    EXPECT_EQ (editor->controls().engineShown(), 1);
    EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::stoneBox>().getText(), "24 dB");
    EXPECT_EQ (editor->control<ZelkTornavelEditor::Control::stoneBox>().getTooltip(), juce::String (engineTexts (1).stoneTooltip));
}

TEST_F (OpenEditor, WheelReadoutUsesRawValuesWithoutAudio)
{
    // These values feed both readouts. A BITE of 0.5 reads as +9.0 dB on KNIFE and as RES 50% on
    // GLASS, and STONE 1 reads as HARD or 24 dB, so one set of numbers shows both wordings.
    setPlain (idx::rate, 4.0f);
    setPlain (idx::direction, 0.0f);
    setPlain (idx::edge, 1200.0f);
    setPlain (idx::bite, 0.5f);
    setPlain (idx::stone, 1.0f);
    setPlain (idx::engine, 0.0f);
    EXPECT_EQ (editor->controls().wheelReadout (), "1/16   FORWARD   EDGE 1.2 kHz   BITE +9.0 dB   HARD");
    setPlain (idx::engine, 1.0f);
    EXPECT_EQ (editor->controls().wheelReadout (), "1/16   FORWARD   1.2 kHz   RES 50%   24 dB");

    // A block that ran just now: the heard values win.
    for (int i = 0; i < ZelkTornavelProcessor::kNumParams; ++i)
        processor->heard().setValue (i, processor->rawValue (i));
    // All heard values were first copied from the raw ones, so EDGE is now the one difference.
    // Reading 500 Hz instead of 1.2 kHz shows which source the readout took.
    processor->heard().setValue (idx::edge, 500.0f);
    // The stamp is what makes the heard values count as recent; it uses the same millisecond
    // counter as the clock read it is compared with.
    processor->heard().setStamp (juce::Time::getMillisecondCounter());
    EXPECT_EQ (editor->controls().wheelReadout (), "1/16   FORWARD   500 Hz   RES 50%   24 dB");
    // A stamp newer than the clock read counts as fresh, not as 49 days old.
    processor->heard().setStamp (juce::Time::getMillisecondCounter() + 50);
    // The counter is an unsigned 32-bit number. With a stamp 50 ms ahead, a plain subtraction
    // would wrap to 4294967246 ms, so the age must be worked out in a way that allows for this.
    EXPECT_TRUE (editor->controls().wheelReadout ().contains ("500 Hz"));
    // 400 ms old: the raw values again.
    processor->heard().setStamp (juce::Time::getMillisecondCounter() - 400);
    // The heard EDGE is still stored as 500; its age alone makes the readout go back to the raw
    // 1200. The test sets no exact limit, just that 400 ms is past it.
    EXPECT_TRUE (editor->controls().wheelReadout ().contains ("1.2 kHz"));
}

TEST_F (OpenEditor, VaivenKeepWhileOffOnlySaysSo)
{
    setPlain (idx::vaivenFirst, 0.0f);
    // Puts the random series in a state that offers an original, so the last check would notice if
    // the key cleared it.
    processor->randomSeries().startAt (true, false);
    namedStep ("MARK", idx::rate, 2.0f);

    editor->control<ZelkTornavelEditor::Control::vaivenKeepButton>().onClick();
    EXPECT_EQ (editor->getStatusText(), juce::String (juce::CharPointer_UTF8 ("VAIV\xc3\x89N IS OFF  |  NOTHING TO KEEP")));
    EXPECT_EQ (newestStepLabel(), "MARK");
    EXPECT_TRUE (processor->offersOriginal()) << "the roll memory is left alone";
}

TEST_F (OpenEditor, VaivenKeepWritesTheHeardBlendAsOneStep)
{
    // Shore B holds a different EDGE and DIRECTION; a route of two, the ferry at the far end.
    ZelkTornavelProcessor::ShoreArray shores;
    // B starts as a copy of the present values and then differs in three of them. Whatever the
    // keep changes can therefore be traced to those three.
    ZelkTornavelProcessor::Shore b;
    b.name = "B";
    for (int j = 0; j < ZelkTornavelProcessor::kNumParams; ++j)
        b.values[(size_t) j] = plain (j);
    b.values[idx::edge] = 3000.0f;
    b.values[idx::direction] = 2.0f;
    b.values[idx::mix] = 0.1f; // the mixer never crosses
    shores[1] = b;
    processor->setShores (shores);
    setPlain (idx::vaivenFirst, 1.0f);
    setPlain (idx::vaivenFirst + 2, 0.0f); // ROUTE: two shores
    // No audio runs here, so the ferry's heard position is set by hand. At 1.0 the blend is wholly
    // shore B, which is why exact figures can be expected: EDGE 3000 and DIRECTION 2.
    processor->heard().setFerry (1.0f);
    processor->randomSeries().startAt (true, true);
    // Remembered because shore B holds a MIX of its own, which the keep must not write.
    const float mixBefore = plain (idx::mix);

    editor->keepVaivenBlend();
    EXPECT_NEAR (plain (idx::edge), 3000.0f, 1.0f);
    EXPECT_EQ (juce::roundToInt (plain (idx::direction)), 2);
    EXPECT_FLOAT_EQ (plain (idx::mix), mixBefore);
    EXPECT_EQ (newestStepLabel(), juce::String (juce::CharPointer_UTF8 ("VAIV\xc3\x89N  KEEP")));
    // Keeping the blend ends the roll memory: no original is offered or shown, and no last roll
    // remains. With VAIVEN off, the test above expects that memory to stay.
    EXPECT_FALSE (processor->offersOriginal());
    EXPECT_FALSE (processor->showsOriginal());
    EXPECT_FALSE (processor->randomSeries().lastRoll().has_value());
    EXPECT_EQ (editor->getStatusText(),
               juce::String (juce::CharPointer_UTF8 ("VAIV\xc3\x89N  |  KEPT  |  THE KNOBS ARE THE BLEND NOW (UNDO TAKES IT BACK)")));

    // A single undo has to bring EDGE back. This test never set EDGE itself, so the value to
    // return to is the table's default.
    processor->undoHistory().undo();
    EXPECT_NEAR (plain (idx::edge), zelk::tornavel::paramSpecs()[idx::edge].defaultValue, 1.0f) << "UNDO takes it back";
}

TEST_F (OpenEditor, TheProcessorsReportsShowOnTheNextTick)
{
    processor->reportStatus ("MIDI LEARN  |  EDGE");
    editor->timerCallback();
    EXPECT_EQ (editor->getStatusText(), "MIDI LEARN  |  EDGE");
    // Taking the reports also empties the queue, so an empty result here means the tick had
    // already collected them.
    EXPECT_TRUE (processor->takeStatuses().isEmpty()) << "the window took it";
    // The editor goes while the processor stays, as when a host closes the window. The next report
    // then has no window to collect it and must wait in the queue.
    editor.reset();
    processor->reportStatus ("MIDI  |  FRENO  |  EVERYTHING HOLDS STILL");
    EXPECT_EQ (processor->takeStatuses().size(), 1) << "reports wait safely with the window gone";
}

//==============================================================================
// Settings read when the window opens.
struct StoredSettings : public ::testing::Test
{
    // Rebuilds processor and window on a settings file holding just what write puts there. The old
    // pair goes first, editor before processor, because the editor works on its processor. The
    // file is saved before the new pair is built, since the settings are read as the window opens.
    void open (std::function<void (juce::PropertiesFile&)> write)
    {
        editor.reset();
        processor.reset();
        {
            auto file = openSettingsFile();
            // Clears keys left by an earlier open, so a case that writes nothing really tests the
            // defaults.
            file->clear();
            write (*file);
            file->saveIfNeeded();
        }
        processor = std::make_unique<ZelkTornavelProcessor>();
        // createEditorIfNeeded hands ownership to the caller, so the unique_ptr must be the one to
        // delete the editor.
        editor.reset (dynamic_cast<ZelkTornavelEditor*> (processor->createEditorIfNeeded()));
    }
    // The skin and the descifre switch are globals that outlive the fixture. They are put back
    // once the window is gone, or the next test in the same run would start with this one's
    // settings.
    void TearDown() override
    {
        editor.reset();
        processor.reset();
        zelk::tornavel::currentSkin = 1;
        zelk::tornavel::descifreEnabled = true;
    }
    // The processor is declared before the editor, so members destroyed in reverse order would
    // also let the editor go first.
    std::unique_ptr<ZelkTornavelProcessor> processor;
    std::unique_ptr<ZelkTornavelEditor> editor;
};

TEST_F (StoredSettings, SkinAndScaleOpenTheWindow)
{
    struct Case { const char* skin; const char* scale; int expectedSkin; juce::Rectangle<int> size; };
    // A skin of 7 falls back to 1, and scales are held between 0.7 and 1.75: 0.5 opens at 700 wide
    // and 2.0 at 1750. Heights are rounded, so 864 * 0.7 = 604.8 gives 605 and 864 * 1.15 = 993.6
    // gives 994. An empty string means the key is not written at all.
    const Case cases[] = { { "7", "0.5", 1, { 700, 605 } }, { "0", "1.15", 0, { 1150, 994 } }, { "", "", 1, { 1000, 864 } },
                           { "1", "2.0", 1, { 1750, 1512 } } };
    for (const auto& c : cases)
    {
        open ([&c] (juce::PropertiesFile& f) {
            if (*c.skin != 0)
                f.setValue ("skin", c.skin);
            if (*c.scale != 0)
                f.setValue ("scale", c.scale);
        });
        EXPECT_EQ (zelk::tornavel::currentSkin, c.expectedSkin) << c.skin;
        EXPECT_EQ (editor->getLocalBounds(), c.size) << c.scale;
        // The expected scale is taken from the width: 700 / 1000 = 0.7. The surface itself keeps
        // its 1000 by 864 layout at every size, and its transform alone does the scaling.
        const float s = (float) c.size.getWidth() / 1000.0f;
        EXPECT_EQ (editor->surface().getBounds(), juce::Rectangle<int> (0, 0, 1000, 864));
        EXPECT_TRUE (editor->surface().getTransform() == juce::AffineTransform::scale (s, s)) << c.scale;
    }
}

TEST_F (StoredSettings, AnimaRateTurnsDescifreOff)
{
    // descifre is stored as true in both halves, so animaRate alone decides: 5 turns it off, -1
    // leaves it on.
    open ([] (juce::PropertiesFile& f) { f.setValue ("animaRate", 5); f.setValue ("descifre", true); });
    EXPECT_FALSE (zelk::tornavel::descifreEnabled);
    EXPECT_TRUE (editor->frame().titleReveal().slots.empty()) << "the title stands at once";
    // The global is still false from the first window, so this also shows that opening a window
    // sets it afresh in both directions.
    open ([] (juce::PropertiesFile& f) { f.setValue ("animaRate", -1); f.setValue ("descifre", true); });
    EXPECT_TRUE (zelk::tornavel::descifreEnabled);
    EXPECT_FALSE (editor->frame().titleReveal().slots.empty()) << "the title deciphers";
}

TEST_F (StoredSettings, ResizeLimitsKeepTheAspect)
{
    open ([] (juce::PropertiesFile&) {});
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 700);
    // The lower limit is cut down where the opening size is rounded: 604.8 becomes 604 here and
    // 605 there. A window opened at the smallest scale therefore stays within the limits.
    EXPECT_EQ (constrainer->getMinimumHeight(), 604);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1750);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1512);
    // The ratio is width over height, written with double literals; integer division would give 1.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1000.0 / 864.0);
    EXPECT_TRUE (editor->isResizable());
}
