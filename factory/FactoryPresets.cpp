#include "factory/FactoryPresets.h"

#include <algorithm>

namespace zelk::tornavel
{
namespace
{
// 8-bit text, one character per byte (code points 0 to 255).
juce::String fromLatin1 (const char* text)
{
    juce::String s;
    if (text != nullptr)
        for (auto* p = reinterpret_cast<const unsigned char*> (text); *p != 0; ++p)
            s += juce::String::charToString ((juce::juce_wchar) *p);
    return s;
}
} // namespace

FactoryPreset::FactoryPreset (const char* nameUtf8, const char* categoryLatin1)
    : name (juce::String::fromUTF8 (nameUtf8 != nullptr ? nameUtf8 : "")),
      category (fromLatin1 (categoryLatin1))
{
    defaultValues (values);
}

const std::vector<FactoryPreset>& factoryPresets()
{
    // Built once under the thread-safe start of a function-local static; a second caller
    // waits for the first, and a failed build is retried by the next call.
    static const std::vector<FactoryPreset> list = [] {
        auto rows = buildFactoryPresets();
        auto glass = buildGlassPresets();
        rows.reserve (rows.size() + glass.size());
        for (auto& row : glass)
            rows.push_back (std::move (row));
        return rows;
    }();
    return list;
}

const std::vector<FactoryCategory>& factoryCategories()
{
    static const std::vector<FactoryCategory> categories = [] {
        std::vector<FactoryCategory> gathered;
        const auto& rows = factoryPresets();
        for (int row = 0; row < (int) rows.size(); ++row)
        {
            const auto& name = rows[(size_t) row].category;
            auto category = std::find_if (gathered.begin(), gathered.end(), [&name] (const auto& c) { return c.name == name; });
            if (category == gathered.end())
                category = gathered.insert (gathered.end(), FactoryCategory { name, {} });
            category->rows.push_back (row);
        }
        return gathered;
    }();
    return categories;
}

juce::String factorySectionHeading (const juce::String& category)
{
    if (category == "INIT" || category == "GLASS INIT")
        return "INIT";
    // A heading reads as an English plural: SPARKS stays SPARKS, CRUSH becomes CRUSHES,
    // everything else takes an S (HYPNOS, VOICES).
    const auto name = category.startsWith ("GLASS ") ? category.substring (6) : category;
    if (name.endsWith ("S"))
        return name;
    if (name.endsWith ("SH") || name.endsWith ("CH") || name.endsWith ("X") || name.endsWith ("Z"))
        return name + "ES";
    return name + "S";
}
} // namespace zelk::tornavel
