#pragma once

#include "engine/FilterStage.h"
#include "engine/Formants.h"

#include <cmath>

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
    float amount = 0.0f; // SPARKS AMOUNT while SPARKS is on, else 0
    float crush = 0.0f;  // CRUSH while SPARKS is on, else 0
    float decimation = 1.0f; // samples each crushed sample is held, on average
    float levels = 65536.0f; // quantisation steps per unit
};

// From SPARKS (288), SPIN (289), SPARKS AMOUNT (290) and CRUSH (291).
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

// One channel of the exciter on w, with Butterworth stages at the band: returns the
// harmonics to add (already scaled by 1.6 x amount).
inline float sparksTick (float (&memories)[6], const ButterworthCoefficients& band, float amount, float w) noexcept
{
    const auto first = butterworthTick (memories[0], memories[1], band, w);
    const float h = butterworthTick (memories[2], memories[3], band, first.high).high;
    const float e = fastTanh (3.0f * h) * 0.6f + std::abs (h) * 0.8f; // odd and even harmonics
    const float lifted = butterworthTick (memories[4], memories[5], band, e).high;
    return lifted * 1.6f * amount;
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
} // namespace zelk::tornavel
