// Every control of the catalogue built, bound and kept in step with what is heard; the hosted
// views' wiring. Message thread only.
#include "editor/Controls.h"

#include "editor/EditorLayout.h"
#include "editor/ModuleZones.h"
#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/Skins.h"

#include <cmath>
#include <optional>

namespace zelk::tornavel::editor
{
namespace
{
constexpr double kSliderMarkMoves = 0.0015; // normalised: a steady heard value does not repaint

// An index outside the table is clamped to its first or last entry, so the reference returned is
// valid for every index.
const ParamSpec& specAt (int index)
{
    return paramSpecs()[(size_t) juce::jlimit (0, kNumTableParams - 1, index)];
}

int truncatedRaw (const ViewServices& services, int index) { return (int) services.rawValue (index); }

// Changes only what the closed box displays; the selected item stays. The label is a child that
// ComboBox creates itself, so it is searched for on each call. A notification would make the box
// report a change to its listeners, the parameter attachment among them.
void showComboText (juce::ComboBox& box, const juce::String& text)
{
    // ComboBox::setText would select the item with that text; the label is written directly.
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setText (text, juce::dontSendNotification);
}
} // namespace

// Only fills the component table. Nothing is bound, given its text or placed on the surface until
// build runs over the catalogue.
Controls::Controls (WindowFeed& f, ViewServices& v, juce::Component& s)
    : feed (f),
      services (v),
      surface (s),
      wheel (v),
      vaivenStrip (v),
      lfoScope1 (v, 0),
      lfoScope2 (v, 1),
      lfoScope3 (v, 2)
{
    registerControls();
}

Controls::~Controls() = default;

// Stores a pointer to each member under its Control index, so this object must stay at one
// address. Expanding the same list as the enum means that an entry without a member of that name
// does not compile.
void Controls::registerControls()
{
    auto set = [this] (Control c, juce::Component& comp) {
        components[(size_t) index (c)] = &comp;
        comp.setComponentID (rowOf (c).member);
    };
#define ZELK_CONTROL(member, ...) set (Control::member, member);
#define ZELK_VIEW(member) set (Control::member, member);
#include "editor/ControlCatalogue.inc"
#undef ZELK_CONTROL
#undef ZELK_VIEW
}

// An index outside 0 .. 2 falls to the nearest end: -1 gives the first scope and 5 the third.
ui::LfoScope& Controls::lfoScope (int k) const
{
    return k <= 0 ? get<Control::lfoScope1>() : k == 1 ? get<Control::lfoScope2>() : get<Control::lfoScope3>();
}

// Both ends are included, and a range whose first lies after its last builds nothing. Build each
// control once: a second pass would add another attachment and record for it, and add a combo
// box's items again.
void Controls::build (Control first, Control last)
{
    for (int i = index (first); i <= index (last); ++i)
        buildControl (controlCatalogue()[(size_t) i]);
}

void Controls::buildControl (const ControlRow& row)
{
    auto& comp = component (row.control);
    const auto tooltip = utf8 (row.tooltip);
    const auto text = utf8 (row.text);
    auto* styled = dynamic_cast<ui::HasLook*> (&comp);

    // The casts below are unchecked, so a row's kind must match the real type of its member. The
    // bound kinds return early because their bind function already sets the MIDI target and adds
    // the control to the surface; the others break and reach the shared steps at the end.
    switch (row.kind)
    {
        case Kind::comboBox:
            bindComboBox (static_cast<ControlOf<Kind::comboBox>&> (comp), row.parameter, tooltip);
            return;
        case Kind::knob:
        {
            auto& slider = static_cast<ControlOf<Kind::knob>&> (comp);
            // Bound first, since bindSlider sets the rotary style that the strip flags then
            // replace. The flags combine: 10 is vertical (8) plus bipolar (2).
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
            // Set before bindToggle, which gives a button that still has no text the parameter's
            // name.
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
            auto& key = static_cast<ui::IconKey&> (comp);
            const auto name = text.isNotEmpty() ? text : tooltip;
            key.setName (name);
            key.setButtonText (name);
            key.glyph = row.glyph;
            key.setTooltip (tooltip);
            break;
        }
        case Kind::skinKey:
        {
            auto& key = static_cast<ui::SkinButton&> (comp);
            key.setName (text);
            // Help the key already carries is kept; the row's text only fills an empty one.
            if (key.getTooltip().isEmpty())
                key.setTooltip (tooltip);
            break;
        }
        case Kind::spot: // the name spot carries its own help
        case Kind::view:
            break;
    }

    // A target of -1 leaves the look's MIDI target as it was. The row's target column counts only
    // for kinds that reach this point; bound controls use their parameter index.
    if (row.midiTarget >= 0 && styled != nullptr)
        styled->look.midiTarget = row.midiTarget;
    surface.addAndMakeVisible (comp);
}

void Controls::connectViews (std::function<void (const juce::String&)> report)
{
    // The wheel takes a copy first and the strip then takes the original by move; in the other
    // order the wheel would be handed a moved-from callback.
    wheel.setStatusCallback (report);
    wheel.readoutText = [this] { return wheelReadout(); };
    vaivenStrip.onStatus = std::move (report);
}

//==============================================================================
void Controls::bindComboBox (ui::StyledBox& box, int index, const juce::String& tooltip)
{
    // Item ids start at 1 because ComboBox keeps 0 for "nothing selected", so choice 0 has id 1.
    // The items go in before the attachment is made, since it selects the current choice at once
    // and maps the parameter by the number of items.
    const auto& spec = specAt (index);
    for (int i = 0; i < spec.choices.size(); ++i)
        box.addItem (spec.choices[i], i + 1);
    box.setTooltip (tooltip);
    box.look.midiTarget = index;
    // The attachment listens to the box and removes itself when destroyed, so it must go before
    // the box does. The same holds for the slider and button attachments.
    boxAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (feed.parameterTree(), spec.id, box));
    surface.addAndMakeVisible (box);
    if (marksHeard (index))
        boxes.emplace_back (&box, index);
}

// Call this after the slider's attachment is made: the attachment sets a return value of its own,
// and the later call wins. The value given is the plain one, not the normalised 0 .. 1.
void Controls::resetOnDoubleClick (juce::Slider& slider, int index)
{
    // A double-click (or an Alt-click) puts the knob back where the table starts it.
    slider.setDoubleClickReturnValue (true, specAt (index).defaultValue, juce::ModifierKeys::altModifier);
}

void Controls::showValuePopupOnSurface (juce::Slider& slider)
{
    // The value pops up while dragging and on hover. A window of its own would be drawn
    // translucent over the desktop, a black square on a display without a compositor: it is
    // drawn on the design surface instead, over every control, and scales with the window.
    slider.setPopupDisplayEnabled (true, true, &surface, 2000);
}

void Controls::bindSlider (LearnableSlider& slider, int index, const juce::String& caption,
                                     const juce::String& tooltip, ui::KnobSide side)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    showValuePopupOnSurface (slider);
    slider.setTooltip (tooltip);
    slider.look.side = side;
    slider.look.midiTarget = index;
    sliderAttachments.push_back (
        std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (feed.parameterTree(), specAt (index).id, slider));
    resetOnDoubleClick (slider, index);
    surface.addAndMakeVisible (slider);
    // Only recorded sliders are visited by showHeard; one left out never gets a heard mark there.
    if (marksHeard (index))
        sliders.emplace_back (&slider, index);
    // The caption is kept beside the slider rather than in it, so applyEngineHelp can swap BITE's;
    // an empty one adds no record.
    if (caption.isNotEmpty())
        knobCaptions.emplace_back (&slider, caption);
}

void Controls::bindFader (LearnableSlider& slider, int index, const juce::String& caption, const juce::String& tooltip)
{
    // Read without specAt's clamp, so the index must lie inside the table.
    const auto& spec = paramSpecs()[(size_t) index]; // only COARSE and FINE
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    showValuePopupOnSurface (slider);
    slider.setTooltip (tooltip);
    slider.look.midiTarget = index;
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (feed.parameterTree(), spec.id, slider));
    resetOnDoubleClick (slider, index);
    surface.addAndMakeVisible (slider);
    sliders.emplace_back (&slider, index);
    knobCaptions.emplace_back (&slider, caption);
}

void Controls::bindToggle (LearnableTextKey& button, int index, const juce::String& tooltip,
                                     ui::KeyStyle style)
{
    const auto& spec = specAt (index);
    // The attachment takes the parameter's new state from the button's toggle state, so a click
    // has to flip it.
    button.setClickingTogglesState (true);
    button.look.style = style;
    button.setTooltip (tooltip);
    if (button.getButtonText().isEmpty())
        button.setButtonText (spec.name);
    // A target the button already has is kept; a negative one means none was set, and the
    // parameter itself becomes the target.
    if (button.look.midiTarget < 0)
        button.look.midiTarget = index;
    buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (feed.parameterTree(), spec.id, button));
    surface.addAndMakeVisible (button);
    if (marksHeard (index))
        buttons.emplace_back (&button, index);
}

//==============================================================================
void Controls::applyEngineHelp()
{
    // Run this after the controls are built: it renames items that bindComboBox added and replaces
    // a function that BITE's attachment installed. shownEngine keeps the engine these texts belong
    // to.
    const int engine = truncatedRaw (services, idx::engine);
    shownEngine = engine;
    const auto& texts = engineTexts (engine);

    // The two keys mirror the engine as an exclusive pair; without notification the update does
    // not count as a click.
    knifeButton.setToggleState (engine != 1, juce::dontSendNotification);
    glassButton.setToggleState (engine == 1, juce::dontSendNotification);

    // Renaming in place keeps the ids and the item count, so the attachment's mapping still holds.
    for (int i = 0; i < 3; ++i)
        stoneBox.changeItemText (i + 1, texts.stoneItems[i]);
    // Changing an item's text does not refresh the closed box, but selecting it again does. STONE
    // 2 selects id 3, and values outside 0 .. 2 go to the nearest item.
    const int stone = juce::jlimit (0, 2, truncatedRaw (services, idx::stone));
    stoneBox.setSelectedId (stone + 1, juce::dontSendNotification);
    stoneBox.setTooltip (texts.stoneTooltip);

    frenoButton.setButtonText (texts.frenoText);
    frenoButton.setTooltip (texts.frenoTooltip);
    sharpKnob.setEnabled (texts.sharpEnabled);
    sharpKnob.setTooltip (texts.sharpTooltip);
    spinKnob.setTooltip (texts.spinTooltip);
    // Bound by reference, so the assignment changes the stored record: RES in GLASS, the
    // catalogue's own caption in KNIFE.
    for (auto& [slider, caption] : knobCaptions)
        if (slider == &biteKnob)
            caption = texts.biteCaption;
    // The knob's value and help in the words of its caption; the host keeps the parameter's text.
    biteKnob.setTooltip (texts.biteTooltip);
    auto& bite = services.parameter (idx::bite);
    // The engine is captured by value, so the function has to be installed anew when the engine
    // changes. In GLASS 0.5 reads "50%"; in KNIFE engineValueText is empty and the parameter
    // formats the value itself.
    biteKnob.textFromValueFunction = [&bite, engine] (double value) {
        const auto shown = engineValueText (idx::bite, (float) value, engine);
        return shown.isNotEmpty() ? shown : bite.getText (bite.convertTo0to1 ((float) value), 0);
    };

    // The wheel's header and captions follow the engine.
    surface.repaint (zoneBounds (glassZone).getIntersection (surface.getLocalBounds()));
}

// Shows the values last heard while audio runs and the set ones otherwise. The wording follows the
// set engine in both cases.
juce::String Controls::wheelReadout() const
{
    // The stamp first: a block that lands between the two reads must not make the age wrap.
    const auto stamp = services.lastBlockStamp();
    const auto now = juce::Time::getMillisecondCounter();
    // With a stamp of 1000, a reading at 1399 still counts as running and one at 1400 does not.
    const bool heard = heardIsFresh (stamp, now);
    auto value = [this, heard] (int i) {
        return heard ? services.heardValue (i) : services.rawValue (i);
    };
    return wheelReadoutText (value (idx::rate), value (idx::direction), value (idx::edge), value (idx::bite),
                             value (idx::stone), services.rawValue (idx::engine) >= 0.5f);
}

//==============================================================================
void Controls::tickViews (const EngineDisplay& engine)
{
    // The step lanes and their scene; the strip follows the ferry, repainting when it moved.
    wheel.tick (engine);
    vaivenStrip.tick();
}

// One index k names the same LFO in the feed, in lfoScope and in the scope's constructor argument.
// Each call reads every LFO once.
void Controls::pushLfoOutputs()
{
    for (int k = 0; k < 3; ++k)
        lfoScope (k).push (feed.heardLfo (k));
}

// Compares heard with set values for the recorded sliders, buttons and boxes, and repaints only
// where the display changes. Once audio stops, slider and button marks are cleared and boxes
// return to the set choice.
void Controls::showHeard()
{
    // What the audio thread really used, while it runs.
    auto raw = [this] (int i) { return services.rawValue (i); };
    {
        // The stamp first, so a block landing between the reads cannot make the age wrap.
        const auto stamp = services.lastBlockStamp();
        const auto now = juce::Time::getMillisecondCounter();
        const bool running = heardIsFresh (stamp, now);
        auto heard = [this] (int i) { return services.heardValue (i); };

        for (auto [slider, i] : sliders)
        {
            auto* param = &services.parameter (i);
            std::optional<double> mark;
            if (running)
            {
                // Compared in normalised form, so one threshold suits every range. A set 0.500
                // heard as 0.503 gets no mark; heard as 0.510 it does.
                const double v = param->convertTo0to1 (heard (i));
                if (std::abs (v - (double) param->getValue()) > 0.004)
                    mark = v;
            }
            auto& old = slider->look.heardPosition;
            // Measured from the mark last stored, not from the last reading, so slow drift still
            // shows: in steps of 0.0005 the fourth brings the distance to 0.002 and repaints. Both
            // optionals hold a value when they are dereferenced, because the first test has
            // already found them alike.
            const bool changed = old.has_value() != mark.has_value()
                                 || (mark.has_value() && std::abs (*old - *mark) > kSliderMarkMoves);
            if (changed)
            {
                old = mark;
                slider->repaint();
            }
        }

        for (auto [button, i] : buttons)
        {
            const bool heardOn = heard (i) >= 0.5f;
            // A button is marked only when heard and set lie on different sides of 0.5: heard 1
            // with set 0 marks it as heard on.
            const bool present = running && heardOn != (raw (i) >= 0.5f);
            auto& mark = button->look.heardOn;
            if (present != mark.has_value())
            {
                mark = present ? std::optional<bool> (heardOn) : std::nullopt;
                button->repaint();
            }
        }

        const bool glass = raw (idx::engine) >= 0.5f;
        // A named empty string lets the text below be a reference in both cases, with no copy for
        // each box.
        static const juce::String noChoice;
        for (auto [box, i] : boxes)
        {
            const int h = juce::roundToInt (heard (i)), r = juce::roundToInt (raw (i));
            const bool differs = running && h != r;
            const auto& spec = paramSpecs()[(size_t) juce::jlimit (0, kNumTableParams - 1, i)];
            // STONE's names depend on the engine; with the table's choices the box would show
            // KNIFE's words in GLASS.
            const auto& choices = i == idx::stone ? engineTexts (glass ? 1 : 0).stoneItems : spec.choices;
            const int k = running ? h : r;
            // A value outside the list shows an empty box instead of reading past its end.
            const auto& text = k >= 0 && k < choices.size() ? choices.getReference (k) : noChoice;
            // The heard choice is shown without selecting it, so the user can still pick it.
            if (box->look.heardChoiceDiffers != differs || box->getText() != text)
            {
                box->look.heardChoiceDiffers = differs;
                // The text is compared as well as the mark because selecting an item, as
                // applyEngineHelp does, writes the set choice into the label; the next call then
                // puts the heard one back.
                showComboText (*box, text);
                box->repaint();
            }
        }
    }
}
} // namespace zelk::tornavel::editor
