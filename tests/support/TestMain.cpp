// Test entry point: every test binary runs with HOME pointed at a fresh temporary folder, so
// nothing ever touches a real user's presets, maps or settings, and with JUCE's message
// manager alive on the main thread.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

int main (int argc, char** argv)
{
    char pattern[] = "/tmp/zelk-test-home-XXXXXX";
    if (const char* home = ::mkdtemp (pattern))
    {
        ::setenv ("HOME", home, 1);
        ::setenv ("XDG_CONFIG_HOME", (std::string (home) + "/.config").c_str(), 1);
        ::setenv ("XDG_MUSIC_DIR", (std::string (home) + "/Music").c_str(), 1);
    }

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    juce::File (pattern).deleteRecursively();
    return result;
}
