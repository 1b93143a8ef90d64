// The RANDOM series: what the last roll needs to be re-applied, the values, identity and shores
// from before the series (ORIGINAL) and those of the last roll (BACK TO RANDOM), which of the
// two shows, and the generator the rolls draw from. Owns those and calls nothing; the processor
// rolls, swaps and ends the series and writes the values itself.
// Message thread only: the processor touches it while it holds its work lock, after a host's
// waiting state load has settled.
#pragma once

#include "processor/PresetIdentity.h"
#include "processor/ViewServices.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

namespace zelk::tornavel
{
class RandomSeries
{
public:
    using Held = PresetIdentity::Held;

    // What the last RANDOM roll needs to be re-applied: before, target, applied and draw.
    struct Roll
    {
        std::array<float, kNumTableParams> before {};
        std::array<float, kNumTableParams> target {};
        std::array<float, kNumTableParams> applied {};
        std::array<float, kNumTableParams> draw {};
    };

    // Whether ORIGINAL is offered (a snapshot from before the series is kept), and whether it
    // is what shows now.
    bool offersOriginal() const noexcept { return hasSnapshot; }
    bool showsOriginal() const noexcept { return showingOriginal; }
    // A roll starts a new series when none runs or while ORIGINAL shows.
    bool rollStartsSeries() const noexcept { return ! hasSnapshot || showingOriginal; }

    // The last roll; nothing once a swap, a reset or the end of the series forgot it.
    const std::optional<Roll>& lastRoll() const noexcept { return last; }
    void forgetLastRoll() noexcept { last.reset(); }

    // Keeps the sound from before the series: ORIGINAL is offered from now on.
    void keepOriginal (const float* values, const Held& held, const ShoreArray& shores);
    // Keeps a roll just made, with the values and identity it left; the roll shows.
    void keepRoll (const Roll& roll, const float* values, const Held& held);
    // Keeps the rolled sound as ORIGINAL leaves it, for BACK TO RANDOM.
    void keepRolledSound (const float* values, const Held& held, const ShoreArray& shores);
    // ORIGINAL or BACK TO RANDOM was applied: the other one shows now.
    void flipShown() noexcept { showingOriginal = ! showingOriginal; }

    // The sound from before the series; its identity falls back to `otherwise` when none was kept.
    const float* originalValues() const noexcept { return original.data(); }
    Held originalHeld (const Held& otherwise) const { return heldBefore.value_or (otherwise); }
    const ShoreArray& originalShores() const noexcept { return shoresBefore; }
    // The sound of the last roll (or of the moment ORIGINAL was pressed).
    const float* rolledValues() const noexcept { return rolled.data(); }
    const Held& rolledHeld() const noexcept { return heldRolled; }
    const ShoreArray& rolledShores() const noexcept { return shoresRolled; }

    // No ORIGINAL until the next roll; the last roll is forgotten.
    void end() noexcept;

    // The generator every roll draws from; tests seed it.
    juce::Random& generator() noexcept { return random; }

    // Puts the series in the state a roll and the ORIGINAL key would leave, without the values
    // behind it: for tests that start from a series under way.
    void startAt (bool originalOffered, bool originalShows, bool withLastRoll = false);

private:
    std::optional<Roll> last;

    std::array<float, kNumTableParams> original {};
    bool hasSnapshot = false;
    std::optional<Held> heldBefore;
    ShoreArray shoresBefore; // with the values: a VAIVEN roll draws new shores
    std::array<float, kNumTableParams> rolled {};
    Held heldRolled;
    ShoreArray shoresRolled; // the shores when ORIGINAL was pressed, for BACK TO RANDOM
    bool showingOriginal = false;
    juce::Random random;
};
} // namespace zelk::tornavel
