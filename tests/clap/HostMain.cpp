// The host test's entry point. Every run gets a fresh HOME, so the plug-in never reads or
// writes a real user's maps, presets or settings; the module is loaded on first use and
// unloaded (deinit, dlclose) after the last test.
#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace clap_test
{
namespace
{
std::unique_ptr<Module> loadedModule;
} // namespace

Module& module()
{
    if (loadedModule == nullptr)
        loadedModule = std::make_unique<Module> (ZELK_CLAP_MODULE);
    return *loadedModule;
}

void unloadModule()
{
    loadedModule.reset();
}

Plugin::Plugin (TestHost& h, const char* id) : host (h)
{
    auto& m = module();
    if (! m.loaded() || m.factory == nullptr)
        return;

    const auto* descriptor = m.factory->get_plugin_descriptor (m.factory, 0);
    adopt (m.factory->create_plugin (m.factory, host.host(), id != nullptr ? id : descriptor->id));
}
} // namespace clap_test

int main (int argc, char** argv)
{
    char pattern[] = "/tmp/zelk-clap-host-XXXXXX";
    const char* home = ::mkdtemp (pattern);
    if (home != nullptr)
    {
        ::setenv ("HOME", home, 1);
        ::setenv ("XDG_CONFIG_HOME", (std::string (home) + "/.config").c_str(), 1);
        ::setenv ("XDG_MUSIC_DIR", (std::string (home) + "/Music").c_str(), 1);
    }

    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();
    clap_test::unloadModule();

    if (home != nullptr)
    {
        std::error_code ignored;
        std::filesystem::remove_all (home, ignored);
    }
    return result;
}
