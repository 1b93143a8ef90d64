#include "model/NumberText.h"

#include <charconv>
#include <cmath>
#include <locale.h>
#include <stdlib.h>
#include <string>

namespace zelk::tornavel
{
namespace
{
bool isBlank (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit (char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed (std::string_view text)
{
    while (! text.empty() && isBlank (text.front()))
        text.remove_prefix (1);
    while (! text.empty() && isBlank (text.back()))
        text.remove_suffix (1);
    return text;
}

// How long the number at the start of the text is: a sign, digits with at most one point, and
// an exponent with at least one digit. 0 when no digit starts it.
size_t numberLength (std::string_view text)
{
    size_t i = 0;
    const auto n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    bool sawDigit = false, sawPoint = false;
    for (; i < n; ++i)
    {
        if (isDigit (text[i]))
            sawDigit = true;
        else if (text[i] == '.' && ! sawPoint)
            sawPoint = true;
        else
            break;
    }
    if (! sawDigit)
        return 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E'))
    {
        auto j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < n && isDigit (text[j]))
        {
            while (j < n && isDigit (text[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

// The text is read by strtod in the C locale, whatever the host's locale, and only once the
// pattern above has found it to be the whole of a decimal number: no hex, "inf" or "nan" ever
// reaches it. A number past a double's range reads as infinite and is refused; one too small
// for a double reads as 0, as it should.
std::optional<double> decimal (std::string_view number)
{
    static const locale_t cLocale = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
    const std::string digits (number);
    double value = 0.0;
    if (cLocale != static_cast<locale_t> (nullptr))
    {
        char* end = nullptr;
        value = strtod_l (digits.c_str(), &end, cLocale);
        if (end != digits.c_str() + digits.size())
            return std::nullopt;
    }
    else
    {
        const auto* first = digits.c_str() + (digits.front() == '+' ? 1 : 0);
        const auto [end, error] = std::from_chars (first, digits.c_str() + digits.size(), value);
        if (error != std::errc() || end != digits.c_str() + digits.size())
            return std::nullopt;
    }
    if (! std::isfinite (value))
        return std::nullopt;
    return value;
}
} // namespace

std::optional<double> readNumber (std::string_view text)
{
    text = trimmed (text);
    const auto length = numberLength (text);
    if (length == 0 || length != text.size())
        return std::nullopt;
    return decimal (text);
}

std::optional<double> readNumber (const juce::String& text)
{
    return readNumber (std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

std::optional<double> readLeadingNumber (std::string_view text, size_t& used)
{
    used = 0;
    const auto length = numberLength (text);
    if (length == 0)
        return std::nullopt;
    auto value = decimal (text.substr (0, length));
    if (value.has_value())
        used = length;
    return value;
}

std::optional<double> numberOf (const juce::var& value)
{
    if (value.isString())
        return readNumber (value.toString());
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
    {
        const auto number = (double) value;
        if (std::isfinite (number))
            return number;
    }
    return std::nullopt;
}

int intOf (const juce::var& value, int fallback, int min, int max)
{
    const auto number = numberOf (value);
    if (! number.has_value())
        return fallback;
    // Held in range as a double first: a double past an int's range has no int to become.
    return (int) std::trunc (juce::jlimit ((double) min, (double) max, *number));
}

bool boolOf (const juce::var& value, bool fallback)
{
    if (value.isString())
    {
        const auto text = value.toString().trim();
        if (text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes"))
            return true;
        if (text.equalsIgnoreCase ("false") || text.equalsIgnoreCase ("no"))
            return false;
    }
    const auto number = numberOf (value);
    return number.has_value() ? *number != 0.0 : fallback;
}
} // namespace zelk::tornavel
