#pragma once

#include "model/ParamTable.h"
#include "processor/MidiMap.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>

namespace zelk::tornavel
{
// A stored VAIVEN snapshot: a name and a value set (plain units, index order).
struct Shore
{
    juce::String name;
    std::array<float, kNumTableParams> values {};
};

// Shore A (index 0) is never stored: A is always the knobs; 1 to 7 are B to H.
using ShoreArray = std::array<std::optional<Shore>, 8>;

// What the processor offers the views it hosts (the step lanes and their scene, the shore strip,
// the LFO scopes), and nothing more: the parameter table read and written inside gestures, what
// the audio thread last used, the user's undo steps, FRENO, the MIDI map and the VAIVEN shores.
// The processor implements it; a view holds it, never the whole processor. Message thread.
class ViewServices
{
public:
    virtual ~ViewServices() = default;

    // The table parameter `index` (below kNumTableParams), read and set by the views inside its gestures.
    virtual juce::RangedAudioParameter& parameter (int index) const = 0;
    // Its current plain value, as the parameter tree holds it.
    virtual float rawValue (int index) const = 0;
    // The plain value the audio thread used in its last block (after VAIVEN, the pad and the LFOs).
    virtual float heardValue (int index) const = 0;
    // juce::Time::getMillisecondCounter at the end of the last audio block; 0 before the first.
    virtual juce::uint32 lastBlockStamp() const = 0;

    // Opens the user's own undo step, named by an already stamped name, for the gesture that
    // follows; `forNow` names it until the gesture's release names it again.
    virtual void beginUserStep (const juce::String& stampedName, bool forNow) = 0;
    // Flips FRENO inside its own undo step.
    virtual void toggleFreno() = 0;
    // The MIDI links and the learn that waits; the audio thread shares it.
    virtual MidiMap& midiLinks() const = 0;

    // The preset the knobs came from.
    virtual juce::String currentPresetName() const = 0;
    // The stored shores, and the one way to change them: as an undo step named `stepName`
    // (stamped by the processor; an empty name joins the open step).
    virtual const ShoreArray& storedShores() const = 0;
    virtual void changeShores (const ShoreArray& newShores, const juce::String& stepName) = 0;
    // Where the ferry (0 at A, 1 at the route's last shore) and the pad's puck (x, y: 0..1)
    // were in the audio thread's last block.
    virtual float heardFerry() const = 0;
    virtual float heardPuck (int axis) const = 0;
    // Takes a host's state load that still waits, before the shores or the identity are read.
    virtual void settleHostStateLoad() = 0;
};
} // namespace zelk::tornavel
