#include "processor/HeardState.h"

namespace zelk::tornavel
{
HeardState::HeardState() noexcept
{
    // Nothing heard yet: the owner publishes its first values before any window reads them.
    for (auto& v : values)
        v.store (0.0f);
    for (auto& v : lfoOutputs)
        v.store (0.0f);
    for (auto& v : shownPuck)
        v.store (0.0f);
}
} // namespace zelk::tornavel
