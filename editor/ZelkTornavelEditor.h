#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ZelkTornavelProcessor;

// The plug-in window. It installs its status-line setter in the processor while it lives.
class ZelkTornavelEditor : public juce::AudioProcessorEditor,
                           public juce::Timer
{
public:
    explicit ZelkTornavelEditor (ZelkTornavelProcessor&);
    ~ZelkTornavelEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    void showStatus (const juce::String& text);
    juce::String getStatusText() const { return statusText; }

private:
    ZelkTornavelProcessor& processor;
    juce::String statusText;
    juce::uint32 statusTime = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelkTornavelEditor)
};
