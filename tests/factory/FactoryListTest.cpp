// The factory list as every reader relies on it: order, identity of the rows, the rows given
// in full value for value, the GLASS base and its closing passes, and legal values everywhere.
#include "factory/FactoryPresets.h"
#include "factory/GivenRows.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace zelk::tornavel;

namespace
{
using Lane = std::array<float, 64>;

// Finds a table position by walking the specs in order. An unknown id marks the running test as
// failed but lets it go on, and 0 is returned so that callers can still index with the result.
// After such a failure the later reads and writes land on parameter 0, so other mismatches in the
// same test may only be echoes of the misspelt id.
int indexOf (const char* id)
{
    const auto& specs = paramSpecs();
    for (int i = 0; i < kNumTableParams; ++i)
        if (specs[(size_t) i].id == id)
            return i;
    ADD_FAILURE() << "no parameter " << id;
    return 0;
}

// Returned by value, so each caller gets its own copy to overwrite; glassBase and expectedValues
// both build on it.
std::array<float, kNumTableParams> defaults()
{
    std::array<float, kNumTableParams> v {};
    // Fills through a bare pointer, so the array has to hold kNumTableParams floats, which its
    // type ensures.
    defaultValues (v.data());
    return v;
}

// Maps one hex digit onto 0 to 1 in steps of a fifteenth: '0' gives 0, '8' gives 8/15 or about
// 0.533, 'F' gives exactly 1. Lower case reads the same as upper case, and a character that is no
// hex digit counts as 0.
float hexLevel (char c)
{
    const std::string digits = "0123456789ABCDEF";
    // The cast to unsigned char matters because toupper is undefined for negative values, which a
    // plain char can hold.
    const auto pos = digits.find ((char) std::toupper ((unsigned char) c));
    return pos == std::string::npos ? 0.0f : (float) pos / 15.0f;
}

// Unlike the other lanes, strikes are written as whole numbers between commas, so "1,2,1" becomes
// three steps. An empty text gives no tokens and so an empty vector, which both lane writers take
// as "leave the lane alone".
std::vector<float> strikeCounts (const std::string& text)
{
    std::vector<float> out;
    for (const auto& token : juce::StringArray::fromTokens (text, ",", ""))
        out.push_back ((float) token.getIntValue());
    return out;
}

// A written pattern of n steps in a 64-step lane: KNIFE repeats it with period n; GLASS keeps
// the base after it and then repeats every lane's first 16 steps.
void writeKnife (float* lane, const std::vector<float>& steps)
{
    // An empty pattern means the row does not give this lane, so the values already there stay.
    // The return also keeps the modulo below from dividing by zero.
    if (steps.empty())
        return;
    // The period is the length of the written text, not the lane's length parameter. With 27
    // steps, index 27 takes step 1 again and index 63 takes index 63 % 27 = 9, which is step 10.
    for (size_t i = 0; i < 64; ++i)
        lane[i] = steps[i % steps.size()];
}

// Writes only the steps that were given and stops at the lane's end. The repeat over the later
// steps is not done here: expectedValues does it once all four lanes are written, because the
// steps to repeat may come partly from the pattern and partly from the base.
void writeGlass (float* lane, const std::vector<float>& steps)
{
    for (size_t i = 0; i < steps.size() && i < 64; ++i)
        lane[i] = steps[i];
}

// One level per character, so the length of the text is the number of steps, and an empty text
// gives an empty vector.
std::vector<float> levels (const std::string& s)
{
    std::vector<float> v;
    for (char c : s)
        v.push_back (hexLevel (c));
    return v;
}

// A SHAPE lane's letters as step codes: a letter's place in `letters` ('?' holds the place of
// the code a letter not in the list stands for, `fallback`).
std::vector<float> shapeCodes (const std::string& s, const std::string& letters, float fallback)
{
    std::vector<float> v;
    for (char c : s)
    {
        // The search is case sensitive, which keeps the capital shape letters apart from the small
        // vowels.
        const auto pos = letters.find (c);
        // A '?' in the text is tested on its own because find would match the placeholder. It
        // gives the same code anyway as long as `fallback` equals the placeholder's position,
        // which both callers below keep to.
        v.push_back (pos == std::string::npos || c == '?' ? fallback : (float) pos);
    }
    return v;
}

// H is 0, B is 2, S is 3, N is 4 and the vowels a to u are 5 to 9. P is not in the list and falls
// back to 1, so "HPBSN" reads as 0, 1, 2, 3, 4.
std::vector<float> knifeShapes (const std::string& s) { return shapeCodes (s, "H?BSNaeiou", 1.0f); }
// The same letters carry other codes here: L falls back to 0, B is 1, H is 2, N is 3 and P is 4,
// so "LBHNP" reads as 0, 1, 2, 3, 4. Only the vowels, 5 to 9, agree with the KNIFE list, which is
// why a row's text must go through the encoder of its own engine.
std::vector<float> glassShapes (const std::string& s) { return shapeCodes (s, "?BHNPaeiou", 0.0f); }

// The GLASS base over the defaults, as the GLASS preset table gives it.
std::array<float, kNumTableParams> glassBase()
{
    // Starts from the defaults so that a parameter not named below, such as the four lane lengths,
    // keeps its default value.
    auto v = defaults();
    v[(size_t) indexOf ("glide")] = 0.15f;
    v[(size_t) indexOf ("edge")] = 220.0f;
    v[(size_t) indexOf ("range")] = 4.0f;
    v[(size_t) indexOf ("bite")] = 0.45f;
    v[(size_t) indexOf ("stone")] = 0.0f;
    // Sixteen edge steps, laid out four times to fill the lane. A GLASS row with a shorter EDGE
    // text shows the rest of these steps after its own, so the tests on GLASS rows depend on these
    // numbers and on their order.
    const float pattern[16] { 0.15f, 0.55f, 0.3f, 0.8f, 0.2f, 0.65f, 0.4f, 0.95f,
                              0.1f, 0.5f, 0.25f, 0.7f, 0.35f, 0.85f, 0.45f, 0.6f };
    for (int k = 0; k < 64; ++k)
    {
        // Each lane is 64 consecutive table values, so a step's place is the lane's first index
        // plus its offset counted from 0.
        v[(size_t) (idx::edgeStep0 + k)] = pattern[k % 16];
        v[(size_t) (idx::biteStep0 + k)] = 0.0f;
        v[(size_t) (idx::shapeStep0 + k)] = 0.0f;
        v[(size_t) (idx::strikesStep0 + k)] = 1.0f;
    }
    v[(size_t) indexOf ("sparks")] = 0.0f;
    v[(size_t) indexOf ("keep")] = 20.0f;
    v[(size_t) indexOf ("press")] = 0.0f;
    v[(size_t) indexOf ("match")] = 0.0f;
    // Written by id here, while the tests read the same parameter through idx::engine; 1 marks a
    // GLASS row and 0 a KNIFE row.
    v[(size_t) indexOf ("engine")] = 1.0f;
    return v;
}

// One parameter set by a row on top of its base. Every value is a float, also for switches and
// choices.
struct Assignment
{
    // Must match a spec's id, since indexOf looks it up; a misspelt one fails the test instead of
    // being skipped.
    const char* id;
    float value;
};

// A row as written rather than as stored: expectedValues turns it into a full set of parameters.
// An empty lane text means that the row leaves that lane to its base.
struct GoldenRow
{
    // Position in the list returned by factoryPresets, counted from 0 with "INIT" in front.
    int row;
    const char* name;
    // Compared with the row's category, and it also decides how the row is read: a category
    // starting with "GLASS" selects the GLASS base, writer, shape codes and closing passes.
    const char* category;
    // Holds the numbers before any clamping, so a GLASS value may lie outside its parameter's
    // range, as the range of 7 in "Stairway In Basalt" does.
    std::vector<Assignment> values;
    // Hex digits, one per step, as in `bite`. The text may be longer than the row's edgeLength:
    // "Lanes That Never Meet" writes 15 steps and sets edgeLength to 13, and the lane still
    // repeats every 15.
    const char* edge;
    const char* bite;
    // Letters whose codes depend on the engine; see knifeShapes and glassShapes.
    const char* shape;
    // Numbers separated by commas, not one character per step.
    const char* strikes;
};

// Every row given in full, as the preset tables give it.
const std::vector<GoldenRow>& goldenRows()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid
    // for every test that walks it.
    static const std::vector<GoldenRow> rows {
    { 1, "Sixty-Four Turns", "HYPNO",
      { { "rate", 4.0f }, { "glide", 0.05f }, { "edge", 1200.0f }, { "range", 3.0f }, { "bite", 0.75f }, { "sharp", 0.75f }, { "stone", 1.0f }, { "edgeLength", 64.0f }, { "biteLength", 16.0f }, { "shapeLength", 16.0f }, { "strikesLength", 16.0f } },
      "2A5D2A5D2A5D2A5B3B6E3B6E3B6E3B6C2A5D2A5D2A7F2A5B4C7F4C7F4C9F4CAF", "", "BBBBBBBBBBBBBBBB", "" },
    { 2, "Knock That Keeps Changing", "ZAP",
      { { "rate", 4.0f }, { "glide", 0.0f }, { "edge", 1300.0f }, { "range", 0.8f }, { "bite", 0.82f }, { "sharp", 0.88f }, { "stone", 1.0f }, { "edgeLength", 64.0f }, { "biteLength", 64.0f }, { "shapeLength", 64.0f }, { "strikesLength", 64.0f }, { "strikeOn", 1.0f }, { "pulseDepth", 0.8f }, { "pulseLength", 0.3f }, { "kick", -0.7f }, { "strikeShape", 1.0f } },
      "8789878A8789878B8789878A8789879B878A878B878A878C9789978A9789978D", "F9C9F9C9FAC9F9CCF9C9F9C9FAC9F9CFFAC9FAC9FBC9FACCF9F9F9F9FAF9F9FF", "BBBBBBBBBBBBBBBBBBBPBBBPBBBPBBBPBBBBBBBBBBBBBBBBBPBPBPBPBPBPBPBP", "1,1,1,1,1,1,1,2,1,1,1,1,1,1,1,2,1,1,1,1,1,1,1,2,1,1,1,1,1,1,1,3,1,1,1,1,1,1,1,2,1,1,1,2,1,1,1,2,1,1,1,2,1,1,1,2,1,1,1,2,1,1,1,4" },
    { 3, "Thirty-Two Against Twenty-Seven", "DRIFT",
      { { "rate", 4.0f }, { "glide", 0.05f }, { "edge", 1100.0f }, { "range", 3.0f }, { "bite", 0.7f }, { "sharp", 0.7f }, { "edgeLength", 32.0f }, { "biteLength", 27.0f }, { "shapeLength", 15.0f }, { "strikesLength", 16.0f } },
      "2A5D2A5D2A5D2A5B3B6E3B6E3B6E3B6C", "F9C7FAC8F9C7FBC8F9C7FAC8F9C", "BBBPBBBHBBBPBNB", "" },
    { 4, "Four Bars Up The Stone", "SLOW",
      { { "rate", 4.0f }, { "glide", 0.15f }, { "edge", 900.0f }, { "range", 4.0f }, { "bite", 0.7f }, { "sharp", 0.65f }, { "edgeLength", 64.0f }, { "biteLength", 16.0f }, { "shapeLength", 16.0f }, { "strikesLength", 16.0f } },
      "0404151526263737484859596A6A7B7B8C8C9D9DAEAEBFBFC0C0D1D1E2E2F3F3", "", "BBBBBBBBBBBBBBBB", "" },
    { 5, "Through The Wall", "EDGE",
      { { "rate", 4.0f }, { "glide", 0.3f }, { "edge", 2200.0f }, { "range", 1.0f }, { "bite", 0.55f }, { "sharp", 0.2f }, { "sparksOn", 1.0f }, { "spin", 0.3f }, { "sparks", 0.35f }, { "crush", 0.0f } },
      "68796A7B68796A7C", "", "HHHHHHHHHHHHHHHH", "" },
    { 18, "Loop That Thinks", "HYPNO",
      { { "rate", 4.0f }, { "glide", 0.05f }, { "edge", 1500.0f }, { "range", 3.0f }, { "bite", 0.7f }, { "sharp", 0.7f }, { "pedalOn", 1.0f }, { "chance", 1.0f }, { "jitter", 0.0f }, { "shift", 0.0f }, { "restart", 3.0f }, { "lfo1On", 1.0f }, { "lfo1Wave", 5.0f }, { "lfo1Rate", 7.0f }, { "lfo1Target", 11.0f }, { "lfo1Depth", 0.35f } },
      "2A5D2A5D2A7F2A5B", "", "BBBBBBBBBBBBBBBB", "" },
    { 27, "Morphing Knock", "ZAP",
      { { "rate", 4.0f }, { "glide", 0.02f }, { "edge", 1100.0f }, { "range", 0.8f }, { "bite", 0.82f }, { "sharp", 0.85f }, { "stone", 1.0f }, { "strikeOn", 1.0f }, { "pulseDepth", 0.8f }, { "pulseLength", 0.3f }, { "kick", -0.7f }, { "strikeShape", 1.0f }, { "lfo1On", 1.0f }, { "lfo1Wave", 6.0f }, { "lfo1Rate", 8.0f }, { "lfo1Target", 0.0f }, { "lfo1Depth", 0.12f }, { "lfo2On", 1.0f }, { "lfo2Wave", 1.0f }, { "lfo2Rate", 9.0f }, { "lfo2Target", 3.0f }, { "lfo2Depth", 0.25f } },
      "8789878A8789878B", "", "BBBBBBBBBBBBBBBB", "" },
    { 31, "Struck Steel", "STAB",
      { { "rate", 4.0f }, { "glide", 0.05f }, { "edge", 1500.0f }, { "range", 2.0f }, { "bite", 0.7f }, { "sharp", 0.6f }, { "strikeOn", 1.0f }, { "pulseDepth", 0.8f }, { "pulseLength", 0.4f }, { "kick", 0.4f }, { "strikeShape", 0.0f } },
      "4A6C4A6C4A6C4A8E", "", "", "" },
    { 34, "Ratchet Wheel", "STAB",
      { { "rate", 7.0f }, { "glide", 0.04f }, { "edge", 1200.0f }, { "range", 2.5f }, { "bite", 0.7f }, { "sharp", 0.6f }, { "strikeOn", 1.0f }, { "pulseDepth", 0.7f }, { "pulseLength", 0.5f }, { "kick", 0.4f }, { "strikeShape", 0.0f } },
      "2A4C2A4C2A4E2A6C", "", "", "1,2,1,3,1,4,1,2,1,3,1,4,1,2,1,3" },
    { 39, "Radio From The Shop", "BLADE",
      { { "rate", 7.0f }, { "glide", 0.3f }, { "edge", 1200.0f }, { "range", 1.5f }, { "bite", 0.6f }, { "sharp", 0.4f }, { "keep", 90.0f } },
      "6787678767876789", "", "BBBBBBBBBBBBBBBB", "" },
    { 40, "Phone In The Next Room", "BLADE",
      { { "rate", 10.0f }, { "glide", 0.5f }, { "edge", 1500.0f }, { "range", 1.0f }, { "bite", 0.5f }, { "sharp", 0.35f }, { "edgeLength", 4.0f }, { "biteLength", 16.0f }, { "shapeLength", 4.0f }, { "strikesLength", 16.0f }, { "keep", 20.0f }, { "lowCut", 250.0f }, { "highCut", 5000.0f } },
      "6A7B", "", "BBBB", "" },
    { 47, "Room For The Voice", "CARVE",
      { { "rate", 10.0f }, { "glide", 0.8f }, { "edge", 1600.0f }, { "range", 1.0f }, { "bite", 0.6f }, { "sharp", 0.35f }, { "edgeLength", 2.0f }, { "biteLength", 16.0f }, { "shapeLength", 16.0f }, { "strikesLength", 16.0f } },
      "6A", "", "NNNNNNNNNNNNNNNN", "" },
    { 52, "Shapes On The Bench", "CARVE",
      { { "rate", 4.0f }, { "glide", 0.1f }, { "edge", 1400.0f }, { "range", 2.0f }, { "bite", 0.65f }, { "sharp", 0.5f }, { "edgeLength", 7.0f }, { "biteLength", 16.0f }, { "shapeLength", 5.0f }, { "strikesLength", 16.0f } },
      "4A2C6E8", "", "HPBSN", "" },
    { 55, "The Tornavel Whistle", "WHISTLE",
      { { "rate", 2.0f }, { "direction", 2.0f }, { "glide", 0.4f }, { "edge", 1200.0f }, { "range", 3.0f }, { "bite", 0.85f }, { "stone", 2.0f }, { "output", -4.0f } },
      "0123456789ABCDEF", "", "PPPPPPPPPPPPPPPP", "" },
    { 63, "Coarse And Fine", "FINE",
      { { "rate", 4.0f }, { "glide", 0.1f }, { "edge", 1000.0f }, { "range", 3.0f }, { "bite", 0.65f }, { "sharp", 0.6f }, { "fineOn", 1.0f }, { "fineOffset", 2.0f }, { "fineMode", 2.0f }, { "fineLag", 2.0f }, { "fineSpread", 0.8f } },
      "0F0F2D2D4B4B6996", "", "", "" },
    { 72, "Lanes That Never Meet", "DRIFT",
      { { "rate", 4.0f }, { "glide", 0.1f }, { "edge", 1000.0f }, { "range", 3.0f }, { "bite", 0.65f }, { "sharp", 0.6f }, { "edgeLength", 13.0f }, { "biteLength", 11.0f }, { "shapeLength", 9.0f }, { "strikesLength", 7.0f } },
      "1A3C5E2B4D6F3C5", "F8C6FA7", "BBPBBHBBN", "1,1,2,1,1,1,2" },
    { 78, "Every Two Bars It Remembers", "DRIFT",
      { { "rate", 4.0f }, { "glide", 0.06f }, { "edge", 1400.0f }, { "range", 3.0f }, { "bite", 0.65f }, { "sharp", 0.65f }, { "edgeLength", 7.0f }, { "biteLength", 5.0f }, { "shapeLength", 4.0f }, { "strikesLength", 3.0f }, { "pedalOn", 1.0f }, { "chance", 1.0f }, { "jitter", 0.0f }, { "shift", 3.0f }, { "restart", 2.0f } },
      "29C47A1", "FA5F8", "PHBN", "1,2,1" },
    { 79, "Opens When You Hit It", "FOLLOW",
      { { "rate", 4.0f }, { "glide", 0.2f }, { "edge", 600.0f }, { "range", 1.0f }, { "bite", 0.6f }, { "sharp", 0.4f }, { "followOn", 1.0f }, { "followAmount", 0.8f }, { "followAttack", 3.0f }, { "followRelease", 150.0f } },
      "6767676767676767", "", "", "" },
    { 87, "White Sparks", "SPARKS",
      { { "rate", 4.0f }, { "glide", 0.15f }, { "edge", 3000.0f }, { "range", 1.5f }, { "bite", 0.5f }, { "sparksOn", 1.0f }, { "spin", 0.3f }, { "sparks", 0.85f }, { "crush", 0.0f } },
      "7A8B7A8B7A8B7A8D", "", "HHHHHHHHHHHHHHHH", "" },
    { 103, "The Wheel Says Hello", "VOICE",
      { { "rate", 7.0f }, { "glide", 0.55f }, { "edge", 800.0f }, { "range", 1.5f }, { "bite", 0.55f }, { "edgeLength", 8.0f }, { "biteLength", 16.0f }, { "shapeLength", 8.0f }, { "strikesLength", 16.0f }, { "voiceOn", 1.0f }, { "voiceKind", 0.0f }, { "voiceSize", 0.0f }, { "voiceThroat", 0.5f } },
      "6878687A", "", "aaeiooua", "" },
    { 110, "Metal Choir", "VOICE",
      { { "rate", 10.0f }, { "glide", 0.85f }, { "edge", 700.0f }, { "range", 0.5f }, { "bite", 0.55f }, { "edgeLength", 16.0f }, { "biteLength", 16.0f }, { "shapeLength", 8.0f }, { "strikesLength", 16.0f }, { "fineOn", 1.0f }, { "fineOffset", 0.0f }, { "fineMode", 2.0f }, { "fineLag", 2.0f }, { "fineSpread", 1.0f }, { "voiceOn", 1.0f }, { "voiceKind", 1.0f }, { "voiceSize", 0.3f }, { "voiceThroat", 0.7f } },
      "8888888888888888", "", "aoeuioae", "" },
    { 112, "The Machine Says Hello", "GLASS VOICE",
      { { "rate", 7.0f }, { "glide", 0.55f }, { "edge", 350.0f }, { "range", 1.5f }, { "bite", 0.45f }, { "voiceOn", 1.0f }, { "voiceKind", 0.0f }, { "voiceSize", 0.0f }, { "voiceThroat", 0.5f }, { "edgeLength", 8.0f }, { "biteLength", 16.0f }, { "shapeLength", 8.0f }, { "strikesLength", 16.0f } },
      "4868486A", "", "aaeiooua", "" },
    { 116, "Visitor From Below", "GLASS VOICE",
      { { "rate", 10.0f }, { "glide", 0.5f }, { "edge", 120.0f }, { "range", 2.0f }, { "bite", 0.55f }, { "stone", 1.0f }, { "voiceOn", 1.0f }, { "voiceKind", 2.0f }, { "voiceSize", -0.8f }, { "voiceThroat", 0.9f }, { "sparksOn", 1.0f }, { "spin", 0.4f }, { "crush", 0.0f }, { "lfo1On", 1.0f }, { "lfo1Wave", 5.0f }, { "lfo1Rate", 5.0f }, { "lfo1Target", 6.0f }, { "lfo1Depth", 0.5f }, { "edgeLength", 16.0f }, { "biteLength", 16.0f }, { "shapeLength", 8.0f }, { "strikesLength", 16.0f } },
      "2468ACEC", "", "ooaauuoo", "" },
    { 124, "Black Glass Sixteenths", "GLASS BLADE",
      { { "rate", 4.0f }, { "glide", 0.12f }, { "edge", 180.0f }, { "range", 4.0f }, { "bite", 0.5f } },
      "2A4C2A4C2A4E2A6C", "0000300006000900", "", "" },
    { 126, "Stairway In Basalt", "GLASS BLADE",
      { { "rate", 4.0f }, { "glide", 0.0f }, { "edge", 60.0f }, { "range", 7.0f }, { "bite", 0.55f } },
      "0123456789ABCDEF", "", "", "" },
    { 132, "Every Kind Of Cut", "GLASS BLADE",
      { { "rate", 4.0f }, { "glide", 0.1f }, { "edge", 350.0f }, { "range", 3.0f }, { "bite", 0.55f }, { "edgeLength", 7.0f }, { "biteLength", 16.0f }, { "shapeLength", 5.0f }, { "strikesLength", 16.0f } },
      "4A2C6E8", "", "LBHNP", "" },
    { 137, "Machine Scream", "GLASS SCREAM",
      { { "rate", 4.0f }, { "glide", 0.15f }, { "edge", 160.0f }, { "range", 4.5f }, { "bite", 0.88f }, { "stone", 2.0f }, { "sparksOn", 1.0f }, { "spin", 0.5f }, { "crush", 0.0f }, { "output", -4.0f } },
      "2B5E2B5E2B8E2BAF", "", "", "" },
    { 147, "Morse From The Rocks", "GLASS CHOP",
      { { "rate", 4.0f }, { "glide", 0.0f }, { "edge", 2500.0f }, { "range", 0.5f }, { "bite", 0.2f }, { "strikeOn", 1.0f }, { "pulseDepth", 1.0f }, { "pulseLength", 0.25f }, { "kick", 0.0f }, { "strikeShape", 0.0f } },
      "8888888888888888", "", "", "1,1,2,1,1,1,1,3,1,1,2,1,1,1,1,2" },
    { 155, "Plucked Shards", "GLASS PLUCK",
      { { "rate", 4.0f }, { "glide", 0.05f }, { "edge", 140.0f }, { "range", 2.0f }, { "bite", 0.6f }, { "strikeOn", 1.0f }, { "pulseDepth", 0.0f }, { "pulseLength", 0.4f }, { "kick", 0.7f }, { "strikeShape", 0.0f } },
      "2626282A2626282C", "", "", "" },
    { 164, "Call And Answer (Glass)", "GLASS TWIN",
      { { "rate", 7.0f }, { "glide", 0.2f }, { "edge", 400.0f }, { "range", 3.0f }, { "bite", 0.5f }, { "fineOn", 1.0f }, { "fineOffset", 0.0f }, { "fineMode", 2.0f }, { "fineLag", 8.0f }, { "fineSpread", 1.0f } },
      "0369CF00FC963000", "0000000000000A0F", "", "" },
    { 172, "Lanes That Never Meet (Glass)", "GLASS DRIFT",
      { { "rate", 4.0f }, { "glide", 0.2f }, { "edge", 200.0f }, { "range", 4.0f }, { "bite", 0.5f }, { "edgeLength", 13.0f }, { "biteLength", 11.0f }, { "shapeLength", 9.0f }, { "strikesLength", 7.0f } },
      "1A3C5E2B4D6F3C5", "0806040", "LLBLLHLLP", "1,1,2,1,1,1,2" },
    { 179, "Every Two Bars It Remembers (Glass)", "GLASS DRIFT",
      { { "rate", 4.0f }, { "glide", 0.12f }, { "edge", 400.0f }, { "range", 4.0f }, { "bite", 0.5f }, { "pedalOn", 1.0f }, { "chance", 1.0f }, { "jitter", 0.0f }, { "shift", 3.0f }, { "restart", 2.0f }, { "edgeLength", 7.0f }, { "biteLength", 5.0f }, { "shapeLength", 4.0f }, { "strikesLength", 3.0f } },
      "29C47A1", "0A050", "LHBN", "1,2,1" },
    { 180, "Opens When You Hit It (Glass)", "GLASS FOLLOW",
      { { "rate", 4.0f }, { "glide", 0.2f }, { "edge", 160.0f }, { "range", 1.0f }, { "bite", 0.5f }, { "followOn", 1.0f }, { "followAmount", 0.8f }, { "followAttack", 3.0f }, { "followRelease", 150.0f } },
      "2424242424242424", "", "", "" },
    { 187, "Broken Calculator (Glass)", "GLASS CRUSH",
      { { "rate", 2.0f }, { "glide", 0.05f }, { "edge", 800.0f }, { "range", 2.0f }, { "bite", 0.4f }, { "sparksOn", 1.0f }, { "spin", 0.3f }, { "crush", 0.7f }, { "edgeLength", 4.0f }, { "biteLength", 16.0f }, { "shapeLength", 16.0f }, { "strikesLength", 16.0f } },
      "0F3C", "", "", "" },
    { 194, "Tide In The Mirror", "GLASS SLOW",
      { { "rate", 11.0f }, { "direction", 2.0f }, { "glide", 1.0f }, { "edge", 80.0f }, { "range", 6.0f }, { "bite", 0.7f }, { "width", 1.5f }, { "output", -3.0f }, { "lfo1On", 1.0f }, { "lfo1Wave", 0.0f }, { "lfo1Rate", 9.0f }, { "lfo1Target", 23.0f }, { "lfo1Depth", 0.5f }, { "edgeLength", 2.0f }, { "biteLength", 16.0f }, { "shapeLength", 16.0f }, { "strikesLength", 16.0f } },
      "0F", "", "HHHHHHHHHHHHHHHH", "" },
    { 203, "Rolls Before The Cut", "GLASS RATCHET",
      { { "rate", 10.0f }, { "glide", 0.05f }, { "edge", 160.0f }, { "range", 4.0f }, { "bite", 0.55f }, { "strikeOn", 1.0f }, { "pulseDepth", 0.7f }, { "pulseLength", 0.5f }, { "kick", 0.4f }, { "strikeShape", 1.0f }, { "edgeLength", 4.0f }, { "biteLength", 16.0f }, { "shapeLength", 16.0f }, { "strikesLength", 4.0f } },
      "2468", "", "", "1,2,3,4" },

    };
    return rows;
}

// Rebuilds a row from its written form, independently of the list under test. The order is base,
// single values, lanes, and for GLASS the closing passes, so that each stage overrides the one
// before it.
std::array<float, kNumTableParams> expectedValues (const GoldenRow& g)
{
    const bool glass = juce::String (g.category).startsWith ("GLASS");
    // Copies the base, so the writes below touch only this row's values.
    auto v = glass ? glassBase() : defaults();
    for (const auto& a : g.values)
        v[(size_t) indexOf (a.id)] = a.value;

    // Both writers have the same signature, so the choice is made once and the four lanes below go
    // through one pointer.
    auto write = glass ? writeGlass : writeKnife;
    // Passes the address of the lane's first value; the writer may fill up to 64 values from there
    // and relies on the lane being contiguous.
    write (&v[idx::edgeStep0], levels (g.edge));
    write (&v[idx::biteStep0], levels (g.bite));
    write (&v[idx::shapeStep0], glass ? glassShapes (g.shape) : knifeShapes (g.shape));
    write (&v[idx::strikesStep0], strikeCounts (g.strikes));

    if (glass)
    {
        // The clamp applies to GLASS rows alone. A range written as 7 with an upper limit of 6
        // becomes 6, whereas a KNIFE value is expected exactly as written.
        const auto& specs = paramSpecs();
        for (int i = 0; i < kNumTableParams; ++i)
            v[(size_t) i] = juce::jlimit (specs[(size_t) i].min, specs[(size_t) i].max, v[(size_t) i]);
        // Steps 17 to 64 become copies of steps 1 to 16, whatever mix those are. An 8-step text
        // fills steps 1 to 8, steps 9 to 16 keep the base, and step 17 starts the text again.
        // Without this pass step 17 would still show the base.
        for (int first : { idx::edgeStep0, idx::biteStep0, idx::shapeStep0, idx::strikesStep0 })
            for (int k = 16; k < 64; ++k)
                v[(size_t) (first + k)] = v[(size_t) (first + k % 16)];
    }
    return v;
}

// Returns a reference into the shared list, taking the first match. Names are unique there, which
// HoldsItsRowsInTheirFixedOrder checks.
const FactoryPreset& rowNamed (const juce::String& name)
{
    for (const auto& p : factoryPresets())
        if (p.name == name)
            return p;
    // The failure is not fatal, so the first row is handed back to keep the reference valid; the
    // checks that follow then run against "INIT".
    ADD_FAILURE() << "no row " << name;
    return factoryPresets().front();
}

// Reads one step the way the tables count them: step 1 is offset 0 and step 64 is offset 63. The
// step is not checked, so a number outside 1 to 64 reads beyond the lane.
float lane (const FactoryPreset& p, int firstIndex, int step) // step counted from 1
{
    return p.values[firstIndex + step - 1];
}
} // namespace

TEST (FactoryList, HoldsItsRowsInTheirFixedOrder)
{
    const auto& list = factoryPresets();
    // Fatal on purpose, since the checks below index up to 205 and would read past the end of a
    // shorter list.
    ASSERT_EQ (list.size(), 206u);
    // Compares addresses, not contents. Callers hold references to rows, and those stay good only
    // while each call gives the same list.
    EXPECT_EQ (&list, &factoryPresets()); // built once, the same list every time

    EXPECT_EQ (list[0].name, "INIT");
    EXPECT_EQ (list[0].category, "INIT");
    const auto d = defaults();
    // Compared exactly, without a float tolerance: the first row must be the defaults themselves.
    for (int i = 0; i < kNumTableParams; ++i)
        EXPECT_EQ (list[0].values[i], d[(size_t) i]) << i;

    // These names pin the places where a shift would show: the first row after "INIT", both sides
    // of the change from KNIFE to GLASS at 110 and 111, and the last row.
    EXPECT_EQ (list[1].name, "Sixty-Four Turns");
    EXPECT_EQ (list[110].name, "Metal Choir");
    EXPECT_EQ (list[110].category, "VOICE");
    EXPECT_EQ (list[111].name, "The Black Glass");
    EXPECT_EQ (list[111].category, "GLASS INIT");
    EXPECT_EQ (list[205].name, "Woodpecker In The Wire");
    EXPECT_EQ (list[205].category, "GLASS RATCHET");

    std::set<juce::String> names;
    for (size_t i = 0; i < list.size(); ++i)
    {
        // insert reports false in `second` when the name is already in the set, so the second of
        // two equal names is the one that fails.
        EXPECT_TRUE (names.insert (list[i].name).second) << "duplicate name " << list[i].name;
        // One comparison covers both directions: rows 0 to 110 must say no and rows 111 to 205
        // must say yes.
        EXPECT_EQ (list[i].isGlass(), i >= 111) << i;
        if (i > 0)
        {
            // Only row 0 may carry the plain "INIT" category; "GLASS INIT" is a different string
            // and passes.
            EXPECT_NE (list[i].category, "INIT") << i;
        }
        if (i >= 1 && i <= 110)
        {
            // Row 0 is left out because its engine is already compared with the defaults above.
            EXPECT_EQ (list[i].values[idx::engine], 0.0f) << i;
        }
        if (i >= 111)
        {
            EXPECT_EQ (list[i].values[idx::engine], 1.0f) << i;
        }
    }
}

TEST (FactoryList, CategoriesRunAsTheTablesGiveThem)
{
    // Both ends are inclusive. A category may own more than one run: HYPNO has row 1 and then rows
    // 13 to 22, so a category's rows are not always neighbours.
    struct Run { int first, last; const char* category; };
    const Run runs[] = {
        { 0, 0, "INIT" }, { 1, 1, "HYPNO" }, { 2, 2, "ZAP" }, { 3, 3, "DRIFT" }, { 4, 4, "SLOW" },
        { 5, 12, "EDGE" }, { 13, 22, "HYPNO" }, { 23, 30, "ZAP" }, { 31, 38, "STAB" },
        { 39, 46, "BLADE" }, { 47, 54, "CARVE" }, { 55, 62, "WHISTLE" }, { 63, 70, "FINE" },
        { 71, 78, "DRIFT" }, { 79, 86, "FOLLOW" }, { 87, 94, "SPARKS" }, { 95, 102, "SLOW" },
        { 103, 110, "VOICE" },
        { 111, 111, "GLASS INIT" }, { 112, 123, "GLASS VOICE" }, { 124, 136, "GLASS BLADE" },
        { 137, 146, "GLASS SCREAM" }, { 147, 154, "GLASS CHOP" }, { 155, 162, "GLASS PLUCK" },
        { 163, 170, "GLASS TWIN" }, { 171, 179, "GLASS DRIFT" }, { 180, 186, "GLASS FOLLOW" },
        { 187, 192, "GLASS CRUSH" }, { 193, 199, "GLASS SLOW" }, { 200, 205, "GLASS RATCHET" },
    };
    const auto& list = factoryPresets();
    // Counts the rows visited, so that a run dropped from the table or cut short shows up as a
    // total below 206 instead of silently leaving rows unchecked.
    int covered = 0;
    for (const auto& run : runs)
        for (int i = run.first; i <= run.last; ++i, ++covered)
            EXPECT_EQ (list[(size_t) i].category, run.category) << "row " << i;
    EXPECT_EQ (covered, 206);
}

TEST (FactoryList, SectionHeadingsReadAsEnglishPluralsAndGlassLosesItsPrefix)
{
    // Each pair stands for a rule: INIT takes no plural, a GLASS prefix is dropped first, a word
    // already ending in S stays as it is, CRUSH takes ES, and the others take a plain S, even
    // HYPNO.
    const std::pair<const char*, const char*> cases[] = {
        { "INIT", "INIT" },      { "GLASS INIT", "INIT" },    { "HYPNO", "HYPNOS" },          { "SPARKS", "SPARKS" },
        { "GLASS VOICE", "VOICES" }, { "GLASS CRUSH", "CRUSHES" }, { "GLASS RATCHET", "RATCHETS" }, { "GLASS CHOP", "CHOPS" },
    };
    for (const auto& [category, heading] : cases)
        EXPECT_EQ (factorySectionHeading (category), heading) << category;
}

TEST (FactoryList, RowsGivenInFullMatchValueForValue)
{
    const auto& list = factoryPresets();
    for (const auto& g : goldenRows())
    {
        // Adds the row's name to every failure inside the loop, as the value checks print only the
        // parameter's id.
        SCOPED_TRACE (g.name);
        const auto& row = list[(size_t) g.row];
        EXPECT_EQ (row.name, juce::String (g.name));
        EXPECT_EQ (row.category, juce::String (g.category));
        const auto expected = expectedValues (g);
        // Covers the whole table, so a parameter that the row does not mention must still hold its
        // base value. The float comparison forgives rounding in the last places, for example in a
        // level that is a digit divided by 15.
        for (int i = 0; i < kNumTableParams; ++i)
            EXPECT_FLOAT_EQ (row.values[i], expected[(size_t) i]) << paramSpecs()[(size_t) i].id;
    }
}

// The level test judges only composed rows; the rows it spares are exactly those checked above.
TEST (FactoryList, RowsGivenInFullAreTheOnesSparedFromRetuning)
{
    std::set<int> golden { 0, 111 }; // "INIT" and "The Black Glass" are checked on their own
    for (const auto& g : goldenRows())
        golden.insert (g.row);
    // Comparing whole sets catches a mismatch either way: a row added to goldenRows but not to
    // givenRows would still be retuned, and a row listed only in givenRows would be checked by
    // neither test.
    EXPECT_EQ (golden, zelk::test::givenRows());
}

TEST (FactoryList, EveryValueIsLegal)
{
    const auto& specs = paramSpecs();
    for (const auto& row : factoryPresets())
        for (int i = 0; i < kNumTableParams; ++i)
        {
            const auto& s = specs[(size_t) i];
            const float v = row.values[i];
            // Stops at the first value that is NaN or infinite, naming the row and parameter,
            // before the range and rounding checks use it.
            ASSERT_TRUE (std::isfinite (v)) << row.name << " " << s.id;
            EXPECT_GE (v, s.min) << row.name << " " << s.id;
            EXPECT_LE (v, s.max) << row.name << " " << s.id;
            // Any other kind is a switch, choice or count held in a float, so it must be a whole
            // number: 2.0 passes, while 2.5 rounds to 3 and fails.
            if (s.kind != kindFloat)
            {
                EXPECT_EQ (v, std::round (v)) << row.name << " " << s.id;
            }
        }
}

TEST (FactoryList, KnifeLanesRepeatWithTheirOwnPeriod)
{
    const auto& list = factoryPresets();
    const auto d = defaults();

    // A 64-character EDGE string fills the lane exactly; BITE and STRIKES keep their defaults.
    const auto& turns = list[1];
    // Step 17 is written '3' and step 1 is '2', so the levels are 3/15 and 2/15; a lane repeated
    // every 16 steps would make them equal.
    EXPECT_NE (lane (turns, idx::edgeStep0, 17), lane (turns, idx::edgeStep0, 1)); // no 16-step repetition
    // Runs from the first BITE step up to the first SHAPE step, which relies on the two lanes
    // being neighbours in the table.
    for (int i = idx::biteStep0; i < idx::shapeStep0; ++i)
        EXPECT_EQ (turns.values[i], d[(size_t) i]) << i;
    for (int i = idx::strikesStep0; i <= idx::lanesLast; ++i)
        EXPECT_EQ (turns.values[i], 1.0f) << i;
    // The lengths belong to each lane: a 64-step EDGE does not lengthen the other three.
    EXPECT_EQ (turns.values[idx::biteLength], 16.0f);
    EXPECT_EQ (turns.values[idx::shapeLength], 16.0f);
    EXPECT_EQ (turns.values[idx::strikesLength], 16.0f);

    // 27-step BITE and 15-step SHAPE patterns.
    const auto& drift = list[3];
    EXPECT_EQ (lane (drift, idx::biteStep0, 1), 1.0f);
    // With 27 steps, step 28 is the first repeat of step 1, and step 64 has offset 63, which is 9
    // after two full rounds, so it equals step 10.
    EXPECT_EQ (lane (drift, idx::biteStep0, 28), lane (drift, idx::biteStep0, 1));
    EXPECT_EQ (lane (drift, idx::biteStep0, 64), lane (drift, idx::biteStep0, 10));
    // Offset 15 wraps to 0 in a 15-step pattern and finds the opening B, code 2 for KNIFE.
    EXPECT_EQ (lane (drift, idx::shapeStep0, 16), 2.0f);
    EXPECT_EQ (lane (drift, idx::shapeStep0, 16), lane (drift, idx::shapeStep0, 1));
    EXPECT_EQ (drift.values[idx::edgeLength], 32.0f);
    EXPECT_EQ (drift.values[idx::biteLength], 27.0f);
    EXPECT_EQ (drift.values[idx::shapeLength], 15.0f);
    EXPECT_EQ (drift.values[idx::strikesLength], 16.0f);

    // Four lanes of 64 steps of their own.
    const auto& knock = list[2];
    for (int first : { idx::edgeStep0, idx::biteStep0, idx::shapeStep0, idx::strikesStep0 })
    {
        bool differs = false;
        // The expression (k - 1) % 16 + 1 folds a step back into the first sixteen: 17 gives 1 and
        // 64 gives 16. A single step that differs is enough to show that the lane is not a 16-step
        // pattern repeated.
        for (int k = 17; k <= 64; ++k)
            differs = differs || lane (knock, first, k) != lane (knock, first, (k - 1) % 16 + 1);
        EXPECT_TRUE (differs) << first;
    }

    // All five KNIFE shapes, then the same five again from step 6.
    const auto& bench = list[52];
    // The text "HPBSN" was chosen so that its codes run 0 to 4, which lets the offset modulo 5
    // serve as the expected value; step 6 is 0 again.
    for (int k = 1; k <= 15; ++k)
        EXPECT_EQ (lane (bench, idx::shapeStep0, k), (float) ((k - 1) % 5)) << k;

    // A row without BITE or SHAPE lanes keeps the default steps, not a flat lane.
    const auto& struck = list[31];
    // The 128 values from 78 to 205 are two lanes of 64 steps. The indexes are plain numbers, so
    // they have to move if parameters are added ahead of these lanes.
    for (int i = 78; i < 206; ++i)
        EXPECT_EQ (struck.values[i], d[(size_t) i]) << i;
}

TEST (FactoryList, GlassRowsStandOnTheGlassBase)
{
    const auto base = glassBase();
    const auto& black = rowNamed ("The Black Glass");
    // The row has no entry in goldenRows, so this comparison with the bare base is its value
    // check.
    for (int i = 0; i < kNumTableParams; ++i)
        EXPECT_EQ (black.values[i], base[(size_t) i]) << paramSpecs()[(size_t) i].id;

    const auto& stairs = rowNamed ("Stairway In Basalt");
    EXPECT_EQ (stairs.values[idx::range], 6.0f); // written as 7, clamped to the range's top
    // The text writes all sixteen digits in order, so the lane climbs from 0 at step 1 to 1 at
    // step 16 and starts from 0 again at step 17.
    for (int k = 1; k <= 64; ++k)
        EXPECT_FLOAT_EQ (lane (stairs, idx::edgeStep0, k), (float) ((k - 1) % 16) / 15.0f) << k;

    const auto& hello = rowNamed ("The Machine Says Hello");
    // "aaeiooua" gives the first eight codes, the base's 0 fills steps 9 to 16, and the text
    // returns at step 17. A KNIFE row would instead repeat the eight letters from step 9 on.
    const float shapes[24] { 5, 5, 6, 7, 8, 8, 9, 5, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 6, 7, 8, 8, 9, 5 };
    for (int k = 1; k <= 24; ++k)
        EXPECT_EQ (lane (hello, idx::shapeStep0, k), shapes[k - 1]) << k;
    // The second half of the base's edge pattern, which must show through behind an 8-step EDGE
    // text.
    const float baseTail[8] { 0.1f, 0.5f, 0.25f, 0.7f, 0.35f, 0.85f, 0.45f, 0.6f };
    for (int k = 9; k <= 16; ++k)
        EXPECT_EQ (lane (hello, idx::edgeStep0, k), baseTail[k - 9]) << k;

    const auto& lanes = rowNamed ("Lanes That Never Meet (Glass)");
    // The EDGE text has 15 steps, so step 16 keeps the base's last level, 0.6, and the closing
    // repeat carries it to steps 32, 48 and 64. The KNIFE row with the same text wraps to its
    // first step there.
    for (int k : { 16, 32, 48, 64 })
        EXPECT_EQ (lane (lanes, idx::edgeStep0, k), 0.6f) << k;

    // From here the checks cover all GLASS rows, including those without a written form in
    // goldenRows.
    for (size_t i = 111; i < factoryPresets().size(); ++i)
    {
        const auto& row = factoryPresets()[i];
        SCOPED_TRACE (row.name);
        EXPECT_EQ (row.values[idx::engine], 1.0f);
        // These base values hold for the whole GLASS half, so a GLASS row that sets keep, press,
        // match or sparks to anything else fails here.
        EXPECT_EQ (row.values[indexOf ("keep")], 20.0f);
        EXPECT_EQ (row.values[indexOf ("press")], 0.0f);
        EXPECT_EQ (row.values[indexOf ("match")], 0.0f);
        EXPECT_EQ (row.values[idx::sparks], 0.0f);
        // Each step is compared with the one 16 places later. The offset stops at 47 so that the
        // later step is at most 63, the lane's last, and the linked comparisons prove a period of
        // 16 over the full lane.
        for (int first : { idx::edgeStep0, idx::biteStep0, idx::shapeStep0, idx::strikesStep0 })
            for (int k = 0; k < 48; ++k)
                EXPECT_EQ (row.values[first + k + 16], row.values[first + k]) << first << " step " << k + 17;
    }
}
