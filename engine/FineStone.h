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
// `ticks (states, coefficients, x, y, count)` runs one voice on `count` (1 or 2) channels that
// share its coefficients.
template <typename Coefficients, typename Ticks>
inline void runFineStone (const FineStoneRouting& r, FilterState (&states)[4], const Coefficients& voice1,
                          const Coefficients& voice2, const float* in, float* out, int channels, Ticks ticks) noexcept
{
    FilterState* const voice1States[2] = { &states[0], &states[1] };
    FilterState* const voice2States[2] = { &states[2], &states[3] };

    if (! r.on)
    {
        ticks (voice1States, voice1, in, out, channels);
        for (int ch = 0; ch < channels; ++ch)
            out[ch] *= r.coarse;
        return;
    }

    if (r.mode == fineStereo && channels == 2)
    {
        // Voice 1 on the left input, voice 2 on the right one.
        float a = 0.0f, b = 0.0f;
        ticks (voice1States, voice1, &in[0], &a, 1);
        ticks (voice2States + 1, voice2, &in[1], &b, 1);
        a *= r.coarse;
        b *= r.fine;
        out[0] = a * r.ownSide + b * r.otherSide;
        out[1] = b * r.ownSide + a * r.otherSide;
        return;
    }

    float a[2] {}, b[2] {};
    if (r.mode == fineSeries)
    {
        ticks (voice1States, voice1, in, a, channels);
        for (int ch = 0; ch < channels; ++ch)
            a[ch] *= r.coarse;
        ticks (voice2States, voice2, a, b, channels);
        for (int ch = 0; ch < channels; ++ch)
            out[ch] = b[ch] * r.fine;
        return;
    }

    ticks (voice1States, voice1, in, a, channels);
    ticks (voice2States, voice2, in, b, channels);
    for (int ch = 0; ch < channels; ++ch)
    {
        a[ch] *= r.coarse;
        b[ch] *= r.fine;
    }
    if (channels == 1)
    {
        out[0] = (a[0] + b[0]) * 0.7071f;
        return;
    }
    out[0] = r.leftVoice1 * a[0] + r.leftVoice2 * b[0];
    out[1] = r.rightVoice1 * a[1] + r.rightVoice2 * b[1];
}
} // namespace zelk::tornavel
