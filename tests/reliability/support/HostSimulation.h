#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <random>
#include <string>

// What a host throws at a plug-in, drawn from a seeded generator so that every failure can be
// replayed: odd block sizes and rates, automation of every parameter, MIDI (well-formed or
// not), play-head positions that jump, loop, go negative or carry no tempo at all, input that
// is silent, hot or not a number, and state blocks that are saved, damaged and loaded again.
namespace zelk::test
{
// The output ceiling of the engine's soft limit: 1 + tanh(x) never reaches 2.
constexpr float kSoftLimit = 2.0f;

class HostRandom
{
public:
    explicit HostRandom (std::uint32_t seed) : engine (seed) {}

    int intIn (int lowest, int highest) { return std::uniform_int_distribution<int> (lowest, highest) (engine); }
    float unit() { return std::uniform_real_distribution<float> (0.0f, 1.0f) (engine); }
    double realIn (double lowest, double highest) { return std::uniform_real_distribution<double> (lowest, highest) (engine); }
    bool chance (double probability) { return std::bernoulli_distribution (probability) (engine); }

    template <typename T, size_t N>
    const T& pick (const T (&items)[N]) { return items[(size_t) intIn (0, (int) N - 1)]; }

    std::mt19937& generator() { return engine; }

private:
    std::mt19937 engine;
};

// The layout a host picks for a mono or stereo track.
juce::AudioProcessor::BusesLayout layoutWithChannels (int channels);

//==============================================================================
// A play head whose answer the host sets before every block. Read on the audio thread only.
class ScriptedPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override;

    bool hasPosition = true;
    PositionInfo info;
};

// Moves a host transport from block to block: stopped, playing on, jumping, looping, running
// backwards from negative positions, with tempos of 0, NaN, infinity or anything in between,
// and with any field missing.
class TransportScript
{
public:
    // Writes the state for the next block of `numSamples` at `sampleRate` into `playHead`.
    void next (HostRandom& random, ScriptedPlayHead& playHead, int numSamples, double sampleRate);

private:
    double ppq = 0.0;
    double bpm = 120.0;
    bool playing = false;
    bool looping = false;
    double loopStart = 0.0, loopEnd = 4.0;
};

//==============================================================================
// Fills every channel of the first `numSamples` samples with one randomly chosen kind of input:
// silence, quiet noise, noise, a full-scale sine, impulses, DC, denormal-sized values, the
// Nyquist tone, noise far above full scale, or noise with NaN and infinite samples in it.
void fillInput (HostRandom& random, juce::AudioBuffer<float>& buffer, int numSamples);

// Adds a block's worth of MIDI: controllers (linked or not), program changes, notes, clocks,
// SysEx, and malformed events (short messages, data bytes with the top bit set, unterminated
// SysEx, meta events). Keeps the block's traffic well under a host's reserved size.
void addRandomMidi (HostRandom& random, juce::MidiBuffer& midi, int numSamples);

// Moves some or all host parameters to random values, the ends of their ranges included,
// the way a host's automation lane would (setValueNotifyingHost, sometimes inside a gesture).
void automateParameters (HostRandom& random, juce::AudioProcessor& processor, bool everyParameter);

//==============================================================================
// A normalised value that the parameter holds exactly as given (int, bool and choice values
// on their steps), so that the value set and the value held can be compared.
float legalValue (juce::AudioProcessorParameter& parameter, float normalised);

// A state block as a host might hand it back: intact, truncated, with flipped bytes, with a
// wrong header, or with its XML edited (numbers that are not numbers, huge or negative values,
// missing or duplicated children, a foreign root type).
juce::MemoryBlock damagedState (HostRandom& random, const juce::MemoryBlock& saved);

//==============================================================================
// The first sample that is not finite or lies beyond the soft limit, as text ("" when none).
std::string findBadSample (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);

// A text naming every parameter whose normalised value is not finite or outside 0..1.
std::string findBadParameters (juce::AudioProcessor& processor);
} // namespace zelk::test
