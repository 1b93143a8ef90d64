#pragma once

#include "model/ParamTable.h"

#include <vector>

namespace zelk::tornavel
{
// One row of the built-in preset list: a name, the group it is shown under and a full value
// set in plain parameter units (index = parameter index). A row's place in the list is its
// host program number and the processor's factory index, so the list never changes order.
struct FactoryPreset
{
    // Every value starts at its parameter's default; a builder then writes what the row sets.
    // The name is UTF-8; the category is 8-bit text, one character per byte.
    FactoryPreset (const char* nameUtf8, const char* categoryLatin1);

    // A row is a GLASS row exactly when its category begins with "GLASS".
    bool isGlass() const { return category.startsWith ("GLASS"); }

    juce::String name;
    juce::String category;
    float values[kNumTableParams];
};

// The 206 rows: "INIT", the 110 KNIFE rows, the 95 GLASS rows. Built on the first call (on any
// thread, once), read-only afterwards and kept until the module unloads.
const std::vector<FactoryPreset>& factoryPresets();

// One category of the list with its rows, in row order.
struct FactoryCategory
{
    juce::String name;
    std::vector<int> rows;
};

// The categories in the order they first appear in the list. Rows 1 to 4 open HYPNO, ZAP,
// DRIFT and SLOW ahead of their other rows, so a category's rows are not always adjacent: a
// menu lists each category once, its rows gathered here. Built with the list, read-only.
const std::vector<FactoryCategory>& factoryCategories();

// The heading every menu gives a category: "INIT" for INIT and GLASS INIT, else the category
// without its "GLASS " as an English plural (SPARKS, CRUSHES, HYPNOS).
juce::String factorySectionHeading (const juce::String& category);

// "INIT" followed by the KNIFE rows.
std::vector<FactoryPreset> buildFactoryPresets();

// The GLASS rows, each over the common GLASS base, clamped to the parameter ranges and with
// every lane made of its first 16 steps four times over.
std::vector<FactoryPreset> buildGlassPresets();

// A GLASS row before its own values: the defaults with the GLASS base written over them.
FactoryPreset makeGlassPreset (const char* nameUtf8, const char* categoryLatin1);
} // namespace zelk::tornavel
