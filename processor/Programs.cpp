#include "processor/Programs.h"

#include "factory/FactoryPresets.h"
#include "processor/ZelkTornavelProcessor.h"

using namespace zelk::tornavel;

namespace
{
constexpr int kTideIndex = idx::vaivenFirst + 3; // 311, the VAIVEN tide switch

int numFactoryRows() { return (int) factoryPresets().size(); }

juce::String midiStatus (const juce::String& text) { return "MIDI  |  " + text; }
} // namespace

juce::String zelk::tornavel::parameterDisplayName (int target)
{
    if (target >= 0 && target < kNumTableParams)
        return paramSpecs()[(size_t) target].name;

    switch (target)
    {
        case idx::padX: return "WXYZ X";
        case idx::padY: return "WXYZ Y";
        case idx::padZ: return "WXYZ Z";
        case idx::padW: return "WXYZ W";
        case firstMidiAction + (int) MidiAction::random: return "RANDOM";
        case firstMidiAction + (int) MidiAction::nextPreset: return "NEXT PRESET";
        case firstMidiAction + (int) MidiAction::previousPreset: return "PREVIOUS PRESET";
        case firstMidiAction + (int) MidiAction::freno: return "FRENO";
        case firstMidiAction + (int) MidiAction::tide: return "TIDE";
        default: return {};
    }
}

//==============================================================================
// The host's programs are the factory rows.

int ZelkTornavelProcessor::getNumPrograms() { return numFactoryRows(); }

int ZelkTornavelProcessor::getCurrentProgram() { return factoryIndex.load(); }

const juce::String ZelkTornavelProcessor::getProgramName (int index)
{
    if (index < 0 || index >= numFactoryRows())
        return {};
    return factoryPresets()[(size_t) index].name;
}

// A host that re-sends the current program changes nothing. Off the message thread (on Linux,
// every host before it attaches its run loop to an open editor) loadFactoryPreset hands the
// row over to the message thread itself.
void ZelkTornavelProcessor::setCurrentProgram (int index)
{
    if (index != factoryIndex.load())
        loadFactoryRow (index, true);
}

//==============================================================================
// The processor's timer: finishes on the message thread what the audio thread recorded.

void ZelkTornavelProcessor::timerCallback()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    auto& map = *midiMap;

    // Every hand-over is taken once, before anything is loaded or reported.
    const int learnedKey = map.learnedKey.exchange (0);
    const int action = map.pendingAction.exchange (-1);
    const int program = map.pendingProgram.exchange (-1);

    if (learnedKey >= 1 && learnedKey <= MidiMap::kNumSlots)
    {
        const int slot = learnedKey - 1;
        const int target = map.links[(size_t) slot].load() - 1;
        map.save();

        // A link the menus cleared again before this tick was not learned after all.
        if (target >= 0)
            reportStatus (midiStatus (parameterDisplayName (target) + "  <  CC " + juce::String (slot % 128)
                                      + ", CHANNEL " + juce::String (slot / 128 + 1)));
    }

    if (program >= 0 && program < numFactoryRows())
    {
        loadFactoryPreset (program);
        reportStatus (midiStatus ("PROGRAM " + juce::String (program) + "  |  " + presetName));
    }

    performMidiAction (action);

    // A row that moved where the host could not be told at once (a load on another thread,
    // an undo the host's thread ran) is told now.
    if (programToTell.exchange (false))
        updateHostDisplay (ChangeDetails {}.withProgramChanged (true));
}

void ZelkTornavelProcessor::performMidiAction (int action)
{
    switch (action)
    {
        case (int) MidiAction::random:
            // The editor's timer rolls with its dock's settings; without an editor it waits.
            randomRequested = true;
            break;

        case (int) MidiAction::nextPreset:
        case (int) MidiAction::previousPreset:
        {
            const int rows = numFactoryRows();
            if (rows <= 0)
                break;

            const int current = juce::jlimit (0, rows - 1, factoryIndex.load());
            const int step = action == (int) MidiAction::nextPreset ? 1 : rows - 1;
            loadFactoryPreset ((current + step) % rows);
            reportStatus (midiStatus (presetName));
            break;
        }

        case (int) MidiAction::freno:
            toggleFreno();
            reportStatus (rawValues[idx::freno]->load() > 0.5f ? midiStatus ("FRENO  |  EVERYTHING HOLDS STILL")
                                                               : midiStatus ("FRENO LET GO  |  THE STEPS MOVE AGAIN"));
            break;

        case (int) MidiAction::tide:
            toggleTide();
            reportStatus (rawValues[kTideIndex]->load() > 0.5f ? midiStatus ("TIDE ON") : midiStatus ("TIDE OFF"));
            break;

        default:
            break; // -1 (nothing pending) or a number no action has
    }
}

// The tide switch flipped by MIDI. Like a mapped controller, it leaves the undo history alone.
void ZelkTornavelProcessor::toggleTide()
{
    const bool turnOn = rawValues[kTideIndex]->load() <= 0.5f;
    auto* tide = params[kTideIndex];

    const UserSteps::OwnWrites own (userSteps);
    tide->beginChangeGesture();
    tide->setValueNotifyingHost (turnOn ? 1.0f : 0.0f);
    tide->endChangeGesture();
}

void ZelkTornavelProcessor::reportStatus (const juce::String& text)
{
    if (onStatus)
        onStatus (text);
}
