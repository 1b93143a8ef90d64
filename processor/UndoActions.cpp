#include "processor/UndoActions.h"

namespace zelk::tornavel
{
HeldSwap::HeldSwap (ZelkTornavelProcessor& processor, Held beforeChange, Held afterChange)
    : owner (processor), before (std::move (beforeChange)), after (std::move (afterChange))
{
}

bool HeldSwap::perform()
{
    if (! skipFirstPerform)
        owner.setHeld (after);
    skipFirstPerform = false;
    return true;
}

bool HeldSwap::undo()
{
    owner.setHeld (before);
    return true;
}

ShoresSwap::ShoresSwap (ZelkTornavelProcessor& processor, ShoreArray beforeChange, ShoreArray afterChange)
    : owner (processor), before (std::move (beforeChange)), after (std::move (afterChange))
{
}

ShoresSwap::ShoresSwap (ZelkTornavelProcessor& processor, ShoreArray beforeReset)
    : owner (processor), before (std::move (beforeReset)), resets (true)
{
}

bool ShoresSwap::perform()
{
    owner.setShores (resets ? ShoreArray {} : after);
    return true;
}

bool ShoresSwap::undo()
{
    owner.setShores (before);
    return true;
}
} // namespace zelk::tornavel
