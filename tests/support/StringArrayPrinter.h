#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

// GoogleTest shows a juce::StringArray in a failure as its strings, not as bytes.
namespace juce
{
inline void PrintTo (const StringArray& strings, std::ostream* out)
{
    *out << "{ \"" << strings.joinIntoString ("\", \"") << "\" }";
}
} // namespace juce
