#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <vector>

namespace zelk::pad
{
// A named set of pad targets for one mode.
struct PadTemplate
{
    juce::String name;
    bool corners = false;
    juce::String t[4];
    juce::String c[4];
    bool d[4] { false, false, false, false };
};

using PadTemplateList = std::vector<PadTemplate>;

// Turns the four pad parameters into values of chosen target parameters. Its settings live in
// the "PAD" child of the parameter tree's state; its own work runs on the message thread.
class Engine : private juce::Timer
{
public:
    Engine (juce::AudioProcessorValueTreeState& state,
            std::vector<int> candidateIndices,
            std::function<juce::String (int)> sectionTitleOf,
            PadTemplateList builtInTemplates,
            juce::File userTemplatesFile,
            bool allowRandom,
            juce::String idPrefix);
    ~Engine() override;

    // Transport handed over by the audio thread every block.
    std::atomic<double> bpm { 120.0 };
    std::atomic<double> ppq { 0.0 };
    std::atomic<bool> playing { false };

    // Moves on host threads as well as the message thread.
    std::atomic<int> changeCount { 0 };

    juce::AudioProcessorValueTreeState& apvts;
    std::vector<int> candidates;
    std::function<juce::String (int)> sectionTitle;
    PadTemplateList builtIns;
    juce::File templatesFile;
    bool randomAllowed = true;
    juce::String prefix;
    juce::RangedAudioParameter* axes[4] {}; // X, Y, Z, W

private:
    void timerCallback() override {}
};

// The twelve built-in templates.
PadTemplateList builtInTemplates();
} // namespace zelk::pad
