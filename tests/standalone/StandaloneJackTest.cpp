// The standalone program on JACK, as a musician meets it: its device settings offer JACK beside
// ALSA; picking JACK (what the settings' device type box does) joins the server, connects the
// program's ports to the system's, and sound goes through the processor; the choice is kept and
// comes back at the next start. The device holder is JUCE's StandalonePluginHolder with our
// processor, as in the standalone program.
//
// Each test that needs a server starts its own (jackd with the dummy driver, under a name of
// its own so a musician's server and parallel runs are never touched) and stops it by its
// process id. Where no JACK server can start, those tests are skipped.
#include "processor/ZelkTornavelProcessor.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <gtest/gtest.h>
#include <jack/jack.h>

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
// The program's JACK client (JUCE names it after the product) and the dummy driver's ports.
const juce::String kProgramClient { "ZELK TORNAVEL" };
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
// feeds and keeps the loudest sample its "heard" port received.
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
        step = 2.0 * juce::MathConstants<double>::pi * 220.0 / static_cast<double> (jack_get_sample_rate (client));
        jack_set_process_callback (client, &JackProbe::process, this);
        return tone != nullptr && heard != nullptr && jack_activate (client) == 0;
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
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* tone = nullptr;
    jack_port_t* heard = nullptr;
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
    return runMessagesUntil ([&] { return (first = processor.heardStamp.load()) != 0; })
        && runMessagesUntil ([&] { return processor.heardStamp.load() != first; });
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
    EXPECT_TRUE (runMessagesUntil ([&] { return processor.inputHeard.load(); })) << "the tone never reached the processor";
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
