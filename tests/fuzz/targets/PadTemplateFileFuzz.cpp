// The user's pad template file, "Pad Templates.xml": read when the pad panel lists the user's
// templates, each one applied as the panel applies it, then the list written back.
#include "../FuzzRig.h"
#include "../FuzzTarget.h"

#include "pad/PadEngine.h"
#include "pad/PadTemplates.h"

using namespace zelk::fuzz;
using zelk::pad::PadTemplate;
using zelk::pad::PadTemplateList;

namespace
{
bool sameTemplates (const PadTemplateList& a, const PadTemplateList& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (a[i].name != b[i].name || a[i].corners != b[i].corners)
            return false;
        for (int s = 0; s < 4; ++s)
            if (a[i].t[s] != b[i].t[s] || a[i].c[s] != b[i].c[s] || a[i].d[s] != b[i].d[s])
                return false;
    }
    return true;
}
} // namespace

ZELK_FUZZ_TARGET (pad_template_file)
{
    auto& p = startInput();
    auto& pad = p.pad();
    expect (pad.templatesFile().getParentDirectory().createDirectory() && pad.templatesFile().replaceWithData (data, size),
            "the input file is written");

    const auto before = stateOf (p);
    const auto list = zelk::pad::loadUserTemplates (pad);
    if (list.empty())
        expectUnchanged (p, before, "reading a template file that holds none changes nothing");

    // Each template as the panel's menu applies it, the pad moved and switched on so that it
    // drives whatever the template names.
    pad.setPadProperty ("on", true);
    float corner = 0.0f;
    for (size_t i = 0; i < list.size() && i < 12; ++i)
    {
        p.undoHistory().beginNewTransaction ("PAD");
        pad.applyTemplate (list[i], true);
        for (auto* axis : pad.axisParameters())
            if (axis != nullptr)
                axis->setValueNotifyingHost (corner);
        corner = 1.0f - corner;
        pad.timerCallback();
        expectSound (p);
    }

    // The list written back, with what the pad holds now added as the panel saves it, reads
    // back the same.
    auto kept = list;
    kept.push_back (list.empty() ? zelk::pad::builtInTemplates().front() : list.back());
    kept.back().name = "KEPT";
    expect (zelk::pad::saveUserTemplates (pad, kept), "the template file is written");
    expect (sameTemplates (zelk::pad::loadUserTemplates (pad), kept), "a saved template file reads back the same templates");

    expectStateRoundTrip (p);
}

ZELK_FUZZ_SEEDS (pad_template_file)
{
    const auto builtIns = zelk::pad::builtInTemplates();
    const auto seeds = juce::File (folder);
    for (size_t n = 1; n <= builtIns.size(); n += 4)
        zelk::pad::writeTemplatesFile (seeds.getChildFile ("templates-" + juce::String ((int) n) + ".xml"),
                                       PadTemplateList (builtIns.begin(), builtIns.begin() + (long) n));
    zelk::pad::writeTemplatesFile (seeds.getChildFile ("templates-all.xml"), builtIns);
}
