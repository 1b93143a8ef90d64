#include "editor/ControlCatalogue.h"

#include "processor/MidiMap.h"

#include <cmath>

namespace zelk::tornavel::editor
{
namespace
{
// The catalogue's columns by name.
constexpr int none = -1;
constexpr int randomAction = midiActionTarget (MidiAction::random);
constexpr int nextPresetAction = midiActionTarget (MidiAction::nextPreset);
constexpr int previousPresetAction = midiActionTarget (MidiAction::previousPreset);

constexpr RowLook plain {};
constexpr RowLook sideText { ui::KnobSide::text, ui::KeyStyle::pill };
constexpr RowLook sideRoll { ui::KnobSide::roll, ui::KeyStyle::pill };
constexpr RowLook sideLight { ui::KnobSide::light, ui::KeyStyle::pill };
constexpr RowLook stylePill { ui::KnobSide::text, ui::KeyStyle::pill };
constexpr RowLook styleIcon { ui::KnobSide::text, ui::KeyStyle::icon };
constexpr RowLook stylePreset { ui::KnobSide::text, ui::KeyStyle::preset };
constexpr RowLook styleRoll { ui::KnobSide::text, ui::KeyStyle::roll };
constexpr RowLook styleLight { ui::KnobSide::text, ui::KeyStyle::light };

const std::array<ControlRow, kNumControls> rows { {
#define ZELK_CONTROL(member, kind, parameter, text, look, glyph, target, flags, tooltip) \
    { Control::member, #member, Kind::kind, parameter, text, look, glyph, target, flags, tooltip },
#define ZELK_VIEW(member) { Control::member, #member, Kind::view, none, "", plain, none, none, noFlags, "" },
#include "editor/ControlCatalogue.inc"
#undef ZELK_CONTROL
#undef ZELK_VIEW
} };

const EngineTexts knifeTexts {
    "STONE: SOFT (one stage, wide and kind), HARD (two stages: focused, steeper, harder in the mix), WHISTLE (the stone sings at the edge as you bite harder)",
    { "SOFT", "HARD", "WHISTLE" },
    "FRENO",
    "FRENO: the brake. Everything holds still where it is: the steps stop, the sound goes on through that one edge. Press again (or Esc) to let it go. No preset turns it on or off",
    true,
    "SHARP: how narrow the edge is (Q 0.45 .. 4). Low: a broad lift that brings the whole sound forward. High: a thin band that cuts through anything",
    "SPIN: the wheel's heat. What is above KEEP driven into the edge, a little lopsided: thicker, harder, louder in the mix without being louder",
    "BITE",
};

const EngineTexts glassTexts {
    "POLES: 12 dB (one stage), 24 dB (two, steeper), SCREAM (two with drive between them: past 96 % RES it sings by itself)",
    { "12 dB", "24 dB", "SCREAM" },
    "ESPEJO",
    "ESPEJO: the black mirror. The glass holds still where it is: the shards stop, the sound goes on through that one filter. Press again (or Esc) to let it go. No preset turns it on or off",
    false,
    "SHARP: the KNIFE's (how narrow its edge is). In GLASS the resonance is BITE's: switch to KNIFE to use it",
    "SPIN: in GLASS it is QUILMERA's HEAT. The sound driven into the glass before it cuts: cracks, grit, a scream that comes sooner",
    "RES", // as the readout names it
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
