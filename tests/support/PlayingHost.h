#pragma once

// A host that plays from the top of the song in 4/4 at a fixed tempo; the test moves `ppq` on
// with every block it renders.

#include <juce_audio_basics/juce_audio_basics.h>

namespace zelk::test
{
struct PlayingHost : juce::AudioPlayHead
{
    explicit PlayingHost (double tempo) : bpm (tempo) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (true);
        info.setTimeSignature (TimeSignature { 4, 4 });
        return info;
    }

    double bpm;
    double ppq = 0.0;
};
} // namespace zelk::test
