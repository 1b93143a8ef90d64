#include "processor/UserFiles.h"
#include "model/NumberText.h"
#include "model/OutsideXml.h"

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
std::optional<ValueSet> valuesOf (const juce::ValueTree& root)
{
    if (! root.isValid() || ! root.hasType ("ZELK_TORNAVEL"))
        return std::nullopt;

    ValueSet values;
    defaultValues (values.data());
    for (const auto& child : root)
    {
        if (! child.hasProperty ("id") || ! child.hasProperty ("value"))
            continue;
        const int index = tableIndexOf (child.getProperty ("id").toString());
        if (index < 0)
            continue;
        // Read as a double and only then narrowed: 1e39 is finite text but no float.
        const auto v = numberOf (child.getProperty ("value"));
        if (v.has_value() && std::isfinite ((float) *v))
            values[(size_t) index] = (float) *v;
    }
    return values;
}
} // namespace

// A file cut short on its way (a full disk, a copy stopped half way) would read as a partial
// tree whose missing PARAMs read as defaults: the reader refuses the whole text instead.
std::optional<ValueSet> readValuesText (const juce::String& xmlText)
{
    return valuesOf (readXmlTree (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8()));
}

std::optional<ValueSet> readValuesFile (const juce::File& file)
{
    return valuesOf (readXmlFile (file));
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
