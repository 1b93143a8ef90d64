#include "pad/DrivePaths.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace zelk::pad
{
namespace
{
// A triangle from -1 to 1 and back over one unit of u.
double triangle (double u)
{
    const double f = u - std::floor (u);
    return f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f;
}

// SQUARE's corners in visiting order: top left, top right, bottom right, bottom left.
constexpr double squareCorners[4][2] = { { -1.0, 1.0 }, { 1.0, 1.0 }, { 1.0, -1.0 }, { -1.0, -1.0 } };

// Each quarter cycle the dot glides to the next corner in its first fifth, then rests.
constexpr double squareGlideShare = 0.2;
} // namespace

int driveCycleBeats (int rate)
{
    return 1 << juce::jlimit (0, 5, rate);
}

double easedGlide (double t)
{
    return 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * t);
}

DriveOffset driveOffset (int shape, double phase)
{
    const double angle = juce::MathConstants<double>::twoPi * phase;
    switch (shape)
    {
        case figureEight: return { std::sin (angle), 0.5 * std::sin (2.0 * angle) };
        case sweep: return { std::sin (angle), 0.0 };
        case bounce: return { triangle (phase), triangle (1.5 * phase + 0.25) };
        case square:
        {
            const double q = 4.0 * phase;
            const double segment = std::floor (q);
            // The corner number modulo 4 in 0..3, also for negative phases (a host's pre-roll).
            const int k = (int) (segment - 4.0 * std::floor (segment / 4.0)) & 3;
            const int previous = (k + 3) & 3;
            const double w = easedGlide (juce::jlimit (0.0, 1.0, (q - segment) / squareGlideShare));
            return { squareCorners[previous][0] + w * (squareCorners[k][0] - squareCorners[previous][0]),
                     squareCorners[previous][1] + w * (squareCorners[k][1] - squareCorners[previous][1]) };
        }
        case circle:
        default: return { std::cos (angle), std::sin (angle) };
    }
}
} // namespace zelk::pad
