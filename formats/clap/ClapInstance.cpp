#include "formats/clap/ClapInstance.h"

#include "formats/clap/ClapEditorWindow.h"
#include "formats/clap/ClapMessageLoop.h"
#include "formats/clap/ClapStreams.h"
#include "model/OutsideXml.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

namespace zelk::tornavel::clap
{
namespace
{
constexpr double kFallbackSampleRate = 48000.0;
constexpr uint32_t kMaxSlice = 8192;          // longest block handed to the processor
constexpr size_t kMaxMidiPerBlock = 2048;     // further MIDI events in one block are dropped
constexpr size_t kMaxStateBytes = 64u << 20;  // a state larger than this is not ours

// A host that processes calls at least once per block. Started but silent for four of its
// longest blocks, and never less than a quarter of a second nor more than two, it has stopped.
constexpr double kQuietBlocks = 4.0;
constexpr int64_t kQuietMinMs = 250, kQuietMaxMs = 2000;

static_assert (std::atomic<int64_t>::is_always_lock_free, "the audio thread stamps its blocks without a lock");

int64_t steadyMs() noexcept
{
    using namespace std::chrono;
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

// Holds a role (inside an audio-side call, applying the host's value) for the calling thread for
// as long as it lives, and gives it back as it was. Each role is only ever taken by one thread at
// a time (the host never processes or flushes one instance on two threads at once); asking which
// thread holds it is a comparison of thread ids, which allocates nothing.
class ScopedRole
{
public:
    explicit ScopedRole (std::atomic<std::thread::id>& roleToHold) noexcept
        : role (roleToHold), previous (roleToHold.exchange (std::this_thread::get_id()))
    {
    }
    ~ScopedRole() { role.store (previous); }

private:
    std::atomic<std::thread::id>& role;
    const std::thread::id previous;
    JUCE_DECLARE_NON_COPYABLE (ScopedRole)
};

bool heldHere (const std::atomic<std::thread::id>& role) noexcept
{
    return role.load() == std::this_thread::get_id();
}

template <typename Event>
const Event* eventAs (const clap_event_header_t* header) noexcept
{
    return header->size >= sizeof (Event) ? reinterpret_cast<const Event*> (header) : nullptr;
}

// The processor keeps its state as JUCE keeps XML in a memory block: "VC2!", the text's
// length (32 bits, little-endian), the UTF-8 text and a zero. JUCE's own reader accepts a text
// cut off in the middle of a tag, and the processor would load what is left: defaults for
// everything the stream lost. A stream that ends before the length it announced, or anything
// else, is refused here, and the instance keeps its state.
bool isWholeBinaryXml (const juce::MemoryBlock& state)
{
    // The processor's own reader, as it will read the block.
    return state.getSize() <= (size_t) std::numeric_limits<int>::max()
           && zelk::tornavel::readXmlStateBlock (state.getData(), state.getSize()).isValid();
}

template <typename Extension>
const Extension* hostExtension (const clap_host_t& host, const char* id)
{
    return host.get_extension != nullptr ? static_cast<const Extension*> (host.get_extension (&host, id)) : nullptr;
}

//==============================================================================
// The clap_plugin function table.
bool pluginInit (const clap_plugin_t* p) { return ClapInstance::of (p).init(); }
void pluginDestroy (const clap_plugin_t* p) { delete &ClapInstance::of (p); }
bool pluginActivate (const clap_plugin_t* p, double rate, uint32_t minFrames, uint32_t maxFrames)
{
    return ClapInstance::of (p).activate (rate, minFrames, maxFrames);
}
void pluginDeactivate (const clap_plugin_t* p) { ClapInstance::of (p).deactivate(); }
bool pluginStartProcessing (const clap_plugin_t* p) { return ClapInstance::of (p).startProcessing(); }
void pluginStopProcessing (const clap_plugin_t* p) { ClapInstance::of (p).stopProcessing(); }
void pluginReset (const clap_plugin_t* p) { ClapInstance::of (p).reset(); }
clap_process_status pluginProcess (const clap_plugin_t* p, const clap_process_t* process)
{
    return process != nullptr ? ClapInstance::of (p).process (*process) : CLAP_PROCESS_ERROR;
}
const void* pluginGetExtension (const clap_plugin_t* p, const char* id)
{
    return id != nullptr ? ClapInstance::of (p).getExtension (id) : nullptr;
}
void pluginOnMainThread (const clap_plugin_t* p) { ClapInstance::of (p).onMainThread(); }
} // namespace

//==============================================================================
ClapInstance::ClapInstance (const clap_host_t& h, const clap_plugin_descriptor_t& descriptor, ProcessorFactory factory)
    : host (h), createProcessor (std::move (factory))
{
    clapPlugin.desc = &descriptor;
    clapPlugin.plugin_data = this;
    clapPlugin.init = pluginInit;
    clapPlugin.destroy = pluginDestroy;
    clapPlugin.activate = pluginActivate;
    clapPlugin.deactivate = pluginDeactivate;
    clapPlugin.start_processing = pluginStartProcessing;
    clapPlugin.stop_processing = pluginStopProcessing;
    clapPlugin.reset = pluginReset;
    clapPlugin.process = pluginProcess;
    clapPlugin.get_extension = pluginGetExtension;
    clapPlugin.on_main_thread = pluginOnMainThread;
}

ClapInstance::~ClapInstance()
{
    if (active)
        deactivate();

    editorWindow.reset();
    if (processor != nullptr)
        processor->removeListener (this);
    outgoing.reset();
    parameters.reset();
    processor.reset();
    messageLoop.reset(); // last: may shut JUCE down with the last instance
}

bool ClapInstance::init()
{
    if (processor != nullptr)
        return true;

    hostParams = hostExtension<clap_host_params_t> (host, CLAP_EXT_PARAMS);
    hostState = hostExtension<clap_host_state_t> (host, CLAP_EXT_STATE);
    hostLatency = hostExtension<clap_host_latency_t> (host, CLAP_EXT_LATENCY);
    hostGui = hostExtension<clap_host_gui_t> (host, CLAP_EXT_GUI);

    messageLoop = std::make_unique<HostMessageLoop> (host);
    processor = createProcessor != nullptr ? createProcessor() : nullptr;
    if (processor == nullptr)
    {
        messageLoop.reset();
        return false;
    }

    numChannels = processor->getMainBusNumInputChannels() == 1 ? 1 : 2;
    processor->setPlayHead (&playHead);
    parameters = std::make_unique<ParameterMap> (*processor);
    outgoing = std::make_unique<OutgoingChanges> (parameters->size());
    reportedLatency = processor->getLatencySamples();
    processor->addListener (this);
    return true;
}

juce::AudioChannelSet ClapInstance::channelSet() const
{
    return numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
}

bool ClapInstance::activate (double rate, uint32_t, uint32_t maxFrames)
{
    if (processor == nullptr || active)
        return false;

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet());
    layout.outputBuses.add (channelSet());
    if (! processor->setBusesLayout (layout))
        return false;

    sampleRate = (std::isfinite (rate) && rate > 0.0) ? rate : kFallbackSampleRate;
    sliceCapacity = maxFrames == 0 ? kMaxSlice : juce::jmin (maxFrames, kMaxSlice);
    quietAfterMs = juce::jlimit (kQuietMinMs, kQuietMaxMs, (int64_t) std::ceil (kQuietBlocks * 1000.0 * maxFrames / sampleRate));

    scratch.setSize (numChannels, (int) sliceCapacity, false, true, false);
    sliceMidi.ensureSize (kMaxMidiPerBlock * 16);
    pendingMidi.assign (kMaxMidiPerBlock, PendingMidi {});
    playHead.prepare (sampleRate);

    processor->setNonRealtime (false);
    processor->setRateAndBufferSizeDetails (sampleRate, (int) sliceCapacity);
    processor->prepareToPlay (sampleRate, (int) sliceCapacity);

    // The latency may change only here, while the host activates us.
    const int latency = processor->getLatencySamples();
    if (latency != reportedLatency)
    {
        reportedLatency = latency;
        if (hostLatency != nullptr && hostLatency->changed != nullptr)
            hostLatency->changed (&host);
    }

    active = true;
    return true;
}

void ClapInstance::deactivate()
{
    if (! active)
        return;

    processor->releaseResources();
    active = false;
    processing = false;
    processingStarted.store (false);
}

bool ClapInstance::startProcessing()
{
    processing = active;
    processingStarted.store (active);
    return active;
}

void ClapInstance::stopProcessing()
{
    processing = false;
    processingStarted.store (false);
}

void ClapInstance::reset()
{
    if (! active)
        return;

    const ScopedRole role (audioCallThread);
    processor->reset();
    pendingMidiCount = pendingMidiRead = 0;
}

//==============================================================================
clap_process_status ClapInstance::process (const clap_process_t& p)
{
    if (! active)
        return CLAP_PROCESS_ERROR;

    const ScopedRole role (audioCallThread);
    const juce::ScopedNoDenormals noDenormals;
    lastProcessMs.store (steadyMs());

    const uint32_t frames = p.frames_count;
    const uint32_t lastFrame = frames > 0 ? frames - 1 : 0;
    playHead.beginBlock (p.transport);
    pendingMidiCount = pendingMidiRead = 0;
    renderedFrames = 0;

    const auto* in = p.in_events;
    const uint32_t numEvents = (in != nullptr && in->size != nullptr && in->get != nullptr) ? in->size (in) : 0;

    for (uint32_t i = 0; i < numEvents; ++i)
    {
        const auto* header = in->get (in, i);
        if (header == nullptr || header->space_id != CLAP_CORE_EVENT_SPACE_ID)
            continue;

        // Late or unsorted events happen at the earliest moment still to come.
        const uint32_t frame = juce::jmax (renderedFrames, juce::jmin (header->time, lastFrame));

        switch (header->type)
        {
            case CLAP_EVENT_PARAM_VALUE:
                if (const auto* event = eventAs<clap_event_param_value_t> (header))
                {
                    renderUpTo (frame, p);
                    applyParameterEvent (*event);
                }
                break;

            case CLAP_EVENT_TRANSPORT:
                if (const auto* event = eventAs<clap_event_transport_t> (header))
                {
                    renderUpTo (frame, p);
                    playHead.update (*event, frame);
                }
                break;

            case CLAP_EVENT_MIDI:
                if (const auto* event = eventAs<clap_event_midi_t> (header))
                    queueMidi (*event, frame);
                break;

            default:
                break;
        }
    }

    renderUpTo (frames, p);

    for (uint32_t i = 0; i < p.audio_outputs_count && p.audio_outputs != nullptr; ++i)
        p.audio_outputs[i].constant_mask = 0;

    sendOutgoing (p.out_events);
    return CLAP_PROCESS_CONTINUE;
}

void ClapInstance::applyParameterEvent (const clap_event_param_value_t& event)
{
    const int index = parameters->indexOf (event.param_id, event.cookie);
    if (index < 0 || ! std::isfinite (event.value))
        return;

    auto& parameter = parameters->parameter (index);
    const float normalised = parameters->toNormalised (index, event.value);
    if (parameter.getValue() == normalised)
        return;

    // As JUCE's own wrappers do: the value, then the listeners (the parameter tree's atomics,
    // the editor's attachments), without telling the host what it just told us.
    const ScopedRole applying (applyingHostValueThread);
    parameter.setValue (normalised);
    parameter.sendValueChangedMessageToListeners (normalised);
}

void ClapInstance::queueMidi (const clap_event_midi_t& event, uint32_t frame)
{
    const uint8_t status = event.data[0];
    if (event.port_index != 0 || status < 0x80 || status == 0xf0 || status == 0xf7)
        return; // running status is not allowed; system exclusive has its own event
    if (pendingMidiCount >= pendingMidi.size())
        return;

    auto& slot = pendingMidi[pendingMidiCount];
    if (pendingMidiCount > 0)
        frame = juce::jmax (frame, pendingMidi[pendingMidiCount - 1].frame);

    slot.frame = frame;
    slot.size = (uint8_t) juce::jlimit (1, 3, juce::MidiMessage::getMessageLengthFromFirstByte (status));
    std::memcpy (slot.bytes, event.data, sizeof (slot.bytes));
    ++pendingMidiCount;
}

void ClapInstance::renderUpTo (uint32_t frame, const clap_process_t& p)
{
    while (renderedFrames < frame)
    {
        const uint32_t end = juce::jmin (frame, renderedFrames + sliceCapacity);
        renderSlice (renderedFrames, end, p);
        renderedFrames = end;
    }
}

void ClapInstance::renderSlice (uint32_t start, uint32_t end, const clap_process_t& p)
{
    const int numSamples = (int) (end - start);
    const auto* input = p.audio_inputs_count > 0 ? p.audio_inputs : nullptr;
    auto* output = p.audio_outputs_count > 0 ? p.audio_outputs : nullptr;

    // The processor works in place on our own buffer: the host's input and output may be the
    // same memory, or hold a different number of channels than the layout promised.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* destination = scratch.getWritePointer (ch);
        const float* source = (input != nullptr && input->data32 != nullptr && (uint32_t) ch < input->channel_count)
                                  ? input->data32[ch]
                                  : nullptr;
        if (source != nullptr)
            juce::FloatVectorOperations::copy (destination, source + start, numSamples);
        else
            juce::FloatVectorOperations::clear (destination, numSamples);
    }

    sliceMidi.clear();
    while (pendingMidiRead < pendingMidiCount && pendingMidi[pendingMidiRead].frame < end)
    {
        const auto& message = pendingMidi[pendingMidiRead++];
        sliceMidi.addEvent (message.bytes, message.size, (int) (message.frame - start));
    }

    juce::AudioBuffer<float> block (scratch.getArrayOfWritePointers(), numChannels, numSamples);
    playHead.moveTo (start);
    {
        // Never waits: a processor suspended (or being reconfigured) plays silence meanwhile.
        const juce::ScopedTryLock callbackLock (processor->getCallbackLock());
        if (callbackLock.isLocked() && ! processor->isSuspended())
            processor->processBlock (block, sliceMidi);
        else
            block.clear();
    }

    if (output == nullptr || output->data32 == nullptr)
        return;

    for (uint32_t ch = 0; ch < output->channel_count; ++ch)
    {
        float* destination = output->data32[ch];
        if (destination == nullptr)
            continue;
        if ((int) ch < numChannels)
            juce::FloatVectorOperations::copy (destination + start, scratch.getReadPointer ((int) ch), numSamples);
        else
            juce::FloatVectorOperations::clear (destination + start, numSamples);
    }
}

void ClapInstance::sendOutgoing (const clap_output_events_t* out)
{
    if (out == nullptr || out->try_push == nullptr)
        return; // the changes wait for a call that can take them

    outgoing->drain ([this, out] (int index, OutgoingChanges::Kind kind, float normalised, bool fromAudio) {
        const clap_id id = parameters->idAt (index);

        if (kind == OutgoingChanges::Kind::value)
        {
            clap_event_param_value_t event {};
            event.header.size = sizeof (event);
            event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
            event.header.type = CLAP_EVENT_PARAM_VALUE;
            event.header.flags = fromAudio ? (uint32_t) CLAP_EVENT_DONT_RECORD : 0u;
            event.param_id = id;
            event.cookie = parameters->cookieAt (index);
            event.note_id = -1;
            event.port_index = event.channel = event.key = -1;
            event.value = normalised >= 0.0f ? parameters->toHost (index, normalised) : parameters->currentHostValue (index);
            out->try_push (out, &event.header);
        }
        else
        {
            clap_event_param_gesture_t event {};
            event.header.size = sizeof (event);
            event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
            event.header.type = kind == OutgoingChanges::Kind::gestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                                            : CLAP_EVENT_PARAM_GESTURE_END;
            event.param_id = id;
            out->try_push (out, &event.header);
        }
    });
}

//==============================================================================
void ClapInstance::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    if (heldHere (applyingHostValueThread) || outgoing == nullptr)
        return;
    if (heldHere (audioCallThread))
    {
        outgoing->markFromAudio (index); // e.g. a MIDI-mapped controller
        return;
    }
    if (loadingState.load())
        return;

    queueChange (index, OutgoingChanges::Kind::value, value);

    // An edit in the window while the host processes nothing waits for a flush that such a
    // host may never make (some flush only while processing): it learns at once that the
    // session changed. A processing host takes the value with its next block, as before.
    if (onHostMainThread() && ! hostIsProcessing())
        tellHost (stateDirty);
}

void ClapInstance::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (! heldHere (audioCallThread) && outgoing != nullptr && ! loadingState.load())
        queueChange (index, OutgoingChanges::Kind::gestureBegin, -1.0f);
}

void ClapInstance::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (! heldHere (audioCallThread) && outgoing != nullptr && ! loadingState.load())
        queueChange (index, OutgoingChanges::Kind::gestureEnd, -1.0f);
}

void ClapInstance::queueChange (int index, OutgoingChanges::Kind kind, float value)
{
    if (index < 0 || index >= parameters->size())
        return;

    // The first change since the host last took them: ask it to come and take them.
    if (outgoing->push (index, kind, value) && hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush (&host);
}

void ClapInstance::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    // What a state load moves (the program, the state beyond the parameters) is what the host
    // just handed over: it is neither news nor a change to save. The load runs on the main
    // thread; a notice from the audio thread meanwhile is the audio's own.
    const bool fromStateLoad = loadingState.load() && juce::MessageManager::existsAndIsCurrentThread();
    uint32_t work = 0;
    if (details.parameterInfoChanged)
        work |= rescanTexts;
    if (details.programChanged && ! fromStateLoad)
    {
        work |= rescanValues;
        // A preset picked while the host processes nothing is an edit to save, like a knob.
        if (onHostMainThread() && ! hostIsProcessing())
            work |= stateDirty;
    }
    if (details.nonParameterStateChanged && ! fromStateLoad)
        work |= stateDirty;
    if (details.latencyChanged)
        work |= latencyChanged;
    requestMainThread (work);
}

void ClapInstance::requestMainThread (uint32_t work)
{
    // Already on the host's main thread: the dirty mark and the values rescan go at once, so a
    // host that never calls on_main_thread hears of them too, and one that does gets the same
    // calls, only sooner. Texts and latency still wait for its callback.
    if (onHostMainThread())
    {
        constexpr uint32_t atOnce = rescanValues | stateDirty;
        tellHost (work & atOnce);
        work &= ~atOnce;
    }

    if (work == 0)
        return;
    if ((mainThreadWork.fetch_or (work) & work) != work && host.request_callback != nullptr)
        host.request_callback (&host);
}

bool ClapInstance::onHostMainThread() const
{
    return processor != nullptr && juce::MessageManager::existsAndIsCurrentThread() && ! heldHere (audioCallThread);
}

bool ClapInstance::hostIsProcessing() const
{
    if (! active || ! processingStarted.load())
        return false;
    const int64_t last = lastProcessMs.load();
    return last >= 0 && steadyMs() - last < quietAfterMs;
}

void ClapInstance::onMainThread()
{
    if (processor == nullptr)
        return;

    dirtyMarkedThisTurn = false;
    tellHost (mainThreadWork.exchange (0));
    messageLoop->refreshDescriptors();
    messageLoop->dispatchPending();
}

void ClapInstance::tellHost (uint32_t work)
{
    uint32_t rescan = 0;
    if ((work & rescanValues) != 0)
        rescan |= CLAP_PARAM_RESCAN_VALUES;
    if ((work & rescanTexts) != 0)
        rescan |= CLAP_PARAM_RESCAN_TEXT | CLAP_PARAM_RESCAN_INFO;
    if (rescan != 0 && hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (&host, rescan);

    if ((work & stateDirty) != 0 && ! dirtyMarkedThisTurn && hostState != nullptr && hostState->mark_dirty != nullptr)
    {
        dirtyMarkedThisTurn = true;
        hostState->mark_dirty (&host);
    }

    if ((work & latencyChanged) != 0)
    {
        const int latency = processor->getLatencySamples();
        if (latency != reportedLatency)
        {
            // While active the latency may only change through a restart.
            if (active)
            {
                if (host.request_restart != nullptr)
                    host.request_restart (&host);
            }
            else
            {
                reportedLatency = latency;
                if (hostLatency != nullptr && hostLatency->changed != nullptr)
                    hostLatency->changed (&host);
            }
        }
    }
}

//==============================================================================
uint32_t ClapInstance::audioPortCount (bool) const
{
    return processor != nullptr ? 1 : 0;
}

bool ClapInstance::audioPortInfo (uint32_t index, bool isInput, clap_audio_port_info_t& info) const
{
    if (processor == nullptr || index != 0)
        return false;

    info = {};
    info.id = 0;
    const auto* bus = processor->getBus (isInput, 0);
    const auto name = bus != nullptr ? bus->getName() : juce::String (isInput ? "Input" : "Output");
    name.copyToUTF8 (info.name, sizeof (info.name));
    info.flags = CLAP_AUDIO_PORT_IS_MAIN;
    info.channel_count = (uint32_t) numChannels;
    info.port_type = numChannels == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
    info.in_place_pair = 0; // the port of the same id on the other side
    return true;
}

namespace
{
struct PortConfig
{
    clap_id id;
    const char* name;
    int channels;
};
constexpr PortConfig kPortConfigs[] = { { 0, "Stereo", 2 }, { 1, "Mono", 1 } };
} // namespace

uint32_t ClapInstance::portConfigCount() const
{
    return (uint32_t) std::size (kPortConfigs);
}

bool ClapInstance::portConfigInfo (uint32_t index, clap_audio_ports_config_t& config) const
{
    if (index >= portConfigCount())
        return false;

    const auto& preset = kPortConfigs[index];
    config = {};
    config.id = preset.id;
    std::strncpy (config.name, preset.name, sizeof (config.name) - 1);
    config.input_port_count = config.output_port_count = 1;
    config.has_main_input = config.has_main_output = true;
    config.main_input_channel_count = config.main_output_channel_count = (uint32_t) preset.channels;
    config.main_input_port_type = config.main_output_port_type = preset.channels == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
    return true;
}

bool ClapInstance::selectPortConfig (clap_id configId)
{
    if (processor == nullptr || active)
        return false;

    for (const auto& preset : kPortConfigs)
    {
        if (preset.id == configId)
        {
            numChannels = preset.channels;
            return true;
        }
    }
    return false;
}

bool ClapInstance::canApplyPortRequests (const clap_audio_port_configuration_request_t* requests, uint32_t count) const
{
    if (processor == nullptr || active || (requests == nullptr && count > 0))
        return false;

    // Input and output always share one layout: every request must name the same one.
    uint32_t channels = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto& request = requests[i];
        if (request.port_index != 0 || request.channel_count < 1 || request.channel_count > 2)
            return false;
        if (request.port_type != nullptr && request.port_type[0] != 0
            && std::strcmp (request.port_type, request.channel_count == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO) != 0)
            return false;
        if (channels != 0 && channels != request.channel_count)
            return false;
        channels = request.channel_count;
    }
    return true;
}

bool ClapInstance::applyPortRequests (const clap_audio_port_configuration_request_t* requests, uint32_t count)
{
    if (! canApplyPortRequests (requests, count))
        return false;
    if (count > 0)
        numChannels = (int) requests[0].channel_count;
    return true;
}

uint32_t ClapInstance::notePortCount (bool isInput) const
{
    return isInput && processor != nullptr && processor->acceptsMidi() ? 1 : 0;
}

bool ClapInstance::notePortInfo (uint32_t index, bool isInput, clap_note_port_info_t& info) const
{
    if (index >= notePortCount (isInput))
        return false;

    info = {};
    info.id = 0;
    info.supported_dialects = CLAP_NOTE_DIALECT_MIDI;
    info.preferred_dialect = CLAP_NOTE_DIALECT_MIDI;
    std::strncpy (info.name, "MIDI Input", sizeof (info.name) - 1);
    return true;
}

//==============================================================================
uint32_t ClapInstance::parameterCount() const
{
    return parameters != nullptr ? (uint32_t) parameters->size() : 0;
}

bool ClapInstance::parameterInfo (uint32_t index, clap_param_info_t& info) const
{
    return parameters != nullptr && index < parameterCount() && parameters->fillInfo ((int) index, info);
}

bool ClapInstance::parameterValue (clap_id id, double& value) const
{
    const int index = parameters != nullptr ? parameters->indexOf (id) : -1;
    if (index < 0)
        return false;
    value = parameters->currentHostValue (index);
    return true;
}

bool ClapInstance::parameterValueToText (clap_id id, double value, char* out, uint32_t capacity) const
{
    const int index = parameters != nullptr ? parameters->indexOf (id) : -1;
    return index >= 0 && parameters->valueToText (index, value, out, capacity);
}

bool ClapInstance::parameterTextToValue (clap_id id, const char* text, double& value) const
{
    const int index = parameters != nullptr ? parameters->indexOf (id) : -1;
    return index >= 0 && parameters->textToValue (index, text, value);
}

void ClapInstance::flushParameters (const clap_input_events_t* in, const clap_output_events_t* out)
{
    if (parameters == nullptr)
        return;

    const ScopedRole role (audioCallThread);

    const uint32_t numEvents = (in != nullptr && in->size != nullptr && in->get != nullptr) ? in->size (in) : 0;
    for (uint32_t i = 0; i < numEvents; ++i)
    {
        const auto* header = in->get (in, i);
        if (header != nullptr && header->space_id == CLAP_CORE_EVENT_SPACE_ID && header->type == CLAP_EVENT_PARAM_VALUE)
            if (const auto* event = eventAs<clap_event_param_value_t> (header))
                applyParameterEvent (*event);
    }

    sendOutgoing (out);
}

//==============================================================================
bool ClapInstance::saveState (const clap_ostream_t& stream)
{
    if (processor == nullptr)
        return false;

    dirtyMarkedThisTurn = false; // saved: the next edit is news to the host again
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    return writeAll (stream, state.getData(), state.getSize());
}

bool ClapInstance::loadState (const clap_istream_t& stream)
{
    if (processor == nullptr)
        return false;

    juce::MemoryBlock state;
    if (! readAll (stream, state, kMaxStateBytes) || state.getSize() == 0)
        return false;

    if (! isWholeBinaryXml (state))
        return false;
    const int size = (int) state.getSize();

    loadingState.store (true);
    processor->setStateInformation (state.getData(), size);
    loadingState.store (false);
    dirtyMarkedThisTurn = false; // the host holds this state as saved: the next edit is news

    // The host asked for this state and reads every value back (params.get_value) once the load
    // returns, so the load tells it nothing more: no rescan, no dirty mark, no automation. A
    // host that compares what it cached with what a rescan reports would otherwise mark the
    // session it is opening as modified.
    return true;
}

uint32_t ClapInstance::latencySamples() const
{
    return processor != nullptr ? (uint32_t) juce::jmax (0, processor->getLatencySamples()) : 0;
}

uint32_t ClapInstance::tailSamples() const
{
    if (processor == nullptr)
        return 0;

    const double seconds = processor->getTailLengthSeconds();
    if (std::isnan (seconds) || seconds <= 0.0)
        return 0;

    const double samples = std::ceil (seconds * sampleRate);
    return samples >= (double) INT32_MAX ? (uint32_t) INT32_MAX : (uint32_t) samples;
}

//==============================================================================
bool ClapInstance::guiApiSupported (const char* api, bool isFloating) const
{
    // JUCE opens its own connection to the X server the host's window lives on.
    const char* display = std::getenv ("DISPLAY");
    return api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0 && ! isFloating && processor != nullptr
           && processor->hasEditor() && display != nullptr && display[0] != 0;
}

bool ClapInstance::guiCreate (const char* api, bool isFloating)
{
    if (! guiApiSupported (api, isFloating))
        return false;
    if (editorWindow != nullptr)
        return true;

    editorWindow = std::make_unique<EditorWindow> (*processor, [this] (uint32_t width, uint32_t height) {
        return hostGui != nullptr && hostGui->request_resize != nullptr && hostGui->request_resize (&host, width, height);
    });

    if (! editorWindow->hasEditor())
    {
        editorWindow.reset();
        return false;
    }
    return true;
}

void ClapInstance::guiDestroy()
{
    editorWindow.reset();
}

bool ClapInstance::guiSetScale (double scale)
{
    if (editorWindow == nullptr || ! std::isfinite (scale) || scale <= 0.0)
        return false;
    editorWindow->setHostScale (scale);
    return true;
}

bool ClapInstance::guiGetSize (uint32_t& width, uint32_t& height)
{
    if (editorWindow == nullptr)
        return false;
    editorWindow->getPhysicalSize (width, height);
    return true;
}

bool ClapInstance::guiCanResize() const
{
    return editorWindow != nullptr && editorWindow->canResize();
}

bool ClapInstance::guiResizeHints (clap_gui_resize_hints_t& hints) const
{
    if (editorWindow == nullptr)
        return false;
    editorWindow->fillResizeHints (hints);
    return true;
}

bool ClapInstance::guiAdjustSize (uint32_t& width, uint32_t& height) const
{
    return editorWindow != nullptr && editorWindow->adjustPhysicalSize (width, height);
}

bool ClapInstance::guiSetSize (uint32_t width, uint32_t height)
{
    return editorWindow != nullptr && editorWindow->setPhysicalSize (width, height);
}

bool ClapInstance::guiSetParent (const clap_window_t* window)
{
    if (editorWindow == nullptr || window == nullptr || window->api == nullptr
        || std::strcmp (window->api, CLAP_WINDOW_API_X11) != 0)
        return false;

    const bool attached = editorWindow->attachTo (window->x11);
    messageLoop->refreshDescriptors(); // the X display is open now
    return attached;
}

bool ClapInstance::guiShow()
{
    if (editorWindow == nullptr)
        return false;
    editorWindow->setVisible (true);
    return true;
}

bool ClapInstance::guiHide()
{
    if (editorWindow == nullptr)
        return false;
    editorWindow->setVisible (false);
    return true;
}

void ClapInstance::onTimer (clap_id timerId)
{
    dirtyMarkedThisTurn = false;
    if (messageLoop != nullptr && messageLoop->ownsTimer (timerId))
        messageLoop->onTimer (timerId);
}

void ClapInstance::onFd (int fd, clap_posix_fd_flags_t flags)
{
    dirtyMarkedThisTurn = false;
    if (messageLoop != nullptr)
        messageLoop->onFd (fd, flags);
}
} // namespace zelk::tornavel::clap
