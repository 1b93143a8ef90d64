// The VAIVEN morph as the processor keeps it: the stored shores, their values as plain lanes for
// the audio thread, where the ferry, the puck and the tide are, which two shores the engines hold
// on the pad, and the block's morphed values. Owns all of that; calls the table parameters'
// range conversions (handed over at construction), the morph's geometry (VaivenMorph.h) and the
// heard state it publishes the ferry and the puck to.
// Threads: the shores are stored on the message thread (or a host's restore) under the owner's
// identity lock; lanes are published from any thread under the lanes' spin lock; run and
// everything it keeps belong to the audio thread, which only ever tries that lock once.
#pragma once

#include "processor/HeardState.h"
#include "processor/ViewServices.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>

namespace zelk::tornavel
{
class VaivenStage
{
public:
    // Shore values as plain lanes for the audio thread: eight lanes of kNumTableParams
    // normalised values, the flags of the lanes that hold a shore, and a version count.
    struct ShoreLanes
    {
        std::array<std::vector<float>, 8> lanes;
        std::array<bool, 8> present {};
        juce::uint32 version = 0;
    };

    // `tableParams`: the owner's kNumTableParams table parameters. The array outlives the stage;
    // its entries are set before the first block and the first publication.
    explicit VaivenStage (juce::RangedAudioParameter* const* tableParams);

    //==============================================================================
    // The stored shores (message thread, or a host's restore; the owner holds its identity lock
    // while it stores them, so a saving thread reads them whole).

    const ShoreArray& shores() const noexcept { return stored; }
    // Takes shores already cleaned (A empty, numbers finite and within range).
    void storeShores (const ShoreArray& cleanShores) { stored = cleanShores; }
    // Hands cleaned shores to the audio thread's lanes, one short hold of the lanes' lock per
    // shore. Any thread.
    void publishLanes (const ShoreArray& cleanShores);

    // How each parameter morphs: 0 not at all, 1 blended, 2 switched (morphKindOf).
    const std::vector<int>& morphKinds() const noexcept { return kinds; }

    //==============================================================================
    // The audio thread.

    // What the stage needs of the block's transport.
    struct Block
    {
        int numSamples = 0;
        double sampleRate = 0.0;
        double tempo = 0.0;          // as the host reports it (the block's beats fall back)
        bool hostPlays = false;      // a host (not the standalone) plays with a position
        double hostPosition = 0.0;   // quarter notes at the block's first sample
    };

    // One block of the morph. `valuesA` holds the block's knobs and becomes engine A's values;
    // `valuesB` becomes engine B's. While VAIVEN is off the ferry and the puck follow their knobs
    // and nothing else moves: returns false. Otherwise sets `weightOfB`, engine B's share at the
    // end of the block, and returns true. Publishes the ferry and the puck to `heard`.
    bool run (const Block& block, float* valuesA, float* valuesB, HeardState& heard, float& weightOfB) noexcept;

    //==============================================================================
    // What the audio thread keeps between blocks, for checks made while it rests.

    double ferry() const noexcept { return ferryPosition; }
    double puck (int axis) const noexcept { return puckPosition[axis == 0 ? 0 : 1]; }
    // The shore engine A (slot 0) or engine B (slot 1) holds on the pad.
    int pairShore (int slot) const noexcept { return crossingPair[slot == 0 ? 0 : 1]; }
    // The tide's position in cycles.
    double tidePhase() const noexcept { return tideCycles; }
    // Engine A's values of the last morphed block, normalised.
    const float* engineANormalised() const noexcept { return morphValues[rowEngineA]; }
    // The audio thread's copy of the lanes.
    const ShoreLanes& audioLanes() const noexcept { return pickedUp; }
    // The lanes as last published, copied under the lanes' lock (allocates: never on the audio
    // thread).
    ShoreLanes publishedLanes() const;

    // One publication of lanes, holding the lanes' lock from construction to destruction: the
    // way publishLanes hands a shore over, and the way a test holds a publication half-way to
    // see that the audio thread never waits for it. Any thread but the audio thread.
    class LanePublication
    {
    public:
        explicit LanePublication (VaivenStage& stage) noexcept;
        ~LanePublication();
        // Lane `lane` (1..7) takes kNumTableParams normalised values, or none; the version moves.
        void write (int lane, const float* normalised) noexcept;
        void clear (int lane) noexcept;

    private:
        VaivenStage& owner;
        JUCE_DECLARE_NON_COPYABLE (LanePublication)
    };

private:
    static constexpr int rowKnobs = 0, rowEngineA = 1, rowEngineB = 2; // rows of morphValues

    // The morph's conversions between plain and normalised units, remembered per parameter:
    // from block to block most entries repeat (knobs at rest, switched values between shore
    // passages), so only the ones that moved go through their range again.
    struct ConversionMemo
    {
        float input[kNumTableParams];
        float output[kNumTableParams];
        void forget() noexcept;
    };

    // One try of the lanes' lock: newly published shores reach the audio lanes.
    void pickUpShores() noexcept;

    juce::RangedAudioParameter* const* params;
    std::vector<int> kinds;

    // The stored shores (message thread).
    ShoreArray stored;

    // The lanes: published under lanesLock, picked up by the audio thread.
    int laneSize = kNumTableParams;
    mutable juce::SpinLock lanesLock;
    ShoreLanes published; // guarded by lanesLock
    ShoreLanes pickedUp;  // audio thread only

    // Audio thread. Kept in double: a long crossing in small blocks moves by steps far below a
    // float's resolution near 1, and must still arrive on time.
    double ferryPosition = 0.0;
    double puckPosition[2] { 0.0, 0.0 };
    int crossingPair[2] { 0, 1 };
    double tideCycles = 0.0;
    float morphValues[3][kNumTableParams] {};
    ConversionMemo knobMemo, memoA, memoB;

    JUCE_DECLARE_NON_COPYABLE (VaivenStage)
};
} // namespace zelk::tornavel
