// The one door through which a test or a benchmark changes what a pad engine's owner fixed when
// it built the engine: the clock its timer reads (so DRIVE runs on time the test moves), where
// the user's templates are kept, and whether targets are grouped by section. The engine names
// this type its friend; only test and benchmark code defines it. Message thread, before the
// engine is ticked.
#pragma once

#include "pad/PadEngine.h"

#include <functional>

namespace zelk::pad
{
struct EngineTestAccess
{
    static void setClock (Engine& engine, std::function<double()> clock) { engine.clock = std::move (clock); }
    static void setTemplatesFile (Engine& engine, juce::File file) { engine.userTemplatesFile = std::move (file); }
    static void dropSectionTitles (Engine& engine) { engine.sectionTitleFunction = nullptr; }
};
} // namespace zelk::pad
