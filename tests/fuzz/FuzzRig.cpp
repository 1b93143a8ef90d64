/*
 * Gives fuzz targets a shared processor, a registry to find them by name, and the checks that
 * judge what an input did. The processor is built once in a temporary home folder and its state is
 * saved; startInput() loads that state again, so that an input does not build on the one before.
 * The checks then read parameters, shores, audio, saved state and undo history, and fail() turns a
 * broken promise into an abort. Because the processor is shared, a target must call startInput()
 * before it takes the state that expectUnchanged() compares against.
 */
#include "FuzzRig.h"
#include "FuzzTarget.h"

#include "factory/FactoryPresets.h"
#include "model/OutsideXml.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>

namespace zelk::fuzz
{
namespace
{
struct Registered
{
    TargetFunction run = nullptr;
    SeedFunction seeds = nullptr;
};

// The map is built on the first call, so a Registration at namespace scope in another source can
// add to it whatever order the static objects are constructed in.
std::map<std::string, Registered>& registry()
{
    static std::map<std::string, Registered> targets;
    return targets;
}

// mkdtemp replaces the X characters in place, so this must be a writable array; afterwards it
// holds the real path, which removeHome() reads.
char homePattern[] = "/tmp/zelk-fuzz-home-XXXXXX";

void removeHome()
{
    juce::File (homePattern).deleteRecursively();
}

// Kept to the end of the process: the processor's timers and JUCE's singletons go with it.
struct Rig
{
    Rig()
    {
        // The variables are set before JUCE and the processor are created, so that folders looked
        // up from them resolve inside the temporary home and not the user's own.
        if (const char* home = ::mkdtemp (homePattern))
        {
            ::setenv ("HOME", home, 1);
            ::setenv ("XDG_CONFIG_HOME", (std::string (home) + "/.config").c_str(), 1);
            ::setenv ("XDG_MUSIC_DIR", (std::string (home) + "/Music").c_str(), 1);
            // Registered only once the folder exists, so the unfilled pattern is never used as a
            // path to delete.
            std::atexit (removeHome);
        }
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        processor = std::make_unique<ZelkTornavelProcessor>();
        prepare (*processor);

        auto& p = *processor;
        // Takes row 3, or the last row if the list is shorter. The preset, shore, MIDI links and
        // MIDI settings move the processor off its defaults; otherwise an input that reset it
        // could pass for one that changed nothing.
        p.loadFactoryPreset (juce::jmin (3, (int) zelk::tornavel::factoryPresets().size() - 1));
        ZelkTornavelProcessor::ShoreArray shores;
        zelk::tornavel::Shore shore;
        shore.name = "START";
        p.currentValues (shore.values.data());
        shores[2] = shore;
        p.setShores (shores);
        juce::ValueTree map ("MIDI_MAP");
        map.appendChild (juce::ValueTree ("LINK", { { "channel", 1 }, { "cc", 74 }, { "param", "edge" } }), nullptr);
        map.appendChild (juce::ValueTree ("LINK", { { "channel", 10 }, { "cc", 20 }, { "action", 0 } }), nullptr);
        p.midiLinks().load (map, true);
        p.midiSettings().setChannel (5);
        p.midiSettings().setThru (true);
        // Must stay last in the constructor: startInput() restores only what this block captured.
        p.getStateInformation (start);
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::unique_ptr<ZelkTornavelProcessor> processor;
    juce::MemoryBlock start;
};

Rig& rig()
{
    // Only the pointer is static and nothing deletes the object, so no destructor runs at exit. A
    // run that never asks for the processor never builds it.
    static auto* made = new Rig();
    return *made;
}

bool finite (float v)
{
    return std::isfinite (v);
}

// Checks both views of a parameter: the host's 0..1 value and the plain value in the parameter's
// own range, with both ends allowed.
void expectParameters (ZelkTornavelProcessor& p)
{
    for (auto* each : p.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (each);
        expect (parameter != nullptr, "every parameter is a ranged one");
        const float normalised = parameter->getValue();
        expect (finite (normalised) && normalised >= 0.0f && normalised <= 1.0f, "a parameter's host value is finite and inside 0..1");
        const auto* raw = p.parameterTree().getRawParameterValue (parameter->getParameterID());
        expect (raw != nullptr, "every parameter has its raw value");
        const float plain = raw->load();
        const auto& range = parameter->getNormalisableRange();
        expect (finite (plain) && plain >= range.start && plain <= range.end, "a parameter's value is finite and inside its range");
    }
}

// Stored shores hold plain values, checked against the spec at the same index, so both must keep
// the same parameter order. Published lanes are checked against 0..1 instead.
void expectShores (ZelkTornavelProcessor& p)
{
    const auto& specs = zelk::tornavel::paramSpecs();
    for (const auto& shore : p.storedShores())
        if (shore.has_value())
            for (size_t i = 0; i < shore->values.size(); ++i)
                expect (finite (shore->values[i]) && shore->values[i] >= specs[i].min && shore->values[i] <= specs[i].max,
                        "a stored shore's value is finite and inside its parameter's range");

    for (const auto& lane : p.vaiven().publishedLanes().lanes) // copied under the lanes' lock
        for (float v : lane)
            expect (finite (v) && v >= 0.0f && v <= 1.0f, "a shore lane handed to the audio thread is finite and inside 0..1");
}
} // namespace

Registration::Registration (const char* name, TargetFunction run, SeedFunction seeds)
{
    // A second registration under the same name replaces the first.
    registry()[name] = { run, seeds };
}

TargetFunction targetNamed (const char* name)
{
    const auto found = registry().find (name);
    return found != registry().end() ? found->second.run : nullptr;
}

SeedFunction seedsNamed (const char* name)
{
    const auto found = registry().find (name);
    return found != registry().end() ? found->second.seeds : nullptr;
}

// Does nothing if the variable is unset or empty. Otherwise the process ends here with status 0,
// even for a name without a seed function, so call it before any fuzzing starts. _Exit skips exit
// handlers and static destructors and need not flush streams, hence the explicit flush.
void writeSeedsWhenAsked (const char* name)
{
    const char* folder = std::getenv ("ZELK_FUZZ_SEEDS");
    if (folder == nullptr || *folder == 0)
        return;
    juce::File (folder).createDirectory();
    if (auto seeds = seedsNamed (name))
        seeds (folder);
    std::fflush (stdout);
    std::_Exit (0);
}

// With ZELK_FUZZ_DUMP=<folder>: the two blocks that should have been the same, to compare.
void dumpBlocks (const juce::MemoryBlock& first, const juce::MemoryBlock& second)
{
    if (const char* folder = std::getenv ("ZELK_FUZZ_DUMP"))
    {
        juce::File (folder).getChildFile ("first").replaceWithData (first.getData(), first.getSize());
        juce::File (folder).getChildFile ("second").replaceWithData (second.getData(), second.getSize());
    }
}

void fail (const char* what)
{
    std::fprintf (stderr, "\nbroken promise: %s\n", what);
    std::fflush (stderr);
    std::abort();
}

ZelkTornavelProcessor& processor()
{
    return *rig().processor;
}

void prepare (ZelkTornavelProcessor& p)
{
    // 64 samples is the largest block promised to the processor; the lengths in expectSound() must
    // not exceed it.
    p.setPlayConfigDetails (2, 2, 48000.0, 64);
    p.prepareToPlay (48000.0, 64);
}

void startInput (ZelkTornavelProcessor& p)
{
    const auto& start = rig().start;
    p.setStateInformation (start.getData(), (int) start.getSize());
    // Loading a state empties the undo history, so the mark has to come after it. Setting a
    // property through the undo manager records one action, which makes canUndo() true;
    // expectUnchanged() relies on that to notice a refused input that cleared the history. The
    // action keeps its own reference to the tree, so the local may go out of scope.
    p.undoHistory().beginNewTransaction ("START");
    juce::ValueTree mark ("UNDO_MARK");
    mark.setProperty ("marked", true, &p.undoHistory());
}

ZelkTornavelProcessor& startInput()
{
    startInput (processor());
    return processor();
}

juce::MemoryBlock stateOf (ZelkTornavelProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Needs a processor fresh from startInput(), with the state taken after that call; without the
// undo mark the second check fails even if nothing changed.
void expectUnchanged (ZelkTornavelProcessor& p, const juce::MemoryBlock& before, const char* what)
{
    expect (stateOf (p) == before, what);
    expect (p.undoHistory().canUndo(), "a refused input leaves the undo history as it was");
}

void expectSound (ZelkTornavelProcessor& p, const juce::MidiBuffer& midi)
{
    expectParameters (p);
    expectShores (p);

    bool first = true;
    // One full block, a single sample, and 37, which is not a multiple of four and so leaves a
    // remainder for four-lane code. The MIDI goes into the first block only. Parameters are
    // checked again afterwards, since processing may move them.
    for (const int length : { 64, 1, 37 })
    {
        juce::AudioBuffer<float> buffer (2, length);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                buffer.setSample (c, i, 0.5f * std::sin (0.05f * (float) (i + 7 * c)));
        juce::MidiBuffer events;
        if (first)
            events = midi;
        first = false;
        p.processBlock (buffer, events);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                expect (finite (buffer.getSample (c, i)), "the audio after a load is finite");
    }
    expectParameters (p);
}

// Loads the processor's own state back into it and compares the bytes. This leaves the undo
// history empty, so startInput() is needed before expectUnchanged() can be used again.
void expectStateRoundTrip (ZelkTornavelProcessor& p)
{
    const auto saved = stateOf (p);
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    expect (p.undoHistory().getNumActionsInCurrentTransaction() == 0 && ! p.undoHistory().canUndo(),
            "loading a saved state ends with an empty undo history");
    const auto again = stateOf (p);
    if (again != saved)
        dumpBlocks (saved, again);
    expect (again == saved, "a saved state loads back to the same values");
}

juce::ValueTree treeOfFile (const juce::File& file)
{
    return zelk::tornavel::readXmlFile (file);
}

juce::ValueTree treeOfBlock (const void* data, std::size_t size)
{
    return zelk::tornavel::readXmlStateBlock (data, size);
}

// Returns the starting state and up to six more, and leaves the shared processor in the last one.
// Pass n loads row n * 37 modulo the list size and fills shore slots 1 to n + 1, so n = 5 fills
// slots 1 to 6 and sets channel 15. An empty list skips the loop, which also avoids a modulo by
// zero.
std::vector<juce::MemoryBlock> sampleStates()
{
    auto& p = startInput();
    std::vector<juce::MemoryBlock> states { rig().start };
    const int rows = (int) zelk::tornavel::factoryPresets().size();
    for (int n = 0; n < 6 && rows > 0; ++n)
    {
        const int row = (n * 37) % rows;
        p.loadFactoryPreset (row);
        ZelkTornavelProcessor::ShoreArray shores;
        for (int s = 1; s <= n + 1 && s < 8; ++s)
        {
            zelk::tornavel::Shore shore;
            shore.name = "SHORE " + juce::String (s);
            p.currentValues (shore.values.data());
            shores[(size_t) s] = shore;
        }
        p.setShores (shores);
        p.midiSettings().setChannel (n * 3);
        states.push_back (stateOf (p));
    }
    return states;
}

void writeSeed (const char* folder, const juce::String& name, const void* data, std::size_t size)
{
    juce::File (folder).getChildFile (name).replaceWithData (data, size);
}
} // namespace zelk::fuzz
