// The benchmark table (scripts/bench.sh): what one instance costs, per setting, sample rate and
// host block size, against a reference measured in the same run: a stereo
// juce::dsp::StateVariableTPTFilter over the same buffer in the same blocks. Then the check
// that silence after loud input costs no more than the loud part (no denormal slowdown).
//
//   zelk_bench_table [--smoke] [Google Benchmark flags]
//
// Each row is a Google Benchmark run with manual timing: only the processBlock calls are
// timed, one clock reading before and after each host block.
#include "bench/BenchSettings.h"
#include "factory/FactoryPresets.h"
#include "processor/ZelkTornavelProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <sched.h>

namespace
{
using namespace zelk::tornavel;
using Clock = std::chrono::steady_clock;

constexpr double kTableRates[] = { 48000.0, 96000.0, 192000.0 };
constexpr int kTableBlocks[] = { 64, 512 };
constexpr int kSubBlock = 64;          // the engine renders in sub-blocks of at most this size
constexpr double kQuietSeconds = 30.0; // silence after the loud part
constexpr double kLoudSeconds = 3.0;
constexpr double kChunkSeconds = 0.1;  // timing grain of the silence check
// A denormal stall costs many times the loud part; these margins only absorb timing noise.
constexpr double kQuietTolerance = 1.5;
constexpr double kQuietMarginNs = 5.0;
// VAIVEN renders a second engine and cross-fades the two: at most this many times the cost of
// the same setting with VAIVEN off.
constexpr double kVaivenLimit = 2.2;

bool smokeRun = false;

//==============================================================================
// A host transport that plays on at 120 BPM.
class PlayingHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }

    void advance (int numSamples, double sampleRate)
    {
        info.setIsPlaying (true);
        info.setBpm (120.0);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setPpqPosition (ppq);
        ppq += numSamples / sampleRate * 2.0;
    }

private:
    PositionInfo info;
    double ppq = 0.0;
};

// Input that keeps every stage busy: three detuned saws under an eighth-note envelope and a
// little noise, stereo, about -10 dBFS.
juce::AudioBuffer<float> musicInput (double sampleRate, double seconds)
{
    const int length = (int) (sampleRate * seconds);
    juce::AudioBuffer<float> buffer (2, length);
    std::minstd_rand noise (7);
    std::uniform_real_distribution<float> bipolar (-1.0f, 1.0f);
    auto saw = [] (double t, double hz) { const double x = t * hz; return (float) (2.0 * (x - std::floor (x)) - 1.0); };

    for (int i = 0; i < length; ++i)
    {
        const double t = i / sampleRate;
        const double eighths = t * 4.0;
        const float envelope = (float) std::exp (-4.0 * (eighths - std::floor (eighths)));
        const float left = saw (t, 110.0) + saw (t, 164.8) + saw (t, 220.5);
        const float right = saw (t, 110.3) + saw (t, 164.5) + saw (t, 219.7);
        buffer.setSample (0, i, 0.1f * left * envelope + 0.02f * bipolar (noise));
        buffer.setSample (1, i, 0.1f * right * envelope + 0.02f * bipolar (noise));
    }
    return buffer;
}

juce::AudioBuffer<float> loudThenSilent (double sampleRate)
{
    const int loud = (int) (sampleRate * kLoudSeconds);
    juce::AudioBuffer<float> buffer (2, loud + (int) (sampleRate * kQuietSeconds));
    buffer.clear();
    std::minstd_rand noise (11);
    std::uniform_real_distribution<float> bipolar (-1.0f, 1.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < loud; ++i)
            buffer.setSample (ch, i, bipolar (noise));
    return buffer;
}

//==============================================================================
// Times `process` over `input` from `start` for `length` samples in host blocks of `block`.
struct Timing
{
    double totalNs = 0.0;
    double worstNs = 0.0;
    std::int64_t samples = 0;

    double nsPerSample() const { return samples > 0 ? totalNs / (double) samples : 0.0; }
};

// The time this thread spent running: a preemption by the system adds nothing to it.
double threadCpuNs()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1.0e9 + (double) now.tv_nsec;
}

enum class Measure { wallClock, threadCpu };

Timing timeBlocks (const juce::AudioBuffer<float>& input, int start, int length, int block,
                   juce::AudioBuffer<float>& scratch, const std::function<void (juce::AudioBuffer<float>&)>& process,
                   Measure measure = Measure::wallClock)
{
    Timing timing;
    const int end = juce::jmin (input.getNumSamples(), start + length);
    for (int pos = start; pos < end; pos += block)
    {
        const int n = juce::jmin (block, end - pos);
        for (int ch = 0; ch < 2; ++ch)
            std::memcpy (scratch.getWritePointer (ch), input.getReadPointer (ch, pos), sizeof (float) * (size_t) n);
        juce::AudioBuffer<float> view (scratch.getArrayOfWritePointers(), 2, n);

        double ns = 0.0;
        if (measure == Measure::threadCpu)
        {
            const double before = threadCpuNs();
            process (view);
            ns = threadCpuNs() - before;
        }
        else
        {
            const auto before = Clock::now();
            process (view);
            ns = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now() - before).count();
        }

        timing.totalNs += ns;
        timing.worstNs = std::max (timing.worstNs, ns);
        timing.samples += n;
    }
    return timing;
}

//==============================================================================
// One processor as a host runs it: stereo, prepared, playing.
struct Rig
{
    Rig (double rate, int block) : sampleRate (rate), scratch (2, juce::jmax (block, kSubBlock))
    {
        processor.setBusesLayout (stereoLayout());
        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);
        processor.setPlayHead (&playHead);
    }

    ~Rig() { processor.setPlayHead (nullptr); }

    static juce::AudioProcessor::BusesLayout stereoLayout()
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        return layout;
    }

    void setPlain (int index, float plain) { zelk::bench::setPlain (processor, index, plain); }

    std::function<void (juce::AudioBuffer<float>&)> processFunction()
    {
        return [this] (juce::AudioBuffer<float>& block)
        {
            playHead.advance (block.getNumSamples(), sampleRate);
            processor.processBlock (block, midi);
        };
    }

    double sampleRate;
    ZelkTornavelProcessor processor;
    PlayingHead playHead;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> scratch;
};

struct Reference
{
    Reference (double rate, int block) : scratch (2, juce::jmax (block, kSubBlock))
    {
        filter.prepare ({ rate, (juce::uint32) juce::jmax (block, kSubBlock), 2 });
        filter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
        filter.setCutoffFrequency (1000.0f);
        filter.setResonance (2.0f);
    }

    std::function<void (juce::AudioBuffer<float>&)> processFunction()
    {
        return [this] (juce::AudioBuffer<float>& block)
        {
            juce::ScopedNoDenormals noDenormals;
            juce::dsp::AudioBlock<float> audio (block);
            filter.process (juce::dsp::ProcessContextReplacing<float> (audio));
        };
    }

    juce::dsp::StateVariableTPTFilter<float> filter;
    juce::AudioBuffer<float> scratch;
};

using zelk::bench::Setting;
using zelk::bench::tableSettings;

//==============================================================================
struct Row
{
    std::string setting;
    double rate = 0.0;
    int block = 0;
    double nsPerSample = 0.0;
    double referenceNsPerSample = 0.0;
    double worstSubBlockNs = 0.0;
    std::string note;
};

struct QuietCheck
{
    std::string setting;
    double loudNs = 0.0;
    double silentNs = 0.0;
    double worstSilentSecondNs = 0.0;
    double ratio = 0.0; // median of silent chunk / loud twin's chunk
    bool ok = true;
};

struct VaivenCheck
{
    double rate = 0.0;
    int block = 0;
    double onNs = 0.0;            // per stereo sample, VAIVEN on: two engines
    double sameKnobsNs = 0.0;     // VAIVEN off, the same knobs: one engine playing the knobs
    double sameValuesNs = 0.0;    // VAIVEN off, knobs following engine A: one engine, the same sound
    double sameKnobsRatio = 0.0;  // medians over the passes of on / off
    double sameValuesRatio = 0.0;
    bool ok = true;
};

std::map<std::string, Row> rows;
std::vector<std::string> rowOrder;
std::vector<QuietCheck> quietChecks;
std::vector<VaivenCheck> vaivenChecks;

std::string rowKey (const std::string& setting, double rate, int block)
{
    return setting + "/" + std::to_string ((int) (rate / 1000.0)) + "kHz/" + std::to_string (block);
}

double seconds (double ns) { return ns * 1.0e-9; }

// The worst 64-sample block: the setting run once more over the input in host blocks of one
// sub-block, each timed in this thread's own CPU time, so that being preempted by the system
// does not pass for the engine's worst case.
double worstSubBlock (Rig& rig, const juce::AudioBuffer<float>& input)
{
    return timeBlocks (input, 0, input.getNumSamples(), kSubBlock, rig.scratch, rig.processFunction(), Measure::threadCpu).worstNs;
}

double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

// The reference's cost per sample: the median of five passes over the same input.
double referenceNsPerSample (double rate, int block, const juce::AudioBuffer<float>& input)
{
    Reference reference (rate, block);
    std::vector<double> passes;
    for (int pass = 0; pass < 6; ++pass)
    {
        const auto timing = timeBlocks (input, 0, input.getNumSamples(), block, reference.scratch, reference.processFunction());
        if (pass > 0) // the first pass warms the caches
            passes.push_back (timing.nsPerSample());
    }
    return median (passes);
}

void runSetting (benchmark::State& state, const Setting& setting, double rate, int block)
{
    Rig rig (rate, block);
    setting.apply (rig.processor);
    const auto input = musicInput (rate, 1.0);
    const double referenceNs = referenceNsPerSample (rate, block, input);

    timeBlocks (input, 0, input.getNumSamples() / 4, block, rig.scratch, rig.processFunction()); // settle
    std::vector<double> passes;
    for (auto _ : state)
    {
        const auto pass = timeBlocks (input, 0, input.getNumSamples(), block, rig.scratch, rig.processFunction());
        state.SetIterationTime (seconds (pass.totalNs));
        passes.push_back (pass.nsPerSample());
    }

    Row row { setting.name, rate, block, median (passes), referenceNs, worstSubBlock (rig, input), {} };
    state.counters["ns_per_sample"] = row.nsPerSample;
    state.counters["x_reference"] = row.nsPerSample / std::max (row.referenceNsPerSample, 1.0e-3);
    state.counters["worst_sub_block_us"] = row.worstSubBlockNs * 1.0e-3;
    rows[rowKey (setting.name, rate, block)] = row;
}

// Every factory preset in turn, as a host's program changes would pick them.
void runFactorySweep (benchmark::State& state, double rate, int block)
{
    Rig rig (rate, block);
    const int presets = juce::jmax (1, rig.processor.getNumPrograms());
    const double secondsPerPreset = smokeRun ? 0.02 : 0.1;
    const auto input = musicInput (rate, secondsPerPreset);
    const double referenceNs = referenceNsPerSample (rate, block, input);

    std::vector<double> passes;
    std::vector<double> perPreset ((size_t) presets, 0.0);
    for (auto _ : state)
    {
        Timing iteration;
        for (int preset = 0; preset < presets; ++preset)
        {
            rig.processor.setCurrentProgram (preset);
            const auto pass = timeBlocks (input, 0, input.getNumSamples(), block, rig.scratch, rig.processFunction());
            iteration.totalNs += pass.totalNs;
            iteration.samples += pass.samples;
            perPreset[(size_t) preset] += pass.nsPerSample();
        }
        state.SetIterationTime (seconds (iteration.totalNs));
        passes.push_back (iteration.nsPerSample());
    }

    double worstSubBlockNs = 0.0;
    for (int preset = 0; preset < presets; ++preset)
    {
        rig.processor.setCurrentProgram (preset);
        worstSubBlockNs = std::max (worstSubBlockNs, worstSubBlock (rig, input));
    }

    const auto slowest = (int) (std::max_element (perPreset.begin(), perPreset.end()) - perPreset.begin());
    const std::string name = "factory sweep (" + std::to_string (presets) + ")";
    Row row { name, rate, block, median (passes), referenceNs, worstSubBlockNs,
              "slowest: " + rig.processor.getProgramName (slowest).toStdString() + ", "
                  + std::to_string ((int) std::lround (perPreset[(size_t) slowest] / (double) juce::jmax ((size_t) 1, passes.size())))
                  + " ns/sample" };
    state.counters["ns_per_sample"] = row.nsPerSample;
    state.counters["worst_sub_block_us"] = row.worstSubBlockNs * 1.0e-3;
    rows[rowKey (name, rate, block)] = row;
    if (std::find (rowOrder.begin(), rowOrder.end(), rowKey (name, rate, block)) == rowOrder.end())
        rowOrder.push_back (rowKey (name, rate, block));
}

// Loud noise, then 30 s of digital silence, at 48 kHz in blocks of 512. A twin instance of the
// same setting keeps getting loud noise, and the two are timed chunk by chunk in turn (thread
// CPU time), so that whatever else the machine does weighs on both alike. Filters ringing down
// into denormal numbers would make the silent chunks many times dearer than their loud twins;
// the median ratio must stay within the tolerance.
void runQuietCheck (benchmark::State& state, const Setting& setting)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    Rig quieting (rate, block), loudTwin (rate, block);
    setting.apply (quieting.processor);
    setting.apply (loudTwin.processor);
    const auto input = loudThenSilent (rate);
    const int chunk = (int) (rate * kChunkSeconds);
    const int loudEnd = (int) (rate * kLoudSeconds);

    std::vector<double> loud, silent, ratios;
    for (auto _ : state)
    {
        double iterationNs = 0.0;
        int twinStart = 0;
        for (int start = 0; start < input.getNumSamples(); start += chunk)
        {
            const auto pass = timeBlocks (input, start, chunk, block, quieting.scratch, quieting.processFunction(), Measure::threadCpu);
            const auto twin = timeBlocks (input, twinStart, chunk, block, loudTwin.scratch, loudTwin.processFunction(), Measure::threadCpu);
            twinStart = (twinStart + chunk + chunk <= loudEnd) ? twinStart + chunk : 0;
            iterationNs += pass.totalNs;
            if (start >= loudEnd)
            {
                silent.push_back (pass.nsPerSample());
                loud.push_back (twin.nsPerSample());
                ratios.push_back (pass.nsPerSample() / std::max (twin.nsPerSample(), 1.0e-3));
            }
        }
        state.SetIterationTime (seconds (iterationNs));
    }

    QuietCheck check { setting.name, median (loud), median (silent), 0.0, median (ratios), true };
    const size_t perSecond = (size_t) (1.0 / kChunkSeconds);
    for (size_t i = 0; i + perSecond <= silent.size(); i += perSecond)
    {
        double sum = 0.0;
        for (size_t j = i; j < i + perSecond; ++j)
            sum += silent[j];
        check.worstSilentSecondNs = std::max (check.worstSilentSecondNs, sum / (double) perSecond);
    }
    check.ok = check.ratio <= kQuietTolerance || check.silentNs <= check.loudNs + kQuietMarginNs;
    state.counters["silence_over_loud"] = check.ratio;
    quietChecks.push_back (check);
}

// Knobs of a VAIVEN-off twin set to what engine A of `source` rendered in its last block
// before the LFOs: the twin then plays the heard sound with one engine.
void followEngineA (Rig& twin, const ZelkTornavelProcessor& source)
{
    for (int i = 0; i < ZelkTornavelProcessor::kNumParams; ++i)
    {
        const bool morphed = source.vaiven().morphKinds()[(size_t) i] != 0;
        const float v = morphed ? source.parameter (i).convertFrom0to1 (source.vaiven().engineANormalised()[i]) : source.rawValue (i);
        twin.processor.parameterTree().getRawParameterValue (paramSpecs()[(size_t) i].id)->store (i == idx::vaivenFirst ? 0.0f : v);
    }
}

// The "VAIVEN + 3 LFOs" setting against twins with VAIVEN off, side by side: all three run
// the same input, timed in turn block by block in thread CPU time, so that what else the
// machine does weighs on them alike. One twin is the same setting with VAIVEN off (one engine
// playing the knobs): the ratio against it must stay within the limit. The other follows
// engine A's values block by block, so it plays the morph's sound with one engine: the ratio
// against it is what the second engine, the morph and the crossfade cost, whatever the shores
// hold.
void runVaivenCheck (benchmark::State& state, const Setting& setting, double rate, int block)
{
    Rig on (rate, block), sameKnobs (rate, block), sameValues (rate, block);
    for (auto* rig : { &on, &sameKnobs, &sameValues })
        setting.apply (rig->processor);
    sameKnobs.setPlain (idx::vaivenFirst, 0.0f);
    sameValues.setPlain (idx::vaivenFirst, 0.0f);

    const auto input = musicInput (rate, 1.0);
    auto onProcess = on.processFunction(), knobsProcess = sameKnobs.processFunction(), valuesProcess = sameValues.processFunction();
    const auto timeOne = [&] (Rig& rig, const std::function<void (juce::AudioBuffer<float>&)>& process, int pos)
    {
        return timeBlocks (input, pos, block, block, rig.scratch, process, Measure::threadCpu).totalNs;
    };

    // Settle, then time block by block in turn.
    for (int pos = 0; pos < input.getNumSamples() / 4; pos += block)
    {
        timeOne (on, onProcess, pos);
        followEngineA (sameValues, on.processor);
        timeOne (sameKnobs, knobsProcess, pos);
        timeOne (sameValues, valuesProcess, pos);
    }

    std::vector<double> onPasses, knobPasses, valuePasses, knobRatios, valueRatios;
    for (auto _ : state)
    {
        double onNs = 0.0, knobsNs = 0.0, valuesNs = 0.0;
        for (int pos = 0; pos < input.getNumSamples(); pos += block)
        {
            onNs += timeOne (on, onProcess, pos);
            followEngineA (sameValues, on.processor);
            knobsNs += timeOne (sameKnobs, knobsProcess, pos);
            valuesNs += timeOne (sameValues, valuesProcess, pos);
        }
        state.SetIterationTime (seconds (onNs + knobsNs + valuesNs));
        const double samples = (double) input.getNumSamples();
        onPasses.push_back (onNs / samples);
        knobPasses.push_back (knobsNs / samples);
        valuePasses.push_back (valuesNs / samples);
        knobRatios.push_back (onNs / std::max (knobsNs, 1.0));
        valueRatios.push_back (onNs / std::max (valuesNs, 1.0));
    }

    VaivenCheck check { rate, block, median (onPasses), median (knobPasses), median (valuePasses),
                        median (knobRatios), median (valueRatios), true };
    check.ok = check.sameKnobsRatio <= kVaivenLimit;
    state.counters["on_over_off"] = check.sameKnobsRatio;
    vaivenChecks.push_back (check);
}

//==============================================================================
// Google Benchmark's own lines are replaced by a progress dot per run; the table follows.
class ProgressReporter final : public benchmark::BenchmarkReporter
{
public:
    bool ReportContext (const Context&) override { return true; }
    void ReportRuns (const std::vector<Run>&) override
    {
        std::fputc ('.', stderr);
        std::fflush (stderr);
    }
};

std::string cpuName()
{
    const auto info = juce::File ("/proc/cpuinfo").loadFileAsString();
    const auto line = info.fromFirstOccurrenceOf ("model name", false, false).upToFirstOccurrenceOf ("\n", false, false);
    const auto name = line.fromFirstOccurrenceOf (":", false, false).trim();
    return name.isEmpty() ? juce::SystemStats::getCpuModel().toStdString() : name.toStdString();
}

// The cores this run may use, as its affinity mask allows (taskset, a container's CPU set), and
// the machine's count when that is more: "2 cores of 8".
std::string coresToUse()
{
    const int machine = juce::SystemStats::getNumCpus();
    cpu_set_t mask;
    CPU_ZERO (&mask);
    const int allowed = sched_getaffinity (0, sizeof (mask), &mask) == 0 ? CPU_COUNT (&mask) : machine;
    auto text = std::to_string (allowed) + (allowed == 1 ? " core" : " cores");
    return allowed < machine ? text + " of " + std::to_string (machine) : text;
}

void printTable()
{
    std::printf ("\nZELK TORNAVEL benchmark table: %s, %s, %s%s\n\n", cpuName().c_str(), coresToUse().c_str(),
                 juce::Time::getCurrentTime().formatted ("%Y-%m-%d").toRawUTF8(),
                 smokeRun ? ", smoke run (short, noisy)" : "");
    std::printf ("| setting | rate | block | ns per stereo sample | share of one core | instances per core | x SVF reference | worst sub-block |\n");
    std::printf ("|---|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const auto& key : rowOrder)
    {
        const auto found = rows.find (key);
        if (found == rows.end())
            continue;
        const auto& r = found->second;
        const double share = r.nsPerSample * r.rate * 1.0e-9;
        std::printf ("| %s | %g kHz | %d | %.1f | %.2f%% | %.0f | %.2f | %.1f us |\n", r.setting.c_str(), r.rate / 1000.0,
                     r.block, r.nsPerSample, share * 100.0, share > 0.0 ? 1.0 / share : 0.0,
                     r.nsPerSample / std::max (r.referenceNsPerSample, 1.0e-3), r.worstSubBlockNs * 1.0e-3);
    }
    for (const auto& key : rowOrder)
        if (const auto found = rows.find (key); found != rows.end() && ! found->second.note.empty())
            std::printf ("\n%s at %g kHz, block %d: %s", found->second.setting.c_str(), found->second.rate / 1000.0,
                         found->second.block, found->second.note.c_str());

    std::printf ("\n\nns per stereo sample: the median of the timed passes (one pass = 1 s of audio).\n"
                 "Share of one core: at the row's own rate (the 48 kHz rows give the share at 48 kHz).\n"
                 "Worst sub-block: the slowest host block of 64 samples (one engine sub-block) over 1 s of\n"
                 "audio, in the thread's own CPU time (time spent preempted does not count).\n\n");

    std::printf ("| silence after loud input (48 kHz, block 512) | loud ns/sample | silent ns/sample | silent / loud | worst silent second | verdict |\n");
    std::printf ("|---|---:|---:|---:|---:|---|\n");
    for (const auto& q : quietChecks)
        std::printf ("| %s | %.1f | %.1f | %.2f | %.1f | %s |\n", q.setting.c_str(), q.loudNs, q.silentNs, q.ratio,
                     q.worstSilentSecondNs, q.ok ? "ok" : "SLOWER IN SILENCE");
    std::printf ("\nSilent and loud: 30 s of silence after 3 s of loud noise, against a twin instance that\n"
                 "keeps getting loud noise, timed in turn chunk by chunk; silent / loud is the median of the\n"
                 "chunk ratios, which must stay within %.1f.\n\n", kQuietTolerance);

    std::printf ("| VAIVEN + 3 LFOs against VAIVEN off | rate | block | on ns/sample | off, same knobs | off, same values | on / same knobs | on / same values | verdict |\n");
    std::printf ("|---|---:|---:|---:|---:|---:|---:|---:|---|\n");
    for (const auto& v : vaivenChecks)
        std::printf ("| side by side | %g kHz | %d | %.1f | %.1f | %.1f | %.2f | %.2f | %s |\n", v.rate / 1000.0, v.block, v.onNs,
                     v.sameKnobsNs, v.sameValuesNs, v.sameKnobsRatio, v.sameValuesRatio, v.ok ? "ok" : "TOO DEAR");
    std::printf ("\nVAIVEN against VAIVEN off: three instances run the same input in turn, block by block, in\n"
                 "thread CPU time. \"Same knobs\" is the same setting with VAIVEN off: one engine playing the\n"
                 "knobs; on / same knobs must stay within %.1f. \"Same values\" also has VAIVEN off, but its\n"
                 "knobs follow what engine A renders, so it plays the morph's sound with one engine: on / same\n"
                 "values is what the second engine, the morph and the crossfade cost, whatever the shores hold.\n",
                 kVaivenLimit);
    if (smokeRun)
        std::printf ("A smoke run is one short pass: the limit is checked in full runs only.\n");
    std::printf ("\n");
}

void registerBenchmarks()
{
    const int iterations = smokeRun ? 1 : 5;
    for (const auto& setting : tableSettings())
        for (double rate : kTableRates)
            for (int block : kTableBlocks)
            {
                if (smokeRun && (rate != 48000.0 || block != 512))
                    continue;
                const auto key = rowKey (setting.name, rate, block);
                rowOrder.push_back (key);
                benchmark::RegisterBenchmark (("Table/" + key).c_str(),
                                              [&setting, rate, block] (benchmark::State& s) { runSetting (s, setting, rate, block); })
                    ->Iterations (iterations)
                    ->UseManualTime()
                    ->Unit (benchmark::kMillisecond);
            }

    for (double rate : kTableRates)
        for (int block : kTableBlocks)
        {
            if (smokeRun && (rate != 48000.0 || block != 512))
                continue;
            benchmark::RegisterBenchmark (("Table/factory sweep/" + std::to_string ((int) (rate / 1000.0)) + "kHz/" + std::to_string (block)).c_str(),
                                          [rate, block] (benchmark::State& s) { runFactorySweep (s, rate, block); })
                ->Iterations (1)
                ->UseManualTime()
                ->Unit (benchmark::kMillisecond);
        }

    for (const auto& setting : tableSettings())
    {
        if (! setting.morphs)
            continue;
        for (double rate : kTableRates)
            for (int block : kTableBlocks)
            {
                if (smokeRun && (rate != 48000.0 || block != 512))
                    continue;
                benchmark::RegisterBenchmark (("Vaiven/" + rowKey (setting.name, rate, block)).c_str(),
                                              [&setting, rate, block] (benchmark::State& s) { runVaivenCheck (s, setting, rate, block); })
                    ->Iterations (iterations)
                    ->UseManualTime()
                    ->Unit (benchmark::kMillisecond);
            }
    }

    for (const auto& setting : tableSettings())
        benchmark::RegisterBenchmark (("Quiet/" + std::string (setting.name)).c_str(),
                                      [&setting] (benchmark::State& s) { runQuietCheck (s, setting); })
            ->Iterations (1)
            ->UseManualTime()
            ->Unit (benchmark::kMillisecond);
}
} // namespace

int main (int argc, char** argv)
{
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--smoke") == 0)
            smokeRun = true;
        else
            args.push_back (argv[i]);
    }
    int count = (int) args.size();

    juce::ScopedJuceInitialiser_GUI juceLifetime;
    registerBenchmarks();
    benchmark::Initialize (&count, args.data());
    ProgressReporter progress;
    benchmark::RunSpecifiedBenchmarks (&progress);
    printTable();

    for (const auto& q : quietChecks)
        if (! q.ok)
            return 1;
    // One short pass on a shared machine is too noisy to judge a ratio this close: full runs only.
    for (const auto& v : vaivenChecks)
        if (! v.ok && ! smokeRun)
            return 1;
    return 0;
}
