/*
 * Joins a step's text and its creation time into one string, and cuts the label back out.
 */
#include "processor/UndoNames.h"

namespace zelk::tornavel
{
juce::String stampUndoName (const juce::String& text)
{
    return text + juce::String::charToString (kUndoStampSeparator) + juce::String (juce::Time::currentTimeMillis());
}

juce::String undoStepLabel (const juce::String& transactionName)
{
    const int cut = transactionName.indexOfChar (kUndoStampSeparator);
    // A name starting with the separator gives an empty label, hence CHANGE.
    const auto label = cut < 0 ? transactionName : transactionName.substring (0, cut);
    return label.isEmpty() ? juce::String ("CHANGE") : label;
}
} // namespace zelk::tornavel
