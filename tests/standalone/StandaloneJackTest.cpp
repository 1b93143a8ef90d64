// The standalone program on JACK, as a musician meets it: its device settings offer JACK beside
// ALSA; picking JACK (what the settings' device type box does) joins the server, connects the
// program's ports to the system's, and sound goes through the processor; the choice is kept and
// comes back at the next start. While it plays on JACK its JACK MIDI input is open, and MIDI
// played into it reaches the processor. The device holder is JUCE's StandalonePluginHolder with
// our processor and the program's JACK MIDI input, as in the standalone program.
//
// Each test that needs a server starts its own (jackd with the dummy driver, under a name of
// its own so a musician's server and parallel runs are never touched) and stops it by its
// process id. Where no JACK server can start, those tests are skipped.
#include "formats/JackMidiInput.h"
#include "processor/ZelkTornavelProcessor.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace juce
{
// JUCE's own one-message step of its dispatch loop (the Linux message queue).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// The program's JACK client (JUCE names it after the product), its MIDI input, and the dummy
// driver's ports.
const juce::String kProgramClient { "ZELK TORNAVEL" };
const juce::String kProgramMidiIn { "ZELK TORNAVEL MIDI:midi_in" };
constexpr int kServerRate = 48000;
constexpr int kServerPeriod = 256;

// Turns the message loop until `done()` or for at most `milliseconds`.
bool runMessagesUntil (const std::function<bool()>& done, int milliseconds = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (5);
    }
    return true;
}

void quiet (const char*) {}

// A name for this process's server, and JACK_DEFAULT_SERVER pointing at it: every client
// of this process (JUCE's and the probe) meets that server and no other. libjack's reports
// of a server not (yet) there are kept out of the test's output.
juce::String useServerName (const juce::String& purpose)
{
    const auto name = "zelk-" + purpose + "-" + juce::String (static_cast<int> (::getpid()));
    ::setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
    ::setenv ("JACK_NO_START_SERVER", "1", 1);
    jack_set_error_function (&quiet);
    jack_set_info_function (&quiet);
    return name;
}

// jackd with the dummy driver (48 kHz, 256-sample periods) under a server name of its own.
// It is started with real-time scheduling first and without it when that fails; stopped by its
// process id. Should this process die first, the kernel ends the server with it.
class JackServer
{
public:
    explicit JackServer (const juce::String& serverName) : name (serverName) {}

    ~JackServer() { stop(); }

    // True once a client can open on the server.
    bool start()
    {
        const auto jackd = findOnPath ("jackd");
        if (jackd.isEmpty())
        {
            why = "no jackd on the PATH";
            return false;
        }

        for (const bool realtime : { true, false })
        {
            if (launch (jackd, realtime) && waitUntilServing())
                return true;
            stop();
        }
        why = "jackd did not start: " + log.loadFileAsString().trim();
        return false;
    }

    void stop()
    {
        if (pid <= 0)
            return;

        ::kill (pid, SIGTERM);
        for (int i = 0; i < 100 && ::waitpid (pid, nullptr, WNOHANG) == 0; ++i)
            juce::Thread::sleep (50);
        if (::waitpid (pid, nullptr, WNOHANG) == 0)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
        pid = -1;
    }

    const juce::String& reason() const { return why; }

private:
    static juce::String findOnPath (const juce::String& program)
    {
        for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        {
            if (! juce::File::isAbsolutePath (folder))
                continue;
            const auto candidate = juce::File (folder).getChildFile (program).getFullPathName();
            if (::access (candidate.toRawUTF8(), X_OK) == 0)
                return candidate;
        }
        return {};
    }

    bool launch (const juce::String& jackd, bool realtime)
    {
        std::vector<std::string> words { jackd.toStdString() };
        if (! realtime)
            words.emplace_back ("--no-realtime");
        for (const auto& word : { juce::String ("-n"), name, juce::String ("-d"), juce::String ("dummy"),
                                  juce::String ("-r"), juce::String (kServerRate), juce::String ("-p"), juce::String (kServerPeriod) })
            words.push_back (word.toStdString());

        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back (word.data());
        argv.push_back (nullptr);

        // Everything the child needs is ready before the fork: it only redirects and executes.
        const int output = ::open (log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t parent = ::getpid();
        pid = ::fork();
        if (pid == 0)
        {
            ::prctl (PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit (127);
            if (output >= 0)
            {
                ::dup2 (output, STDOUT_FILENO);
                ::dup2 (output, STDERR_FILENO);
            }
            ::execv (argv[0], argv.data());
            ::_exit (127);
        }
        if (output >= 0)
            ::close (output);
        return pid > 0;
    }

    bool waitUntilServing()
    {
        for (int i = 0; i < 200; ++i)
        {
            if (::waitpid (pid, nullptr, WNOHANG) == pid)
            {
                pid = -1; // it gave up (no real-time rights, no shared memory, ...)
                return false;
            }
            jack_status_t status {};
            if (auto* client = jack_client_open ("zelk-ready", JackNoStartServer, &status))
            {
                jack_client_close (client);
                return true;
            }
            juce::Thread::sleep (50);
        }
        return false;
    }

    juce::String name;
    juce::File log { juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("jackd-" + name + ".log") };
    pid_t pid = -1;
    juce::String why;
};

// A client of the test's own on the server: plays a steady tone into whatever its "tone" port
// feeds, keeps the loudest sample its "heard" port received, and plays MIDI events from its
// "keys" port, one batch in one period.
class JackProbe
{
public:
    bool open()
    {
        jack_status_t status {};
        client = jack_client_open ("zelk-probe", JackNoStartServer, &status);
        if (client == nullptr)
            return false;
        tone = jack_port_register (client, "tone", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        heard = jack_port_register (client, "heard", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        keys = jack_port_register (client, "keys", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        step = 2.0 * juce::MathConstants<double>::pi * 220.0 / static_cast<double> (jack_get_sample_rate (client));
        jack_set_process_callback (client, &JackProbe::process, this);
        return tone != nullptr && heard != nullptr && keys != nullptr && jack_activate (client) == 0;
    }

    ~JackProbe()
    {
        if (client != nullptr)
            jack_client_close (client);
    }

    // True once the server's graph carries the link: a period played before then would not
    // reach `to`. (What a client reads of the graph follows a new link a period or so later.)
    bool connect (const juce::String& from, const juce::String& to)
    {
        return jack_connect (client, from.toRawUTF8(), to.toRawUTF8()) == 0
               && runMessagesUntil ([&] { return connected (from, to); });
    }

    bool connected (const juce::String& port, const juce::String& to) const
    {
        const auto* found = jack_port_by_name (client, port.toRawUTF8());
        return found != nullptr && jack_port_connected_to (found, to.toRawUTF8()) != 0;
    }

    float loudest() const { return peak.load(); }

    // The port's type and direction, as any client on the server sees them.
    bool isMidiInput (const juce::String& port) const
    {
        const auto* found = jack_port_by_name (client, port.toRawUTF8());
        return found != nullptr && juce::String (jack_port_type (found)) == JACK_DEFAULT_MIDI_TYPE
               && (jack_port_flags (found) & JackPortIsInput) != 0;
    }

    bool hasPort (const juce::String& port) const { return jack_port_by_name (client, port.toRawUTF8()) != nullptr; }

    // Plays the events from "keys" in the next period, `spacing` samples apart; true once played.
    bool play (std::vector<std::vector<juce::uint8>> events, jack_nframes_t spacing = 2)
    {
        if (! runMessagesUntil ([this] { return ! batchWaiting.load(); }))
            return false;
        batch = std::move (events);
        batchSpacing = spacing;
        batchWaiting.store (true);
        return runMessagesUntil ([this] { return ! batchWaiting.load(); });
    }

private:
    static int process (jack_nframes_t frames, void* arg)
    {
        auto& self = *static_cast<JackProbe*> (arg);
        auto* out = static_cast<float*> (jack_port_get_buffer (self.tone, frames));
        const auto* in = static_cast<const float*> (jack_port_get_buffer (self.heard, frames));
        float loudestHere = self.peak.load (std::memory_order_relaxed);
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            out[i] = 0.5f * static_cast<float> (std::sin (self.phase));
            self.phase = std::fmod (self.phase + self.step, 2.0 * juce::MathConstants<double>::pi);
            loudestHere = std::max (loudestHere, std::abs (in[i]));
        }
        self.peak.store (loudestHere, std::memory_order_relaxed);

        auto* midi = jack_port_get_buffer (self.keys, frames);
        jack_midi_clear_buffer (midi);
        if (self.batchWaiting.load())
        {
            jack_nframes_t time = 0;
            for (const auto& event : self.batch)
            {
                jack_midi_event_write (midi, std::min (time, frames - 1), event.data(), event.size());
                time += self.batchSpacing;
            }
            self.batchWaiting.store (false);
        }
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* tone = nullptr;
    jack_port_t* heard = nullptr;
    jack_port_t* keys = nullptr;
    std::vector<std::vector<juce::uint8>> batch; // handed to the process thread by batchWaiting
    jack_nframes_t batchSpacing = 2;
    std::atomic<bool> batchWaiting { false };
    double phase = 0.0;
    double step = 0.0;
    std::atomic<float> peak { 0.0f };
};

// The standalone program's device holder on the given settings (the program keeps them in its
// settings file).
std::unique_ptr<juce::StandalonePluginHolder> makeHolder (juce::PropertySet& settings)
{
    return std::make_unique<juce::StandalonePluginHolder> (&settings, false);
}

// The settings of a program that last ran on ALSA, as every first start on a machine with a
// sound card does. (Where ALSA has no device at all, JUCE starts on the first type that has
// one, which would be JACK here, before anyone picks it.)
void lastRanOnAlsa (juce::PropertySet& settings)
{
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "ALSA");
    settings.setValue ("audioSetup", &setup);
}

ZelkTornavelProcessor& processorOf (juce::StandalonePluginHolder& holder)
{
    return dynamic_cast<ZelkTornavelProcessor&> (*holder.processor);
}

// True once the processor has rendered a block, and later another one on a later millisecond.
bool blocksKeepComing (ZelkTornavelProcessor& processor)
{
    juce::uint32 first = 0;
    return runMessagesUntil ([&] { return (first = processor.heard().stamp()) != 0; })
        && runMessagesUntil ([&] { return processor.heard().stamp() != first; });
}

juce::StringArray typeNames (juce::AudioDeviceManager& devices)
{
    juce::StringArray names;
    for (auto* type : devices.getAvailableDeviceTypes())
        names.add (type->getTypeName());
    return names;
}
} // namespace

TEST (StandaloneDevices, OfferJackBesideAlsaAndStayOnAlsaWithoutAServer)
{
    useServerName ("absent"); // a server nobody runs: as on a machine without JACK running
    juce::PropertySet settings;
    auto holder = makeHolder (settings);
    auto& devices = holder->deviceManager;

    const auto names = typeNames (devices);
    EXPECT_TRUE (names.contains ("ALSA")) << names.joinIntoString (", ").toStdString();
    EXPECT_TRUE (names.contains ("JACK")) << names.joinIntoString (", ").toStdString();
    EXPECT_LT (names.indexOf ("ALSA"), names.indexOf ("JACK")) << "ALSA comes first, as the default";

    bool alsaHasDevices = false;
    for (auto* type : devices.getAvailableDeviceTypes())
    {
        const bool none = type->getDeviceNames (false).isEmpty() && type->getDeviceNames (true).isEmpty();
        if (type->getTypeName() == "JACK")
        {
            EXPECT_TRUE (none) << "no server, no JACK devices";
        }
        if (type->getTypeName() == "ALSA")
            alsaHasDevices = ! none;
    }
    // On ALSA when it has a device; a machine without any sound device has no type chosen.
    EXPECT_EQ (devices.getCurrentAudioDeviceType(), alsaHasDevices ? "ALSA" : "");
}

class StandaloneOnJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! server.start())
            GTEST_SKIP() << "no JACK server can start here: " << server.reason().toStdString();
        ASSERT_TRUE (probe.open()) << "the server runs but takes no client";
    }

    // What the device type box of the settings does when JACK is chosen.
    static void pickJack (juce::StandalonePluginHolder& holder)
    {
        holder.deviceManager.setCurrentAudioDeviceType ("JACK", true);
    }

    JackServer server { useServerName ("jack") };
    JackProbe probe;
};

TEST_F (StandaloneOnJack, PickingJackConnectsThePortsAndTheSoundGoesThroughTheProcessor)
{
    juce::PropertySet settings;
    lastRanOnAlsa (settings);
    settings.setValue ("shouldMuteInput", false); // the settings' "Mute audio input" unticked
    auto holder = makeHolder (settings);
    EXPECT_EQ (holder->deviceManager.getCurrentAudioDeviceType(), "ALSA");
    pickJack (*holder);

    auto* device = holder->deviceManager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr) << holder->deviceManager.getCurrentAudioDeviceType().toStdString();
    EXPECT_EQ (device->getTypeName(), "JACK");
    EXPECT_EQ (device->getName(), "system");
    EXPECT_TRUE (device->isOpen());
    EXPECT_TRUE (device->isPlaying());
    EXPECT_EQ (device->getCurrentSampleRate(), static_cast<double> (kServerRate));
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), kServerPeriod);

    // The program's ports, connected to the system's both ways.
    const std::pair<const char*, const char*> links[] { { "in_1", "system:capture_1" }, { "in_2", "system:capture_2" },
                                                        { "out_1", "system:playback_1" }, { "out_2", "system:playback_2" } };
    for (const auto& [port, system] : links)
    {
        const auto from = kProgramClient + ":" + port;
        const juce::String to (system);
        EXPECT_TRUE (runMessagesUntil ([&] { return probe.connected (from, to); })) << from << " to " << to;
    }

    // The processor plays at the server's rate and block size, block after block.
    auto& processor = processorOf (*holder);
    EXPECT_TRUE (blocksKeepComing (processor));
    EXPECT_EQ (processor.getSampleRate(), static_cast<double> (kServerRate));
    EXPECT_EQ (processor.getBlockSize(), kServerPeriod);

    // A tone into the program's input reaches the processor, and what it plays comes back out.
    ASSERT_TRUE (probe.connect ("zelk-probe:tone", kProgramClient + ":in_1"));
    ASSERT_TRUE (probe.connect (kProgramClient + ":out_1", "zelk-probe:heard"));
    EXPECT_TRUE (runMessagesUntil ([&] { return processor.heard().inputIsHeard(); })) << "the tone never reached the processor";
    EXPECT_TRUE (runMessagesUntil ([&] { return probe.loudest() > 0.01f; }))
        << "the program's output stayed silent: " << probe.loudest();
}

TEST_F (StandaloneOnJack, TheChoiceIsKeptAndTheNextStartPlaysOnJack)
{
    juce::PropertySet settings;
    lastRanOnAlsa (settings);
    {
        auto first = makeHolder (settings);
        pickJack (*first);
        ASSERT_NE (first->deviceManager.getCurrentAudioDevice(), nullptr);
    } // the program closes and writes its device settings

    const auto saved = settings.getXmlValue ("audioSetup");
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("deviceType"), "JACK");

    // The next start: JACK straight away, the ports connected, blocks reaching the processor.
    auto next = makeHolder (settings);
    EXPECT_EQ (next->deviceManager.getCurrentAudioDeviceType(), "JACK");
    ASSERT_NE (next->deviceManager.getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (runMessagesUntil ([&] { return probe.connected (kProgramClient + ":out_1", "system:playback_1"); }));
    EXPECT_TRUE (blocksKeepComing (processorOf (*next)));
}

namespace
{
// The standalone program's device holder with the JACK MIDI input its application gives it.
struct StandaloneProgram
{
    explicit StandaloneProgram (juce::PropertySet& settings)
        : holder (makeHolder (settings)), jackMidi (holder->deviceManager, holder->player)
    {
    }

    std::unique_ptr<juce::StandalonePluginHolder> holder;
    zelk::tornavel::standalone::JackMidiInput jackMidi;
};

// A parameter that a learned controller moves smoothly through its range (no steps).
int firstContinuousTarget (const zelk::tornavel::MidiMap& map)
{
    for (size_t i = 0; i < map.params.size(); ++i)
        if (const auto* parameter = dynamic_cast<const juce::AudioParameterFloat*> (map.params[i]);
            parameter != nullptr && parameter->range.interval <= 0.0f)
            return static_cast<int> (i);
    return -1;
}

// What the JACK MIDI input hands on, in place of the program's player.
class MidiRecorder : public juce::MidiInputCallback
{
public:
    struct Received
    {
        juce::MidiMessage message;
        double at = 0.0; // when it was handed on, in the stamps' clock
    };

    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override
    {
        EXPECT_EQ (source, nullptr);
        const juce::ScopedLock hold (lock);
        received.push_back ({ message, juce::Time::getMillisecondCounterHiRes() * 0.001 });
    }

    std::vector<Received> taken() const
    {
        const juce::ScopedLock hold (lock);
        return received;
    }

private:
    juce::CriticalSection lock;
    std::vector<Received> received;
};
} // namespace

TEST_F (StandaloneOnJack, MidiPlayedIntoItsJackPortReachesTheProcessor)
{
    juce::PropertySet settings;
    lastRanOnAlsa (settings);
    StandaloneProgram program (settings);
    EXPECT_TRUE (program.jackMidi.portName().isEmpty());
    EXPECT_FALSE (probe.hasPort (kProgramMidiIn)) << "no JACK MIDI port while the program plays on ALSA";

    pickJack (*program.holder);
    ASSERT_NE (program.holder->deviceManager.getCurrentAudioDevice(), nullptr) << "JUCE's JACK device did not open";
    ASSERT_TRUE (runMessagesUntil ([&] { return probe.hasPort (kProgramMidiIn); })) << "picking JACK opened no MIDI port";
    EXPECT_EQ (program.jackMidi.portName(), kProgramMidiIn);
    EXPECT_TRUE (probe.isMidiInput (kProgramMidiIn));
    EXPECT_TRUE (runMessagesUntil ([&] { return probe.connected (kProgramClient + ":out_1", "system:playback_1"); }))
        << "the audio stays as it was";

    auto& processor = processorOf (*program.holder);
    ASSERT_TRUE (blocksKeepComing (processor));
    ASSERT_TRUE (probe.connect ("zelk-probe:keys", kProgramMidiIn));

    // A program change picks that factory preset.
    ASSERT_NE (processor.getCurrentProgram(), 5);
    ASSERT_TRUE (probe.play ({ { 0xC5, 5 } }));
    EXPECT_TRUE (runMessagesUntil ([&] { return processor.getCurrentProgram() == 5; }))
        << "program " << processor.getCurrentProgram();

    // A controller learned to a parameter moves it; of a sweep within one period, the last value
    // stays, so none is lost and they come in order. Active sensing between them changes nothing.
    auto& map = processor.midiLinks();
    const int target = firstContinuousTarget (map);
    ASSERT_GE (target, 0);
    map.startLearn (target);
    ASSERT_TRUE (probe.play ({ { 0xB0, 21, 0 } }));
    ASSERT_TRUE (runMessagesUntil ([&] { return map.links[(size_t) zelk::tornavel::MidiMap::slotOf (1, 21)].load() == target + 1; }))
        << "the controller never completed the learn";

    std::vector<std::vector<juce::uint8>> sweep;
    for (int value = 127; value >= 37; --value)
    {
        sweep.push_back ({ 0xB0, 21, static_cast<juce::uint8> (value) });
        sweep.push_back ({ 0xFE });
    }
    ASSERT_TRUE (probe.play (std::move (sweep)));
    const float expected = 37.0f / 127.0f;
    auto* parameter = map.params[(size_t) target];
    EXPECT_TRUE (runMessagesUntil ([&] { return std::abs (parameter->getValue() - expected) < 0.5f / 127.0f; }))
        << parameter->getName (64) << " at " << parameter->getValue() << ", not " << expected;
}

TEST_F (StandaloneOnJack, TheMidiPortFollowsTheAudioDevice)
{
    juce::PropertySet settings;
    lastRanOnAlsa (settings);
    StandaloneProgram program (settings);
    auto& devices = program.holder->deviceManager;
    const auto portOpens = [&] {
        auto* device = devices.getCurrentAudioDevice();
        EXPECT_TRUE (device != nullptr && device->isOpen()) << "JUCE's JACK device did not open";
        return runMessagesUntil ([&] { return probe.hasPort (kProgramMidiIn); });
    };
    const auto portCloses = [&] { return runMessagesUntil ([&] { return ! probe.hasPort (kProgramMidiIn); }); };

    pickJack (*program.holder);
    ASSERT_TRUE (portOpens()) << "picking JACK";

    devices.closeAudioDevice();
    EXPECT_TRUE (portCloses()) << "closing the device";
    EXPECT_TRUE (program.jackMidi.portName().isEmpty());

    devices.restartLastAudioDevice();
    EXPECT_TRUE (portOpens()) << "opening it again";

    devices.setCurrentAudioDeviceType ("ALSA", true);
    EXPECT_TRUE (portCloses()) << "picking ALSA";

    pickJack (*program.holder);
    EXPECT_TRUE (portOpens()) << "picking JACK again";
    EXPECT_EQ (program.jackMidi.portName(), kProgramMidiIn);

    // The server quits under the open port: the port closes with it, and the program plays on
    // without JACK.
    server.stop();
    EXPECT_TRUE (runMessagesUntil ([&] { return program.jackMidi.portName().isEmpty(); })) << "the server quit";
}

TEST_F (StandaloneOnJack, MidiIsHandedOnWholeAndStampedWhenItCameIn)
{
    juce::PropertySet settings;
    lastRanOnAlsa (settings);
    auto holder = makeHolder (settings);
    MidiRecorder recorder;
    zelk::tornavel::standalone::JackMidiInput jackMidi (holder->deviceManager, recorder);
    pickJack (*holder);
    ASSERT_NE (holder->deviceManager.getCurrentAudioDevice(), nullptr) << "JUCE's JACK device did not open";
    ASSERT_TRUE (runMessagesUntil ([&] { return probe.hasPort (kProgramMidiIn); }));
    ASSERT_TRUE (probe.connect ("zelk-probe:keys", kProgramMidiIn));

    // One period, an event every 40 samples: active sensing and stray data bytes are left out,
    // a System Exclusive message in two chunks comes out whole.
    const std::vector<juce::uint8> noteOn { 0x90, 60, 100 }, noteOff { 0x80, 60, 0 };
    const std::vector<juce::uint8> sysEx { 0xF0, 0x7D, 0x01, 0x02, 0xF7 };
    ASSERT_TRUE (probe.play ({ noteOn, { 0xFE }, { 0x40 }, { 0xF0, 0x7D, 0x01 }, { 0x02, 0xF7 }, noteOff }, 40));
    ASSERT_TRUE (runMessagesUntil ([&] { return recorder.taken().size() >= 3; }));
    runMessagesUntil ([] { return false; }, 100); // nothing more comes

    const auto received = recorder.taken();
    const auto bytesOf = [] (const juce::MidiMessage& message) {
        return std::vector<juce::uint8> (message.getRawData(), message.getRawData() + message.getRawDataSize());
    };
    ASSERT_EQ (received.size(), 3u);
    EXPECT_EQ (bytesOf (received[0].message), noteOn);
    EXPECT_EQ (bytesOf (received[1].message), sysEx);
    EXPECT_EQ (bytesOf (received[2].message), noteOff);

    // Stamped where each came in within the period: 200 samples apart at the server's rate, and
    // in the past when handed on, as ALSA's stamps are.
    const double first = received[0].message.getTimeStamp();
    EXPECT_NEAR (received[2].message.getTimeStamp() - first, 200.0 / kServerRate, 1e-9);
    EXPECT_NEAR (received[1].message.getTimeStamp() - first, 160.0 / kServerRate, 1e-9);
    EXPECT_LE (first, received[0].at);
    EXPECT_GT (first, received[0].at - 1.0);
}
