#pragma once

#include <juce_core/juce_core.h>

namespace zelk::tornavel
{
// Our own XML (states, user files, the MIDI map, pad templates) is at most three levels deep.
// JUCE's parser descends recursively, so text nested thousands deep would run the stack out:
// every reader of outside XML refuses such text before parsing it.
constexpr int kMaxXmlNesting = 64;

inline bool xmlNestedTooDeep (const juce::String& text)
{
    int depth = 0;
    auto p = text.getCharPointer();
    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        ++p;
        const auto next = *p;
        if (next == '/')
            --depth;
        else if (next != '?' && next != '!')
        {
            // An opening tag: it adds a level unless it closes itself.
            juce::juce_wchar previous = 0;
            while (! p.isEmpty() && *p != '>')
                previous = p.getAndAdvance();
            if (previous != '/' && ++depth > kMaxXmlNesting)
                return true;
        }
    }
    return false;
}
} // namespace zelk::tornavel
