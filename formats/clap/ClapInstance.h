#pragma once

#include "formats/clap/ClapAbi.h"
#include "formats/clap/ClapParameters.h"
#include "formats/clap/ClapTransport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace zelk::tornavel::clap
{
class EditorWindow;
class HostMessageLoop;

// One CLAP plug-in instance around one JUCE processor.
//
// The host creates it through the factory on any thread; everything JUCE (the message manager,
// the processor, the parameters) comes to life in init() on the host's main thread, which is
// JUCE's message thread from then on. The methods carry the standard's thread rules; a host
// that keeps them never runs a main-thread method concurrently with another one, and never
// runs process() concurrently with flush().
//
// JUCE 7 has no wrapper type for CLAP: the processor is created with wrapperType_Undefined,
// which every part of the product treats as "inside a host" (it follows the host's transport).
class ClapInstance final : private juce::AudioProcessorListener
{
public:
    using ProcessorFactory = std::function<std::unique_ptr<juce::AudioProcessor>()>;

    ClapInstance (const clap_host_t& host, const clap_plugin_descriptor_t& descriptor, ProcessorFactory createProcessor);
    ~ClapInstance() override;

    const clap_plugin_t* plugin() const noexcept { return &clapPlugin; }
    static ClapInstance& of (const clap_plugin_t* plugin) noexcept { return *static_cast<ClapInstance*> (plugin->plugin_data); }

    //==============================================================================
    // clap_plugin
    bool init();                                                                  // [main]
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);    // [main]
    void deactivate();                                                            // [main]
    bool startProcessing();                                                       // [audio]
    void stopProcessing();                                                        // [audio]
    void reset();                                                                 // [audio]
    clap_process_status process (const clap_process_t& process);                  // [audio]
    const void* getExtension (const char* id) const;                              // [any]
    void onMainThread();                                                          // [main]

    // clap.audio-ports, clap.audio-ports-config, clap.configurable-audio-ports  [main]
    uint32_t audioPortCount (bool isInput) const;
    bool audioPortInfo (uint32_t index, bool isInput, clap_audio_port_info_t& info) const;
    uint32_t portConfigCount() const;
    bool portConfigInfo (uint32_t index, clap_audio_ports_config_t& config) const;
    bool selectPortConfig (clap_id configId);
    bool canApplyPortRequests (const clap_audio_port_configuration_request_t* requests, uint32_t count) const;
    bool applyPortRequests (const clap_audio_port_configuration_request_t* requests, uint32_t count);

    // clap.note-ports  [main]
    uint32_t notePortCount (bool isInput) const;
    bool notePortInfo (uint32_t index, bool isInput, clap_note_port_info_t& info) const;

    // clap.params  [main], flush [active ? audio : main]
    uint32_t parameterCount() const;
    bool parameterInfo (uint32_t index, clap_param_info_t& info) const;
    bool parameterValue (clap_id id, double& value) const;
    bool parameterValueToText (clap_id id, double value, char* out, uint32_t capacity) const;
    bool parameterTextToValue (clap_id id, const char* text, double& value) const;
    void flushParameters (const clap_input_events_t* in, const clap_output_events_t* out);

    // clap.state  [main]
    bool saveState (const clap_ostream_t& stream);
    bool loadState (const clap_istream_t& stream);

    // clap.latency, clap.tail
    uint32_t latencySamples() const;
    uint32_t tailSamples() const;

    // clap.gui  [main]
    bool guiApiSupported (const char* api, bool isFloating) const;
    bool guiCreate (const char* api, bool isFloating);
    void guiDestroy();
    bool guiSetScale (double scale);
    bool guiGetSize (uint32_t& width, uint32_t& height);
    bool guiCanResize() const;
    bool guiResizeHints (clap_gui_resize_hints_t& hints) const;
    bool guiAdjustSize (uint32_t& width, uint32_t& height) const;
    bool guiSetSize (uint32_t width, uint32_t height);
    bool guiSetParent (const clap_window_t* window);
    bool guiShow();
    bool guiHide();

    // clap.timer-support, clap.posix-fd-support  [main]
    void onTimer (clap_id timerId);
    void onFd (int fd, clap_posix_fd_flags_t flags);

private:
    // Work the host allows only on its main thread, raised from any thread.
    enum MainThreadWork : uint32_t
    {
        rescanValues = 1 << 0,
        rescanTexts = 1 << 1,
        stateDirty = 1 << 2,
        latencyChanged = 1 << 3
    };

    struct PendingMidi
    {
        uint32_t frame;
        uint8_t bytes[3];
        uint8_t size;
    };

    void requestMainThread (uint32_t work);
    void tellHost (uint32_t work); // [main]
    juce::AudioChannelSet channelSet() const;

    // The host's main thread, outside any audio-side call it runs there (a flush while
    // inactive): the main-thread calls on the host may be made at once.
    bool onHostMainThread() const;
    // Whether the host takes what the plug-in sends: processing started and a block processed
    // lately. A host may leave processing started while its transport is stopped and call
    // nothing; an edit made then only reaches it as a dirty mark. [main]
    bool hostIsProcessing() const;

    // Audio processing (audio thread, or the main thread in flush() while inactive).
    void applyParameterEvent (const clap_event_param_value_t& event);
    void queueMidi (const clap_event_midi_t& event, uint32_t frame);
    void renderUpTo (uint32_t frame, const clap_process_t& process);
    void renderSlice (uint32_t start, uint32_t end, const clap_process_t& process);
    void sendOutgoing (const clap_output_events_t* out);

    // Changes made inside the processor, from any thread.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;
    void queueChange (int index, OutgoingChanges::Kind kind, float value);

    const clap_host_t& host;
    clap_plugin_t clapPlugin {};
    ProcessorFactory createProcessor;

    const clap_host_params_t* hostParams = nullptr;
    const clap_host_state_t* hostState = nullptr;
    const clap_host_latency_t* hostLatency = nullptr;
    const clap_host_gui_t* hostGui = nullptr;

    // Destroyed in reverse: JUCE's message loop outlives the processor and its editor.
    std::unique_ptr<HostMessageLoop> messageLoop;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<ParameterMap> parameters;
    std::unique_ptr<OutgoingChanges> outgoing;
    std::unique_ptr<EditorWindow> editorWindow;

    // Main thread, fixed while active.
    int numChannels = 2;
    bool active = false;
    double sampleRate = 48000.0;
    uint32_t sliceCapacity = 0;
    int reportedLatency = 0;
    std::atomic<bool> loadingState { false };

    // Which thread is inside an audio-side call (process, reset, flush while active), and which
    // is applying a host's value to a parameter: routes the processor's notifications, so a
    // change the host made is never echoed back, and one made while processing is not recorded
    // by the host as automation. Compared with the calling thread's id: no thread storage of
    // the module's own, which a host thread would otherwise allocate on its first call.
    std::atomic<std::thread::id> audioCallThread {}, applyingHostValueThread {};

    // Audio thread.
    HostPlayHead playHead;
    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer sliceMidi;
    std::vector<PendingMidi> pendingMidi;
    size_t pendingMidiCount = 0, pendingMidiRead = 0;
    uint32_t renderedFrames = 0;
    bool processing = false;

    // Written by the audio thread, read on the main thread by hostIsProcessing(): whether
    // processing is started, and when the last block was processed (steady milliseconds, -1
    // before the first). Main thread, fixed while active: the silence after which a started
    // host counts as stopped.
    std::atomic<bool> processingStarted { false };
    std::atomic<int64_t> lastProcessMs { -1 };
    int64_t quietAfterMs = 0;

    // Main thread: the host was marked dirty in this turn of its loop (a callback, a timer, a
    // descriptor: every edit in the window arrives through one). A preset moves a hundred
    // values at once; the host hears of them once, and again in any later turn or after a save.
    bool dirtyMarkedThisTurn = false;

    std::atomic<uint32_t> mainThreadWork { 0 };

    JUCE_DECLARE_NON_COPYABLE (ClapInstance)
};
} // namespace zelk::tornavel::clap
