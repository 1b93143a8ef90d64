/*
 * Builds pad templates and moves lists of them between memory, XML and a file on disk. The
 * built-in list is made in code on every call, while the user's list is read from and written to
 * the file whose path the Engine holds. Reading goes file, checked tree, XML element, list;
 * writing turns the list into XML and then into the file. Nothing is cached here, so each load
 * reads the disk again and each save replaces the whole file with the list it is given.
 */
#include "pad/PadTemplates.h"

#include "model/OutsideXml.h"
#include "pad/PadEngine.h"

namespace zelk::pad
{
namespace
{
// Pairs a target id with its pull, so each table row below reads corner by corner.
struct CornerSlot
{
    const char* id;
    bool down;
};

// Leaves corners false and the c and d slots at their defaults; the order x, y, z, w fixes slots 0
// to 3.
PadTemplate axesTemplate (const char* name, const char* x, const char* y, const char* z, const char* w)
{
    PadTemplate t;
    t.name = name;
    const char* ids[] = { x, y, z, w };
    for (int i = 0; i < 4; ++i)
        t.t[i] = ids[i];
    return t;
}

PadTemplate cornersTemplate (const char* name, CornerSlot a, CornerSlot b, CornerSlot c, CornerSlot d)
{
    PadTemplate t;
    t.name = name;
    t.corners = true;
    const CornerSlot slots[] = { a, b, c, d };
    for (int i = 0; i < 4; ++i)
    {
        t.c[i] = slots[i].id;
        t.d[i] = slots[i].down;
    }
    return t;
}

// Named so that the value goes straight into PadTemplate::d: { "edge", down } as the first corner
// gives c[0] = "edge" and d[0] = true, saved as c0="edge" d0="1".
constexpr bool up = false, down = true;
} // namespace

PadTemplateList builtInTemplates()
{
    // The ids are plain strings that nothing here checks against the parameter table, so renaming
    // a parameter means changing them by hand.
    return {
        axesTemplate ("THE EDGE", "edge", "bite", "sharp", "range"),
        axesTemplate ("SPIN AND SPARKS", "spin", "sparks", "bite", "edge"),
        axesTemplate ("THE STRIKE", "pulseDepth", "pulseLength", "kick", "edge"),
        axesTemplate ("THE FINE STONE", "fineOffset", "fineSpread", "fine", "bite"),
        axesTemplate ("THE PEDAL", "chance", "jitter", "swing", "glide"),
        axesTemplate ("KEEP AND PRESS", "keep", "press", "bite", "mix"),
        axesTemplate ("FOLLOW ME", "followAmount", "edge", "bite", "range"),
        axesTemplate ("THE MOUTH", "voiceSize", "voiceThroat", "edge", "glide"),
        cornersTemplate ("WHITE HOT", { "bite", up }, { "sparks", up }, { "edge", up }, { "spin", up }),
        cornersTemplate ("INTO THE DARK", { "edge", down }, { "highCut", down }, { "bite", up }, { "keep", up }),
        cornersTemplate ("CHIPPED", { "crush", up }, { "jitter", up }, { "chance", down }, { "kick", up }),
        cornersTemplate ("THE THROW", { "mix", up }, { "range", up }, { "pulseDepth", up }, { "fine", up }),
    };
}

std::unique_ptr<juce::XmlElement> templatesToXml (const PadTemplateList& list)
{
    auto root = std::make_unique<juce::XmlElement> ("PADTEMPLATES");
    for (const auto& t : list)
    {
        auto* e = root->createNewChildElement ("TEMPLATE");
        e->setAttribute ("name", t.name);
        e->setAttribute ("corners", t.corners ? "1" : "0");
        for (int i = 0; i < 4; ++i)
        {
            const auto slot = juce::String (i);
            // Both modes' slots are written whatever the template's mode, so the unused set
            // survives a round trip too.
            e->setAttribute ("t" + slot, t.t[i]);
            e->setAttribute ("c" + slot, t.c[i]);
            e->setAttribute ("d" + slot, t.d[i] ? "1" : "0");
        }
    }
    return root;
}

PadTemplateList templatesFromXml (const juce::XmlElement& root)
{
    PadTemplateList list;
    for (auto* e : root.getChildIterator())
    {
        PadTemplate t;
        t.name = e->getStringAttribute ("name");
        // A missing attribute reads as false or as an empty string, so an incomplete element still
        // yields a template, in AXES mode if "corners" is absent.
        t.corners = e->getBoolAttribute ("corners");
        for (int i = 0; i < 4; ++i)
        {
            const auto slot = juce::String (i);
            t.t[i] = e->getStringAttribute ("t" + slot);
            t.c[i] = e->getStringAttribute ("c" + slot);
            t.d[i] = e->getBoolAttribute ("d" + slot);
        }
        list.push_back (std::move (t));
    }
    return list;
}

PadTemplateList readTemplatesFile (const juce::File& file)
{
    // The outside-XML reader's tree, bounded in depth, as the elements the list is read from.
    const auto tree = zelk::tornavel::readXmlFile (file);
    if (! tree.isValid())
        return {};
    if (auto xml = tree.createXml())
        return templatesFromXml (*xml);
    return {};
}

bool writeTemplatesFile (const juce::File& file, const PadTemplateList& list)
{
    // Creating a folder that already exists counts as success, so this fails only when there is no
    // usable folder to write into.
    if (! file.getParentDirectory().createDirectory().wasOk())
        return false;
    // XmlElement::writeTo writes a temporary file beside the target and then moves it over.
    return templatesToXml (list)->writeTo (file);
}

PadTemplateList loadUserTemplates (Engine& engine)
{
    return readTemplatesFile (engine.templatesFile());
}

bool saveUserTemplates (Engine& engine, const PadTemplateList& list)
{
    return writeTemplatesFile (engine.templatesFile(), list);
}
} // namespace zelk::pad
