#pragma once

#include "editor/Controls.h"
#include "editor/EditorLayout.h"
#include "editor/Frame.h"
#include "editor/KeysAndGestures.h"
#include "editor/Menus.h"
#include "editor/ModuleZones.h"
#include "editor/Panels.h"
#include "editor/SurfacePainter.h"
#include "editor/WindowSizing.h"
#include "ui/views/ThanksPage.h"
#include "ui/widgets/HoverTooltips.h"
#include "ui/widgets/LookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class ZelkTornavelProcessor;

// The plug-in window. It composes its parts: the controls of the catalogue on the 1000 x 864
// design surface, the window's size, the panels, the menus, the keys and gestures; it ticks the
// frame (what the processor publishes, and what repaints), lays the surface out and paints what
// lies behind the controls. The processor makes one each time the host opens the window and
// outlives it. Message thread only.
class ZelkTornavelEditor : public juce::AudioProcessorEditor,
                           public juce::Timer
{
public:
    explicit ZelkTornavelEditor (ZelkTornavelProcessor&);
    ~ZelkTornavelEditor() override;

    // The parts.
    using Control = zelk::tornavel::editor::Control;
    using PanelKind = zelk::tornavel::editor::PanelKind;
    zelk::tornavel::editor::Controls& controls() { return controlSet; }
    const zelk::tornavel::editor::Controls& controls() const { return controlSet; }
    zelk::tornavel::editor::WindowSizing& windowSize() { return sizer; }
    const zelk::tornavel::editor::WindowSizing& windowSize() const { return sizer; }
    zelk::tornavel::editor::Panels& panels() { return panelSet; }
    const zelk::tornavel::editor::Panels& panels() const { return panelSet; }
    zelk::tornavel::editor::Menus& menus() { return menuSet; }
    const zelk::tornavel::editor::Menus& menus() const { return menuSet; }
    zelk::tornavel::editor::KeysAndGestures& keysAndGestures() { return input; }

    // The design surface: every control, view and panel of the window is its child.
    juce::Component& surface() { return content; }
    const juce::Component& surface() const { return content; }
    // The component of a catalogue row, untyped and typed by its kind or view.
    juce::Component& component (Control c) const { return controlSet.component (c); }
    template <Control c>
    typename zelk::tornavel::editor::ComponentOfControl<c>::type& control() const
    {
        return controlSet.get<c>();
    }
    zelk::thanks::Page& thanksPage() { return thanks; }
    // The tooltip window while the pointer is over the editor; null otherwise.
    juce::TooltipWindow* tooltipWindow() { return tips.window(); }

    // The frame: one tick mirrors what the processor publishes into the window (Frame.cpp); it
    // keeps the status line, the hint line and the title's and preset name's reveals.
    void timerCallback() override { frameTick.tick(); }
    zelk::tornavel::editor::Frame& frame() { return frameTick; }
    void showStatus (const juce::String& text) { frameTick.showStatus (text); }
    juce::String getStatusText() const { return frameTick.statusText(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override { return input.keyPressed (key); }
    void parentHierarchyChanged() override { input.listenAtTopLevel(); }
    // Escape's closing: the first open of the RANDOM dock, the RESET panel, the pad panel, the
    // HISTORY panel and the thanks page; false when none was open.
    bool closeFirstOpenPanel();

    // The view menu's skin (0 ZELK, 1 NOCHE), size (0.7 .. 1.75), ANIMA rate (0 30 fps, 1 15 fps,
    // 2 still) and DESCIFRE; each is stored.
    void applySkin (int skin);
    void setScale (float scale);
    int animaRate() const;
    void chooseAnimaRate (int rate);
    void setDescifre (bool on);
    // The window's stored settings; null when there is no settings file.
    juce::PropertiesFile* settingsFile() const { return settings.get(); }

    // Places every child of the surface for the current skin and VAIVEN mode, and the VAIVEN
    // mode it was placed for; what the surface paints behind them.
    void layoutEditor();
    bool laidOutForPad() const { return layoutPadMode; }
    const zelk::tornavel::editor::SurfacePainter& painter() const { return surfacePainter; }

    // The click of the KNIFE (0) and GLASS (1) keys.
    void pickEngine (int mode);
    // VAIVEN KEEP: the blend that is heard becomes the knobs, as one undo step.
    void keepVaivenBlend();

private:
    // The design surface's paint and layout are the window's.
    struct Content : public juce::Component
    {
        explicit Content (ZelkTornavelEditor& e) : owner (e) {}
        void paint (juce::Graphics& g) override { owner.surfacePainter.paint (g, owner.layoutPadMode); }
        void resized() override { owner.layoutEditor(); }
        ZelkTornavelEditor& owner;
    };

    // What the keys do when clicked.
    void connectKeys();

    //==============================================================================
    // Members in the order of construction.
    ZelkTornavelProcessor& processor;
    // The processor's services as the hosted views see them.
    zelk::tornavel::ViewServices& services;
    zelk::tornavel::LookAndFeel lookAndFeel;
    Content content { *this };
    zelk::tornavel::editor::WindowSizing sizer;
    zelk::tornavel::editor::Controls controlSet;
    bool layoutPadMode = false; // the VAIVEN mode the layout was made for
    zelk::tornavel::editor::Panels panelSet;

    zelk::tornavel::ui::HoverTooltips tips { *this, 650 };
    zelk::thanks::Page thanks { "ZELK TORNAVEL" };
    std::unique_ptr<juce::PropertiesFile> settings;
    zelk::tornavel::editor::Frame frameTick;
    zelk::tornavel::editor::SurfacePainter surfacePainter;

    zelk::tornavel::editor::Menus menuSet;
    zelk::tornavel::editor::KeysAndGestures input;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelkTornavelEditor)
};
