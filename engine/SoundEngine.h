#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace zelk::tornavel
{
// What the audio callback gives every render of a sub-block.
struct TransportInfo
{
    bool fromHost = true;   // false in the standalone program
    bool playing = false;
    double bpm = 120.0;
    double ppq = 0.0;       // quarter notes at the sub-block's first sample
    double beatsPerBar = 4.0;
};

// One step-sequenced filter with both characters, its modules and its mixer. A plain value
// type: everything but displayLock may be copied byte for byte (engine B is a copy of A).
class SoundEngine
{
public:
    SoundEngine() = default;
    SoundEngine (const SoundEngine& other) { copyStateFrom (other); }
    SoundEngine& operator= (const SoundEngine& other) { copyStateFrom (other); return *this; }

    void reset (double sampleRate);
    // Renders one sub-block (at most 64 samples) in place with the 336 values to use.
    void render (const float* values, juce::AudioBuffer<float>& block, const TransportInfo& transport);

    double getSampleRate() const { return state.sampleRate; }

    juce::SpinLock displayLock; // held while the display block is written or copied

private:
    struct State
    {
        double sampleRate = 48000.0;
    };

    void copyStateFrom (const SoundEngine& other) { state = other.state; }

    State state;
};
} // namespace zelk::tornavel
