// Replays kept fuzz inputs without libFuzzer: zelk_fuzz_replay TARGET PATH... feeds the target
// every file named, and every file inside every folder named, in name order. A broken promise
// or a sanitizer report ends the run (the file's name is printed first).
// zelk_fuzz_replay --seeds TARGET FOLDER writes the target's seeds into the folder.
#include "FuzzTarget.h"

#include <juce_core/juce_core.h>

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s TARGET FILE-OR-FOLDER...\n", argv[0]);
        return 2;
    }
    if (argc == 4 && juce::String (argv[1]) == "--seeds")
    {
        const auto seeds = zelk::fuzz::seedsNamed (argv[2]);
        if (seeds == nullptr)
        {
            std::fprintf (stderr, "no fuzz target named \"%s\"\n", argv[2]);
            return 2;
        }
        juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]).createDirectory();
        seeds (juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]).getFullPathName().toRawUTF8());
        return 0;
    }

    const auto run = zelk::fuzz::targetNamed (argv[1]);
    if (run == nullptr)
    {
        std::fprintf (stderr, "no fuzz target named \"%s\"\n", argv[1]);
        return 2;
    }

    juce::Array<juce::File> inputs;
    for (int i = 2; i < argc; ++i)
    {
        const juce::File given (juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]));
        if (given.isDirectory())
        {
            auto found = given.findChildFiles (juce::File::findFiles, true);
            found.sort();
            inputs.addArray (found);
        }
        else if (given.existsAsFile())
            inputs.add (given);
        else
        {
            std::fprintf (stderr, "no such file or folder: %s\n", argv[i]);
            return 2;
        }
    }
    if (inputs.isEmpty())
    {
        std::fprintf (stderr, "nothing to replay for %s\n", argv[1]);
        return 2;
    }

    for (const auto& input : inputs)
    {
        std::fprintf (stderr, "%s\n", input.getFullPathName().toRawUTF8());
        juce::MemoryBlock bytes;
        input.loadFileAsData (bytes);
        run (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    }
    std::printf ("%s: %d inputs replayed\n", argv[1], inputs.size());
    return 0;
}
