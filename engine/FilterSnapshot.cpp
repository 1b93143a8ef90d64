#include "engine/FilterSnapshot.h"

#include <cmath>
#include <complex>

namespace zelk::tornavel
{
namespace
{
    using Complex = std::complex<double>;

    constexpr double kSqrt2 = 1.41421356237309504880;
    constexpr double kHighestHz = 1.0e7;
    // A section with no damping left (SCREAM near full BITE) would divide by zero exactly at
    // its cutoff: its denominator is held at this magnitude so the curve stays finite.
    constexpr double kSmallestDenominator = 1.0e-6;

    Complex floored (Complex d) noexcept
    {
        // Well clear of the floor (the square of the magnitude a millionth above the floor's
        // square, far beyond rounding) the magnitude itself is not needed: it costs a hypot().
        const double square = d.real() * d.real() + d.imag() * d.imag();
        if (square >= 1.000001 * kSmallestDenominator * kSmallestDenominator)
            return d;
        const double magnitude = std::abs (d);
        if (! (magnitude >= kSmallestDenominator))
            return magnitude > 0.0 ? d * (kSmallestDenominator / magnitude) : Complex (kSmallestDenominator, 0.0);
        return d;
    }

    double atLeastOne (float v) noexcept
    {
        return v > 1.0f ? (double) v : 1.0;
    }

    // The band output of a formant stage: s / (s^2 + k s + 1).
    Complex formantBand (double hz, float formantHz, float k) noexcept
    {
        const Complex s (0.0, hz / atLeastOne (formantHz));
        return s / floored (s * s + (double) k * s + 1.0);
    }

    // The frequency as the response is evaluated at: 0 or more, at most kHighestHz.
    double heldHz (float hzIn) noexcept
    {
        const double hz = hzIn > 0.0f ? (double) hzIn : 0.0;
        return hz > kHighestHz ? kHighestHz : hz;
    }
} // namespace

KeepCrossover keepCrossoverAt (float keepHz, float hzIn) noexcept
{
    // KEEP: the low band passes untouched, the high band through the filter.
    const double x = heldHz (hzIn) / atLeastOne (keepHz);
    const Complex b = Complex (1.0 - x * x, kSqrt2 * x);
    const Complex b2 = floored (b * b);
    const Complex low = 1.0 / b2;
    const Complex high = (x * x * x * x) / b2;
    return { low.real(), low.imag(), high.real(), high.imag() };
}

float filterMagnitudeAt (const FilterSnapshot& f, float hzIn) noexcept
{
    return filterMagnitudeAt (f, hzIn, keepCrossoverAt (f.keepHz, hzIn));
}

float filterMagnitudeAt (const FilterSnapshot& f, float hzIn, const KeepCrossover& keep) noexcept
{
    const double hz = heldHz (hzIn);

    const double a = hz / atLeastOne (f.cutoffHz);
    const Complex s (0.0, a);
    const double d = f.damping;
    const Complex section = floored (Complex (1.0 - a * a, d * a));
    const int stages = f.stages == 2 ? 2 : 1;

    Complex h;
    if (f.glassShown != 0)
    {
        Complex main;
        if (f.formantWeight < 0.999f)
        {
            const double bandDamping = d > 0.05 ? d : 0.05;
            main = ((double) f.glassLow + bandDamping * f.glassBand * f.glassBoost * s + (double) f.glassHigh * s * s) / section;
            if (stages == 2)
                main *= main;
        }
        Complex formants;
        if (f.formantWeight > 0.001f)
            for (int i = 0; i < FilterSnapshot::kFormants; ++i)
                formants += 2.0 * (double) f.formantK[i] * f.formantGain[i] * formantBand (hz, f.formantHz[i], f.formantK[i]);

        h = (1.0 - f.formantWeight) * main + (double) f.formantWeight * formants;
    }
    else
    {
        Complex main = ((double) f.knifeLow + d * f.knifeBand * s + (double) f.knifeHigh * s * s) / section;
        if (stages == 2)
            main *= main;

        if (f.formantWeight > 0.001f)
        {
            Complex formants;
            for (int i = 0; i < FilterSnapshot::kFormants; ++i)
                formants += (double) f.formantK[i] * f.formantGain[i] * formantBand (hz, f.formantHz[i], f.formantK[i]);
            h = (1.0 - f.formantWeight) * main + (double) f.formantWeight * (1.0 + (double) f.formantScale * formants);
        }
        else
        {
            h = main;
        }
    }

    const Complex low (keep.lowRe, keep.lowIm), high (keep.highRe, keep.highIm);
    const auto magnitude = (float) std::abs (low + high * h);
    return std::isfinite (magnitude) ? magnitude : 0.0f;
}
} // namespace zelk::tornavel
