#pragma once

#include "processor/ZelkTornavelProcessor.h"
#include "tests/pad/EngineTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zelk::test
{
// One processor whose pad engine runs on a clock the test moves: the engine's own timer is
// stopped and every tick is called by hand.
struct PadRig
{
    PadRig()
    {
        engine.stopTimer();
        zelk::pad::EngineTestAccess::setClock (engine, [this] { return nowMs; });
    }

    void tick (double ms = 16.0)
    {
        nowMs += ms;
        engine.timerCallback();
    }

    juce::RangedAudioParameter& param (const juce::String& id) { return *processor.parameterTree().getParameter (id); }
    float value (const juce::String& id) { return param (id).getValue(); }
    void set (const juce::String& id, float normalised) { param (id).setValueNotifyingHost (normalised); }

    // Moves the pad as a host or a mapped controller would, then lets the timer pass it on.
    void movePad (float x, float y)
    {
        set ("padX", x);
        set ("padY", y);
        tick();
    }

    // The transport as the audio thread hands it over, one part changed.
    void setTempo (double bpm) { changeTransport ([bpm] (auto& t) { t.bpm = bpm; }); }
    void setSongPosition (double ppq) { changeTransport ([ppq] (auto& t) { t.ppq = ppq; }); }
    void setPlaying (bool playing) { changeTransport ([playing] (auto& t) { t.playing = playing; }); }
    template <typename Change>
    void changeTransport (Change change)
    {
        auto transport = engine.transport();
        change (transport);
        engine.setTransport (transport);
    }

    void applyNamed (const juce::String& name)
    {
        for (const auto& t : engine.builtInTemplates())
            if (t.name == name)
                engine.applyTemplate (t, false);
    }

    juce::MemoryBlock saveState()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void loadState (const juce::MemoryBlock& block) { processor.setStateInformation (block.getData(), (int) block.getSize()); }

    // The place of table parameter `index` in the pad's list of candidate targets, or -1.
    int candidatePosition (int index) const
    {
        const auto& list = engine.candidateTableIndices();
        const auto at = std::find (list.begin(), list.end(), index);
        return at == list.end() ? -1 : (int) (at - list.begin());
    }
    int numCandidates() const { return (int) engine.candidateTableIndices().size(); }

    ZelkTornavelProcessor processor;
    zelk::pad::Engine& engine { processor.pad() };
    double nowMs = 10000.0;
};

// Counts the change gestures a parameter reports, as a host would see them.
struct GestureCounter : public juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }
    bool open() const { return begun > ended; }

    juce::AudioProcessorParameter& parameter;
    int begun = 0, ended = 0;
};
} // namespace zelk::test
