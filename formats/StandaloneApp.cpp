// Standalone program only: the application around JUCE's standalone window. It does what JUCE's
// own standalone application does (the same settings file, window and quitting) and adds the
// JACK MIDI input that follows the window's audio device.
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "formats/JackLibrary.h"
#include "formats/JackMidiInput.h"
#include "model/OutsideXml.h"

#include <memory>

namespace
{
class StandaloneApp final : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        // ~/.config/ZELK TORNAVEL.settings, where JUCE's standalone application keeps the device
        // settings and the plug-in's state: a musician's choices carry over.
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        // JUCE reads the file with its own parser: it is made safe to open first. One that
        // can't be (a folder it may not write) is not opened, and nothing is kept this time.
        if (! zelk::tornavel::readySettingsFile (options.getDefaultFile()))
        {
            options.filenameSuffix = ".settings.unopened";
            options.doNotSave = true;
        }
        properties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // Looking for a JACK server that isn't running makes libjack talk on the console.
        zelk::tornavel::standalone::JackLibrary::silenceMessages();
        const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        window = std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(), background, properties.getUserSettings(), false);

        auto& holder = *window->getPluginHolder();
        jackMidi = std::make_unique<zelk::tornavel::standalone::JackMidiInput> (holder.deviceManager, holder.player);

        window->setVisible (true);
    }

    void shutdown() override
    {
        jackMidi = nullptr; // it hands MIDI to the window's player
        window = nullptr;
        properties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        // An open dialog is closed first; quitting waits a moment for it to go.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
            return;
        }
        quit();
    }

private:
    juce::ApplicationProperties properties;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
    std::unique_ptr<zelk::tornavel::standalone::JackMidiInput> jackMidi;
};
} // namespace

// JUCE's standalone wrapper starts this application instead of its own (the target defines
// JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP).
START_JUCE_APPLICATION (StandaloneApp)
