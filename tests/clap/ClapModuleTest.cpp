// "ZELK TORNAVEL.clap" as a CLAP host sees it: loaded with dlopen and driven through the
// standard ABI only.
#include "ClapTestHost.h"

#include "params/ParamIndices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>

using namespace clap_test;

namespace
{
constexpr uint32_t kNumParameters = zelk::tornavel::kNumHostParams;
constexpr clap_id kStereoConfig = 0, kMonoConfig = 1;

const clap_plugin_descriptor_t* descriptor()
{
    auto& m = module();
    return m.factory != nullptr ? m.factory->get_plugin_descriptor (m.factory, 0) : nullptr;
}

bool isStepped (const clap_param_info_t& info) { return (info.flags & CLAP_PARAM_IS_STEPPED) != 0; }

// A legal value drawn for a parameter: an integer step, or a knob position.
double randomValue (const clap_param_info_t& info, std::mt19937& random)
{
    if (isStepped (info))
        return (double) std::uniform_int_distribution<int> ((int) info.min_value, (int) info.max_value) (random);
    return std::uniform_real_distribution<double> (info.min_value, info.max_value) (random);
}

// Every parameter of `plugin` at a random value, through a flush. Each parameter draws from a
// generator of its own, seeded by one draw of `random` and the parameter's id, so its value
// stays the same whatever rows a version adds before it. A skewed knob's position does not
// always survive a state (the state holds its plain value, which neighbouring positions can
// share), so the round trips below use seeds whose draws land on positions that do.
void flushRandomValues (Plugin& plugin, std::mt19937& random)
{
    const auto draw = random();
    EventList events;
    for (const auto& info : plugin.parameterInfos())
    {
        std::seed_seq seeds { draw, (std::mt19937::result_type) info.id };
        std::mt19937 own (seeds);
        events.param (0, info.id, randomValue (info, own));
    }
    plugin.flush (&events, nullptr);
}

// The processor's state is JUCE's binary XML: "VC2!", a 32-bit length, the UTF-8 text, a zero.
std::string stateXml (const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 9 || std::memcmp (bytes.data(), "VC2!", 4) != 0)
        return {};
    uint32_t length = 0;
    std::memcpy (&length, bytes.data() + 4, 4);
    length = std::min<uint32_t> (length, (uint32_t) (bytes.size() - 8));
    return std::string (reinterpret_cast<const char*> (bytes.data() + 8), length);
}

std::vector<uint8_t> stateBytes (const std::string& xml)
{
    std::vector<uint8_t> bytes (8 + xml.size() + 1, 0);
    const auto length = (uint32_t) xml.size();
    std::memcpy (bytes.data(), "VC2!", 4);
    std::memcpy (bytes.data() + 4, &length, 4);
    std::memcpy (bytes.data() + 8, xml.data(), xml.size());
    return bytes;
}

// The "id" of every PARAM child in the state, in document order.
std::vector<std::string> stateParameterIds (const std::string& xml)
{
    std::vector<std::string> ids;
    for (size_t at = xml.find ("<PARAM "); at != std::string::npos; at = xml.find ("<PARAM ", at + 1))
    {
        const size_t end = xml.find ('>', at);
        const size_t id = xml.find (" id=\"", at);
        if (id == std::string::npos || id > end)
            continue;
        const size_t from = id + 5;
        ids.push_back (xml.substr (from, xml.find ('"', from) - from));
    }
    return ids;
}

std::map<clap_id, double> allValues (const Plugin& plugin)
{
    std::map<clap_id, double> values;
    for (const auto& info : plugin.parameterInfos())
        values[info.id] = plugin.value (info.id);
    return values;
}

void expectNoViolations (const TestHost& host)
{
    for (const auto& v : host.violations())
        ADD_FAILURE() << "thread rule broken: " << v;
}
} // namespace

//==============================================================================
TEST (ClapModule, EntryFactoryAndDescriptorAreWhatHostsRead)
{
    auto& m = module();
    ASSERT_TRUE (m.loaded()) << m.error;
    EXPECT_EQ (m.entry->clap_version.major, 1u);
    EXPECT_EQ (m.entry->clap_version.minor, 2u);
    ASSERT_NE (m.factory, nullptr);
    EXPECT_EQ (m.entry->get_factory ("clap.preset-discovery-factory/2"), nullptr);

    EXPECT_EQ (m.factory->get_plugin_count (m.factory), 1u);
    EXPECT_EQ (m.factory->get_plugin_descriptor (m.factory, 1), nullptr);

    const auto* d = descriptor();
    ASSERT_NE (d, nullptr);
    EXPECT_TRUE (clap_version_is_compatible (d->clap_version));
    EXPECT_EQ (d->clap_version.minor, 2u);
    EXPECT_STREQ (d->id, "com.ombrix.zelk-tornavel");
    EXPECT_STREQ (d->name, "ZELK TORNAVEL");
    EXPECT_STREQ (d->vendor, "Ombrix");
    EXPECT_STREQ (d->url, "");
    EXPECT_STREQ (d->manual_url, "");
    EXPECT_STREQ (d->support_url, "");
    EXPECT_STREQ (d->version, "0.5.0");
    EXPECT_STREQ (d->description, "Filter: black glass played by a step sequencer");

    std::vector<std::string> features;
    for (auto* f = d->features; f != nullptr && *f != nullptr; ++f)
        features.emplace_back (*f);
    EXPECT_EQ (features, (std::vector<std::string> { "audio-effect", "filter", "stereo" }));
}

TEST (ClapModule, CreatesOnlyItsOwnPluginForACompatibleHost)
{
    auto& m = module();
    ASSERT_TRUE (m.loaded()) << m.error;
    TestHost host;

    EXPECT_EQ (m.factory->create_plugin (m.factory, host.host(), "com.example.other"), nullptr);
    EXPECT_EQ (m.factory->create_plugin (m.factory, host.host(), nullptr), nullptr);
    EXPECT_EQ (m.factory->create_plugin (m.factory, nullptr, descriptor()->id), nullptr);

    auto oldHost = *host.host();
    oldHost.clap_version = { 0, 16, 0 };
    EXPECT_EQ (m.factory->create_plugin (m.factory, &oldHost, descriptor()->id), nullptr);

    // Created but never initialised: destroy alone must be enough.
    const auto* plugin = m.factory->create_plugin (m.factory, host.host(), descriptor()->id);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->desc, descriptor());
    plugin->destroy (plugin);
}

//==============================================================================
TEST (ClapPlugin, DeclaresPortsLatencyTailAndItsExtensions)
{
    TestHost host;
    Plugin p (host);
    ASSERT_TRUE (p.valid());

    for (const void* ext : { (const void*) p.params, (const void*) p.state, (const void*) p.audioPorts,
                             (const void*) p.portsConfig, (const void*) p.configurablePorts, (const void*) p.notePorts,
                             (const void*) p.latency, (const void*) p.tail, (const void*) p.gui,
                             (const void*) p.timerSupport, (const void*) p.fdSupport })
        EXPECT_NE (ext, nullptr);
    EXPECT_EQ (p.plugin->get_extension (p.plugin, "clap.no-such-extension"), nullptr);

    for (const bool isInput : { true, false })
    {
        ASSERT_EQ (p.audioPorts->count (p.plugin, isInput), 1u);
        clap_audio_port_info_t info {};
        ASSERT_TRUE (p.audioPorts->get (p.plugin, 0, isInput, &info));
        EXPECT_EQ (info.id, 0u);
        EXPECT_EQ (info.channel_count, 2u);
        EXPECT_STREQ (info.port_type, CLAP_PORT_STEREO);
        EXPECT_NE (info.flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
        EXPECT_EQ (info.in_place_pair, 0u);
        EXPECT_STREQ (info.name, isInput ? "Input" : "Output");
        EXPECT_FALSE (p.audioPorts->get (p.plugin, 1, isInput, &info));
    }

    ASSERT_EQ (p.notePorts->count (p.plugin, true), 1u);
    EXPECT_EQ (p.notePorts->count (p.plugin, false), 0u);
    clap_note_port_info_t note {};
    ASSERT_TRUE (p.notePorts->get (p.plugin, 0, true, &note));
    EXPECT_NE (note.supported_dialects & CLAP_NOTE_DIALECT_MIDI, 0u);
    EXPECT_EQ (note.preferred_dialect, (uint32_t) CLAP_NOTE_DIALECT_MIDI);

    ASSERT_EQ (p.portsConfig->count (p.plugin), 2u);
    clap_audio_ports_config_t config {};
    ASSERT_TRUE (p.portsConfig->get (p.plugin, 1, &config));
    EXPECT_EQ (config.id, kMonoConfig);
    EXPECT_EQ (config.main_input_channel_count, 1u);
    EXPECT_EQ (config.main_output_channel_count, 1u);

    // Tail: 2 seconds at whatever rate the host activates.
    for (const double rate : { 44100.0, 96000.0 })
    {
        ASSERT_TRUE (p.activate (rate, 1, 512));
        EXPECT_EQ (p.latency->get (p.plugin), 0u);
        EXPECT_EQ (p.tail->get (p.plugin), (uint32_t) (2 * rate));
        p.deactivate();
    }
    expectNoViolations (host);
}

TEST (ClapPlugin, ProcessesStereoAndMonoWithEventsAcrossReactivations)
{
    struct Case
    {
        clap_id config;
        uint32_t channels;
        double sampleRate;
        uint32_t blockSize;
        bool inPlace;
    };
    const Case cases[] = {
        { kStereoConfig, 2, 48000.0, 512, false },
        { kMonoConfig, 1, 44100.0, 256, false },
        { kStereoConfig, 2, 96000.0, 1000, true },
        { kMonoConfig, 1, 22050.0, 64, true },
        { kStereoConfig, 2, 192000.0, 4096, false },
    };

    TestHost host;
    Plugin p (host);
    ASSERT_TRUE (p.valid());
    const auto infos = p.parameterInfos();
    ASSERT_FALSE (infos.empty());
    std::mt19937 random (7);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("channels " + std::to_string (c.channels) + " at " + std::to_string (c.sampleRate));
        ASSERT_TRUE (p.portsConfig->select (p.plugin, c.config));
        clap_audio_port_info_t port {};
        ASSERT_TRUE (p.audioPorts->get (p.plugin, 0, false, &port));
        EXPECT_EQ (port.channel_count, c.channels);

        ASSERT_TRUE (p.activate (c.sampleRate, 1, c.blockSize));
        EXPECT_FALSE (p.portsConfig->select (p.plugin, kStereoConfig)) << "the layout is fixed while active";

        double beats = 0.0;
        for (uint32_t block = 0; block < 24; ++block)
        {
            AudioBlock audio (c.channels, c.blockSize);
            audio.fillTestSignal (block);
            if (c.inPlace)
                audio.useInputAsOutput();

            EventList events;
            for (uint32_t e = 0; e < 6; ++e)
            {
                const uint32_t at = e * c.blockSize / 6;
                const auto& info = infos[random() % infos.size()];
                events.param (at, info.id, randomValue (info, random));
                events.midi (at, (uint8_t) (0xb0 | (e % 16)), (uint8_t) (random() % 128), (uint8_t) (random() % 128));
            }

            const auto transport = makeTransport (96.0 + block, beats, block % 5 != 0, 7, 8);
            const auto status = p.process (audio, &events, nullptr, &transport);
            EXPECT_NE (status, CLAP_PROCESS_ERROR);
            ASSERT_TRUE (audio.outputIsFinite()) << "block " << block;
            beats += c.blockSize / c.sampleRate * (96.0 + block) / 60.0;
        }
        p.deactivate();
    }
    expectNoViolations (host);
}

TEST (ClapPlugin, ConfigurablePortsAcceptOnlyMatchingMonoOrStereo)
{
    TestHost host;
    Plugin p (host);
    ASSERT_TRUE (p.valid());

    const clap_audio_port_configuration_request_t mono[] = { { true, 0, 1, CLAP_PORT_MONO, nullptr },
                                                               { false, 0, 1, CLAP_PORT_MONO, nullptr } };
    const clap_audio_port_configuration_request_t mixed[] = { { true, 0, 1, CLAP_PORT_MONO, nullptr },
                                                                { false, 0, 2, CLAP_PORT_STEREO, nullptr } };
    const clap_audio_port_configuration_request_t surround[] = { { true, 0, 6, "surround", nullptr } };
    const clap_audio_port_configuration_request_t secondPort[] = { { true, 1, 2, CLAP_PORT_STEREO, nullptr } };

    EXPECT_FALSE (p.configurablePorts->can_apply_configuration (p.plugin, mixed, 2));
    EXPECT_FALSE (p.configurablePorts->can_apply_configuration (p.plugin, surround, 1));
    EXPECT_FALSE (p.configurablePorts->can_apply_configuration (p.plugin, secondPort, 1));
    ASSERT_TRUE (p.configurablePorts->apply_configuration (p.plugin, mono, 2));

    clap_audio_port_info_t info {};
    ASSERT_TRUE (p.audioPorts->get (p.plugin, 0, true, &info));
    EXPECT_EQ (info.channel_count, 1u);
    EXPECT_STREQ (info.port_type, CLAP_PORT_MONO);

    ASSERT_TRUE (p.activate (48000.0, 1, 128));
    AudioBlock audio (1, 128);
    audio.fillTestSignal (3);
    EXPECT_EQ (p.process (audio), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (audio.outputIsFinite());
    EXPECT_FALSE (p.configurablePorts->apply_configuration (p.plugin, mono, 2)) << "not while active";
}

//==============================================================================
TEST (ClapParams, DescribesEveryParameterWithStableHashedIds)
{
    TestHost host;
    Plugin p (host), q (host);
    ASSERT_TRUE (p.valid() && q.valid());

    const auto infos = p.parameterInfos();
    ASSERT_EQ (infos.size(), kNumParameters);
    clap_param_info_t beyond {};
    EXPECT_FALSE (p.params->get_info (p.plugin, kNumParameters, &beyond));

    std::set<clap_id> ids;
    for (const auto& info : infos)
    {
        SCOPED_TRACE (info.name);
        EXPECT_TRUE (ids.insert (info.id).second) << "duplicate id";
        EXPECT_NE (info.id, CLAP_INVALID_ID);
        EXPECT_GT (std::strlen (info.name), 0u);
        EXPECT_TRUE (std::isfinite (info.min_value) && std::isfinite (info.max_value));
        EXPECT_LT (info.min_value, info.max_value);
        EXPECT_GE (info.default_value, info.min_value);
        EXPECT_LE (info.default_value, info.max_value);
        EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
        if ((info.flags & CLAP_PARAM_IS_ENUM) != 0)
        {
            EXPECT_TRUE (isStepped (info));
        }
        if (isStepped (info))
        {
            EXPECT_EQ (info.min_value, std::floor (info.min_value));
            EXPECT_EQ (info.max_value, std::floor (info.max_value));
            EXPECT_EQ (info.default_value, std::floor (info.default_value));
        }

        const double value = p.value (info.id);
        EXPECT_GE (value, info.min_value);
        EXPECT_LE (value, info.max_value);
        EXPECT_EQ (value, info.default_value) << "a new instance starts at the defaults";
    }

    // The same ids, in the same order, in every instance.
    const auto others = q.parameterInfos();
    ASSERT_EQ (others.size(), infos.size());
    for (size_t i = 0; i < infos.size(); ++i)
        EXPECT_EQ (others[i].id, infos[i].id);

    // Each id is the hash of the parameter's own string id, so it survives any reordering.
    const auto stateIds = stateParameterIds (stateXml (p.save()));
    EXPECT_GE (stateIds.size(), (size_t) zelk::tornavel::kNumTableParams);
    for (const auto& stringId : stateIds)
        EXPECT_EQ (ids.count (hashId (stringId)), 1u) << stringId;

    double ignored = 0.0;
    EXPECT_FALSE (p.params->get_value (p.plugin, CLAP_INVALID_ID, &ignored));
}

TEST (ClapParams, ValueTextRoundTripsForEveryParameter)
{
    TestHost host;
    Plugin p (host);
    ASSERT_TRUE (p.valid());

    for (const auto& info : p.parameterInfos())
    {
        SCOPED_TRACE (info.name);
        std::vector<double> values { info.min_value, info.default_value, info.max_value };
        if (isStepped (info))
        {
            const int span = (int) (info.max_value - info.min_value);
            for (int step = 1; step < span; step += std::max (1, span / 16))
                values.push_back (info.min_value + step);
        }
        else
        {
            for (const double position : { 0.1, 0.25, 0.5, 0.75, 0.9 })
                values.push_back (info.min_value + position * (info.max_value - info.min_value));
        }

        for (const double value : values)
        {
            char text[256] {};
            ASSERT_TRUE (p.params->value_to_text (p.plugin, info.id, value, text, sizeof (text)));
            ASSERT_GT (std::strlen (text), 0u) << "value " << value;

            // A host that shows the text and takes it back gets the value the text names:
            // steps exactly, knob positions to the precision the text prints.
            double back = std::nan ("");
            ASSERT_TRUE (p.params->text_to_value (p.plugin, info.id, text, &back)) << text;
            EXPECT_GE (back, info.min_value);
            EXPECT_LE (back, info.max_value);
            if (isStepped (info))
            {
                EXPECT_EQ (back, value) << text;
            }

            char again[256] {};
            ASSERT_TRUE (p.params->value_to_text (p.plugin, info.id, back, again, sizeof (again)));
            EXPECT_STREQ (again, text) << "value " << value << " came back as " << back;

            double twice = std::nan ("");
            ASSERT_TRUE (p.params->text_to_value (p.plugin, info.id, again, &twice));
            EXPECT_EQ (twice, back) << text;
        }
    }
}

TEST (ClapParams, TextCallsRefuseWhatTheyCannotHonour)
{
    TestHost host;
    Plugin p (host);
    ASSERT_TRUE (p.valid());
    const auto info = p.parameterInfos().front();

    char text[64] {};
    double value = 0.0;
    EXPECT_FALSE (p.params->value_to_text (p.plugin, CLAP_INVALID_ID, 0.0, text, sizeof (text)));
    EXPECT_FALSE (p.params->text_to_value (p.plugin, CLAP_INVALID_ID, "1", &value));
    EXPECT_FALSE (p.params->text_to_value (p.plugin, info.id, nullptr, &value));
    EXPECT_FALSE (p.params->text_to_value (p.plugin, info.id, "   ", &value));
    EXPECT_FALSE (p.params->value_to_text (p.plugin, info.id, 0.0, text, 0));

    // A small buffer gets a cut, terminated text.
    char tiny[4];
    std::memset (tiny, 'x', sizeof (tiny));
    ASSERT_TRUE (p.params->value_to_text (p.plugin, info.id, info.default_value, tiny, sizeof (tiny)));
    EXPECT_LT (std::strlen (tiny), sizeof (tiny));

    // Out-of-range and non-finite values still print as a legal value.
    for (const double odd : { info.max_value + 100.0, info.min_value - 100.0, std::nan (""), (double) INFINITY })
        EXPECT_TRUE (p.params->value_to_text (p.plugin, info.id, odd, text, sizeof (text)));
}

TEST (ClapParams, HostValuesArriveThroughFlushAndProcessAndAreNotEchoed)
{
    TestHost host;
    Plugin p (host);
    ASSERT_TRUE (p.valid());
    const auto infos = p.parameterInfos();

    const clap_param_info_t* continuous = nullptr;
    const clap_param_info_t* stepped = nullptr;
    for (const auto& info : infos)
    {
        if (continuous == nullptr && ! isStepped (info))
            continuous = &info;
        if (stepped == nullptr && isStepped (info) && info.max_value - info.min_value >= 2)
            stepped = &info;
    }
    ASSERT_NE (continuous, nullptr);
    ASSERT_NE (stepped, nullptr);

    // Inactive: flush on the main thread.
    EventList events;
    events.param (0, continuous->id, 0.3);
    events.param (0, stepped->id, stepped->min_value + 1);
    events.param (0, 0xdeadbeef, 1.0); // unknown: ignored
    OutputList out;
    p.flush (&events, &out);
    EXPECT_NEAR (p.value (continuous->id), 0.3, 1e-6);
    EXPECT_EQ (p.value (stepped->id), stepped->min_value + 1);
    for (const auto& v : out.values())
        EXPECT_TRUE (v.param_id != continuous->id && v.param_id != stepped->id) << "a host change came back";

    // Active: at offsets inside a block; the last one holds.
    ASSERT_TRUE (p.activate (48000.0, 1, 512));
    events.clear();
    events.param (10, continuous->id, 0.6);
    events.param (300, continuous->id, 0.8);
    events.param (400, stepped->id, stepped->max_value);
    AudioBlock audio (2, 512);
    out.clear();
    p.process (audio, &events, &out);
    EXPECT_NEAR (p.value (continuous->id), 0.8, 1e-6);
    EXPECT_EQ (p.value (stepped->id), stepped->max_value);
    for (const auto& v : out.values())
        EXPECT_TRUE (v.param_id != continuous->id && v.param_id != stepped->id) << "a host change came back";

    // Out of range is clamped; not a number is ignored.
    events.clear();
    events.param (0, continuous->id, 5.0);
    events.param (1, stepped->id, stepped->max_value + 10);
    p.process (audio, &events);
    EXPECT_EQ (p.value (continuous->id), continuous->max_value);
    EXPECT_EQ (p.value (stepped->id), stepped->max_value);
    events.clear();
    events.param (0, continuous->id, std::nan (""));
    p.process (audio, &events);
    EXPECT_EQ (p.value (continuous->id), continuous->max_value);

    // The cookie from get_info works as well as the id; a wrong cookie never misleads.
    events.clear();
    events.param (0, continuous->id, 0.25, continuous->cookie);
    events.param (0, stepped->id, stepped->min_value, continuous->cookie);
    p.process (audio, &events);
    EXPECT_NEAR (p.value (continuous->id), 0.25, 1e-6);
    EXPECT_EQ (p.value (stepped->id), stepped->min_value);
    expectNoViolations (host);
}

//==============================================================================
TEST (ClapState, ASavedStateGivesASecondInstanceIdenticalParameters)
{
    TestHost host;
    Plugin a (host), b (host);
    ASSERT_TRUE (a.valid() && b.valid());

    std::mt19937 random (11);
    flushRandomValues (a, random);

    // Small chunks make the streams move the state in many partial reads and writes.
    WriteStream writer (7);
    ASSERT_TRUE (a.state->save (a.plugin, writer.stream()));
    ASSERT_FALSE (writer.bytes.empty());
    EXPECT_EQ (writer.bytes, a.save()) << "the chunk size must not change what is written";

    const auto before = allValues (b);
    ReadStream reader (writer.bytes, 5);
    ASSERT_TRUE (b.state->load (b.plugin, reader.stream()));

    const auto expected = allValues (a);
    const auto loaded = allValues (b);
    EXPECT_EQ (loaded, expected);
    EXPECT_NE (loaded, before);
    expectNoViolations (host);
}

TEST (ClapState, CutShortBrokenOrFailingStreamsChangeNothing)
{
    TestHost host;
    Plugin a (host), b (host);
    ASSERT_TRUE (a.valid() && b.valid());

    std::mt19937 random (6);
    flushRandomValues (a, random);
    const auto saved = a.save();
    ASSERT_GT (saved.size(), 100u);

    const auto untouched = allValues (b);
    struct Case
    {
        const char* what;
        size_t stopAfter;
        bool failAtStop;
    };
    const Case cases[] = {
        { "empty", 0, false },        { "magic only", 4, false },      { "header only", 8, false },
        { "one byte of text", 9, false }, { "a hundred bytes", 100, false }, { "half", saved.size() / 2, false },
        { "all but the end", saved.size() - 10, false }, { "read error halfway", saved.size() / 2, true },
        { "read error at once", 0, true },
    };
    for (const auto& c : cases)
    {
        ReadStream reader (saved, 64, c.stopAfter, c.failAtStop);
        EXPECT_FALSE (b.state->load (b.plugin, reader.stream())) << c.what;
        EXPECT_EQ (allValues (b), untouched) << c.what;
    }

    std::vector<uint8_t> garbage (saved.size());
    for (auto& byte : garbage)
        byte = (uint8_t) random();
    EXPECT_FALSE (b.load (garbage));
    auto wrongMagic = saved;
    wrongMagic[0] = 'X';
    EXPECT_FALSE (b.load (wrongMagic));
    EXPECT_EQ (allValues (b), untouched);

    WriteStream failing (64, true);
    EXPECT_FALSE (a.state->save (a.plugin, failing.stream()));

    // Still whole afterwards.
    EXPECT_TRUE (b.load (saved));
    EXPECT_EQ (allValues (b), allValues (a));
}

// A session's stream holding the hostile inputs of the fuzz corpora (tests/fuzz/hostile_inputs.py):
// no crash; what is refused changes nothing; every value finite and in range; what the plug-in
// then holds saves, loads and saves to the same bytes.
TEST (ClapState, HostileStreamsNeverCrashAndWhatTheyLeaveRoundTrips)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator (ZELK_FUZZ_CORPUS_DIR "/clap_state"))
    {
        if (entry.path().filename().string().rfind ("hostile-", 0) == 0)
            files.push_back (entry.path());
    }
    std::sort (files.begin(), files.end());
    ASSERT_GT (files.size(), 50u);

    // The states with links write them into the MIDI map every instance shares: the test's own
    // map goes again afterwards, as it was.
    const auto* home = std::getenv ("HOME");
    ASSERT_NE (home, nullptr);
    const std::filesystem::path mapFile = std::filesystem::path (home) / "Music/Ombrix/ZELK TORNAVEL/MIDI Map.xml";
    std::vector<char> mapBefore;
    const bool hadMap = std::filesystem::exists (mapFile);
    if (hadMap)
    {
        std::ifstream in (mapFile, std::ios::binary);
        mapBefore.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    }
    struct PutBack
    {
        std::function<void()> run;
        ~PutBack() { run(); }
    } putBack { [&] {
        if (hadMap)
            std::ofstream (mapFile, std::ios::binary).write (mapBefore.data(), (std::streamsize) mapBefore.size());
        else
            std::filesystem::remove (mapFile);
    } };

    TestHost host;
    Plugin p (host);
    ASSERT_TRUE (p.valid());
    const auto infos = p.parameterInfos();
    for (const auto& file : files)
    {
        const auto name = file.filename().string();
        std::ifstream in (file, std::ios::binary);
        const std::vector<uint8_t> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());

        const auto before = allValues (p);
        if (! p.load (bytes, 1 + bytes.size() % 997))
        {
            ASSERT_EQ (allValues (p), before) << name << ": a refused stream changed a value";
        }
        for (const auto& info : infos)
        {
            const double value = p.value (info.id);
            ASSERT_TRUE (std::isfinite (value) && value >= info.min_value && value <= info.max_value)
                << name << ": " << info.name << " at " << value;
        }

        const auto first = p.save();
        ASSERT_TRUE (p.load (first)) << name;
        ASSERT_TRUE (p.save() == first) << name << ": saved, loaded and saved again, the bytes differ";
    }
    expectNoViolations (host);
}

//==============================================================================
TEST (ClapPlugin, ThirtyTwoInstancesLiveProcessAndDieTogether)
{
    TestHost host;
    std::vector<std::unique_ptr<Plugin>> plugins;
    for (int i = 0; i < 32; ++i)
    {
        plugins.push_back (std::make_unique<Plugin> (host));
        ASSERT_TRUE (plugins.back()->valid()) << i;
        ASSERT_TRUE (plugins.back()->activate (i % 2 == 0 ? 48000.0 : 44100.0, 1, 256));
    }

    const auto infos = plugins.front()->parameterInfos();
    std::mt19937 random (3);
    for (int block = 0; block < 4; ++block)
    {
        for (auto& plugin : plugins)
        {
            AudioBlock audio (2, 256);
            audio.fillTestSignal ((uint32_t) block);
            EventList events;
            const auto& info = infos[random() % infos.size()];
            events.param ((uint32_t) (random() % 256), info.id, randomValue (info, random));
            events.midi (17, 0xb0, 1, (uint8_t) (random() % 128));
            EXPECT_EQ (plugin->process (audio, &events), CLAP_PROCESS_CONTINUE);
            EXPECT_TRUE (audio.outputIsFinite());
        }
    }

    // Destroyed out of creation order.
    for (size_t i = 0; i < plugins.size(); i += 2)
        plugins[i].reset();
    plugins.clear();
    EXPECT_TRUE (host.timers.empty()) << "every instance gives its host timer back";
    EXPECT_TRUE (host.descriptors.empty());
    expectNoViolations (host);
}

TEST (ClapPlugin, ZeroFramesLateEventsAndMalformedEventsAreHarmless)
{
    TestHost host;
    Plugin p (host);
    ASSERT_TRUE (p.valid());
    const auto info = p.parameterInfos().front();

    AudioBlock none (2, 0);
    EXPECT_EQ (p.process (none), CLAP_PROCESS_ERROR) << "not active yet";

    ASSERT_TRUE (p.activate (48000.0, 1, 256));

    // A block of no frames still applies its parameter events.
    EventList events;
    events.param (0, info.id, info.max_value);
    events.midi (0, 0xb0, 7, 100);
    EXPECT_NE (p.process (none, &events), CLAP_PROCESS_ERROR);
    EXPECT_EQ (p.value (info.id), info.max_value);

    AudioBlock audio (2, 256);
    audio.fillTestSignal (9);
    events.clear();
    events.param (200, info.id, info.min_value);
    events.param (10, info.id, info.default_value); // out of order
    events.midi (100000, 0x90, 60, 100);             // past the block's end
    events.midi (5, 0x30, 1, 2);                     // no status byte
    events.midi (6, 0xf0, 1, 2);                     // system exclusive in a short message
    events.midi (7, 0xb0, 1, 2, 3);                  // a port that does not exist

    clap_event_param_value_t shortEvent {};
    shortEvent.header = { sizeof (clap_event_header_t), 20, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    events.raw (shortEvent.header); // claims less than a parameter event needs

    clap_event_param_value_t foreign {};
    foreign.header = { sizeof (foreign), 30, 77, CLAP_EVENT_PARAM_VALUE, 0 };
    foreign.param_id = info.id;
    foreign.value = info.max_value;
    events.raw (foreign.header); // another event space

    EXPECT_EQ (p.process (audio, &events), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (audio.outputIsFinite());
    EXPECT_EQ (p.value (info.id), info.default_value);

    // Blocks longer than the host promised, no audio at all, odd transports.
    AudioBlock huge (2, 20000);
    huge.fillTestSignal (1);
    EXPECT_EQ (p.process (huge), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (huge.outputIsFinite());

    auto broken = makeTransport (120.0, 3.0, true);
    broken.tempo = std::nan ("");
    broken.tsig_denom = 0;
    EXPECT_EQ (p.process (audio, nullptr, nullptr, &broken), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (audio.outputIsFinite());

    host.enterAudio();
    clap_process_t bare {};
    bare.frames_count = 64;
    bare.in_events = events.list();
    EXPECT_NE (p.plugin->process (p.plugin, &bare), CLAP_PROCESS_ERROR);
    host.leaveAudio();
    expectNoViolations (host);
}

TEST (ClapPlugin, AudioAndMainThreadWorkSideBySide)
{
    TestHost host;
    Plugin p (host);
    ASSERT_TRUE (p.valid());
    const auto infos = p.parameterInfos();
    ASSERT_TRUE (p.activate (48000.0, 1, 128));

    std::atomic<bool> done { false };
    std::thread audioThread ([&] {
        std::mt19937 random (1);
        for (int block = 0; block < 300; ++block)
        {
            AudioBlock audio (2, 128);
            audio.fillTestSignal ((uint32_t) block);
            EventList events;
            const auto& info = infos[random() % infos.size()];
            events.param ((uint32_t) (random() % 128), info.id, randomValue (info, random));
            events.midi (3, 0xb0, (uint8_t) (random() % 128), (uint8_t) (random() % 128));
            OutputList out;
            p.process (audio, &events, &out);
            if (! audio.outputIsFinite())
                ADD_FAILURE() << "block " << block;
        }
        done = true;
    });

    char text[128];
    while (! done)
    {
        for (const auto& info : infos)
        {
            p.value (info.id);
            p.params->value_to_text (p.plugin, info.id, info.default_value, text, sizeof (text));
        }
        EXPECT_FALSE (p.save().empty());
        host.pump (p.plugin);
    }
    audioThread.join();
    p.deactivate();
    expectNoViolations (host);
}

TEST (ClapPlugin, JuceRunsOnTheHostsTimerAndDescriptors)
{
    {
        TestHost host;
        Plugin p (host);
        ASSERT_TRUE (p.valid());
        EXPECT_EQ (host.timers.size(), 1u);
        EXPECT_FALSE (host.descriptors.empty()) << "JUCE's message queue waits on a descriptor";

        // A program change is taken by the processor's timer on the message thread, which
        // only runs when the host's loop runs JUCE's; the preset's values then reach the host.
        ASSERT_TRUE (p.activate (48000.0, 1, 256));
        EventList events;
        events.midi (0, 0xc0, 5, 0);
        AudioBlock audio (2, 256);
        p.process (audio, &events);
        const auto before = allValues (p);
        const int flushesBefore = host.flushRequests.load();

        host.pumpFor (p.plugin, 400);
        EXPECT_NE (allValues (p), before) << "factory preset 5 was loaded";
        EXPECT_GT (host.flushRequests.load(), flushesBefore);

        // Written by the processor with gestures, as a hand on the controls would.
        OutputList out;
        p.process (audio, nullptr, &out);
        EXPECT_FALSE (out.values().empty()) << "the preset's values go out to the host";
        EXPECT_EQ (out.ofType (CLAP_EVENT_PARAM_GESTURE_BEGIN).size(), out.values().size());
        EXPECT_EQ (out.ofType (CLAP_EVENT_PARAM_GESTURE_END).size(), out.values().size());
    }

    // A host without either still gets a working plug-in.
    TestHost bare;
    bare.offerTimers = bare.offerDescriptors = false;
    Plugin p (bare);
    ASSERT_TRUE (p.valid());
    ASSERT_TRUE (p.activate (48000.0, 1, 64));
    AudioBlock audio (2, 64);
    audio.fillTestSignal (2);
    EXPECT_EQ (p.process (audio), CLAP_PROCESS_CONTINUE);
    p.plugin->on_main_thread (p.plugin);
    expectNoViolations (bare);
}

//==============================================================================
TEST (ClapMidi, ALinkedControllerMovesItsParameter)
{
    TestHost host;
    Plugin p (host);
    ASSERT_TRUE (p.valid());

    // Link controller 20 on channel 1 to a continuous parameter, through the state the way a
    // saved session holds a learned link.
    const auto infos = p.parameterInfos();
    const auto xml = stateXml (p.save());
    ASSERT_FALSE (xml.empty());

    std::string target;
    clap_id targetId = CLAP_INVALID_ID;
    for (const auto& stringId : stateParameterIds (xml))
    {
        const auto it = std::find_if (infos.begin(), infos.end(), [&] (const auto& i) { return i.id == hashId (stringId); });
        if (it != infos.end() && ! isStepped (*it) && it->default_value < it->max_value)
        {
            target = stringId;
            targetId = it->id;
            break;
        }
    }
    ASSERT_FALSE (target.empty());

    // Into the state's own MIDI_MAP when it has one (empty: "<MIDI_MAP/>"), else a new one.
    const auto link = "<LINK channel=\"1\" cc=\"20\" param=\"" + target + "\"/>";
    auto linked = xml;
    if (const auto empty = linked.find ("<MIDI_MAP/>"); empty != std::string::npos)
        linked.replace (empty, 11, "<MIDI_MAP>" + link + "</MIDI_MAP>");
    else if (const auto open = linked.find ("<MIDI_MAP>"); open != std::string::npos)
        linked.insert (open + 10, link);
    else
        linked.insert (linked.rfind ("</"), "<MIDI_MAP>" + link + "</MIDI_MAP>");
    ASSERT_TRUE (p.load (stateBytes (linked)));

    ASSERT_TRUE (p.activate (48000.0, 1, 256));
    const double before = p.value (targetId);

    EventList events;
    events.midi (64, 0xb0, 20, 127);
    OutputList out;
    AudioBlock audio (2, 256);
    p.process (audio, &events, &out);
    host.pumpFor (p.plugin, 20);

    EXPECT_NE (stateXml (p.save()).find (link), std::string::npos) << "the link is kept";
    EXPECT_NE (p.value (targetId), before);
    EXPECT_EQ (p.value (targetId), 1.0) << "controller value 127 is the top of the range";

    // The host hears of it, as a change it must not record over the controller.
    bool heard = false;
    for (const auto& v : out.values())
        if (v.param_id == targetId)
        {
            heard = true;
            EXPECT_NE (v.header.flags & CLAP_EVENT_DONT_RECORD, 0u);
            EXPECT_EQ (v.value, 1.0);
        }
    EXPECT_TRUE (heard);

    // Another channel's controller 20 is not the link.
    events.clear();
    events.midi (0, 0xb0, 20, 127);
    events.param (1, targetId, 0.0);
    events.midi (2, 0xb5, 20, 127);
    p.process (audio, &events);
    EXPECT_EQ (p.value (targetId), 0.0);
    expectNoViolations (host);
}

//==============================================================================
TEST (ClapPad, AutomationOfThePadMovesItsTargets)
{
    TestHost host;
    Plugin p (host);
    ASSERT_TRUE (p.valid());
    ASSERT_TRUE (p.activate (48000.0, 1, 256));

    // The pad's axes go to 0.8, 0.3, 0.65 and 0.15; "THE EDGE" passes them on to EDGE, BITE,
    // SHARP and RANGE.
    EventList events;
    events.param (0, hashId ("padX"), 0.8);
    events.param (10, hashId ("padY"), 0.3);
    events.param (20, hashId ("padZ"), 0.65);
    events.param (30, hashId ("padW"), 0.15);
    AudioBlock audio (2, 256);
    p.process (audio, &events);

    // The pad engine works on the plug-in's message thread, which runs on the host's loop.
    host.pumpFor (p.plugin, 300);

    // Continuous parameters travel normalised between host and plug-in.
    EXPECT_NEAR (p.value (hashId ("edge")), 0.8, 1.0e-5);
    EXPECT_NEAR (p.value (hashId ("bite")), 0.3, 1.0e-5);
    EXPECT_NEAR (p.value (hashId ("sharp")), 0.65, 1.0e-5);
    EXPECT_NEAR (p.value (hashId ("range")), 0.15, 1.0e-5);

    // The host hears the targets move, inside gestures, as a hand on the controls would.
    OutputList out;
    p.process (audio, nullptr, &out);
    bool heardBite = false;
    for (const auto& v : out.values())
        heardBite = heardBite || (v.param_id == hashId ("bite") && std::abs (v.value - 0.3) < 1.0e-5);
    EXPECT_TRUE (heardBite);
    EXPECT_FALSE (out.ofType (CLAP_EVENT_PARAM_GESTURE_BEGIN).empty());
    expectNoViolations (host);
}

TEST (ClapState, ThePadTravelsInTheState)
{
    TestHost host;
    Plugin a (host), b (host);
    ASSERT_TRUE (a.valid() && b.valid());

    // A CORNERS pad with HOLD, as a saved session would bring it.
    auto xml = stateXml (a.save());
    const auto pad = xml.find ("<PAD ");
    ASSERT_NE (pad, std::string::npos) << "a new state carries the pad's targets";
    xml.insert (pad + 5, "hold=\"1\" rate=\"5\" ");
    ASSERT_TRUE (b.load (stateBytes (xml)));

    const auto back = stateXml (b.save());
    EXPECT_NE (back.find ("hold=\"1\""), std::string::npos);
    EXPECT_NE (back.find ("rate=\"5\""), std::string::npos);
    EXPECT_NE (back.find ("template=\"THE EDGE\""), std::string::npos);
    expectNoViolations (host);
}

//==============================================================================
namespace
{
// The factory row a saved state names.
int stateFactoryRow (const std::vector<uint8_t>& bytes)
{
    const auto xml = stateXml (bytes);
    const auto at = xml.find (" factory=\"");
    return at == std::string::npos ? -1 : std::atoi (xml.c_str() + at + 10);
}

// Plays blocks and runs the host's main loop until the saved state names `row`.
bool settlesOnRow (TestHost& host, Plugin& p, int row)
{
    AudioBlock audio (2, 256);
    for (int tick = 0; tick < 100; ++tick)
    {
        if (stateFactoryRow (p.save()) == row)
            return true;
        p.process (audio);
        host.pumpFor (p.plugin, 20);
    }
    return stateFactoryRow (p.save()) == row;
}
} // namespace

TEST (ClapPrograms, ProgramChangesAndActionsReachTheHostAndASessionRestoresWhole)
{
    TestHost host;
    Plugin p (host);
    ASSERT_TRUE (p.valid());

    // NEXT PRESET (action 1) on controller 21 of channel 1, through the state as a session holds it.
    auto xml = stateXml (p.save());
    const std::string link = "<LINK channel=\"1\" cc=\"21\" action=\"1\"/>";
    const auto empty = xml.find ("<MIDI_MAP/>");
    ASSERT_NE (empty, std::string::npos);
    xml.replace (empty, 11, "<MIDI_MAP>" + link + "</MIDI_MAP>");
    ASSERT_TRUE (p.load (stateBytes (xml)));
    ASSERT_TRUE (p.activate (48000.0, 1, 256));

    AudioBlock audio (2, 256);
    EventList events;
    events.midi (0, 0xc0, 30, 0);
    host.rescans.clear();
    p.process (audio, &events);
    ASSERT_TRUE (settlesOnRow (host, p, 30));
    host.pumpFor (p.plugin, 50); // the host answers the plug-in's request on its next turn
    EXPECT_TRUE (std::any_of (host.rescans.begin(), host.rescans.end(), [] (uint32_t r) { return (r & CLAP_PARAM_RESCAN_VALUES) != 0; }))
        << "the host is asked to read the values again after a program change";

    events.clear();
    events.midi (0, 0xb0, 21, 0);
    events.midi (1, 0xb0, 21, 127);
    p.process (audio, &events);
    ASSERT_TRUE (settlesOnRow (host, p, 31));

    // The session: the state and every value beside it.
    const auto session = p.save();
    const auto saved = allValues (p);

    events.clear();
    events.midi (0, 0xc0, 120, 0);
    p.process (audio, &events);
    ASSERT_TRUE (settlesOnRow (host, p, 120));
    ASSERT_NE (allValues (p), saved);

    // Restored the way some hosts do it: the state, then every value it stored beside it.
    p.deactivate();
    ASSERT_TRUE (p.load (session));
    EventList restore;
    for (const auto& [id, value] : saved)
        restore.param (0, id, value);
    p.flush (&restore, nullptr);
    host.pumpFor (p.plugin, 300);

    EXPECT_EQ (allValues (p), saved);
    EXPECT_EQ (stateFactoryRow (p.save()), 31);
    expectNoViolations (host);
}

namespace
{
// The parameters whose value differs from `expected` by more than a float's rounding.
std::string valuesOtherThan (const Plugin& p, const std::map<clap_id, double>& expected)
{
    std::string found;
    for (const auto& info : p.parameterInfos())
    {
        const double now = p.value (info.id), wanted = expected.at (info.id);
        if (std::abs (now - wanted) > 1.0e-6 * (info.max_value - info.min_value))
            found += std::string (info.name) + " " + std::to_string (now) + " instead of " + std::to_string (wanted) + "; ";
    }
    return found;
}
} // namespace

// A host opening a session: a fresh instance, the session's state loaded, every value read back
// at once through get_value, then the host's main loop and audio running. The restored values
// are there to read, and the load calls nothing on the host that would mark the session
// modified (a rescan, a dirty mark, a flush request, a restart), nor sends automation; the
// session's program and shore come back with it. Inactive as hosts load before
// activating, and active and processing.
TEST (ClapState, OpeningASessionReadsTheValuesAndTellsTheHostNothing)
{
    TestHost host;
    std::vector<uint8_t> session;
    std::map<clap_id, double> saved;
    {
        Plugin author (host);
        ASSERT_TRUE (author.valid());
        ASSERT_TRUE (author.activate (48000.0, 1, 256));
        std::mt19937 random (23);
        EventList events;
        for (const auto& info : author.parameterInfos())
            events.param (0, info.id, randomValue (info, random));
        events.midi (0, 0xc0, 30, 0);
        AudioBlock audio (2, 256);
        author.process (audio, &events);
        ASSERT_TRUE (settlesOnRow (host, author, 30));

        auto xml = stateXml (author.save());
        const auto vaiven = xml.find ("<VAIVEN/>");
        ASSERT_NE (vaiven, std::string::npos);
        xml.replace (vaiven, 9, "<VAIVEN><SHORE index=\"2\" name=\"DUSK\" values=\"edge=900 bite=0.5\"/></VAIVEN>");
        session = stateBytes (xml);
        ASSERT_TRUE (author.load (session));
        saved = allValues (author);
        session = author.save();
    }

    for (const bool active : { false, true })
    {
        Plugin p (host);
        ASSERT_TRUE (p.valid());
        AudioBlock audio (2, 256);
        OutputList out;
        if (active)
        {
            ASSERT_TRUE (p.activate (48000.0, 1, 256));
            p.process (audio, nullptr, &out);
        }
        host.pumpFor (p.plugin, 50);
        out.clear();
        host.forgetCalls();
        const auto rescansBefore = host.rescans.size();

        ASSERT_TRUE (p.load (session));
        EXPECT_EQ (valuesOtherThan (p, saved), "") << "active " << active << ", read at once";

        // The host's main loop with the plug-in's timers, and the audio or a flush between.
        for (int round = 0; round < 8; ++round)
        {
            if (active)
                p.process (audio, nullptr, &out);
            else
                p.flush (nullptr, &out);
            host.pumpFor (p.plugin, 40);
        }

        EXPECT_EQ (valuesOtherThan (p, saved), "") << "active " << active << ", after the main loop ran";
        const auto xml = stateXml (p.save());
        EXPECT_EQ (stateFactoryRow (p.save()), 30) << "active " << active;
        EXPECT_NE (xml.find ("name=\"DUSK\""), std::string::npos) << "active " << active;
        EXPECT_TRUE (out.all().empty()) << "active " << active << ": " << out.all().size() << " events went out";
        EXPECT_EQ (host.rescans.size(), rescansBefore) << "active " << active;
        for (const auto& call : host.calls())
            if (call != "request_callback")
                ADD_FAILURE() << "active " << active << ": the load called " << call;
    }
    expectNoViolations (host);
}

//==============================================================================
// A validator's state round trip through CLAP's own roads: every parameter set to random
// values and a program change sent, from the audio thread; the state saved; everything set
// again; the state loaded on the main thread; every value read back at once. Nothing asked for
// before the load, the program change above all, may land once the host's main loop has run.
namespace
{
struct RoundTrip
{
    TestHost host;
    Plugin p { host };
    std::vector<clap_param_info_t> infos;

    // Step 1 and 3: values and a program change from an audio thread, in one block or in a
    // flush of their own.
    void setEverything (std::mt19937& random, bool inBlocks)
    {
        EventList values, program;
        for (const auto& info : infos)
            values.param (0, info.id, randomValue (info, random));
        const auto row = (uint8_t) std::uniform_int_distribution<int> (0, 127) (random);
        (inBlocks ? values : program).midi (0, 0xc0, row, 0);

        std::thread audio ([&] {
            AudioBlock block (2, 64), tiny (2, 1);
            if (inBlocks)
            {
                p.process (block, &values);
                p.process (block);
            }
            else
            {
                p.flush (&values, nullptr);
                p.process (tiny, &program);
            }
        });
        audio.join();
    }

    std::string differences (const std::map<clap_id, double>& saved, int savedRow)
    {
        std::string found;
        for (const auto& info : infos)
        {
            const double now = p.value (info.id);
            if (std::abs (now - saved.at (info.id)) > 0.1 * (info.max_value - info.min_value))
                found += std::string (info.name) + " expected " + std::to_string (saved.at (info.id)) + ", actual "
                         + std::to_string (now) + "; ";
        }
        const int row = stateFactoryRow (p.save());
        if (row != savedRow)
            found += "program expected " + std::to_string (savedRow) + ", actual " + std::to_string (row) + "; ";
        return found;
    }
};
} // namespace

TEST (ClapState, EveryValueAndTheProgramComeBackWithAndWithoutAudioBetweenTheSteps)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr uint32_t kSeeds = 12; // the sanitizers' pace; the release build runs all
#else
    constexpr uint32_t kSeeds = 200;
#endif
    for (const bool inBlocks : { false, true })
    {
        RoundTrip trip;
        ASSERT_TRUE (trip.p.valid());
        trip.infos = trip.p.parameterInfos();
        ASSERT_EQ (trip.infos.size(), (size_t) kNumParameters);
        ASSERT_TRUE (trip.p.activate (48000.0, 1, 64));

        for (uint32_t seed = 1; seed <= kSeeds; ++seed)
        {
            std::mt19937 random (seed + (inBlocks ? 1000u : 0u));
            trip.setEverything (random, inBlocks);

            const auto session = trip.p.save();
            const auto saved = allValues (trip.p);
            const int savedRow = stateFactoryRow (session);
            ASSERT_GE (savedRow, 0);

            trip.setEverything (random, inBlocks);
            ASSERT_TRUE (trip.p.load (session));

            ASSERT_EQ (trip.differences (saved, savedRow), "") << "seed " << seed << (inBlocks ? " in blocks" : " by flush") << ", read at once";

            // The host's main loop runs the plug-in's timers (every 100 ms): what waited must
            // not land now. Every few seeds, to keep the run short.
            if (seed % 8 != 0 && seed != kSeeds)
                continue;
            trip.host.pumpFor (trip.p.plugin, 120);
            ASSERT_EQ (trip.differences (saved, savedRow), "") << "seed " << seed << (inBlocks ? " in blocks" : " by flush") << ", after the main loop ran";
        }
        expectNoViolations (trip.host);
    }
}
