/*
 * Builds the GLASS part of the factory list from a table of short text records. buildGlassPresets
 * passes the table to buildRows together with the GLASS notation and makeGlassPreset, which
 * supplies the base row a record is written over. The finished rows are then clamped and their
 * lanes repeated, in that order, before factoryPresets appends them to the KNIFE rows. The order
 * of the table therefore decides the place of each row in the final list. The table is the one
 * piece of shared state here, a function-local static that is read-only once built.
 */
#include "factory/FactoryPresets.h"
#include "factory/PresetRecords.h"
#include "factory/StepNotation.h"

namespace zelk::tornavel
{
namespace
{
// The GLASS base: a dark low-pass start two octaves under the KNIFE default, with its own
// 16-step EDGE walk, no resonance steps, no sparks, and the low end kept from 20 Hz.
constexpr float kGlassGlide = 0.15f;
// In hertz, because preset values are stored in plain parameter units and makeGlassPreset copies
// this number into the row as it stands, with no scaling to 0..1.
constexpr float kGlassEdgeHz = 220.0f;
// In octaves, so 4 stands for a factor of 2^4 = 16 in frequency. The records name their own
// ranges, from 0.5 up to 7.
constexpr float kGlassRangeOctaves = 4.0f;
constexpr float kGlassBite = 0.45f;
// No record in the table names KEEP, so a change here reaches the whole GLASS list.
constexpr float kGlassKeepHz = 20.0f;
// This is both the length of the EDGE pattern and the period repeatLanesBySixteen copies with, so
// the two change together. Raising it without adding pattern values would fill the end of the
// pattern with zeros, and the repeat would then keep more of the steps a record leaves alone.
// Lowering it below the sixteen listed values does not compile.
constexpr int kGlassPatternSteps = 16;
// The walk alternates low and high: the values at even places stay below 0.5 and those at odd
// places are 0.5 or more, and no value occurs twice within the sixteen. A record that writes its
// own EDGE lane replaces these steps.
constexpr float kGlassEdgePattern[kGlassPatternSteps] { 0.15f, 0.55f, 0.3f, 0.8f, 0.2f, 0.65f, 0.4f, 0.95f,
                                                        0.1f, 0.5f, 0.25f, 0.7f, 0.35f, 0.85f, 0.45f, 0.6f };
// Must stay equal to shapeHone in engine/StepTargets.h, the code that plays as LP on GLASS.
// Nothing ties the two numbers together at compile time, so renumbering the shapes there means
// changing this one as well.
constexpr int kShapeLp = 0;

// Pins each table parameter of one row to its own range, in place. The array must hold
// kNumTableParams floats in parameter order. A value inside its range keeps its exact fraction,
// since nothing is rounded to a whole choice; with a range of 0 to 1, for example, 1.2 becomes 1,
// -0.1 becomes 0 and 0.45 stays. An out-of-range number in a record is corrected silently, so a
// mistyped setting shows up as a preset sitting at its limit.
void clampToRanges (float* values)
{
    // The loop uses one index for both the specs and the values, so the spec table must keep the
    // same order as the value array; otherwise a value would be held to another parameter's range.
    const auto& specs = paramSpecs();
    for (int i = 0; i < kNumTableParams; ++i)
        values[i] = juce::jlimit (specs[(size_t) i].min, specs[(size_t) i].max, values[i]);
}

// Every lane becomes its first 16 steps four times over; the lane lengths pick what plays.
void repeatLanesBySixteen (float* values)
{
    // Each start index is the first step of a lane, and the steps of a lane must lie at
    // consecutive indices for this arithmetic to hold. Only steps from 16 on are written and only
    // steps 0 to 15 are read, so a copy never feeds another copy: step 37 takes step 5, because 37
    // % 16 = 5. Whatever stood at step 16 or later is overwritten. A lane set to a length of 20
    // would therefore play its sixteen steps and then the first four again.
    for (const int first : { idx::edgeStep0, idx::biteStep0, idx::shapeStep0, idx::strikesStep0 })
        for (int step = kGlassPatternSteps; step < idx::laneSteps; ++step)
            values[first + step] = values[first + step % kGlassPatternSteps];
}
} // namespace

// The GLASS rows, list rows 111 to 205 in list order: name, category, settings, then the
// EDGE, BITE, SHAPE and STRIKES lanes in the GLASS notation, written over the GLASS base.
const std::vector<PresetRecord>& glassRecords()
{
    // A record's place fixes its program number: 111 rows come before these, so the first is 111
    // and the last, the 95th, is 205; inserting one in the middle renumbers those after it. The
    // four lengths follow the lane order EDGE, BITE, SHAPE, STRIKES: 7/5/4/3 goes with the lanes
    // 29C47A1, 0A050, LHBN and 1,2,1. Records with vowels in SHAPE also set voiceOn 1, since
    // playedShape turns a vowel into BP while VOICE is off. Categories must begin with GLASS,
    // because isGlass tests just that and factorySectionHeading strips the prefix.
    static const std::vector<PresetRecord> rows {
        { "The Black Glass", "GLASS INIT", "", "", "", "", "" },
        { "The Machine Says Hello", "GLASS VOICE", "rate 7 (1/8), glide 0.55, edge 350, range 1.5, bite 0.45, voiceOn 1, voiceKind 0 (HUMAN), voiceSize 0, voiceThroat 0.5, lengths 8/16/8/16", "4868486A", "", "aaeiooua", "" },
        { "Tin Mouth (Glass)", "GLASS VOICE", "rate 7 (1/8), glide 0.4, edge 300, range 1, bite 0.5, output 10, voiceOn 1, voiceKind 1 (METAL), voiceSize 0.2, voiceThroat 0.6, lengths 4/16/4/16", "4656", "", "aeio", "" },
        { "Choir Of Wires", "GLASS VOICE", "rate 10 (1/4), glide 0.8, edge 250, range 1.5, bite 0.6, output 10, voiceOn 1, voiceKind 1 (METAL), voiceSize 0.5, voiceThroat 0.8, lengths 8/16/8/16", "04260426", "", "aoeuioae", "" },
        { "Speak Backwards", "GLASS VOICE", "rate 7 (1/8), direction 1 (BACKWARD), glide 0.3, edge 280, range 1.2, bite 0.5, voiceOn 1, voiceKind 0 (HUMAN), voiceSize -0.2, voiceThroat 0.3, lengths 6/16/6/16", "468A64", "", "uoieaa", "" },
        { "Visitor From Below", "GLASS VOICE", "rate 10 (1/4), glide 0.5, edge 120, range 2, bite 0.55, stone 1 (HARD), voiceOn 1, voiceKind 2 (ALIEN), voiceSize -0.8, voiceThroat 0.9, sparksOn 1, spin 0.4, crush 0, lfo1On 1, lfo1Wave 5 (RANDOM), lfo1Rate 5 (1/4), lfo1Target 6 (THROAT), lfo1Depth 0.5, lengths 16/16/8/16", "2468ACEC", "", "ooaauuoo", "" },
        { "The Giant In The Mine", "GLASS VOICE", "rate 10 (1/4), glide 0.7, edge 100, range 2.5, bite 0.6, voiceOn 1, voiceKind 3 (GIANT), voiceSize -1, voiceThroat 0.8, lengths 4/16/4/16", "0426", "", "ouoa", "" },
        { "Radio Priest", "GLASS VOICE", "rate 10 (1/4), glide 0.5, edge 400, range 0.8, bite 0.55, lowCut 250, highCut 3500, output 10, voiceOn 1, voiceKind 0 (HUMAN), voiceSize 0.3, voiceThroat 0.3, lengths 8/16/8/16", "66686668", "", "aoaeaoau", "" },
        { "Mouth Full Of Glass", "GLASS VOICE", "rate 4 (1/16), glide 0.2, edge 500, range 1.5, bite 0.7, stone 1 (HARD), output 4, voiceOn 1, voiceKind 0 (HUMAN), voiceSize 0.8, voiceThroat 0.15, lengths 4/16/4/16", "8A9C", "", "iiei", "" },
        { "Counting In Another Tongue (Glass)", "GLASS VOICE", "rate 4 (1/16), glide 0.3, edge 300, range 1.2, bite 0.5, voiceOn 1, voiceKind 2 (ALIEN), voiceSize -0.2, voiceThroat 0.45, lengths 6/16/6/16", "576879", "", "uieaoi", "" },
        { "Drunk Robot Talking", "GLASS VOICE", "rate 7 (1/8), direction 4 (DRUNK), glide 0.35, edge 260, range 1.5, bite 0.55, output 10, voiceOn 1, voiceKind 1 (METAL), voiceSize -0.3, voiceThroat 0.5, lengths 8/16/8/16", "46354768", "", "aeiouoie", "" },
        { "Whisper Under Steel", "GLASS VOICE", "rate 7 (1/8), glide 0.5, edge 700, range 0.5, bite 0.2, lowCut 100, highCut 8000, voiceOn 1, voiceKind 0 (HUMAN), voiceSize 0, voiceThroat 0.15, lengths 2/16/2/16", "68", "", "ie", "" },
        { "Yes No Yes No (Glass)", "GLASS VOICE", "rate 10 (1/4), glide 0.5, edge 280, range 0.8, bite 0.5, output 6, voiceOn 1, voiceKind 0 (HUMAN), voiceSize 0, voiceThroat 0.5, lengths 4/16/4/16", "7575", "", "eeoo", "" },
        { "Black Glass Sixteenths", "GLASS BLADE", "rate 4 (1/16), glide 0.12, edge 180, range 4, bite 0.5", "2A4C2A4C2A4E2A6C", "0000300006000900", "", "" },
        { "Knapped Edge", "GLASS BLADE", "rate 4 (1/16), glide 0.05, edge 150, range 3, bite 0.6, stone 1 (HARD), output 2", "3A5C3A5C3A5C3A7F", "F000F000F000F0F0", "BBBBBBBBBBBBBBBB", "" },
        { "Stairway In Basalt", "GLASS BLADE", "rate 4 (1/16), glide 0, edge 60, range 7, bite 0.55", "0123456789ABCDEF", "", "", "" },
        { "Falling Shards", "GLASS BLADE", "rate 4 (1/16), glide 0.08, edge 400, range 3.5, bite 0.55", "FDB97531ECA86420", "", "HHHHHHHHHHHHHHHH", "" },
        { "Band Of Light (Glass)", "GLASS BLADE", "rate 4 (1/16), glide 0.2, edge 500, range 2, bite 0.65", "5A6B5A6B5A6B5A8D", "", "", "" },
        { "High Window", "GLASS BLADE", "rate 7 (1/8), glide 0.25, edge 1500, range 2, bite 0.5, lengths 8/16/16/16", "6A8C6A8E", "", "HHHHHHHHHHHHHHHH", "" },
        { "Hole In The Pane", "GLASS BLADE", "rate 4 (1/16), glide 0.1, edge 400, range 3, bite 0.4", "2A4C2A4C2A4C2A6E", "", "NNNNNNNNNNNNNNNN", "" },
        { "Ringing Point", "GLASS BLADE", "rate 4 (1/16), glide 0.05, edge 250, range 3, bite 0.8, stone 1 (HARD), output -3", "2B5E2B5E2B5E2B8F", "", "PPPPPPPPPPPPPPPP", "" },
        { "Every Kind Of Cut", "GLASS BLADE", "rate 4 (1/16), glide 0.1, edge 350, range 3, bite 0.55, lengths 7/16/5/16", "4A2C6E8", "", "LBHNP", "" },
        { "Low Room Pump", "GLASS BLADE", "rate 7 (1/8), glide 0.15, edge 80, range 2.5, bite 0.6, stone 1 (HARD), output -3, lengths 4/16/16/16", "0F08", "", "", "" },
        { "Swung Quilmer", "GLASS BLADE", "rate 4 (1/16), swing 0.4, glide 0.1, edge 250, range 3, bite 0.55, lengths 8/8/16/16", "2A5D2A5F", "F000F0F0", "", "" },
        { "Accent On Four", "GLASS BLADE", "rate 4 (1/16), glide 0.08, edge 200, range 3.5, bite 0.5", "2A4C2A4C2A4C2A4C", "000F000F000F000F", "", "" },
        { "Eighth Note Gleam", "GLASS BLADE", "rate 7 (1/8), glide 0.1, edge 600, range 2.5, bite 0.55, stone 1 (HARD), output -2, lengths 2/16/16/16", "3C", "", "", "" },
        { "Machine Scream", "GLASS SCREAM", "rate 4 (1/16), glide 0.15, edge 160, range 4.5, bite 0.88, stone 2 (WHISTLE), sparksOn 1, spin 0.5, crush 0, output -4", "2B5E2B5E2B8E2BAF", "", "", "" },
        { "Whistling Furnace", "GLASS SCREAM", "rate 7 (1/8), glide 0.3, edge 200, range 3, bite 0.9, stone 2 (WHISTLE), sparksOn 1, spin 0.7, crush 0.1, output -6", "2468ACA82468ACEF", "", "", "" },
        { "Bank Of Burning Filters", "GLASS SCREAM", "rate 4 (1/16), glide 0.1, edge 150, range 5, bite 0.85, stone 2 (WHISTLE), sparksOn 1, spin 0.6, crush 0.2, output -6", "1B3D5F2C4E6A1B3D", "", "", "" },
        { "Scream When Touched", "GLASS SCREAM", "rate 4 (1/16), glide 0.2, edge 180, range 3, bite 0.82, stone 2 (WHISTLE), output -5", "2424242424242426", "", "", "" },
        { "Red Wire", "GLASS SCREAM", "rate 4 (1/16), glide 0.05, edge 300, range 3.5, bite 0.95, stone 2 (WHISTLE), sparksOn 1, spin 0.8, crush 0.3, output -8", "3A6D3A6D3A6D3A9F", "", "", "" },
        { "Oscillator Made Of Glass", "GLASS SCREAM", "rate 10 (1/4), glide 0.6, edge 220, range 2, bite 1, stone 2 (WHISTLE), output -10, lengths 4/16/16/16", "0358", "", "", "" },
        { "Sirens In The Quarry", "GLASS SCREAM", "rate 11 (1/2), direction 2 (PENDULUM), glide 1, edge 300, range 2, bite 0.97, stone 2 (WHISTLE), sparksOn 1, spin 0.45, crush 0, output -9, lengths 2/16/16/16", "0F", "", "", "" },
        { "Snarl", "GLASS SCREAM", "rate 4 (1/16), glide 0.03, edge 120, range 4, bite 0.86, stone 2 (WHISTLE), sparksOn 1, spin 0.75, crush 0.4, output -5", "1515161815151A1C", "", "", "" },
        { "Kettle On The Stove", "GLASS SCREAM", "rate 4 (1/16), glide 0.25, edge 500, range 2.5, bite 0.93, stone 2 (WHISTLE), output -7", "13579BDFFFFFFFFF", "", "", "" },
        { "Howl In The Tunnel", "GLASS SCREAM", "rate 10 (1/4), glide 0.8, edge 160, range 3, bite 0.9, stone 2 (WHISTLE), sparksOn 1, spin 0.55, crush 0, output -8", "2648A6482648A6AC", "", "", "" },
        { "Morse From The Rocks", "GLASS CHOP", "rate 4 (1/16), glide 0, edge 2500, range 0.5, bite 0.2, strikeOn 1, pulseDepth 1, pulseLength 0.25, kick 0, strikeShape 0 (SQUARE)", "8888888888888888", "", "", "1,1,2,1,1,1,1,3,1,1,2,1,1,1,1,2" },
        { "Shutter", "GLASS CHOP", "rate 4 (1/16), glide 0.05, edge 400, range 2, bite 0.5, output 2, strikeOn 1, pulseDepth 1, pulseLength 0.3, kick 0, strikeShape 0 (SQUARE)", "4848484848484848", "", "", "" },
        { "Machine Breathing", "GLASS CHOP", "rate 10 (1/4), glide 0.5, edge 300, range 2.5, bite 0.5, strikeOn 1, pulseDepth 0.8, pulseLength 0.9, kick 0, strikeShape 2 (SWELL), lengths 4/16/16/16", "2648", "", "", "" },
        { "Dripping Pistons", "GLASS CHOP", "rate 4 (1/16), glide 0.02, edge 200, range 3, bite 0.6, stone 1 (HARD), strikeOn 1, pulseDepth 0.9, pulseLength 0.35, kick 0, strikeShape 1 (RAMP)", "2A4C2A4C2A6E2A4C", "", "", "" },
        { "Gate Of Black Glass", "GLASS CHOP", "rate 4 (1/16), glide 0.1, edge 220, range 4, bite 0.45, output 2, strikeOn 1, pulseDepth 1, pulseLength 0.5, kick 0, strikeShape 0 (SQUARE)", "2A4C6E8F2A4C6E8F", "", "", "" },
        { "Talking Gate", "GLASS CHOP", "rate 7 (1/8), glide 0.3, edge 350, range 1.5, bite 0.5, strikeOn 1, pulseDepth 0.7, pulseLength 0.6, kick 0, strikeShape 0 (SQUARE), lengths 8/16/8/16", "46584658", "", "BLBPBLBH", "" },
        { "Triplets On Tin", "GLASS CHOP", "rate 6 (1/8T), glide 0.05, edge 600, range 2, bite 0.6, strikeOn 1, pulseDepth 0.85, pulseLength 0.3, kick 0, strikeShape 0 (SQUARE), lengths 3/16/16/16", "8A6", "", "", "" },
        { "Half Open Door", "GLASS CHOP", "rate 7 (1/8), glide 0.15, edge 500, range 1.5, bite 0.45, lowCut 200, highCut 6000, strikeOn 1, pulseDepth 0.5, pulseLength 0.5, kick 0, strikeShape 0 (SQUARE)", "6868686A6868686C", "", "", "" },
        { "Plucked Shards", "GLASS PLUCK", "rate 4 (1/16), glide 0.05, edge 140, range 2, bite 0.6, strikeOn 1, pulseDepth 0, pulseLength 0.4, kick 0.7, strikeShape 0 (SQUARE)", "2626282A2626282C", "", "", "" },
        { "Bubble Machine", "GLASS PLUCK", "rate 4 (1/16), glide 0.15, edge 200, range 3, bite 0.7, strikeOn 1, pulseDepth 0.2, pulseLength 0.3, kick 0.8, strikeShape 0 (SQUARE)", "5A385C2A5A385E2A", "", "", "" },
        { "Rubber Mallet", "GLASS PLUCK", "rate 7 (1/8), glide 0.1, edge 120, range 2, bite 0.5, strikeOn 1, pulseDepth 0.1, pulseLength 0.5, kick 0.6, strikeShape 0 (SQUARE)", "3535373A3535373C", "", "", "" },
        { "Falling Pluck", "GLASS PLUCK", "rate 4 (1/16), glide 0.2, edge 180, range 2.5, bite 0.6, strikeOn 1, pulseDepth 0.3, pulseLength 0.4, kick -0.7, strikeShape 1 (RAMP)", "CA86CA86CA86CA83", "", "", "" },
        { "Ratchet Pluck", "GLASS PLUCK", "rate 4 (1/16), glide 0.02, edge 160, range 2, bite 0.55, strikeOn 1, pulseDepth 0.4, pulseLength 0.25, kick 0.9, strikeShape 0 (SQUARE)", "2828282A2828282C", "", "", "1,1,2,1,1,1,3,1,1,1,2,1,1,1,4,1" },
        { "Wet Quilmer", "GLASS PLUCK", "rate 4 (1/16), swing 0.3, glide 0.1, edge 250, range 2.5, bite 0.65, strikeOn 1, pulseDepth 0, pulseLength 0.35, kick 0.6, strikeShape 0 (SQUARE)", "4A6C4A6C4A6E4A8C", "", "", "" },
        { "Talking Pluck", "GLASS PLUCK", "rate 4 (1/16), glide 0.08, edge 300, range 1.5, bite 0.5, strikeOn 1, pulseDepth 0.25, pulseLength 0.3, kick 0.5, strikeShape 0 (SQUARE)", "5858585A5858585C", "", "BBHBBPBBBBHBBPBB", "" },
        { "Clockwork Insect", "GLASS PLUCK", "rate 2 (1/32), glide 0.02, edge 800, range 1.5, bite 0.6, stone 1 (HARD), strikeOn 1, pulseDepth 0.35, pulseLength 0.25, kick 0.5, strikeShape 0 (SQUARE)", "8A8C8A8C8A8C8A8F", "", "", "" },
        { "Two Mirrors", "GLASS TWIN", "rate 4 (1/16), glide 0.1, edge 300, range 3, bite 0.5, width 1.6, fineOn 1, fineOffset 0, fineMode 2 (STEREO), fineLag 4, fineSpread 1", "2A4C2A4C2A4C2A6E", "", "", "" },
        { "Call And Answer (Glass)", "GLASS TWIN", "rate 7 (1/8), glide 0.2, edge 400, range 3, bite 0.5, fineOn 1, fineOffset 0, fineMode 2 (STEREO), fineLag 8, fineSpread 1", "0369CF00FC963000", "0000000000000A0F", "", "" },
        { "Two Blades One Cut", "GLASS TWIN", "rate 4 (1/16), glide 0.05, edge 250, range 3, bite 0.55, fineOn 1, fineOffset 1, fineMode 0 (SERIES), fineLag 0, fineSpread 0.6", "3B5D3B5D3B5D3B7F", "", "", "" },
        { "Echo In The Glass", "GLASS TWIN", "rate 7 (1/8), glide 0.2, edge 350, range 3, bite 0.6, mix 0.7, fineOn 1, fineOffset 0, fineMode 1 (PARALLEL), fineLag 3, fineSpread 0.8, lengths 12/16/16/16", "39C6A2E58B4F", "", "", "" },
        { "Two Robots Arguing", "GLASS TWIN", "rate 4 (1/16), glide 0.15, edge 300, range 2, bite 0.5, width 1.4, fineOn 1, fineOffset -1.5, fineMode 2 (STEREO), fineLag 2, fineSpread 1, lengths 8/16/8/16", "4A6C3B7D", "", "BLBHBNBL", "" },
        { "Shadow A Fifth Up", "GLASS TWIN", "rate 7 (1/8), glide 0.25, edge 220, range 2.5, bite 0.5, mix 0.8, fineOn 1, fineOffset 0.585, fineMode 1 (PARALLEL), fineLag 0, fineSpread 0.9", "2A5D2A5D2A5D2A7F", "", "", "" },
        { "Narrow Gorge (Glass)", "GLASS TWIN", "rate 4 (1/16), glide 0.1, edge 600, range 1, bite 0.75, stone 1 (HARD), output -3, fineOn 1, fineOffset 0.25, fineMode 0 (SERIES), fineLag 1, fineSpread 0.6", "6767676867676769", "", "", "" },
        { "Twin Screams", "GLASS TWIN", "rate 7 (1/8), glide 0.3, edge 250, range 2, bite 0.9, stone 2 (WHISTLE), output -6, fineOn 1, fineOffset 2, fineMode 2 (STEREO), fineLag 2, fineSpread 0.9", "48A848AF48A848AC", "", "", "" },
        { "Seven Against Five (Glass)", "GLASS DRIFT", "rate 4 (1/16), glide 0.1, edge 250, range 3.5, bite 0.5, lengths 7/5/3/16", "3A6D2B8", "F0800", "LBL", "" },
        { "Lanes That Never Meet (Glass)", "GLASS DRIFT", "rate 4 (1/16), glide 0.2, edge 200, range 4, bite 0.5, lengths 13/11/9/7", "1A3C5E2B4D6F3C5", "0806040", "LLBLLHLLP", "1,1,2,1,1,1,2" },
        { "Dice In The Engine", "GLASS DRIFT", "rate 4 (1/16), direction 3 (RANDOM), glide 0.08, edge 200, range 4, bite 0.5, pedalOn 1, chance 0.8, jitter 0.3, shift 0, restart 0 (NEVER)", "1A4D7F2B5E8C3960", "", "", "" },
        { "Staggering Home (Glass)", "GLASS DRIFT", "rate 4 (1/16), direction 4 (DRUNK), glide 0.15, edge 250, range 3, bite 0.5, pedalOn 1, chance 0.85, jitter 0.5, shift 1, restart 0 (NEVER)", "4567656789876543", "", "", "" },
        { "Missing Teeth (Glass)", "GLASS DRIFT", "rate 4 (1/16), glide 0.05, edge 220, range 3.5, bite 0.55, pedalOn 1, chance 0.55, jitter 0.2, shift 0, restart 0 (NEVER)", "2A5D2A5D2A7F2A5B", "", "", "" },
        { "Back And Forth (Glass)", "GLASS DRIFT", "rate 4 (1/16), direction 2 (PENDULUM), glide 0.4, edge 150, range 4, bite 0.5", "02468ACEFDB97531", "", "", "" },
        { "Loose Wiring", "GLASS DRIFT", "rate 4 (1/16), glide 0.05, edge 300, range 3, bite 0.55, pedalOn 1, chance 0.7, jitter 0.4, shift 2, restart 2 (2 BARS), lengths 6/16/7/16", "29C4A7", "", "LBLLHLB", "" },
        { "Fortune Teller Machine", "GLASS DRIFT", "rate 7 (1/8), direction 3 (RANDOM), glide 0.2, edge 200, range 4, bite 0.6, lengths 9/16/5/16", "1B4E7A2C5", "", "BLPLN", "" },
        { "Every Two Bars It Remembers (Glass)", "GLASS DRIFT", "rate 4 (1/16), glide 0.12, edge 400, range 4, bite 0.5, pedalOn 1, chance 1, jitter 0, shift 3, restart 2 (2 BARS), lengths 7/5/4/3", "29C47A1", "0A050", "LHBN", "1,2,1" },
        { "Opens When You Hit It (Glass)", "GLASS FOLLOW", "rate 4 (1/16), glide 0.2, edge 160, range 1, bite 0.5, followOn 1, followAmount 0.8, followAttack 3, followRelease 150", "2424242424242424", "", "", "" },
        { "Closes When You Hit It", "GLASS FOLLOW", "rate 4 (1/16), glide 0.2, edge 1200, range 1, bite 0.5, followOn 1, followAmount -0.8, followAttack 2, followRelease 250", "6868686868686868", "", "", "" },
        { "Envelope In The Glass", "GLASS FOLLOW", "rate 7 (1/8), glide 0.3, edge 150, range 1.5, bite 0.7, followOn 1, followAmount 0.9, followAttack 1, followRelease 120", "2323232323232324", "", "", "" },
        { "Wah Of The Machine", "GLASS FOLLOW", "rate 4 (1/16), glide 0.15, edge 250, range 2, bite 0.65, followOn 1, followAmount 0.6, followAttack 10, followRelease 200", "3737373937373A3C", "", "BBBBBBBBBBBBBBBB", "" },
        { "Slow Hand On The Glass", "GLASS FOLLOW", "rate 10 (1/4), glide 0.6, edge 200, range 2.5, bite 0.6, followOn 1, followAmount 0.5, followAttack 60, followRelease 900, lengths 4/16/16/16", "48A8", "", "", "" },
        { "Drum Mouth", "GLASS FOLLOW", "rate 4 (1/16), swing 0.25, glide 0.1, edge 250, range 1.5, bite 0.65, followOn 1, followAmount 0.85, followAttack 1, followRelease 180", "5656565856565659", "", "", "" },
        { "Bass Remembers (Glass)", "GLASS FOLLOW", "rate 7 (1/8), glide 0.4, edge 80, range 1, bite 0.6, followOn 1, followAmount -0.4, followAttack 30, followRelease 600, lengths 4/16/16/16", "4658", "", "", "" },
        { "Broken Calculator (Glass)", "GLASS CRUSH", "rate 2 (1/32), glide 0.05, edge 800, range 2, bite 0.4, sparksOn 1, spin 0.3, crush 0.7, lengths 4/16/16/16", "0F3C", "", "", "" },
        { "Old Arcade Robot", "GLASS CRUSH", "rate 4 (1/16), glide 0.05, edge 400, range 2, bite 0.6, lowCut 150, highCut 6000, output -3, sparksOn 1, spin 0.4, crush 0.55", "08F4C08A08F4C08F", "", "", "" },
        { "Phone Line To Mars", "GLASS CRUSH", "rate 7 (1/8), glide 0.2, edge 600, range 1.5, bite 0.5, lowCut 300, highCut 3400, sparksOn 1, spin 0.3, crush 0.6", "6A8C6A8C6A8C6A8E", "", "", "" },
        { "Glass Dust (Glass)", "GLASS CRUSH", "rate 2 (1/32), glide 0.05, edge 1500, range 1, bite 0.5, sparksOn 1, spin 0.2, crush 0.45", "9A9B9A9C9A9B9A9D", "", "", "" },
        { "Toy Computer Speaks", "GLASS CRUSH", "rate 4 (1/16), glide 0.1, edge 350, range 1.5, bite 0.55, lowCut 250, highCut 5000, output -3, sparksOn 1, spin 0.35, crush 0.65, lengths 6/16/16/16", "3A5C7E", "", "", "" },
        { "Burnt Circuit (Glass)", "GLASS CRUSH", "rate 4 (1/16), glide 0.02, edge 200, range 3, bite 0.6, output -4, sparksOn 1, spin 0.75, crush 0.75, lengths 5/16/16/16", "1C4F7", "", "", "" },
        { "Glacier Through Glass", "GLASS SLOW", "rate 12 (1 BAR), glide 1, edge 100, range 5, bite 0.55, lengths 4/16/16/16", "048C", "", "", "" },
        { "Tide In The Mirror", "GLASS SLOW", "rate 11 (1/2), direction 2 (PENDULUM), glide 1, edge 80, range 6, bite 0.7, width 1.5, output -3, lfo1On 1, lfo1Wave 0 (SINE), lfo1Rate 9 (4 BARS), lfo1Target 23 (WIDTH), lfo1Depth 0.5, lengths 2/16/16/16", "0F", "", "HHHHHHHHHHHHHHHH", "" },
        { "Cathedral Of Wires", "GLASS SLOW", "rate 11 (1/2), glide 1, edge 150, range 4, bite 0.75, mix 0.8, output -2, lengths 6/16/16/16", "0369CF", "", "", "" },
        { "Deep Water Sweep", "GLASS SLOW", "rate 12 (1 BAR), glide 1, edge 60, range 6, bite 0.6, lfo1On 1, lfo1Wave 0 (SINE), lfo1Rate 9 (4 BARS), lfo1Target 0 (EDGE), lfo1Depth 0.2, lengths 2/16/16/16", "0F", "", "", "" },
        { "Slow Robot Prayer", "GLASS SLOW", "rate 10 (1/4), glide 0.9, edge 200, range 3, bite 0.6, lengths 4/16/4/16", "2648", "", "BLBN", "" },
        { "Moving Light On Black (Glass)", "GLASS SLOW", "rate 12 (1 BAR), glide 1, edge 180, range 4, bite 0.6, width 1.3", "0358ADFDA8530358", "", "", "" },
        { "Long Whistle (Glass)", "GLASS SLOW", "rate 11 (1/2), glide 0.9, edge 300, range 2, bite 0.92, stone 2 (WHISTLE), output -6, lengths 5/16/16/16", "05AF8", "", "", "" },
        { "Ratchet Wheel (Glass)", "GLASS RATCHET", "rate 7 (1/8), glide 0.05, edge 200, range 3, bite 0.6, strikeOn 1, pulseDepth 0.7, pulseLength 0.5, kick 0.4, strikeShape 0 (SQUARE)", "2A4C2A4C2A4E2A6C", "", "", "1,2,1,3,1,4,1,2,1,3,1,4,1,2,1,3" },
        { "Machine Gun Glass", "GLASS RATCHET", "rate 4 (1/16), glide 0.05, edge 300, range 2, bite 0.65, stone 1 (HARD), strikeOn 1, pulseDepth 0.9, pulseLength 0.3, kick 0.2, strikeShape 0 (SQUARE)", "4848484848484848", "", "", "4,1,1,1,4,1,1,1,4,1,1,1,4,1,4,4" },
        { "Stutter Speech", "GLASS RATCHET", "rate 7 (1/8), glide 0.1, edge 350, range 1.5, bite 0.55, strikeOn 1, pulseDepth 0.8, pulseLength 0.4, kick 0, strikeShape 0 (SQUARE), lengths 8/16/8/8", "46584658", "", "BLBHBNBP", "1,1,3,1,1,2,1,4" },
        { "Rolls Before The Cut", "GLASS RATCHET", "rate 10 (1/4), glide 0.05, edge 160, range 4, bite 0.55, strikeOn 1, pulseDepth 0.7, pulseLength 0.5, kick 0.4, strikeShape 1 (RAMP), lengths 4/16/16/4", "2468", "", "", "1,2,3,4" },
        { "Cog Teeth", "GLASS RATCHET", "rate 4 (1/16), glide 0.08, edge 250, range 2.5, bite 0.6, strikeOn 1, pulseDepth 0.75, pulseLength 0.35, kick 0.3, strikeShape 1 (RAMP)", "3B3B3B3D3B3B3B3F", "", "", "1,1,1,2,1,1,1,2,1,1,1,2,1,1,3,4" },
        { "Woodpecker In The Wire", "GLASS RATCHET", "rate 4 (1/16), glide 0.2, edge 500, range 2, bite 0.7, strikeOn 1, pulseDepth 0.85, pulseLength 0.25, kick 0.5, strikeShape 0 (SQUARE)", "8A8A8A8C8A8A8A8E", "", "", "1,1,1,1,4,1,1,1,1,1,3,1,1,1,4,2" },
    };
    // The reference remains valid after the call because the vector is static. It is filled on the
    // first call, and later calls return the same vector without building it again.
    return rows;
}

// Starts from a row holding the parameter defaults and overwrites the ones that make up the GLASS
// base. buildGlassPresets hands this function to buildRows, so a record's own settings come after
// these and win: The Machine Says Hello asks for edge 350 and replaces the 220 written here.
// Parameters not touched here, such as the mix or the output level, keep their defaults. The
// values are not clamped at this point, so anyone calling this directly gets the base numbers
// exactly as written.
FactoryPreset makeGlassPreset (const char* nameUtf8, const char* categoryLatin1)
{
    // The constructor has already filled values with the defaults, so it has to run before the
    // writes below. It reads the name as UTF-8 but the category as one character per byte, so the
    // two arguments must not be swapped.
    FactoryPreset row (nameUtf8, categoryLatin1);
    float* v = row.values;

    // These five shape the sound before any lane moves it. All are in the units the records use,
    // so a number can be moved between a record and the base without conversion.
    v[idx::glide] = kGlassGlide;
    v[idx::edge] = kGlassEdgeHz;
    v[idx::range] = kGlassRangeOctaves;
    v[idx::bite] = kGlassBite;
    // The records name STONE just to choose 1 (HARD) or 2 (WHISTLE); a row that says nothing about
    // it depends on this 0.
    v[idx::stone] = 0.0f;
    // Fills the lanes to their full length and not just the first sixteen steps, so a row taken
    // straight from this function is complete without the later repeat. The EDGE pattern wraps
    // with the remainder: step 17 gets entry 1, which is 0.55.
    for (int step = 0; step < idx::laneSteps; ++step)
    {
        v[idx::edgeStep0 + step] = kGlassEdgePattern[step % kGlassPatternSteps];
        v[idx::biteStep0 + step] = 0.0f;
        // Values are floats whatever they stand for; playedShape truncates the number back to a
        // whole code when the step plays.
        v[idx::shapeStep0 + step] = (float) kShapeLp;
        // STRIKES is a count, and 1 is what the records write for an ordinary step; 2 to 4 make a
        // ratchet.
        v[idx::strikesStep0 + step] = 1.0f;
    }
    // Rows that want sparks ask for them with sparksOn and give spin and crush in the same record.
    v[idx::sparks] = 0.0f;
    v[idx::keep] = kGlassKeepHz;
    // No record names PRESS or MATCH, so the zeros here and on the next line hold for the whole
    // GLASS list.
    v[idx::press] = 0.0f;
    v[idx::match] = 0.0f;
    // This value selects the engine, while isGlass looks at the category text. The two have to
    // agree: a category without the GLASS prefix would give a row that plays GLASS but is treated
    // as a KNIFE row.
    v[idx::engine] = 1.0f; // GLASS
    return row;
}

// Produces a fresh list on each call; factoryPresets calls it once while building its static list
// and moves the rows out of it. The work runs in three stages: the records are written over the
// base, then each row is clamped, then its lanes are repeated. The last two stages change values
// only, so names, categories and row order stay as buildRows returned them.
std::vector<FactoryPreset> buildGlassPresets()
{
    // makeGlassPreset is passed as a function and not as a finished row, so a row gets its own
    // name, category and untouched copy of the base, and settings from one record cannot leak into
    // the next.
    auto list = buildRows (glassRecords(), glassNotation, makeGlassPreset);
    // Taken by reference, since both steps edit the row inside the list; with a copy their work
    // would be lost.
    for (auto& row : list)
    {
        // Clamping comes first so that the repeat copies steps already held to their ranges.
        clampToRanges (row.values);
        // Has to follow the writing of the record. The base filled every lane to its end, so a
        // record that rewrites the first sixteen steps could otherwise leave the base walk
        // standing from step 16 on, and a lane lengthened past 16 would drift into a different
        // pattern.
        repeatLanesBySixteen (row.values);
    }
    return list;
}
} // namespace zelk::tornavel
