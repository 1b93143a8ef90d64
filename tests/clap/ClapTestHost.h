#pragma once

// A small CLAP host of our own: loads a module with dlopen and speaks nothing but the standard
// ABI (formats/clap/ClapAbi.h holds only the standard's declarations). It records what the
// plug-in asks of it and every call the plug-in makes from a thread the standard forbids.

#include "formats/clap/ClapAbi.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace clap_test
{
// The loaded module: dlopen, the entry's init once, and deinit before dlclose.
class Module
{
public:
    explicit Module (const std::string& path);
    ~Module();

    bool loaded() const { return entry != nullptr && initialised; }
    std::string error;
    void* handle = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    const clap_plugin_factory_t* factory = nullptr;
    bool initialised = false;
};

// The module every test shares: loaded on first use, unloaded once the tests are done.
Module& module();
void unloadModule();

//==============================================================================
// Input events, each stored whole and aligned, delivered in the order added.
class EventList
{
public:
    EventList();

    void param (uint32_t time, clap_id id, double value, void* cookie = nullptr);
    void midi (uint32_t time, uint8_t status, uint8_t data1, uint8_t data2, uint16_t port = 0);
    void transport (uint32_t time, const clap_event_transport_t& transport);
    void raw (const clap_event_header_t& event); // copied by its size
    void clear() { events.clear(); }
    size_t size() const { return events.size(); }

    const clap_input_events_t* list() const { return &in; }

private:
    std::vector<std::vector<uint64_t>> events;
    clap_input_events_t in {};
};

// Events the plug-in pushes, copied.
class OutputList
{
public:
    OutputList();

    const clap_output_events_t* list() const { return &out; }
    void clear() { events.clear(); }

    std::vector<const clap_event_header_t*> all() const;
    std::vector<const clap_event_header_t*> ofType (uint16_t type) const; // in the order pushed
    std::vector<clap_event_param_value_t> values() const;

private:
    std::vector<std::vector<uint64_t>> events;
    clap_output_events_t out {};
};

//==============================================================================
// Audio for one process call: host-owned input and output channels.
struct AudioBlock
{
    AudioBlock (uint32_t channels, uint32_t frames);

    void fillTestSignal (uint32_t seed);
    bool outputIsFinite() const;
    void useInputAsOutput(); // in-place: the output pointers are the input's

    uint32_t channels, frames;
    std::vector<std::vector<float>> input, output;
    std::vector<float*> inputPointers, outputPointers;
    clap_audio_buffer_t inputBuffer {}, outputBuffer {};
};

clap_event_transport_t makeTransport (double tempo, double beats, bool playing, uint16_t numerator = 4, uint16_t denominator = 4);

//==============================================================================
class TestHost
{
public:
    TestHost();
    ~TestHost();

    const clap_host_t* host() const { return &clapHost; }

    // Which host services exist; set before creating a plug-in.
    bool offerTimers = true;
    bool offerDescriptors = true;
    // False: request_callback is logged and nothing more, on_main_thread never called, as
    // some hosts leave it.
    bool answersCallbacks = true;

    // Runs the host's main loop once for `plugin`: main-thread callbacks, due timers and
    // readable descriptors.
    void pump (const clap_plugin_t* plugin);
    void pumpFor (const clap_plugin_t* plugin, int milliseconds);

    // The audio thread is whichever thread runs process(); the host knows it while it does.
    void enterAudio() { audioThread = std::this_thread::get_id(); insideAudio = true; }
    void leaveAudio() { insideAudio = false; }

    std::vector<std::string> violations() const;

    // The calls the plug-in made to the host, in order, by name ("params.rescan values",
    // "state.mark_dirty", "request_callback", ...); timers and descriptors are left out.
    std::vector<std::string> calls() const;
    void forgetCalls();

    std::atomic<int> flushRequests { 0 }, callbackRequests { 0 }, restartRequests { 0 }, dirtyMarks { 0 },
        latencyChanges { 0 }, resizeRequests { 0 };
    std::vector<uint32_t> rescans; // main thread
    std::map<clap_id, uint32_t> timers;
    std::set<int> descriptors;

private:
    static TestHost& of (const clap_host_t* h) { return *static_cast<TestHost*> (h->host_data); }
    void requireMainThread (const char* call);
    void requireNotAudio (const char* call);

    clap_host_t clapHost {};
    std::thread::id mainThread;
    std::atomic<std::thread::id> audioThread {};
    std::atomic<bool> insideAudio { false };
    std::atomic<bool> callbackPending { false };
    clap_id nextTimer = 1;
    std::map<clap_id, int64_t> timerDue;

    void logCall (std::string call);

    mutable std::mutex violationLock;
    std::vector<std::string> violationList;
    std::vector<std::string> callList; // guarded by violationLock

    friend struct HostTables;
};

//==============================================================================
// One plug-in instance: created, initialised, and destroyed (deactivated first) with the object.
class Plugin
{
public:
    // From the shared module, by id (the module's own when none is given).
    explicit Plugin (TestHost& host, const char* id = nullptr);
    // Adopts a plug-in created some other way: init, extensions, and destroy at the end.
    Plugin (TestHost& host, const clap_plugin_t* created);
    ~Plugin();

    bool valid() const { return plugin != nullptr; }
    void adopt (const clap_plugin_t* created);

    bool activate (double sampleRate, uint32_t minFrames = 1, uint32_t maxFrames = 1024);
    void deactivate();

    // On the calling thread, which becomes the audio thread for the call.
    clap_process_status process (AudioBlock& audio, const EventList* events = nullptr,
                                 OutputList* out = nullptr, const clap_event_transport_t* transport = nullptr);
    void flush (const EventList* events, OutputList* out);

    double value (clap_id id) const;
    std::vector<clap_param_info_t> parameterInfos() const;
    std::vector<uint8_t> save() const;
    bool load (const std::vector<uint8_t>& bytes, size_t chunk = 4096) const;

    TestHost& host;
    const clap_plugin_t* plugin = nullptr;
    bool active = false, processing = false;
    int64_t steadyTime = 0;

    const clap_plugin_params_t* params = nullptr;
    const clap_plugin_state_t* state = nullptr;
    const clap_plugin_audio_ports_t* audioPorts = nullptr;
    const clap_plugin_audio_ports_config_t* portsConfig = nullptr;
    const clap_plugin_configurable_audio_ports_t* configurablePorts = nullptr;
    const clap_plugin_note_ports_t* notePorts = nullptr;
    const clap_plugin_latency_t* latency = nullptr;
    const clap_plugin_tail_t* tail = nullptr;
    const clap_plugin_gui_t* gui = nullptr;
    const clap_plugin_timer_support_t* timerSupport = nullptr;
    const clap_plugin_posix_fd_support_t* fdSupport = nullptr;
};

//==============================================================================
// State streams: the reader hands out at most `chunk` bytes a call and can stop early; the
// writer takes at most `chunk` bytes a call and can fail.
struct ReadStream
{
    ReadStream (const std::vector<uint8_t>& bytes, size_t chunk, size_t stopAfter = SIZE_MAX, bool failAtStop = false);
    const clap_istream_t* stream() const { return &in; }

    const std::vector<uint8_t>& bytes;
    size_t chunk, stopAfter, position = 0;
    bool failAtStop;
    clap_istream_t in {};
};

struct WriteStream
{
    explicit WriteStream (size_t chunk, bool fail = false);
    const clap_ostream_t* stream() const { return &out; }

    std::vector<uint8_t> bytes;
    size_t chunk;
    bool fail;
    clap_ostream_t out {};
};

// FNV-1a over the UTF-8 text: the plug-in's documented parameter id scheme.
clap_id hashId (const std::string& text);
} // namespace clap_test
