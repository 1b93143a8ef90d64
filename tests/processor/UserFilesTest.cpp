// The user's presets, sounds and sequences: folders, the halves, what a file gives, how it is
// written, and the processor operations the preset menus call. HOME is a temporary folder.
#include "processor/UserFiles.h"

#include "factory/FactoryPresets.h"
#include "processor/UndoNames.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/UserFoldersRig.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>

using namespace zelk::tornavel;
using Held = ZelkTornavelProcessor::Held;

namespace
{
constexpr int kTempo = idx::tempo, kMixLock = idx::mixLock;

// The parameter holds a value from 0 to 1, converted here to plain units. The conversion rounds,
// which is why most comparisons of live values below allow a tolerance.
float live (ZelkTornavelProcessor& p, int i) { return p.parameter (i).convertFrom0to1 (p.parameter (i).getValue()); }

// Takes plain units and goes through the notifying setter, so listeners hear of the change as they
// would when a host moves the parameter.
void setLive (ZelkTornavelProcessor& p, int i, float plain)
{
    p.parameter (i).setValueNotifyingHost (p.parameter (i).convertTo0to1 (plain));
}

// A value of parameter i inside its range and different from `other`.
float otherLegalValue (int i, float other)
{
    const auto& spec = paramSpecs()[(size_t) i];
    // In a float range of 0 to 10 the candidate is 3.7, and if `other` is already within 0.001 of
    // that, the result is 10. The other kinds take one whole step above their minimum.
    const float candidate = spec.kind == kindFloat ? spec.min + (spec.max - spec.min) * 0.37f : spec.min + 1.0f;
    return std::abs (candidate - other) > 1.0e-3f ? candidate : spec.max;
}

// A value set where every parameter differs from the processor's live value.
ValueSet everythingDifferent (ZelkTornavelProcessor& p)
{
    ValueSet values;
    for (int i = 0; i < kNumTableParams; ++i)
        values[(size_t) i] = otherLegalValue (i, live (p, i));
    return values;
}

// The undo description carries a time stamp that differs on each run, so tests compare only the
// text in front of it.
juce::String lastStepLabel (ZelkTornavelProcessor& p) { return undoStepLabel (p.undoHistory().getUndoDescription()); }

juce::File scratchFolder()
{
    // This lies outside the product's own folders, so files put here never show up when a test
    // lists the presets. Creating a folder that already exists succeeds, so repeated calls are
    // fine.
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("zelk-user-files");
    folder.createDirectory();
    return folder;
}

using UserFiles = zelk::test::UserFoldersRig;
} // namespace

TEST (UserFolders, SitBesideThePresetsUnderTheMusicFolder)
{
    // Spelled out from the music directory instead of asking the functions under test, so a
    // renamed or moved folder fails here.
    const auto product = juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile ("Ombrix").getChildFile ("ZELK TORNAVEL");
    EXPECT_EQ (presetsFolder(), product.getChildFile ("Presets"));
    EXPECT_EQ (soundsFolder(), product.getChildFile ("Sounds"));
    EXPECT_EQ (sequencesFolder(), product.getChildFile ("Sequences"));
    // With HOME unset the prefix becomes "?", which no full path starts with, so the check fails
    // instead of passing on an empty prefix.
    EXPECT_TRUE (product.getFullPathName().startsWith (juce::SystemStats::getEnvironmentVariable ("HOME", "?")))
        << "tests never touch a real user's folder";
}

TEST (UserFolders, TheSequenceHalfIsExactlyItsIndices)
{
    // The half is rebuilt from index ranges, both ends included, so this relies on the order of
    // the parameter table. A parameter inserted inside one of these ranges counts as part of the
    // sequence.
    std::set<int> sequence;
    for (int i = idx::rate; i <= idx::glide; ++i) // RATE, DIRECTION, SWING, GLIDE
        sequence.insert (i);
    for (int i = idx::edgeLength; i <= idx::lanesLast; ++i)
        sequence.insert (i);
    for (int i = idx::pedalOn; i <= idx::restart; ++i)
        sequence.insert (i);

    // Comparing in both directions catches an index missing from the half as well as one wrongly
    // added to it.
    for (int i = 0; i < kNumTableParams; ++i)
        EXPECT_EQ (isSequenceIndex (i), sequence.count (i) == 1) << i;
    // The indices just outside the table must answer false too.
    EXPECT_FALSE (isSequenceIndex (-1));
    EXPECT_FALSE (isSequenceIndex (kNumTableParams));
}

TEST (UserFolders, ProposedNamesStayInTheirFolder)
{
    const auto folder = presetsFolder();
    // Separators, leading dots and characters that file systems refuse are dropped, so
    // "../../etc/passwd" ends as "etcpasswd". When nothing is left, as with "..", the name falls
    // back to INIT.
    const struct
    {
        const char* name;
        const char* fileName;
    } cases[] = {
        { "Night Bus", "Night Bus.tornavel" },
        { "../../etc/passwd", "etcpasswd.tornavel" },
        { "a/b\\c", "abc.tornavel" },
        { "..", "INIT.tornavel" },
        { "", "INIT.tornavel" },
        { "  .hidden", "hidden.tornavel" },
        { "what?*<>|:\"", "what.tornavel" },
    };
    for (const auto& c : cases)
    {
        const auto file = proposedFile (folder, juce::CharPointer_UTF8 (c.name), kPresetExtension);
        // The file name alone would not show that a path had climbed out through "../", so the
        // parent is compared as well.
        EXPECT_EQ (file.getParentDirectory(), folder) << c.name;
        EXPECT_EQ (file.getFileName(), c.fileName) << c.name;
    }
}

//==============================================================================
TEST_F (UserFiles, ReadingGivesTheFileValuesAndDefaultsForTheRest)
{
    float defaults[kNumTableParams];
    defaultValues (defaults);

    // Good and bad entries are mixed in one text: a bad entry must leave its parameter at the
    // default without spoiling the good ones around it.
    const auto text = juce::String ("<?xml version=\"1.0\"?><ZELK_TORNAVEL presetName=\"X\">"
                                    "<PARAM id=\"edge\" value=\"99999\"/>"      // not clamped here
                                    "<OTHER id=\"rate\" value=\"7\"/>"          // any child type
                                    "<PARAM id=\"padX\" value=\"0.9\"/>"        // pad ids skipped
                                    "<PARAM id=\"bite\" value=\"nan\"/>"        // not a number: default
                                    "<PARAM id=\"sharp\" value=\"inf\"/>"
                                    "<PARAM id=\"range\" value=\"1e39\"/>"      // no float holds it
                                    "<PARAM id=\"swing\"/>"                     // no value: skipped
                                    "<PAD on=\"1\"/></ZELK_TORNAVEL>");
    const auto values = readValuesText (text);
    ASSERT_TRUE (values.has_value());
    for (int i = 0; i < kNumTableParams; ++i)
    {
        // Exact equality is right here, because the values read have not passed through a
        // parameter's 0 to 1 conversion.
        const float expected = i == idx::edge ? 99999.0f : (i == idx::rate ? 7.0f : defaults[i]);
        EXPECT_EQ ((*values)[(size_t) i], expected) << i;
    }

    // A wrong root, or text that is not XML, gives nothing.
    EXPECT_FALSE (readValuesText ("<MIDI_MAP><PARAM id=\"edge\" value=\"100\"/></MIDI_MAP>").has_value());
    EXPECT_FALSE (readValuesText ("ZELK_TORNAVEL edge=100").has_value());
    // A file cut short gives nothing rather than a sound of defaults.
    EXPECT_FALSE (readValuesText ("<ZELK_TORNAVEL").has_value());
    EXPECT_FALSE (readValuesText ("<ZELK_TORNAVEL><PARAM id=\"edge\" value=\"100\"/><PARAM id=\"bi").has_value());
    // The cut falls after a complete element, so the value read so far is whole, yet the missing
    // closing tag still rejects the text.
    EXPECT_FALSE (readValuesText ("<ZELK_TORNAVEL><PARAM id=\"edge\" value=\"100\"/>").has_value());
    EXPECT_FALSE (readValuesFile (presetsFolder().getChildFile ("missing.tornavel")).has_value());
}

TEST_F (UserFiles, ASoundKeepsTheSequenceAndThePresetRules)
{
    // The second pass starts from the sound the first one loaded, with the lock now on.
    for (const bool mixLocked : { false, true })
    {
        // The lock is set before the live values are noted, because it is among the parameters
        // expected to stay as they were.
        setLive (p, kMixLock, mixLocked ? 1.0f : 0.0f);
        float before[kNumTableParams];
        p.currentValues (before);
        const auto file = everythingDifferent (p);

        p.loadSound (file.data(), "Warm");

        for (int i = 0; i < kNumTableParams; ++i)
        {
            // What a sound must leave alone: the sequence half, FRENO, the tempo, the lock itself
            // and the vaiven range in both passes, and the mixer range only while the lock is on.
            const bool kept = isSequenceIndex (i) || i == idx::freno || i == kTempo || i == kMixLock
                              || (i >= idx::vaivenFirst && i <= idx::vaivenLast)
                              || (mixLocked && i >= idx::mixerFirst && i <= idx::mixerLast);
            const auto& spec = paramSpecs()[(size_t) i];
            // The allowance grows with the range, since rounding in the 0 to 1 conversion does
            // too: a span of 1 or less allows 0.0001, a span of 2000 allows 0.2.
            const float tolerance = 1.0e-4f * std::max (1.0f, spec.max - spec.min);
            EXPECT_NEAR (live (p, i), kept ? before[i] : file[(size_t) i], tolerance) << spec.id << " lock " << mixLocked;
        }
        EXPECT_EQ (p.presetIdentity().soundName(), "Warm");
        EXPECT_EQ (lastStepLabel (p), "SOUND  Warm");
    }
}

TEST_F (UserFiles, ASequenceTakesOnlyItsHalfAndIgnoresThePresetRules)
{
    // The lock is on to show that it plays no part: what is expected below depends on the sequence
    // indices alone.
    setLive (p, kMixLock, 1.0f);
    p.parameterTree().copyState(); // the switch lands in a step of its own, before the sequence
    // Copying the state writes pending parameter values into the tree, where they are recorded for
    // undo, and the new transaction closes that step. Otherwise the lock change could join the
    // sequence's step, and the undo below would switch the lock off again.
    p.undoHistory().beginNewTransaction();
    float before[kNumTableParams];
    p.currentValues (before);
    const auto file = everythingDifferent (p);
    const Held identityBefore = p.currentHeld();

    p.loadSequence (file.data(), "Pulse");

    for (int i = 0; i < kNumTableParams; ++i)
    {
        const auto& spec = paramSpecs()[(size_t) i];
        const float tolerance = 1.0e-4f * std::max (1.0f, spec.max - spec.min);
        EXPECT_NEAR (live (p, i), isSequenceIndex (i) ? file[(size_t) i] : before[i], tolerance) << spec.id;
    }
    EXPECT_EQ (p.presetIdentity().sequenceName(), "Pulse");
    EXPECT_EQ (p.presetIdentity().presetName(), identityBefore.presetName);
    EXPECT_EQ (p.presetIdentity().soundName(), identityBefore.soundName);
    EXPECT_EQ (lastStepLabel (p), "SEQUENCE  Pulse");

    // One step: undo brings back every value and the name.
    p.undoHistory().undo();
    // No sequence had been loaded before this one, so undo goes back to an empty name.
    EXPECT_EQ (p.presetIdentity().sequenceName(), "");
    for (int i = 0; i < kNumTableParams; ++i)
        EXPECT_NEAR (live (p, i), before[i], 1.0e-4f * std::max (1.0f, paramSpecs()[(size_t) i].max)) << i;
}

TEST_F (UserFiles, AHalfThatChangesNothingStillNamesItsStepAndEndsTheSeries)
{
    float now[kNumTableParams];
    for (const bool sequence : { false, true })
    {
        // Each pass needs a fresh roll, because loading the half in the previous pass ended the
        // series.
        p.rollRandom ({}, 0.5f);
        ASSERT_TRUE (p.offersOriginal());
        // Counted after the roll, so the one extra step expected below belongs to the half.
        const auto steps = p.undoHistory().getUndoDescriptions().size();

        // The live values are loaded back unchanged, so the new step cannot come from a parameter
        // change.
        p.currentValues (now);
        sequence ? p.loadSequence (now, "Same") : p.loadSound (now, "Same");

        EXPECT_EQ (p.undoHistory().getUndoDescriptions().size(), steps + 1);
        EXPECT_EQ (lastStepLabel (p), sequence ? "SEQUENCE  Same" : "SOUND  Same");
        EXPECT_FALSE (p.offersOriginal());
        EXPECT_FALSE (p.randomSeries().lastRoll().has_value());
    }
}

TEST_F (UserFiles, TheWrittenFileIsTheStateTreeInCrlfTextWithHoldsLast)
{
    const auto saved = p.saveHalf (soundsFolder().getChildFile ("Warm"), false);
    ASSERT_EQ (saved, soundsFolder().getChildFile ("Warm.tornavelsound"));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (saved.loadFileAsData (bytes));
    const auto text = bytes.toString();

    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ZELK_TORNAVEL"));
    // With each CR LF pair removed, a line feed remains only where a line ended without its
    // carriage return.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends CR LF";
    EXPECT_TRUE (text.contains ("\r\n  <PARAM id=\"rate\" value=\"4.0\"/>\r\n")) << text.substring (0, 400);

    const auto root = text.fromFirstOccurrenceOf ("<ZELK_TORNAVEL", false, false).upToFirstOccurrenceOf (">", false, false);
    // The root's attributes may be wrapped over several lines, so the breaks become spaces before
    // the search.
    const auto attributes = root.replace ("\r\n", " ");
    const juce::StringArray order { "presetName=\"Warm\"", "factory=\"0\"", "version=\"0.5.0\"", "soundName=\"\"",
                                    "sequenceName=\"\"", "holds=\"SOUND\"" };
    // Starting at -1 lets the first attribute sit anywhere. A missing attribute is also found at
    // -1, which is never greater than `at`, so absence fails just as wrong order does.
    int at = -1;
    for (const auto& attribute : order)
    {
        const int found = attributes.indexOf (attribute);
        EXPECT_GT (found, at) << attribute.toStdString() << " in " << attributes.toStdString();
        at = found;
    }
    EXPECT_TRUE (attributes.trimEnd().endsWith ("holds=\"SOUND\""));
    EXPECT_FALSE (text.contains ("MIDI_MAP") || text.contains ("MIDI_SETTINGS") || text.contains ("VAIVEN"));
    EXPECT_EQ (p.presetIdentity().presetName(), "INIT") << "saving a half changes nothing";

    // A preset carries no "holds", even when a loaded state left one on the live tree.
    p.parameterTree().state.setProperty ("holds", "SEQUENCE", nullptr);
    // The foreign extension is replaced, not added to. Unlike saving a half, saving a preset also
    // makes the file's name the current preset name.
    const auto preset = p.savePreset (presetsFolder().getChildFile ("Night.other"));
    ASSERT_EQ (preset, presetsFolder().getChildFile ("Night.tornavel"));
    EXPECT_FALSE (preset.loadFileAsString().contains ("holds"));
    EXPECT_EQ (p.presetIdentity().presetName(), "Night");
}

TEST_F (UserFiles, SaveLoadAndSaveAgainIsByteIdentical)
{
    p.loadFactoryPreset (87);
    // One edited value makes the sound differ from the factory row it came from.
    setLive (p, idx::edge, 777.0f);
    // This is the identity that loading the file leaves behind, so the names and row written by
    // the two saves can agree.
    p.setHeld ({ "Mine", 0, {}, {} });
    p.undoHistory().clearUndoHistory();

    const auto file = p.savePreset (presetsFolder().getChildFile ("Mine"));
    ASSERT_TRUE (file.existsAsFile());
    juce::MemoryBlock first;
    file.loadFileAsData (first);

    // Another preset overwrites the live values, so the second save can match only through what
    // the file gave back.
    p.loadFactoryPreset (150);
    ASSERT_TRUE (p.loadUserPreset (file));
    EXPECT_EQ (p.presetIdentity().presetName(), "Mine");
    EXPECT_EQ (p.presetIdentity().factoryRow(), 0);
    EXPECT_EQ (lastStepLabel (p), "PRESET  Mine");

    ASSERT_EQ (p.savePreset (file), file);
    juce::MemoryBlock second;
    file.loadFileAsData (second);
    // Equal bytes show that values do not drift on their way through text, the 0 to 1 conversion
    // and back to text.
    EXPECT_TRUE (first == second) << first.toString() << "\n---\n" << second.toString();
}

TEST_F (UserFiles, AUserPresetLoadIsOneStepUnderThePresetRules)
{
    // Sets up what the load has to clear, namely a factory row, a sound name and a random series,
    // along with FRENO, which it has to keep.
    p.loadFactoryPreset (40);
    p.loadSound (factoryPresets()[3].values, "S");
    p.rollRandom ({ "WHEEL" }, 1.0f);
    setLive (p, idx::freno, 1.0f);
    ASSERT_TRUE (p.offersOriginal());

    // A second processor writes the file, so making it leaves the history and names of `p`
    // untouched.
    ZelkTornavelProcessor source;
    source.loadFactoryPreset (120);
    const auto file = source.savePreset (presetsFolder().getChildFile ("From Elsewhere"));
    ASSERT_TRUE (file.existsAsFile());

    const Held before = p.currentHeld();
    const auto steps = p.undoHistory().getUndoDescriptions().size();
    ASSERT_TRUE (p.loadUserPreset (file));

    EXPECT_EQ (p.undoHistory().getUndoDescriptions().size(), steps + 1);
    EXPECT_EQ (lastStepLabel (p), "PRESET  From Elsewhere");
    EXPECT_EQ (p.currentHeld(), (Held { "From Elsewhere", 0, {}, {} }));
    EXPECT_FALSE (p.offersOriginal() || p.showsOriginal() || p.randomSeries().lastRoll().has_value());
    EXPECT_EQ (live (p, idx::freno), 1.0f) << "FRENO is kept";
    EXPECT_NEAR (live (p, idx::edge), live (source, idx::edge), 1.0e-2f);

    p.undoHistory().undo();
    // The names and the factory row come back in the same undo step as the values.
    EXPECT_EQ (p.currentHeld(), before);

    // A file that gives nothing changes nothing.
    const auto broken = presetsFolder().getChildFile ("Broken.tornavel");
    // This is well-formed XML with the wrong root, so it is the root that gets it refused.
    broken.replaceWithText ("<MIDI_MAP/>");
    const auto stepsNow = p.undoHistory().getUndoDescriptions().size();
    EXPECT_FALSE (p.loadUserPreset (broken));
    // A refused file must not leave even an empty step in the history.
    EXPECT_EQ (p.undoHistory().getUndoDescriptions().size(), stepsNow);
}

TEST_F (UserFiles, AFailedWriteIsNeverSavedAndLeavesTheName)
{
    p.setHeld ({ "Before", 3, "s", "q" });

    // A folder that cannot be made: its path runs through a file.
    const auto blocker = scratchFolder().getChildFile ("not-a-folder");
    blocker.replaceWithText ("x");
    // Failure is reported as an empty file, which callers must check for.
    EXPECT_EQ (p.savePreset (blocker.getChildFile ("Inside")), juce::File());
    EXPECT_EQ (p.saveHalf (blocker.getChildFile ("Half"), true), juce::File());

    // A target that is a folder: the temporary file is written, but never replaces it.
    const auto folderInTheWay = presetsFolder().getChildFile ("Taken.tornavel");
    // Creating the inner file also creates "Taken.tornavel" as its parent folder. Being non-empty,
    // that folder cannot be replaced by a plain rename.
    ASSERT_TRUE (folderInTheWay.getChildFile ("inside").create().wasOk());
    EXPECT_EQ (p.savePreset (presetsFolder().getChildFile ("Taken")), juce::File());
    EXPECT_TRUE (folderInTheWay.isDirectory());

    EXPECT_EQ (p.currentHeld(), (Held { "Before", 3, "s", "q" })) << "the name changes only after a write";
    // The search does not descend into folders, so the file inside "Taken.tornavel" is not
    // counted.
    EXPECT_EQ (presetsFolder().findChildFiles (juce::File::findFiles, false).size(), 0) << "no temporary file is left";
}

TEST_F (UserFiles, AFailedWriteLeavesTheEarlierFileWhole)
{
    const auto file = p.savePreset (presetsFolder().getChildFile ("Keep"));
    ASSERT_TRUE (file.existsAsFile());
    const auto original = file.loadFileAsString();

    // A folder nobody may write into: the temporary file cannot be made beside the target.
    const auto locked = presetsFolder();
    // Mode 0555 still allows listing and reading but not creating or renaming, so the earlier file
    // stays readable while no new one can appear beside it.
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0555), 0);
    // Some accounts, such as root, may write in spite of the mode, so an actual attempt decides
    // whether the test can say anything.
    const bool permissionsHold = ! locked.getChildFile ("probe").create().wasOk();
    if (! permissionsHold)
    {
        // The skip returns at once, so the probe is removed and the permissions restored first; a
        // locked folder would get in the way of later file work.
        locked.getChildFile ("probe").deleteFile();
        ::chmod (locked.getFullPathName().toRawUTF8(), 0755);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }

    // The sound changes after the first save, so a write that went through would show up as a
    // different text.
    setLive (p, idx::edge, 300.0f);
    EXPECT_EQ (p.savePreset (file), juce::File());
    ::chmod (locked.getFullPathName().toRawUTF8(), 0755);
    EXPECT_EQ (file.loadFileAsString(), original);
    EXPECT_EQ (p.presetIdentity().presetName(), "Keep");
}

TEST_F (UserFiles, TheChoosersProposeTheIdentityMadeLegal)
{
    p.setHeld ({ "../Up There", 0, {}, {} });
    EXPECT_EQ (p.proposedPresetFile(), presetsFolder().getChildFile ("Up There.tornavel"));
    // With no sound name held, the half is proposed under the preset's name.
    EXPECT_EQ (p.proposedHalfFile (false), soundsFolder().getChildFile ("Up There.tornavelsound"));
    p.setHeld ({ "P", 0, "Warm", "Pulse/2" });
    EXPECT_EQ (p.proposedHalfFile (false), soundsFolder().getChildFile ("Warm.tornavelsound"));
    // Once a half has its own name, that name is used and cleaned the same way: "Pulse/2" loses
    // its slash.
    EXPECT_EQ (p.proposedHalfFile (true), sequencesFolder().getChildFile ("Pulse2.tornavelseq"));
}
