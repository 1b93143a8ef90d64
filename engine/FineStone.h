#pragma once

#include "engine/FilterStage.h"

#include <cstdint>

namespace zelk::tornavel
{
// FINE STONE: a second voice of the same character that reads the same lanes FINE LAG steps
// behind and FINE OFFSET octaves away, run after voice 1 (SERIES), beside it (PARALLEL) or
// on the other channel (STEREO). COARSE and FINE set the two voices' levels, 0.8 being unity.
// The routing is the same for KNIFE and GLASS: runFineStone takes the character's tick.

enum FineMode : int32_t
{
    fineSeries = 0,
    fineParallel = 1,
    fineStereo = 2
};

struct FineStoneRouting
{
    bool on = false;
    int32_t mode = fineStereo;
    float coarse = 1.0f; // voice 1 level
    float fine = 1.0f;   // voice 2 level
    // PARALLEL on a stereo buffer: voice 1 and voice 2 panned apart by SPREAD
    float leftVoice1 = 0.70710678f, leftVoice2 = 0.70710678f;
    float rightVoice1 = 0.70710678f, rightVoice2 = 0.70710678f;
    // STEREO: how much of each voice stays on its own side
    float ownSide = 0.8f, otherSide = 0.2f;
};

// From FINE STONE, FINE MODE, FINE SPREAD, COARSE and FINE.
FineStoneRouting makeFineStoneRouting (const float* values) noexcept;

// Lanes 0 and 1 into the first `channels` (1 or 2) outputs.
inline void storeChannels (float* out, Float4 v, int channels) noexcept
{
    out[0] = v[0];
    if (channels == 2)
        out[1] = v[1];
}

// One sample of one character through the routing. voices: the memories of voice 1 and of
// voice 2 (each on both channels); in: the left and right input in lanes 0 and 1 and again in
// lanes 2 and 3. channels is 1 or 2; a mono buffer plays STEREO as PARALLEL.
// `tick (memories, coefficients, x, lanes)` runs one voice on the channels `lanes` names and
// returns its output in lanes 0 and 1.
template <typename Coefficients, typename Tick>
inline void runFineStone (const FineStoneRouting& r, VoiceMemories (&voices)[2], const Coefficients& voice1,
                          const Coefficients& voice2, Float4 in, float* out, int channels, Tick tick) noexcept
{
    const auto lanes = channels == 2 ? VoiceLanes::both : VoiceLanes::left;

    if (! r.on)
    {
        const Float4 a = tick (voices[0], voice1, in, lanes) * splat4 (r.coarse);
        storeChannels (out, a, channels);
        return;
    }

    if (r.mode == fineStereo && channels == 2)
    {
        // Voice 1 on the left input, voice 2 on the right one.
        const float a = tick (voices[0], voice1, in, VoiceLanes::left)[0] * r.coarse;
        const float b = tick (voices[1], voice2, in, VoiceLanes::right)[1] * r.fine;
        out[0] = a * r.ownSide + b * r.otherSide;
        out[1] = b * r.ownSide + a * r.otherSide;
        return;
    }

    if (r.mode == fineSeries)
    {
        const Float4 a = tick (voices[0], voice1, in, lanes) * splat4 (r.coarse);
        const Float4 b = tick (voices[1], voice2, lowHalfTwice (a), lanes) * splat4 (r.fine);
        storeChannels (out, b, channels);
        return;
    }

    const Float4 a = tick (voices[0], voice1, in, lanes) * splat4 (r.coarse);
    const Float4 b = tick (voices[1], voice2, in, lanes) * splat4 (r.fine);
    if (channels == 1)
    {
        out[0] = (a[0] + b[0]) * 0.7071f;
        return;
    }
    out[0] = r.leftVoice1 * a[0] + r.leftVoice2 * b[0];
    out[1] = r.rightVoice1 * a[1] + r.rightVoice2 * b[1];
}
} // namespace zelk::tornavel
