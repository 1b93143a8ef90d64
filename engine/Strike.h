#pragma once

#include <cmath>
#include <cstdint>

namespace zelk::tornavel
{
// STRIKE: every strike of a step chops the amplitude (a gate shaped by STRIKE SHAPE, CHOP
// deep) and kicks the cutoff, and for KNIFE the resonance, falling back over LENGTH. The
// sequencer starts a strike by setting strikeTime to 0; this runs after it every sample.

enum StrikeShape : int32_t
{
    strikeSquare = 0,
    strikeRamp = 1,
    strikeSwell = 2
};

struct StrikeSettings
{
    bool on = false;
    float chop = 0.0f;   // CHOP: how far the gate closes
    float length = 0.5f; // LENGTH: share of a strike the gate and kick last
    float kick = 0.0f;   // KICK, -1..1
    int32_t shape = strikeSquare;
    float gateCoefficient = 1.0f; // the gate glides over 2.5 ms
};

// From STRIKE, CHOP, LENGTH, KICK and STRIKE SHAPE.
StrikeSettings makeStrikeSettings (const float* values, double sampleRate) noexcept;

// The kick's fall exp (-time / tau), in double. While tau stands and the time moves on by the
// same step, each sample multiplies by that step's factor instead of taking exp again; the
// product is taken afresh from exp every kAnchorSamples, so it stays within a few parts in
// 10^14 of the exact fall, well inside a float's last bit.
struct StrikeDecay
{
    static constexpr int kAnchorSamples = 1024;

    double tau = -1.0;
    double time = 0.0;
    double value = 1.0;
    double step = 0.0;   // the time step the factor is for; 0 while not yet known
    double factor = 1.0;
    int sinceAnchor = 0;

    double at (double t, double newTau) noexcept
    {
        const double delta = t - time;
        if (newTau == tau && step > 0.0 && sinceAnchor < kAnchorSamples && std::abs (delta - step) <= step * 1e-6)
        {
            value *= factor;
            time = t;
            ++sinceAnchor;
            return value;
        }
        if (newTau == tau && delta > 0.0 && sinceAnchor < kAnchorSamples)
        {
            step = delta;
            factor = std::exp (-delta / newTau);
        }
        else
        {
            step = 0.0;
            sinceAnchor = 0;
        }
        tau = newTau;
        time = t;
        value = std::exp (-t / newTau);
        return value;
    }
};

constexpr float kKnifeKickOctaves = 3.0f;
constexpr float kGlassKickOctaves = 4.0f;

// One sample: glides `chopGain`, sets `kickOctaves` and `kickResonance` (KNIFE) and returns
// the kick envelope J (GLASS is kicked by KICK x 4 x J). strikeTime and strikeLength are the
// sequencer's, in seconds; frenoHeld is FRENO's hold at 0.5 or more.
inline float strikeTick (float& chopGain, float& kickOctaves, float& kickResonance, StrikeDecay& decay,
                         const StrikeSettings& s, double strikeTime, double strikeLength, bool frenoHeld,
                         bool running) noexcept
{
    float gateTarget = 1.0f;
    float envelope = 0.0f;

    if (s.on && running)
    {
        double len = s.length * strikeLength;
        if (! (len > 0.001))
            len = 0.001;
        // Only KICK follows the envelope, and KICK 0 times any envelope is 0.
        if (s.kick != 0.0f)
            envelope = (float) decay.at (strikeTime, 0.4 * len + 0.0001);

        if (! frenoHeld)
        {
            const double elapsed = strikeTime / len;
            const float ratio = elapsed < 1.0 ? (float) elapsed : 1.0f;
            switch (s.shape)
            {
                case strikeRamp: gateTarget = 1.0f - s.chop * ratio; break; // dies away
                case strikeSwell: gateTarget = (1.0f - s.chop) + s.chop * ratio; break; // grows into the next
                case strikeSquare:
                default: gateTarget = strikeTime < len ? 1.0f : 1.0f - s.chop; break;
            }
        }
    }

    chopGain += (gateTarget - chopGain) * s.gateCoefficient;
    kickOctaves = s.kick * kKnifeKickOctaves * envelope;
    kickResonance = std::abs (s.kick) * 0.5f * envelope;
    return envelope;
}
} // namespace zelk::tornavel
