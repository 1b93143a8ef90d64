// The pad key's panel as the window makes it: in the colours of the current skin, its MIDI learn
// on the pad parameters. It opens and closes as every panel does (EditorPanels.cpp). Every pad
// setting lives in the processor's pad engine, so closing the panel loses nothing but its trail.
// Message thread only.
#include "editor/Panels.h"
#include "editor/PadStyle.h"

#include "pad/PadPanel.h"
#include "processor/ZelkTornavelProcessor.h"
#include "ui/MidiLearnMenus.h"

namespace
{
// The pad parameters "padX", "padY", "padZ", "padW" follow the panel's axes 0 to 3.
constexpr int kFirstPadParameter = zelk::tornavel::idx::padX;
} // namespace

void zelk::tornavel::editor::Panels::makePadPanel()
{
    auto learn = [this] (std::vector<int> axes, juce::String title, juce::Component* anchor) {
        for (auto& axis : axes)
            axis += kFirstPadParameter;
        zelk::tornavel::ui::showMidiMenuFor (*processor.midiMap, std::move (axes), std::move (title), anchor,
                                             [this] (const juce::String& text) { window.report (text); });
    };
    pad = std::make_unique<zelk::pad::Panel> (*processor.padEngine, padStyleForCurrentSkin(), std::move (learn), window.report);
    pad->onClose = [this] { closeLater (PanelKind::padPanel); };
}
