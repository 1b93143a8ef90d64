/*
 * Turns text records into the numeric value sets of factory presets. For each record, buildRows
 * takes a starting row from base, and applyRecord then overwrites it in place: decodeSettings
 * parses the settings text into index and value pairs, applySettings stores them, and the
 * notation's function pointers write the lanes. Later writes win, so base, settings and lanes must
 * run in that order.
 */
#include "factory/PresetRecords.h"

#include "model/ParamTable.h"

namespace zelk::tornavel
{
namespace
{
bool parseNumber (const juce::String& text, float& value)
{
    // Letters are refused before parsing, so an exponent form such as 1e3 fails here although
    // getFloatValue would accept it.
    const auto t = text.trim();
    if (t.isEmpty() || ! t.containsOnly ("0123456789.-+"))
        return false;
    value = t.getFloatValue();
    return std::isfinite (value);
}
} // namespace

bool decodeSettings (const char* text, std::vector<Setting>& settings)
{
    settings.clear();
    if (text == nullptr)
        return true;

    // The split ignores brackets, so a bracketed label can't itself contain a comma.
    auto items = juce::StringArray::fromTokens (juce::String::fromUTF8 (text), ",", "");
    items.trim();
    items.removeEmptyStrings();

    for (const auto& item : items)
    {
        const auto key = item.upToFirstOccurrenceOf (" ", false, false);
        // An item without a space leaves this empty, so a lone id fails at parseNumber.
        auto rest = item.fromFirstOccurrenceOf (" ", false, false).trim();

        if (key == "lengths")
        {
            auto parts = juce::StringArray::fromTokens (rest, "/", "");
            if (parts.size() != 4)
                return false;
            for (int lane = 0; lane < 4; ++lane)
            {
                Setting s;
                // The four lengths have consecutive indexes: "16/12/8/4" puts 8 at edgeLength + 2.
                s.index = idx::edgeLength + lane;
                if (! parseNumber (parts[lane], s.value))
                    return false;
                settings.push_back (s);
            }
            continue;
        }

        Setting s;
        s.index = tableIndexOf (key);
        if (s.index < 0)
            return false;

        if (rest.containsChar ('('))
        {
            if (! rest.endsWithChar (')'))
                return false;
            // "rate 4 (1/16)" gives the label "1/16" and leaves "4 " in rest, whose trailing space
            // parseNumber trims.
            s.label = rest.fromFirstOccurrenceOf ("(", false, false).dropLastCharacters (1);
            rest = rest.upToFirstOccurrenceOf ("(", false, false);
        }

        if (! parseNumber (rest, s.value))
            return false;
        settings.push_back (s);
    }
    return true;
}

void applySettings (const std::vector<Setting>& settings, float* values)
{
    for (const auto& s : settings)
        if (s.index >= 0 && s.index < kNumTableParams)
            values[s.index] = s.value;
}

void applyRecord (const PresetRecord& record, const LaneNotation& notation, float* values)
{
    std::vector<Setting> settings;
    [[maybe_unused]] const bool readable = decodeSettings (record.settings, settings);
    // Without assertions, the items read before a bad one are still applied.
    jassert (readable);
    applySettings (settings, values);

    notation.levelSteps (values, idx::edgeStep0, record.edge);
    notation.levelSteps (values, idx::biteStep0, record.bite);
    notation.shapeSteps (values, record.shape);
    notation.strikeSteps (values, record.strikes);
}

std::vector<FactoryPreset> buildRows (const std::vector<PresetRecord>& records, const LaneNotation& notation,
                                      FactoryPreset (*base) (const char* nameUtf8, const char* categoryLatin1))
{
    std::vector<FactoryPreset> rows;
    rows.reserve (records.size());
    for (const auto& record : records)
    {
        rows.push_back (base (record.name, record.category));
        applyRecord (record, notation, rows.back().values);
    }
    return rows;
}
} // namespace zelk::tornavel
