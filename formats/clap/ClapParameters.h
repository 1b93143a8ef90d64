#pragma once

#include "formats/clap/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace zelk::tornavel::clap
{
// The host's view of a processor's parameters, in the processor's index order.
//
// Ids are a hash of each parameter's string id, so they stay the same across versions and
// sessions whatever the order. Stepped parameters (choices, switches, integers) travel as their
// plain integer values, as the standard asks; continuous ones travel as the knob position 0..1,
// so automation drawn by a host moves the way the plug-in's own knobs do, skew included.
//
// Built on the main thread at init and never changed; lookups are safe on any thread.
class ParameterMap
{
public:
    explicit ParameterMap (juce::AudioProcessor& processor);

    int size() const noexcept { return (int) slots.size(); }

    // The slot of a host id; the cookie from get_info is trusted only when it matches the id.
    // -1 when the id is unknown.
    int indexOf (clap_id id, const void* cookie = nullptr) const noexcept;
    clap_id idAt (int index) const noexcept { return slots[(size_t) index].id; }
    void* cookieAt (int index) const noexcept { return const_cast<Slot*> (&slots[(size_t) index]); }
    juce::AudioProcessorParameter& parameter (int index) const noexcept { return *slots[(size_t) index].parameter; }

    bool fillInfo (int index, clap_param_info_t& info) const;

    // Conversions between the host's values and JUCE's normalised values; out-of-range and
    // non-finite host values are clamped to the nearest legal value.
    double toHost (int index, float normalised) const noexcept;
    float toNormalised (int index, double hostValue) const noexcept;
    double currentHostValue (int index) const noexcept;

    // UTF-8 text, cut on a character boundary to fit `capacity` with its terminating zero.
    bool valueToText (int index, double hostValue, char* out, uint32_t capacity) const;
    bool textToValue (int index, const char* text, double& hostValue) const;

    // FNV-1a of the UTF-8 id, never CLAP_INVALID_ID.
    static clap_id hashId (const juce::String& parameterId) noexcept;

private:
    struct Slot
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        clap_id id = CLAP_INVALID_ID;
        bool stepped = false;       // host values are integers
        bool plainSteps = false;    // stepped through the parameter's own range (else 0..steps-1)
        bool isEnum = false;
        int numSteps = 0;
        double minimum = 0.0, maximum = 1.0;
        juce::String module;
    };

    std::vector<Slot> slots;
    std::vector<std::pair<clap_id, int>> sortedIds;
};

// Parameter changes made inside the plug-in on their way to the host.
//
// Changes from the message thread (the editor's gestures, preset loads, the pad engine) keep
// their order in a lock-free queue; if it ever fills, the parameter's final value is still sent.
// Changes made by the audio thread inside processBlock (MIDI-mapped controllers) are marks per
// parameter, sent as values the host must not record as automation.
// Producers: any thread; the audio thread only marks. Consumer: the one thread that runs
// process() or flush(), never both at once.
class OutgoingChanges
{
public:
    enum class Kind : uint8_t
    {
        gestureBegin,
        value,
        gestureEnd
    };

    explicit OutgoingChanges (int numParameters, int capacity = 4096);

    // Any thread but the audio thread. Returns true when this is the first change since the
    // last drain, the moment to ask the host for a flush.
    bool push (int index, Kind kind, float normalised);

    // The audio thread, inside processBlock.
    void markFromAudio (int index) noexcept;

    // `emit (index, kind, normalised, fromAudio)`; a mark or an overflowed value carries a
    // negative normalised value: send the parameter's current value.
    template <typename Emit>
    void drain (Emit&& emit)
    {
        pendingSinceDrain.store (false);

        const auto ready = fifo.read (fifo.getNumReady());
        for (int i = 0; i < ready.blockSize1; ++i)
            emitEntry (entries[(size_t) (ready.startIndex1 + i)], emit);
        for (int i = 0; i < ready.blockSize2; ++i)
            emitEntry (entries[(size_t) (ready.startIndex2 + i)], emit);

        if (overflowAny.exchange (false))
            for (int i = 0; i < numParams; ++i)
                if (overflowed[(size_t) i].exchange (false))
                    emit (i, Kind::value, -1.0f, false);

        if (audioAny.exchange (false))
            for (int i = 0; i < numParams; ++i)
                if (fromAudio[(size_t) i].exchange (false))
                    emit (i, Kind::value, -1.0f, true);
    }

private:
    struct Entry
    {
        int index = 0;
        Kind kind = Kind::value;
        float normalised = 0.0f;
    };

    template <typename Emit>
    static void emitEntry (const Entry& entry, Emit& emit)
    {
        emit (entry.index, entry.kind, entry.normalised, false);
    }

    const int numParams;
    juce::AbstractFifo fifo;
    std::vector<Entry> entries;
    juce::CriticalSection producerLock; // never taken by the audio thread
    std::vector<std::atomic<bool>> overflowed, fromAudio;
    std::atomic<bool> overflowAny { false }, audioAny { false }, pendingSinceDrain { false };
};
} // namespace zelk::tornavel::clap
