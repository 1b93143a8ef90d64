#include "processor/ZelkTornavelProcessor.h"

// The services the hosted views use: thin reads of what the processor publishes, and the
// user's steps; and the MIDI operations of the editor's keys and menus. Message thread.

juce::RangedAudioParameter& ZelkTornavelProcessor::parameter (int index) const { return *params[index]; }

float ZelkTornavelProcessor::rawValue (int index) const { return rawValues[index]->load(); }

float ZelkTornavelProcessor::heardValue (int index) const { return heardState.value (index); }

juce::uint32 ZelkTornavelProcessor::lastBlockStamp() const { return heardState.stamp(); }

void ZelkTornavelProcessor::beginUserStep (const juce::String& stampedName, bool forNow)
{
    userSteps.beginStep (stampedName, forNow);
}

zelk::tornavel::MidiMap& ZelkTornavelProcessor::midiLinks() const { return *midiMap; }

juce::String ZelkTornavelProcessor::currentPresetName() const { return identity.presetName(); }

const ZelkTornavelProcessor::ShoreArray& ZelkTornavelProcessor::storedShores() const { return vaivenStage.shores(); }

float ZelkTornavelProcessor::heardFerry() const { return heardState.ferry(); }

float ZelkTornavelProcessor::heardPuck (int axis) const { return heardState.puck (axis); }

void zelk::tornavel::WindowFeed::showValuesAtRest (EngineDisplay& display, const float* values) noexcept
{
    SoundEngine::showValuesAtRest (display, values);
}

//==============================================================================
// MIDI learn and settings, for the editor's keys and the MIDI key's menu.

bool ZelkTornavelProcessor::cancelMidiLearn() { return midiMap != nullptr && midiMap->cancelLearn(); }
