#include "editor/ZelkTornavelEditor.h"

#include "processor/ZelkTornavelProcessor.h"

namespace
{
constexpr int kDesignWidth = 1000;
constexpr int kDesignHeight = 864;
constexpr float kStartScale = 0.7f;
} // namespace

ZelkTornavelEditor::ZelkTornavelEditor (ZelkTornavelProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    processor.onStatus = [this] (const juce::String& text) { showStatus (text); };
    setSize (juce::roundToInt (kDesignWidth * kStartScale), juce::roundToInt (kDesignHeight * kStartScale));
    startTimer (33);
}

ZelkTornavelEditor::~ZelkTornavelEditor()
{
    processor.onStatus = nullptr;
    stopTimer();
}

void ZelkTornavelEditor::showStatus (const juce::String& text)
{
    statusText = text;
    statusTime = juce::Time::getMillisecondCounter();
    repaint();
}

void ZelkTornavelEditor::timerCallback()
{
    // The RANDOM request waits until the RANDOM dock exists to answer it.
}

void ZelkTornavelEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0b0c10));
    g.setColour (juce::Colour (0xffe8e6e3));
    g.setFont (juce::Font (28.0f, juce::Font::bold));
    g.drawText ("ZELK TORNAVEL", getLocalBounds().removeFromTop (getHeight() / 2), juce::Justification::centredBottom);
    g.setFont (juce::Font (14.0f));
    g.drawText (statusText, getLocalBounds().removeFromBottom (32).reduced (12, 0), juce::Justification::centredLeft);
}

void ZelkTornavelEditor::resized() {}
