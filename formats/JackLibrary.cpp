#include "formats/JackLibrary.h"

#include <dlfcn.h>

#include <initializer_list>

namespace zelk::tornavel::standalone
{
namespace
{
// The versioned name first, as installed by every JACK runtime package (jackd2, PipeWire's
// JACK); the bare name only exists where the development files are installed.
constexpr const char* kLibraryNames[] { "libjack.so.0", "libjack.so" };

template <typename Function>
bool take (void* library, Function& function, const char* name)
{
    function = reinterpret_cast<Function> (::dlsym (library, name));
    return function != nullptr;
}

bool load (JackLibrary& jack)
{
    void* library = nullptr;
    for (const auto* name : kLibraryNames)
        if ((library = ::dlopen (name, RTLD_NOW | RTLD_LOCAL)) != nullptr)
            break;

    if (library == nullptr)
        return false;

    const bool complete = take (library, jack.clientOpen, "jack_client_open")
                          && take (library, jack.clientClose, "jack_client_close")
                          && take (library, jack.activate, "jack_activate")
                          && take (library, jack.setProcessCallback, "jack_set_process_callback")
                          && take (library, jack.onShutdown, "jack_on_shutdown")
                          && take (library, jack.sampleRate, "jack_get_sample_rate")
                          && take (library, jack.portRegister, "jack_port_register")
                          && take (library, jack.portName, "jack_port_name")
                          && take (library, jack.portBuffer, "jack_port_get_buffer")
                          && take (library, jack.midiEventCount, "jack_midi_get_event_count")
                          && take (library, jack.midiEventGet, "jack_midi_event_get");

    // A library without MIDI is of no use here; JUCE's back-end may still hold it open.
    if (! complete)
        ::dlclose (library);
    return complete;
}
} // namespace

void JackLibrary::silenceMessages()
{
    void* library = nullptr;
    for (const auto* name : kLibraryNames)
        if ((library = ::dlopen (name, RTLD_NOW | RTLD_LOCAL)) != nullptr)
            break;
    if (library == nullptr)
        return; // no libjack: nothing to say anything

    // Kept open: the library holds the silent functions for as long as the process runs.
    using MessageFunction = void (*) (const char*);
    using SetMessageFunction = void (*) (MessageFunction);
    const MessageFunction silent = [] (const char*) {};
    for (const auto* setter : { "jack_set_error_function", "jack_set_info_function" })
        if (auto set = reinterpret_cast<SetMessageFunction> (::dlsym (library, setter)))
            set (silent);
}

const JackLibrary* JackLibrary::get()
{
    static const JackLibrary* const loaded = [] () -> const JackLibrary* {
        static JackLibrary jack;
        return load (jack) ? &jack : nullptr;
    }();
    return loaded;
}
} // namespace zelk::tornavel::standalone
