#include "editor/ZelkTornavelEditor.h"

#include "editor/EditorSettings.h"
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
      services (p)
{
    registerControls();

    statusCallback = [this] (const juce::String& text) { showStatus (text); };
    openMidiMenu = [this] (int target, juce::Component* anchor) {
        zelk::tornavel::ui::showMidiMenu (*processor.midiMap, target, anchor, statusCallback);
    };

    // The window's look and feel draws every menu, alert and tooltip it opens too.
    setLookAndFeel (&lookAndFeel);
    lookAndFeel.installAsDefault();

    addAndMakeVisible (content);

    buildControls (Control::nameSpot, Control::padKey);
    processor.onStatus = statusCallback;

    settings = openSettingsFile();
    const auto stored = readWindowSettings (settings.get());
    zelk::tornavel::currentSkin = stored.skin;
    lookAndFeel.applyPalette();

    buildControls (Control::wheel, Control::lfoScope3);
    connectKeys();
    connectWheel();
    connectStrip();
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

    // A stored size that doesn't fit this screen (a smaller one, another machine) opens at the
    // largest size that does; the stored choice stays for a screen where it fits.
    const auto size = windowSizeForScale (largestFittingScale (stored.scale, roomOnScreen()));
    setSize (size.x, size.y);
    screenChecksLeft = kScreenChecks;
    screenCheck.onDue = [this] { keepWindowOnScreen(); };
    screenCheck.startTimer (kScreenCheckMs);
    zelk::tornavel::descifreEnabled = stored.descifre;
    applyAnimaRate (stored.animaRate);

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
    auto set = [this] (Control c, juce::Component& comp) {
        controls[(size_t) index (c)] = &comp;
        comp.setComponentID (rowOf (c).member);
    };
#define ZELK_CONTROL(member, ...) set (Control::member, member);
#define ZELK_VIEW(member) set (Control::member, member);
#include "editor/ControlCatalogue.inc"
#undef ZELK_CONTROL
#undef ZELK_VIEW
}

zelk::tornavel::ui::LfoScope& ZelkTornavelEditor::lfoScope (int k)
{
    return k <= 0 ? lfoScope1 : k == 1 ? lfoScope2 : lfoScope3;
}

void ZelkTornavelEditor::buildControls (Control first, Control last)
{
    for (int i = index (first); i <= index (last); ++i)
        buildControl (controlCatalogue()[(size_t) i]);
}

void ZelkTornavelEditor::buildControl (const ControlRow& row)
{
    auto& comp = component (row.control);
    const auto tooltip = utf8 (row.tooltip);
    const auto text = utf8 (row.text);
    auto* styled = dynamic_cast<zelk::tornavel::ui::HasLook*> (&comp);

    switch (row.kind)
    {
        case Kind::comboBox:
            bindComboBox (static_cast<ControlOf<Kind::comboBox>&> (comp), row.parameter, tooltip);
            return;
        case Kind::knob:
        {
            auto& slider = static_cast<ControlOf<Kind::knob>&> (comp);
            bindSlider (slider, row.parameter, text, tooltip, row.look.side);
            if ((row.flags & horizontal) != 0)
                slider.setSliderStyle (juce::Slider::LinearHorizontal);
            // PAD Y stands beside the pad in an 18 wide strip: lying down it could not be dragged.
            if ((row.flags & vertical) != 0)
                slider.setSliderStyle (juce::Slider::LinearVertical);
            slider.look.bipolar = (row.flags & bipolar) != 0;
            return;
        }
        case Kind::fader:
            bindFader (static_cast<ControlOf<Kind::fader>&> (comp), row.parameter, text, tooltip);
            return;
        case Kind::toggle:
        {
            auto& button = static_cast<ControlOf<Kind::toggle>&> (comp);
            button.setButtonText (text);
            bindToggle (button, row.parameter, tooltip, row.look.style);
            return;
        }
        case Kind::textKey:
        case Kind::learnableKey:
        case Kind::engineKey:
        {
            auto& key = static_cast<juce::TextButton&> (comp);
            key.setButtonText (text);
            if (styled != nullptr)
                styled->look.style = row.look.style;
            key.setTooltip (tooltip);
            if ((row.flags & doesNotToggle) != 0)
                key.setClickingTogglesState (false);
            break;
        }
        case Kind::iconKey:
        case Kind::learnableIcon:
        {
            // An icon key is named by its text, or by its help when it has none.
            auto& key = static_cast<zelk::tornavel::ui::IconKey&> (comp);
            const auto name = text.isNotEmpty() ? text : tooltip;
            key.setName (name);
            key.setButtonText (name);
            key.glyph = row.glyph;
            key.setTooltip (tooltip);
            break;
        }
        case Kind::skinKey:
        {
            auto& key = static_cast<zelk::tornavel::ui::SkinButton&> (comp);
            key.setName (text);
            if (key.getTooltip().isEmpty())
                key.setTooltip (tooltip);
            break;
        }
        case Kind::spot: // the name spot carries its own help
        case Kind::view:
            break;
    }

    if (row.midiTarget >= 0 && styled != nullptr)
        styled->look.midiTarget = row.midiTarget;
    content.addAndMakeVisible (comp);
}

void ZelkTornavelEditor::connectKeys()
{
    nameSpot.onClick = [this] { thanksPage.showOver (content); };
    prevPresetButton.onClick = [this] { stepPreset (-1); };
    nextPresetButton.onClick = [this] { stepPreset (+1); };
    presetButton.onClick = [this] { showPresetMenu(); };
    saveButton.onClick = [this] { savePreset(); };
    soundButton.onClick = [this] { showHalfMenu (false); };
    sequenceButton.onClick = [this] { showHalfMenu (true); };
    midiKey.onClick = [this] { showMidiLinks(); };
    skinButton.onClick = [this] { showViewMenu(); };
    randomKey.onClick = [this] { toggleRandomDock(); };
    undoKey.onClick = [this] {
        processor.undo();
        vaivenStrip.repaint();
    };
    redoKey.onClick = [this] {
        processor.redo();
        vaivenStrip.repaint();
    };
    historyKey.onClick = [this] { toggleHistory(); };
    resetKey.onClick = [this] { toggleResetPanel(); };
    padKey.onClick = [this] { toggleZelkPad(); };
    knifeButton.onClick = [this] { pickEngine (0); };
    glassButton.onClick = [this] { pickEngine (1); };
    vaivenKeepButton.onClick = [this] { keepVaivenBlend(); };
}

//==============================================================================
void ZelkTornavelEditor::bindComboBox (zelk::tornavel::ui::StyledBox& box, int index, const juce::String& tooltip)
{
    const auto& spec = specAt (index);
    for (int i = 0; i < spec.choices.size(); ++i)
        box.addItem (spec.choices[i], i + 1);
    box.setTooltip (tooltip);
    box.look.midiTarget = index;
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

void ZelkTornavelEditor::bindSlider (LearnableSlider& slider, int index, const juce::String& caption,
                                     const juce::String& tooltip, zelk::tornavel::ui::KnobSide side)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    showValuePopupOnSurface (slider);
    slider.setTooltip (tooltip);
    slider.look.side = side;
    slider.look.midiTarget = index;
    sliderAttachments.push_back (
        std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, specAt (index).id, slider));
    resetOnDoubleClick (slider, index);
    content.addAndMakeVisible (slider);
    if (marksHeard (index))
        boundSliders.emplace_back (&slider, index);
    if (caption.isNotEmpty())
        knobCaptions.emplace_back (&slider, caption);
}

void ZelkTornavelEditor::bindFader (LearnableSlider& slider, int index, const juce::String& caption, const juce::String& tooltip)
{
    const auto& spec = zelk::tornavel::paramSpecs()[(size_t) index]; // only COARSE and FINE
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    showValuePopupOnSurface (slider);
    slider.setTooltip (tooltip);
    slider.look.midiTarget = index;
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, spec.id, slider));
    resetOnDoubleClick (slider, index);
    content.addAndMakeVisible (slider);
    boundSliders.emplace_back (&slider, index);
    knobCaptions.emplace_back (&slider, caption);
}

void ZelkTornavelEditor::bindToggle (LearnableTextKey& button, int index, const juce::String& tooltip,
                                     zelk::tornavel::ui::KeyStyle style)
{
    const auto& spec = specAt (index);
    button.setClickingTogglesState (true);
    button.look.style = style;
    button.setTooltip (tooltip);
    if (button.getButtonText().isEmpty())
        button.setButtonText (spec.name);
    if (button.look.midiTarget < 0)
        button.look.midiTarget = index;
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
    for (auto& [slider, caption] : knobCaptions)
        if (slider == &biteKnob)
            caption = texts.biteCaption;

    // The wheel's header and captions follow the engine.
    content.repaint (moduleZoneBounds[glassZone].getIntersection (content.getLocalBounds()));
}

void ZelkTornavelEditor::pickEngine (int mode)
{
    processor.pickEngine (mode);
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
    if (! processor.keepVaivenBlend())
    {
        showStatus (juce::String (juce::CharPointer_UTF8 ("VAIV\xc3\x89N IS OFF  |  NOTHING TO KEEP")));
        return;
    }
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
