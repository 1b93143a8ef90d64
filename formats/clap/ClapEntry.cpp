// The module's one export: the CLAP entry with its plug-in factory and the descriptor of
// ZELK TORNAVEL, which shares its name, vendor, version and description with the VST3 build.

#include "formats/clap/ClapAbi.h"
#include "formats/clap/ClapInstance.h"

#include <cstring>

namespace
{
using zelk::tornavel::clap::ClapInstance;

const char* const kFeatures[] = { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT,
                                  CLAP_PLUGIN_FEATURE_FILTER,
                                  CLAP_PLUGIN_FEATURE_STEREO,
                                  nullptr };

const clap_plugin_descriptor_t kDescriptor {
    CLAP_VERSION_INIT,
    "com.ombrix.zelk-tornavel",
    JucePlugin_Name,
    JucePlugin_Manufacturer,
    "", // url
    "", // manual url
    "", // support url
    JucePlugin_VersionString,
    JucePlugin_Desc,
    kFeatures,
};

uint32_t factoryCount (const clap_plugin_factory_t*)
{
    return 1;
}

const clap_plugin_descriptor_t* factoryDescriptor (const clap_plugin_factory_t*, uint32_t index)
{
    return index == 0 ? &kDescriptor : nullptr;
}

// Any thread: only the wrapper is made here; JUCE and the processor wait for init().
const clap_plugin_t* factoryCreate (const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId)
{
    if (host == nullptr || pluginId == nullptr || ! clap_version_is_compatible (host->clap_version)
        || std::strcmp (pluginId, kDescriptor.id) != 0)
        return nullptr;

    auto* instance = new ClapInstance (*host, kDescriptor, [] {
        return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
    });
    return instance->plugin();
}

const clap_plugin_factory_t kFactory { factoryCount, factoryDescriptor, factoryCreate };

bool entryInit (const char*)
{
    return true;
}

void entryDeinit()
{
}

const void* entryFactory (const char* factoryId)
{
    return factoryId != nullptr && std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory : nullptr;
}
} // namespace

extern "C"
{
__attribute__ ((visibility ("default"))) extern const clap_plugin_entry_t clap_entry;
const clap_plugin_entry_t clap_entry { CLAP_VERSION_INIT, entryInit, entryDeinit, entryFactory };
}
