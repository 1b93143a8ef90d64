// The MIDI settings the musician picks in the MIDI key's menu and a saved state keeps: the
// listening channel, whether a program change picks a factory preset, and MIDI thru with its
// output channel (stored and restored only). Owns those four values and calls nothing.
// Written on the message thread (the menu) and by a state restore on whatever thread the host
// calls it; read on any thread. The audio thread reads the channel and the program-change
// switch every block: each is one atomic, so reading never waits and never allocates.
#pragma once

#include <atomic>

namespace zelk::tornavel
{
class MidiSettings
{
public:
    static constexpr int omni = 0;

    // The listening channel: 0 OMNI, 1..16.
    int channel() const noexcept { return listeningChannel.load(); }
    // Held within 0..16.
    void setChannel (int newChannel) noexcept;

    // Whether a MIDI program change picks a factory preset.
    bool programChangePicksPresets() const noexcept { return programChangePicks.load(); }
    void setProgramChangePicksPresets (bool picks) noexcept { programChangePicks.store (picks); }

    // MIDI thru and its output channel (1..16): stored and restored only.
    bool thru() const noexcept { return thruOn.load(); }
    void setThru (bool on) noexcept { thruOn.store (on); }
    int outChannel() const noexcept { return outputChannel.load(); }
    // Held within 1..16.
    void setOutChannel (int newChannel) noexcept;

    // Back to what a state without MIDI settings holds: OMNI, program changes pick presets,
    // thru off on channel 1.
    void reset() noexcept;

private:
    std::atomic<int> listeningChannel { omni };
    std::atomic<int> outputChannel { 1 };
    std::atomic<bool> programChangePicks { true };
    std::atomic<bool> thruOn { false };
};
} // namespace zelk::tornavel
