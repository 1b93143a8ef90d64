// What the window's preset row and module menus ask of the processor: factory, user-preset and
// half loads under the preset rules, the preset and half savers with what their choosers
// propose, the identity those change, and a whole value set applied as one named undo step.
// Each operation carries out the whole action (its undo step, the identity, the RANDOM series)
// and returns what the caller reports; the caller only reports it. The processor implements it;
// the menus hold it, never the whole processor. Message thread.
#pragma once

#include "processor/PresetIdentity.h"

#include <juce_core/juce_core.h>

namespace zelk::tornavel
{
class PresetActions
{
public:
    virtual ~PresetActions() = default;

    // The preset identity now: the preset's name, its factory row and the halves' names.
    virtual PresetIdentity::Held currentHeld() const = 0;
    // The factory row the plug-in is on, or the one it was last asked for while that load waits.
    virtual int getCurrentProgram() = 0;

    // A factory row as one "PRESET  " step; rows outside the list are ignored.
    virtual void loadFactoryPreset (int row) = 0;
    // A user preset file as one step; false, changing nothing, when the file gives no values.
    virtual bool loadUserPreset (const juce::File& file) = 0;
    // The SOUND or SEQUENCE half of a value set (kNumTableParams plain values) as one step
    // named by `name`.
    virtual void loadSound (const float* values, const juce::String& name) = 0;
    virtual void loadSequence (const float* values, const juce::String& name) = 0;

    // The savers: the file written (its extension forced), or an empty File when nothing was.
    virtual juce::File savePreset (const juce::File& file) = 0;
    virtual juce::File saveHalf (const juce::File& file, bool sequence) = 0;
    // What the save choosers propose: the name made a legal file name, in its folder.
    virtual juce::File proposedPresetFile() const = 0;
    virtual juce::File proposedHalfFile (bool sequence) const = 0;

    // The kNumTableParams current plain values, and a changed set of them written as one undo
    // step under an already stamped name (only the values that differ are written).
    virtual void currentValues (float* values) const = 0;
    virtual void applyValues (const float* values, const juce::String& stampedStepName) = 0;
};
} // namespace zelk::tornavel
