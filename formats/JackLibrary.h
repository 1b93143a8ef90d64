#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>

namespace zelk::tornavel::standalone
{
// libjack, opened at run time (standalone program only). Nothing links against it, so the
// program starts, and plays through ALSA, on a machine without JACK; JUCE's JACK back-end opens
// the same library the same way, and both share the one copy the process loads.
//
// The entry points are the ones JACK's own headers declare, taken with dlsym. The library is
// opened on first use and stays loaded until the process ends: JACK's threads may still run in
// it while a client closes.
struct JackLibrary
{
    decltype (&::jack_client_open) clientOpen = nullptr;
    decltype (&::jack_client_close) clientClose = nullptr;
    decltype (&::jack_activate) activate = nullptr;
    decltype (&::jack_set_process_callback) setProcessCallback = nullptr;
    decltype (&::jack_on_shutdown) onShutdown = nullptr;
    decltype (&::jack_get_sample_rate) sampleRate = nullptr;
    decltype (&::jack_port_register) portRegister = nullptr;
    decltype (&::jack_port_name) portName = nullptr;
    decltype (&::jack_port_get_buffer) portBuffer = nullptr;
    decltype (&::jack_midi_get_event_count) midiEventCount = nullptr;
    decltype (&::jack_midi_event_get) midiEventGet = nullptr;

    // The loaded library, or nullptr when libjack (or one of these entry points) is missing.
    // Any thread; the first call opens it.
    static const JackLibrary* get();

    // libjack prints its errors and notes on the console ("Cannot connect to server socket"
    // and more) each time the program looks for a server that isn't running: a musician
    // without JACK sees a screenful of them. They go nowhere from here on, for every user of
    // the library in this process. Message thread, before the devices are opened.
    static void silenceMessages();
};
} // namespace zelk::tornavel::standalone
