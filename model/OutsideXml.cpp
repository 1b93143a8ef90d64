#include "model/OutsideXml.h"

#include <expat.h>

#include <cstring>
#include <limits>
#include <vector>

namespace zelk::tornavel
{
namespace
{
// Builds the tree as expat reports the elements: one open element a level, on a stack of our
// own, so the input's depth never becomes the call stack's.
class TreeBuilder
{
public:
    TreeBuilder() : parser (XML_ParserCreate (nullptr))
    {
        if (parser == nullptr)
            return;
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, opened, closed);
        XML_SetStartDoctypeDeclHandler (parser, doctypeBegins);
        XML_SetEntityDeclHandler (parser, entityDeclared);
        XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    ~TreeBuilder()
    {
        if (parser != nullptr)
            XML_ParserFree (parser);
    }

    TreeBuilder (const TreeBuilder&) = delete;
    TreeBuilder& operator= (const TreeBuilder&) = delete;

    juce::ValueTree read (const char* text, size_t size)
    {
        if (parser == nullptr || text == nullptr || size == 0)
            return {};

        // expat takes an int's worth of bytes a call: a longer text goes in pieces, the last
        // one marked final, so a text cut off anywhere is an error and nothing past `size` is read.
        constexpr size_t kPiece = (size_t) std::numeric_limits<int>::max() / 2;
        size_t done = 0;
        do
        {
            const auto piece = std::min (kPiece, size - done);
            const bool last = done + piece == size;
            if (XML_Parse (parser, text + done, (int) piece, last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK || refused)
                return {};
            done += piece;
        } while (done < size);

        if (! open.empty() || ! root.isValid())
            return {};
        return root;
    }

private:
    void refuse()
    {
        refused = true;
        XML_StopParser (parser, XML_FALSE);
    }

    static void XMLCALL opened (void* user, const XML_Char* name, const XML_Char** attributes)
    {
        auto& self = *static_cast<TreeBuilder*> (user);
        if (self.refused)
            return;
        if ((int) self.open.size() >= kMaxXmlDepth)
            return self.refuse();

        int count = 0;
        while (attributes[2 * count] != nullptr)
            if (++count > kMaxXmlAttributes)
                return self.refuse();

        juce::ValueTree element { nameOf (name, self.lastElementName) };
        if ((int) self.lastAttributeNames.size() < count)
            self.lastAttributeNames.resize ((size_t) count);
        for (int i = 0; i < count; ++i)
            element.setProperty (nameOf (attributes[2 * i], self.lastAttributeNames[(size_t) i]),
                                 juce::String::fromUTF8 (attributes[2 * i + 1]), nullptr);

        if (self.open.empty())
            self.root = element;
        else
            self.open.back().appendChild (element, nullptr);
        self.open.push_back (element);
    }

    // The name as an identifier, the same one JUCE's pool of names gives. A state is a long run
    // of elements alike (hundreds of PARAMs, each with an id and a value), so a name is mostly the
    // one at the same place in the element before: compared with that first, it needs no look-up
    // in the pool (a lock and a search). expat gives names as UTF-8 and never empty, which is
    // what the pool takes as it stands.
    static const juce::Identifier& nameOf (const XML_Char* text, juce::Identifier& last)
    {
        if (last.isNull() || std::strcmp (last.getCharPointer().getAddress(), text) != 0)
            last = juce::Identifier (text);
        return last;
    }

    static void XMLCALL closed (void* user, const XML_Char*)
    {
        auto& self = *static_cast<TreeBuilder*> (user);
        if (! self.refused && ! self.open.empty())
            self.open.pop_back();
    }

    // A document type declaration may declare entities, whose expansion is the classic way to
    // turn a small text into a huge tree: none of ours has one, so the text is refused.
    static void XMLCALL doctypeBegins (void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<TreeBuilder*> (user)->refuse();
    }

    static void XMLCALL entityDeclared (void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                        const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<TreeBuilder*> (user)->refuse();
    }

    XML_Parser parser;
    juce::ValueTree root;
    std::vector<juce::ValueTree> open;
    juce::Identifier lastElementName;
    std::vector<juce::Identifier> lastAttributeNames;
    bool refused = false;
};
} // namespace

juce::ValueTree readXmlTree (const char* text, size_t size)
{
    TreeBuilder builder;
    return builder.read (text, size);
}

juce::ValueTree readXmlTree (const juce::MemoryBlock& text)
{
    return readXmlTree (static_cast<const char*> (text.getData()), text.getSize());
}

juce::ValueTree readXmlFile (const juce::File& file)
{
    juce::MemoryBlock text;
    if (! file.existsAsFile() || ! file.loadFileAsData (text))
        return {};
    return readXmlTree (text);
}

juce::ValueTree readXmlStateBlock (const void* data, size_t size)
{
    constexpr size_t kHeader = 8;
    if (data == nullptr || size <= kHeader || std::memcmp (data, "VC2!", 4) != 0)
        return {};
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length == 0 || length > size - kHeader)
        return {};
    return readXmlTree (static_cast<const char*> (data) + kHeader, length);
}

bool readySettingsFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return true;
    juce::MemoryBlock text;
    if (! file.loadFileAsData (text))
        return false;

    auto tree = readXmlTree (text);

    // JUCE's properties file parses every value with a '<' in it as XML when it saves: such a
    // value is stored as its element, which JUCE then writes and reads back as its own text.
    for (auto value : tree)
    {
        const auto val = value.getProperty ("val").toString();
        if (! val.containsChar ('<'))
            continue;
        const auto element = readXmlTree (val.toRawUTF8(), val.getNumBytesAsUTF8());
        if (! element.isValid())
        {
            tree = {};
            break;
        }
        value.removeProperty ("val", nullptr);
        value.appendChild (element, nullptr);
    }

    if (! tree.isValid())
    {
        const auto aside = file.getSiblingFile (file.getFileName() + ".unreadable");
        return aside.deleteFile() && file.moveFileTo (aside);
    }

    const auto xml = tree.createXml();
    if (xml == nullptr)
        return false;
    juce::MemoryOutputStream canonical;
    xml->writeTo (canonical, {});
    if (canonical.getDataSize() == text.getSize() && std::memcmp (canonical.getData(), text.getData(), text.getSize()) == 0)
        return true;
    return xml->writeTo (file, {});
}
} // namespace zelk::tornavel
