#include "editor/ZelkTornavelEditor.h"

#include "editor/EditorSettings.h"
#include "model/NumberText.h"
#include "processor/ZelkTornavelProcessor.h"
#include "ui/widgets/Skins.h"

using namespace zelk::tornavel::editor;

//==============================================================================
ZelkTornavelEditor::ZelkTornavelEditor (ZelkTornavelProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      services (p),
      sizer (*this, content, p.wrapperType == juce::AudioProcessor::wrapperType_Standalone,
             [this] (const juce::String& text) { showStatus (text); }),
      controlSet (p, services, content),
      panelSet ({ services, p, p, p },
                { controlSet.get<Control::randomKey>(), controlSet.get<Control::resetKey>(), controlSet.get<Control::padKey>(),
                  controlSet.get<Control::historyKey>() },
                { content, controlSet.get<Control::vaivenStrip>(), [this] (const juce::String& text) { showStatus (text); },
                  [this] { layoutEditor(); } }),
      frameTick ({ services, p, p, p, p }, controlSet, panelSet, { content, [this] { layoutEditor(); }, [this] { return layoutPadMode; } }),
      surfacePainter (controlSet, frameTick, p.wrapperType == juce::AudioProcessor::wrapperType_Standalone),
      menuSet (*this, p, p),
      input (*this, services, p, p)
{
    // The window's look and feel draws every menu, alert and tooltip it opens too.
    setLookAndFeel (&lookAndFeel);
    lookAndFeel.installAsDefault();

    addAndMakeVisible (content);

    controlSet.build (Control::nameSpot, Control::padKey);
    // What the processor said before the window opened is old news.
    processor.takeStatuses();

    settings = openSettingsFile();
    panelSet.keepSettingsIn (settings.get());
    const auto stored = readWindowSettings (settings.get());
    zelk::tornavel::currentSkin = stored.skin;
    lookAndFeel.applyPalette();

    controlSet.build (Control::wheel, Control::lfoScope3);
    connectKeys();
    controlSet.connectViews ([this] (const juce::String& text) { showStatus (text); });
    controlSet.applyEngineHelp();

    setResizable (true, true);
    setResizeLimits (700, 604, 1750, 1512);
    if (auto* limits = getConstrainer())
        limits->setFixedAspectRatio ((double) kDesignWidth / (double) kDesignHeight);
    setWantsKeyboardFocus (true);
    // Every pixel of the window is painted (the surface, and the background beside it), so
    // nothing behind it, the host's or the standalone window's own background, is painted first.
    setOpaque (true);
    setSize (kDesignWidth, kDesignHeight);

    // A stored size that doesn't fit this screen (a smaller one, another machine) opens at the
    // largest size that does; the stored choice stays for a screen where it fits. Until the
    // window shows, its frame is only estimated: the watch measures it then and takes the
    // stored size where it fits after all.
    const auto size = windowSizeForScale (largestFittingScale (stored.scale, sizer.roomOnScreen()));
    setSize (size.x, size.y);
    sizer.watchScreen (stored.scale);
    zelk::tornavel::descifreEnabled = stored.descifre;
    controlSet.get<Control::wheel>().setAnimaRate (stored.animaRate);

    controlSet.get<Control::wheel>().repaint();
    frameTick.open();

    startTimer (33);
}

ZelkTornavelEditor::~ZelkTornavelEditor()
{
    stopTimer();
    // Open panels go without storing their state.
    panelSet.dropAll();
    // A press the window leaves unreleased still becomes its step.
    processor.userPressEnded();
    setLookAndFeel (nullptr);
    // The look and feel member hands the process-wide default back when it goes.
}

//==============================================================================
void ZelkTornavelEditor::connectKeys()
{
    auto& c = controlSet;
    c.get<Control::nameSpot>().onClick = [this] { thanks.showOver (content); };
    c.get<Control::prevPresetButton>().onClick = [this] { menuSet.stepPreset (-1); };
    c.get<Control::nextPresetButton>().onClick = [this] { menuSet.stepPreset (+1); };
    c.get<Control::presetButton>().onClick = [this] { menuSet.showPresetMenu(); };
    c.get<Control::saveButton>().onClick = [this] { menuSet.savePreset(); };
    c.get<Control::soundButton>().onClick = [this] { menuSet.showHalfMenu (false); };
    c.get<Control::sequenceButton>().onClick = [this] { menuSet.showHalfMenu (true); };
    c.get<Control::midiKey>().onClick = [this] { menuSet.showMidiLinks(); };
    c.get<Control::skinButton>().onClick = [this] { menuSet.showViewMenu(); };
    c.get<Control::randomKey>().onClick = [this] { panelSet.toggle (PanelKind::randomDock); };
    c.get<Control::undoKey>().onClick = [this] {
        processor.undo();
        controlSet.get<Control::vaivenStrip>().repaint();
    };
    c.get<Control::redoKey>().onClick = [this] {
        processor.redo();
        controlSet.get<Control::vaivenStrip>().repaint();
    };
    c.get<Control::historyKey>().onClick = [this] { panelSet.toggle (PanelKind::history); };
    c.get<Control::resetKey>().onClick = [this] { panelSet.toggle (PanelKind::resetPanel); };
    c.get<Control::padKey>().onClick = [this] { panelSet.toggle (PanelKind::padPanel); };
    c.get<Control::knifeButton>().onClick = [this] { pickEngine (0); };
    c.get<Control::glassButton>().onClick = [this] { pickEngine (1); };
    c.get<Control::vaivenKeepButton>().onClick = [this] { keepVaivenBlend(); };
}

void ZelkTornavelEditor::pickEngine (int mode)
{
    processor.pickEngine (mode);
    controlSet.applyEngineHelp();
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
    uncovered.subtract (sizer.surfaceCover());
    if (uncovered.isEmpty())
        return;
    g.setColour (zelk::tornavel::currentPalette()[zelk::tornavel::Palette::background]);
    g.fillRectList (uncovered);
}

void ZelkTornavelEditor::resized()
{
    sizer.fitSurfaceToWindow();
}

bool ZelkTornavelEditor::closeFirstOpenPanel()
{
    if (panelSet.closeFirstOpen())
        return true;
    if (thanks.isVisible())
    {
        thanks.setVisible (false);
        return true;
    }
    return false;
}

int ZelkTornavelEditor::animaRate() const
{
    return controlSet.get<Control::wheel>().animaRate();
}

void ZelkTornavelEditor::chooseAnimaRate (int rate)
{
    controlSet.get<Control::wheel>().setAnimaRate (rate);
    zelk::tornavel::descifreEnabled = rate == 2 ? false : (settings == nullptr || zelk::tornavel::boolOf (settings->getValue ("descifre"), true));
    if (settings != nullptr)
    {
        settings->setValue ("animaRate", rate);
        settings->saveIfNeeded();
    }
    controlSet.get<Control::wheel>().repaint();
}

void ZelkTornavelEditor::setDescifre (bool on)
{
    zelk::tornavel::descifreEnabled = on;
    if (settings != nullptr)
    {
        settings->setValue ("descifre", zelk::tornavel::descifreEnabled);
        settings->saveIfNeeded();
    }
}

//==============================================================================
void ZelkTornavelEditor::applySkin (int skin)
{
    zelk::tornavel::currentSkin = skin == 0 ? 0 : 1;
    lookAndFeel.applyPalette();
    panelSet.repaintInSkin();
    layoutEditor(); // the display face changes the title's width, and the top row with it
    if (settings != nullptr)
    {
        settings->setValue ("skin", zelk::tornavel::currentSkin);
        settings->saveIfNeeded();
    }
    std::function<void (juce::Component&)> repaintAll = [&repaintAll] (juce::Component& c) {
        c.repaint();
        for (auto* child : c.getChildren())
            repaintAll (*child);
    };
    repaintAll (content);
    repaint();
}

void ZelkTornavelEditor::setScale (float scale)
{
    const float s = std::isfinite (scale) ? juce::jlimit (kMinScale, kMaxScale, scale) : 1.0f;
    sizer.askHostForSize (s, { (int) std::nearbyint (kDesignWidth * s), (int) std::nearbyint (kDesignHeight * s) });
    if (settings != nullptr)
    {
        settings->setValue ("scale", (double) s);
        settings->saveIfNeeded();
    }
}

//==============================================================================
void ZelkTornavelEditor::layoutEditor()
{
    layoutPadMode = processor.rawValue (zelk::tornavel::idx::vaivenPad) > 0.5f;
    const auto layout = layoutControls (SurfacePainter::titleWidth(), layoutPadMode);

    for (int i = 0; i < kNumControls; ++i)
    {
        auto* c = &controlSet.component ((Control) i);
        if (layout.shown[(size_t) i])
            c->setBounds (layout.bounds[(size_t) i]);
        c->setVisible (layout.shown[(size_t) i]);
    }
    // On the pad the controls in and around it stay above the strip where they overlap it.
    if (layoutPadMode)
        for (auto c : padModeFrontOrder())
            component (c).toFront (false);

    // The app's own clock only runs in the standalone program; a host has the song's.
    controlSet.get<Control::tempoKnob>().setEnabled (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone);

    panelSet.placeOpen();
}
