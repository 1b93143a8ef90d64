#include "editor/ControlCatalogue.h"

#include <cmath>

namespace zelk::tornavel::editor
{
namespace
{
using C = Control;
using K = Kind;

// clang-format off
const std::array<ControlRow, kNumControls> rows { {
    // control                member               kind              param  text       look      glyph target  flags          tooltip
    { C::nameSpot,         "nameSpot",         K::spot,          -1, "",         "",       -1, -1,     noFlags,       "THANK YOU: the people behind this" },
    { C::prevPresetButton, "prevPresetButton", K::learnableKey,  -1, "<",        "icon",   -1, 100002, noFlags,       "The previous preset (one undo step)" },
    { C::nextPresetButton, "nextPresetButton", K::learnableKey,  -1, ">",        "icon",   -1, 100001, noFlags,       "The next preset (one undo step)" },
    { C::presetButton,     "presetButton",     K::textKey,       -1, "",         "preset", -1, -1,     noFlags,       "PRESETS: click for the list: EDGE, HYPNO, ZAP, STAB, BLADE, CARVE, WHISTLE, FINE, DRIFT, FOLLOW, SPARKS, SLOW, VOICE. A preset is one undo step (UNDO brings back what you had) and never turns FRENO on or off" },
    { C::saveButton,       "saveButton",       K::textKey,       -1, "SAVE",     "",       -1, -1,     noFlags,       "SAVE these settings as one of MY PRESETS (Music / Ombrix / ZELK TORNAVEL / Presets)" },
    { C::soundButton,      "soundButton",      K::textKey,       -1, "SOUND",    "",       -1, -1,     doesNotToggle, "SOUNDS: the wheel and its modules without the sequence. Any preset's sound, or MY SOUNDS; THE STEPS stay. One undo step" },
    { C::sequenceButton,   "sequenceButton",   K::textKey,       -1, "SEQ",      "",       -1, -1,     doesNotToggle, "SEQUENCES: THE STEPS (EDGE, BITE, SHAPE, STRIKES and their lengths), RATE, DIRECTION, SWING, GLIDE and THE PEDAL. Any preset's, or MY SEQUENCES; the sound stays. One undo step" },
    { C::midiKey,          "midiKey",          K::iconKey,       -1, "MIDI",     "",        5, -1,     noFlags,       "MIDI: what your controller is linked to. Right-click any knob, switch or fader > MIDI LEARN; PROGRAM CHANGE picks a preset" },
    { C::skinButton,       "skinButton",       K::skinKey,       -1, "skin",     "",       -1, -1,     noFlags,       "SKIN (NOCHE / ZELK) and SIZE (70 to 175 %). You can also drag the bottom-right corner." },
    { C::randomKey,        "randomKey",        K::learnableIcon, -1, "",         "",        0, 100000, noFlags,       "RANDOM: pick what changes (WHEEL, STEPS, FOLLOW, FINE STONE, VOICE, PEDAL, SPARKS, STRIKE, MIXER, LFO) and how much, then ROLL. ORIGINAL takes you back" },
    { C::undoKey,          "undoKey",          K::learnableIcon, -1, "",         "",        1, -1,     noFlags,       "UNDO (cmd-Z)" },
    { C::redoKey,          "redoKey",          K::learnableIcon, -1, "",         "",        2, -1,     noFlags,       "REDO (cmd-shift-Z)" },
    { C::historyKey,       "historyKey",       K::learnableIcon, -1, "",         "",        3, -1,     noFlags,       "HISTORY: every change, newest at the top; click one to go back to it" },
    { C::resetKey,         "resetKey",         K::learnableIcon, -1, "",         "",        4, -1,     noFlags,       "RESET: choose what goes back to the start, part by part. Everything else stays; UNDO takes it back" },
    { C::padKey,           "padKey",           K::iconKey,       -1, "",         "",        7, -1,     noFlags,       "WXYZ: the ZELK PAD. X, Y, Z and W each move a control of TORNAVEL (or four corners blend), with TEMPLATES, HOLD, DRIVE and MIDI LEARN. Not VAIVEN's PAD: that one crosses between shores" },

    { C::wheel,            "wheel",            K::view,          -1, "",         "",       -1, -1,     noFlags,       "" },
    { C::rateBox,          "rateBox",          K::comboBox,       0, "",         "",       -1, -1,     noFlags,       "RATE: how fast the steps go by, in time with the song (1/64 .. 1 BAR, T = triplet, D = dotted)" },
    { C::directionBox,     "directionBox",     K::comboBox,       1, "",         "",       -1, -1,     noFlags,       "DIRECTION: FORWARD, BACKWARD, PENDULUM (there and back), RANDOM (the same dice every time the bar comes round), DRUNK (a step either way)" },
    { C::stoneBox,         "stoneBox",         K::comboBox,       8, "",         "",       -1, -1,     noFlags,       "STONE: SOFT (one stage, wide and kind), HARD (two stages: focused, steeper, harder in the mix), WHISTLE (the stone sings at the edge as you bite harder)" },
    { C::edgeKnob,         "edgeKnob",         K::knob,           4, "EDGE",     "text",   -1, -1,     noFlags,       "EDGE: where the blade bites, on average (60 Hz .. 12 kHz). The steps reach RANGE around it" },
    { C::rangeKnob,        "rangeKnob",        K::knob,           5, "RANGE",    "roll",   -1, -1,     noFlags,       "RANGE: how far the steps' EDGE reaches around EDGE (0 .. 6 octaves). 0 = every step bites in the same place" },
    { C::biteKnob,         "biteKnob",         K::knob,           6, "BITE",     "text",   -1, -1,     noFlags,       "BITE: how hard the blade presses (0 .. 18 dB): how far the edge lifts (or cuts). Each step's BITE scales it" },
    { C::sharpKnob,        "sharpKnob",        K::knob,           7, "SHARP",    "roll",   -1, -1,     noFlags,       "SHARP: how narrow the edge is (Q 0.45 .. 4). Low: a broad lift that brings the whole sound forward. High: a thin band that cuts through anything" },
    { C::glideKnob,        "glideKnob",        K::knob,           3, "GLIDE",    "text",   -1, -1,     noFlags,       "GLIDE: how the edge slides from step to step (0 = a cut, 100 % = the whole step)" },
    { C::swingKnob,        "swingKnob",        K::knob,           2, "SWING",    "text",   -1, -1,     noFlags,       "SWING: every second step comes late (0 .. 75 %)" },
    { C::frenoButton,      "frenoButton",      K::toggle,         9, "FRENO",    "roll",   -1, -1,     noFlags,       "FRENO: the brake. Everything holds still where it is: the steps stop, the sound goes on through that one edge. Press again (or Esc) to let it go. No preset turns it on or off" },
    { C::knifeButton,      "knifeButton",      K::engineKey,     -1, "KNIFE",    "",       -1, 335,    doesNotToggle, "KNIFE: the knife-sharpener's wheel. An edge that cuts through the mix: HONE POINT BLADE STROP NICK, SOFT / HARD / WHISTLE, the body kept whole. One undo step" },
    { C::glassButton,      "glassButton",      K::engineKey,     -1, "GLASS",    "",       -1, 335,    doesNotToggle, "GLASS: QUILMERA's black glass. A resonant step filter that screams and talks: LP BP HP NOTCH PEAK, 12 dB / 24 dB / SCREAM. The same steps, read the glass's way. One undo step" },

    { C::followButton,     "followButton",     K::toggle,       270, "FOLLOW",   "roll",   -1, -1,     noFlags,       "FOLLOW: on / off (OFF keeps every setting). Your playing moves the edge: an envelope follower on top of the steps" },
    { C::followAmountKnob, "followAmountKnob", K::knob,         271, "AMOUNT",   "roll",   -1, -1,     noFlags,       "FOLLOW AMOUNT: up pushes the edge higher as you play louder (up to 4 octaves); down pulls it lower" },
    { C::followAttackKnob, "followAttackKnob", K::knob,         272, "ATTACK",   "roll",   -1, -1,     noFlags,       "ATTACK: how fast it follows a hit (0.5 .. 200 ms)" },
    { C::followReleaseKnob,"followReleaseKnob",K::knob,         273, "RELEASE",  "roll",   -1, -1,     noFlags,       "RELEASE: how slowly it lets go (10 ms .. 2 s)" },
    { C::fineButton,       "fineButton",       K::toggle,       274, "FINE",     "roll",   -1, -1,     noFlags,       "FINE STONE: on / off (OFF keeps every setting). A second edge, reading the same steps (the tornavel's second, finer stone)" },
    { C::fineModeBox,      "fineModeBox",      K::comboBox,     276, "",         "",       -1, -1,     noFlags,       "FINE MODE: SERIES (one edge into the other: focused, strange), PARALLEL (both at once, panned apart by SPREAD), STEREO (COARSE edges the left, FINE the right)" },
    { C::fineOffsetKnob,   "fineOffsetKnob",   K::knob,         275, "OFFSET",   "roll",   -1, -1,     noFlags,       "FINE OFFSET: the fine edge this many octaves above or below (-3 .. +3)" },
    { C::fineLagKnob,      "fineLagKnob",      K::knob,         277, "LAG",      "roll",   -1, -1,     noFlags,       "FINE LAG: the fine edge plays the steps this many behind (0 .. 15): a canon, a call and its answer" },
    { C::fineSpreadKnob,   "fineSpreadKnob",   K::knob,         278, "SPREAD",   "roll",   -1, -1,     noFlags,       "FINE SPREAD: how far apart the two edges sit, left and right" },
    { C::voiceButton,      "voiceButton",      K::toggle,       279, "VOICE",    "light",  -1, -1,     noFlags,       "VOICE: on / off (OFF keeps every setting). On, the vowel steps (A E I O U) lift a voice's formants over the whole sound; off, they are POINTs" },
    { C::voiceKindBox,     "voiceKindBox",     K::comboBox,     280, "",         "",       -1, -1,     noFlags,       "VOICE KIND: HUMAN, METAL (narrow and ringing), ALIEN (the mouth the wrong shape), GIANT (a throat twice as long)" },
    { C::mouthKnob,        "mouthKnob",        K::knob,         281, "MOUTH",    "light",  -1, -1,     noFlags,       "MOUTH: the whole mouth smaller or bigger (-1 .. +1 octave)" },
    { C::throatKnob,       "throatKnob",       K::knob,         282, "THROAT",   "light",  -1, -1,     noFlags,       "THROAT: soft and breathy to narrow and sharp" },
    { C::pedalButton,      "pedalButton",      K::toggle,       283, "PEDAL",    "roll",   -1, -1,     noFlags,       "PEDAL: on / off (OFF keeps every setting). How the wheel is turned: steps missed, nudged, turned round and brought back" },
    { C::restartBox,       "restartBox",       K::comboBox,     287, "",         "",       -1, -1,     noFlags,       "RESTART: every 1, 2, 4 or 8 bars every lane goes back to its first step, so the drifting lanes meet again. NEVER: they drift for good" },
    { C::chanceKnob,       "chanceKnob",       K::knob,         284, "CHANCE",   "roll",   -1, -1,     noFlags,       "CHANCE: how likely each step is to come (100 % = always). A step that does not come leaves the edge where it was" },
    { C::jitterKnob,       "jitterKnob",       K::knob,         285, "JITTER",   "roll",   -1, -1,     noFlags,       "JITTER: each step a little off its edge (up to 2 octaves), the same way every time the bar comes round" },
    { C::shiftKnob,        "shiftKnob",        K::knob,         286, "SHIFT",    "roll",   -1, -1,     noFlags,       "SHIFT: the whole sequence turned round by this many steps (0 .. 15). Automate it" },
    { C::sparksButton,     "sparksButton",     K::toggle,       288, "SPARKS",   "roll",   -1, -1,     noFlags,       "SPARKS: on / off (OFF keeps every setting). SPIN heats the sound before the edge; SPARKS throws harmonics off above it; CRUSH after" },
    { C::spinKnob,         "spinKnob",         K::knob,         289, "SPIN",     "roll",   -1, -1,     noFlags,       "SPIN: the wheel's heat. What is above KEEP driven into the edge, a little lopsided: thicker, harder, louder in the mix without being louder" },
    { C::sparksKnob,       "sparksKnob",       K::knob,         290, "SPARKS",   "roll",   -1, -1,     noFlags,       "SPARKS: harmonics thrown off above the edge (an exciter): the top of the sound brighter and closer, cutting through without EQ" },
    { C::crushKnob,        "crushKnob",        K::knob,         291, "CRUSH",    "roll",   -1, -1,     noFlags,       "CRUSH: fewer samples, fewer steps: coarse digital grit" },
    { C::strikeButton,     "strikeButton",     K::toggle,       292, "STRIKE",   "roll",   -1, -1,     noFlags,       "STRIKE: on / off (OFF keeps every setting). Each step (and each of its strikes) hits: the amp chops, the edge is kicked" },
    { C::chopKnob,         "chopKnob",         K::knob,         293, "CHOP",     "roll",   -1, -1,     noFlags,       "CHOP: how deep the amp cuts between strikes (0 = it never cuts)" },
    { C::lengthKnob,       "lengthKnob",       K::knob,         294, "LENGTH",   "roll",   -1, -1,     noFlags,       "LENGTH: how long each strike stays open (5 .. 100 % of it)" },
    { C::kickKnob,         "kickKnob",         K::knob,         295, "KICK",     "roll",   -1, -1,     noFlags,       "KICK: each strike throws the edge up (or down, below 0) up to 3 octaves and presses harder, falling back over LENGTH" },
    { C::strikeShapeBox,   "strikeShapeBox",   K::comboBox,     296, "",         "",       -1, -1,     noFlags,       "STRIKE SHAPE: SQUARE (open, then cut), RAMP (it dies away), SWELL (it grows into the next strike)" },
    { C::tempoKnob,        "tempoKnob",        K::knob,         315, "TEMPO",    "text",   -1, -1,     noFlags,       "TEMPO: the app's own clock (in a DAW, TORNAVEL follows the song)" },

    { C::mixKnob,          "mixKnob",          K::knob,         297, "MIX",      "text",   -1, -1,     noFlags,       "MIX: the edge against the dry. 100 % = only the edged sound (DRY on adds back what MIX leaves)" },
    { C::dryButton,        "dryButton",        K::toggle,       298, "DRY",      "pill",   -1, -1,     noFlags,       "DRY: on / off. ON = what MIX leaves of the dry is heard under the edge. OFF = only the edge" },
    { C::matchButton,      "matchButton",      K::toggle,       306, "MATCH",    "pill",   -1, -1,     noFlags,       "MATCH: on = TORNAVEL comes out as loud as the sound went in, so what you hear is the edge, not more level. OFF = the lift is heard as level too" },
    { C::mixLockButton,    "mixLockButton",    K::toggle,       319, "LOCK",     "pill",   -1, -1,     noFlags,       "MIX LOCK: on = loading a preset leaves THE MIXER as it is (MIX, DRY, the faders, KEEP, PRESS, the cuts, WIDTH, MATCH, OUT), so your levels stay put while you browse. OFF = each preset brings its own mixer" },
    { C::coarseFader,      "coarseFader",      K::fader,        299, "COARSE",   "",       -1, -1,     noFlags,       "COARSE: the first edge (80 % = as it comes)" },
    { C::fineFader,        "fineFader",        K::fader,        300, "FINE",     "",       -1, -1,     noFlags,       "FINE: the fine stone's edge (with FINE STONE on). In SERIES it is the level after both" },
    { C::keepKnob,         "keepKnob",         K::knob,         301, "KEEP",     "text",   -1, -1,     noFlags,       "KEEP: below this the sound passes clean, untouched by the edge (20 .. 500 Hz). The low end stays whole however hard the blade bites" },
    { C::pressKnob,        "pressKnob",        K::knob,         302, "PRESS",    "text",   -1, -1,     noFlags,       "PRESS: the edge held dense: its peaks down, its tail up (never more than 6 dB). It sits forward and stays there" },
    { C::lowCutKnob,       "lowCutKnob",       K::knob,         303, "LOW CUT",  "text",   -1, -1,     noFlags,       "LOW CUT: the lowest end taken away (the dry is untouched)" },
    { C::highCutKnob,      "highCutKnob",      K::knob,         304, "HIGH CUT", "text",   -1, -1,     noFlags,       "HIGH CUT: the top end taken away (the dry is untouched)" },
    { C::widthKnob,        "widthKnob",        K::knob,         305, "WIDTH",    "text",   -1, -1,     noFlags,       "WIDTH: from mono (0) to extra wide (200 %)" },
    { C::outKnob,          "outKnob",          K::knob,         307, "OUT",      "text",   -1, -1,     noFlags,       "OUT: the level of everything that leaves TORNAVEL" },

    { C::vaivenButton,     "vaivenButton",     K::toggle,       308, u8"VAIVÉN", "roll",   -1, -1,     noFlags,       u8"VAIVÉN: ON = the sound crosses between SHORES (A is the knobs now, B .. H are presets you took). THE MIXER and the LFOs never cross: they stay on your knobs (the LFOs keep moving on top). Every knob's lit ring shows what is heard. OFF = the knobs alone; the shores stay" },
    { C::routeBox,         "routeBox",         K::comboBox,     310, "",         "",       -1, -1,     noFlags,       "ROUTE: how many shores the ferry visits, in order (A, B, C ...)" },
    { C::crossingBox,      "crossingBox",      K::comboBox,     314, "",         "",       -1, -1,     noFlags,       "CROSSING: how long one shore-to-shore trip takes when you send the ferry. CUT = at once" },
    { C::tideButton,       "tideButton",       K::toggle,       311, "TIDE",     "roll",   -1, -1,     noFlags,       "TIDE: the ferry crosses on its own, locked to the song (so every bounce is the same)" },
    { C::tideRateBox,      "tideRateBox",      K::comboBox,     312, "",         "",       -1, -1,     noFlags,       "TIDE RATE: how long one tide takes" },
    { C::tideShapeBox,     "tideShapeBox",     K::comboBox,     313, "",         "",       -1, -1,     noFlags,       "TIDE SHAPE: SINE = always crossing, out and back. RAMP = out, then a cut back to A. STEP = a cut to each shore. HOLD = waits at each shore, then crosses" },
    { C::vaivenPadButton,  "vaivenPadButton",  K::toggle,       316, "PAD",      "pill",   -1, -1,     noFlags,       "PAD: the shores on a square instead of a line. Corners W (the knobs), X (B), Y (C), Z (D): drag the puck and the sound blends between all four. TIDE carries the puck: SINE a circle, RAMP a figure 8, STEP each corner, HOLD around the corners" },
    { C::padXKnob,         "padXKnob",         K::knob,         317, "",         "text",   -1, -1,     horizontal,    "PAD X: the puck toward X (and Z). MIDI-learn it to play the pad from your controller" },
    { C::padYKnob,         "padYKnob",         K::knob,         318, "",         "text",   -1, -1,     vertical,      "PAD Y: the puck toward Y (and Z). MIDI-learn it to play the pad from your controller" },
    { C::ferryKnob,        "ferryKnob",        K::knob,         309, "FERRY",    "roll",   -1, -1,     noFlags,       u8"VAIVÉN: where the ferry goes, from shore A to the last shore of the route. It gets there in CROSSING time" },
    { C::vaivenKeepButton, "vaivenKeepButton", K::textKey,       -1, "KEEP",     "pill",   -1, -1,     noFlags,       "KEEP: the blend you hear becomes the knobs (one undo step); the ferry rests at A" },
    { C::vaivenStrip,      "vaivenStrip",      K::view,          -1, "",         "",       -1, -1,     noFlags,       "" },

    { C::lfoButton1,       "lfoButtons[0]",    K::toggle,       320, "LFO 1",    "roll",   -1, -1,     noFlags,       u8"LFO 1: on / off (OFF keeps every setting). It moves its TARGET up and down, locked to the song, on top of the knob (and of VAIVÉN): the knob's lit ring shows where it is" },
    { C::lfoWaveBox1,      "lfoWaveBoxes[0]",  K::comboBox,     321, "",         "",       -1, -1,     noFlags,       "WAVE: SINE, TRIANGLE, SQUARE, SAW (falls), RAMP (climbs); RANDOM: a new height every cycle, held; DRIFT: random heights, wandered between. The random waves roll the same dice every time the song comes round" },
    { C::lfoRateBox1,      "lfoRateBoxes[0]",  K::comboBox,     322, "",         "",       -1, -1,     noFlags,       "RATE: how long one cycle takes, in time with the song (1/32 .. 16 BARS, T = triplet). With RANDOM: how often it picks a new height" },
    { C::lfoTargetBox1,    "lfoTargetBoxes[0]",K::comboBox,     323, "",         "",       -1, -1,     noFlags,       "TARGET: the knob this LFO moves. Two LFOs on one knob add up. A module's knob moves only while that module is ON" },
    { C::lfoDepthKnob1,    "lfoDepthKnobs[0]", K::knob,         324, "DEPTH",    "roll",   -1, -1,     bipolar,       "DEPTH: how far it moves the knob, either way (100 % = the whole knob, top to bottom). Below 0 it moves the other way round" },
    { C::lfoScope1,        "lfoScopes[0]",     K::view,          -1, "",         "",       -1, -1,     noFlags,       "" },
    { C::lfoButton2,       "lfoButtons[1]",    K::toggle,       325, "LFO 2",    "roll",   -1, -1,     noFlags,       u8"LFO 2: on / off (OFF keeps every setting). It moves its TARGET up and down, locked to the song, on top of the knob (and of VAIVÉN): the knob's lit ring shows where it is" },
    { C::lfoWaveBox2,      "lfoWaveBoxes[1]",  K::comboBox,     326, "",         "",       -1, -1,     noFlags,       "WAVE: SINE, TRIANGLE, SQUARE, SAW (falls), RAMP (climbs); RANDOM: a new height every cycle, held; DRIFT: random heights, wandered between. The random waves roll the same dice every time the song comes round" },
    { C::lfoRateBox2,      "lfoRateBoxes[1]",  K::comboBox,     327, "",         "",       -1, -1,     noFlags,       "RATE: how long one cycle takes, in time with the song (1/32 .. 16 BARS, T = triplet). With RANDOM: how often it picks a new height" },
    { C::lfoTargetBox2,    "lfoTargetBoxes[1]",K::comboBox,     328, "",         "",       -1, -1,     noFlags,       "TARGET: the knob this LFO moves. Two LFOs on one knob add up. A module's knob moves only while that module is ON" },
    { C::lfoDepthKnob2,    "lfoDepthKnobs[1]", K::knob,         329, "DEPTH",    "roll",   -1, -1,     bipolar,       "DEPTH: how far it moves the knob, either way (100 % = the whole knob, top to bottom). Below 0 it moves the other way round" },
    { C::lfoScope2,        "lfoScopes[1]",     K::view,          -1, "",         "",       -1, -1,     noFlags,       "" },
    { C::lfoButton3,       "lfoButtons[2]",    K::toggle,       330, "LFO 3",    "roll",   -1, -1,     noFlags,       u8"LFO 3: on / off (OFF keeps every setting). It moves its TARGET up and down, locked to the song, on top of the knob (and of VAIVÉN): the knob's lit ring shows where it is" },
    { C::lfoWaveBox3,      "lfoWaveBoxes[2]",  K::comboBox,     331, "",         "",       -1, -1,     noFlags,       "WAVE: SINE, TRIANGLE, SQUARE, SAW (falls), RAMP (climbs); RANDOM: a new height every cycle, held; DRIFT: random heights, wandered between. The random waves roll the same dice every time the song comes round" },
    { C::lfoRateBox3,      "lfoRateBoxes[2]",  K::comboBox,     332, "",         "",       -1, -1,     noFlags,       "RATE: how long one cycle takes, in time with the song (1/32 .. 16 BARS, T = triplet). With RANDOM: how often it picks a new height" },
    { C::lfoTargetBox3,    "lfoTargetBoxes[2]",K::comboBox,     333, "",         "",       -1, -1,     noFlags,       "TARGET: the knob this LFO moves. Two LFOs on one knob add up. A module's knob moves only while that module is ON" },
    { C::lfoDepthKnob3,    "lfoDepthKnobs[2]", K::knob,         334, "DEPTH",    "roll",   -1, -1,     bipolar,       "DEPTH: how far it moves the knob, either way (100 % = the whole knob, top to bottom). Below 0 it moves the other way round" },
    { C::lfoScope3,        "lfoScopes[2]",     K::view,          -1, "",         "",       -1, -1,     noFlags,       "" },
} };
// clang-format on

const EngineTexts knifeTexts {
    "STONE: SOFT (one stage, wide and kind), HARD (two stages: focused, steeper, harder in the mix), WHISTLE (the stone sings at the edge as you bite harder)",
    { "SOFT", "HARD", "WHISTLE" },
    "FRENO",
    "FRENO: the brake. Everything holds still where it is: the steps stop, the sound goes on through that one edge. Press again (or Esc) to let it go. No preset turns it on or off",
    true,
    "SHARP: how narrow the edge is (Q 0.45 .. 4). Low: a broad lift that brings the whole sound forward. High: a thin band that cuts through anything",
    "SPIN: the wheel's heat. What is above KEEP driven into the edge, a little lopsided: thicker, harder, louder in the mix without being louder",
};

const EngineTexts glassTexts {
    "POLES: 12 dB (one stage), 24 dB (two, steeper), SCREAM (two with drive between them: past 96 % RES it sings by itself)",
    { "12 dB", "24 dB", "SCREAM" },
    "ESPEJO",
    "ESPEJO: the black mirror. The glass holds still where it is: the shards stop, the sound goes on through that one filter. Press again (or Esc) to let it go. No preset turns it on or off",
    false,
    "SHARP: the KNIFE's (how narrow its edge is). In GLASS the resonance is BITE's: switch to KNIFE to use it",
    "SPIN: in GLASS it is QUILMERA's HEAT. The sound driven into the glass before it cuts: cracks, grit, a scream that comes sooner",
};

// A name from a list by the truncated value; outside the list the name is empty.
template <size_t N>
juce::String nameAt (const char* const (&names)[N], float value)
{
    if (! std::isfinite (value) || value <= -1.0f || value >= (float) N)
        return {};
    return names[(size_t) (int) value];
}
} // namespace

const std::array<ControlRow, kNumControls>& controlCatalogue() { return rows; }

const EngineTexts& engineTexts (int engine) { return engine == 1 ? glassTexts : knifeTexts; }

juce::String wheelReadoutText (float rate, float direction, float edge, float bite, float stone, bool glass)
{
    static const char* const rateNames[] = { "1/64", "1/32T", "1/32", "1/16T", "1/16", "1/16D", "1/8T",
                                             "1/8",  "1/8D",  "1/4T", "1/4",   "1/2",   "1 BAR" };
    static const char* const directionNames[] = { "FORWARD", "BACKWARD", "PENDULUM", "RANDOM", "DRUNK" };
    static const char* const knifeStones[] = { "SOFT", "HARD", "WHISTLE" };
    static const char* const glassStones[] = { "12 dB", "24 dB", "SCREAM" };

    if (! std::isfinite (edge))
        edge = 0.0f;
    if (! std::isfinite (bite))
        bite = 0.0f;
    const juce::String cut = edge >= 1000.0f ? juce::String (edge / 1000.0f, 1) + " kHz"
                                             : juce::String (juce::roundToInt (edge)) + " Hz";
    const auto rateName = nameAt (rateNames, rate);
    const auto directionName = nameAt (directionNames, direction);

    if (glass)
        return rateName + "   " + directionName + "   " + cut + "   RES " + juce::String (juce::roundToInt (bite * 100.0f))
               + "%   " + nameAt (glassStones, stone);

    return rateName + "   " + directionName + "   EDGE " + cut + "   BITE +"
           + juce::String (juce::jlimit (0.0f, 1.0f, bite) * 18.0f, 1) + " dB   " + nameAt (knifeStones, stone);
}
} // namespace zelk::tornavel::editor
