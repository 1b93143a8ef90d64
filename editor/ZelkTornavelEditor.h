#pragma once

#include "editor/ControlCatalogue.h"
#include "editor/EditorLayout.h"
#include "editor/ModuleZones.h"
#include "editor/DelayedCall.h"
#include "editor/KeysAndGestures.h"
#include "editor/Menus.h"
#include "editor/Panels.h"
#include "editor/WindowSizing.h"
#include "engine/EngineDisplay.h"
#include "pad/PadPanel.h"
#include "ui/IconKey.h"
#include "ui/Learnable.h"
#include "ui/LfoScope.h"
#include "ui/HistoryPanel.h"
#include "ui/LookAndFeel.h"
#include "ui/RandomDock.h"
#include "ui/TextReveal.h"
#include "ui/ThanksPage.h"
#include "ui/VaivenStrip.h"
#include "ui/WheelView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ZelkTornavelProcessor;

namespace zelk::tornavel::editor
{
// The component that holds a control of each kind; views are declared by the editor itself.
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
} // namespace zelk::tornavel::editor

// The plug-in window: builds every control of the catalogue on its 1000 x 864 design surface,
// binds it to its parameter and scales the surface to the window. The processor makes one each
// time the host opens the window and outlives it. Message thread only.
class ZelkTornavelEditor : public juce::AudioProcessorEditor,
                           public juce::Timer
{
public:
    explicit ZelkTornavelEditor (ZelkTornavelProcessor&);
    ~ZelkTornavelEditor() override;

    // The design surface: every control, view and label of the window is its child.
    struct Content : public juce::Component
    {
        explicit Content (ZelkTornavelEditor& e) : owner (e) {}
        void paint (juce::Graphics& g) override { owner.paintContent (g); }
        void resized() override { owner.layoutEditor(); }
        ZelkTornavelEditor& owner;
    };

    void paint (juce::Graphics&) override;
    void resized() override;
    // The window's size: the surface's scale, the room on the screen, the host's answers.
    zelk::tornavel::editor::WindowSizing& windowSize() { return sizer; }
    const zelk::tornavel::editor::WindowSizing& windowSize() const { return sizer; }
    void timerCallback() override;

    void showStatus (const juce::String& text);
    juce::String getStatusText() const { return statusText; }

    // The panels the window opens over its surface (RANDOM, RESET, the pad, HISTORY).
    using PanelKind = zelk::tornavel::editor::PanelKind;
    zelk::tornavel::editor::Panels& panels() { return panelSet; }
    const zelk::tornavel::editor::Panels& panels() const { return panelSet; }

    // The preset row's, view, module and MIDI links menus.
    zelk::tornavel::editor::Menus& menus() { return menuSet; }
    const zelk::tornavel::editor::Menus& menus() const { return menuSet; }

    // The gesture road and the window's keys.
    zelk::tornavel::editor::KeysAndGestures& keysAndGestures() { return input; }
    bool keyPressed (const juce::KeyPress& key) override { return input.keyPressed (key); }
    void parentHierarchyChanged() override { input.listenAtTopLevel(); }
    // Escape's closing: the first open of the RANDOM dock, the RESET panel, the pad panel, the
    // HISTORY panel and the thanks page; false when none was open.
    bool closeFirstOpenPanel();

    // The view menu's skin (0 ZELK, 1 NOCHE) and size (0.7 .. 1.75); both are stored.
    void applySkin (int skin);
    void setScale (float scale);
    // The view menu's ANIMA rate (0 30 fps, 1 15 fps, 2 still) and DESCIFRE; both are stored.
    int animaRate() const;
    void chooseAnimaRate (int rate);
    void setDescifre (bool on);
    // The window's stored settings; null when there is no settings file.
    juce::PropertiesFile* settingsFile() const { return settings.get(); }
    // The design surface: every control, view and panel of the window is its child.
    juce::Component& surface() { return content; }

    // Places every child of the Content for the current skin and VAIVEN mode.
    void layoutEditor();
    void paintContent (juce::Graphics& g);

    // Texts and states that follow the engine in use (KNIFE or GLASS).
    void applyEngineHelp();
    // The wheel scene's one-line readout.
    juce::String wheelReadout() const;
    // The click of the KNIFE (0) and GLASS (1) keys.
    void pickEngine (int mode);
    // VAIVEN KEEP: the blend that is heard becomes the knobs, as one undo step.
    void keepVaivenBlend();

    // The component of a catalogue row; every row has one.
    juce::Component& component (zelk::tornavel::editor::Control c) const
    {
        return *controls[(size_t) zelk::tornavel::editor::index (c)];
    }

    // How many times the static layer was painted afresh (each skin, pixel scale, VAIVEN mode
    // and set of lit panels once).
    int staticLayerBuilds() const { return staticLayer.builds; }

    // The title's laid-out width in the display face of the current skin (the top row hangs on it).
    static int titleWidth();

    //==============================================================================
    // Members in the order of construction.
    ZelkTornavelProcessor& processor;
    // The processor's services as the hosted views see them.
    zelk::tornavel::ViewServices& services;
    zelk::tornavel::LookAndFeel lookAndFeel;
    Content content { *this };
    zelk::tornavel::editor::WindowSizing sizer;

    using LearnableTextKey = zelk::tornavel::ui::Learnable<juce::TextButton>;
    using LearnableIconKey = zelk::tornavel::ui::Learnable<zelk::tornavel::ui::IconKey>;
    using LearnableSlider = zelk::tornavel::ui::Learnable<juce::Slider>;

    // Every control of the catalogue but the views: one member each, named by its row and typed
    // by its kind (ControlCatalogue.inc).
#define ZELK_CONTROL(member, kind, ...) zelk::tornavel::editor::ControlOf<zelk::tornavel::editor::Kind::kind> member;
#define ZELK_VIEW(member)
#include "editor/ControlCatalogue.inc"
#undef ZELK_CONTROL
#undef ZELK_VIEW

    // The views the window hosts; their catalogue rows give them their places.
    zelk::tornavel::ui::WheelView wheel { services };
    zelk::tornavel::ui::VaivenStrip vaivenStrip { services };
    zelk::tornavel::ui::LfoScope lfoScope1 { services, 0 }, lfoScope2 { services, 1 }, lfoScope3 { services, 2 };
    // LFO k's scope (k = 0..2).
    zelk::tornavel::ui::LfoScope& lfoScope (int k);

    int engineShown = -1;      // the engine the texts and keys follow
    bool layoutPadMode = false; // the VAIVEN mode the layout was made for

    // Every bound control with its parameter, in binding order; the timer marks what is heard.
    std::vector<std::pair<LearnableSlider*, int>> boundSliders;
    std::vector<std::pair<LearnableTextKey*, int>> boundButtons;
    std::vector<std::pair<zelk::tornavel::ui::StyledBox*, int>> boundBoxes;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> boxAttachments;
    // The caption drawn under each knob and fader, in binding order.
    std::vector<std::pair<juce::Slider*, juce::String>> knobCaptions;

    // The panels over the surface, opened by their keys (Panels.cpp).
    zelk::tornavel::editor::Panels panelSet { processor, { randomKey, resetKey, padKey, historyKey },
                                              { content, vaivenStrip, [this] (const juce::String& text) { showStatus (text); },
                                                [this] { layoutEditor(); } } };

    juce::TooltipWindow tooltipWindow { nullptr, 650 };
    zelk::thanks::Page thanksPage { "ZELK TORNAVEL" };
    std::unique_ptr<juce::PropertiesFile> settings;
    zelk::tornavel::ui::TextReveal titleReveal, presetReveal;
    juce::String shownPresetName;
    juce::String shownSoundName, shownSequenceName; // what the SOUND and SEQ keys last showed

    using DelayedCall = zelk::tornavel::editor::DelayedCall;
    juce::String statusText;
    juce::uint32 statusTime = 0;
    zelk::tornavel::EngineDisplay engineView {};
    juce::String hintText;
    // The lit panels last repainted: currentLitMask(), and FRENO in the bit above the zones.
    int litShown = zelk::tornavel::editor::alwaysLitZones();

    // Hands status texts to the status line; the processor, the scene and the strip hold copies.
    std::function<void (const juce::String&)> statusCallback;
    zelk::tornavel::editor::Menus menuSet { *this, processor };
    zelk::tornavel::editor::KeysAndGestures input { *this, processor };

private:
    void bindComboBox (zelk::tornavel::ui::StyledBox& box, int index, const juce::String& tooltip);
    void bindSlider (LearnableSlider& slider, int index, const juce::String& caption, const juce::String& tooltip,
                     zelk::tornavel::ui::KnobSide side);
    void bindFader (LearnableSlider& slider, int index, const juce::String& caption, const juce::String& tooltip);
    void bindToggle (LearnableTextKey& button, int index, const juce::String& tooltip, zelk::tornavel::ui::KeyStyle style);
    void resetOnDoubleClick (juce::Slider& slider, int index);
    void showValuePopupOnSurface (juce::Slider& slider);

    // Fills the component of every row, then builds the rows from `first` to `last` as their
    // kinds and looks say, in catalogue order, onto the surface.
    void registerControls();
    void buildControls (zelk::tornavel::editor::Control first, zelk::tornavel::editor::Control last);
    void buildControl (const zelk::tornavel::editor::ControlRow& row);
    // What the keys do when clicked.
    void connectKeys();
    // The hosted views' own wiring (HostedViews.cpp).
    void connectWheel();
    void connectStrip();
    void applyAnimaRate (int rate);
    void tickWheel();

    bool isPressOutsideTheGestureRoad (const juce::MouseEvent& e) const;

    // The frame (EditorFrame.cpp).
    juce::String chooseHint() const;
    void showComboText (juce::ComboBox& box, const juce::String& text);

    // What does not move, painted once per skin, pixel scale, VAIVEN mode and set of lit panels.
    struct StaticLayer
    {
        juce::Image image;
        int skin = -1;
        float pixelScale = 0.0f;
        bool padMode = false;
        int litMask = -1;
        int engine = -1;
        int builds = 0;
    };
    int currentLitMask() const;
    void paintStaticLayer (juce::Graphics& g, int litMask);
    // Draws the part `pixels` (in the layer's pixels) of the static layer where the clip reaches.
    void drawStaticLayerWithin (juce::Graphics& g, juce::Rectangle<int> pixels, float pixelScale);
    void paintTitle (juce::Graphics& g);
    StaticLayer staticLayer;

    std::array<juce::Component*, zelk::tornavel::editor::kNumControls> controls {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelkTornavelEditor)
};
