#pragma once

#include "model/ParamTable.h"
#include "ui/widgets/ControlLook.h"

#include <juce_core/juce_core.h>

#include <array>

namespace zelk::tornavel::editor
{
// Every control of the editor window, in the order the constructor builds and binds them; the
// order is also their stacking order on the design surface. The editor keeps one component
// per entry, the layout one rectangle per entry. The list is ControlCatalogue.inc.
enum class Control : int
{
#define ZELK_CONTROL(member, ...) member,
#define ZELK_VIEW(member) member,
#include "editor/ControlCatalogue.inc"
#undef ZELK_CONTROL
#undef ZELK_VIEW
    count
};

constexpr int kNumControls = (int) Control::count;

constexpr int index (Control c) { return (int) c; }

// What a row is and how the constructor makes it.
enum class Kind : int
{
    spot,            // the hidden click spot over the product name
    textKey,         // a plain text key
    learnableKey,    // a text key that a right-click does not press
    iconKey,         // a key that draws a glyph
    learnableIcon,   // an icon key that a right-click does not press
    skinKey,         // the round view key
    view,            // a view with a size of its own (the step lanes, the shore strip, a scope)
    comboBox,        // bound with bindComboBox
    knob,            // bound with bindSlider
    fader,           // bound with bindFader
    toggle,          // bound with bindToggle
    engineKey,       // KNIFE or GLASS: a text key that picks the engine
};

// Marks of a row beyond its kind.
enum Flags : int
{
    noFlags = 0,
    doesNotToggle = 1,     // a text key whose click must not latch it
    bipolar = 2,           // the knob's arc starts from its centre
    horizontal = 4,        // a strip instead of a knob
    vertical = 8,          // a standing strip instead of a knob (the pad's Y beside it)
};

// A row's look: the side of a knob, the style of a key.
struct RowLook
{
    ui::KnobSide side = ui::KnobSide::text;
    ui::KeyStyle style = ui::KeyStyle::pill;
};

// One control, as ControlCatalogue.inc describes its columns: the member that holds it (also its
// component id), its kind, the parameter it is bound to (-1 none), its text, its look, its glyph,
// its MIDI target (-1 none), extra marks and its help text.
struct ControlRow
{
    Control control;
    const char* member;
    Kind kind;
    int parameter;
    const char* text;
    RowLook look;
    int glyph;
    int midiTarget;
    int flags;
    const char* tooltip; // UTF-8; empty when the control sets its own
};

// The catalogue, one row per Control in enum order.
const std::array<ControlRow, kNumControls>& controlCatalogue();

inline const ControlRow& rowOf (Control c) { return controlCatalogue()[(size_t) index (c)]; }

// Text of a row field, decoded from UTF-8.
inline juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// VAIVEN's own parameters, TEMPO and the VAIVEN pad (VAIVEN on to PAD Y) are moved by the morph
// itself, so their controls carry no "heard" mark and get no entry in the bound-control records.
constexpr bool marksHeard (int parameter) { return parameter < idx::vaivenOn || parameter > idx::vaivenPadY; }

// Whether the audio counts as running: a block ran at most 399 ms before `now`. A stamp newer
// than `now` (a block landed between the two reads) counts as age 0, never as a wrapped age.
// The difference is read as signed, so the counter's own wrap after 49 days still works.
constexpr bool heardIsFresh (juce::uint32 stamp, juce::uint32 now) { return (juce::int32) (now - stamp) <= 399; }

// Texts and states that follow the engine (0 KNIFE, 1 GLASS).
struct EngineTexts
{
    const char* stoneTooltip;
    juce::StringArray stoneItems; // the names STONE's three items go by
    const char* frenoText;
    const char* frenoTooltip;
    bool sharpEnabled;
    const char* sharpTooltip;
    const char* spinTooltip;
    const char* biteCaption; // the BITE knob's caption: in GLASS it is the resonance, RES
    const char* biteTooltip;
};

const EngineTexts& engineTexts (int engine);

// What the window calls a table parameter while `engine` plays, and its value text for a plain
// value, where that engine's word differs from the parameter's own: in GLASS, BITE is RES (its
// value in percent, as the readout gives it) and FRENO is ESPEJO. Elsewhere both are empty and
// the parameter's own name and text stand. Hosts always see the parameter's own.
juce::String engineParameterName (int index, int engine);
juce::String engineValueText (int index, float plainValue, int engine);

// The one-line readout the wheel scene draws: rate, direction, cut, bite and stone, in the
// words of the engine in use. Values are plain parameter values; `glass` picks the wording.
juce::String wheelReadoutText (float rate, float direction, float edge, float bite, float stone, bool glass);
} // namespace zelk::tornavel::editor
