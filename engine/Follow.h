#pragma once

#include <cmath>

namespace zelk::tornavel
{
// FOLLOW: an envelope follower on the raw input that pushes the cutoff up (or down, with a
// negative amount) as the player plays louder. The envelope runs whether FOLLOW is on or not,
// so switching it on takes effect at once.

struct FollowSettings
{
    bool on = false;
    float amount = 0.0f;            // FOLLOW AMOUNT, -1..1
    float attackCoefficient = 1.0f;
    float releaseCoefficient = 1.0f;
};

// From FOLLOW, FOLLOW AMOUNT, ATTACK and RELEASE, both in ms.
FollowSettings makeFollowSettings (const float* values, double sampleRate) noexcept;

// Moves the envelope one sample towards `level` (the larger absolute value of the input's
// first and last channel) and returns the push: the KNIFE cutoff moves 4 x push octaves, the
// GLASS cutoff 5 x push.
inline float followTick (float& envelope, const FollowSettings& s, float level) noexcept
{
    envelope += (level - envelope) * (envelope < level ? s.attackCoefficient : s.releaseCoefficient);
    if (! s.on)
        return 0.0f;
    const float loudness = 3.0f * envelope;
    return s.amount * std::exp2 (0.6f * std::log2 (loudness < 1.0f ? loudness : 1.0f)); // loudness^0.6
}

constexpr float kKnifeFollowOctaves = 4.0f;
constexpr float kGlassFollowOctaves = 5.0f;
} // namespace zelk::tornavel
