#include "processor/Programs.h"

#include "factory/FactoryPresets.h"
#include "processor/ZelkTornavelProcessor.h"

#include <algorithm>
#include <optional>
#include <utility>

using namespace zelk::tornavel;

namespace
{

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

// While a program request waits for the message thread, the host already reads the row it
// asked for; a host that then asks for the row the plug-in is on gets it after the other.
int ZelkTornavelProcessor::getCurrentProgram()
{
    const auto fromHost = requestQueue.peekHostRow();
    const auto fromMidi = midiMap->pendingProgram.peek();
    const int rows = numFactoryRows();

    std::optional<RequestSlot::Request> last;
    for (const auto& request : { fromHost, fromMidi })
        if (! request.isEmpty() && request.value < rows && (! last.has_value() || madeBefore (last->stamp, request.stamp)))
            last = request;

    return last.has_value() ? last->value : identity.factoryRow();
}

const juce::String ZelkTornavelProcessor::getProgramName (int index)
{
    if (index < 0 || index >= numFactoryRows())
        return {};
    return factoryPresets()[(size_t) index].name;
}

// A host that re-sends the current program changes nothing. Off the message thread (on Linux,
// every host before it attaches its run loop to an open editor) the row waits for the message
// thread, after any request made before it.
void ZelkTornavelProcessor::setCurrentProgram (int index)
{
    if (index != getCurrentProgram())
        requestFactoryRow (index, true);
}

//==============================================================================
// The processor's timer: finishes on the message thread what the audio thread recorded.

void ZelkTornavelProcessor::timerCallback()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    // A pad moved by a mapped controller or a host's thread wakes the resting pad engine here.
    if (padEngine != nullptr)
        padEngine->takeWakeUp();

    const ScopedWork work (*this);
    auto& map = *midiMap;

    // Every hand-over is taken once, before anything is loaded or reported. While a host's
    // request settles, the requests wait with it, in their order.
    const int learnedKey = map.learnedKey.exchange (0);
    const auto requests = requestQueue.hostRowSettling() > 0 ? std::vector<TakenRequest> {} : takePendingRequests();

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

    applyRequests (requests);

    // A row that moved where the host could not be told at once (a load on another thread,
    // an undo the host's thread ran) is told now.
    if (requestQueue.takeProgramToTell())
        updateHostDisplay (ChangeDetails {}.withProgramChanged (true));
}

//==============================================================================
// Program requests and MIDI actions wait in stamped slots until the message thread applies
// them, in the order they were made.

std::vector<ZelkTornavelProcessor::TakenRequest> ZelkTornavelProcessor::takePendingRequests()
{
    std::vector<TakenRequest> taken;
    const TakenRequest all[] = { { TakenRequest::Kind::hostProgram, requestQueue.takeHostRow() },
                                 { TakenRequest::Kind::midiProgram, midiMap->pendingProgram.take() },
                                 { TakenRequest::Kind::midiAction, midiMap->pendingAction.take() } };
    for (const auto& t : all)
        if (! t.request.isEmpty())
            taken.push_back (t);

    std::stable_sort (taken.begin(), taken.end(), [] (const TakenRequest& a, const TakenRequest& b) {
        return madeBefore (a.request.stamp, b.request.stamp);
    });
    return taken;
}

void ZelkTornavelProcessor::applyRequests (const std::vector<TakenRequest>& requests)
{
    for (const auto& t : requests)
    {
        const int value = t.request.value;
        switch (t.kind)
        {
            case TakenRequest::Kind::hostProgram:
                applyFactoryRow (value, false);
                break;

            case TakenRequest::Kind::midiProgram:
                // A program beyond the list is dropped without a word.
                if (value < numFactoryRows())
                {
                    applyFactoryRow (value, false);
                    reportStatus (midiStatus ("PROGRAM " + juce::String (value) + "  |  " + identity.presetName()));
                }
                break;

            case TakenRequest::Kind::midiAction:
                performMidiAction (value);
                break;
        }
    }
}

void ZelkTornavelProcessor::runPendingRequests()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    const ScopedWork work (*this);
    applyRequests (takePendingRequests());
}

void ZelkTornavelProcessor::dropPendingRequests()
{
    midiMap->pendingProgram.clear();
    midiMap->pendingAction.clear();
    requestQueue.dropForRestore();
}

void ZelkTornavelProcessor::performMidiAction (int action)
{
    switch (action)
    {
        case (int) MidiAction::random:
            // The editor's timer rolls with its dock's settings; without an editor it waits.
            requestQueue.askForRandom();
            break;

        case (int) MidiAction::nextPreset:
        case (int) MidiAction::previousPreset:
        {
            const int rows = numFactoryRows();
            if (rows <= 0)
                break;

            const int current = juce::jlimit (0, rows - 1, identity.factoryRow());
            const int step = action == (int) MidiAction::nextPreset ? 1 : rows - 1;
            applyFactoryRow ((current + step) % rows, false);
            reportStatus (midiStatus (identity.presetName()));
            break;
        }

        case (int) MidiAction::freno:
            toggleFreno();
            reportStatus (rawValues[idx::freno]->load() > 0.5f ? midiStatus ("FRENO  |  EVERYTHING HOLDS STILL")
                                                               : midiStatus ("FRENO LET GO  |  THE STEPS MOVE AGAIN"));
            break;

        case (int) MidiAction::tide:
            toggleTide();
            reportStatus (rawValues[idx::tideOn]->load() > 0.5f ? midiStatus ("TIDE ON") : midiStatus ("TIDE OFF"));
            break;

        default:
            break; // -1 (nothing pending) or a number no action has
    }
}

// The tide switch flipped by MIDI. Like a mapped controller, it leaves the undo history alone.
void ZelkTornavelProcessor::toggleTide()
{
    const bool turnOn = rawValues[idx::tideOn]->load() <= 0.5f;
    auto* tide = params[idx::tideOn];

    const UserSteps::OwnWrites own (userSteps);
    tide->beginChangeGesture();
    tide->setValueNotifyingHost (turnOn ? 1.0f : 0.0f);
    tide->endChangeGesture();
}

void ZelkTornavelProcessor::reportStatus (const juce::String& text) { statuses.report (text); }

juce::StringArray ZelkTornavelProcessor::takeStatuses() { return statuses.take(); }
