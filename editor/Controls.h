// The window's controls: every row of the catalogue (ControlCatalogue.inc) as the component its
// kind says, the views the window hosts, their bindings to the parameters (attachments, captions,
// help texts) and the heard marks they show while the audio runs. Built and bound from the
// catalogue onto the design surface; the texts that follow the engine in use are set here too.
// It reads the processor's parameters and what the audio thread published through the views'
// services and the window's feed (processor/ViewServices.h, processor/WindowFeed.h); it calls
// nothing of the window's but the surface it puts its controls on. Message thread only.
#pragma once

#include "editor/ControlCatalogue.h"
#include "engine/EngineDisplay.h"
#include "processor/ViewServices.h"
#include "processor/WindowFeed.h"
#include "ui/views/ThanksPage.h"
#include "ui/views/VaivenStrip.h"
#include "ui/views/WheelView.h"
#include "ui/widgets/IconKey.h"
#include "ui/widgets/Learnable.h"
#include "ui/widgets/LfoScope.h"
#include "ui/widgets/LookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zelk::tornavel::editor
{
// The component that holds a control of each kind.
template <Kind> struct ComponentOfKind;
template <> struct ComponentOfKind<Kind::spot> { using type = zelk::thanks::NameSpot; };
template <> struct ComponentOfKind<Kind::textKey> { using type = ui::StyledKey; };
template <> struct ComponentOfKind<Kind::learnableKey> { using type = ui::Learnable<juce::TextButton>; };
template <> struct ComponentOfKind<Kind::iconKey> { using type = ui::IconKey; };
template <> struct ComponentOfKind<Kind::learnableIcon> { using type = ui::Learnable<ui::IconKey>; };
template <> struct ComponentOfKind<Kind::skinKey> { using type = ui::SkinButton; };
template <> struct ComponentOfKind<Kind::comboBox> { using type = ui::StyledBox; };
template <> struct ComponentOfKind<Kind::knob> { using type = ui::Learnable<juce::Slider>; };
template <> struct ComponentOfKind<Kind::fader> { using type = ui::Learnable<juce::Slider>; };
template <> struct ComponentOfKind<Kind::toggle> { using type = ui::Learnable<juce::TextButton>; };
template <> struct ComponentOfKind<Kind::engineKey> { using type = ui::Learnable<juce::TextButton>; };

template <Kind kind>
using ControlOf = typename ComponentOfKind<kind>::type;

// The component type of each catalogue row: its kind's, or its view's.
template <Control> struct ComponentOfControl;
#define ZELK_CONTROL(member, kind, ...) \
    template <> struct ComponentOfControl<Control::member> { using type = ControlOf<Kind::kind>; };
#define ZELK_VIEW(member)
#include "editor/ControlCatalogue.inc"
#undef ZELK_CONTROL
#undef ZELK_VIEW
template <> struct ComponentOfControl<Control::wheel> { using type = ui::WheelView; };
template <> struct ComponentOfControl<Control::vaivenStrip> { using type = ui::VaivenStrip; };
template <> struct ComponentOfControl<Control::lfoScope1> { using type = ui::LfoScope; };
template <> struct ComponentOfControl<Control::lfoScope2> { using type = ui::LfoScope; };
template <> struct ComponentOfControl<Control::lfoScope3> { using type = ui::LfoScope; };

class Controls
{
public:
    using LearnableTextKey = ui::Learnable<juce::TextButton>;
    using LearnableSlider = ui::Learnable<juce::Slider>;

    // Makes every control (unbuilt) and names each by its row; `surface` takes them as they are built.
    Controls (WindowFeed&, ViewServices&, juce::Component& surface);
    ~Controls();

    // Builds the rows from `first` to `last` as their kinds and looks say, in catalogue order,
    // onto the surface: bound to their parameters, with their texts and help.
    void build (Control first, Control last);
    // The hosted views' own wiring: their status texts go to `report`.
    void connectViews (std::function<void (const juce::String&)> report);

    // The component of a catalogue row; every row has one.
    juce::Component& component (Control c) const { return *components[(size_t) index (c)]; }
    // The same, typed by its kind or view.
    template <Control c>
    typename ComponentOfControl<c>::type& get() const
    {
        return static_cast<typename ComponentOfControl<c>::type&> (component (c));
    }
    // LFO k's scope (k = 0..2).
    ui::LfoScope& lfoScope (int k) const;

    // The texts and states that follow the engine in use (KNIFE or GLASS), and the engine they follow.
    void applyEngineHelp();
    int engineShown() const { return shownEngine; }
    // The caption drawn under each knob and fader, in binding order.
    const std::vector<std::pair<juce::Slider*, juce::String>>& captions() const { return knobCaptions; }
    // The wheel scene's one-line readout.
    juce::String wheelReadout() const;

    // A frame: the views step on (the engine's display block for the scene), the LFO scopes take
    // the last block's outputs, and the heard marks show what the audio thread really used.
    void tickViews (const EngineDisplay& engine);
    void pushLfoOutputs();
    void showHeard();

    // Every bound control with its parameter, in binding order, and the attachments that bind them.
    const std::vector<std::pair<LearnableSlider*, int>>& boundSliders() const { return sliders; }
    const std::vector<std::pair<LearnableTextKey*, int>>& boundButtons() const { return buttons; }
    const std::vector<std::pair<ui::StyledBox*, int>>& boundBoxes() const { return boxes; }
    struct Attachments
    {
        size_t sliders, buttons, boxes;
    };
    Attachments attachmentCounts() const { return { sliderAttachments.size(), buttonAttachments.size(), boxAttachments.size() }; }

private:
    void registerControls();
    void buildControl (const ControlRow& row);
    void bindComboBox (ui::StyledBox& box, int index, const juce::String& tooltip);
    void bindSlider (LearnableSlider& slider, int index, const juce::String& caption, const juce::String& tooltip,
                     ui::KnobSide side);
    void bindFader (LearnableSlider& slider, int index, const juce::String& caption, const juce::String& tooltip);
    void bindToggle (LearnableTextKey& button, int index, const juce::String& tooltip, ui::KeyStyle style);
    void resetOnDoubleClick (juce::Slider& slider, int index);
    void showValuePopupOnSurface (juce::Slider& slider);

    WindowFeed& feed;         // the parameter tree the attachments bind to, the LFOs' outputs
    ViewServices& services;   // the parameters and what the audio thread used
    juce::Component& surface;

    // Every control of the catalogue but the views: one member each, named by its row and typed
    // by its kind (ControlCatalogue.inc).
#define ZELK_CONTROL(member, kind, ...) ControlOf<Kind::kind> member;
#define ZELK_VIEW(member)
#include "editor/ControlCatalogue.inc"
#undef ZELK_CONTROL
#undef ZELK_VIEW

    // The views the window hosts; their catalogue rows give them their places.
    ui::WheelView wheel;
    ui::VaivenStrip vaivenStrip;
    ui::LfoScope lfoScope1, lfoScope2, lfoScope3;

    std::array<juce::Component*, kNumControls> components {};
    int shownEngine = -1; // the engine the texts and keys follow

    std::vector<std::pair<LearnableSlider*, int>> sliders;
    std::vector<std::pair<LearnableTextKey*, int>> buttons;
    std::vector<std::pair<ui::StyledBox*, int>> boxes;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> boxAttachments;
    std::vector<std::pair<juce::Slider*, juce::String>> knobCaptions;
};
} // namespace zelk::tornavel::editor
