#pragma once

#include "formats/clap/ClapAbi.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zelk::tornavel::clap
{
// The host's transport as the processor's play head: tempo, position in quarter notes and
// seconds, play and record state, loop, time signature and the current bar.
//
// The host describes the transport at a block's first sample (and may update it mid-block);
// the processor sees it at the start of each slice the block is cut into, so the position is
// carried forward by the samples that passed while playing. Audio thread only.
class HostPlayHead final : public juce::AudioPlayHead
{
public:
    // Main thread, while inactive.
    void prepare (double sampleRate) noexcept;

    // `transport` may be null: a free-running host gives no position.
    void beginBlock (const clap_event_transport_t* transport) noexcept;
    void update (const clap_event_transport_t& transport, uint32_t atFrame) noexcept;
    void moveTo (uint32_t frame) noexcept { sliceFrame = frame; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    clap_event_transport_t current {};
    bool hasTransport = false;
    uint32_t transportFrame = 0; // where `current` holds, within the block
    uint32_t sliceFrame = 0;
    double sampleRate = 48000.0;
};
} // namespace zelk::tornavel::clap
