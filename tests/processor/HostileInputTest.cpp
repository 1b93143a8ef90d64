// The hostile inputs of the fuzz corpora (tests/fuzz/hostile_inputs.py) as a musician meets
// them: a session's state, a preset file picked from the menu, a MIDI map in place when an
// instance starts, a pad template file. None crashes; what is refused changes nothing; what is
// taken leaves every parameter finite and in range, and saves, loads and saves the same bytes.
#include "pad/PadTemplates.h"
#include "processor/MidiMap.h"
#include "processor/UserFiles.h"
#include "processor/ZelkTornavelProcessor.h"

#include "tests/support/HostileInputs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hostile_input_test
{
using namespace zelk::tornavel;

// The bytes a host would store. MemoryBlock compares size and content, so two of these tell
// whether anything that is saved has changed in between.
juce::MemoryBlock savedStateOf (ZelkTornavelProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// A failed ASSERT leaves only this helper, not the test that called it, so the caller goes on to
// its next check. The name of the input goes into each message, as one test runs through many of
// them.
void expectValuesInRange (ZelkTornavelProcessor& p, const std::string& what)
{
    for (int i = 0; i < ZelkTornavelProcessor::kNumParams; ++i)
    {
        const float normalised = p.parameter (i).getValue();
        ASSERT_TRUE (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f)
            << what << ": " << p.parameter (i).getParameterID() << " at " << normalised;
        // The plain value is checked for being finite only; its range differs by parameter, and
        // the normalised check above already covers the limits.
        ASSERT_TRUE (std::isfinite (p.rawValue (i))) << what << ": " << p.parameter (i).getParameterID();
    }
    for (const auto& shore : p.storedShores())
    {
        // A slot without a shore is a normal state and has no values to look at.
        if (! shore.has_value())
            continue;
        for (const auto value : shore->values)
        {
            ASSERT_TRUE (std::isfinite (value)) << what << ": a shore";
        }
    }
}

// Loads the processor's own save back into it, so whatever a hostile input left behind has to
// survive a save unchanged. Call it after the other checks on that input, since it replaces the
// state of p.
void expectExactRoundTrip (ZelkTornavelProcessor& p, const std::string& what)
{
    const auto first = savedStateOf (p);
    p.setStateInformation (first.getData(), (int) first.getSize());
    const auto second = savedStateOf (p);
    ASSERT_TRUE (first == second) << what << ": saved, loaded and saved again, the bytes differ";
}

// Clears the whole folder above the presets folder before and after each test, so neither an
// earlier run nor another test leaves a file behind. Anything else kept under that folder is lost
// too.
struct HostileInput : ::testing::Test
{
    void SetUp() override { presetsFolder().getParentDirectory().deleteRecursively(); }
    void TearDown() override { presetsFolder().getParentDirectory().deleteRecursively(); }
};
} // namespace hostile_input_test

using namespace hostile_input_test;

TEST_F (HostileInput, SessionStatesNeverCrashAndWhatIsTakenRoundTrips)
{
    const auto inputs = zelk::test::hostileInputs ("state_block");
    // An empty or shortened corpus would let the loop below pass without testing much.
    ASSERT_GT (inputs.size(), 50u);
    int taken = 0;
    for (const auto& [name, block] : inputs)
    {
        // A new processor for each input, so a failure belongs to that input and not to what came
        // before it.
        ZelkTornavelProcessor p;
        p.loadFactoryPreset (5);
        const auto before = savedStateOf (p);
        p.setStateInformation (block.getData(), (int) block.getSize());
        const auto after = savedStateOf (p);
        // setStateInformation returns nothing, so a block counts as taken when the saved bytes
        // differ from those of preset 5. One that leads to exactly that state is not counted.
        taken += after != before ? 1 : 0;
        expectValuesInRange (p, name);
        expectExactRoundTrip (p, name);
    }
    // Without this a loader that refuses everything would pass.
    EXPECT_GT (taken, 10) << "the plain variants load";
}

TEST_F (HostileInput, PresetFilesFromTheMenuNeverCrashAndARefusedOneChangesNothing)
{
    const auto inputs = zelk::test::hostileInputs ("user_file");
    ASSERT_GT (inputs.size(), 50u);
    ZelkTornavelProcessor p;
    const auto file = presetsFolder().getChildFile ("Hostile.tornavel");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    int taken = 0;
    for (const auto& [name, bytes] : inputs)
    {
        // One processor serves all the files here, so each round starts again from preset 5 before
        // the state to compare with is saved.
        p.loadFactoryPreset (5);
        const auto before = savedStateOf (p);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        if (p.loadUserPreset (file))
            ++taken;
        else
            ASSERT_TRUE (savedStateOf (p) == before) << name << ": a refused preset changed the state";
        expectValuesInRange (p, name);
        expectExactRoundTrip (p, name);
    }
    EXPECT_GT (taken, 10) << "the plain variants load";
}

TEST_F (HostileInput, AMidiMapInPlaceWhenAnInstanceStartsNeverCrashesNorIsOverwritten)
{
    const auto inputs = zelk::test::hostileInputs ("midi_map_file");
    ASSERT_GT (inputs.size(), 50u);
    // This map is made only to learn the path. The name has to lead to the same file the
    // processor's own map reads, otherwise no input would reach it and the count at the end would
    // stay at 0.
    const auto file = MidiMap ({}, "ZELK TORNAVEL").file();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    int linked = 0;
    for (const auto& [name, bytes] : inputs)
    {
        // The file has to be in place before the processor is built, because the map is read while
        // the instance starts.
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        ZelkTornavelProcessor p;
        for (const auto& link : p.midiLinks().listLinks())
            ASSERT_TRUE (p.midiLinks().isValidTarget (link.target)) << name;
        linked += p.midiLinks().listLinks().empty() ? 0 : 1;
        // The file is compared before the round trip below, which may write to it; the next input
        // replaces the file in any case.
        juce::MemoryBlock onDisk;
        ASSERT_TRUE (file.loadFileAsData (onDisk));
        ASSERT_TRUE (onDisk == bytes) << name << ": reading the map wrote it";

        expectValuesInRange (p, name);
        expectExactRoundTrip (p, name); // a state with links writes them into the map: by design
    }
    EXPECT_GT (linked, 10) << "the plain variants link";
}

TEST_F (HostileInput, PadTemplateFilesNeverCrash)
{
    const auto inputs = zelk::test::hostileInputs ("pad_template_file");
    ASSERT_GT (inputs.size(), 50u);
    // Lies beside the presets folder, so the fixture's clean-up removes it as well.
    const auto file = presetsFolder().getParentDirectory().getChildFile ("Pad Templates.xml");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    int read = 0;
    for (const auto& [name, bytes] : inputs)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        const auto list = zelk::pad::readTemplatesFile (file);
        read += list.empty() ? 0 : 1;
        // What is read writes and reads back the same.
        if (! list.empty())
        {
            // Writes over the hostile file itself; the list is already in memory, so nothing of
            // the input is needed any more.
            ASSERT_TRUE (zelk::pad::writeTemplatesFile (file, list)) << name;
            const auto again = zelk::pad::readTemplatesFile (file);
            // An ASSERT, because the loop below indexes both lists by the size of the first.
            ASSERT_EQ (again.size(), list.size()) << name;
            for (size_t i = 0; i < list.size(); ++i)
                ASSERT_TRUE (again[i].name == list[i].name && again[i].corners == list[i].corners) << name;
        }
    }
    EXPECT_GT (read, 10) << "the plain variants read";
}
