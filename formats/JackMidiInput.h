#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace zelk::tornavel::standalone
{
// The standalone program's MIDI input on JACK.
//
// JUCE's JACK back-end carries audio only, through a client of its own that nothing outside it
// can reach, so MIDI from JACK comes in through a second client, "ZELK TORNAVEL MIDI", with one
// MIDI input port, "midi_in". The port is there while the device manager's audio device is a
// JACK device and open: it follows the manager's change messages (closing the device or picking
// another type closes it, picking JACK again opens it again) and closes when the server quits;
// a client the server did not take is asked for again every second.
// The program connects nothing to it: a patchbay, or the sending program, does (with the ALSA
// MIDI inputs ticked in the device settings as well, an automatic link would double every event).
//
// Its events reach `destination` (the standalone's AudioProcessorPlayer, which JUCE's device
// manager also hands the ALSA MIDI inputs) the way ALSA MIDI input reaches it: from a MIDI
// thread, stamped with Time::getMillisecondCounterHiRes() seconds at the moment within the
// period just gone when each arrived, active sensing left out.
//
// Threads: JACK's process thread only copies the period's events into a lock-free FIFO and
// wakes the MIDI thread (no allocation, nothing that waits). The MIDI thread hands them
// to `destination`, whose collector takes a lock and may grow its buffer as it does for ALSA's
// MIDI thread. Everything else runs on the message thread. `devices` and `destination` must
// outlive this object.
class JackMidiInput : private juce::ChangeListener,
                      private juce::AsyncUpdater,
                      private juce::Timer
{
public:
    static constexpr const char* kClientName = "ZELK TORNAVEL MIDI";
    static constexpr const char* kPortName = "midi_in";

    JackMidiInput (juce::AudioDeviceManager& devices, juce::MidiInputCallback& destination);
    ~JackMidiInput() override;

    // The port's full name while it is open ("ZELK TORNAVEL MIDI:midi_in", or the name JACK gave
    // a second program's client), else empty.
    juce::String portName() const;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;

    // Opens or closes the port to match the audio device.
    void follow();
    bool jackDeviceIsOpen() const;

    struct Connection;

    juce::AudioDeviceManager& devices;
    juce::MidiInputCallback& destination;
    std::unique_ptr<Connection> connection;
};
} // namespace zelk::tornavel::standalone
