// The extension function tables the host asks for by id: each entry turns the C call into the
// instance's method of the same meaning and guards against null arguments.

#include "formats/clap/ClapInstance.h"

#include <cstring>

namespace zelk::tornavel::clap
{
namespace
{
// Callbacks that need the instance get it here from the plugin pointer, without a null check: it
// must be the pointer the factory handed out, and pluginDestroy must not have deleted its instance
// yet.
ClapInstance& self (const clap_plugin_t* plugin) { return ClapInstance::of (plugin); }

// Tables are filled by position, so the lambdas must keep the member order of the CLAP struct; two
// neighbours with the same signature, such as show and hide in the gui table, would swap without a
// compile error. Having no captures, the lambdas convert to plain C function pointers.
const clap_plugin_audio_ports_t audioPorts {
    [] (const clap_plugin_t* p, bool isInput) { return self (p).audioPortCount (isInput); },
    [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info) {
        // The test comes first because the method takes a reference: && stops before a null
        // pointer is dereferenced.
        return info != nullptr && self (p).audioPortInfo (index, isInput, *info);
    },
};

// Selecting a configuration only stores its channel count, and is refused while active; the next
// activate() builds the bus layout from it.
const clap_plugin_audio_ports_config_t audioPortsConfig {
    [] (const clap_plugin_t* p) { return self (p).portConfigCount(); },
    [] (const clap_plugin_t* p, uint32_t index, clap_audio_ports_config_t* config) {
        return config != nullptr && self (p).portConfigInfo (index, *config);
    },
    [] (const clap_plugin_t* p, clap_id id) { return self (p).selectPortConfig (id); },
};

const clap_plugin_configurable_audio_ports_t configurableAudioPorts {
    [] (const clap_plugin_t* p, const clap_audio_port_configuration_request_t* requests, uint32_t count) {
        // A null array is judged together with the count by the instance: null with 0 requests is
        // accepted and changes nothing, null with 1 is refused.
        return self (p).canApplyPortRequests (requests, count);
    },
    [] (const clap_plugin_t* p, const clap_audio_port_configuration_request_t* requests, uint32_t count) {
        return self (p).applyPortRequests (requests, count);
    },
};

// One port at most, on the input side and only if the processor accepts MIDI; the info call checks
// its index against that same count.
const clap_plugin_note_ports_t notePorts {
    [] (const clap_plugin_t* p, bool isInput) { return self (p).notePortCount (isInput); },
    [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_note_port_info_t* info) {
        return info != nullptr && self (p).notePortInfo (index, isInput, *info);
    },
};

const clap_plugin_params_t params {
    [] (const clap_plugin_t* p) { return self (p).parameterCount(); },
    [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info) {
        return info != nullptr && self (p).parameterInfo (index, *info);
    },
    [] (const clap_plugin_t* p, clap_id id, double* value) {
        return value != nullptr && self (p).parameterValue (id, *value);
    },
    [] (const clap_plugin_t* p, clap_id id, double value, char* out, uint32_t capacity) {
        return self (p).parameterValueToText (id, value, out, capacity);
    },
    [] (const clap_plugin_t* p, clap_id id, const char* text, double* value) {
        return value != nullptr && self (p).parameterTextToValue (id, text, *value);
    },
    [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out) {
        // Either list may be null: without input no event is applied, and without output the
        // queued changes stay for a later flush or process call.
        self (p).flushParameters (in, out);
    },
};

// A load that fails its checks returns false before the processor is touched, so the current state
// stays.
const clap_plugin_state_t state {
    [] (const clap_plugin_t* p, const clap_ostream_t* stream) { return stream != nullptr && self (p).saveState (*stream); },
    [] (const clap_plugin_t* p, const clap_istream_t* stream) { return stream != nullptr && self (p).loadState (*stream); },
};

const clap_plugin_latency_t latency {
    [] (const clap_plugin_t* p) { return self (p).latencySamples(); },
};

// The tail is seconds times sample rate, rounded up: 0.5 s at 48000 Hz gives 24000. It is capped
// at INT32_MAX, which CLAP reads as endless.
const clap_plugin_tail_t tail {
    [] (const clap_plugin_t* p) { return self (p).tailSamples(); },
};

// Apart from the two API queries, calls need a successful create first; until then they return
// false, and destroy does nothing.
const clap_plugin_gui_t gui {
    [] (const clap_plugin_t* p, const char* api, bool isFloating) { return self (p).guiApiSupported (api, isFloating); },
    [] (const clap_plugin_t*, const char** api, bool* isFloating) {
        // Both pointers are tested before either is written, so a refused call leaves the host's
        // variables untouched.
        if (api == nullptr || isFloating == nullptr)
            return false;
        *api = CLAP_WINDOW_API_X11;
        *isFloating = false;
        return true;
    },
    [] (const clap_plugin_t* p, const char* api, bool isFloating) { return self (p).guiCreate (api, isFloating); },
    [] (const clap_plugin_t* p) { self (p).guiDestroy(); },
    [] (const clap_plugin_t* p, double scale) { return self (p).guiSetScale (scale); },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height) {
        return width != nullptr && height != nullptr && self (p).guiGetSize (*width, *height);
    },
    [] (const clap_plugin_t* p) { return self (p).guiCanResize(); },
    [] (const clap_plugin_t* p, clap_gui_resize_hints_t* hints) {
        return hints != nullptr && self (p).guiResizeHints (*hints);
    },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height) {
        // Width and height go in as the host's proposal and come back adjusted, in physical
        // pixels.
        return width != nullptr && height != nullptr && self (p).guiAdjustSize (*width, *height);
    },
    [] (const clap_plugin_t* p, uint32_t width, uint32_t height) { return self (p).guiSetSize (width, height); },
    [] (const clap_plugin_t* p, const clap_window_t* window) { return self (p).guiSetParent (window); },
    [] (const clap_plugin_t*, const clap_window_t*) { return false; }, // embedded only: no floating window
    [] (const clap_plugin_t*, const char*) {},
    [] (const clap_plugin_t* p) { return self (p).guiShow(); },
    [] (const clap_plugin_t* p) { return self (p).guiHide(); },
};

// An id the message loop does not own is ignored.
const clap_plugin_timer_support_t timerSupport {
    [] (const clap_plugin_t* p, clap_id timerId) { self (p).onTimer (timerId); },
};

const clap_plugin_posix_fd_support_t fdSupport {
    [] (const clap_plugin_t* p, int fd, clap_posix_fd_flags_t flags) { self (p).onFd (fd, flags); },
};

struct Entry
{
    const char* id;
    // The type is lost here; the host casts back according to the id, so a row pairing an id with
    // the wrong table would still compile.
    const void* table;
};

// An extension is visible to the host only through a row here. The tables have static storage, so
// the pointers handed out outlive any single instance.
const Entry extensions[] = {
    { CLAP_EXT_AUDIO_PORTS, &audioPorts },
    { CLAP_EXT_AUDIO_PORTS_CONFIG, &audioPortsConfig },
    { CLAP_EXT_CONFIGURABLE_AUDIO_PORTS, &configurableAudioPorts },
    { CLAP_EXT_NOTE_PORTS, &notePorts },
    { CLAP_EXT_PARAMS, &params },
    { CLAP_EXT_STATE, &state },
    { CLAP_EXT_LATENCY, &latency },
    { CLAP_EXT_TAIL, &tail },
    { CLAP_EXT_GUI, &gui },
    { CLAP_EXT_TIMER_SUPPORT, &timerSupport },
    { CLAP_EXT_POSIX_FD_SUPPORT, &fdSupport },
};
} // namespace

// Ids are compared by content, and pluginGetExtension has already turned null away. The lookup
// uses no processor, so it also works before init().
const void* ClapInstance::getExtension (const char* id) const
{
    for (const auto& entry : extensions)
        if (std::strcmp (entry.id, id) == 0)
            return entry.table;
    return nullptr;
}
} // namespace zelk::tornavel::clap
