// A parameter's value from a host's text: the first two bytes pick the parameter (little
// endian, modulo the number of parameters), the rest is the text a user typed into the host.
// VST3 hosts reach getValueForText with the text as it is; CLAP hosts through the adapter's
// text_to_value, which takes UTF-8 up to its terminating zero.
#include "../FuzzRig.h"
#include "../FuzzTarget.h"

#include "formats/clap/ClapParameters.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

using namespace zelk::fuzz;

namespace
{
juce::RangedAudioParameter& parameterPicked (ZelkTornavelProcessor& p, const std::uint8_t* data)
{
    const auto& all = p.getParameters();
    const int index = (data[0] | (data[1] << 8)) % all.size();
    return *dynamic_cast<juce::RangedAudioParameter*> (all[index]);
}

// The value of a text that is nothing but a decimal number ("-1.5", "2e-7"), read in the C
// locale; none for anything else.
std::optional<double> plainDecimal (const juce::String& text)
{
    if (text.isEmpty() || ! text.containsOnly ("0123456789.+-eE"))
        return std::nullopt;
    const auto chars = text.toStdString();
    char* end = nullptr;
    const double v = std::strtod (chars.c_str(), &end);
    if (end == chars.c_str() || *end != 0 || ! std::isfinite (v))
        return std::nullopt;
    return v;
}

void expectNormalised (float value, const char* what)
{
    expect (std::isfinite (value) && value >= 0.0f && value <= 1.0f, what);
}
} // namespace

ZELK_FUZZ_TARGET (param_text)
{
    if (size < 2)
        return;
    auto& p = processor();
    static zelk::tornavel::clap::ParameterMap clapParameters (p);
    auto& parameter = parameterPicked (p, data);
    const auto* chars = reinterpret_cast<const char*> (data + 2);
    const int length = (int) juce::jmin (size - 2, (size_t) 4096);

    // The CLAP host's text, cut at its first zero.
    const std::string clapText (chars, strnlen (chars, (size_t) length));
    double hostValue = 0.0;
    const bool clapAccepted = clapParameters.textToValue (parameter.getParameterIndex(), clapText.c_str(), hostValue);
    if (! juce::CharPointer_UTF8::isValidString (clapText.c_str(), (int) clapText.size()))
        expect (! clapAccepted, "a CLAP text that is not UTF-8 is refused");
    if (clapAccepted)
    {
        expect (std::isfinite (hostValue), "a CLAP text gives a finite value");
        expectNormalised (clapParameters.toNormalised (parameter.getParameterIndex(), hostValue),
                          "a CLAP text's value is inside the parameter's range");
    }

    // The VST3 host's text: what it holds is UTF-16, so it is always whole characters.
    if (! juce::CharPointer_UTF8::isValidString (chars, length))
        return;
    const auto text = juce::String::fromUTF8 (chars, length);
    const float value = parameter.getValueForText (text);
    expectNormalised (value, "a host's text gives a value inside 0..1");

    // A pad axis has no unit: a decimal number, however written, reads as that number.
    if (parameter.getParameterIndex() >= zelk::tornavel::kNumTableParams)
        if (const auto reference = plainDecimal (text.trim()))
            expect (std::abs (value - (float) juce::jlimit (0.0, 1.0, *reference)) < 1.0e-5f, "a pad axis reads a number as that number");

    parameter.setValueNotifyingHost (value);
    expectNormalised (parameter.getValue(), "the parameter takes the text's value");

    // The value's own text reads back as that value, to the text's precision (within a hundredth
    // of the range: "+0.0 dB" shows 0.01 dB and reads back as 0), and a value read from its text
    // then shows that same text.
    const auto& range = parameter.getNormalisableRange();
    const float plain = range.convertFrom0to1 (parameter.getValue());
    parameter.setValueNotifyingHost (parameter.getValueForText (parameter.getCurrentValueAsText()));
    expect (std::abs (range.convertFrom0to1 (parameter.getValue()) - plain) <= 0.01f * (range.end - range.start),
            "a value's text reads back as that value");
    const auto shown = parameter.getCurrentValueAsText();
    parameter.setValueNotifyingHost (parameter.getValueForText (shown));
    expect (parameter.getCurrentValueAsText() == shown, "a value read from its text shows the same text");
    expectSound (p);

    parameter.setValueNotifyingHost (parameter.getDefaultValue());
}

ZELK_FUZZ_SEEDS (param_text)
{
    auto& p = processor();
    const auto& all = p.getParameters();
    for (int i = 0; i < all.size(); ++i)
    {
        auto* parameter = all[i];
        const std::uint8_t index[2] = { (std::uint8_t) (i & 0xff), (std::uint8_t) (i >> 8) };
        for (const float at : { parameter->getDefaultValue(), 0.0f, 1.0f, 0.37f })
        {
            if (at != parameter->getDefaultValue() && i % 7 != 0)
                continue;
            auto text = parameter->getText (at, 64);
            if (i % 2 == 0 && parameter->getLabel().isNotEmpty())
                text << " " << parameter->getLabel();
            juce::MemoryBlock seed (index, 2);
            seed.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
            writeSeed (folder, "param-" + juce::String (i) + "-" + juce::String (juce::roundToInt (at * 100)), seed);
        }
    }
}
