// The sound held fixed. INIT, the benchmark table's settings and every factory preset, each
// played for one second on a drum loop (host blocks of 512) and on pink noise (host blocks of
// 100, so that sub-blocks come short too) through the processor with a playing host, against
// what the same renders gave when the file in references/ was written. A change that moves any
// of them by more than -100 dBFS fails; a faster engine must sound the same.
//
// Kept per render, so the file stays small: 64 frames of both channels taken across the whole
// second (every 750th frame, at a phase that moves from frame to frame), compared sample by
// sample; and per 2000-frame segment and channel the sum of the samples under a fixed +-1
// sequence, which moves by about sqrt (2000) times the RMS of any difference spread over the
// segment, so that one sitting between the kept frames is caught as well.
//
// After a change to the sound that is meant, ZELK_WRITE_RENDER_REFERENCES=1 in the
// environment makes RenderReferences.Write store the renders of the current build (build it
// in Release). ZELK_FULL_RENDERS=<folder> keeps whole renders in that folder (written when
// missing) and compares every sample of every render against them: the thorough check while
// working on the engine.
#include "bench/BenchSettings.h"
#include "factory/FactoryPresets.h"
#include "processor/ZelkTornavelProcessor.h"
#include "tests/support/PlayingHost.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#ifndef ZELK_RENDER_REFERENCES
    #error "ZELK_RENDER_REFERENCES comes from tests/engine/CMakeLists.txt"
#endif

using namespace zelk::tornavel;

namespace
{
constexpr double kRenderRate = 48000.0;
constexpr double kBpm = 120.0;
constexpr int kFrames = 48000;           // one second

// What is kept of a render.
constexpr int kPoints = 64;              // frames kept per channel
constexpr int kPointStride = 750;
constexpr int kSegments = 24;
constexpr int kSegmentFrames = kFrames / kSegments;
constexpr int kFloatsPerRender = 2 * kPoints + 2 * kSegments;

// -100 dBFS: the most a sample may move. A segment's sum may move by what a difference of that
// RMS would give it, with room for four standard deviations of its +-1 sequence.
constexpr double kTolerance = 1.0e-5;
const double kSegmentTolerance = 4.0 * kTolerance * std::sqrt ((double) kSegmentFrames);

constexpr char kMagic[4] = { 'Z', 'R', 'R', '1' };

using Stereo = zelk::test::StereoSignal;

enum class Signal { drums, pink };

struct Case
{
    std::string name;
    std::function<void (ZelkTornavelProcessor&)> apply;
    Signal signal;
};

// The settings of the benchmark table first, then every factory row, each on both signals.
const std::vector<Case>& allCases()
{
    static const std::vector<Case> cases = [] {
        std::vector<Case> list;
        const auto add = [&list] (const std::string& name, const std::function<void (ZelkTornavelProcessor&)>& apply) {
            list.push_back ({ name + " / drum loop", apply, Signal::drums });
            list.push_back ({ name + " / pink noise", apply, Signal::pink });
        };
        for (const auto& setting : zelk::bench::tableSettings())
            add (setting.name, setting.apply);
        const auto& presets = factoryPresets();
        for (int row = 0; row < (int) presets.size(); ++row)
            add ("factory " + std::to_string (row) + " " + presets[(size_t) row].name.toStdString(),
                 [row] (ZelkTornavelProcessor& p) { p.loadFactoryPreset (row); });
        return list;
    }();
    return cases;
}

constexpr int kSettingCases = 8; // the benchmark table's four settings on both signals

const Stereo& inputOf (Signal signal)
{
    static const Stereo drums = zelk::test::drumLoop ((double) kFrames / kRenderRate, kRenderRate, kBpm);
    static const Stereo pink = zelk::test::pinkNoise ((double) kFrames / kRenderRate, kRenderRate);
    return signal == Signal::drums ? drums : pink;
}

int blockOf (Signal signal) { return signal == Signal::drums ? 512 : 100; }

Stereo render (const Case& c)
{
    ZelkTornavelProcessor p;
    zelk::test::PlayingHost host (kBpm);
    const int block = blockOf (c.signal);
    p.setPlayHead (&host);
    p.prepareToPlay (kRenderRate, block);
    c.apply (p);

    Stereo out = inputOf (c.signal);
    juce::MidiBuffer midi;
    for (int start = 0; start < kFrames; start += block)
    {
        const int n = std::min (block, kFrames - start);
        float* channels[2] = { out.left.data() + start, out.right.data() + start };
        juce::AudioBuffer<float> buffer (channels, 2, n);
        p.processBlock (buffer, midi);
        host.ppq += n * kBpm / 60.0 / kRenderRate;
    }
    p.setPlayHead (nullptr);
    return out;
}

int pointFrame (int k) { return k * kPointStride + (k * 97) % kPointStride; }

// +1 or -1 for a frame of a channel, from a fixed hash.
double signOf (int channel, int frame)
{
    auto x = ((std::uint64_t) channel << 32) + (std::uint64_t) frame + 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return (x >> 63) != 0 ? 1.0 : -1.0;
}

// Kept points (left, right per frame), then the segment sums (left, right per segment).
std::vector<float> summarise (const Stereo& out)
{
    std::vector<float> kept;
    for (int k = 0; k < kPoints; ++k)
    {
        kept.push_back (out.left[(size_t) pointFrame (k)]);
        kept.push_back (out.right[(size_t) pointFrame (k)]);
    }
    for (int s = 0; s < kSegments; ++s)
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& side = ch == 0 ? out.left : out.right;
            double sum = 0.0;
            for (int f = s * kSegmentFrames; f < (s + 1) * kSegmentFrames; ++f)
                sum += signOf (ch, f) * (double) side[(size_t) f];
            kept.push_back ((float) sum);
        }
    return kept;
}

std::uint32_t tagOf (const std::string& name)
{
    return (std::uint32_t) juce::String (name).hashCode();
}

std::size_t recordBytes() { return sizeof (std::uint32_t) + sizeof (float) * kFloatsPerRender; }
std::size_t headerBytes() { return sizeof (kMagic) + 2 * sizeof (std::uint32_t); }

// The stored file, read once.
const juce::MemoryBlock& storedFile()
{
    static const juce::MemoryBlock data = [] {
        juce::MemoryBlock block;
        juce::File (ZELK_RENDER_REFERENCES).loadFileAsData (block);
        return block;
    }();
    return data;
}

std::uint32_t readWord (const char* at)
{
    std::uint32_t word;
    std::memcpy (&word, at, sizeof word);
    return juce::ByteOrder::swapIfBigEndian (word);
}

bool storedFileFits()
{
    const auto& file = storedFile();
    return file.getSize() == headerBytes() + recordBytes() * allCases().size()
           && std::memcmp (file.getData(), kMagic, sizeof (kMagic)) == 0
           && readWord (static_cast<const char*> (file.getData()) + 4) == (std::uint32_t) allCases().size()
           && readWord (static_cast<const char*> (file.getData()) + 8) == (std::uint32_t) kFloatsPerRender;
}

// The stored record of case `index`: its tag and its kept floats.
std::vector<float> storedRecord (std::size_t index, std::uint32_t& tag)
{
    const char* at = static_cast<const char*> (storedFile().getData()) + headerBytes() + index * recordBytes();
    tag = readWord (at);
    std::vector<float> floats ((size_t) kFloatsPerRender);
    for (int i = 0; i < kFloatsPerRender; ++i)
    {
        const auto word = readWord (at + sizeof (std::uint32_t) + sizeof (float) * (size_t) i);
        std::memcpy (&floats[(size_t) i], &word, sizeof (float));
    }
    return floats;
}

// A difference as a level, or "none" when the two are the same bit for bit.
std::string levelText (double amplitude)
{
    if (! (amplitude > 0.0))
        return "none";
    char text[32];
    std::snprintf (text, sizeof text, "%.1f dBFS", 20.0 * std::log10 (amplitude));
    return text;
}

bool writing() { return std::getenv ("ZELK_WRITE_RENDER_REFERENCES") != nullptr; }

// With ZELK_FULL_RENDERS set: the whole render against the one kept in that folder (kept
// first when there is none). Returns the largest difference, or -1 when it was only kept.
double compareWholeRender (std::size_t index, const Stereo& out)
{
    const char* folder = std::getenv ("ZELK_FULL_RENDERS");
    if (folder == nullptr)
        return -1.0;
    const auto file = juce::File (folder).getChildFile ("render-" + juce::String ((int) index) + ".f32");
    if (! file.existsAsFile())
    {
        file.getParentDirectory().createDirectory();
        juce::FileOutputStream stream (file);
        stream.write (out.left.data(), sizeof (float) * out.size());
        stream.write (out.right.data(), sizeof (float) * out.size());
        return -1.0;
    }
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    if (block.getSize() != 2 * sizeof (float) * out.size())
        return 1.0e9;
    const auto* kept = static_cast<const float*> (block.getData());
    double worst = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        worst = std::max (worst, std::abs ((double) kept[i] - (double) out.left[i]));
        worst = std::max (worst, std::abs ((double) kept[out.size() + i] - (double) out.right[i]));
    }
    return worst;
}

// Renders cases [first, last) and compares each with its stored record.
void checkCases (std::size_t first, std::size_t last)
{
    if (writing())
        GTEST_SKIP() << "writing the references";
    ASSERT_TRUE (storedFileFits()) << "the stored renders (" << ZELK_RENDER_REFERENCES
                                   << ") do not match the list of cases: write them again";

    double largestPoint = 0.0, largestSegment = 0.0, largestWhole = 0.0;
    for (auto index = first; index < last; ++index)
    {
        const auto& c = allCases()[index];
        const auto out = render (c);
        const auto now = summarise (out);
        std::uint32_t tag = 0;
        const auto stored = storedRecord (index, tag);
        EXPECT_EQ (tag, tagOf (c.name)) << c.name << ": stored under another name";

        double pointDiff = 0.0, segmentDiff = 0.0;
        int worstPoint = 0;
        for (int i = 0; i < kFloatsPerRender; ++i)
        {
            const double d = std::abs ((double) now[(size_t) i] - (double) stored[(size_t) i]);
            const bool isPoint = i < 2 * kPoints;
            if (! std::isfinite (d))
                pointDiff = segmentDiff = 1.0e9;
            else if (isPoint && d > pointDiff)
            {
                pointDiff = d;
                worstPoint = i;
            }
            else if (! isPoint)
                segmentDiff = std::max (segmentDiff, d);
        }
        EXPECT_LE (pointDiff, kTolerance) << c.name << ": frame " << pointFrame (worstPoint / 2) << " moved by "
                                          << levelText (pointDiff);
        EXPECT_LE (segmentDiff, kSegmentTolerance)
            << c.name << ": a segment moved by about " << levelText (segmentDiff / std::sqrt ((double) kSegmentFrames)) << " RMS";
        largestPoint = std::max (largestPoint, pointDiff);
        largestSegment = std::max (largestSegment, segmentDiff);

        const double whole = compareWholeRender (index, out);
        if (whole >= 0.0)
        {
            EXPECT_LE (whole, kTolerance) << c.name << ": the whole render moved by " << levelText (whole);
            largestWhole = std::max (largestWhole, whole);
        }
    }
    const auto whole = std::getenv ("ZELK_FULL_RENDERS") != nullptr ? ", of a whole render " + levelText (largestWhole) : std::string();
    std::printf ("renders %zu..%zu: largest difference of a kept frame %s, of a segment %s RMS%s\n", first, last - 1,
                 levelText (largestPoint).c_str(), levelText (largestSegment / std::sqrt ((double) kSegmentFrames)).c_str(),
                 whole.c_str());
}
} // namespace

TEST (RenderReferences, BenchmarkSettings)
{
    checkCases (0, kSettingCases);
}

// The factory rows in eight groups, so that they run side by side.
class FactoryRenders : public ::testing::TestWithParam<int>
{
};

constexpr int kFactoryGroups = 8;

TEST_P (FactoryRenders, SoundAsStored)
{
    const auto factoryCases = allCases().size() - kSettingCases;
    const auto perGroup = (factoryCases / 2 + kFactoryGroups - 1) / kFactoryGroups * 2; // whole rows
    const auto first = kSettingCases + perGroup * (size_t) GetParam();
    const auto last = std::min (allCases().size(), first + perGroup);
    if (first < last)
        checkCases (first, last);
}

INSTANTIATE_TEST_SUITE_P (Groups, FactoryRenders, ::testing::Range (0, kFactoryGroups));

// Stores the renders of this build; runs only with ZELK_WRITE_RENDER_REFERENCES set.
TEST (RenderReferences, Write)
{
    if (! writing())
        GTEST_SKIP() << "set ZELK_WRITE_RENDER_REFERENCES=1 to store this build's renders";

    juce::MemoryOutputStream stream;
    stream.write (kMagic, sizeof (kMagic));
    stream.writeInt ((int) allCases().size());
    stream.writeInt (kFloatsPerRender);
    for (const auto& c : allCases())
    {
        stream.writeInt ((int) tagOf (c.name));
        for (float f : summarise (render (c)))
            stream.writeFloat (f);
    }
    const juce::File file (ZELK_RENDER_REFERENCES);
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (stream.getData(), stream.getDataSize()));
    std::printf ("wrote %d renders to %s\n", (int) allCases().size(), file.getFullPathName().toRawUTF8());
}
