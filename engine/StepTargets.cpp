/*
 * Turns the lane positions of one step into filter targets for the KNIFE and GLASS voices. Cutoffs
 * and formant pitches are log2 of Hz, so steps, jitter and the fine offset add up as octaves. The
 * shape lane chooses between plain filter modes and vowels, and the formant weight tells which of
 * the two applies.
 */
#include "engine/StepTargets.h"
#include "engine/ParamValues.h"

#include "params/ParamIndices.h"

#include <algorithm>
#include <cmath>

namespace zelk::tornavel
{
namespace
{
    constexpr float kLowestEdgeHz = 20.0f;

    struct GlassMixes
    {
        float low, band, high;
    };

    // LP, BP, HP, NOTCH, PEAK.
    constexpr GlassMixes kGlassModes[5] = {
        { 1.0f, 0.0f, 0.0f },
        { 0.0f, 1.0f, 0.0f },
        { 0.0f, 0.0f, 1.0f },
        { 1.0f, 0.0f, 1.0f },
        { 1.0f, 0.0f, -1.0f },
    };

    inline float laneStep (const float* values, int lane0, int32_t position) noexcept
    {
        // The clamp keeps a stray position inside this lane's values.
        return values[lane0 + std::clamp (position, 0, idx::laneSteps - 1)];
    }
} // namespace

// Vowel codes fall back to shapePoint while the voice switch is off, so callers get a vowel only
// when it may sound.
int32_t playedShape (float shapeStep, bool voiceOn) noexcept
{
    const auto code = wholeValue (shapeStep, shapeHone, shapeLastVowel);
    if (code >= shapeFirstVowel && ! voiceOn)
        return shapePoint;
    return code;
}

void stepTargets (const float* values, const int32_t* positions, float fineOffset,
                  float jitter, KnifeVoice& knife, GlassVoice& glass) noexcept
{
    const float e = laneStep (values, idx::edgeStep0, positions[0]);
    const float b = laneStep (values, idx::biteStep0, positions[1]);
    const float edgeHz = values[idx::edge];
    // The 20 Hz floor keeps log2 finite for a zero or negative EDGE.
    const float edgeOctaves = std::log2 (edgeHz > kLowestEdgeHz ? edgeHz : kLowestEdgeHz);
    // With RANGE 4, a step of 0.75 lands 1 octave above EDGE on KNIFE but 3 above on GLASS.
    const float range = values[idx::range];
    const float bite = values[idx::bite];
    const float offsets = jitter + fineOffset;

    // KNIFE steps spread RANGE octaves centred on EDGE; GLASS steps rise from EDGE.
    knife.cutoff = range * (e - 0.5f) + edgeOctaves + offsets;
    knife.resonance = clampUnit (bite * b);
    glass.cutoff = range * e + edgeOctaves + offsets;
    // BITE is the floor each step's BITE lifts towards 1.
    glass.resonance = clampUnit ((1.0f - bite) * b + bite);

    const auto code = playedShape (laneStep (values, idx::shapeStep0, positions[2]),
                                   values[idx::voiceOn] >= 0.5f);
    const bool vowel = code >= shapeFirstVowel;

    for (auto& w : knife.shapeWeight)
        w = 0.0f;
    // A vowel code must not index the shape weights or the GLASS mode table, hence the test here
    // and below.
    if (! vowel)
        knife.shapeWeight[code] = 1.0f;
    knife.formantWeight = vowel ? 1.0f : 0.0f;

    const auto mixes = vowel ? GlassMixes { 0.0f, 1.0f, 0.0f } : kGlassModes[code];
    glass.lowMix = mixes.low;
    glass.bandMix = mixes.band;
    glass.highMix = mixes.high;
    glass.formantWeight = vowel ? 1.0f : 0.0f;

    // Plain shapes leave the formant pitch, gain and Q as they were; only their weight drops to 0.
    if (! vowel)
        return;

    const auto formants = vowelFormants (code - shapeFirstVowel, wholeValue (values[idx::voiceKind], 0, 3));
    // Vowels follow the step far less than the cutoff does: with RANGE 4, a full step moves them
    // 0.3 octave against 2 for KNIFE.
    const float shift = 0.25f * fineOffset + 0.3f * jitter + 0.15f * range * (e - 0.5f) + values[idx::voiceSize];
    const float throat = values[idx::voiceThroat];
    const float sharp = clampUnit (values[idx::sharp]);
    // With throat at 1, the KNIFE factor runs from 1.07 at sharp 0 to 3.23 at sharp 1; throat 0
    // quarters it.
    const float knifeSharpness = (0.45f * std::pow (9.0f, sharp) * 0.6f + 0.8f) * (throat * 1.5f + 0.5f) * 0.5f;
    // Reads the GLASS resonance set above, so it must come after that assignment.
    const float glassSharpness = (glass.resonance * 1.5f + 1.0f) * (throat * 1.2f + 0.4f);

    for (int i = 0; i < kNumFormants; ++i)
    {
        const float pitch = std::log2 (formants.hz[i]) + shift;
        knife.formantPitch[i] = glass.formantPitch[i] = pitch;
        knife.formantGain[i] = glass.formantGain[i] = formants.gain[i];
        knife.formantQ[i] = formants.q[i] * knifeSharpness;
        glass.formantQ[i] = formants.q[i] * glassSharpness;
    }
}
} // namespace zelk::tornavel
