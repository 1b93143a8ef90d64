// The user's preset, sound and sequence files: a file from elsewhere dropped into the presets
// folder and opened from the preset, SOUND and SEQ menus.
#include "../FuzzRig.h"
#include "../FuzzTarget.h"

#include "factory/FactoryPresets.h"
#include "processor/UserFiles.h"

using namespace zelk::fuzz;
using zelk::tornavel::ValueSet;

namespace
{
ValueSet liveValues (const ZelkTornavelProcessor& p)
{
    // currentValues fills the set through a bare pointer, so the set's own size is the only thing
    // that says how much room there is.
    ValueSet values {};
    p.currentValues (values.data());
    return values;
}

// What the processor holds now, written the way the editor's savers write it, reads back the
// same.
void expectFilesReadBack (ZelkTornavelProcessor& p)
{
    const auto folder = zelk::tornavel::presetsFolder();
    // Taken before any file is written, so a save that altered the live values would show up as a
    // difference too.
    const auto now = liveValues (p);
    // The last argument of saveHalf picks the half: false for the sound, true for the sequence.
    // The files checked are the ones the savers return, not the paths handed to them. Each half's
    // file must still read back as the whole set of values.
    const juce::File written[] = { p.savePreset (folder.getChildFile ("BACK.tornavel")),
                                   p.saveHalf (zelk::tornavel::soundsFolder().getChildFile ("BACK"), false),
                                   p.saveHalf (zelk::tornavel::sequencesFolder().getChildFile ("BACK"), true) };
    for (const auto& file : written)
    {
        expect (file.existsAsFile(), "the user's file is written");
        const auto back = zelk::tornavel::readValuesFile (file);
        expect (back.has_value() && *back == now, "a saved user file reads back the same values");
    }
}
} // namespace

ZELK_FUZZ_TARGET (user_file)
{
    auto& p = startInput();
    const auto folder = zelk::tornavel::presetsFolder();
    // The result isn't checked here: without the folder the write below fails and reports it.
    folder.createDirectory();
    const auto file = folder.getChildFile ("FROM ELSEWHERE.tornavel");
    expect (file.replaceWithData (data, size), "the input file is written");

    const auto before = stateOf (p);
    // Read on its own first, so the reader's verdict is known before the processor gives its own;
    // the two must agree.
    const auto values = zelk::tornavel::readValuesFile (file);
    const bool loaded = p.loadUserPreset (file);
    expect (loaded == values.has_value(), "a user preset loads exactly when its file reads");
    if (! loaded)
    {
        expectUnchanged (p, before, "a user file the reader refuses changes nothing");
        expectSound (p);
        return;
    }
    expectSound (p);

    // `values` can be dereferenced here because a load that succeeded was just shown to mean that
    // the file read. The same values then go in again by way of each half's own loader.
    p.loadSound (values->data(), "FROM ELSEWHERE");
    expectSound (p);
    p.loadSequence (values->data(), "FROM ELSEWHERE");
    expectSound (p);

    expectFilesReadBack (p);
    expectStateRoundTrip (p);
}

ZELK_FUZZ_SEEDS (user_file)
{
    auto& p = startInput();
    const auto seeds = juce::File (folder);
    const int rows = (int) zelk::tornavel::factoryPresets().size();
    for (int n = 0; n < 6 && rows > 0; ++n)
    {
        // Steps through the presets from row 5 on: 5, 42, 79 and so forth, wrapped at the number
        // of rows. The loop's test for rows keeps the modulo from dividing by zero.
        p.loadFactoryPreset ((n * 37 + 5) % rows);
        p.savePreset (seeds.getChildFile ("preset-" + juce::String (n) + ".tornavel"));
        p.saveHalf (seeds.getChildFile ("sound-" + juce::String (n)), false);
        p.saveHalf (seeds.getChildFile ("sequence-" + juce::String (n)), true);
    }
}
