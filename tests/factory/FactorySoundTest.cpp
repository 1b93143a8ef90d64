// Every factory preset played as a musician auditions it: loaded into a processor and run on a
// short drum loop and on pink noise with the host playing. Each row must give finite sound that
// does not sit on the output's soft limit; each composed row must stay within 30 dB of its
// input, so that no preset sounds like a fault. The rows given in full are printed, not judged.
#include "factory/FactoryPresets.h"
#include "factory/GivenRows.h"
#include "processor/ZelkTornavelProcessor.h"
#include "tests/support/PlayingHost.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace zelk::tornavel;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr double kBpm = 120.0;

// Composed rows stay this close to the input's level.
constexpr double kAllowedDb = 30.0;
// The soft limit bends everything above 1 towards 2; a sample beyond this sits on the ceiling.
constexpr float kPinnedLevel = 1.9f;
// More than this share of samples on the ceiling means the row plays into the limit.
constexpr double kPinnedShare = 0.01;

using Stereo = zelk::test::StereoSignal;

// Two beats of the drum loop (one second at 120 BPM) and a quarter of a second of pink noise:
// short, so the test stays quick under ASan.
const Stereo& drums()
{
    static const Stereo s = zelk::test::drumLoop (60.0 / kBpm * 2.0, kRate, kBpm);
    return s;
}

const Stereo& pink()
{
    static const Stereo s = zelk::test::pinkNoise (0.25, kRate);
    return s;
}

double rms (const Stereo& s)
{
    double sum = 0.0;
    for (size_t n = 0; n < s.size(); ++n)
        sum += (double) s.left[n] * s.left[n] + (double) s.right[n] * s.right[n];
    return std::sqrt (sum / (2.0 * (double) std::max<size_t> (s.size(), 1)));
}

struct Heard
{
    double levelDb = 0.0;     // output RMS over input RMS
    double pinnedShare = 0.0; // share of samples on the soft limit's ceiling
    bool finite = true;
};

// A fresh instance with the row loaded, playing the signal from the song's start.
Heard play (int row, const Stereo& input)
{
    ZelkTornavelProcessor p;
    zelk::test::PlayingHost host (kBpm);
    p.setPlayHead (&host);
    p.prepareToPlay (kRate, kBlock);
    p.loadFactoryPreset (row);

    Stereo out = input;
    juce::MidiBuffer midi;
    for (size_t start = 0; start < out.size(); start += kBlock)
    {
        const int n = (int) std::min<size_t> (kBlock, out.size() - start);
        float* channels[2] = { out.left.data() + start, out.right.data() + start };
        juce::AudioBuffer<float> block (channels, 2, n);
        p.processBlock (block, midi);
        host.ppq += n * kBpm / 60.0 / kRate;
    }

    Heard heard;
    size_t pinned = 0;
    for (size_t n = 0; n < out.size(); ++n)
        for (float s : { out.left[n], out.right[n] })
        {
            heard.finite = heard.finite && std::isfinite (s);
            if (std::abs (s) >= kPinnedLevel)
                ++pinned;
        }
    heard.pinnedShare = (double) pinned / (2.0 * (double) out.size());
    heard.levelDb = heard.finite ? 20.0 * std::log10 (std::max (rms (out), 1.0e-12) / rms (input)) : 0.0;
    return heard;
}

// The categories in list order, one test each so that they run side by side.
const std::vector<std::string> kCategories {
    "INIT", "HYPNO", "ZAP", "DRIFT", "SLOW", "EDGE", "STAB", "BLADE", "CARVE", "WHISTLE", "FINE",
    "FOLLOW", "SPARKS", "VOICE", "GLASS INIT", "GLASS VOICE", "GLASS BLADE", "GLASS SCREAM",
    "GLASS CHOP", "GLASS PLUCK", "GLASS TWIN", "GLASS DRIFT", "GLASS FOLLOW", "GLASS CRUSH",
    "GLASS SLOW", "GLASS RATCHET",
};
} // namespace

TEST (FactorySoundCategories, CoverEveryRow)
{
    for (const auto& row : factoryPresets())
        EXPECT_NE (std::find (kCategories.begin(), kCategories.end(), row.category.toStdString()), kCategories.end()) << row.name;
}

class FactorySound : public ::testing::TestWithParam<std::string>
{
};

TEST_P (FactorySound, EveryRowIsHeardNeitherNearSilenceNorOnTheLimit)
{
    const auto& list = factoryPresets();
    int rowsHeard = 0;
    for (int row = 0; row < (int) list.size(); ++row)
    {
        if (list[(size_t) row].category.toStdString() != GetParam())
            continue;
        ++rowsHeard;
        const auto& name = list[(size_t) row].name;
        const bool given = zelk::test::isGivenRow (row);

        for (const auto* signal : { &drums(), &pink() })
        {
            const char* signalName = signal == &drums() ? "drum loop" : "pink noise";
            SCOPED_TRACE (name + " on the " + signalName);
            const auto heard = play (row, *signal);

            std::printf ("%4d %-38s %-10s %7.1f dB  pinned %5.2f%%  %s\n", row, name.toRawUTF8(), signalName,
                         heard.levelDb, 100.0 * heard.pinnedShare, given ? "(given)" : "");

            EXPECT_TRUE (heard.finite);
            EXPECT_LE (heard.pinnedShare, kPinnedShare);
            if (! given)
            {
                EXPECT_GE (heard.levelDb, -kAllowedDb);
                EXPECT_LE (heard.levelDb, kAllowedDb);
            }
        }
    }
    EXPECT_GT (rowsHeard, 0);
}

INSTANTIATE_TEST_SUITE_P (Categories, FactorySound, ::testing::ValuesIn (kCategories),
                          [] (const ::testing::TestParamInfo<std::string>& param) {
                              auto name = param.param;
                              for (auto& c : name)
                                  if (! std::isalnum ((unsigned char) c))
                                      c = '_';
                              return name;
                          });
