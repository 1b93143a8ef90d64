#include "formats/JackMidiInput.h"

#include "formats/JackLibrary.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include <semaphore.h>

namespace zelk::tornavel::standalone
{
namespace
{
// The FIFO between JACK's process thread and the MIDI thread: far more than a period's worth of
// controller sweeps and notes, so only a stalled MIDI thread ever fills it.
constexpr int kFifoBytes = 1 << 16;
// A System Exclusive message that JACK hands over in chunks is put back together up to this
// length; a longer one (or one that never ends) is left out.
constexpr size_t kLongestSysEx = 1 << 16;

// How long a client the server did not take waits before it asks again.
constexpr int kRetryMilliseconds = 1000;

constexpr juce::uint8 kSysExStart = 0xF0;
constexpr juce::uint8 kSysExEnd = 0xF7;
constexpr juce::uint8 kActiveSensing = 0xFE;

// One event in the FIFO: this header, then its bytes.
struct Header
{
    double seconds = 0.0; // Time::getMillisecondCounterHiRes() / 1000 when it arrived
    juce::uint32 size = 0;
};

// Calls copy (ringIndex, recordOffset, count) for the ring's runs that hold bytes
// [at, at + count) of the record a FIFO scope covers (a record may wrap round the ring's end).
template <typename Scope, typename Copy>
void forEachRun (const Scope& scope, int at, int count, Copy&& copy)
{
    const int inFirst = std::clamp (scope.blockSize1 - at, 0, count);
    if (inFirst > 0)
        copy (scope.startIndex1 + at, 0, inFirst);
    if (count > inFirst)
        copy (scope.startIndex2 + at + inFirst - scope.blockSize1, inFirst, count - inFirst);
}
} // namespace

//==============================================================================
// One open client with its port, FIFO and MIDI thread. Opened and closed on the message thread.
struct JackMidiInput::Connection : private juce::Thread
{
    Connection (const JackLibrary& library, juce::MidiInputCallback& target, juce::AsyncUpdater& serverQuit)
        : juce::Thread ("ZELK TORNAVEL JACK MIDI"), jack (library), destination (target), onServerQuit (serverQuit)
    {
        ::sem_init (&wake, 0, 0);
        ring.resize ((size_t) kFifoBytes);
        chunk.reserve (256);
    }

    ~Connection() override
    {
        // Closing deactivates the client first: once it returns, the process callback is over.
        if (client != nullptr)
            jack.clientClose (client);

        signalThreadShouldExit();
        ::sem_post (&wake);
        stopThread (4000);
        ::sem_destroy (&wake);
    }

    bool open()
    {
        jack_status_t status {};
        client = jack.clientOpen (kClientName, JackNoStartServer, &status);
        if (client == nullptr)
            return false;

        port = jack.portRegister (client, kPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        if (port == nullptr)
            return false;

        jack.setProcessCallback (client, &Connection::process, this);
        jack.onShutdown (client, &Connection::serverShutDown, this);

        if (! startThread() || jack.activate (client) != 0)
            return false;

        name = juce::String::fromUTF8 (jack.portName (port));
        return true;
    }

    juce::String name;
    std::atomic<bool> serverGone { false };

private:
    //==========================================================================
    // JACK's process thread: copies the period's events into the FIFO and wakes the MIDI thread.
    static int process (jack_nframes_t frames, void* arg)
    {
        auto& self = *static_cast<Connection*> (arg);
        auto* buffer = self.jack.portBuffer (self.port, frames);
        if (buffer == nullptr)
            return 0;

        const auto count = self.jack.midiEventCount (buffer);
        if (count == 0)
            return 0;

        // The events came in during the period that just ended: one `time` samples into it
        // arrived that long after its start, which is where ALSA's stamp would have put it.
        const double rate = std::max (1.0, static_cast<double> (self.jack.sampleRate (self.client)));
        const double periodStart = juce::Time::getMillisecondCounterHiRes() * 0.001 - frames / rate;

        bool anyQueued = false;
        for (juce::uint32 i = 0; i < count; ++i)
        {
            jack_midi_event_t event {};
            if (self.jack.midiEventGet (&event, buffer, i) != 0 || event.size == 0 || event.buffer == nullptr)
                continue;
            if (event.buffer[0] == kActiveSensing)
                continue;
            anyQueued = self.push (periodStart + event.time / rate, event.buffer, event.size) || anyQueued;
        }

        if (anyQueued)
            ::sem_post (&self.wake);
        return 0;
    }

    // A whole record or nothing, so the MIDI thread never meets half an event.
    bool push (double seconds, const jack_midi_data_t* data, size_t size) noexcept
    {
        const auto total = sizeof (Header) + size;
        if (total > static_cast<size_t> (fifo.getFreeSpace()))
            return false;

        const Header header { seconds, static_cast<juce::uint32> (size) };
        const auto scope = fifo.write (static_cast<int> (total));
        const auto put = [this, &scope] (int at, const void* from, int count) {
            forEachRun (scope, at, count, [this, from] (int index, int offset, int run) {
                std::memcpy (ring.data() + index, static_cast<const juce::uint8*> (from) + offset, static_cast<size_t> (run));
            });
        };
        put (0, &header, static_cast<int> (sizeof (Header)));
        put (static_cast<int> (sizeof (Header)), data, static_cast<int> (size));
        return true;
    }

    // JACK's notification thread: the server quit or dropped this client.
    static void serverShutDown (void* arg)
    {
        auto& self = *static_cast<Connection*> (arg);
        self.serverGone.store (true);
        self.onServerQuit.triggerAsyncUpdate();
    }

    //==========================================================================
    // The MIDI thread: hands what the process thread queued to the destination, as JUCE's ALSA
    // MIDI thread does.
    void run() override
    {
        while (! threadShouldExit())
        {
            while (::sem_wait (&wake) != 0 && errno == EINTR)
            {
            }
            deliver();
        }
    }

    void deliver()
    {
        while (fifo.getNumReady() >= static_cast<int> (sizeof (Header)) && ! threadShouldExit())
        {
            Header header;
            take (&header, sizeof (Header));
            chunk.resize (header.size);
            take (chunk.data(), chunk.size());

            if (const auto* message = gather())
                destination.handleIncomingMidiMessage (nullptr, juce::MidiMessage (message->data(), static_cast<int> (message->size()),
                                                                                   header.seconds));
        }
    }

    // The whole message that `chunk` completes, if any. JACK hands over every message whole
    // except System Exclusive, which may come in chunks: the first starts with 0xF0, the last
    // ends with 0xF7, and nothing comes between them.
    const std::vector<juce::uint8>* gather()
    {
        const auto first = chunk.front();
        if (first == kSysExStart)
        {
            sysEx = chunk;
            inSysEx = true;
        }
        else if (first < 0x80)
        {
            if (! inSysEx)
                return nullptr; // data bytes without a status byte
            sysEx.insert (sysEx.end(), chunk.begin(), chunk.end());
        }
        else
        {
            inSysEx = false; // a System Exclusive message broken off is left out
            return &chunk;
        }

        if (sysEx.size() > kLongestSysEx)
            inSysEx = false;
        if (! inSysEx || sysEx.back() != kSysExEnd)
            return nullptr;
        inSysEx = false;
        return &sysEx;
    }

    void take (void* to, size_t count) noexcept
    {
        const auto scope = fifo.read (static_cast<int> (count));
        forEachRun (scope, 0, static_cast<int> (count), [this, to] (int index, int offset, int run) {
            std::memcpy (static_cast<juce::uint8*> (to) + offset, ring.data() + index, static_cast<size_t> (run));
        });
    }

    const JackLibrary& jack;
    juce::MidiInputCallback& destination;
    juce::AsyncUpdater& onServerQuit;
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;

    // Written by the process thread, read by the MIDI thread.
    juce::AbstractFifo fifo { kFifoBytes };
    std::vector<juce::uint8> ring;
    sem_t wake;

    // The MIDI thread's own: the event just taken, and a System Exclusive message being put
    // together from its chunks.
    std::vector<juce::uint8> chunk;
    std::vector<juce::uint8> sysEx;
    bool inSysEx = false;
};

//==============================================================================
JackMidiInput::JackMidiInput (juce::AudioDeviceManager& deviceManager, juce::MidiInputCallback& target)
    : devices (deviceManager), destination (target)
{
    devices.addChangeListener (this);
    follow();
}

JackMidiInput::~JackMidiInput()
{
    devices.removeChangeListener (this);
    cancelPendingUpdate();
    stopTimer();
    connection.reset();
}

juce::String JackMidiInput::portName() const
{
    return connection != nullptr ? connection->name : juce::String();
}

void JackMidiInput::changeListenerCallback (juce::ChangeBroadcaster*)
{
    follow();
}

// The server quit or dropped the client: close it, and open again if JUCE's device still plays.
void JackMidiInput::handleAsyncUpdate()
{
    follow();
}

// The server did not take the client (a busy server can answer late): asking again.
void JackMidiInput::timerCallback()
{
    follow();
}

bool JackMidiInput::jackDeviceIsOpen() const
{
    auto* device = devices.getCurrentAudioDevice();
    return device != nullptr && device->getTypeName() == "JACK" && device->isOpen();
}

void JackMidiInput::follow()
{
    JUCE_ASSERT_MESSAGE_THREAD

    const bool wanted = jackDeviceIsOpen();
    if (connection != nullptr && (! wanted || connection->serverGone.load()))
        connection.reset();

    stopTimer();
    if (! wanted || connection != nullptr)
        return;

    const auto* jack = JackLibrary::get();
    if (jack == nullptr)
        return;

    juce::AsyncUpdater& serverQuit = *this;
    auto opened = std::make_unique<Connection> (*jack, destination, serverQuit);
    if (opened->open())
        connection = std::move (opened);
    else
        startTimer (kRetryMilliseconds);
}
} // namespace zelk::tornavel::standalone
