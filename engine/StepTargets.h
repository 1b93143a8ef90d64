#pragma once

#include "engine/GlassVoice.h"
#include "engine/KnifeVoice.h"

#include <cstdint>

namespace zelk::tornavel
{
// Shape codes of a SHAPE step: the five shapes (KNIFE) or modes (GLASS), then the vowels.
enum ShapeCode : int32_t
{
    shapeHone = 0, // GLASS LP
    shapePoint = 1, // GLASS BP
    shapeBlade = 2, // GLASS HP
    shapeStrop = 3, // GLASS NOTCH
    shapeNick = 4, // GLASS PEAK
    shapeFirstVowel = 5, // A E I O U up to 9
    shapeLastVowel = 9
};

// The code a SHAPE step plays: truncated into 0..9, a vowel played as POINT / BP while VOICE
// is off.
int32_t playedShape (float shapeStep, bool voiceOn) noexcept;

// Writes one voice's KNIFE and GLASS targets from the lanes' steps at `positions` (four:
// EDGE, BITE, SHAPE, STRIKES). fineOffset is FINE OFFSET for the FINE STONE voice and 0 for voice 1;
// jitter is the step's PEDAL JITTER in octaves. A step without a vowel leaves the formant
// targets where they were, so a vowel glides on from the last one.
void stepTargets (const float* values, const int32_t* positions, float fineOffset,
                  float jitter, KnifeVoice& knife, GlassVoice& glass) noexcept;
} // namespace zelk::tornavel
