// Standalone program only: hands the MIDI links menu the way to the audio and MIDI device
// settings of JUCE's standalone window, and the hint line whether its input is muted.
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "editor/MidiLinksMenu.h"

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
    return true;
}();
} // namespace
