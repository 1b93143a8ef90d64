#pragma once

#include "model/ParamTable.h"

#include <array>
#include <optional>

namespace zelk::tornavel
{
// The user's own presets, sounds and sequences: plain XML text files of the state tree (the
// identity on the root, one PARAM per parameter, the pad settings), without MIDI settings or
// shores. Message thread.

using ValueSet = std::array<float, kNumTableParams>;

// The user presets folder: Music / "Ombrix" / "ZELK TORNAVEL" / "Presets", and the product
// folder's "Sounds" and "Sequences" beside it. Create nothing.
juce::File presetsFolder();
juce::File soundsFolder();
juce::File sequencesFolder();

// File kinds as the choosers and folders name them.
inline constexpr const char* kPresetExtension = "tornavel";
inline constexpr const char* kSoundExtension = "tornavelsound";
inline constexpr const char* kSequenceExtension = "tornavelseq";

// The values of a user file: the defaults, overwritten by every child with an "id" of a
// table parameter and a "value" (any child type; the pad ids are skipped). Values are not
// clamped here (the parameters clamp them when written), but a value that is not a finite
// number counts as absent. Empty when the text is not XML or its root is not "ZELK_TORNAVEL".
std::optional<ValueSet> readValuesFile (const juce::File& file);
std::optional<ValueSet> readValuesText (const juce::String& xmlText);

// The SEQUENCE half: RATE, DIRECTION, SWING, GLIDE, the lane lengths and steps, the PEDAL.
// Every other table index is the SOUND half.
bool isSequenceIndex (int index);

// A name turned into one legal file name: no folder separators or characters file systems
// refuse, no leading dots or blanks, never empty ("INIT"). A name that comes from a host's
// state or a file can never lead a save out of its folder.
juce::String legalFileName (const juce::String& name);

// The file a save chooser proposes: `name` made legal, with the extension, in `folder`.
juce::File proposedFile (const juce::File& folder, const juce::String& name, const char* extension);

// `file` with its extension replaced by (or given) `extension`.
juce::File withExtension (const juce::File& file, const char* extension);

// Writes `tree` as the user files' XML text (declaration, lines wrapped at 60, CRLF) through a
// temporary file beside the target, so a failed write leaves an earlier file whole. Creates
// the folder. True only when the whole file was written.
bool writeUserFile (const juce::ValueTree& tree, const juce::File& file);
} // namespace zelk::tornavel
