#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace zelk::pad
{
class Engine;

// A named set of pad targets for one mode: the AXES targets of X, Y, Z, W, or the CORNERS
// targets of the four corners with the direction each corner pulls its target.
struct PadTemplate
{
    juce::String name;
    bool corners = false;
    juce::String t[4];                          // AXES target ids, empty for none
    juce::String c[4];                          // CORNERS target ids
    bool d[4] { false, false, false, false };   // true: the corner pulls its target down
};

using PadTemplateList = std::vector<PadTemplate>;

// The twelve built-in templates, in their fixed order; the first is a new state's default.
PadTemplateList builtInTemplates();

// The user template file: root "PADTEMPLATES", one "TEMPLATE" element per template with
// "name", "corners", then "t" i, "c" i, "d" i for each slot.
std::unique_ptr<juce::XmlElement> templatesToXml (const PadTemplateList& list);
// Every child of the root is read as a template, whatever its tag or the root's.
PadTemplateList templatesFromXml (const juce::XmlElement& root);

// Reads a template file; a missing, unreadable or malformed file gives an empty list.
PadTemplateList readTemplatesFile (const juce::File& file);
// Writes through a temporary file beside the target, so a failed write leaves the old file
// whole. Returns false when the folder or the file could not be written.
bool writeTemplatesFile (const juce::File& file, const PadTemplateList& list);

// The user's templates in the engine's templates file.
PadTemplateList loadUserTemplates (Engine& engine);
bool saveUserTemplates (Engine& engine, const PadTemplateList& list);
} // namespace zelk::pad
