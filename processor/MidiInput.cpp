#include "processor/MidiInput.h"

#include "processor/ZelkTornavelProcessor.h"

using namespace zelk::tornavel;

namespace
{
// Controllers at or above this value count as "up" for toggles and actions.
constexpr int kUpperHalf = 64;
// What one event takes in a MidiBuffer besides its bytes: sample position and size.
constexpr int kMidiEventHeaderBytes = (int) (sizeof (juce::int32) + sizeof (juce::uint16));
} // namespace

bool zelk::tornavel::passesMidiFilter (juce::uint8 status, int listeningChannel, bool programChangePicks) noexcept
{
    const bool channelVoice = status >= 0x80 && status < 0xF0;
    if (! channelVoice)
        return true;

    if (listeningChannel != 0 && (status & 0x0F) + 1 != listeningChannel)
        return false;

    return programChangePicks || (status & 0xF0) != 0xC0;
}

// The MIDI stage of the audio callback (audio thread): filters the block's MIDI by the
// listening channel, completes learns, moves mapped parameters and hands actions and program
// changes to the timer. Allocates nothing: scratchMidi's storage, reserved by prepareToPlay,
// stays ours and is never swapped into the host's buffer.
void ZelkTornavelProcessor::handleMidi (juce::MidiBuffer& midi)
{
    const int listeningChannel = midiSetup.channel();
    const bool programChangePicks = midiSetup.programChangePicksPresets();
    const bool filtering = listeningChannel != 0 || ! programChangePicks;

    if (filtering)
        scratchMidi.clear();

    bool droppedAny = false;

    for (const auto event : midi)
    {
        if (event.numBytes < 1)
            continue;

        const auto* bytes = event.data;

        if (filtering)
        {
            if (! passesMidiFilter (bytes[0], listeningChannel, programChangePicks))
            {
                droppedAny = true;
                continue;
            }

            // Events beyond the reserved storage are still answered; they only miss the
            // filtered copy, which nothing after this stage reads.
            if (scratchMidi.data.size() + kMidiEventHeaderBytes + event.numBytes <= kMidiScratchBytes)
                scratchMidi.addEvent (bytes, event.numBytes, event.samplePosition);
        }

        // Data bytes are 7 bits: a stray high bit must never reach a slot index.
        switch (bytes[0] & 0xF0)
        {
            case 0xB0:
                if (event.numBytes >= 3)
                    answerController ((bytes[0] & 0x0F) + 1, bytes[1] & 0x7F, bytes[2] & 0x7F);
                break;

            case 0xC0:
                if (event.numBytes >= 2)
                    midiMap->pendingProgram.put (bytes[1] & 0x7F, nextRequestStamp());
                break;

            default:
                break;
        }
    }

    // The host's buffer shrinks to the events that passed: a plain copy of the filtered
    // bytes, which its own storage (it held more) takes without growing.
    if (droppedAny)
    {
        midi.data.clearQuick();
        midi.data.addArray (scratchMidi.data.begin(), scratchMidi.data.size());
    }
}

// One controller message that passed the filter (audio thread).
void ZelkTornavelProcessor::answerController (int channel, int controller, int value)
{
    auto& map = *midiMap;
    const int slot = MidiMap::slotOf (channel, controller);

    const int previous = map.lastValues[(size_t) slot];
    map.lastValues[(size_t) slot] = (std::uint8_t) value;

    // Any controller message completes a pending learn, and does nothing else.
    if (map.completeLearn (slot))
        return;

    const int target = map.links[(size_t) slot].load() - 1;
    if (target < 0)
        return;

    const bool crossedUp = previous < kUpperHalf && value >= kUpperHalf;

    if (target >= firstMidiAction)
    {
        const int action = target - firstMidiAction;
        if (crossedUp && action < kNumMidiActions)
            map.pendingAction.put (action, nextRequestStamp());
        return;
    }

    if (target >= (int) map.params.size())
        return;

    auto* parameter = map.params[(size_t) target];
    if (parameter == nullptr)
        return;

    // Switches (ENGINE's two choices too) flip on the way up; everything else follows.
    if (parameter->isBoolean() || parameter->getNumSteps() == 2)
    {
        if (crossedUp)
            parameter->setValueNotifyingHost (parameter->getValue() >= 0.5f ? 0.0f : 1.0f);
    }
    else
    {
        parameter->setValueNotifyingHost ((float) value / 127.0f);
    }
}
