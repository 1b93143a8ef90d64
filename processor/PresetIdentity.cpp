/*
 * Copies a Held into the four members, reporting whether the row's atomic exchange found another
 * value.
 */
#include "processor/PresetIdentity.h"

namespace zelk::tornavel
{
bool PresetIdentity::set (const Held& held)
{
    name = held.presetName;
    const bool rowMoved = setFactoryRow (held.factoryIndex);
    sound = held.soundName;
    sequence = held.sequenceName;
    return rowMoved;
}
} // namespace zelk::tornavel
