// Standalone program only: hands the MIDI links menu the way to the audio and MIDI device
// settings of JUCE's standalone window, the hint line whether its input is muted, and the
// window sizing the frame that window puts around the editor.
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "editor/MidiLinksMenu.h"
#include "editor/WindowSizing.h"

namespace
{
const bool registered = [] {
    zelk::tornavel::editor::standaloneDeviceSettings() = [] {
        if (auto* holder = juce::StandalonePluginHolder::getInstance())
            holder->showAudioSettingsDialog();
    };
    zelk::tornavel::editor::standaloneInputMuted() = [] {
        auto* holder = juce::StandalonePluginHolder::getInstance();
        return holder != nullptr && (bool) holder->getMuteInputValue().getValue();
    };
    zelk::tornavel::editor::standaloneWindowFrame() = []() -> std::optional<juce::Point<int>> {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        {
            auto* window = dynamic_cast<juce::StandaloneFilterWindow*> (juce::TopLevelWindow::getTopLevelWindow (i));
            if (window == nullptr || ! window->isShowing())
                continue;
            // Its title bar and borders, the bar above the editor while the input is muted
            // (JUCE's notice, 30 pixels), and the window manager's frame.
            auto frame = window->getContentComponentBorder();
            auto* holder = window->getPluginHolder();
            if (holder != nullptr && holder->getProcessorHasPotentialFeedbackLoop() && (bool) holder->getMuteInputValue().getValue())
                frame.setTop (frame.getTop() + 30);
            if (auto* peer = window->getPeer())
                if (const auto border = peer->getFrameSizeIfPresent())
                    frame = frame.addedTo (*border);
            return juce::Point<int> { frame.getLeftAndRight(), frame.getTopAndBottom() };
        }
        return std::nullopt;
    };
    return true;
}();
} // namespace
