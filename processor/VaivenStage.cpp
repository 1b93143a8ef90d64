#include "processor/ZelkTornavelProcessor.h"

#include "engine/ParamValues.h"
#include "processor/VaivenMorph.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace zelk::tornavel;

namespace
{
constexpr int kKnobs = 0, kEngineA = 1, kEngineB = 2;    // rows of morphValues
constexpr int kNotMorphed = 0, kInterpolated = 1, kSwitched = 2;

float knob (float value) noexcept
{
    return value > 0.0f ? std::min (value, 1.0f) : 0.0f; // not a number counts as 0
}

// Entry i of `input` through `convert`, or the remembered result when the input is the last one.
template <typename Convert>
float remembered (ZelkTornavelProcessor::ConversionMemo& memo, int i, float input, Convert&& convert) noexcept
{
    if (memo.input[i] != input)
    {
        memo.input[i] = input;
        memo.output[i] = convert (input);
    }
    return memo.output[i];
}
} // namespace

void ZelkTornavelProcessor::ConversionMemo::forget() noexcept
{
    // Not a number equals nothing, so every first conversion runs.
    std::fill (std::begin (input), std::end (input), std::numeric_limits<float>::quiet_NaN());
    std::fill (std::begin (output), std::end (output), 0.0f);
}

// The VAIVEN stage of the audio callback: decides the values each engine renders and engine
// B's share at the end of the block (audio thread).
ZelkTornavelProcessor::VaivenOutcome ZelkTornavelProcessor::runVaivenStage (int numSamples, int numChannels,
                                                                            const BlockTransport& transport)
{
    VaivenOutcome outcome;

    if (! isOn (blockValues[idx::vaivenOn]))
    {
        // Off, the ferry and the puck follow their knobs, so turning VAIVEN on starts from there.
        ferryPosition = knob (blockValues[idx::ferry]);
        puckPosition[0] = knob (blockValues[idx::vaivenPadX]);
        puckPosition[1] = knob (blockValues[idx::vaivenPadY]);
        publishFerry();
        publishPuck();
        return outcome;
    }

    // 1. The knobs in normalised units: shore A.
    for (int i = 0; i < kNumParams; ++i)
        morphValues[kKnobs][i] = remembered (knobMemo, i, blockValues[i],
                                             [param = params[i]] (float v) { return param->convertTo0to1 (v); });

    // 2. The morph's own settings.
    const int numShores = wholeValue (blockValues[idx::route], 0, 6) + 2;
    const bool tideOn = isOn (blockValues[idx::tideOn]);
    const int tideShape = wholeValue (blockValues[idx::tideShape], -1, 99);
    const double crossing = vaiven::crossingBeats (blockValues[idx::crossing]);
    const bool padMode = isOn (blockValues[idx::vaivenPad]);

    // 3. Newly published shores; a busy lock keeps the copy we have.
    pickUpShores();

    // The shores of this block: a lane when it holds a shore, else the knobs.
    const float* shore[vaiven::kMaxShores];
    shore[0] = morphValues[kKnobs];
    for (int j = 1; j < vaiven::kMaxShores; ++j)
        shore[j] = audioLanes.present[(size_t) j] ? audioLanes.lanes[(size_t) j].data() : morphValues[kKnobs];

    // 4. Beats of this block, at the rate the rest of the callback keeps time with.
    const double beats = vaiven::blockBeats (numSamples, engineA.getSampleRate(), transport.tempo);

    // 5. The tide clock: the song's position while a host plays, else its own phase.
    double tide = 0.0;
    if (tideOn)
    {
        const double cycle = vaiven::tideCycleBeats (blockValues[idx::tideRate]);
        if (! transport.standalone && transport.hasPosition && transport.playing)
            tidePhase = transport.hostPosition / cycle;
        else
            tidePhase = vaiven::tideFraction (tidePhase) + beats / cycle;
        tide = vaiven::tideFraction (tidePhase);
    }

    float* rowA = morphValues[kEngineA];
    float* rowB = morphValues[kEngineB];
    float weightOfB = 0.0f;

    if (! padMode)
    {
        // 6. The ferry: carried by the tide, or crossing to the knob at the crossing's speed.
        const double target = knob (blockValues[idx::ferry]);
        if (tideOn)
            ferryPosition = vaiven::lineTideFerry (tideShape, tide, numShores);
        else if (crossing <= 0.0)
            ferryPosition = target;
        else
            ferryPosition = vaiven::crossFerry (ferryPosition, target, beats / crossing / (numShores - 1));
        publishFerry();

        // 7. The two shores the ferry lies between.
        const auto segment = vaiven::lineSegment (ferryPosition, numShores);
        const float* from = shore[segment.first];
        const float* to = shore[segment.first + 1];
        const bool evenFirst = segment.first % 2 == 0;
        const float* even = evenFirst ? from : to;
        const float* odd = evenFirst ? to : from;
        const float g = segment.share;

        // 8. Blended values for both engines; switched ones from the even shore on engine A and
        // the odd one on engine B, so neither engine's switches move while it is heard.
        for (int i = 0; i < kNumParams; ++i)
        {
            switch (morphKinds[(size_t) i])
            {
                case kInterpolated:
                    rowA[i] = rowB[i] = from[i] + (to[i] - from[i]) * g;
                    break;
                case kSwitched:
                    rowA[i] = even[i];
                    rowB[i] = odd[i];
                    break;
                default:
                    break;
            }
        }

        // 9. Engine B's share: the ferry's nearness to the odd shore.
        weightOfB = vaiven::lineWeightOfB (segment);
    }
    else
    {
        // 6. The puck: carried by the tide, or crossing in a straight line at constant speed.
        const double target[2] { knob (blockValues[idx::vaivenPadX]), knob (blockValues[idx::vaivenPadY]) };
        if (tideOn)
            vaiven::padTidePuck (tideShape, tide, target, puckPosition);
        else if (crossing <= 0.0)
            std::copy (std::begin (target), std::end (target), puckPosition);
        else
            vaiven::crossPuck (puckPosition, target, beats / crossing);
        publishPuck();

        // 7 to 9. Corner weights, and the pair of shores the engines hold.
        float weights[vaiven::kPadShores];
        vaiven::padWeights (puckPosition, weights);
        vaiven::updatePair (crossingPair, vaiven::rankShores (weights), weights);

        // 10. Blended values from all four corners; switched ones from the pair.
        const float* onA = shore[crossingPair[0]];
        const float* onB = shore[crossingPair[1]];
        for (int i = 0; i < kNumParams; ++i)
        {
            switch (morphKinds[(size_t) i])
            {
                case kInterpolated:
                    rowA[i] = rowB[i] = weights[0] * shore[0][i] + weights[1] * shore[1][i]
                                        + weights[2] * shore[2][i] + weights[3] * shore[3][i];
                    break;
                case kSwitched:
                    rowA[i] = onA[i];
                    rowB[i] = onB[i];
                    break;
                default:
                    break;
            }
        }

        // 11. Engine B's share of the pair.
        weightOfB = vaiven::padWeightOfB (crossingPair, weights);
    }

    // 12. Both value sets in plain units; parameters that are not morphed keep the knobs.
    // convertFrom0to1 clamps and snaps, so whole-valued parameters land on whole values.
    std::copy (std::begin (blockValues), std::end (blockValues), std::begin (valuesB));
    for (int i = 0; i < kNumParams; ++i)
    {
        const int kind = morphKinds[(size_t) i];
        if (kind == kNotMorphed)
            continue;
        const auto toPlain = [param = params[i]] (float v) { return param->convertFrom0to1 (v); };
        blockValues[i] = remembered (memoA, i, rowA[i], toPlain);
        valuesB[i] = kind == kInterpolated ? blockValues[i] : remembered (memoB, i, rowB[i], toPlain);
    }

    // 13. Engine B renders only when the block fits the copy prepared for it.
    outcome.engineBNeeded = numSamples <= dryCopy.getNumSamples() && numChannels <= dryCopy.getNumChannels();
    outcome.targetWeight = weightOfB;
    return outcome;
}

void ZelkTornavelProcessor::publishFerry() noexcept
{
    shownFerry.store (static_cast<float> (ferryPosition), std::memory_order_relaxed);
}

void ZelkTornavelProcessor::publishPuck() noexcept
{
    shownPuck[0].store (static_cast<float> (puckPosition[0]), std::memory_order_relaxed);
    shownPuck[1].store (static_cast<float> (puckPosition[1]), std::memory_order_relaxed);
}

// One try of shoresLock: when the message thread published since the last copy, the audio
// lanes take the new shores. Never waits: a busy lock leaves the copy this thread has.
void ZelkTornavelProcessor::pickUpShores() noexcept
{
    if (! shoresLock.tryEnter())
        return;

    if (audioLanes.version != publishedLanes.version)
    {
        for (size_t lane = 1; lane < audioLanes.lanes.size(); ++lane)
        {
            audioLanes.present[lane] = publishedLanes.present[lane]
                                       && publishedLanes.lanes[lane].size() == audioLanes.lanes[lane].size();
            if (audioLanes.present[lane])
                std::copy (publishedLanes.lanes[lane].begin(), publishedLanes.lanes[lane].end(),
                           audioLanes.lanes[lane].begin());
        }
        audioLanes.version = publishedLanes.version;
    }
    shoresLock.exit();
}
