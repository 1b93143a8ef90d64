#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string_view>

namespace zelk::tornavel
{
// The one reader of numbers that come from outside: attribute texts of states, user files, the
// MIDI map, pad templates and settings files, and a parameter's text from a host. It reads as C
// reads, whatever the locale, and gives nothing for what is not a finite number: no hex, no
// "nan" or "inf", nothing past a double's range (a number too small for one reads as 0). JUCE's
// own readers (String::getDoubleValue, getIntValue, a var's casts from text) add a long exponent
// or a long run of digits up in an int, which is undefined past nine digits: none of them is
// given outside text.

// The whole text, blanks around it allowed, an optional leading '+'.
std::optional<double> readNumber (std::string_view text);
std::optional<double> readNumber (const juce::String& text);

// The number at the start of a text (an optional sign, digits with a point, an exponent), and
// how many characters it took; nothing when no digit starts it or the number is not finite.
std::optional<double> readLeadingNumber (std::string_view text, size_t& used);

// A property read from an outside tree: a number from its text, or the number a tree of our
// own stored; nothing when it is missing or not a finite number.
std::optional<double> numberOf (const juce::var& value);

// A whole number within [min, max]: the fallback when the property is missing or not a number;
// a fraction is cut toward zero (as "1.5" always read as 1), and a number out of range is held
// at the nearer end.
int intOf (const juce::var& value, int fallback, int min, int max);

// A switch: a number other than 0, "true" or "yes" is on; "false", "no" and 0 are off; the
// fallback otherwise.
bool boolOf (const juce::var& value, bool fallback);
} // namespace zelk::tornavel
