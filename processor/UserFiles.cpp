#include "processor/UserFiles.h"
#include "processor/XmlGuard.h"

#include "processor/ZelkTornavelProcessor.h"

#include <cmath>

namespace zelk::tornavel
{
juce::File soundsFolder() { return presetsFolder().getParentDirectory().getChildFile ("Sounds"); }

juce::File sequencesFolder() { return presetsFolder().getParentDirectory().getChildFile ("Sequences"); }

bool isSequenceIndex (int index)
{
    return (index >= idx::rate && index <= idx::glide) || (index >= idx::edgeLength && index < idx::followOn)
           || (index >= idx::pedalOn && index <= idx::restart);
}

namespace
{
std::optional<ValueSet> valuesOf (const juce::XmlElement& root)
{
    if (! root.hasTagName ("ZELK_TORNAVEL"))
        return std::nullopt;

    ValueSet values;
    defaultValues (values.data());
    for (const auto* child : root.getChildIterator())
    {
        if (! child->hasAttribute ("id") || ! child->hasAttribute ("value"))
            continue;
        const int index = tableIndexOf (child->getStringAttribute ("id"));
        if (index < 0)
            continue;
        // Read as a double and only then narrowed: 1e39 is finite text but no float.
        const double v = child->getStringAttribute ("value").getDoubleValue();
        const auto narrowed = (float) v;
        if (std::isfinite (v) && std::isfinite (narrowed))
            values[(size_t) index] = narrowed;
    }
    return values;
}
} // namespace

// A file cut short on its way (a full disk, a copy stopped half way) parses into a partial tree
// whose missing PARAMs would read as defaults: a parse error, or text that does not end its last
// tag, refuses the whole text instead.
std::optional<ValueSet> readValuesText (const juce::String& xmlText)
{
    if (! xmlText.trimEnd().endsWithChar ('>') || unsafeXmlText (xmlText))
        return std::nullopt;
    juce::XmlDocument document (xmlText);
    const auto xml = document.getDocumentElement();
    if (xml == nullptr || document.getLastParseError().isNotEmpty())
        return std::nullopt;
    return valuesOf (*xml);
}

std::optional<ValueSet> readValuesFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return std::nullopt;
    return readValuesText (file.loadFileAsString());
}

juce::String legalFileName (const juce::String& name)
{
    auto legal = juce::File::createLegalFileName (name.removeCharacters ("/\\\r\n\t"))
                     .replaceCharacter ((juce::juce_wchar) 0, ' ')
                     .trim();
    while (legal.startsWithChar ('.'))
        legal = legal.substring (1).trimStart();
    return legal.isEmpty() ? juce::String ("INIT") : legal;
}

juce::File proposedFile (const juce::File& folder, const juce::String& name, const char* extension)
{
    return folder.getChildFile (legalFileName (name) + "." + extension);
}

juce::File withExtension (const juce::File& file, const char* extension)
{
    return file.withFileExtension (extension);
}

bool writeUserFile (const juce::ValueTree& tree, const juce::File& file)
{
    const auto xml = tree.createXml();
    if (xml == nullptr || file == juce::File() || ! file.getParentDirectory().createDirectory().wasOk())
        return false;

    // JUCE's default text format: the declaration, attributes wrapped at 60, CRLF line ends.
    // writeTo goes through a temporary file and only then replaces the target.
    return xml->writeTo (file, juce::XmlElement::TextFormat());
}
} // namespace zelk::tornavel
