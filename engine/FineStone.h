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

// From FINE STONE (274), FINE MODE (276), FINE SPREAD (278), COARSE (299) and FINE (300).
FineStoneRouting makeFineStoneRouting (const float* values) noexcept;

// One sample of one character through the routing. states: voice 1 left, voice 1 right,
// voice 2 left, voice 2 right. channels is 1 or 2; a mono buffer plays STEREO as PARALLEL.
template <typename Coefficients, typename Tick>
inline void runFineStone (const FineStoneRouting& r, FilterState (&states)[4], const Coefficients& voice1,
                          const Coefficients& voice2, const float* in, float* out, int channels, Tick tick) noexcept
{
    if (! r.on)
    {
        for (int ch = 0; ch < channels; ++ch)
            out[ch] = tick (states[ch], voice1, in[ch]) * r.coarse;
        return;
    }

    if (r.mode == fineSeries)
    {
        for (int ch = 0; ch < channels; ++ch)
            out[ch] = tick (states[2 + ch], voice2, tick (states[ch], voice1, in[ch]) * r.coarse) * r.fine;
        return;
    }

    if (r.mode == fineStereo && channels == 2)
    {
        const float a = tick (states[0], voice1, in[0]) * r.coarse;
        const float b = tick (states[3], voice2, in[1]) * r.fine;
        out[0] = a * r.ownSide + b * r.otherSide;
        out[1] = b * r.ownSide + a * r.otherSide;
        return;
    }

    if (channels == 1)
    {
        const float a = tick (states[0], voice1, in[0]) * r.coarse;
        const float b = tick (states[2], voice2, in[0]) * r.fine;
        out[0] = (a + b) * 0.7071f;
        return;
    }

    const float aLeft = tick (states[0], voice1, in[0]) * r.coarse;
    const float aRight = tick (states[1], voice1, in[1]) * r.coarse;
    const float bLeft = tick (states[2], voice2, in[0]) * r.fine;
    const float bRight = tick (states[3], voice2, in[1]) * r.fine;
    out[0] = r.leftVoice1 * aLeft + r.leftVoice2 * bLeft;
    out[1] = r.rightVoice1 * aRight + r.rightVoice2 * bRight;
}
} // namespace zelk::tornavel
