#include "processor/VaivenStage.h"

#include "engine/ParamValues.h"
#include "processor/VaivenMorph.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelk::tornavel
{
namespace
{
constexpr int kNotMorphed = 0, kInterpolated = 1, kSwitched = 2;

float knob (float value) noexcept
{
    return value > 0.0f ? std::min (value, 1.0f) : 0.0f; // not a number counts as 0
}

// Entry i of `input` through `convert`, or the remembered result when the input is the last one.
template <typename Memo, typename Convert>
float remembered (Memo& memo, int i, float input, Convert&& convert) noexcept
{
    if (memo.input[i] != input)
    {
        memo.input[i] = input;
        memo.output[i] = convert (input);
    }
    return memo.output[i];
}
} // namespace

void VaivenStage::ConversionMemo::forget() noexcept
{
    // Not a number equals nothing, so every first conversion runs.
    std::fill (std::begin (input), std::end (input), std::numeric_limits<float>::quiet_NaN());
    std::fill (std::begin (output), std::end (output), 0.0f);
}

VaivenStage::VaivenStage (juce::RangedAudioParameter* const* tableParams) : params (tableParams)
{
    for (auto& lane : published.lanes)
        lane.assign ((size_t) laneSize, 0.0f);
    for (auto& lane : pickedUp.lanes)
        lane.assign ((size_t) laneSize, 0.0f);

    knobMemo.forget();
    memoA.forget();
    memoB.forget();

    kinds.resize ((size_t) kNumTableParams);
    for (int i = 0; i < kNumTableParams; ++i)
        kinds[(size_t) i] = morphKindOf (i);
}

// The VAIVEN stage of the audio callback: decides the values each engine renders and engine
// B's share at the end of the block (audio thread).
bool VaivenStage::run (const Block& block, float* valuesA, float* valuesB, HeardState& heard, float& weightOfB) noexcept
{
    if (! isOn (valuesA[idx::vaivenOn]))
    {
        // Off, the ferry and the puck follow their knobs, so turning VAIVEN on starts from there.
        ferryPosition = knob (valuesA[idx::ferry]);
        puckPosition[0] = knob (valuesA[idx::vaivenPadX]);
        puckPosition[1] = knob (valuesA[idx::vaivenPadY]);
        heard.setFerry (static_cast<float> (ferryPosition));
        heard.setPuck (0, static_cast<float> (puckPosition[0]));
        heard.setPuck (1, static_cast<float> (puckPosition[1]));
        return false;
    }

    // 1. The knobs in normalised units: shore A.
    for (int i = 0; i < kNumTableParams; ++i)
        morphValues[rowKnobs][i] = remembered (knobMemo, i, valuesA[i],
                                             [param = params[i]] (float v) { return param->convertTo0to1 (v); });

    // 2. The morph's own settings.
    const int numShores = wholeValue (valuesA[idx::route], 0, 6) + 2;
    const bool tideOn = isOn (valuesA[idx::tideOn]);
    const int tideShape = wholeValue (valuesA[idx::tideShape], -1, 99);
    const double crossing = vaiven::crossingBeats (valuesA[idx::crossing]);
    const bool padMode = isOn (valuesA[idx::vaivenPad]);

    // 3. Newly published shores; a busy lock keeps the copy we have.
    pickUpShores();

    // The shores of this block: a lane when it holds a shore, else the knobs.
    const float* shore[vaiven::kMaxShores];
    shore[0] = morphValues[rowKnobs];
    for (int j = 1; j < vaiven::kMaxShores; ++j)
        shore[j] = pickedUp.present[(size_t) j] ? pickedUp.lanes[(size_t) j].data() : morphValues[rowKnobs];

    // 4. Beats of this block, at the rate the rest of the callback keeps time with.
    const double beats = vaiven::blockBeats (block.numSamples, block.sampleRate, block.tempo);

    // 5. The tide clock: the song's position while a host plays, else its own phase.
    double tide = 0.0;
    if (tideOn)
    {
        const double cycle = vaiven::tideCycleBeats (valuesA[idx::tideRate]);
        if (block.hostPlays)
            tideCycles = block.hostPosition / cycle;
        else
            tideCycles = vaiven::tideFraction (tideCycles) + beats / cycle;
        tide = vaiven::tideFraction (tideCycles);
    }

    float* rowA = morphValues[rowEngineA];
    float* rowB = morphValues[rowEngineB];
    if (! padMode)
    {
        // 6. The ferry: carried by the tide, or crossing to the knob at the crossing's speed.
        const double target = knob (valuesA[idx::ferry]);
        if (tideOn)
            ferryPosition = vaiven::lineTideFerry (tideShape, tide, numShores);
        else if (crossing <= 0.0)
            ferryPosition = target;
        else
            ferryPosition = vaiven::crossFerry (ferryPosition, target, beats / crossing / (numShores - 1));
        heard.setFerry (static_cast<float> (ferryPosition));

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
        for (int i = 0; i < kNumTableParams; ++i)
        {
            switch (kinds[(size_t) i])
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
        const double target[2] { knob (valuesA[idx::vaivenPadX]), knob (valuesA[idx::vaivenPadY]) };
        if (tideOn)
            vaiven::padTidePuck (tideShape, tide, target, puckPosition);
        else if (crossing <= 0.0)
            std::copy (std::begin (target), std::end (target), puckPosition);
        else
            vaiven::crossPuck (puckPosition, target, beats / crossing);
        heard.setPuck (0, static_cast<float> (puckPosition[0]));
        heard.setPuck (1, static_cast<float> (puckPosition[1]));

        // 7 to 9. Corner weights, and the pair of shores the engines hold.
        float weights[vaiven::kPadShores];
        vaiven::padWeights (puckPosition, weights);
        vaiven::updatePair (crossingPair, vaiven::rankShores (weights), weights);

        // 10. Blended values from all four corners; switched ones from the pair.
        const float* onA = shore[crossingPair[0]];
        const float* onB = shore[crossingPair[1]];
        for (int i = 0; i < kNumTableParams; ++i)
        {
            switch (kinds[(size_t) i])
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
    std::copy (valuesA, valuesA + kNumTableParams, valuesB);
    for (int i = 0; i < kNumTableParams; ++i)
    {
        const int kind = kinds[(size_t) i];
        if (kind == kNotMorphed)
            continue;
        const auto toPlain = [param = params[i]] (float v) { return param->convertFrom0to1 (v); };
        valuesA[i] = remembered (memoA, i, rowA[i], toPlain);
        valuesB[i] = kind == kInterpolated ? valuesA[i] : remembered (memoB, i, rowB[i], toPlain);
    }

    return true;
}

// One try of the lanes' lock: when the message thread published since the last copy, the audio
// lanes take the new shores. Never waits: a busy lock leaves the copy this thread has.
void VaivenStage::pickUpShores() noexcept
{
    if (! lanesLock.tryEnter())
        return;

    if (pickedUp.version != published.version)
    {
        for (size_t lane = 1; lane < pickedUp.lanes.size(); ++lane)
        {
            pickedUp.present[lane] = published.present[lane]
                                       && published.lanes[lane].size() == pickedUp.lanes[lane].size();
            if (pickedUp.present[lane])
                std::copy (published.lanes[lane].begin(), published.lanes[lane].end(),
                           pickedUp.lanes[lane].begin());
        }
        pickedUp.version = published.version;
    }
    lanesLock.exit();
}

void VaivenStage::publishLanes (const ShoreArray& cleanShores)
{
    // Each lane is normalised before the lock and copied under it, one short hold per shore,
    // so the audio thread's single try rarely finds the lock busy.
    float normalised[kNumTableParams];
    for (int lane = 1; lane < (int) cleanShores.size(); ++lane)
    {
        const auto& shore = cleanShores[(size_t) lane];
        if (shore.has_value())
        {
            for (int i = 0; i < kNumTableParams; ++i)
                normalised[i] = params[i]->convertTo0to1 (shore->values[(size_t) i]);

            if (laneSize == kNumTableParams && published.lanes[(size_t) lane].size() == (size_t) kNumTableParams)
                LanePublication (*this).write (lane, normalised);
        }
        else
        {
            LanePublication (*this).clear (lane);
        }
    }
}

VaivenStage::ShoreLanes VaivenStage::publishedLanes() const
{
    const juce::SpinLock::ScopedLockType hold (lanesLock);
    return published;
}

VaivenStage::LanePublication::LanePublication (VaivenStage& stage) noexcept : owner (stage)
{
    owner.lanesLock.enter();
}

VaivenStage::LanePublication::~LanePublication()
{
    owner.lanesLock.exit();
}

void VaivenStage::LanePublication::write (int lane, const float* normalised) noexcept
{
    auto& values = owner.published.lanes[(size_t) lane];
    std::copy (normalised, normalised + values.size(), values.begin());
    owner.published.present[(size_t) lane] = true;
    ++owner.published.version;
}

void VaivenStage::LanePublication::clear (int lane) noexcept
{
    owner.published.present[(size_t) lane] = false;
    ++owner.published.version;
}
} // namespace zelk::tornavel
