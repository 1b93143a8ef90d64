#pragma once

namespace zelk::tornavel
{
// The compact lane notations of the factory rows. A string gives one step per character from
// the lane's first step, at most 64. Levels are hexadecimal digits (upper or lower case) over
// 15; any other character is level 0.
//
// KNIFE notation: a string shorter than the lane repeats with its own period until all 64
// steps are full. Shape letters: H HONE, B BLADE, S STROP, N NICK, a e i o u the vowels; every
// other character (the rows write P) is POINT.
//
// GLASS notation: a string writes only its own steps (the GLASS builder repeats the lanes
// afterwards). Shape letters: B BP, H HP, N NOTCH, P PEAK, a e i o u the vowels; every other
// character (the rows write L) is LP.
//
// STRIKES lanes are written as whole numbers separated by commas ("1,2,1,3"), each clamped to
// the strike counts 1 to 4, with the same length rule as the strings of their notation.

float levelOfDigit (char digit);
int knifeShapeCode (char letter);
int glassShapeCode (char letter);

// KNIFE notation. firstIndex is idx::edgeStep0 for the EDGE lane and idx::biteStep0 for the BITE lane. An empty shape
// or strikes string leaves its lane as it was.
void fillLevelSteps (float* values, int firstIndex, const char* digits);
void fillShapeSteps (float* values, const char* letters);
void fillStrikeSteps (float* values, const char* counts);

// GLASS notation.
void glassLevelSteps (float* values, int firstIndex, const char* digits);
void glassShapeSteps (float* values, const char* letters);
void glassStrikeSteps (float* values, const char* counts);

// A notation's lane writers, as a row builder takes them.
struct LaneNotation
{
    void (*levelSteps) (float* values, int firstIndex, const char* digits);
    void (*shapeSteps) (float* values, const char* letters);
    void (*strikeSteps) (float* values, const char* counts);
};

constexpr LaneNotation knifeNotation { fillLevelSteps, fillShapeSteps, fillStrikeSteps };
constexpr LaneNotation glassNotation { glassLevelSteps, glassShapeSteps, glassStrikeSteps };
} // namespace zelk::tornavel
