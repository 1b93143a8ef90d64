/*
 * Answers JUCE's position queries from the host's last transport event, carried forward to the
 * slice being processed. An event sets both the snapshot and the frame where it holds, while
 * moveTo shifts only the slice frame; getPosition works from the distance between the two and
 * changes nothing, so repeated calls within a slice agree.
 */
#include "formats/clap/ClapTransport.h"

#include <cmath>

namespace zelk::tornavel::clap
{
namespace
{
constexpr double kFallbackSampleRate = 48000.0;

double beatsOf (clap_beattime t) noexcept { return (double) t / (double) CLAP_BEATTIME_FACTOR; }
double secondsOf (clap_sectime t) noexcept { return (double) t / (double) CLAP_SECTIME_FACTOR; }
} // namespace

void HostPlayHead::prepare (double rate) noexcept
{
    // getPosition divides by this rate, so zero, negative and non-finite values must not get
    // through.
    sampleRate = (std::isfinite (rate) && rate > 0.0) ? rate : kFallbackSampleRate;
    hasTransport = false;
}

void HostPlayHead::beginBlock (const clap_event_transport_t* transport) noexcept
{
    hasTransport = transport != nullptr;
    if (hasTransport)
        current = *transport;
    transportFrame = 0;
    sliceFrame = 0;
}

void HostPlayHead::update (const clap_event_transport_t& transport, uint32_t atFrame) noexcept
{
    current = transport;
    hasTransport = true;
    transportFrame = atFrame;
    // Moving both frames together makes the elapsed count 0 until the next moveTo.
    sliceFrame = atFrame;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> HostPlayHead::getPosition() const
{
    if (! hasTransport)
        return {};

    const auto flags = current.flags;
    const bool playing = (flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
    const bool looping = (flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0;

    // Samples the transport moved since the host described it.
    const double elapsed = playing && sliceFrame > transportFrame ? (double) (sliceFrame - transportFrame) : 0.0;

    PositionInfo info;
    info.setIsPlaying (playing);
    info.setIsRecording ((flags & CLAP_TRANSPORT_IS_RECORDING) != 0);
    info.setIsLooping (looping);

    const bool hasTempo = (flags & CLAP_TRANSPORT_HAS_TEMPO) != 0 && std::isfinite (current.tempo) && current.tempo > 0.0;
    const double tempoStep = std::isfinite (current.tempo_inc) ? current.tempo_inc : 0.0;
    if (hasTempo)
    {
        const double tempo = current.tempo + tempoStep * elapsed;
        info.setBpm (tempo > 0.0 ? tempo : current.tempo);
    }

    const int numerator = current.tsig_num;
    const int denominator = current.tsig_denom;
    const bool hasSignature = (flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0 && numerator > 0 && denominator > 0;
    if (hasSignature)
        info.setTimeSignature (TimeSignature { numerator, denominator });

    if ((flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0)
    {
        double ppq = beatsOf (current.song_pos_beats);
        // The tempo ramp summed over the elapsed samples, then turned from minutes to samples. At
        // a steady 120 BPM and 48000 Hz, 24000 samples give 120 * 24000 / (60 * 48000) = 1 quarter
        // note. Without a tempo the beat position stays where the host put it.
        if (hasTempo)
            ppq += (current.tempo * elapsed + 0.5 * tempoStep * elapsed * elapsed) / (60.0 * sampleRate);
        info.setPpqPosition (ppq);

        // A bar lasts numerator x 4 / denominator quarter notes; carry the bar forward when the
        // slice starts past the end of the one the host described.
        double barStart = beatsOf (current.bar_start);
        juce::int64 bar = current.bar_number;
        if (hasSignature)
        {
            const double barLength = numerator * 4.0 / denominator;
            // In 4/4 with the bar starting at 8 and ppq at 12.5, floor (4.5 / 4) = 1, so the start
            // becomes 12 and the bar number rises by one. Without a signature the host's bar is
            // passed on as it is.
            if (ppq >= barStart + barLength)
            {
                const double bars = std::floor ((ppq - barStart) / barLength);
                barStart += bars * barLength;
                bar += (juce::int64) bars;
            }
        }
        info.setPpqPositionOfLastBarStart (barStart);
        info.setBarCount (bar);

        if (looping)
            info.setLoopPoints (LoopPoints { beatsOf (current.loop_start_beats), beatsOf (current.loop_end_beats) });
    }

    if ((flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0)
    {
        const double seconds = secondsOf (current.song_pos_seconds) + elapsed / sampleRate;
        info.setTimeInSeconds (seconds);
        // Rounded, not cut: a fixed-point time can fall a hair below a whole sample, and
        // truncating would report the sample before.
        info.setTimeInSamples ((juce::int64) std::llround (seconds * sampleRate));
    }

    return info;
}
} // namespace zelk::tornavel::clap
