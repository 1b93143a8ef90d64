// The pad key's panel as the window hosts it: opened over the lower half of the surface in the
// colours of the current skin, closed by its key, its own CLOSE and Escape. Every pad setting
// lives in the processor's pad engine, so closing the panel loses nothing but its trail.
// Message thread only.
#include "editor/ZelkTornavelEditor.h"
#include "editor/PadStyle.h"

#include "pad/PadPanel.h"
#include "processor/ZelkTornavelProcessor.h"
#include "ui/DrawingHelpers.h"
#include "ui/MidiLearnMenus.h"
#include "ui/Skins.h"

namespace
{
// The pad parameters "padX", "padY", "padZ", "padW" follow the panel's axes 0 to 3.
constexpr int kFirstPadParameter = zelk::tornavel::idx::padX;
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
        zelk::tornavel::ui::showMidiMenuFor (*processor.midiMap, std::move (axes), std::move (title), anchor,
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
