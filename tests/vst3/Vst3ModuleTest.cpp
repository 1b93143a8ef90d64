// What a VST3 host reads from the module before it creates anything.
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/vsttypes.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

using namespace Steinberg;

namespace
{
using GetFactoryProc = IPluginFactory* (*)();
using ModuleEntryProc = bool (*) (void*);
using ModuleExitProc = bool (*)();

// Loads the built VST3 module and reads its factory without creating an instance. The module's
// entry function runs before the factory is fetched; the test then checks the factory's own
// details and those of each class. Both interface pointers are released before the exit function,
// and Module closes the library last, because the factory's code lives in it.
struct Module
{
    // RTLD_NOW makes an unresolved symbol fail here instead of in a later call; RTLD_LOCAL keeps
    // the module's symbols out of other libraries' lookups.
    Module() : handle (dlopen (ZELK_VST3_BINARY, RTLD_NOW | RTLD_LOCAL)) {}
    ~Module()
    {
        if (handle != nullptr)
            dlclose (handle);
    }
    // The cast is unchecked, so Fn must match the exported function. A missing symbol gives null,
    // which the caller tests.
    template <typename Fn>
    Fn symbol (const char* name) const { return reinterpret_cast<Fn> (dlsym (handle, name)); }

    void* handle;
};
} // namespace

TEST (Vst3Module, TellsHostsWhoItIs)
{
    Module module;
    ASSERT_NE (module.handle, nullptr) << dlerror();

    auto entry = module.symbol<ModuleEntryProc> ("ModuleEntry");
    auto exit = module.symbol<ModuleExitProc> ("ModuleExit");
    auto getFactory = module.symbol<GetFactoryProc> ("GetPluginFactory");
    ASSERT_NE (entry, nullptr);
    ASSERT_NE (exit, nullptr);
    ASSERT_NE (getFactory, nullptr);
    ASSERT_TRUE (entry (module.handle));

    IPluginFactory* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Ombrix");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");

    // A successful query adds a reference of its own, hence the separate release at the end.
    IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ (factory->queryInterface (IPluginFactory2::iid, reinterpret_cast<void**> (&factory2)), kResultOk);
    ASSERT_NE (factory2, nullptr);

    ASSERT_EQ (factory->countClasses(), 2);
    bool sawProcessor = false, sawController = false;
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo2 c {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &c), kResultOk);
        EXPECT_STREQ (c.name, "ZELK TORNAVEL");
        EXPECT_STREQ (c.vendor, "Ombrix");
        EXPECT_STREQ (c.version, "0.5.0");
        EXPECT_STREQ (c.sdkVersion, kVstVersionString);
        if (std::strcmp (c.category, "Audio Module Class") == 0)
        {
            sawProcessor = true;
            EXPECT_STREQ (c.subCategories, "Fx");
        }
        else if (std::strcmp (c.category, "Component Controller Class") == 0)
        {
            sawController = true;
        }
    }
    // With exactly two classes counted, both flags set means one of each.
    EXPECT_TRUE (sawProcessor);
    EXPECT_TRUE (sawController);

    factory2->release();
    factory->release();
    EXPECT_TRUE (exit());
}
