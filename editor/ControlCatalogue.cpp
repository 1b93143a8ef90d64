/*
 * Holds the editor's control descriptions and engine wording as read-only tables, and turns
 * parameter values into display text. One table, expanded from ControlCatalogue.inc, describes the
 * controls; two more carry the words that differ between KNIFE and GLASS, and KNIFE's are taken
 * from the control rows. The lookup and readout functions choose between them by engine number,
 * where 1 is GLASS and any other number counts as KNIFE.
 */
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

// Defined before knifeTexts, which reads these rows through rowOf while it is being initialised:
// objects in one source are initialised in order of definition. The list expanded here also makes
// the Control enum, so the row at index (c) describes c.
const std::array<ControlRow, kNumControls> rows { {
#define ZELK_CONTROL(member, kind, parameter, text, look, glyph, target, flags, tooltip) \
    { Control::member, #member, Kind::kind, parameter, text, look, glyph, target, flags, tooltip },
#define ZELK_VIEW(member) { Control::member, #member, Kind::view, none, "", plain, none, none, noFlags, "" },
#include "editor/ControlCatalogue.inc"
#undef ZELK_CONTROL
#undef ZELK_VIEW
} };

// KNIFE's words are the catalogue's own rows and the STONE parameter's items.
const EngineTexts knifeTexts {
    rowOf (Control::stoneBox).tooltip,
    paramSpecs()[idx::stone].choices,
    rowOf (Control::frenoButton).text,
    rowOf (Control::frenoButton).tooltip,
    true,
    rowOf (Control::sharpKnob).tooltip,
    rowOf (Control::spinKnob).tooltip,
    rowOf (Control::biteKnob).text,
    rowOf (Control::biteKnob).tooltip,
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
    "RES: how much the glass rings at its cut (0 .. 100 %): the least any shard rings; each shard's RES lifts it towards 100 %. "
    "Past 96 % with SCREAM it sings by itself",
};

juce::String resText (float bite)
{
    return juce::String (juce::roundToInt (bite * 100.0f)) + "%";
}

// A name from a list by the truncated value; outside the list the name is empty.
juce::String nameAt (const juce::StringArray& names, float value)
{
    // Tested before the cast, since converting NaN, infinity or a far too large float to int is
    // undefined. With three names, 2.9 gives the third, -0.5 truncates to the first and 3.0 gives
    // an empty name.
    if (! std::isfinite (value) || value <= -1.0f || value >= (float) names.size())
        return {};
    return names[(int) value];
}
} // namespace

const std::array<ControlRow, kNumControls>& controlCatalogue() { return rows; }

const EngineTexts& engineTexts (int engine) { return engine == 1 ? glassTexts : knifeTexts; }

juce::String engineParameterName (int index, int engine)
{
    if (engine != 1)
        return {};
    if (index == idx::bite)
        return glassTexts.biteCaption;
    if (index == idx::freno)
        return glassTexts.frenoText;
    return {};
}

juce::String engineValueText (int index, float plainValue, int engine)
{
    if (engine != 1 || index != idx::bite)
        return {};
    return resText (std::isfinite (plainValue) ? plainValue : 0.0f);
}

juce::String wheelReadoutText (float rate, float direction, float edge, float bite, float stone, bool glass)
{
    // A cut or bite that is not finite reads as 0; a rate, direction or stone that is not finite
    // leaves its name empty instead.
    if (! std::isfinite (edge))
        edge = 0.0f;
    if (! std::isfinite (bite))
        bite = 0.0f;
    // The unit changes at 1000: 440 reads "440 Hz" and 2500 reads "2.5 kHz".
    const juce::String cut = edge >= 1000.0f ? juce::String (edge / 1000.0f, 1) + " kHz"
                                             : juce::String (juce::roundToInt (edge)) + " Hz";
    const auto rateName = nameAt (paramSpecs()[idx::rate].choices, rate);
    const auto directionName = nameAt (paramSpecs()[idx::direction].choices, direction);
    // STONE's name comes from the engine's own list, so value 2 reads SCREAM in GLASS; rate and
    // direction use the parameter table's names in both engines.
    const auto stoneName = nameAt (engineTexts (glass ? 1 : 0).stoneItems, stone);

    if (glass)
        return rateName + "   " + directionName + "   " + cut + "   RES " + resText (bite) + "   " + stoneName;

    // BITE's 0 .. 1 is shown as 0 .. 18 dB, so 0.5 reads "+9.0 dB"; the limit keeps values outside
    // that range at its ends.
    return rateName + "   " + directionName + "   EDGE " + cut + "   BITE +"
           + juce::String (juce::jlimit (0.0f, 1.0f, bite) * 18.0f, 1) + " dB   " + stoneName;
}
} // namespace zelk::tornavel::editor
