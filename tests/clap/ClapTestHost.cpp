/*
 * Loads a CLAP plug-in library and drives its plug-ins from a simulated host that records what
 * they ask for and which thread they ask from. Module opens the library and fetches the factory,
 * TestHost supplies the clap_host callbacks, and Plugin wraps one created plug-in through init,
 * activation, processing and destruction. Event lists, audio blocks and streams are small objects
 * whose C tables point back at them through ctx or raw pointers, so they must stay in place while
 * a plug-in uses them. Plug-in callbacks land in HostTables or the TestHost lambdas, which log
 * calls and set flags; pump then delivers pending callbacks, timers and descriptor events.
 */
#include "ClapTestHost.h"

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

namespace clap_test
{
namespace
{
// Uses the steady clock so that timer due times are not disturbed when the system's wall clock is
// changed.
int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

// Copies the whole event, not just its header: event.size bytes are read from the header's
// address, so the header must sit at the start of a complete event. Storage is in 64-bit words to
// keep the copy aligned for the event structs it is later cast to. The size rounds up, so 20 bytes
// take (20 + 7) / 8 = 3 words.
std::vector<uint64_t> copyEvent (const clap_event_header_t& event)
{
    std::vector<uint64_t> storage ((event.size + sizeof (uint64_t) - 1) / sizeof (uint64_t));
    std::memcpy (storage.data(), &event, event.size);
    return storage;
}

// Stands in when a caller passes no events, so the plug-in still receives a valid list with size 0
// instead of a null pointer.
const clap_input_events_t emptyInput {
    nullptr,
    [] (const clap_input_events_t*) -> uint32_t { return 0; },
    [] (const clap_input_events_t*, uint32_t) -> const clap_event_header_t* { return nullptr; },
};

// Accepts and drops every event, so a plug-in run without an output list sees its pushes succeed.
const clap_output_events_t discardOutput {
    nullptr,
    [] (const clap_output_events_t*, const clap_event_header_t*) { return true; },
};
} // namespace

//==============================================================================
Module::Module (const std::string& path)
{
    // RTLD_NOW resolves the library's functions at load time, so an unresolved one shows up here
    // as a dlopen error and not as a crash in a later call. RTLD_LOCAL keeps its symbols from
    // satisfying libraries loaded afterwards.
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        error = dlerror();
        return;
    }

    entry = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));
    if (entry == nullptr)
    {
        error = "no clap_entry";
        return;
    }

    // The factory may only be requested after a successful init, and the result is remembered
    // because deinit must run only in that case.
    initialised = entry->init (path.c_str());
    if (initialised)
        factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
}

// deinit is code inside the library, so it has to run before dlclose unmaps it. For the same
// reason plug-ins created from this module must be destroyed first.
Module::~Module()
{
    if (initialised)
        entry->deinit();
    if (handle != nullptr)
        dlclose (handle);
}

//==============================================================================
EventList::EventList()
{
    in.ctx = this;
    in.size = [] (const clap_input_events_t* list) {
        return (uint32_t) static_cast<const EventList*> (list->ctx)->events.size();
    };
    in.get = [] (const clap_input_events_t* list, uint32_t index) -> const clap_event_header_t* {
        const auto& all = static_cast<const EventList*> (list->ctx)->events;
        // An index past the end yields null, so a plug-in that reads too far gets no event.
        return index < all.size() ? reinterpret_cast<const clap_event_header_t*> (all[index].data()) : nullptr;
    };
}

// Queues a parameter change for the sample offset given by time. Events stay in the order they
// were added and nothing sorts them, while CLAP expects ascending times, so callers must add them
// in that order.
void EventList::param (uint32_t time, clap_id id, double value, void* cookie)
{
    clap_event_param_value_t event {};
    event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    event.param_id = id;
    event.cookie = cookie;
    // In CLAP, -1 is a wildcard for note, port, channel and key, which makes this a change of the
    // whole parameter and not of a single voice.
    event.note_id = -1;
    event.port_index = event.channel = event.key = -1;
    event.value = value;
    raw (event.header);
}

void EventList::midi (uint32_t time, uint8_t status, uint8_t data1, uint8_t data2, uint16_t port)
{
    clap_event_midi_t event {};
    event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0 };
    event.port_index = port;
    event.data[0] = status;
    event.data[1] = data1;
    event.data[2] = data2;
    raw (event.header);
}

// Works on a copy so the caller's transport stays untouched; the header is rebuilt so that the
// event carries the requested time whatever the source header held.
void EventList::transport (uint32_t time, const clap_event_transport_t& transport)
{
    auto event = transport;
    event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
    raw (event.header);
}

void EventList::raw (const clap_event_header_t& event)
{
    events.push_back (copyEvent (event));
}

OutputList::OutputList()
{
    out.ctx = this;
    out.try_push = [] (const clap_output_events_t* list, const clap_event_header_t* event) {
        // The size field must cover at least a header before copyEvent relies on it; returning
        // false tells the plug-in that the event was not taken.
        if (event == nullptr || event->size < sizeof (clap_event_header_t))
            return false;
        // The event is copied because the plug-in's pointer is only good for the duration of the
        // push.
        static_cast<OutputList*> (list->ctx)->events.push_back (copyEvent (*event));
        return true;
    };
}

// The returned pointers refer to storage owned by this list, so they must not be used after the
// list is cleared or destroyed. ofType hands out the same kind of pointers, whereas values returns
// independent copies.
std::vector<const clap_event_header_t*> OutputList::all() const
{
    std::vector<const clap_event_header_t*> result;
    for (const auto& e : events)
        result.push_back (reinterpret_cast<const clap_event_header_t*> (e.data()));
    return result;
}

std::vector<const clap_event_header_t*> OutputList::ofType (uint16_t type) const
{
    std::vector<const clap_event_header_t*> found;
    for (const auto* e : all())
        if (e->type == type)
            found.push_back (e);
    return found;
}

std::vector<clap_event_param_value_t> OutputList::values() const
{
    std::vector<clap_event_param_value_t> result;
    // The size check comes before the cast, so an event that claims the parameter type but is too
    // short is skipped and not read past its end.
    for (const auto* e : all())
        if (e->type == CLAP_EVENT_PARAM_VALUE && e->size >= sizeof (clap_event_param_value_t))
            result.push_back (*reinterpret_cast<const clap_event_param_value_t*> (e));
    return result;
}

//==============================================================================
AudioBlock::AudioBlock (uint32_t numChannels, uint32_t numFrames)
    : channels (numChannels), frames (numFrames),
      input (numChannels, std::vector<float> (std::max<uint32_t> (numFrames, 1))),
      output (numChannels, std::vector<float> (std::max<uint32_t> (numFrames, 1)))
{
    // The pointer arrays are filled completely before their data() is handed to the CLAP buffers,
    // because push_back can reallocate them. Each channel holds at least one sample, so a block of
    // zero frames still has non-null channel pointers.
    for (uint32_t ch = 0; ch < channels; ++ch)
    {
        inputPointers.push_back (input[ch].data());
        outputPointers.push_back (output[ch].data());
    }
    inputBuffer.data32 = inputPointers.data();
    inputBuffer.channel_count = channels;
    outputBuffer.data32 = outputPointers.data();
    outputBuffer.channel_count = channels;
}

// Fills the input with a sine plus noise that depends only on seed, channel and frame, so equal
// seeds give equal blocks. The noise state runs on from one channel to the next, which makes the
// channels differ.
void AudioBlock::fillTestSignal (uint32_t seed)
{
    uint32_t noise = seed * 2654435761u + 1;
    for (uint32_t ch = 0; ch < channels; ++ch)
        for (uint32_t i = 0; i < frames; ++i)
        {
            noise = noise * 1664525u + 1013904223u;
            // Keeps the upper 24 bits, which a float holds exactly, and maps them to -0.5 up to
            // just below 0.5. With seed 0 the first state is 1015568748, the shift gives 3967065,
            // and white is about -0.264.
            const float white = (float) (noise >> 8) / (float) (1 << 24) - 0.5f;
            input[ch][i] = 0.5f * std::sin (0.05f * (float) (i + 7 * seed + ch)) + 0.2f * white;
        }
}

// Reads through outputPointers, so after useInputAsOutput it checks the buffers the plug-in really
// wrote to.
bool AudioBlock::outputIsFinite() const
{
    for (uint32_t ch = 0; ch < channels; ++ch)
        for (uint32_t i = 0; i < frames; ++i)
            if (! std::isfinite (outputPointers[ch][i]))
                return false;
    return true;
}

// Switches to in-place processing: both CLAP buffers then name the same channel memory, and the
// plug-in's output overwrites the test signal.
void AudioBlock::useInputAsOutput()
{
    outputPointers = inputPointers;
    outputBuffer.data32 = outputPointers.data();
}

clap_event_transport_t makeTransport (double tempo, double beats, bool playing, uint16_t numerator, uint16_t denominator)
{
    clap_event_transport_t t {};
    t.header = { sizeof (t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
    t.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE
              | CLAP_TRANSPORT_HAS_TIME_SIGNATURE | (playing ? (uint32_t) CLAP_TRANSPORT_IS_PLAYING : 0u);
    t.tempo = tempo;
    // CLAP stores positions as fixed-point integers; rounding to the nearest unit avoids landing
    // one unit low when the floating-point product falls just short.
    t.song_pos_beats = (clap_beattime) std::llround (beats * (double) CLAP_BEATTIME_FACTOR);
    t.song_pos_seconds = (clap_sectime) std::llround (beats * 60.0 / tempo * (double) CLAP_SECTIME_FACTOR);
    // Bar length in quarter notes: 4/4 gives 4, and 6/8 gives 6 * 4 / 8 = 3.
    const double barLength = numerator * 4.0 / denominator;
    const double bar = std::floor (beats / barLength);
    t.bar_start = (clap_beattime) std::llround (bar * barLength * (double) CLAP_BEATTIME_FACTOR);
    t.bar_number = (int32_t) bar;
    t.tsig_num = numerator;
    t.tsig_denom = denominator;
    return t;
}

//==============================================================================
struct HostTables
{
    static TestHost& of (const clap_host_t* h) { return TestHost::of (h); }

    static constexpr clap_host_params_t params {
        [] (const clap_host_t* h, clap_param_rescan_flags flags) {
            of (h).requireMainThread ("params.rescan");
            of (h).rescans.push_back (flags);
            std::string call = "params.rescan";
            // Flags can be combined, and each one that is set adds its word in this order: values
            // with info is logged as "params.rescan values info".
            for (const auto& [flag, name] : { std::pair<uint32_t, const char*> { CLAP_PARAM_RESCAN_VALUES, " values" },
                                              { CLAP_PARAM_RESCAN_TEXT, " text" },
                                              { CLAP_PARAM_RESCAN_INFO, " info" },
                                              { CLAP_PARAM_RESCAN_ALL, " all" } })
                if ((flags & flag) != 0)
                    call += name;
            of (h).logCall (call);
        },
        [] (const clap_host_t* h, clap_id, clap_param_clear_flags) {
            of (h).requireMainThread ("params.clear");
            of (h).logCall ("params.clear");
        },
        [] (const clap_host_t* h) {
            // A flush may be requested from any thread except the audio thread, hence the looser
            // check than for the main-thread calls around it.
            of (h).requireNotAudio ("params.request_flush");
            ++of (h).flushRequests;
            of (h).logCall ("params.request_flush");
        },
    };

    static constexpr clap_host_state_t state {
        [] (const clap_host_t* h) {
            of (h).requireMainThread ("state.mark_dirty");
            ++of (h).dirtyMarks;
            of (h).logCall ("state.mark_dirty");
        },
    };

    static constexpr clap_host_latency_t latency {
        [] (const clap_host_t* h) {
            of (h).requireMainThread ("latency.changed");
            ++of (h).latencyChanges;
            of (h).logCall ("latency.changed");
        },
    };

    // Resize requests are counted and accepted but the size is ignored; requests to show or hide
    // the window are refused.
    static constexpr clap_host_gui_t gui {
        [] (const clap_host_t*) {},
        [] (const clap_host_t* h, uint32_t, uint32_t) {
            ++of (h).resizeRequests;
            return true;
        },
        [] (const clap_host_t*) { return false; },
        [] (const clap_host_t*) { return false; },
        [] (const clap_host_t*, bool) {},
    };

    static constexpr clap_host_timer_support_t timers {
        [] (const clap_host_t* h, uint32_t period, clap_id* id) {
            auto& self = of (h);
            self.requireMainThread ("timer.register_timer");
            if (id == nullptr)
                return false;
            *id = self.nextTimer++;
            // A zero period is raised to 1 ms. timers holds the periods and timerDue the next
            // firing times; both must be kept in step under the same ids.
            self.timers[*id] = std::max<uint32_t> (period, 1);
            self.timerDue[*id] = nowMs() + period;
            return true;
        },
        [] (const clap_host_t* h, clap_id id) {
            auto& self = of (h);
            self.requireMainThread ("timer.unregister_timer");
            self.timerDue.erase (id);
            // erase returns how many entries went away, so an unknown or already removed id
            // reports false.
            return self.timers.erase (id) == 1;
        },
    };

    static constexpr clap_host_posix_fd_support_t descriptors {
        [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t) {
            of (h).requireMainThread ("fd.register_fd");
            // Registering a descriptor twice returns false, since the set already holds it. The
            // flags are not stored, so pump watches every descriptor for reading.
            return of (h).descriptors.insert (fd).second;
        },
        [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t) {
            of (h).requireMainThread ("fd.modify_fd");
            return of (h).descriptors.count (fd) == 1;
        },
        [] (const clap_host_t* h, int fd) {
            of (h).requireMainThread ("fd.unregister_fd");
            return of (h).descriptors.erase (fd) == 1;
        },
    };

    // The main-thread answer compares thread ids alone, while the audio answer also needs
    // insideAudio, so a thread counts as audio only during an audio section.
    static constexpr clap_host_thread_check_t threads {
        [] (const clap_host_t* h) { return std::this_thread::get_id() == of (h).mainThread; },
        [] (const clap_host_t* h) { return of (h).insideAudio.load() && std::this_thread::get_id() == of (h).audioThread.load(); },
    };

    static constexpr clap_host_audio_ports_t audioPorts {
        [] (const clap_host_t*, uint32_t) { return true; },
        [] (const clap_host_t* h, uint32_t) {
            of (h).requireMainThread ("audio_ports.rescan");
            of (h).logCall ("audio_ports.rescan");
        },
    };
};

TestHost::TestHost() : mainThread (std::this_thread::get_id())
{
    clapHost.clap_version = CLAP_VERSION_INIT;
    // Plug-ins keep a pointer to clapHost and reach this object through it, so the host must
    // outlive them and must not move.
    clapHost.host_data = this;
    clapHost.name = "ZELK test host";
    clapHost.vendor = "Ombrix";
    clapHost.url = "";
    clapHost.version = "1.0";
    clapHost.get_extension = [] (const clap_host_t* h, const char* id) -> const void* {
        const auto& self = of (h);
        if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)
            return &HostTables::params;
        if (std::strcmp (id, CLAP_EXT_STATE) == 0)
            return &HostTables::state;
        if (std::strcmp (id, CLAP_EXT_LATENCY) == 0)
            return &HostTables::latency;
        if (std::strcmp (id, CLAP_EXT_GUI) == 0)
            return &HostTables::gui;
        if (std::strcmp (id, CLAP_EXT_THREAD_CHECK) == 0)
            return &HostTables::threads;
        if (std::strcmp (id, CLAP_EXT_AUDIO_PORTS) == 0)
            return &HostTables::audioPorts;
        // Timer and descriptor support can be switched off, which lets a test see how a plug-in
        // behaves in a host that lacks them. The flags matter at the moment of the query.
        if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0 && self.offerTimers)
            return &HostTables::timers;
        if (std::strcmp (id, CLAP_EXT_POSIX_FD_SUPPORT) == 0 && self.offerDescriptors)
            return &HostTables::descriptors;
        return nullptr;
    };
    clapHost.request_restart = [] (const clap_host_t* h) {
        ++of (h).restartRequests;
        of (h).logCall ("request_restart");
    };
    clapHost.request_process = [] (const clap_host_t* h) { of (h).logCall ("request_process"); };
    // Only marks the request as pending; on_main_thread is called later by pump, never from inside
    // this callback.
    clapHost.request_callback = [] (const clap_host_t* h) {
        ++of (h).callbackRequests;
        of (h).logCall ("request_callback");
        of (h).callbackPending = true;
    };
}

TestHost::~TestHost() = default;

// Adds an entry to the violation list and returns normally, so the test decides afterwards what to
// do. The lock is needed because the offending call comes from another thread by definition.
void TestHost::requireMainThread (const char* call)
{
    if (std::this_thread::get_id() != mainThread)
    {
        const std::lock_guard<std::mutex> lock (violationLock);
        violationList.push_back (std::string (call) + " off the main thread");
    }
}

void TestHost::requireNotAudio (const char* call)
{
    if (insideAudio && std::this_thread::get_id() == audioThread.load())
    {
        const std::lock_guard<std::mutex> lock (violationLock);
        violationList.push_back (std::string (call) + " from the audio thread");
    }
}

// Returns a copy made under the lock, so the caller can go through it while other threads keep
// adding entries.
std::vector<std::string> TestHost::violations() const
{
    const std::lock_guard<std::mutex> lock (violationLock);
    return violationList;
}

void TestHost::logCall (std::string call)
{
    const std::lock_guard<std::mutex> lock (violationLock);
    callList.push_back (std::move (call));
}

std::vector<std::string> TestHost::calls() const
{
    const std::lock_guard<std::mutex> lock (violationLock);
    return callList;
}

// Clears only the call log; recorded violations and the request counters carry on.
void TestHost::forgetCalls()
{
    const std::lock_guard<std::mutex> lock (violationLock);
    callList.clear();
}

// Runs one round of the host's main loop and should be called on the main thread, where CLAP
// expects all three kinds of callback.
void TestHost::pump (const clap_plugin_t* plugin)
{
    if (plugin == nullptr)
        return;

    // The flag is cleared before the call, so a request made inside on_main_thread waits for the
    // next pump. The exchange runs first, so a request is used up even when answersCallbacks is
    // false.
    if (callbackPending.exchange (false) && answersCallbacks)
        plugin->on_main_thread (plugin);

    if (auto* timerSupport = static_cast<const clap_plugin_timer_support_t*> (plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT)))
    {
        const auto now = nowMs();
        const auto due = timerDue; // the plug-in may register or unregister from its callback
        for (const auto& [id, when] : due)
        {
            // Looks the id up again because an earlier callback in this pass may have unregistered
            // it.
            if (when <= now && timers.count (id) == 1)
            {
                // Rescheduling happens before on_timer, because doing it afterwards would bring
                // back the entry of a timer that unregistered itself. The next time counts from
                // now, so missed periods are not made up: a 10 ms timer due at 100 and pumped at
                // 135 fires once and is next due at 145.
                timerDue[id] = now + timers[id];
                timerSupport->on_timer (plugin, id);
            }
        }
    }

    if (auto* fdSupport = static_cast<const clap_plugin_posix_fd_support_t*> (plugin->get_extension (plugin, CLAP_EXT_POSIX_FD_SUPPORT)))
    {
        // Iterates over a copy, since on_fd may register or unregister descriptors and invalidate
        // iterators into the set.
        const std::vector<int> watched (descriptors.begin(), descriptors.end());
        for (const int fd : watched)
        {
            pollfd p { fd, POLLIN, 0 };
            // A zero timeout makes poll return at once. Hang-ups and errors are reported even
            // though only POLLIN was asked for; without readable data they reach the plug-in as an
            // error.
            if (poll (&p, 1, 0) > 0 && descriptors.count (fd) == 1)
                fdSupport->on_fd (plugin, fd, (p.revents & POLLIN) != 0 ? CLAP_POSIX_FD_READ : CLAP_POSIX_FD_ERROR);
        }
    }
}

// Pumps at least once, even for zero milliseconds, and sleeps briefly between rounds so that
// waiting does not occupy a whole core.
void TestHost::pumpFor (const clap_plugin_t* plugin, int milliseconds)
{
    const auto end = nowMs() + milliseconds;
    do
    {
        pump (plugin);
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    } while (nowMs() < end);
}

//==============================================================================
Plugin::Plugin (TestHost& h, const clap_plugin_t* created) : host (h)
{
    adopt (created);
}

// Takes ownership of the created plug-in. CLAP requires destroy even after a failed init, and
// plugin is then null, which callers must check before using the other methods.
void Plugin::adopt (const clap_plugin_t* created)
{
    plugin = created;
    if (plugin == nullptr)
        return;

    if (! plugin->init (plugin))
    {
        plugin->destroy (plugin);
        plugin = nullptr;
        return;
    }

    // Extensions may be queried only after init. Those the plug-in lacks stay null, so tests must
    // check a pointer before relying on it.
    auto ext = [this] (const char* extId) { return plugin->get_extension (plugin, extId); };
    params = static_cast<const clap_plugin_params_t*> (ext (CLAP_EXT_PARAMS));
    state = static_cast<const clap_plugin_state_t*> (ext (CLAP_EXT_STATE));
    audioPorts = static_cast<const clap_plugin_audio_ports_t*> (ext (CLAP_EXT_AUDIO_PORTS));
    portsConfig = static_cast<const clap_plugin_audio_ports_config_t*> (ext (CLAP_EXT_AUDIO_PORTS_CONFIG));
    configurablePorts = static_cast<const clap_plugin_configurable_audio_ports_t*> (ext (CLAP_EXT_CONFIGURABLE_AUDIO_PORTS));
    notePorts = static_cast<const clap_plugin_note_ports_t*> (ext (CLAP_EXT_NOTE_PORTS));
    latency = static_cast<const clap_plugin_latency_t*> (ext (CLAP_EXT_LATENCY));
    tail = static_cast<const clap_plugin_tail_t*> (ext (CLAP_EXT_TAIL));
    gui = static_cast<const clap_plugin_gui_t*> (ext (CLAP_EXT_GUI));
    timerSupport = static_cast<const clap_plugin_timer_support_t*> (ext (CLAP_EXT_TIMER_SUPPORT));
    fdSupport = static_cast<const clap_plugin_posix_fd_support_t*> (ext (CLAP_EXT_POSIX_FD_SUPPORT));
}

// CLAP demands that a plug-in is inactive when destroyed, so deactivation comes first; the host
// must still be alive here.
Plugin::~Plugin()
{
    if (plugin == nullptr)
        return;
    deactivate();
    plugin->destroy (plugin);
}

bool Plugin::activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
    active = plugin->activate (plugin, sampleRate, minFrames, maxFrames);
    return active;
}

void Plugin::deactivate()
{
    if (! active)
        return;
    // Processing has to stop before deactivation. stop_processing belongs to the audio thread, so
    // it is wrapped in an audio section, while deactivate is called outside it.
    if (processing)
    {
        host.enterAudio();
        plugin->stop_processing (plugin);
        host.leaveAudio();
        processing = false;
    }
    plugin->deactivate (plugin);
    active = false;
}

// Runs one block with a single input and a single output port. The plug-in must be active, and the
// block should not exceed the maxFrames given to activate. A null transport tells the plug-in that
// the host has no timeline.
clap_process_status Plugin::process (AudioBlock& audio, const EventList* events, OutputList* out, const clap_event_transport_t* transport)
{
    host.enterAudio();
    // Processing starts with the first block, inside the audio section because start_processing is
    // an audio-thread call.
    if (! processing)
        processing = plugin->start_processing (plugin);

    clap_process_t p {};
    p.steady_time = steadyTime;
    p.frames_count = audio.frames;
    p.transport = transport;
    p.audio_inputs = &audio.inputBuffer;
    p.audio_outputs = &audio.outputBuffer;
    p.audio_inputs_count = 1;
    p.audio_outputs_count = 1;
    p.in_events = events != nullptr ? events->list() : &emptyInput;
    p.out_events = out != nullptr ? out->list() : &discardOutput;

    const auto status = plugin->process (plugin, &p);
    // Moves the clock on by the block length, so two blocks of 512 frames advance it by 1024.
    steadyTime += audio.frames;
    host.leaveAudio();
    return status;
}

void Plugin::flush (const EventList* events, OutputList* out)
{
    // CLAP places flush on the audio thread while the plug-in is active and on the main thread
    // otherwise.
    if (active)
        host.enterAudio();
    params->flush (plugin, events != nullptr ? events->list() : &emptyInput, out != nullptr ? out->list() : &discardOutput);
    host.leaveAudio();
}

double Plugin::value (clap_id id) const
{
    // Starts from NaN, so a plug-in that leaves the value unwritten for an unknown id is not
    // mistaken for one reporting 0.
    double v = std::nan ("");
    params->get_value (plugin, id, &v);
    return v;
}

std::vector<clap_param_info_t> Plugin::parameterInfos() const
{
    std::vector<clap_param_info_t> infos (params->count (plugin));
    for (uint32_t i = 0; i < infos.size(); ++i)
        params->get_info (plugin, i, &infos[i]);
    return infos;
}

std::vector<uint8_t> Plugin::save() const
{
    // Takes at most 4096 bytes per write, so larger states only come out whole if the plug-in
    // handles partial writes. A failed save returns an empty vector.
    WriteStream writer (4096);
    if (! state->save (plugin, writer.stream()))
        return {};
    return writer.bytes;
}

bool Plugin::load (const std::vector<uint8_t>& bytes, size_t chunk) const
{
    ReadStream reader (bytes, chunk);
    return state->load (plugin, reader.stream());
}

//==============================================================================
ReadStream::ReadStream (const std::vector<uint8_t>& data, size_t chunkSize, size_t stop, bool fail)
    : bytes (data), chunk (chunkSize), stopAfter (stop), failAtStop (fail)
{
    in.ctx = this;
    in.read = [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t {
        auto& self = *static_cast<ReadStream*> (s->ctx);
        // The data ends at stopAfter or at its real end, whichever comes first. With 10 bytes, a
        // chunk of 4 and a stop at 6, reads return 4, then 2, then 0, or -1 when failAtStop is
        // set. A stop beyond the data gives a normal end of stream.
        const size_t end = std::min (self.bytes.size(), self.stopAfter);
        if (self.position >= end)
            return self.failAtStop && self.position >= self.stopAfter ? -1 : 0;
        const size_t n = std::min ({ (size_t) size, self.chunk, end - self.position });
        std::memcpy (buffer, self.bytes.data() + self.position, n);
        self.position += n;
        return (int64_t) n;
    };
}

WriteStream::WriteStream (size_t chunkSize, bool shouldFail) : chunk (chunkSize), fail (shouldFail)
{
    out.ctx = this;
    out.write = [] (const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t {
        auto& self = *static_cast<WriteStream*> (s->ctx);
        if (self.fail)
            return -1;
        // Accepts only up to one chunk and returns that count, so the plug-in has to offer the
        // rest again: 10 bytes with a chunk of 4 need three writes.
        const size_t n = std::min ((size_t) size, self.chunk);
        const auto* b = static_cast<const uint8_t*> (buffer);
        self.bytes.insert (self.bytes.end(), b, b + n);
        return (int64_t) n;
    };
}

// 32-bit FNV-1a over the bytes of the text, so the same text gives the same id in every run.
clap_id hashId (const std::string& text)
{
    uint32_t hash = 2166136261u;
    for (const char c : text)
    {
        // The cast keeps bytes above 127 from being sign-extended, which would change the upper
        // bits of the hash where char is signed.
        hash ^= static_cast<unsigned char> (c);
        hash *= 16777619u;
    }
    // CLAP reserves this one value as "no id", so a hash that hits it is replaced by 0.
    return hash == CLAP_INVALID_ID ? 0u : hash;
}
} // namespace clap_test
