// What the open window binds its controls to and reads on its tick beyond what its views see
// (ViewServices.h): the parameter tree its attachments bind to, engine A's display block, the
// LFOs' outputs, whether sound comes in, and the pad engine its pad panel shows and plays. The
// processor implements it; the window's parts hold it, never the whole processor. Message
// thread; what the audio thread publishes is read without waiting.
#pragma once

#include "engine/EngineDisplay.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zelk::pad
{
class Engine;
}

namespace zelk::tornavel
{
class WindowFeed
{
public:
    virtual ~WindowFeed() = default;

    // The parameter tree the controls' attachments bind to.
    virtual juce::AudioProcessorValueTreeState& parameterTree() noexcept = 0;
    // Engine A's display block, copied under its lock.
    virtual EngineDisplay engineDisplay() const noexcept = 0;
    // Writes into `display` what a render publishes of these kNumTableParams values alone once
    // its glide has landed (the character, the lane lengths): what the window shows while no
    // audio block has run since the parameters moved.
    static void showValuesAtRest (EngineDisplay& display, const float* values) noexcept;
    // LFO k's (0..2) output in the last audio block, -1..1.
    virtual float heardLfo (int k) const noexcept = 0;
    // Whether sound came in at the input lately (the standalone's hint).
    virtual bool inputIsHeard() const noexcept = 0;
    // The XY pad's engine, which the pad panel shows and plays.
    virtual zelk::pad::Engine& pad() noexcept = 0;
};
} // namespace zelk::tornavel
