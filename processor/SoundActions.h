// What the window's RANDOM dock and RESET panel ask of the processor: ROLL, ORIGINAL and its way
// back, RESET, whether ORIGINAL is offered, and the MIDI RANDOM that waits for the open window
// to roll it. Each operation is one whole undo step and returns what the caller reports. The
// processor implements it; the panels hold it, never the whole processor. Message thread.
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace zelk::tornavel
{
// A MIDI RANDOM the open window took: how many state restores there had been when it was
// taken, so a roll asked for before a restore never lands after it.
using RandomTicket = juce::uint32;

class SoundActions
{
public:
    virtual ~SoundActions() = default;

    // ROLL: the named groups rolled by `amount` (0..1) as one "RANDOM  " step; a roll for a MIDI
    // RANDOM carries its ticket and is dropped when a state was restored since. False when
    // nothing was rolled.
    virtual bool rollRandom (const juce::StringArray& groups, float amount, std::optional<RandomTicket> ticket) = 0;
    // The ticket of a MIDI RANDOM that waits for the open window; taking it clears it.
    virtual std::optional<RandomTicket> takeRandomRequest() = 0;

    // ORIGINAL: between what there was before the RANDOM series and the last roll, one step each
    // way; nothing without a roll snapshot. Whether it is offered, and whether it shows now.
    virtual void swapOriginal() = 0;
    virtual bool offersOriginal() const noexcept = 0;
    virtual bool showsOriginal() const noexcept = 0;

    // RESET: the ticked groups (and with SHORES the stored shores) back to their defaults as one
    // step; the names acted on, in chip order.
    virtual juce::StringArray applyReset (const juce::StringArray& tickedNames) = 0;
};
} // namespace zelk::tornavel
