/*
 * Expands short lane strings into float steps stored directly in a preset's value array. The
 * character and count writers store the steps that are spelled out and return how many there were.
 * The fill functions pass that number to repeatPattern, while the glass functions discard it and
 * so leave later steps untouched. Some letters have different codes in the two shape tables, so a
 * string must be read with its own notation's functions.
 */
#include "factory/StepNotation.h"

#include "model/ParamTable.h"

#include <cstdlib>

namespace zelk::tornavel
{
namespace
{
constexpr int kLaneSteps = idx::laneSteps;
constexpr int kMinStrikes = 1, kMaxStrikes = 4;

// Writes one step per character (at most a lane) and returns the number written.
template <typename Decode>
int writeCharacters (float* lane, const char* text, Decode decode)
{
    int n = 0;
    // The bound is tested before the character is read; characters past a full lane are ignored.
    if (text != nullptr)
        for (; n < kLaneSteps && text[n] != '\0'; ++n)
            lane[n] = decode (text[n]);
    return n;
}

// Writes one step per comma-separated count (at most a lane) and returns the number written.
int writeCounts (float* lane, const char* text)
{
    if (text == nullptr || *text == '\0')
        return 0;

    int n = 0;
    const char* p = text;
    while (n < kLaneSteps)
    {
        char* end = nullptr;
        const long count = std::strtol (p, &end, 10);
        // "9,,2" gives 4, 1, 2: the 9 is clamped, and at the empty field strtol consumes nothing,
        // leaving end at p, which counts as 1. A trailing comma adds a 1 the same way if the lane
        // has room.
        lane[n++] = (float) (end == p ? kMinStrikes : (count < kMinStrikes ? kMinStrikes : (count > kMaxStrikes ? kMaxStrikes : count)));

        // Skips whatever follows the number, so "2x,3" reads as 2 and 3.
        while (*end != '\0' && *end != ',')
            ++end;
        if (*end == '\0')
            break;
        p = end + 1;
    }
    return n;
}

// KNIFE lanes: a pattern of n steps repeats with period n over the rest of the lane.
void repeatPattern (float* lane, int n)
{
    // Zero steps must stop here, since i % 0 is undefined. With n = 3, step 63 copies step 0; the
    // loop reads only the first n steps, which it never overwrites.
    if (n >= 1 && n < kLaneSteps)
        for (int i = n; i < kLaneSteps; ++i)
            lane[i] = lane[i % n];
}
} // namespace

float levelOfDigit (char digit)
{
    int d = 0;
    if (digit >= '0' && digit <= '9')
        d = digit - '0';
    else if (digit >= 'A' && digit <= 'F')
        d = digit - 'A' + 10;
    else if (digit >= 'a' && digit <= 'f')
        d = digit - 'a' + 10;
    // '8' gives about 0.533 and 'F' gives 1.
    return (float) d / 15.0f;
}

int knifeShapeCode (char letter)
{
    switch (letter)
    {
        case 'H': return 0;
        case 'B': return 2;
        case 'S': return 3;
        case 'N': return 4;
        case 'a': return 5;
        case 'e': return 6;
        case 'i': return 7;
        case 'o': return 8;
        case 'u': return 9;
        default:  return 1; // POINT
    }
}

int glassShapeCode (char letter)
{
    switch (letter)
    {
        case 'B': return 1;
        case 'H': return 2;
        case 'N': return 3;
        case 'P': return 4;
        case 'a': return 5;
        case 'e': return 6;
        case 'i': return 7;
        case 'o': return 8;
        case 'u': return 9;
        default:  return 0; // LP
    }
}

void fillLevelSteps (float* values, int firstIndex, const char* digits)
{
    float* lane = values + firstIndex;
    repeatPattern (lane, writeCharacters (lane, digits, levelOfDigit));
}

void fillShapeSteps (float* values, const char* letters)
{
    float* lane = values + idx::shapeStep0;
    repeatPattern (lane, writeCharacters (lane, letters, [] (char c) { return (float) knifeShapeCode (c); }));
}

void fillStrikeSteps (float* values, const char* counts)
{
    float* lane = values + idx::strikesStep0;
    repeatPattern (lane, writeCounts (lane, counts));
}

void glassLevelSteps (float* values, int firstIndex, const char* digits)
{
    writeCharacters (values + firstIndex, digits, levelOfDigit);
}

void glassShapeSteps (float* values, const char* letters)
{
    writeCharacters (values + idx::shapeStep0, letters, [] (char c) { return (float) glassShapeCode (c); });
}

void glassStrikeSteps (float* values, const char* counts)
{
    writeCounts (values + idx::strikesStep0, counts);
}
} // namespace zelk::tornavel
