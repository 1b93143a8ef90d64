// The CLAP adapter around a probe processor of the test's own: what reaches processBlock (slices,
// MIDI positions, parameter values, the play head) and what goes back to the host.
#include "clap/ClapTestHost.h"
#include "editor/EditorSettings.h"
#include "editor/ZelkTornavelEditor.h"
#include "formats/clap/ClapEditorWindow.h"
#include "formats/clap/ClapInstance.h"
#include "params/ParamIndices.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/BareProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace clap_test;
using zelk::tornavel::clap::ClapInstance;

namespace
{
// Records every processBlock call; multiplies the audio by its gain parameter. A controller 7
// message switches "on" from the audio thread, the way a MIDI-mapped controller does.
class Probe final : public zelk::test::BareProcessor
{
public:
    struct Call
    {
        int numSamples = 0;
        int numChannels = 0;
        float gain = 0.0f;
        std::vector<std::pair<int, std::array<juce::uint8, 3>>> midi;
        juce::Optional<juce::AudioPlayHead::PositionInfo> position;
    };

    Probe()
        : BareProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        addParameter (gain = new juce::AudioParameterFloat (juce::ParameterID { "gain", 1 }, "Gain",
                                                            juce::NormalisableRange<float> (0.0f, 4.0f, 0.0f, 0.5f), 1.0f));
        addParameter (steps = new juce::AudioParameterInt (juce::ParameterID { "steps", 1 }, "Steps", 1, 64, 16));
        addParameter (mode = new juce::AudioParameterChoice (juce::ParameterID { "mode", 1 }, "Mode",
                                                             juce::StringArray { "KNIFE", "GLASS", "STONE" }, 0));
        addParameter (on = new juce::AudioParameterBool (juce::ParameterID { "on", 1 }, "On", false));
    }

    const juce::String getName() const override { return "Probe"; }
    void prepareToPlay (double rate, int block) override
    {
        preparedRate = rate;
        preparedBlock = block;
        calls.reserve (4096);
    }
    void releaseResources() override { ++releases; }
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        const auto in = layouts.getMainInputChannelSet();
        return in == layouts.getMainOutputChannelSet()
               && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
    }

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        Call call;
        call.numSamples = buffer.getNumSamples();
        call.numChannels = buffer.getNumChannels();
        call.gain = gain->get();
        for (const auto metadata : midi)
        {
            std::array<juce::uint8, 3> bytes {};
            std::memcpy (bytes.data(), metadata.data, (size_t) juce::jmin (3, metadata.numBytes));
            call.midi.emplace_back (metadata.samplePosition, bytes);
            if (bytes[0] == 0xb0 && bytes[1] == 7)
                on->setValueNotifyingHost (bytes[2] >= 64 ? 1.0f : 0.0f);
        }
        if (auto* head = getPlayHead())
            call.position = head->getPosition();
        calls.push_back (std::move (call));
        buffer.applyGain (gain->get());
    }

    double getTailLengthSeconds() const override { return 2.0; }
    bool acceptsMidi() const override { return true; }

    void getStateInformation (juce::MemoryBlock& data) override
    {
        juce::XmlElement xml ("PROBE");
        for (auto* p : getParameters())
            xml.setAttribute ("p" + juce::String (p->getParameterIndex()), p->getValue());
        copyXmlToBinary (xml, data);
    }

    // Like the product's processor, a load moves the values one by one and then tells of the
    // program and the state beyond the parameters.
    void setStateInformation (const void* data, int size) override
    {
        if (auto xml = getXmlFromBinary (data, size))
        {
            for (auto* p : getParameters())
                p->setValueNotifyingHost ((float) xml->getDoubleAttribute ("p" + juce::String (p->getParameterIndex()), p->getValue()));
            updateHostDisplay (ChangeDetails().withProgramChanged (true).withNonParameterStateChanged (true));
        }
    }

    juce::AudioParameterFloat* gain = nullptr;
    juce::AudioParameterInt* steps = nullptr;
    juce::AudioParameterChoice* mode = nullptr;
    juce::AudioParameterBool* on = nullptr;
    std::vector<Call> calls;
    double preparedRate = 0.0;
    int preparedBlock = 0;
    int releases = 0;
};

const char* const kFeatures[] = { "audio-effect", nullptr };
const clap_plugin_descriptor_t kDescriptor { CLAP_VERSION_INIT, "test.probe", "Probe", "", "", "", "", "1", "", kFeatures };

// A probe inside the adapter, created and destroyed through the ABI.
struct Fixture
{
    Fixture()
    {
        auto* instance = new ClapInstance (*host.host(), kDescriptor, [this] {
            auto made = std::make_unique<Probe>();
            probe = made.get();
            return std::unique_ptr<juce::AudioProcessor> (std::move (made));
        });
        plugin.adopt (instance->plugin());
    }

    clap_id idOf (const juce::AudioProcessorParameter* parameter) const
    {
        return plugin.parameterInfos()[(size_t) parameter->getParameterIndex()].id;
    }

    TestHost host;
    Probe* probe = nullptr;
    Plugin plugin { host, static_cast<const clap_plugin_t*> (nullptr) };
};
} // namespace

//==============================================================================
TEST (ClapAdapter, CutsBlocksAtParameterEventsAndKeepsMidiAtItsOffsets)
{
    Fixture f;
    ASSERT_TRUE (f.plugin.valid());
    ASSERT_TRUE (f.plugin.activate (48000.0, 1, 512));
    const clap_id gainId = f.idOf (f.probe->gain);

    AudioBlock audio (2, 512);
    for (auto& channel : audio.input)
        std::fill (channel.begin(), channel.end(), 1.0f);

    EventList events;
    events.midi (0, 0x90, 60, 100);
    events.midi (50, 0xb0, 1, 10);
    events.param (100, gainId, 0.5);
    events.midi (100, 0xb0, 1, 20); // after the change at the same time
    events.param (300, gainId, 1.0);
    events.midi (350, 0xc0, 5, 0);  // a two-byte message
    events.midi (511, 0x80, 60, 0);
    f.plugin.process (audio, &events);

    const auto& calls = f.probe->calls;
    ASSERT_EQ (calls.size(), 3u);
    EXPECT_EQ (calls[0].numSamples, 100);
    EXPECT_EQ (calls[1].numSamples, 200);
    EXPECT_EQ (calls[2].numSamples, 212);

    const float knobAtHalf = f.probe->gain->convertFrom0to1 (0.5f);
    EXPECT_FLOAT_EQ (calls[0].gain, 1.0f);
    EXPECT_FLOAT_EQ (calls[1].gain, knobAtHalf);
    EXPECT_FLOAT_EQ (calls[2].gain, 4.0f);

    ASSERT_EQ (calls[0].midi.size(), 2u);
    EXPECT_EQ (calls[0].midi[0].first, 0);
    EXPECT_EQ (calls[0].midi[1].first, 50);
    ASSERT_EQ (calls[1].midi.size(), 1u);
    EXPECT_EQ (calls[1].midi[0].first, 0);
    EXPECT_EQ (calls[1].midi[0].second[2], 20);
    ASSERT_EQ (calls[2].midi.size(), 2u);
    EXPECT_EQ (calls[2].midi[0].first, 50);
    EXPECT_EQ (calls[2].midi[0].second[0], 0xc0);
    EXPECT_EQ (calls[2].midi[1].first, 211);

    // Sample-accurate: each stretch of the output carries the gain that held there.
    for (const auto& channel : audio.output)
    {
        EXPECT_FLOAT_EQ (channel[99], 1.0f);
        EXPECT_FLOAT_EQ (channel[100], knobAtHalf);
        EXPECT_FLOAT_EQ (channel[299], knobAtHalf);
        EXPECT_FLOAT_EQ (channel[300], 4.0f);
        EXPECT_FLOAT_EQ (channel[511], 4.0f);
    }
}

TEST (ClapAdapter, PreparesOnceAndCutsOverlongBlocks)
{
    Fixture f;
    ASSERT_TRUE (f.plugin.portsConfig->select (f.plugin.plugin, 1)); // mono
    ASSERT_TRUE (f.plugin.activate (44100.0, 1, 256));
    EXPECT_EQ (f.probe->preparedRate, 44100.0);
    EXPECT_EQ (f.probe->preparedBlock, 256);
    EXPECT_EQ (f.probe->getTotalNumInputChannels(), 1);
    EXPECT_EQ (f.probe->getTotalNumOutputChannels(), 1);

    AudioBlock audio (1, 1000);
    audio.fillTestSignal (1);
    f.plugin.process (audio);
    ASSERT_EQ (f.probe->calls.size(), 4u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (f.probe->calls[i].numSamples, 256);
    EXPECT_EQ (f.probe->calls[3].numSamples, 232);
    EXPECT_EQ (f.probe->calls[0].numChannels, 1);
    for (uint32_t i = 0; i < audio.frames; ++i)
        ASSERT_FLOAT_EQ (audio.output[0][i], audio.input[0][i]); // gain 1

    // A block of no frames reaches nobody; deactivation releases.
    AudioBlock empty (1, 0);
    f.plugin.process (empty);
    EXPECT_EQ (f.probe->calls.size(), 4u);
    f.plugin.deactivate();
    EXPECT_EQ (f.probe->releases, 1);
}

TEST (ClapAdapter, PlayHeadFollowsTheHostTransportThroughTheBlock)
{
    Fixture f;
    ASSERT_TRUE (f.plugin.activate (48000.0, 1, 96000));
    const clap_id gainId = f.idOf (f.probe->gain);

    // 120 BPM in 3/4 from quarter note 4 (bar 1 starts at 3): four beats, cut into slices by
    // the longest block prepared and by two parameter changes; bar 2 starts at 6.
    auto transport = makeTransport (120.0, 4.0, true, 3, 4);
    EventList events;
    events.param (24000, gainId, 0.5);
    events.param (47000, gainId, 0.6);
    AudioBlock audio (2, 96000);
    f.plugin.process (audio, &events, nullptr, &transport);

    auto& calls = f.probe->calls;
    ASSERT_GE (calls.size(), 12u);
    int start = 0;
    for (const auto& call : calls)
    {
        ASSERT_TRUE (call.position.hasValue());
        const auto& pos = *call.position;
        const double ppq = 4.0 + start / 48000.0 * 2.0;
        EXPECT_NEAR (*pos.getPpqPosition(), ppq, 1e-9) << "at " << start;
        EXPECT_EQ (*pos.getBpm(), 120.0);
        EXPECT_TRUE (pos.getIsPlaying());
        EXPECT_EQ (pos.getTimeSignature()->numerator, 3);
        EXPECT_EQ (pos.getTimeSignature()->denominator, 4);
        EXPECT_EQ (*pos.getPpqPositionOfLastBarStart(), ppq < 6.0 ? 3.0 : 6.0);
        EXPECT_EQ (*pos.getBarCount(), ppq < 6.0 ? 1 : 2);
        EXPECT_NEAR (*pos.getTimeInSeconds(), 2.0 + start / 48000.0, 1e-9);
        EXPECT_EQ (*pos.getTimeInSamples(), 96000 + start);
        start += call.numSamples;
    }

    // Stopped: the position holds through the block.
    calls.clear();
    auto stopped = makeTransport (90.0, 10.0, false);
    events.clear();
    events.param (100, gainId, 0.7);
    AudioBlock small (2, 512);
    f.plugin.process (small, &events, nullptr, &stopped);
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_FALSE (calls[1].position->getIsPlaying());
    EXPECT_EQ (*calls[1].position->getPpqPosition(), 10.0);

    // A transport event inside the block takes over from its sample on.
    calls.clear();
    events.clear();
    auto jump = makeTransport (140.0, 32.0, true);
    events.transport (200, jump);
    f.plugin.process (small, &events, nullptr, &transport);
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (*calls[0].position->getBpm(), 120.0);
    EXPECT_EQ (*calls[1].position->getBpm(), 140.0);
    EXPECT_EQ (*calls[1].position->getPpqPosition(), 32.0);

    // No transport: no position. A tempo that is not a number is no tempo.
    calls.clear();
    f.plugin.process (small);
    EXPECT_FALSE (calls.back().position.hasValue());
    auto broken = makeTransport (120.0, 1.0, true);
    broken.tempo = std::nan ("");
    calls.clear();
    f.plugin.process (small, nullptr, nullptr, &broken);
    EXPECT_FALSE (calls.back().position->getBpm().hasValue());
    EXPECT_TRUE (calls.back().position->getPpqPosition().hasValue());
}

TEST (ClapAdapter, ParametersTravelAsStepsOrKnobPositions)
{
    Fixture f;
    const auto infos = f.plugin.parameterInfos();
    ASSERT_EQ (infos.size(), 4u);

    const auto& gain = infos[0];
    EXPECT_EQ (gain.flags & CLAP_PARAM_IS_STEPPED, 0u);
    EXPECT_EQ (gain.min_value, 0.0);
    EXPECT_EQ (gain.max_value, 1.0);
    EXPECT_NEAR (gain.default_value, f.probe->gain->convertTo0to1 (1.0f), 1e-6);
    EXPECT_STREQ (gain.name, "Gain");

    const auto& steps = infos[1];
    EXPECT_NE (steps.flags & CLAP_PARAM_IS_STEPPED, 0u);
    EXPECT_EQ (steps.flags & CLAP_PARAM_IS_ENUM, 0u);
    EXPECT_EQ (steps.min_value, 1.0);
    EXPECT_EQ (steps.max_value, 64.0);
    EXPECT_EQ (steps.default_value, 16.0);

    const auto& mode = infos[2];
    EXPECT_NE (mode.flags & CLAP_PARAM_IS_ENUM, 0u);
    EXPECT_EQ (mode.max_value, 2.0);
    const auto& on = infos[3];
    EXPECT_NE (on.flags & CLAP_PARAM_IS_ENUM, 0u);
    EXPECT_EQ (on.max_value, 1.0);

    EXPECT_EQ (steps.id, hashId ("steps"));
    EXPECT_EQ (gain.id, hashId ("gain"));

    EventList events;
    events.param (0, steps.id, 33.0);
    events.param (0, mode.id, 2.0);
    events.param (0, on.id, 1.0);
    f.plugin.flush (&events, nullptr);
    EXPECT_EQ (f.probe->steps->get(), 33);
    EXPECT_EQ (f.probe->mode->getIndex(), 2);
    EXPECT_TRUE (f.probe->on->get());
    EXPECT_EQ (f.plugin.value (steps.id), 33.0);

    char text[32];
    ASSERT_TRUE (f.plugin.params->value_to_text (f.plugin.plugin, mode.id, 1.0, text, sizeof (text)));
    EXPECT_STREQ (text, "GLASS");
    double value = 0.0;
    ASSERT_TRUE (f.plugin.params->text_to_value (f.plugin.plugin, mode.id, "STONE", &value));
    EXPECT_EQ (value, 2.0);
    ASSERT_TRUE (f.plugin.params->text_to_value (f.plugin.plugin, steps.id, "48", &value));
    EXPECT_EQ (value, 48.0);
}

TEST (ClapAdapter, EditorGesturesAndMappedControllersGoBackToTheHost)
{
    Fixture f;
    const clap_id gainId = f.idOf (f.probe->gain);
    const clap_id onId = f.idOf (f.probe->on);

    // A knob turned in the editor (message thread), while inactive: the host is asked to flush.
    f.probe->gain->beginChangeGesture();
    f.probe->gain->setValueNotifyingHost (0.25f);
    f.probe->gain->setValueNotifyingHost (0.5f);
    f.probe->gain->endChangeGesture();
    EXPECT_EQ (f.host.flushRequests.load(), 1);

    OutputList out;
    f.plugin.flush (nullptr, &out);
    const auto all = out.all();
    ASSERT_EQ (all.size(), 4u);
    EXPECT_EQ (all[0]->type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ (all[1]->type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ (all[2]->type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ (all[3]->type, CLAP_EVENT_PARAM_GESTURE_END);
    EXPECT_EQ (reinterpret_cast<const clap_event_param_gesture_t*> (all[0])->param_id, gainId);
    const auto values = out.values();
    EXPECT_EQ (values[0].param_id, gainId);
    EXPECT_NEAR (values[0].value, 0.25, 1e-6);
    EXPECT_NEAR (values[1].value, 0.5, 1e-6);
    EXPECT_EQ (values[1].header.flags & CLAP_EVENT_DONT_RECORD, 0u);

    // Taken once only.
    out.clear();
    f.plugin.flush (nullptr, &out);
    EXPECT_TRUE (out.all().empty());

    // Active: a change inside processBlock goes out with the same block, not to be recorded.
    ASSERT_TRUE (f.plugin.activate (48000.0, 1, 256));
    EventList events;
    events.midi (10, 0xb0, 7, 127);
    AudioBlock audio (2, 256);
    f.plugin.process (audio, &events, &out);
    ASSERT_EQ (out.values().size(), 1u);
    EXPECT_EQ (out.values()[0].param_id, onId);
    EXPECT_EQ (out.values()[0].value, 1.0);
    EXPECT_NE (out.values()[0].header.flags & CLAP_EVENT_DONT_RECORD, 0u);
    EXPECT_TRUE (out.ofType (CLAP_EVENT_PARAM_GESTURE_BEGIN).empty());

    // The host's own changes never come back.
    out.clear();
    events.clear();
    events.param (5, gainId, 0.9);
    f.plugin.process (audio, &events, &out);
    EXPECT_TRUE (out.all().empty());
    EXPECT_NEAR (static_cast<juce::AudioProcessorParameter*> (f.probe->gain)->getValue(), 0.9f, 1e-6);
}

// The host asked for the state and reads every value back itself: the load makes no call to the
// host (no rescan, no dirty mark, no flush request) and sends no automation, active or not, so
// a host opening a session does not mark it modified. Outside a load the same notices do reach
// it.
TEST (ClapAdapter, AStateLoadMakesNoHostCallAndSendsNoAutomation)
{
    for (const bool active : { false, true })
    {
        Fixture f;
        const clap_id gainId = f.idOf (f.probe->gain);
        const clap_id stepsId = f.idOf (f.probe->steps);
        f.probe->gain->setValueNotifyingHost (0.9f);
        f.probe->steps->setValueNotifyingHost (f.probe->steps->convertTo0to1 (48.0f));
        const auto saved = f.plugin.save();
        f.probe->gain->setValueNotifyingHost (0.1f);
        f.probe->steps->setValueNotifyingHost (0.0f);

        OutputList out;
        AudioBlock audio (2, 256);
        if (active)
        {
            ASSERT_TRUE (f.plugin.activate (48000.0, 1, 256));
            f.plugin.process (audio, nullptr, &out);
        }
        else
        {
            f.plugin.flush (nullptr, &out);
        }
        f.host.pump (f.plugin.plugin);
        out.clear();
        f.host.forgetCalls();

        ASSERT_TRUE (f.plugin.load (saved)) << "active " << active;
        EXPECT_NEAR (f.plugin.value (gainId), 0.9, 1e-6) << "active " << active;
        EXPECT_EQ (f.plugin.value (stepsId), 48.0) << "active " << active;

        f.host.pump (f.plugin.plugin);
        if (active)
            f.plugin.process (audio, nullptr, &out);
        else
            f.plugin.flush (nullptr, &out);
        f.host.pump (f.plugin.plugin);

        EXPECT_TRUE (out.all().empty()) << "active " << active;
        for (const auto& call : f.host.calls())
            ADD_FAILURE() << "active " << active << ": the load called " << call;

        // The same notices from anything but a load still reach the host on its main thread.
        const int marksBefore = f.host.dirtyMarks.load(); // the edits above, made while the host processed nothing
        f.probe->updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true).withNonParameterStateChanged (true));
        f.host.pump (f.plugin.plugin);
        EXPECT_EQ (f.host.dirtyMarks.load(), marksBefore + 1) << "active " << active;
        ASSERT_FALSE (f.host.rescans.empty());
        EXPECT_EQ (f.host.rescans.back(), (uint32_t) CLAP_PARAM_RESCAN_VALUES) << "active " << active;
        for (const auto& v : f.host.violations())
            ADD_FAILURE() << v;
    }
}

// A dirty mark raised on the host's main thread reaches the host at once; raised on another
// thread, it waits for the host's callback. Texts wait for the callback either way.
TEST (ClapAdapter, ProcessorNoticesReachTheHostOnItsMainThread)
{
    for (const bool fromMainThread : { true, false })
    {
        Fixture f;
        auto notify = [&f] {
            f.probe->updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
            f.probe->updateHostDisplay (juce::AudioProcessor::ChangeDetails().withParameterInfoChanged (true));
        };
        if (fromMainThread)
            notify();
        else
            std::thread (notify).join();

        EXPECT_EQ (f.host.dirtyMarks.load(), fromMainThread ? 1 : 0) << "from the main thread " << fromMainThread;
        EXPECT_TRUE (f.host.rescans.empty()) << "from the main thread " << fromMainThread;
        EXPECT_GE (f.host.callbackRequests.load(), 1) << "the texts wait for the callback";

        f.host.pump (f.plugin.plugin);
        EXPECT_EQ (f.host.dirtyMarks.load(), 1) << "from the main thread " << fromMainThread;
        ASSERT_EQ (f.host.rescans.size(), 1u) << "from the main thread " << fromMainThread;
        EXPECT_EQ (f.host.rescans.back(), (uint32_t) (CLAP_PARAM_RESCAN_TEXT | CLAP_PARAM_RESCAN_INFO));

        for (const auto& v : f.host.violations())
            ADD_FAILURE() << v;
    }
}

//==============================================================================
// Hosts that take the plug-in's values only while processing and never call on_main_thread
// (request_callback left empty). With the transport stopped they call nothing, though
// processing may still count as started: the adapter takes a started host that has processed
// no block for a quarter of a second as stopped.
namespace
{
struct HostMoment
{
    const char* name;
    bool activate, processBlock, stopProcessing;
    int silentMs;
    bool takesEdits; // processing: the values reach it with its blocks, no mark needed
};

// Processing started, one block, then nothing for longer than a quarter of a second.
constexpr HostMoment kTransportStopped { "started, its transport stopped", true, true, false, 300, false };

const HostMoment kHostMoments[] = {
    { "never activated", false, false, false, 0, false },
    { "active, never started", true, false, false, 0, false },
    { "processing stopped", true, true, true, 0, false },
    kTransportStopped,
    { "processing", true, true, false, 0, true },
};

// The host brought to `moment` with a block of `audio`, then its list of calls emptied.
void bringTo (TestHost& host, Plugin& plugin, const HostMoment& moment, AudioBlock& audio)
{
    if (moment.activate)
    {
        ASSERT_TRUE (plugin.activate (48000.0, 1, audio.frames)) << moment.name;
    }
    if (moment.processBlock)
        plugin.process (audio);
    if (moment.stopProcessing)
    {
        host.enterAudio();
        plugin.plugin->stop_processing (plugin.plugin);
        host.leaveAudio();
        plugin.processing = false;
    }
    if (moment.silentMs > 0)
        host.pumpFor (plugin.plugin, moment.silentMs);
    host.forgetCalls();
}

// A processing host gets a block just before the edit, as its audio thread would.
void keepProcessing (Plugin& plugin, const HostMoment& moment, AudioBlock& audio)
{
    if (moment.takesEdits)
        plugin.process (audio);
}

long countOf (const std::vector<std::string>& calls, const char* call)
{
    return (long) std::count (calls.begin(), calls.end(), call);
}
} // namespace

// A knob turned in the window (a gesture on the message thread) and a program picked there reach
// a host that processes nothing as a dirty mark, and the program as a values rescan, at once; a
// state load the host asked for marks nothing. A processing host gets what it always got: the
// values with its next block, the rescan, no mark.
TEST (ClapAdapter, AHostThatNeverCallsBackHearsOfWindowEditsWhileItProcessesNothing)
{
    for (const auto& moment : kHostMoments)
    {
        Fixture f;
        f.host.answersCallbacks = false;
        const auto saved = f.plugin.save();
        AudioBlock audio (2, 256);
        ASSERT_NO_FATAL_FAILURE (bringTo (f.host, f.plugin, moment, audio));
        const long marks = moment.takesEdits ? 0 : 1;

        keepProcessing (f.plugin, moment, audio);
        f.probe->gain->beginChangeGesture();
        f.probe->gain->setValueNotifyingHost (0.25f);
        f.probe->gain->endChangeGesture();
        auto calls = f.host.calls();
        EXPECT_EQ (countOf (calls, "state.mark_dirty"), marks) << moment.name << ": a knob turned";
        EXPECT_EQ (countOf (calls, "params.request_flush"), 1) << moment.name;

        f.host.pumpFor (f.plugin.plugin, 20); // the host's loop turns between two edits
        f.host.forgetCalls();
        keepProcessing (f.plugin, moment, audio);
        f.probe->updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
        calls = f.host.calls();
        EXPECT_EQ (countOf (calls, "state.mark_dirty"), marks) << moment.name << ": a program picked";
        EXPECT_EQ (countOf (calls, "params.rescan values"), 1) << moment.name << ": a program picked";
        EXPECT_EQ (countOf (calls, "request_callback"), 0) << moment.name << ": a program picked";

        f.host.forgetCalls();
        ASSERT_TRUE (f.plugin.load (saved)) << moment.name;
        f.host.pumpFor (f.plugin.plugin, 20);
        for (const auto& call : f.host.calls())
            ADD_FAILURE() << moment.name << ": the load called " << call;

        for (const auto& v : f.host.violations())
            ADD_FAILURE() << moment.name << ": " << v;
    }
}

// The product inside the adapter, in a host that played, stopped its transport and never calls
// back: a knob gesture and a factory preset picked as the preset menu picks one mark the session
// dirty, once each, the preset with the values rescan; loading the session's state marks
// nothing, even once the host's main loop has run.
TEST (ClapAdapter, TheProductsEditsReachAStoppedHostThatNeverCallsBack)
{
    TestHost host;
    host.answersCallbacks = false;
    ZelkTornavelProcessor* product = nullptr;
    auto* instance = new ClapInstance (*host.host(), kDescriptor, [&product] {
        auto made = std::make_unique<ZelkTornavelProcessor>();
        product = made.get();
        return std::unique_ptr<juce::AudioProcessor> (std::move (made));
    });
    Plugin plugin (host, instance->plugin());
    ASSERT_TRUE (plugin.valid());
    const auto session = plugin.save();

    AudioBlock audio (2, 256);
    ASSERT_NO_FATAL_FAILURE (bringTo (host, plugin, kTransportStopped, audio));

    auto& edge = *product->getParameters()[zelk::tornavel::idx::edge];
    edge.beginChangeGesture();
    edge.setValueNotifyingHost (edge.getValue() > 0.5f ? 0.2f : 0.8f);
    edge.endChangeGesture();
    EXPECT_EQ (countOf (host.calls(), "state.mark_dirty"), 1) << "a knob turned";

    host.pumpFor (plugin.plugin, 20); // the host's loop turns between two edits
    host.forgetCalls();
    product->loadFactoryPreset (5);
    const auto calls = host.calls();
    EXPECT_EQ (countOf (calls, "state.mark_dirty"), 1) << "a preset picked: a hundred values, one mark";
    EXPECT_EQ (countOf (calls, "params.rescan values"), 1) << "a preset picked";

    host.forgetCalls();
    ASSERT_TRUE (plugin.load (session));
    host.pumpFor (plugin.plugin, 300);
    for (const auto& call : host.calls())
        if (call == "state.mark_dirty" || call.rfind ("params.rescan", 0) == 0)
            ADD_FAILURE() << "the load called " << call;

    for (const auto& v : host.violations())
        ADD_FAILURE() << v;
}

TEST (ClapAdapter, ASuspendedProcessorPlaysSilence)
{
    Fixture f;
    ASSERT_TRUE (f.plugin.activate (48000.0, 1, 128));
    f.probe->suspendProcessing (true);

    AudioBlock audio (2, 128);
    audio.fillTestSignal (4);
    f.plugin.process (audio);
    EXPECT_TRUE (f.probe->calls.empty());
    for (const auto& channel : audio.output)
        for (const float sample : channel)
            ASSERT_EQ (sample, 0.0f);

    f.probe->suspendProcessing (false);
    f.plugin.process (audio);
    EXPECT_EQ (f.probe->calls.size(), 1u);
}

//==============================================================================
// The editor in the adapter's window, when the user picks another size in the view menu: the
// host is asked for it, and a host that says no keeps its window, which the editor fills again,
// the chosen size shown centred inside it.
TEST (ClapEditorWindow, AHostThatRefusesASizeKeepsItsWindowAndTheEditorFillsIt)
{
    if (auto file = zelk::tornavel::editor::openSettingsFile())
        file->clear();
    ZelkTornavelProcessor processor;
    std::vector<std::pair<uint32_t, uint32_t>> asked;
    bool hostAgrees = false;
    zelk::tornavel::clap::EditorWindow window (processor, [&] (uint32_t width, uint32_t height) {
        asked.emplace_back (width, height);
        return hostAgrees;
    });
    ASSERT_TRUE (window.hasEditor());
    auto* editor = dynamic_cast<ZelkTornavelEditor*> (processor.getActiveEditor());
    ASSERT_NE (editor, nullptr);
    editor->setScale (1.0f);
    asked.clear();
    ASSERT_EQ (window.getLocalBounds(), juce::Rectangle<int> (1000, 864));

    editor->setScale (0.7f);
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0], std::make_pair (700u, 605u));
    EXPECT_EQ (window.getLocalBounds(), juce::Rectangle<int> (1000, 864)) << "the host's window stays";
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (1000, 864)) << "and the editor fills it";
    EXPECT_TRUE (editor->windowSize().hostKeepsItsWindow());
    EXPECT_NEAR (editor->windowSize().surfaceScale(), 0.7f, 1.0e-6f);

    hostAgrees = true;
    editor->setScale (0.85f);
    EXPECT_EQ (asked.back(), std::make_pair (850u, 734u));
    EXPECT_EQ (window.getLocalBounds(), juce::Rectangle<int> (850, 734));
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (850, 734));
    EXPECT_FALSE (editor->windowSize().hostKeepsItsWindow());
    EXPECT_NEAR (editor->windowSize().surfaceScale(), 0.85f, 1.0e-3f);
}
