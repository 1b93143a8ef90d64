/*
 * Works out the vowel bands laid over either filter. vowelFormants takes a table row and reshapes
 * it by voice kind; updateFormantBands turns each band's pitch, Q and level into the g, k, h and
 * gain that formantTicks reads. The bands keep their last pitch and rate between calls, so a
 * band's g is replaced only after one of them changes, and a voice's cutoff can share the tan
 * step.
 */
#include "engine/Formants.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zelk::tornavel
{
namespace
{
    struct VowelRow
    {
        float hz[kNumFormants];
        float gain[kNumFormants];
    };

    // A, E, I, O, U: formant frequencies in Hz and levels.
    constexpr VowelRow kVowels[kNumVowels] = {
        { { 730.0f, 1090.0f, 2440.0f }, { 1.0f, 0.5f, 0.25f } },
        { { 530.0f, 1840.0f, 2480.0f }, { 1.0f, 0.45f, 0.3f } },
        { { 270.0f, 2290.0f, 3010.0f }, { 1.0f, 0.3f, 0.25f } },
        { { 570.0f, 840.0f, 2410.0f }, { 1.0f, 0.55f, 0.15f } },
        { { 300.0f, 870.0f, 2240.0f }, { 1.0f, 0.35f, 0.1f } },
    };

    enum VoiceKind : int32_t
    {
        human = 0,
        metal = 1,
        alien = 2,
        giant = 3
    };
} // namespace

VowelFormants vowelFormants (int32_t row, int32_t kind) noexcept
{
    const auto& vowel = kVowels[std::clamp (row, 0, kNumVowels - 1)];
    kind = std::clamp (kind, (int32_t) human, (int32_t) giant);

    VowelFormants f {};
    for (int i = 0; i < kNumFormants; ++i)
    {
        f.hz[i] = vowel.hz[i];
        f.gain[i] = vowel.gain[i];
    }
    f.q[0] = 6.0f;
    f.q[1] = 9.0f;
    f.q[2] = 12.0f;

    switch (kind)
    {
        // Each Q is three times its base. The third level of A goes from 0.25 to 0.65.
        case metal:
            // A ringing bell: sharper bands, a brighter third.
            f.gain[2] = std::min (f.gain[2] * 2.6f, 1.0f);
            f.q[0] = 18.0f;
            f.q[1] = 27.0f;
            f.q[2] = 36.0f;
            break;
        // Spreads the bands apart: A goes from 730, 1090 and 2440 Hz to 511, 1635 and 3660.
        case alien:
            f.hz[0] *= 0.7f;
            f.hz[1] *= 1.5f;
            f.hz[2] *= 1.5f;
            f.q[1] = 14.4f;
            break;
        case giant:
            for (auto& hz : f.hz)
                hz *= 0.62f;
            break;
        default:
            break;
    }
    return f;
}

RateInfo makeRateInfo (double sampleRate) noexcept
{
    RateInfo r;
    // Zero, a negative rate or NaN falls back to 48000, so the division below stays finite.
    r.sampleRate = sampleRate > 0.0 ? sampleRate : 48000.0;
    r.piOverRate = (float) (3.14159265358979323846 / r.sampleRate);
    r.ceilingHz = frequencyCeiling (r.sampleRate);
    return r;
}

void updateFormantBands (FormantBands& bands, const float (&pitch)[kNumFormants],
                         const float (&q)[kNumFormants], const float (&gain)[kNumFormants],
                         float pitchPush, const RateInfo& rate, float cutoffArgument, float& cutoffG) noexcept
{
    // A new rate changes both pi f / rate and the ceiling, so all three bands count as moved.
    const bool rateMoved = bands.piOverRateInput != rate.piOverRate;
    bands.piOverRateInput = rate.piOverRate;

    // The bands whose pitch moved take their tan again, all three in one step.
    Float4 arguments = splat4 (0.5f);
    Mask4 moved {};
    for (int i = 0; i < kNumFormants; ++i)
    {
        const float input = pitch[i] + pitchPush;
        // The stored pitches start as NaN, which equals nothing, so the first call works out each
        // band.
        if (rateMoved || input != bands.pitchInput[i])
        {
            bands.pitchInput[i] = input;
            const float hz = clampFrequency (exp2Of (input), 40.0f, rate.ceilingHz);
            arguments[i] = hz * rate.piOverRate;
            moved[i] = -1;
        }
    }
    const bool withCutoff = cutoffArgument >= 0.0f;
    if (withCutoff)
        arguments[3] = cutoffArgument;
    if (withCutoff || anyLane (moved))
    {
        const Float4 tans = tanLanes (arguments);
        // Lane 3 of the mask is never set, so the cutoff's tan goes to cutoffG and never into the
        // bands.
        bands.g = select4 (moved, tans, bands.g);
        if (withCutoff)
            cutoffG = tans[3];
    }

    // k = 1 / max (Q, 0.5) (a Q that is not a number counts as 0.5), levels copied, the
    // denominators: the three bands in one step.
    Float4 sharpness = splat4 (1.0f), levels {};
    // q refers to an array, so sizeof covers three floats; lane 3 keeps Q 1 and level 0.
    std::memcpy (&sharpness, q, sizeof (q));
    std::memcpy (&levels, gain, sizeof (gain));
    const Float4 half = splat4 (0.5f);
    bands.k = splat4 (1.0f) / select4 (less4 (half, sharpness), sharpness, half);
    bands.gain = levels;
    // Taken on each call, since Q may glide while the pitch, and so g, stands still.
    bands.h = splat4 (1.0f) / (splat4 (1.0f) + bands.g * (bands.g + bands.k));
}
} // namespace zelk::tornavel
