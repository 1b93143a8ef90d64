/*
 * Builds the list of factory presets from a table of text rows. One function holds the rows as a
 * constant table built once and shared by reference; the other walks that table, starts a preset
 * from each row's name and category, and lets applyRecord turn the row's settings and lane text
 * into values using the KNIFE notation. A plain INIT entry is put in front of them, so a table
 * row's number is also its index in the finished list. Row order therefore matters to whoever
 * picks presets by position. The only shared state is the constant table, and each build returns a
 * new list.
 */
#include "factory/FactoryPresets.h"
#include "factory/PresetRecords.h"
#include "factory/StepNotation.h"

namespace zelk::tornavel
{
// The KNIFE rows, list rows 1 to 110 in list order: name, category, settings, then the EDGE,
// BITE, SHAPE and STRIKES lanes in the KNIFE notation. Every value a row does not set keeps
// its parameter's default.
const std::vector<PresetRecord>& knifeRecords()
{
    // Being a function-local static, the table is built on the first call, and the language
    // guarantees this happens once even if several threads arrive together. It also means code
    // running during start-up can ask for the rows without depending on the order in which source
    // files are initialised. Later calls skip the construction. The seven strings of a row are
    // told apart by position alone, so a lane left unset still needs its empty string: dropping
    // the empty BITE string from "Sixty-Four Turns" would move its B letters from the SHAPE place
    // into the BITE place.
    static const std::vector<PresetRecord> rows {
        { "Sixty-Four Turns", "HYPNO", "rate 4 (1/16), glide 0.05, edge 1200, range 3, bite 0.75, sharp 0.75, stone 1 (HARD), lengths 64/16/16/16", "2A5D2A5D2A5D2A5B3B6E3B6E3B6E3B6C2A5D2A5D2A7F2A5B4C7F4C7F4C9F4CAF", "", "BBBBBBBBBBBBBBBB", "" },
        { "Knock That Keeps Changing", "ZAP", "rate 4 (1/16), glide 0, edge 1300, range 0.8, bite 0.82, sharp 0.88, stone 1 (HARD), lengths 64/64/64/64, strikeOn 1, pulseDepth 0.8, pulseLength 0.3, kick -0.7, strikeShape 1 (RAMP)", "8789878A8789878B8789878A8789879B878A878B878A878C9789978A9789978D", "F9C9F9C9FAC9F9CCF9C9F9C9FAC9F9CFFAC9FAC9FBC9FACCF9F9F9F9FAF9F9FF", "BBBBBBBBBBBBBBBBBBBPBBBPBBBPBBBPBBBBBBBBBBBBBBBBBPBPBPBPBPBPBPBP", "1,1,1,1,1,1,1,2,1,1,1,1,1,1,1,2,1,1,1,1,1,1,1,2,1,1,1,1,1,1,1,3,1,1,1,1,1,1,1,2,1,1,1,2,1,1,1,2,1,1,1,2,1,1,1,2,1,1,1,2,1,1,1,4" },
        { "Thirty-Two Against Twenty-Seven", "DRIFT", "rate 4 (1/16), glide 0.05, edge 1100, range 3, bite 0.7, sharp 0.7, lengths 32/27/15/16", "2A5D2A5D2A5D2A5B3B6E3B6E3B6E3B6C", "F9C7FAC8F9C7FBC8F9C7FAC8F9C", "BBBPBBBHBBBPBNB", "" },
        { "Four Bars Up The Stone", "SLOW", "rate 4 (1/16), glide 0.15, edge 900, range 4, bite 0.7, sharp 0.65, lengths 64/16/16/16", "0404151526263737484859596A6A7B7B8C8C9D9DAEAEBFBFC0C0D1D1E2E2F3F3", "", "BBBBBBBBBBBBBBBB", "" },
        { "Through The Wall", "EDGE", "rate 4 (1/16), glide 0.3, edge 2200, range 1, bite 0.55, sharp 0.2, sparksOn 1, spin 0.3, sparks 0.35, crush 0", "68796A7B68796A7C", "", "HHHHHHHHHHHHHHHH", "" },
        { "Presence On The Beat", "EDGE", "rate 7 (1/8), glide 0.2, edge 3000, range 1, bite 0.6, sharp 0.3, press 0.4", "6A6A6A6A6A6A6A6C", "F6F6F6F6F6F6F6FA", "PPPPPPPPPPPPPPPP", "" },
        { "Fresh Edge", "EDGE", "rate 4 (1/16), glide 0.15, edge 4500, range 0.8, bite 0.5, sharp 0.25, sparksOn 1, spin 0.2, sparks 0.45, crush 0", "7878797A7878797B", "", "HPHPHPHPHPHPHPHP", "" },
        { "Forward Without Louder", "EDGE", "rate 10 (1/4), glide 0.9, edge 2500, range 0.6, bite 0.45, sharp 0.2, lengths 4/16/4/16, press 0.5", "7898", "", "PPPP", "" },
        { "Steel In The Mids", "EDGE", "rate 4 (1/16), glide 0.25, edge 1500, range 1.5, bite 0.65, sharp 0.45, stone 1 (HARD), keep 300", "5A7C5A7C5A7C5A9E", "", "PPPPPPPPPPPPPPPP", "" },
        { "Polished", "EDGE", "rate 7 (1/8), glide 0.5, edge 6000, range 0.8, bite 0.4, sparksOn 1, spin 0.1, sparks 0.6, crush 0", "8989898989898A8B", "", "HHHHHHHHHHHHHHHH", "" },
        { "Every Hat Shines", "EDGE", "rate 4 (1/16), glide 0.1, edge 7000, range 1, bite 0.55, sharp 0.1, sparksOn 1, spin 0.15, sparks 0.5, crush 0", "6A8C6A8C6A8C6A8F", "", "HHHHHHHHHHHHHHHH", "" },
        { "The Snare Steps Up", "EDGE", "rate 4 (1/16), glide 0.3, edge 1100, range 2, bite 0.6, sharp 0.4, lengths 8/8/8/16", "4444A444", "6666F666", "PPPPHPPP", "" },
        { "Swerve Of Steel", "HYPNO", "rate 4 (1/16), glide 0.06, edge 1000, range 3.5, bite 0.75, sharp 0.8", "3B6D3B6E3B6D3BAF", "", "BBBBBBBBBBBBBBBB", "" },
        { "Hypnotic Band", "HYPNO", "rate 4 (1/16), glide 0.04, edge 800, range 3, bite 0.78, sharp 0.82", "4A4C4A4E4A4C4A7F", "", "BBBBBBBBBBBBBBBB", "" },
        { "Seven Bands Turning", "HYPNO", "rate 4 (1/16), glide 0.05, edge 1100, range 3.5, bite 0.72, sharp 0.75, lengths 7/16/7/16", "2A5D3B8", "", "BBBBBBB", "" },
        { "Machine Room", "HYPNO", "rate 4 (1/16), glide 0.03, edge 700, range 4, bite 0.8, sharp 0.85, stone 1 (HARD), sparksOn 1, spin 0.4, sparks 0.3, crush 0.1", "1919193C19191A4E", "F8A8F8A8F8A8FAC8", "BBBBBBBBBBBBBBBB", "" },
        { "Night Shift", "HYPNO", "rate 4 (1/16), glide 0.08, edge 650, range 3, bite 0.7, sharp 0.7, stone 1 (HARD)", "5959595B5959597C", "", "", "" },
        { "Loop That Thinks", "HYPNO", "rate 4 (1/16), glide 0.05, edge 1500, range 3, bite 0.7, sharp 0.7, pedalOn 1, chance 1, jitter 0, shift 0, restart 3 (4 BARS), lfo1On 1, lfo1Wave 5 (RANDOM), lfo1Rate 7 (1 BAR), lfo1Target 11 (SHIFT), lfo1Depth 0.35", "2A5D2A5D2A7F2A5B", "", "BBBBBBBBBBBBBBBB", "" },
        { "Triplet Engine", "HYPNO", "rate 3 (1/16T), glide 0.05, edge 1200, range 3.5, bite 0.75, sharp 0.78, lengths 3/16/3/16", "3A7", "", "BBB", "" },
        { "Long Corridor", "HYPNO", "rate 7 (1/8), glide 0.1, edge 900, range 4, bite 0.7, sharp 0.72", "13579BDFECA86420", "", "SSSSSSSSSSSSSSSS", "" },
        { "Gears In The Dark", "HYPNO", "rate 4 (1/16), glide 0.04, edge 600, range 3.5, bite 0.8, sharp 0.85, stone 1 (HARD)", "2626286A2626284C", "FA8AFA8CFA8AF8FF", "BBBBBBBBBBBBBBBB", "" },
        { "Five Against Sixteen", "HYPNO", "rate 4 (1/16), glide 0.05, edge 1300, range 3, bite 0.75, sharp 0.8, lengths 5/16/5/16", "2B5E8", "F7A7F7A7F7A7FAC7", "BBBBB", "" },
        { "Zap Knock", "ZAP", "rate 4 (1/16), glide 0, edge 1500, range 1, bite 0.84, sharp 0.86, stone 2 (WHISTLE), strikeOn 1, pulseDepth 0.75, pulseLength 0.25, kick -1, strikeShape 1 (RAMP), output -4", "9A9B9A9C9A9B9A9E", "", "BBBBBBBBBBBBBBBB", "" },
        { "Knocking On Steel", "ZAP", "rate 4 (1/16), glide 0, edge 1800, range 0.8, bite 0.82, sharp 0.9, stone 1 (HARD), strikeOn 1, pulseDepth 0.85, pulseLength 0.3, kick -0.6, strikeShape 1 (RAMP)", "8789878A8789878C", "FAC9FAC9FAC9FACF", "BBBBBBBBBBBBBBBB", "" },
        { "Wood And Wire", "ZAP", "rate 4 (1/16), glide 0, edge 900, range 0.7, bite 0.8, sharp 0.85, stone 1 (HARD), strikeOn 1, pulseDepth 0.7, pulseLength 0.35, kick -0.5, strikeShape 1 (RAMP)", "6768676A6768676B", "", "BBBBBBBBBBBBBBBB", "" },
        { "Laser Hats", "ZAP", "rate 4 (1/16), glide 0, edge 5000, range 0.6, bite 0.85, sharp 0.9, stone 2 (WHISTLE), strikeOn 1, pulseDepth 0.9, pulseLength 0.2, kick 0.7, strikeShape 1 (RAMP), output -5", "CDCECDCECDCECDCF", "", "BBBPBBBPBBBPBBPP", "" },
        { "Morphing Knock", "ZAP", "rate 4 (1/16), glide 0.02, edge 1100, range 0.8, bite 0.82, sharp 0.85, stone 1 (HARD), strikeOn 1, pulseDepth 0.8, pulseLength 0.3, kick -0.7, strikeShape 1 (RAMP), lfo1On 1, lfo1Wave 6 (DRIFT), lfo1Rate 8 (2 BARS), lfo1Target 0 (EDGE), lfo1Depth 0.12, lfo2On 1, lfo2Wave 1 (TRIANGLE), lfo2Rate 9 (4 BARS), lfo2Target 3 (SHARP), lfo2Depth 0.25", "8789878A8789878B", "", "BBBBBBBBBBBBBBBB", "" },
        { "Zapped Toms", "ZAP", "rate 4 (1/16), glide 0, edge 250, range 1, bite 0.83, sharp 0.82, stone 2 (WHISTLE), strikeOn 1, pulseDepth 0.65, pulseLength 0.4, kick -0.9, strikeShape 1 (RAMP), output -3", "9753975397539C75", "", "BBBBBBBBBBBBBBBB", "" },
        { "Seven Knocks", "ZAP", "rate 4 (1/16), glide 0, edge 1200, range 0.9, bite 0.81, sharp 0.88, stone 2 (WHISTLE), lengths 7/7/7/7, strikeOn 1, pulseDepth 0.8, pulseLength 0.3, kick -0.8, strikeShape 1 (RAMP), output -4", "8A79B8C", "FA9CF9B", "BBBBBBB", "1,1,2,1,1,3,1" },
        { "Electric Fence", "ZAP", "rate 2 (1/32), glide 0, edge 2500, range 0.6, bite 0.85, sharp 0.8, stone 2 (WHISTLE), strikeOn 1, pulseDepth 0.6, pulseLength 0.2, kick -0.3, strikeShape 1 (RAMP), output -5", "9898989A9898989C", "", "BBBBBBBBBBBBBBBB", "" },
        { "Struck Steel", "STAB", "rate 4 (1/16), glide 0.05, edge 1500, range 2, bite 0.7, sharp 0.6, strikeOn 1, pulseDepth 0.8, pulseLength 0.4, kick 0.4, strikeShape 0 (SQUARE)", "4A6C4A6C4A6C4A8E", "", "", "" },
        { "Short Cuts", "STAB", "rate 4 (1/16), glide 0.02, edge 1800, range 1, bite 0.65, sharp 0.7, stone 1 (HARD), strikeOn 1, pulseDepth 1, pulseLength 0.25, kick 0.2, strikeShape 0 (SQUARE)", "8A8A8A8C8A8A8A8E", "", "", "" },
        { "Hammer And Anvil", "STAB", "rate 7 (1/8), glide 0.03, edge 900, range 1.5, bite 0.75, sharp 0.75, stone 1 (HARD), strikeOn 1, pulseDepth 0.9, pulseLength 0.35, kick 0.8, strikeShape 0 (SQUARE)", "3C3C3C3F3C3C3C3F", "", "", "1,1,1,2,1,1,1,3,1,1,1,2,1,1,2,4" },
        { "Ratchet Wheel", "STAB", "rate 7 (1/8), glide 0.04, edge 1200, range 2.5, bite 0.7, sharp 0.6, strikeOn 1, pulseDepth 0.7, pulseLength 0.5, kick 0.4, strikeShape 0 (SQUARE)", "2A4C2A4C2A4E2A6C", "", "", "1,2,1,3,1,4,1,2,1,3,1,4,1,2,1,3" },
        { "Morse From The Bench", "STAB", "rate 4 (1/16), glide 0, edge 2000, range 0.5, bite 0.6, sharp 0.5, lengths 12/16/16/12, strikeOn 1, pulseDepth 1, pulseLength 0.25, kick 0, strikeShape 0 (SQUARE)", "888888888888", "", "", "1,1,2,1,1,1,1,3,1,2,1,1" },
        { "Plucked Steel", "STAB", "rate 4 (1/16), glide 0.05, edge 700, range 2, bite 0.7, sharp 0.65, strikeOn 1, pulseDepth 0, pulseLength 0.5, kick 0.8, strikeShape 0 (SQUARE)", "3B5D3B5D3B7F3B5D", "", "", "" },
        { "Swelling Blades", "STAB", "rate 7 (1/8), glide 0.2, edge 1300, range 2, bite 0.7, sharp 0.6, lengths 8/16/16/16, strikeOn 1, pulseDepth 0.85, pulseLength 1, kick 0.3, strikeShape 2 (SWELL)", "4B6D4B6F", "", "", "" },
        { "Falling Kick", "STAB", "rate 4 (1/16), glide 0.05, edge 1000, range 2.5, bite 0.55, sharp 0.55, strikeOn 1, pulseDepth 0.6, pulseLength 0.5, kick -0.8, strikeShape 1 (RAMP)", "A8A6A8A4A8A6A8A2", "", "", "" },
        { "Radio From The Shop", "BLADE", "rate 7 (1/8), glide 0.3, edge 1200, range 1.5, bite 0.6, sharp 0.4, keep 90", "6787678767876789", "", "BBBBBBBBBBBBBBBB", "" },
        { "Phone In The Next Room", "BLADE", "rate 10 (1/4), glide 0.5, edge 1500, range 1, bite 0.5, sharp 0.35, lengths 4/16/4/16, keep 20, lowCut 250, highCut 5000", "6A7B", "", "BBBB", "" },
        { "Band Of Light", "BLADE", "rate 4 (1/16), glide 0.2, edge 1800, range 2, bite 0.65, sharp 0.6, lfo1On 1, lfo1Wave 0 (SINE), lfo1Rate 9 (4 BARS), lfo1Target 0 (EDGE), lfo1Depth 0.25", "5A6B5A6B5A6B5A8D", "", "BBBBBBBBBBBBBBBB", "" },
        { "Narrow Door", "BLADE", "rate 7 (1/8), glide 0.3, edge 1400, range 1, bite 0.7, sharp 0.9, keep 60", "6768676867686769", "", "BBBBBBBBBBBBBBBB", "" },
        { "Dub Blade", "BLADE", "rate 7 (1/8), swing 0.35, glide 0.4, edge 800, range 2.5, bite 0.75, sharp 0.7, lengths 8/16/8/16, keep 200", "3A5C3A5E", "", "BBBBBBBB", "" },
        { "Sliver", "BLADE", "rate 2 (1/32), glide 0.1, edge 3500, range 1, bite 0.6, sharp 0.8, sparksOn 1, spin 0.3, sparks 0.4, crush 0", "7879787A7879787C", "", "BBBBBBBBBBBBBBBB", "" },
        { "Two Bands Arguing", "BLADE", "rate 4 (1/16), glide 0.15, edge 1200, range 2, bite 0.65, sharp 0.55, fineOn 1, fineOffset 1.5, fineMode 1 (PARALLEL), fineLag 4, fineSpread 0.8, keep 100", "3C4B3C4B3C4B3C5A", "", "BBBBBBBBBBBBBBBB", "" },
        { "Old Speaker", "BLADE", "rate 11 (1/2), glide 0.7, edge 1000, range 1.5, bite 0.6, sharp 0.3, lengths 2/16/2/16, keep 180", "5A", "", "BB", "" },
        { "Room For The Voice", "CARVE", "rate 10 (1/4), glide 0.8, edge 1600, range 1, bite 0.6, sharp 0.35, lengths 2/16/16/16", "6A", "", "NNNNNNNNNNNNNNNN", "" },
        { "Notch Walk", "CARVE", "rate 4 (1/16), glide 0.2, edge 900, range 3, bite 0.7, sharp 0.6", "2468ACEC2468ACEF", "", "NNNNNNNNNNNNNNNN", "" },
        { "Leather Strop", "CARVE", "rate 7 (1/8), glide 0.4, edge 1200, range 2, bite 0.6, sharp 0.45", "5768576857685769", "", "SSSSSSSSSSSSSSSS", "" },
        { "Closed Then Open", "CARVE", "rate 4 (1/16), glide 0.3, edge 1000, range 3.5, bite 0.75, sharp 0.55, lengths 8/16/8/16", "2468ACEF", "", "NPNPNPNP", "" },
        { "Under The Blanket", "CARVE", "rate 7 (1/8), glide 0.6, edge 600, range 1.5, bite 0.5", "4545454645454547", "", "SSSSSSSHSSSSSSSH", "" },
        { "Shapes On The Bench", "CARVE", "rate 4 (1/16), glide 0.1, edge 1400, range 2, bite 0.65, sharp 0.5, lengths 7/16/5/16", "4A2C6E8", "", "HPBSN", "" },
        { "Hollow Steel", "CARVE", "rate 4 (1/16), glide 0.15, edge 1800, range 2.5, bite 0.65, sharp 0.7, lengths 6/16/6/16", "3A6D8B", "", "NNNNNN", "" },
        { "Scooped", "CARVE", "rate 10 (1/4), glide 1, edge 1000, range 1, bite 0.45", "6767676767676768", "", "SSSSSSSSSSSSSSSS", "" },
        { "The Tornavel Whistle", "WHISTLE", "rate 2 (1/32), direction 2 (PENDULUM), glide 0.4, edge 1200, range 3, bite 0.85, stone 2 (WHISTLE), output -4", "0123456789ABCDEF", "", "PPPPPPPPPPPPPPPP", "" },
        { "Singing Stone", "WHISTLE", "rate 7 (1/8), glide 0.5, edge 1000, range 2, bite 0.85, stone 2 (WHISTLE), output -4", "48A84C8A48A84CAF", "", "", "" },
        { "Kettle On The Cart", "WHISTLE", "rate 4 (1/16), glide 0.3, edge 2000, range 2.5, bite 0.9, stone 2 (WHISTLE), output -5", "8899AABBCCDDEEFF", "", "", "" },
        { "Wire Song", "WHISTLE", "rate 4 (1/16), glide 0.2, edge 1500, range 3, bite 0.82, stone 2 (WHISTLE), lengths 6/16/16/16, output -4", "3A7C5F", "", "", "" },
        { "Sirens Down The Block", "WHISTLE", "rate 11 (1/2), direction 2 (PENDULUM), glide 0.9, edge 900, range 3, bite 0.88, stone 2 (WHISTLE), lengths 4/16/16/16, output -5", "06BF", "", "", "" },
        { "Hot Wheel Sings", "WHISTLE", "rate 4 (1/16), glide 0.1, edge 1300, range 2.5, bite 0.86, stone 2 (WHISTLE), sparksOn 1, spin 0.5, sparks 0.4, crush 0.1, output -4", "5A5C5A5E5A5C5A7F", "", "HHPHHHPHHHPHHHPH", "" },
        { "Tuned Grind", "WHISTLE", "rate 4 (1/16), glide 0.05, edge 700, range 2, bite 0.8, stone 2 (WHISTLE), output -3", "0505070A05050C0A", "", "", "" },
        { "Whistle When Touched", "WHISTLE", "rate 4 (1/16), glide 0.2, edge 800, range 2, bite 0.84, stone 2 (WHISTLE), followOn 1, followAmount 0.7, followAttack 5, followRelease 300, output -4", "4646464846464649", "", "", "" },
        { "Coarse And Fine", "FINE", "rate 4 (1/16), glide 0.1, edge 1000, range 3, bite 0.65, sharp 0.6, fineOn 1, fineOffset 2, fineMode 2 (STEREO), fineLag 2, fineSpread 0.8", "0F0F2D2D4B4B6996", "", "", "" },
        { "Call And Answer", "FINE", "rate 7 (1/8), glide 0.2, edge 1200, range 3, bite 0.6, sharp 0.55, fineOn 1, fineOffset 0, fineMode 2 (STEREO), fineLag 8, fineSpread 1", "0369CF00FC963000", "", "", "" },
        { "Two Stones One Edge", "FINE", "rate 4 (1/16), glide 0.1, edge 900, range 2.5, bite 0.7, sharp 0.7, fineOn 1, fineOffset 1, fineMode 0 (SERIES), fineLag 0, fineSpread 0.6", "2A5D2A5D2A5D2A5B", "", "BBBBBBBBBBBBBBBB", "" },
        { "Echo On The Stone", "FINE", "rate 4 (1/16), glide 0.15, edge 1100, range 3, bite 0.65, lengths 12/16/16/16, fineOn 1, fineOffset 0.5, fineMode 1 (PARALLEL), fineLag 3, fineSpread 0.7", "39C6A2E58B4F", "", "", "" },
        { "A Fifth Up", "FINE", "rate 7 (1/8), glide 0.25, edge 800, range 2, bite 0.6, sharp 0.6, lengths 4/16/16/16, fineOn 1, fineOffset 0.585, fineMode 1 (PARALLEL), fineLag 0, fineSpread 0.9", "0479", "", "", "" },
        { "Narrow Gorge", "FINE", "rate 4 (1/16), glide 0.1, edge 1500, range 1, bite 0.75, sharp 0.8, fineOn 1, fineOffset 0.25, fineMode 0 (SERIES), fineLag 1, fineSpread 0.6", "6767676867676769", "", "PPPPPPPPPPPPPPPP", "" },
        { "Wide Workshop", "FINE", "rate 4 (1/16), glide 0.12, edge 1300, range 3, bite 0.6, sharp 0.5, fineOn 1, fineOffset -1, fineMode 2 (STEREO), fineLag 4, fineSpread 1, width 1.5", "2B4D6F2B4D6F2B8F", "", "", "" },
        { "Twin Whistles", "FINE", "rate 7 (1/8), glide 0.3, edge 1000, range 2, bite 0.85, stone 2 (WHISTLE), fineOn 1, fineOffset 1, fineMode 2 (STEREO), fineLag 2, fineSpread 0.9, output -4", "48A848A848A84CAF", "", "", "" },
        { "Seven Against Five", "DRIFT", "rate 4 (1/16), glide 0.05, edge 1200, range 3, bite 0.65, sharp 0.6, lengths 7/5/3/16", "3A6D2B8", "F8B6D", "BPB", "" },
        { "Lanes That Never Meet", "DRIFT", "rate 4 (1/16), glide 0.1, edge 1000, range 3, bite 0.65, sharp 0.6, lengths 13/11/9/7", "1A3C5E2B4D6F3C5", "F8C6FA7", "BBPBBHBBN", "1,1,2,1,1,1,2" },
        { "Dice On The Bench", "DRIFT", "rate 4 (1/16), direction 3 (RANDOM), glide 0.04, edge 1000, range 3.5, bite 0.7, sharp 0.55", "1A4D7F2B5E8C3960", "", "BBPBBBNBBPBBBHBB", "" },
        { "Staggering Home", "DRIFT", "rate 4 (1/16), direction 4 (DRUNK), swing 0.3, glide 0.08, edge 900, range 2.5, bite 0.6, sharp 0.5, pedalOn 1, chance 0.85, jitter 0.5, shift 1, restart 0 (NEVER)", "4567656789876543", "", "BBBSBBBSBBBSBBBS", "" },
        { "Missing Teeth", "DRIFT", "rate 4 (1/16), glide 0.05, edge 1300, range 3, bite 0.7, sharp 0.65, pedalOn 1, chance 0.55, jitter 0.2, shift 0, restart 0 (NEVER)", "2A5D2A5D2A7F2A5B", "", "BBBPBBBPBBBPBBBN", "" },
        { "Back And Forth", "DRIFT", "rate 4 (1/16), direction 2 (PENDULUM), glide 0.4, edge 800, range 4, bite 0.62, sharp 0.55", "02468ACEFDB97531", "", "BBBBBBBBSSSSSSSS", "" },
        { "Loose Belt", "DRIFT", "rate 4 (1/16), glide 0.1, edge 1100, range 3, bite 0.68, sharp 0.7, lengths 6/16/7/16, strikeOn 1, pulseDepth 0.5, pulseLength 0.45, kick 0.3, strikeShape 0 (SQUARE)", "29C4A7", "", "BBPBBHB", "" },
        { "Every Two Bars It Remembers", "DRIFT", "rate 4 (1/16), glide 0.06, edge 1400, range 3, bite 0.65, sharp 0.65, lengths 7/5/4/3, pedalOn 1, chance 1, jitter 0, shift 3, restart 2 (2 BARS)", "29C47A1", "FA5F8", "PHBN", "1,2,1" },
        { "Opens When You Hit It", "FOLLOW", "rate 4 (1/16), glide 0.2, edge 600, range 1, bite 0.6, sharp 0.4, followOn 1, followAmount 0.8, followAttack 3, followRelease 150", "6767676767676767", "", "", "" },
        { "Ducks When You Hit It", "FOLLOW", "rate 4 (1/16), glide 0.2, edge 2500, range 1.5, bite 0.65, sharp 0.5, followOn 1, followAmount -0.7, followAttack 2, followRelease 250", "8989898A8989898B", "", "", "" },
        { "Envelope On The Edge", "FOLLOW", "rate 7 (1/8), glide 0.3, edge 500, range 1, bite 0.75, sharp 0.6, followOn 1, followAmount 0.9, followAttack 1, followRelease 120", "4545454545454546", "", "", "" },
        { "Wah On The Wheel", "FOLLOW", "rate 4 (1/16), glide 0.15, edge 700, range 2, bite 0.8, sharp 0.7, followOn 1, followAmount 0.6, followAttack 10, followRelease 200", "3737373937373A3C", "", "", "" },
        { "Slow Hand", "FOLLOW", "rate 10 (1/4), glide 0.6, edge 900, range 2.5, bite 0.6, followOn 1, followAmount -0.4, followAttack 60, followRelease 900", "48A848A848A848A8", "", "", "" },
        { "Drum Pushes The Blade", "FOLLOW", "rate 4 (1/16), glide 0.05, edge 800, range 1.5, bite 0.7, sharp 0.65, followOn 1, followAmount 0.85, followAttack 1, followRelease 180", "5656565856565659", "", "BBBBBBBBBBBBBBBB", "" },
        { "Bass Remembers", "FOLLOW", "rate 7 (1/8), glide 0.4, edge 300, range 0.5, bite 0.6, lengths 4/16/16/16, followOn 1, followAmount 0.4, followAttack 30, followRelease 600", "4658", "", "", "" },
        { "Harder Is Brighter", "FOLLOW", "rate 4 (1/16), glide 0.1, edge 1000, range 1, bite 0.7, sharp 0.75, stone 1 (HARD), followOn 1, followAmount 0.8, followAttack 5, followRelease 300", "6767676767676769", "", "", "" },
        { "White Sparks", "SPARKS", "rate 4 (1/16), glide 0.15, edge 3000, range 1.5, bite 0.5, sparksOn 1, spin 0.3, sparks 0.85, crush 0", "7A8B7A8B7A8B7A8D", "", "HHHHHHHHHHHHHHHH", "" },
        { "Red Wheel", "SPARKS", "rate 4 (1/16), glide 0.1, edge 1500, range 2, bite 0.7, sparksOn 1, spin 0.6, sparks 0.4, crush 0", "5A5C5A5C5A5C5A7E", "", "BBBBBBBBBBBBBBBB", "" },
        { "Grinder", "SPARKS", "rate 4 (1/16), glide 0.05, edge 800, range 1.5, bite 0.75, sharp 0.8, stone 1 (HARD), sparksOn 1, spin 0.85, sparks 0.6, crush 0.2", "3434343634343438", "", "SSSSSSSSSSSSSSSS", "" },
        { "Broken Calculator", "SPARKS", "rate 2 (1/32), glide 0, edge 2000, range 2, bite 0.6, sharp 0.6, lengths 4/16/16/16, sparksOn 1, spin 0.3, sparks 0.5, crush 0.7", "0F3C", "", "", "" },
        { "Glass Dust", "SPARKS", "rate 2 (1/32), glide 0.05, edge 5000, range 1, bite 0.5, sparksOn 1, spin 0.2, sparks 0.7, crush 0.3", "9A9B9A9C9A9B9A9D", "", "", "" },
        { "Hot Mids", "SPARKS", "rate 4 (1/16), glide 0.15, edge 1200, range 1, bite 0.65, sharp 0.5, sparksOn 1, spin 0.7, sparks 0.25, crush 0", "6768676A6768676B", "", "PPPPPPPPPPPPPPPP", "" },
        { "Fire Off The Rim", "SPARKS", "rate 4 (1/16), glide 0.05, edge 2500, range 1.5, bite 0.8, stone 1 (HARD), sparksOn 1, spin 0.5, sparks 0.8, crush 0.1", "8A8A8C8A8A8A8E8A", "", "HHHHHHHHHHHHHHHH", "" },
        { "Burnt Circuit", "SPARKS", "rate 4 (1/16), glide 0.02, edge 900, range 2.5, bite 0.7, sharp 0.7, lengths 5/16/16/16, sparksOn 1, spin 0.75, sparks 0.5, crush 0.6", "1C4F7", "", "", "" },
        { "Long Grind", "SLOW", "rate 12 (1 BAR), glide 1, edge 500, range 4, bite 0.7, sharp 0.6, lengths 4/16/4/16", "0F5A", "", "BBSB", "" },
        { "Tide On The Stone", "SLOW", "rate 11 (1/2), direction 2 (PENDULUM), glide 1, edge 700, range 5, bite 0.6, lengths 3/16/16/16", "07F", "", "HHHHHHHHHHHHHHHH", "" },
        { "Sun On The Blade", "SLOW", "rate 12 (1 BAR), glide 1, edge 2000, range 3, bite 0.65, sharp 0.5, lengths 2/16/16/16, sparksOn 1, spin 0.25, sparks 0.5, crush 0", "2C", "", "", "" },
        { "Deep Sweep", "SLOW", "rate 12 (1 BAR), direction 2 (PENDULUM), glide 1, edge 400, range 5, bite 0.75, sharp 0.7, lengths 6/16/16/16", "0369CF", "", "BBBBBBBBBBBBBBBB", "" },
        { "Evening Light", "SLOW", "rate 11 (1/2), glide 1, edge 1200, range 2, bite 0.55, lengths 8/16/16/16", "8A6C4E7B", "", "", "" },
        { "Moving Light On Black", "SLOW", "rate 12 (1 BAR), glide 1, edge 900, range 3, bite 0.6, sharp 0.55, lfo1On 1, lfo1Wave 0 (SINE), lfo1Rate 10 (8 BARS), lfo1Target 0 (EDGE), lfo1Depth 0.3", "0358ADFDA8530358", "", "BBBBBBBBBBBBBBBB", "" },
        { "Long Whistle", "SLOW", "rate 11 (1/2), glide 0.9, edge 1500, range 2, bite 0.85, stone 2 (WHISTLE), lengths 5/16/16/16, output -4", "05AF8", "", "", "" },
        { "Notch Tide", "SLOW", "rate 10 (1/4), glide 1, edge 1000, range 4, bite 0.6, sharp 0.6, lengths 8/16/8/16", "048CFC84", "", "NNNNNNNN", "" },
        { "The Wheel Says Hello", "VOICE", "rate 7 (1/8), glide 0.55, edge 800, range 1.5, bite 0.55, lengths 8/16/8/16, voiceOn 1, voiceKind 0 (HUMAN), voiceSize 0, voiceThroat 0.5", "6878687A", "", "aaeiooua", "" },
        { "Tin Mouth", "VOICE", "rate 7 (1/8), glide 0.4, edge 1000, range 1, bite 0.6, lengths 4/16/4/16, voiceOn 1, voiceKind 1 (METAL), voiceSize 0.2, voiceThroat 0.6", "6879", "", "aeio", "" },
        { "Counting In Another Tongue", "VOICE", "rate 4 (1/16), glide 0.3, edge 900, range 1.2, bite 0.58, lengths 6/16/6/16, voiceOn 1, voiceKind 0 (HUMAN), voiceSize -0.2, voiceThroat 0.45", "576879", "", "uieaoi", "" },
        { "Yes No Yes No", "VOICE", "rate 10 (1/4), glide 0.5, edge 800, range 0.8, bite 0.55, lengths 4/16/4/16, voiceOn 1, voiceKind 0 (HUMAN), voiceSize 0, voiceThroat 0.5", "7575", "", "eeoo", "" },
        { "The Giant Grinding", "VOICE", "rate 7 (1/8), glide 0.6, edge 400, range 1.5, bite 0.6, lengths 8/16/8/16, voiceOn 1, voiceKind 3 (GIANT), voiceSize -0.6, voiceThroat 0.7", "3545363A", "", "ooauuoaa", "" },
        { "Vowels On The Beat", "VOICE", "rate 4 (1/16), glide 0.2, edge 1200, range 1, bite 0.57, lengths 16/16/8/16, voiceOn 1, voiceKind 0 (HUMAN), voiceSize 0.1, voiceThroat 0.55", "8A7C8A7C8A7C8A9E", "", "aPePiPoP", "" },
        { "Talking Drum Machine", "VOICE", "rate 4 (1/16), glide 0.1, edge 1100, range 1.5, bite 0.6, lengths 8/16/8/16, voiceOn 1, voiceKind 2 (ALIEN), voiceSize 0.4, voiceThroat 0.4", "5A385A3C", "", "uaioueai", "" },
        { "Metal Choir", "VOICE", "rate 10 (1/4), glide 0.85, edge 700, range 0.5, bite 0.55, lengths 16/16/8/16, fineOn 1, fineOffset 0, fineMode 2 (STEREO), fineLag 2, fineSpread 1, voiceOn 1, voiceKind 1 (METAL), voiceSize 0.3, voiceThroat 0.7", "8888888888888888", "", "aoeuioae", "" },
    };
    // Hands out a reference to the static table, so no strings are copied and the reference stays
    // good until static objects are destroyed at program exit. As the vector is const after
    // construction, its elements never move, and pointers or iterators into it last equally long.
    // Concurrent readers need no lock, because nothing changes the table once it is built.
    // Categories are not contiguous here: the first four rows are HYPNO, ZAP, DRIFT and SLOW, and
    // ZAP then returns at row 23 with "Zap Knock". Code that groups by category has to compare the
    // category text rather than assume one unbroken block.
    return rows;
}

// Produces INIT followed by one preset per table row, 111 entries for the 110 rows. INIT takes
// index 0, which shifts the rows up by one from their zero-based place in the table and makes list
// index equal to row number: "Sixty-Four Turns" is row 1 and index 1, "Zap Knock" is row 23 and
// index 23, and "Metal Choir" is row 110 and index 110. Each call repeats the whole conversion and
// gives the caller a list of its own, so a caller that needs the presets often does better to keep
// the result than to call again.
std::vector<FactoryPreset> buildFactoryPresets()
{
    // The reference in the declaration matters: plain auto would deduce a vector and copy all 110
    // records just to read them. Binding to the shared table is fine here because it outlives this
    // function. If nobody has asked for the rows before, this call is also the one that builds the
    // table, so the first build of the preset list costs more than later ones. Taking the
    // reference once also means that the size used for the reservation and the loop below refer to
    // the same vector.
    const auto& records = knifeRecords();

    // The list is a local that is filled completely before anyone else can see it. If an
    // allocation or a conversion throws part of the way through, the local is destroyed with
    // whatever it holds and the exception goes to the caller, who never receives a half-filled
    // list. Nothing outside has to be undone, since the table is only read. A later call would
    // start again from an empty list.
    std::vector<FactoryPreset> list;
    // The extra one is the place for INIT: 110 records plus 1 gives room for 111 entries in a
    // single allocation. With records.size() alone, the last row would find the vector full and
    // force it to grow, relocating the 110 presets already stored. Reserving changes the capacity
    // and not the size, so the list is still empty afterwards and the next append lands at index
    // 0. Because the number is taken from the table, adding or removing a row needs no change
    // here; adding another fixed entry like INIT would.
    list.reserve (records.size() + 1);
    // Constructs the entry in place from a name and a category, here the same word for both. It
    // goes in before the loop because that position gives it index 0 and lines the rows up with
    // their numbers; appended after the loop it would sit at index 110 and every row would slide
    // down by one. No record is applied to it, so its values stay exactly as the constructor
    // leaves them. It also does not depend on the table: with no rows at all, the list would still
    // contain this one entry.
    list.emplace_back ("INIT", "INIT");

    // Visits the records in table order, and that order is carried straight into the list, with no
    // sorting, filtering or check for duplicate names. Inserting a row in the middle therefore
    // renumbers what follows: a new row between "Five Against Sixteen", row 22, and "Zap Knock",
    // row 23, would take index 23 and push "Zap Knock" to 24. Anything that remembers a preset by
    // index would then point at a different one, whereas a row added at the end leaves the
    // existing indices alone. Each record is taken by const reference, so the shared table is
    // neither copied nor altered.
    for (const auto& record : records)
    {
        // A new preset is made on every pass so that nothing can carry over from the previous row.
        // Rows list only what they change: "Zap Knock" sets output -4, while the next row,
        // "Knocking On Steel", does not mention output and relies on the default. With one preset
        // object reused across passes, that -4 could linger into the second row. Name and category
        // are given here, through the constructor, since the next step is handed only the values.
        // The object is not const because those values are still to be filled in.
        FactoryPreset row (record.name, record.category);
        // Fills row.values from the record's text, with the same notation for every row. Numbers
        // belong to their own setting: "rate 7" is labelled 1/8, whereas "lfo1Rate 7" is labelled
        // 1 BAR, so a number cannot be carried from one setting to the other. The four lengths
        // follow lane order. In "Every Two Bars It Remembers", lengths 7/5/4/3 go with 29C47A1 for
        // EDGE, FA5F8 for BITE, PHBN for SHAPE and 1,2,1 for STRIKES. Those three lanes use one
        // character per step, while STRIKES separates its numbers with commas.
        applyRecord (record, knifeNotation, row.values);
        // Appending comes last because push_back copies the named object: values applied after
        // this point would change only the local row, which is destroyed at the end of the pass,
        // and the stored preset would miss them. The reservation above covers this append, so
        // presets already in the list are not relocated while the loop runs. After the pass for
        // row n the list holds n + 1 entries, which is what keeps index and row number equal.
        list.push_back (row);
    }
    // Returning the local by name lets the list be moved out or built directly in the caller's
    // storage, so the presets are not copied again; wrapping it in std::move would gain nothing
    // and would rule out the second of these. The caller owns the result and may change or reorder
    // it without touching the table or a list from another call.
    return list;
}
} // namespace zelk::tornavel
