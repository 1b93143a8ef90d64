#pragma once

#include <juce_core/juce_core.h>

namespace zelk::tornavel
{
// Undo-step names carry the time they were made, so the history can show each step's label
// and clock time: the text, U+001F, then milliseconds since 1970 as a decimal integer.
// Every transaction name of the product goes through stampUndoName.

constexpr juce::juce_wchar kUndoStampSeparator = 0x1f;

juce::String stampUndoName (const juce::String& text);

// The text before the first U+001F (the whole name when there is none); "CHANGE" when that
// text is empty.
juce::String undoStepLabel (const juce::String& transactionName);
} // namespace zelk::tornavel
