#pragma once

#include "editor/ControlCatalogue.h"
#include "editor/EditorLayout.h"
#include "editor/ModuleZones.h"
#include "engine/EngineDisplay.h"
#include "pad/PadPanel.h"
#include "ui/IconKey.h"
#include "ui/Learnable.h"
#include "ui/LfoScope.h"
#include "ui/HistoryPanel.h"
#include "ui/HoverTooltips.h"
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
    // The window pixels the scaled design surface covers whole (it paints them all).
    juce::Rectangle<int> surfaceCover() const;
    // The scale the design surface is shown at: it fits the window on both axes, centred.
    float surfaceScale() const;
    // True while the host keeps its window at the size it had when the view menu asked for
    // another: the chosen size shows centred inside it.
    bool hostKeepsItsWindow() const { return hostKeepsWindow; }
    void timerCallback() override;

    void showStatus (const juce::String& text);
    juce::String getStatusText() const { return statusText; }

    // The panels the window opens over its surface, in the order Escape closes them. The RANDOM
    // dock, the RESET panel and the pad panel share the lower half: one of them at a time.
    enum class PanelKind
    {
        randomDock,
        resetPanel,
        padPanel,
        history
    };
    // Opens the panel (closing those that share its place) or closes it; its key shows which.
    void togglePanel (PanelKind kind);
    // The panel while it is open, else null.
    juce::Component* openPanel (PanelKind kind) const;
    // Each key opens or closes its own panel.
    void toggleRandomDock() { togglePanel (PanelKind::randomDock); }
    void toggleResetPanel() { togglePanel (PanelKind::resetPanel); }
    void toggleHistory() { togglePanel (PanelKind::history); }
    void toggleZelkPad() { togglePanel (PanelKind::padPanel); }

    // The skin key's view menu, built fresh for every click; its handler takes the chosen id.
    juce::PopupMenu buildViewMenu() const;
    void handleViewMenuResult (int result);
    void showViewMenu();
    // The "<" and ">" keys: the neighbouring factory preset, the last followed by the first.
    void stepPreset (int delta);

    // The gesture road (EditorGestures.cpp): what a press changes is one undo step, recorded and
    // named at its release.
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void nameUndoStep();
    // Opens the MIDI learn menu of a target at a control; tests put a recorder in its place.
    std::function<void (int target, juce::Component* anchor)> openMidiMenu;
    bool keyPressed (const juce::KeyPress& key) override;
    void parentHierarchyChanged() override;

    // The module menus and the MIDI key's links menu (EditorMenus.cpp).
    using ModuleZone = zelk::tornavel::editor::ModuleZone;
    std::vector<ModuleZone> makeModuleZones() const;
    void collectModule (const ModuleZone& zone, std::vector<int>& targets, std::vector<int>& onKeys) const;
    void showModuleMenu (const ModuleZone& zone);
    void showMidiLinks();

    // The view menu's skin (0 ZELK, 1 NOCHE) and size (0.7 .. 1.75); both are stored.
    void applySkin (int skin);
    void setScale (float scale);
    // The room (width, height) the editor itself has on the screen its window is on: the
    // screen's usable area less the window's frame. 0 x 0 without a screen.
    juce::Point<int> roomOnScreen() const;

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

    // The preset row (PresetMenus.cpp): the preset menu, SAVE, and the SOUND (false) and
    // SEQUENCE (true) menus with their save chooser.
    void showPresetMenu();
    void savePreset();
    void showHalfMenu (bool sequence);
    void saveHalf (bool sequence);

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

    // The open panels; empty while closed (EditorPanels.cpp).
    std::unique_ptr<zelk::tornavel::ui::RandomDock> randomDock, resetPanel;
    std::unique_ptr<zelk::tornavel::ui::HistoryPanel> historyPanel;
    std::unique_ptr<zelk::pad::Panel> padPanel;

    zelk::tornavel::ui::HoverTooltips tooltips { *this, 650 };
    zelk::thanks::Page thanksPage { "ZELK TORNAVEL" };
    std::unique_ptr<juce::PropertiesFile> settings;
    zelk::tornavel::ui::TextReveal titleReveal, presetReveal;
    juce::String shownPresetName;
    juce::String shownSoundName, shownSequenceName; // what the SOUND and SEQ keys last showed

    int gestureCount = 0;

    // A call due once, later, owned by the editor so that it ends with the window instead of
    // outliving it (a pending juce::Timer::callAfterDelay would).
    struct DelayedCall : public juce::Timer
    {
        std::function<void()> onDue;
        void timerCallback() override
        {
            stopTimer();
            if (onDue)
                onDue();
        }
    };
    // Names a released gesture's step once more, 300 ms later, unless a new press came.
    DelayedCall namingDelay;
    juce::String statusText;
    juce::uint32 statusTime = 0;
    zelk::tornavel::EngineDisplay engineView {};
    std::array<juce::Rectangle<int>, zelk::tornavel::editor::kNumModuleZones> moduleZoneBounds {};
    juce::String hintText;
    // The lit panels last repainted: currentLitMask(), and FRENO in the bit above the zones.
    int litShown = zelk::tornavel::editor::alwaysLitZones();

    // Hands status texts to the status line; the processor, the scene and the strip hold copies.
    std::function<void (const juce::String&)> statusCallback;
    // The one save chooser; a new save replaces it, and it goes with the window.
    std::unique_ptr<juce::FileChooser> fileChooser;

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
    // Closes the first open of the RANDOM dock, the RESET panel, the pad panel, the HISTORY
    // panel and the thanks page; false when none was open.
    bool closeFirstOpenPanel();
    // The module menu of the zone under a right-click on the bare surface; false outside every zone.
    bool openModuleMenuAt (juce::Point<float> position);
    // What differs between the panels (EditorPanels.cpp, PadHosting.cpp): the key that shows
    // one open, how one is made (into its member), what its closing keeps, and where it sits.
    juce::Button& panelKey (PanelKind kind);
    void makePanel (PanelKind kind);
    void makeRandomDock();
    void makeResetPanel();
    void makeHistoryPanel();
    void makePadPanel();
    void dropPanel (PanelKind kind);
    static juce::Rectangle<int> panelBounds (PanelKind kind, const juce::Component& panel);
    // Closes the panel after the current event: the request comes from inside it.
    void closePanelLater (PanelKind kind);
    void placeOpenPanels();
    void rollFromDock (const juce::StringArray& names, float amount);
    void swapOriginal();
    void resetFromPanel (const juce::StringArray& names);

    // The window's size (WindowSize.cpp).
    void fitSurfaceToWindow();
    void askHostForSize (float scale, juce::Rectangle<int> size);
    void takeHostFrame();
    // Once the window shows: a window larger than its screen's usable area shrinks to the
    // largest size that fits, and the standalone window moves back onto the screen.
    void keepWindowOnScreen();
    // The size the view menu last asked for, while the host's answer may still come.
    struct SizeRequest
    {
        float scale = 1.0f;
        juce::Rectangle<int> asked, before;
        juce::uint32 since = 0;
        bool open = false;
        bool answerShown = false; // the status line told that the host keeps its window
    };
    SizeRequest sizeRequest;
    DelayedCall hostFrameCheck; // looks at the host's frame once after a size request
    DelayedCall screenCheck;    // looks, until the window shows, whether it fits its screen
    static constexpr int kScreenChecks = 50, kScreenCheckMs = 100; // for five seconds at most
    int screenChecksLeft = 0;
    bool hostKeepsWindow = false;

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

    // Hands the keys that reach the window's top level, and not the editor, to keyPressed.
    struct WindowKeys : public juce::KeyListener
    {
        explicit WindowKeys (ZelkTornavelEditor& e) : owner (e) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override;
        ZelkTornavelEditor& owner;
    } windowKeys { *this };
    juce::Component::SafePointer<juce::Component> keyWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelkTornavelEditor)
};
