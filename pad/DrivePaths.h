#pragma once

namespace zelk::pad
{
// The DRIVE paths: where the dot stands, relative to the path's centre, at a phase in cycles.
// Offsets run from -1 to 1 on each axis; the engine scales them by half the DRIVE size.
enum DriveShape
{
    circle = 0,
    figureEight = 1,
    sweep = 2,
    bounce = 3,
    square = 4,
    drift = 5
};

struct DriveOffset
{
    double x = 0.0, y = 0.0;
};

// Quarter notes in one cycle of rate 0..5 ("1/4" to "8 BARS"); out-of-range rates are clamped.
int driveCycleBeats (int rate);

// The offset of every shape but DRIFT (which keeps state of its own); an unknown shape is
// a circle.
DriveOffset driveOffset (int shape, double phase);

// 0.5 - 0.5 cos (pi t): the eased glide between two points, 0 at t = 0 and 1 at t = 1.
double easedGlide (double t);
} // namespace zelk::pad
