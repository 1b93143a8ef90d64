// The pad key's panel as the window hosts it: opened over the lower half of the surface in the
// colours of the current skin, closed by its key, its own CLOSE and Escape. Every pad setting
// lives in the processor's pad engine, so closing the panel loses nothing but its trail.
// Message thread only.
#include "editor/ZelkTornavelEditor.h"

#include "pad/PadPanel.h"
#include "processor/ZelkTornavelProcessor.h"
#include "ui/DrawingHelpers.h"
#include "ui/MidiLearnMenus.h"
#include "ui/Skins.h"

namespace
{
// The pad parameters "padX", "padY", "padZ", "padW" follow the panel's axes 0 to 3.
constexpr int kFirstPadParameter = 336;

zelk::pad::Style padStyleForCurrentSkin()
{
    using zelk::tornavel::Palette;
    const auto& palette = zelk::tornavel::currentPalette();

    zelk::pad::Style style;
    style.title = "WXYZ";
    style.background = palette[Palette::background];
    style.well = palette[Palette::well];
    style.text = palette[Palette::ink];
    style.dimText = zelk::tornavel::readableColour (palette[Palette::dim], palette[Palette::panel], 5.0);
    style.accent = palette[Palette::cool];
    style.line = palette[Palette::shade];
    // The panel's small texts (10.5 and 11) would not read at the smaller sizes: 14 at least.
    style.font = [] (float height) {
        juce::Font font (juce::jmax (14.0f, height));
        font.setExtraKerningFactor (0.06f);
        return font;
    };
    style.drawFrame = [] (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& title) {
        zelk::tornavel::drawPanel (g, bounds, title, true);
    };
    return style;
}
} // namespace

void ZelkTornavelEditor::toggleZelkPad()
{
    if (padPanel != nullptr)
    {
        padPanel.reset();
        padKey.setToggleState (false, juce::dontSendNotification);
        return;
    }

    // The RANDOM dock, the RESET panel and the pad share the lower half: one at a time.
    if (randomDock != nullptr)
        toggleRandomDock();
    if (resetPanel != nullptr)
        toggleResetPanel();

    auto learn = [this] (std::vector<int> axes, juce::String title, juce::Component* anchor) {
        for (auto& axis : axes)
            axis += kFirstPadParameter;
        zelk::tornavel::ui::showMidiMenuFor (processor, std::move (axes), std::move (title), anchor,
                                             [this] (const juce::String& text) { statusCallback (text); });
    };
    padPanel = std::make_unique<zelk::pad::Panel> (*processor.padEngine, padStyleForCurrentSkin(), std::move (learn), statusCallback);

    // CLOSE and Escape arrive from inside the panel's own handlers: close it after they return.
    juce::Component::SafePointer<ZelkTornavelEditor> safe (this);
    padPanel->onClose = [safe] {
        juce::MessageManager::callAsync ([safe] {
            if (safe != nullptr && safe->padPanel != nullptr)
                safe->toggleZelkPad();
        });
    };

    content.addAndMakeVisible (*padPanel);
    padKey.setToggleState (true, juce::dontSendNotification);
    layoutEditor();
    if (padPanel->isShowing())
        padPanel->grabKeyboardFocus();
}

void ZelkTornavelEditor::placePadPanel()
{
    if (padPanel == nullptr)
        return;
    padPanel->setBounds (zelk::tornavel::editor::padPanelBounds());
    padPanel->toFront (false);
}
