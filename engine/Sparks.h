#pragma once

#include "engine/FilterStage.h"
#include "engine/Formants.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace zelk::tornavel
{
// SPARKS: SPIN heats the high band before the edge (a lopsided drive for KNIFE, a plain
// tanh heat for GLASS), the exciter throws odd and even harmonics off above the edge, and
// CRUSH holds samples and cuts the levels after it. SPARKS off silences all three.

struct SparksSettings
{
    float spin = 0.0f; // SPIN while SPARKS is on, else 0
    // KNIFE drive: (tanh (d x + bias) - tanh (bias)) x norm
    float knifeDrive = 1.0f, knifeBias = 0.0f, knifeBiasTanh = 0.0f, knifeNorm = 1.0f;
    // GLASS heat: tanh (h x) x norm
    float glassHeat = 1.0f, glassNorm = 1.0f;
    // Both curves on both channels in one vector step (lanes: KNIFE left, right, GLASS left,
    // right): x times the drive plus the bias, then after the tanh less the offset, times the norm.
    Float4 driveLanes = splat4 (1.0f), biasLanes = splat4 (-0.0f), offsetLanes {}, normLanes = splat4 (1.0f);
    float amount = 0.0f; // SPARKS AMOUNT while SPARKS is on, else 0
    float crush = 0.0f;  // CRUSH while SPARKS is on, else 0
    float decimation = 1.0f; // samples each crushed sample is held, on average
    float levels = 65536.0f; // quantisation steps per unit
};

// From SPARKS, SPIN, SPARKS AMOUNT and CRUSH.
SparksSettings makeSparksSettings (const float* values) noexcept;

// Thickens without getting louder at low level.
inline float spinKnife (const SparksSettings& s, float x) noexcept
{
    return (fastTanh (s.knifeDrive * x + s.knifeBias) - s.knifeBiasTanh) * s.knifeNorm;
}

inline float spinGlass (const SparksSettings& s, float x) noexcept
{
    return fastTanh (s.glassHeat * x) * s.glassNorm;
}

// The exciter's band: 1.5 x the sounding cutoff, at least 2500 Hz, then at most
// min (ceiling, 12 kHz) (the ceiling wins at low sample rates, keeping it below Nyquist).
float sparksBandHz (float cutoffHz, const RateInfo& rate) noexcept;

// The exciter's memories of both channels in lanes (left, right, two lanes unused): its three
// stages' p and q, for a run of samples.
struct SparksLanes
{
    Float4 p[3] {}, q[3] {};

    SparksLanes() = default;

    explicit SparksLanes (const float (&memories)[2][6]) noexcept
    {
        for (int stage = 0; stage < 3; ++stage)
        {
            p[stage] = makeFloat4 (memories[0][2 * stage], memories[1][2 * stage], 0.0f, 0.0f);
            q[stage] = makeFloat4 (memories[0][2 * stage + 1], memories[1][2 * stage + 1], 0.0f, 0.0f);
        }
    }

    // Back into the memories of the first `channels` channels.
    void store (float (&memories)[2][6], int channels) const noexcept
    {
        storeChannel<0> (memories[0]);
        if (channels == 2)
            storeChannel<1> (memories[1]);
    }

private:
    template <int Channel>
    void storeChannel (float (&memories)[6]) const noexcept
    {
        for (int stage = 0; stage < 3; ++stage)
        {
            memories[2 * stage] = p[stage][Channel];
            memories[2 * stage + 1] = q[stage][Channel];
        }
    }
};

// The exciter on w (left and right in lanes 0 and 1), with Butterworth stages at the band:
// returns the harmonics to add (already scaled by 1.6 x amount).
inline Float4 sparksTicks (SparksLanes& m, const ButterworthCoefficients& band, float amount, Float4 w) noexcept
{
    const Float4 g = splat4 (band.g), k = splat4 (kButterworthDamping), h = splat4 (band.h);
    const Float4 first = svfTick4 (m.p[0], m.q[0], g, k, h, w).high;
    const Float4 high = svfTick4 (m.p[1], m.q[1], g, k, h, first).high;
    const Float4 harmonics = fastTanh4 (splat4 (3.0f) * high) * splat4 (0.6f) + abs4 (high) * splat4 (0.8f); // odd and even
    const Float4 lifted = svfTick4 (m.p[2], m.q[2], g, k, h, harmonics).high;
    return lifted * splat4 (1.6f) * splat4 (amount);
}

// The same on one channel's memories.
inline float sparksTick (float (&memories)[6], const ButterworthCoefficients& band, float amount, float w) noexcept
{
    float both[2][6] {};
    std::copy (std::begin (memories), std::end (memories), both[0]);
    SparksLanes lanes (both);
    const float harmonics = sparksTicks (lanes, band, amount, splat4 (w))[0];
    lanes.store (both, 1);
    std::copy (std::begin (both[0]), std::end (both[0]), memories);
    return harmonics;
}

// CRUSH's clock, once per sample before the channels: true when this sample is taken.
inline bool crushHoldPoint (float& counter, float decimation) noexcept
{
    counter += 1.0f;
    return decimation <= 1.0f || counter >= decimation;
}

// ... and after the channels.
inline void crushWrap (float& counter, float decimation) noexcept
{
    if (counter >= decimation)
        counter -= decimation;
}

// CRUSH on one sample of one channel: quantised at a hold point, else the held sample.
inline float crushSample (float y, float& held, bool holdPoint, float levels) noexcept
{
    if (holdPoint)
        held = std::round (y * levels) / levels;
    return held;
}

// std::round lane by lane (half away from zero): the integer part and one step more where
// the rest reaches a half, exact below 2^22; larger values and NaN take std::round itself.
inline Float4 roundLanes (Float4 x) noexcept
{
   #if defined(__SSE2__)
    if (allLanes (less4 (abs4 (x), splat4 (4194304.0f))))
    {
        const Float4 whole = __builtin_ia32_cvtdq2ps (__builtin_ia32_cvttps2dq (x));
        const Float4 step = select4 (less4 (abs4 (x - whole), splat4 (0.5f)), splat4 (0.0f), splat4 (1.0f));
        // |whole| + step with x's sign: the sign of a zero result follows x, as std::round's does.
        const Mask4 sign = (Mask4) x & (std::int32_t) 0x80000000;
        return (Float4) ((Mask4) (abs4 (whole) + step) | sign);
    }
   #endif
    Float4 r;
    for (int i = 0; i < 4; ++i)
        r[i] = std::round (x[i]);
    return r;
}

// CRUSH on both channels of a sample (lanes 0 and 1): quantised at a hold point into `held`,
// which the sample then takes.
inline Float4 crushPair (Float4 y, Float4& held, bool holdPoint, float levels) noexcept
{
    if (holdPoint)
        held = roundLanes (y * splat4 (levels)) / splat4 (levels);
    return held;
}
} // namespace zelk::tornavel
