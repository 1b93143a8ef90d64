#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <unordered_set>

namespace zelk::tornavel
{
// Our own XML (states, user files, the MIDI map, pad templates) is at most three levels deep
// and holds a processing instruction ("<?xml ...?>") only before its root.
constexpr int kMaxXmlNesting = 64;

// Text that JUCE's XML parser must not be given, refused by every reader of outside XML before
// it parses: text nested deeper than any of ours (the parser descends recursively and would run
// the stack out), and a processing instruction after the first element has begun (the parser
// never returns from "<a>x<?y?>z"). A '<' inside a tag is no XML either.
inline bool unsafeXmlText (const juce::String& text)
{
    int depth = 0;
    bool elementBegun = false;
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
        else if (next == '?')
        {
            if (elementBegun)
                return true;
        }
        else if (next != '!')
        {
            // An opening tag: it adds a level unless it closes itself.
            elementBegun = true;
            juce::juce_wchar previous = 0;
            while (! p.isEmpty() && *p != '>')
            {
                if (*p == '<')
                    return true;
                previous = p.getAndAdvance();
            }
            if (previous != '/' && ++depth > kMaxXmlNesting)
                return true;
        }
    }
    return false;
}

// A tree read from XML in which an element repeats an attribute (which makes it no XML). JUCE
// keeps both: the tree reads the first and writes the last, so a parameter's entry would be
// saved under another parameter's id. Called on trees of text that passed unsafeXmlText.
inline bool repeatsAProperty (const juce::ValueTree& tree)
{
    std::unordered_set<const void*> names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (! names.insert (tree.getPropertyName (i).getCharPointer().getAddress()).second)
            return true;
    for (const auto& child : tree)
        if (repeatsAProperty (child))
            return true;
    return false;
}
} // namespace zelk::tornavel
