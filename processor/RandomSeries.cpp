/*
 * Keeps two snapshots, the sound before the series and the rolled one, for the caller to swap
 * between.
 */
#include "processor/RandomSeries.h"

#include <algorithm>

namespace zelk::tornavel
{
void RandomSeries::keepOriginal (const float* values, const Held& held, const ShoreArray& shores)
{
    std::copy (values, values + kNumTableParams, original.begin());
    heldBefore = held;
    shoresBefore = shores;
    hasSnapshot = true;
}

// Takes no shores: rolledShores() stays as it was until keepRolledSound runs.
void RandomSeries::keepRoll (const Roll& roll, const float* values, const Held& held)
{
    last = roll;
    std::copy (values, values + kNumTableParams, rolled.begin());
    heldRolled = held;
    showingOriginal = false;
}

void RandomSeries::keepRolledSound (const float* values, const Held& held, const ShoreArray& shores)
{
    std::copy (values, values + kNumTableParams, rolled.begin());
    heldRolled = held;
    shoresRolled = shores;
}

// The stored values, identities and shores stay in place; hasSnapshot alone says whether ORIGINAL
// counts.
void RandomSeries::end() noexcept
{
    hasSnapshot = false;
    showingOriginal = false;
    last.reset();
}

void RandomSeries::startAt (bool originalOffered, bool originalShows, bool withLastRoll)
{
    hasSnapshot = originalOffered;
    showingOriginal = originalShows;
    // Emplaces an all-zero roll; when false, an earlier roll is left standing.
    if (withLastRoll)
        last.emplace();
}
} // namespace zelk::tornavel
