#include "params/ParamIndices.h"

// The model's own checks, compiled where no JUCE header can be found.

namespace zelk::tornavel
{
namespace
{
constexpr bool sectionsCoverTheTableOnceInOrder()
{
    int next = 0;
    for (const auto& s : kTableSections)
    {
        if (s.first != next || s.last < s.first)
            return false;
        next = s.last + 1;
    }
    return next == kNumTableParams;
}

constexpr bool lfoTargetsAreRows()
{
    for (const auto& target : kLfoTargets)
        if (target.drives < 0 || target.drives >= kNumTableParams)
            return false;
    return true;
}
} // namespace

static_assert (sectionsCoverTheTableOnceInOrder(), "every row lies in exactly one section, sections in table order");
static_assert (lfoTargetsAreRows(), "an LFO drives a row of the table");
} // namespace zelk::tornavel
