// What the morph sounds like: a sweep of the ferry between two shores moves the sound steadily
// from one to the other, and the passage of a shore whose switches differ does not click.
#include "VaivenTestRig.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace zelk::test;
namespace vp = zelk::test::vaivenParam;

namespace
{
constexpr int kBlock = 480;
constexpr int kFftOrder = 12;
constexpr int kFrame = 1 << kFftOrder;
constexpr int kPeriod = 1024; // the test input repeats every 1024 samples: 4 periods a frame

using ValueSet = std::array<float, kNumTableParams>;

// A steady sound: every step of each lane alike, nothing that moves by itself.
ValueSet steadyValues (float edgeHz)
{
    ValueSet v {};
    defaultValues (v.data());
    v[idx::edge] = edgeHz;
    v[idx::range] = 0.0f;
    v[idx::bite] = 0.3f;
    for (int s = 0; s < idx::laneSteps; ++s)
    {
        v[(size_t) (idx::edgeStep0 + s)] = 0.5f;
        v[(size_t) (idx::biteStep0 + s)] = 0.5f;
        v[(size_t) (idx::shapeStep0 + s)] = 0.0f;
        v[(size_t) (idx::strikesStep0 + s)] = 1.0f;
    }
    for (int off : { idx::followOn, idx::fineOn, idx::voiceOn, idx::pedalOn, idx::sparksOn, idx::strikeOn, idx::dryOn })
        v[(size_t) off] = 0.0f;
    return v;
}

void setKnobs (VaivenRig& rig, const ValueSet& values)
{
    for (int i = 0; i < kNumTableParams; ++i)
        if (i < idx::vaivenFirst || i == idx::engine)
            rig.set (i, values[(size_t) i]);
}

void storeShore (VaivenRig& rig, int j, const ValueSet& values)
{
    ZelkTornavelProcessor::Shore shore;
    shore.name = "S" + juce::String (j);
    std::copy (values.begin(), values.end(), shore.values.begin());
    rig.shores[(size_t) j] = shore;
    rig.p.setShores (rig.shores);
}

// A steady broadband input that repeats every kPeriod samples: harmonics of 48000 / 1024 Hz up
// to 16 kHz with fixed random phases, so a frame of four periods has no leakage.
std::vector<float> combInput (int length)
{
    std::vector<double> phases;
    juce::Random random (3);
    const int harmonics = 16000 * kPeriod / 48000;
    for (int h = 0; h < harmonics; ++h)
        phases.push_back (random.nextDouble() * juce::MathConstants<double>::twoPi);

    std::vector<float> period ((size_t) kPeriod, 0.0f);
    for (int n = 0; n < kPeriod; ++n)
    {
        double x = 0.0;
        for (int h = 1; h <= harmonics; ++h)
            x += std::sin (juce::MathConstants<double>::twoPi * h * n / kPeriod + phases[(size_t) h - 1]);
        period[(size_t) n] = (float) (0.01 * x);
    }
    std::vector<float> signal ((size_t) length);
    for (int n = 0; n < length; ++n)
        signal[(size_t) n] = period[(size_t) (n % kPeriod)];
    return signal;
}

std::vector<float> sineInput (int length, double hz)
{
    std::vector<float> signal ((size_t) length);
    for (int n = 0; n < length; ++n)
        signal[(size_t) n] = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * hz * n / VaivenRig::kRate));
    return signal;
}

// Runs `input` through the rig in blocks of kBlock (both channels), calling `beforeBlock` with
// the block number first; returns the left output.
template <typename BeforeBlock>
std::vector<float> play (VaivenRig& rig, const std::vector<float>& input, BeforeBlock&& beforeBlock)
{
    std::vector<float> output (input.size());
    juce::AudioBuffer<float> buffer (2, kBlock);
    for (size_t start = 0, block = 0; start + kBlock <= input.size(); start += kBlock, ++block)
    {
        beforeBlock ((int) block);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input.data() + start, kBlock);
        rig.p.processBlock (buffer, rig.midi);
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + kBlock, output.begin() + (long) start);
    }
    return output;
}

std::vector<float> playAlone (const ValueSet& values, const std::vector<float>& input)
{
    VaivenRig rig;
    setKnobs (rig, values);
    return play (rig, input, [] (int) {});
}

// Spectral centroid in Hz of the frame that starts at `start`.
double centroidAt (const std::vector<float>& signal, size_t start)
{
    juce::dsp::FFT fft (kFftOrder);
    std::vector<float> data ((size_t) kFrame * 2, 0.0f);
    std::copy (signal.begin() + (long) start, signal.begin() + (long) start + kFrame, data.begin());
    fft.performFrequencyOnlyForwardTransform (data.data());
    double weighted = 0.0, total = 0.0;
    for (int k = 1; k < kFrame / 2; ++k)
    {
        const double power = (double) data[(size_t) k] * data[(size_t) k];
        weighted += power * k * VaivenRig::kRate / kFrame;
        total += power;
    }
    return total > 0.0 ? weighted / total : 0.0;
}

// The largest step from one sample to the next, from `from` on.
float largestJump (const std::vector<float>& signal, size_t from)
{
    float jump = 0.0f;
    for (size_t n = std::max<size_t> (from, 1); n < signal.size(); ++n)
        jump = std::max (jump, std::abs (signal[n] - signal[n - 1]));
    return jump;
}
} // namespace

TEST (VaivenSound, SweepBetweenShoresMovesTheCentroidSteadilyFromOneToTheOther)
{
    // Shores A and B differ only in EDGE: a GLASS low-pass at 300 Hz and at 5 kHz. 0.5 s on A,
    // a 3 s sweep, 0.5 s on B.
    auto low = steadyValues (300.0f);
    low[idx::engine] = 1.0f;
    auto high = low;
    high[idx::edge] = 5000.0f;
    const int standBlocks = 50, sweepBlocks = 300;
    const auto input = combInput ((2 * standBlocks + sweepBlocks) * kBlock);

    VaivenRig rig;
    setKnobs (rig, low);
    storeShore (rig, 1, high);
    rig.set (vp::on, 1.0f);
    rig.set (vp::route, 0.0f);
    const auto swept = play (rig, input, [&] (int block) {
        rig.set (vp::position, juce::jlimit (0.0f, 1.0f, (float) (block - standBlocks) / (float) sweepBlocks));
    });

    std::vector<double> centroids;
    for (size_t start = 0; start + kFrame <= swept.size(); start += kFrame)
        centroids.push_back (centroidAt (swept, start));
    // From the first frame after the filter's own start (the sweep begins at frame 5).
    for (size_t k = 2; k < centroids.size(); ++k)
        EXPECT_GE (centroids[k], centroids[k - 1] * 0.995) << "frame " << k;

    // It starts as shore A sounds alone and ends as shore B does.
    const auto aloneLow = playAlone (low, input);
    const auto aloneHigh = playAlone (high, input);
    const size_t settled = 4 * kFrame;
    const size_t last = (swept.size() / kFrame - 1) * kFrame;
    EXPECT_NEAR (centroids[settled / kFrame], centroidAt (aloneLow, settled), 0.02 * centroidAt (aloneLow, settled));
    EXPECT_NEAR (centroids.back(), centroidAt (aloneHigh, last), 0.02 * centroidAt (aloneHigh, last));
    EXPECT_GT (centroidAt (aloneHigh, last), 2.0 * centroidAt (aloneLow, settled));
}

TEST (VaivenSound, PassingAShoreWhoseSwitchesDifferDoesNotClick)
{
    // A: KNIFE SOFT, B: GLASS 24 dB with other shapes, C: KNIFE HARD with other shapes; their
    // blended values are alike, so every sound on the way is a mix of the shores' own. The ferry
    // sweeps from A through B to C; at B engine A changes from A's switches to C's, while B
    // alone is heard. An engine that changed its switches while heard would jump.
    auto a = steadyValues (900.0f);
    auto b = a;
    auto c = a;
    b[idx::engine] = 1.0f;
    b[idx::stone] = 1.0f;
    c[idx::stone] = 1.0f;
    for (int s = 0; s < idx::laneSteps; ++s)
    {
        b[(size_t) (idx::shapeStep0 + s)] = 1.0f;
        c[(size_t) (idx::shapeStep0 + s)] = 3.0f;
    }
    for (auto* values : { &a, &b, &c })
        (*values)[idx::bite] = 0.6f;

    const int sweepBlocks = 200;
    const auto input = sineInput ((sweepBlocks + 40) * kBlock, 440.0);
    const size_t skip = 20 * kBlock; // the filters' own start

    VaivenRig rig;
    setKnobs (rig, a);
    storeShore (rig, 1, b);
    storeShore (rig, 2, c);
    rig.set (vp::on, 1.0f);
    rig.set (vp::route, 1.0f); // 3 SHORES
    const auto swept = play (rig, input, [&] (int block) {
        rig.set (vp::position, juce::jlimit (0.0f, 1.0f, (float) (block - 20) / (float) sweepBlocks));
    });

    float aloneJump = 0.0f;
    for (const auto* values : { &a, &b, &c })
        aloneJump = std::max (aloneJump, largestJump (playAlone (*values, input), skip));
    EXPECT_GT (aloneJump, 0.0f);
    EXPECT_LE (largestJump (swept, skip), aloneJump * 1.05f + 1.0e-4f);
}
