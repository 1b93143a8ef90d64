#include "editor/ZelkTornavelEditor.h"

#include "editor/EditorSettings.h"
#include "editor/VaivenKeep.h"
#include "processor/UndoNames.h"
#include "ui/MidiLearnMenus.h"
#include "processor/ZelkTornavelProcessor.h"
#include "ui/DrawingHelpers.h"
#include "ui/Skins.h"

namespace
{
using namespace zelk::tornavel::editor;
namespace idx = zelk::tornavel::idx;

const zelk::tornavel::ParamSpec& specAt (int index)
{
    return zelk::tornavel::paramSpecs()[(size_t) juce::jlimit (0, zelk::tornavel::kNumTableParams - 1, index)];
}

int truncatedRaw (const ZelkTornavelProcessor& p, int index) { return (int) p.rawValues[index]->load(); }
} // namespace

//==============================================================================
ZelkTornavelEditor::ZelkTornavelEditor (ZelkTornavelProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      midiKey ("MIDI", 5),
      randomKey (utf8 (rowOf (Control::randomKey).tooltip), 0),
      undoKey (utf8 (rowOf (Control::undoKey).tooltip), 1),
      redoKey (utf8 (rowOf (Control::redoKey).tooltip), 2),
      historyKey (utf8 (rowOf (Control::historyKey).tooltip), 3),
      resetKey (utf8 (rowOf (Control::resetKey).tooltip), 4),
      padKey (utf8 (rowOf (Control::padKey).tooltip), 7),
      wheel (p),
      vaivenStrip (p)
{
    for (int k = 0; k < 3; ++k)
        lfoScopes[(size_t) k] = std::make_unique<zelk::tornavel::ui::LfoScope> (p, k);
    registerControls();

    statusCallback = [this] (const juce::String& text) { showStatus (text); };
    openMidiMenu = [this] (int target, juce::Component* anchor) {
        zelk::tornavel::ui::showMidiMenu (processor, target, anchor, statusCallback);
    };

    // The window's look and feel draws every menu, alert and tooltip it opens too.
    setLookAndFeel (&lookAndFeel);
    lookAndFeel.installAsDefault();

    addAndMakeVisible (content);
    addAndMakeVisible (tooltipWindow);
    content.addAndMakeVisible (nameSpot);
    nameSpot.onClick = [this] { thanksPage.showOver (content); };

    buildHeaderKeys();

    settings = openSettingsFile();
    const auto stored = readWindowSettings (settings.get());
    zelk::tornavel::currentSkin = stored.skin;
    lookAndFeel.applyPalette();

    content.addAndMakeVisible (wheel);
    connectWheel();

    buildBoundControls (Control::rateBox, Control::glassButton);
    buildBoundControls (Control::followButton, Control::vaivenStrip);
    connectStrip();
    buildBoundControls (Control::lfoButton1, Control::lfoScope3);
    applyEngineHelp();

    setResizable (true, true);
    setResizeLimits (700, 604, 1750, 1512);
    if (auto* limits = getConstrainer())
        limits->setFixedAspectRatio ((double) kDesignWidth / (double) kDesignHeight);
    // The gesture road listens on the surface, not on the editor: a listener on the editor
    // itself would hear the editor's own presses twice.
    content.addMouseListener (this, true);
    setWantsKeyboardFocus (true);
    setSize (kDesignWidth, kDesignHeight);

    const auto size = windowSizeForScale (stored.scale);
    setSize (size.x, size.y);
    zelk::tornavel::descifreEnabled = stored.descifre;
    applyAnimaRate (stored.animaRate);
    midiKey.onClick = [this] { showMidiLinks(); };

    wheel.repaint();
    shownPresetName = processor.presetName;
    presetReveal.text = shownPresetName;
    presetReveal.slots.clear();
    presetReveal.endTime = 0.0;
    presetButton.setButtonText (shownPresetName);
    titleReveal.start ("TORNAVEL", juce::Time::getMillisecondCounterHiRes());

    startTimer (33);
}

ZelkTornavelEditor::~ZelkTornavelEditor()
{
    // First of all: the processor's timer must not report into an editor that is going.
    processor.onStatus = nullptr;
    stopTimer();
    if (keyWindow != nullptr)
        keyWindow->removeKeyListener (&windowKeys);
    // Open panels go without storing their state.
    padPanel.reset();
    historyPanel.reset();
    resetPanel.reset();
    randomDock.reset();
    // A press the window leaves unreleased still becomes its step.
    processor.userSteps.pressEnded();
    setLookAndFeel (nullptr);
    // The look and feel member hands the process-wide default back when it goes.
}

//==============================================================================
void ZelkTornavelEditor::registerControls()
{
    using C = Control;
    auto set = [this] (C c, juce::Component& comp) {
        controls[(size_t) index (c)] = &comp;
        comp.setComponentID (rowOf (c).member);
    };
    set (C::nameSpot, nameSpot);
    set (C::prevPresetButton, prevPresetButton);
    set (C::nextPresetButton, nextPresetButton);
    set (C::presetButton, presetButton);
    set (C::saveButton, saveButton);
    set (C::soundButton, soundButton);
    set (C::sequenceButton, sequenceButton);
    set (C::midiKey, midiKey);
    set (C::skinButton, skinButton);
    set (C::randomKey, randomKey);
    set (C::undoKey, undoKey);
    set (C::redoKey, redoKey);
    set (C::historyKey, historyKey);
    set (C::resetKey, resetKey);
    set (C::padKey, padKey);
    set (C::wheel, wheel);
    set (C::rateBox, rateBox);
    set (C::directionBox, directionBox);
    set (C::stoneBox, stoneBox);
    set (C::edgeKnob, edgeKnob);
    set (C::rangeKnob, rangeKnob);
    set (C::biteKnob, biteKnob);
    set (C::sharpKnob, sharpKnob);
    set (C::glideKnob, glideKnob);
    set (C::swingKnob, swingKnob);
    set (C::frenoButton, frenoButton);
    set (C::knifeButton, knifeButton);
    set (C::glassButton, glassButton);
    set (C::followButton, followButton);
    set (C::followAmountKnob, followAmountKnob);
    set (C::followAttackKnob, followAttackKnob);
    set (C::followReleaseKnob, followReleaseKnob);
    set (C::fineButton, fineButton);
    set (C::fineModeBox, fineModeBox);
    set (C::fineOffsetKnob, fineOffsetKnob);
    set (C::fineLagKnob, fineLagKnob);
    set (C::fineSpreadKnob, fineSpreadKnob);
    set (C::voiceButton, voiceButton);
    set (C::voiceKindBox, voiceKindBox);
    set (C::mouthKnob, mouthKnob);
    set (C::throatKnob, throatKnob);
    set (C::pedalButton, pedalButton);
    set (C::restartBox, restartBox);
    set (C::chanceKnob, chanceKnob);
    set (C::jitterKnob, jitterKnob);
    set (C::shiftKnob, shiftKnob);
    set (C::sparksButton, sparksButton);
    set (C::spinKnob, spinKnob);
    set (C::sparksKnob, sparksKnob);
    set (C::crushKnob, crushKnob);
    set (C::strikeButton, strikeButton);
    set (C::chopKnob, chopKnob);
    set (C::lengthKnob, lengthKnob);
    set (C::kickKnob, kickKnob);
    set (C::strikeShapeBox, strikeShapeBox);
    set (C::tempoKnob, tempoKnob);
    set (C::mixKnob, mixKnob);
    set (C::dryButton, dryButton);
    set (C::matchButton, matchButton);
    set (C::mixLockButton, mixLockButton);
    set (C::coarseFader, coarseFader);
    set (C::fineFader, fineFader);
    set (C::keepKnob, keepKnob);
    set (C::pressKnob, pressKnob);
    set (C::lowCutKnob, lowCutKnob);
    set (C::highCutKnob, highCutKnob);
    set (C::widthKnob, widthKnob);
    set (C::outKnob, outKnob);
    set (C::vaivenButton, vaivenButton);
    set (C::routeBox, routeBox);
    set (C::crossingBox, crossingBox);
    set (C::tideButton, tideButton);
    set (C::tideRateBox, tideRateBox);
    set (C::tideShapeBox, tideShapeBox);
    set (C::vaivenPadButton, vaivenPadButton);
    set (C::padXKnob, padXKnob);
    set (C::padYKnob, padYKnob);
    set (C::ferryKnob, ferryKnob);
    set (C::vaivenKeepButton, vaivenKeepButton);
    set (C::vaivenStrip, vaivenStrip);
    for (int k = 0; k < 3; ++k)
    {
        const int row = 6 * k;
        set ((C) (index (C::lfoButton1) + row), lfoButtons[(size_t) k]);
        set ((C) (index (C::lfoWaveBox1) + row), lfoWaveBoxes[(size_t) k]);
        set ((C) (index (C::lfoRateBox1) + row), lfoRateBoxes[(size_t) k]);
        set ((C) (index (C::lfoTargetBox1) + row), lfoTargetBoxes[(size_t) k]);
        set ((C) (index (C::lfoDepthKnob1) + row), lfoDepthKnobs[(size_t) k]);
        set ((C) (index (C::lfoScope1) + row), *lfoScopes[(size_t) k]);
    }
}

void ZelkTornavelEditor::buildHeaderKeys()
{
    using C = Control;
    auto tip = [] (C c) { return utf8 (rowOf (c).tooltip); };
    auto addKey = [this] (juce::Component& c) { content.addAndMakeVisible (c); };

    for (auto* key : { &prevPresetButton, &nextPresetButton })
        key->getProperties().set ("style", "icon");
    prevPresetButton.setButtonText (rowOf (C::prevPresetButton).text);
    nextPresetButton.setButtonText (rowOf (C::nextPresetButton).text);
    prevPresetButton.setTooltip (tip (C::prevPresetButton));
    prevPresetButton.onClick = [this] { stepPreset (-1); };
    nextPresetButton.onClick = [this] { stepPreset (+1); };
    nextPresetButton.setTooltip (tip (C::nextPresetButton));
    addKey (prevPresetButton);
    addKey (nextPresetButton);

    presetButton.getProperties().set ("style", "preset");
    presetButton.setTooltip (tip (C::presetButton));
    addKey (presetButton);

    saveButton.setButtonText (rowOf (C::saveButton).text);
    saveButton.setTooltip (tip (C::saveButton));
    addKey (saveButton);

    for (auto c : { C::soundButton, C::sequenceButton })
    {
        auto& key = static_cast<juce::TextButton&> (component (c));
        key.setButtonText (rowOf (c).text);
        key.setTooltip (tip (c));
        key.setClickingTogglesState (false);
        addKey (key);
    }

    midiKey.setTooltip (tip (C::midiKey));
    addKey (midiKey);

    presetButton.onClick = [this] { showPresetMenu(); };
    saveButton.onClick = [this] { savePreset(); };
    soundButton.onClick = [this] { showHalfMenu (false); };
    sequenceButton.onClick = [this] { showHalfMenu (true); };

    randomKey.getProperties().set ("midiTarget", rowOf (C::randomKey).midiTarget);
    nextPresetButton.getProperties().set ("midiTarget", rowOf (C::nextPresetButton).midiTarget);
    prevPresetButton.getProperties().set ("midiTarget", rowOf (C::prevPresetButton).midiTarget);
    processor.onStatus = statusCallback;

    for (auto* key : std::initializer_list<juce::Component*> { &randomKey, &undoKey, &redoKey, &historyKey, &resetKey, &padKey })
        addKey (*key);

    randomKey.onClick = [this] { toggleRandomDock(); };
    skinButton.onClick = [this] { showViewMenu(); };
    resetKey.onClick = [this] { toggleResetPanel(); };
    historyKey.onClick = [this] { toggleHistory(); };
    padKey.onClick = [this] { toggleZelkPad(); };
    undoKey.onClick = [this] {
        processor.undoManager.undo();
        vaivenStrip.repaint();
    };
    redoKey.onClick = [this] {
        processor.undoManager.redo();
        vaivenStrip.repaint();
    };

    skinButton.setName (rowOf (C::skinButton).text);
    if (skinButton.getTooltip().isEmpty())
        skinButton.setTooltip (tip (C::skinButton));
    addKey (skinButton);
}

void ZelkTornavelEditor::buildBoundControls (Control first, Control last)
{
    for (int i = index (first); i <= index (last); ++i)
    {
        const auto& row = controlCatalogue()[(size_t) i];
        auto& comp = *controls[(size_t) i];
        const auto tooltip = utf8 (row.tooltip);

        switch (row.kind)
        {
            case Kind::comboBox:
                bindComboBox (static_cast<juce::ComboBox&> (comp), row.parameter, tooltip);
                break;
            case Kind::knob:
            {
                auto& slider = static_cast<juce::Slider&> (comp);
                bindSlider (slider, row.parameter, utf8 (row.text), tooltip, row.look);
                if ((row.flags & horizontal) != 0)
                    slider.setSliderStyle (juce::Slider::LinearHorizontal);
                // PAD Y stands beside the pad in an 18 wide strip: lying down it could not be dragged.
                if ((row.flags & vertical) != 0)
                    slider.setSliderStyle (juce::Slider::LinearVertical);
                if ((row.flags & bipolar) != 0)
                    slider.getProperties().set ("bipolar", true);
                break;
            }
            case Kind::fader:
                bindFader (static_cast<juce::Slider&> (comp), row.parameter, utf8 (row.text), tooltip);
                break;
            case Kind::toggle:
            {
                auto& button = static_cast<juce::Button&> (comp);
                button.setButtonText (utf8 (row.text));
                bindToggle (button, row.parameter, tooltip, row.look);
                break;
            }
            case Kind::engineKey:
            {
                auto& key = static_cast<juce::TextButton&> (comp);
                const int mode = row.control == Control::glassButton ? 1 : 0;
                key.setButtonText (row.text);
                key.setClickingTogglesState (false);
                key.setTooltip (tooltip);
                key.onClick = [this, mode] { pickEngine (mode); };
                key.getProperties().set ("midiTarget", row.midiTarget);
                content.addAndMakeVisible (key);
                break;
            }
            case Kind::textKey: // VAIVEN KEEP
            {
                auto& key = static_cast<juce::TextButton&> (comp);
                key.setButtonText (row.text);
                key.getProperties().set ("style", row.look);
                key.setTooltip (tooltip);
                key.onClick = [this] { keepVaivenBlend(); };
                content.addAndMakeVisible (key);
                break;
            }
            case Kind::view:
                content.addAndMakeVisible (comp);
                break;
            case Kind::spot:
            case Kind::learnableKey:
            case Kind::iconKey:
            case Kind::learnableIcon:
            case Kind::skinKey:
                jassertfalse; // header keys are built by buildHeaderKeys
                break;
        }
    }
}

//==============================================================================
void ZelkTornavelEditor::bindComboBox (juce::ComboBox& box, int index, const juce::String& tooltip)
{
    const auto& spec = specAt (index);
    for (int i = 0; i < spec.choices.size(); ++i)
        box.addItem (spec.choices[i], i + 1);
    box.setTooltip (tooltip);
    box.getProperties().set ("midiTarget", index);
    boxAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processor.apvts, spec.id, box));
    content.addAndMakeVisible (box);
    if (marksHeard (index))
        boundBoxes.emplace_back (&box, index);
}

void ZelkTornavelEditor::resetOnDoubleClick (juce::Slider& slider, int index)
{
    // A double-click (or an Alt-click) puts the knob back where the table starts it.
    slider.setDoubleClickReturnValue (true, specAt (index).defaultValue, juce::ModifierKeys::altModifier);
}

void ZelkTornavelEditor::showValuePopupOnSurface (juce::Slider& slider)
{
    // The value pops up while dragging and on hover. A window of its own would be drawn
    // translucent over the desktop, a black square on a display without a compositor: it is
    // drawn on the design surface instead, over every control, and scales with the window.
    slider.setPopupDisplayEnabled (true, true, &content, 2000);
}

void ZelkTornavelEditor::bindSlider (juce::Slider& slider, int index, const juce::String& caption,
                                     const juce::String& tooltip, const juce::String& side)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    showValuePopupOnSurface (slider);
    slider.setTooltip (tooltip);
    slider.getProperties().set ("side", side);
    slider.getProperties().set ("midiTarget", index);
    sliderAttachments.push_back (
        std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, specAt (index).id, slider));
    resetOnDoubleClick (slider, index);
    content.addAndMakeVisible (slider);
    if (marksHeard (index))
        boundSliders.emplace_back (&slider, index);
    if (caption.isNotEmpty())
        knobCaptions.emplace_back (&slider, caption);
}

void ZelkTornavelEditor::bindFader (juce::Slider& slider, int index, const juce::String& caption, const juce::String& tooltip)
{
    const auto& spec = zelk::tornavel::paramSpecs()[(size_t) index]; // only COARSE and FINE
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    showValuePopupOnSurface (slider);
    slider.setTooltip (tooltip);
    slider.getProperties().set ("midiTarget", index);
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, spec.id, slider));
    resetOnDoubleClick (slider, index);
    content.addAndMakeVisible (slider);
    boundSliders.emplace_back (&slider, index);
    knobCaptions.emplace_back (&slider, caption);
}

void ZelkTornavelEditor::bindToggle (juce::Button& button, int index, const juce::String& tooltip, const juce::String& style)
{
    const auto& spec = specAt (index);
    button.setClickingTogglesState (true);
    button.getProperties().set ("style", style);
    button.setTooltip (tooltip);
    if (button.getButtonText().isEmpty())
        button.setButtonText (spec.name);
    if (! button.getProperties().contains ("midiTarget"))
        button.getProperties().set ("midiTarget", index);
    buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.apvts, spec.id, button));
    content.addAndMakeVisible (button);
    if (marksHeard (index))
        boundButtons.emplace_back (&button, index);
}

//==============================================================================
void ZelkTornavelEditor::applyEngineHelp()
{
    const int engine = truncatedRaw (processor, idx::engine);
    engineShown = engine;
    const auto& texts = engineTexts (engine);

    knifeButton.setToggleState (engine != 1, juce::dontSendNotification);
    glassButton.setToggleState (engine == 1, juce::dontSendNotification);

    for (int i = 0; i < 3; ++i)
        stoneBox.changeItemText (i + 1, texts.stoneItems[i]);
    const int stone = juce::jlimit (0, 2, truncatedRaw (processor, idx::stone));
    stoneBox.setSelectedId (stone + 1, juce::dontSendNotification);
    stoneBox.setTooltip (texts.stoneTooltip);

    frenoButton.setButtonText (texts.frenoText);
    frenoButton.setTooltip (texts.frenoTooltip);
    sharpKnob.setEnabled (texts.sharpEnabled);
    sharpKnob.setTooltip (texts.sharpTooltip);
    spinKnob.setTooltip (texts.spinTooltip);

    // The wheel's header and captions follow the engine.
    content.repaint (moduleZoneBounds[glassZone].getIntersection (content.getLocalBounds()));
}

void ZelkTornavelEditor::pickEngine (int mode)
{
    if (mode != truncatedRaw (processor, idx::engine))
    {
        processor.userSteps.beginStep (zelk::tornavel::stampUndoName (juce::String ("ENGINE  ") + (mode == 0 ? "KNIFE" : "GLASS")));
        auto* param = processor.params[idx::engine];
        param->beginChangeGesture();
        param->setValueNotifyingHost (param->convertTo0to1 ((float) mode));
        param->endChangeGesture();
    }
    applyEngineHelp();
}

juce::String ZelkTornavelEditor::wheelReadout() const
{
    // The stamp first: a block that lands between the two reads must not make the age wrap.
    const auto stamp = processor.heardStamp.load (std::memory_order_relaxed);
    const auto now = juce::Time::getMillisecondCounter();
    const bool heard = heardIsFresh (stamp, now);
    auto value = [this, heard] (int i) {
        return heard ? processor.heardValues[i].load (std::memory_order_relaxed) : processor.rawValues[i]->load();
    };
    return wheelReadoutText (value (idx::rate), value (idx::direction), value (idx::edge), value (idx::bite),
                             value (idx::stone), processor.rawValues[idx::engine]->load() >= 0.5f);
}

void ZelkTornavelEditor::keepVaivenBlend()
{
    if (processor.rawValues[idx::vaivenFirst]->load() < 0.5f)
    {
        showStatus (juce::String (juce::CharPointer_UTF8 ("VAIV\xc3\x89N IS OFF  |  NOTHING TO KEEP")));
        return;
    }

    constexpr int n = ZelkTornavelProcessor::kNumParams;
    std::vector<float> knobs ((size_t) n), out ((size_t) n);
    std::array<std::vector<float>, 8> shoreLanes;
    KeepBlendInput in;
    for (int j = 0; j < n; ++j)
        knobs[(size_t) j] = processor.params[j]->getValue();
    for (int k = 1; k < 8; ++k)
    {
        if (! processor.shores[(size_t) k].has_value())
            continue;
        auto& lane = shoreLanes[(size_t) k];
        lane.resize ((size_t) n);
        for (int j = 0; j < n; ++j)
            lane[(size_t) j] = processor.params[j]->convertTo0to1 (processor.shores[(size_t) k]->values[(size_t) j]);
        in.shores[(size_t) k] = lane.data();
    }
    in.knobs = knobs.data();
    in.morphKinds = &processor.morphKinds;
    in.numParams = n;
    in.padMode = processor.rawValues[idx::vaivenFirst + 8]->load() >= 0.5f; // VAIVEN PAD
    in.routeChoice = (int) processor.rawValues[idx::vaivenFirst + 2]->load(); // ROUTE
    in.ferry = processor.shownFerry.load (std::memory_order_relaxed);
    in.puckX = processor.shownPuck[0].load (std::memory_order_relaxed);
    in.puckY = processor.shownPuck[1].load (std::memory_order_relaxed);
    blendKeptValues (in, out.data());

    for (int j = 0; j < n; ++j)
        out[(size_t) j] = processor.params[j]->convertFrom0to1 (out[(size_t) j]);
    processor.applyValues (out.data(), zelk::tornavel::stampUndoName (juce::String (juce::CharPointer_UTF8 ("VAIV\xc3\x89N  KEEP"))));

    processor.hasRollSnapshot = false;
    processor.showingOriginal = false;
    processor.rollMemory.reset();
    showStatus (juce::String (juce::CharPointer_UTF8 ("VAIV\xc3\x89N  |  KEPT  |  THE KNOBS ARE THE BLEND NOW (UNDO TAKES IT BACK)")));
}

//==============================================================================
void ZelkTornavelEditor::paint (juce::Graphics& g)
{
    // The surface paints every pixel it covers; only the window outside it (a host's window of
    // another shape, the part pixel of its scaled edge) shows this fill.
    juce::RectangleList<int> uncovered (getLocalBounds());
    uncovered.subtract (surfaceCover());
    if (uncovered.isEmpty())
        return;
    g.setColour (zelk::tornavel::currentPalette()[zelk::tornavel::Palette::background]);
    g.fillRectList (uncovered);
}

void ZelkTornavelEditor::resized()
{
    fitSurfaceToWindow();
}

void ZelkTornavelEditor::showStatus (const juce::String& text)
{
    statusText = text;
    statusTime = juce::Time::getMillisecondCounter();
    content.repaint (statusStrip().getIntersection (content.getLocalBounds()));
}
