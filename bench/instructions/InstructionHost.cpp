// Plays host to the built "ZELK TORNAVEL.vst3" so that callgrind can count what the audio
// callback costs (bench/instructions.sh runs it). For each row named on the command line: a
// fresh instance of the module, its state restored the way a host restores a session, then two
// seconds of the drum loop at 48 kHz in stereo blocks of 512 with a playing host at 120 BPM.
// Each of those process calls goes through hostProcessBlock, and endOfRow is called after the
// row's last one, so that
//
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect=hostProcessBlock
//            --dump-after=endOfRow zelk_instruction_host ROW...
//
// writes one profile per row holding only the process calls. A few blocks before the two
// seconds settle the instance and are not counted.
//
// Rows: the benchmark table's settings by name ("INIT", "KNIFE heavy", "GLASS SCREAM heavy",
// "VAIVEN + 3 LFOs") and factory programs as "program:N" (N from 0). `--list` prints the rows
// there are.
#include "bench/BenchSettings.h"
#include "factory/FactoryPresets.h"
#include "processor/ZelkTornavelProcessor.h"
#include "tests/support/TestSignals.h"
#include "tests/support/Vst3HostSide.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{
constexpr double kRate = 48000.0;
constexpr int32 kBlock = 512;
constexpr double kBpm = 120.0;
constexpr double kMeasuredSeconds = 2.0;
constexpr int kSettleBlocks = 4;

//==============================================================================
// The few host-side objects the module asks its host for.
using HostApplication = zelk::test::Vst3HostApplication;
using zelk::test::queryFrom;

// A block without parameter changes, in and out (the module reports none while it plays).
class NoParameterChanges : public Vst::IParameterChanges
{
public:
    int32 PLUGIN_API getParameterCount() override { return 0; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32) override { return nullptr; }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32& index) override
    {
        index = 0;
        return nullptr;
    }
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

//==============================================================================
// The state a row starts from, made by an instance of the processor of our own: what a host
// restores when it opens a session that was saved with that setting.
std::optional<juce::MemoryBlock> stateOf (const std::string& row)
{
    ZelkTornavelProcessor processor;
    if (row.rfind ("program:", 0) == 0)
    {
        const int index = std::atoi (row.c_str() + 8);
        if (index < 0 || index >= (int) zelk::tornavel::factoryPresets().size())
            return std::nullopt;
        processor.loadFactoryPreset (index);
    }
    else
    {
        bool found = false;
        for (const auto& setting : zelk::bench::tableSettings())
            if (row == setting.name)
            {
                setting.apply (processor);
                found = true;
            }
        if (! found)
            return std::nullopt;
    }
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

std::string labelOf (const std::string& row)
{
    if (row.rfind ("program:", 0) != 0)
        return row;
    const int index = std::atoi (row.c_str() + 8);
    return row + " " + zelk::tornavel::factoryPresets()[(size_t) index].name.toStdString();
}

//==============================================================================
// One instance of the module, set up as a host sets up an effect on a stereo track.
class Instance
{
public:
    explicit Instance (IPluginFactory& factoryIn) : factory (factoryIn)
    {
        for (int32 i = 0; i < factory.countClasses() && component == nullptr; ++i)
        {
            PClassInfo info {};
            factory.getClassInfo (i, &info);
            if (std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory.createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
        }
        if (component == nullptr || component->initialize (&host) != kResultOk)
            return;

        TUID controllerId {};
        if (component->getControllerClassId (controllerId) == kResultOk
            && factory.createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) == kResultOk)
            controller->initialize (&host);

        componentPoint = queryFrom<Vst::IConnectionPoint> (component, Vst::IConnectionPoint::iid);
        controllerPoint = queryFrom<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint::iid);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
        processor = queryFrom<Vst::IAudioProcessor> (component, Vst::IAudioProcessor::iid);
    }

    ~Instance() { zelk::test::Vst3InstanceParts { component, controller, componentPoint, controllerPoint, processor }.takeApart(); }

    // Restores the state, then prepares and starts processing. False when the module refused.
    bool start (const juce::MemoryBlock& state)
    {
        if (processor == nullptr || controller == nullptr)
            return false;
        zelk::test::Vst3MemoryStream forComponent (state.getData(), state.getSize()), forController (state.getData(), state.getSize());
        if (component->setState (&forComponent) != kResultOk)
            return false;
        controller->setComponentState (&forController);

        Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, kBlock, kRate };
        if (processor->setBusArrangements (&stereo, 1, &stereo, 1) != kResultTrue || processor->setupProcessing (setup) != kResultOk)
            return false;
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        component->activateBus (Vst::kEvent, Vst::kInput, 0, true);
        if (component->setActive (true) != kResultOk)
            return false;
        processor->setProcessing (true);
        return true;
    }

    Vst::IAudioProcessor* audio() const { return processor; }

private:
    IPluginFactory& factory;
    HostApplication host { u"zelk instruction host" };
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
};
} // namespace

// What callgrind counts: one host process call. Kept out of line, under a name of its own.
extern "C" __attribute__ ((noinline)) tresult hostProcessBlock (Vst::IAudioProcessor* processor, Vst::ProcessData* data)
{
    return processor->process (*data);
}

// Marks the end of a row's counted calls (callgrind dumps its profile here).
extern "C" __attribute__ ((noinline)) void endOfRow (const char* label)
{
    std::printf ("counted: %s\n", label);
    std::fflush (stdout);
}

namespace
{
// The drum loop through the instance: settle blocks first, then the counted two seconds.
// Returns the RMS of the counted output, so that a row that went silent shows.
double play (Vst::IAudioProcessor& processor, const zelk::test::StereoSignal& loop)
{
    std::vector<float> inLeft ((size_t) kBlock), inRight ((size_t) kBlock), outLeft ((size_t) kBlock), outRight ((size_t) kBlock);
    float* inChannels[] = { inLeft.data(), inRight.data() };
    float* outChannels[] = { outLeft.data(), outRight.data() };
    Vst::AudioBusBuffers input {}, output {};
    input.numChannels = output.numChannels = 2;
    input.channelBuffers32 = inChannels;
    output.channelBuffers32 = outChannels;
    NoParameterChanges inChanges, outChanges;

    Vst::ProcessContext context {};
    context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kTimeSigValid
                    | Vst::ProcessContext::kProjectTimeMusicValid;
    context.sampleRate = kRate;
    context.tempo = kBpm;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;

    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    data.inputParameterChanges = &inChanges;
    data.outputParameterChanges = &outChanges;
    data.processContext = &context;

    const auto counted = (size_t) (kMeasuredSeconds * kRate);
    const auto total = counted + (size_t) (kSettleBlocks * kBlock);
    double sum = 0.0;
    for (size_t start = 0; start < total; start += (size_t) kBlock)
    {
        const auto n = std::min ((size_t) kBlock, total - start);
        for (size_t i = 0; i < n; ++i)
        {
            const auto at = (start + i) % loop.size();
            inLeft[i] = loop.left[at];
            inRight[i] = loop.right[at];
        }
        data.numSamples = (int32) n;
        context.projectTimeSamples = (int64) start;
        context.projectTimeMusic = (double) start / kRate * kBpm / 60.0;

        const bool measured = start >= (size_t) (kSettleBlocks * kBlock);
        if (measured)
            hostProcessBlock (&processor, &data);
        else
            processor.process (data);

        if (measured)
            for (size_t i = 0; i < n; ++i)
                sum += (double) outLeft[i] * outLeft[i] + (double) outRight[i] * outRight[i];
    }
    return std::sqrt (sum / (2.0 * (double) counted));
}
} // namespace

int main (int argc, char** argv)
{
    // Like the tests: nothing here touches the user's own presets, maps or settings.
    char home[] = "/tmp/zelk-instruction-home-XXXXXX";
    if (::mkdtemp (home) != nullptr)
    {
        ::setenv ("HOME", home, 1);
        ::setenv ("XDG_CONFIG_HOME", (std::string (home) + "/.config").c_str(), 1);
    }

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        std::vector<std::string> rows (argv + 1, argv + argc);

        if (rows.size() == 1 && rows[0] == "--list")
        {
            for (const auto& setting : zelk::bench::tableSettings())
                std::printf ("%s\n", setting.name);
            for (size_t i = 0; i < zelk::tornavel::factoryPresets().size(); ++i)
                std::printf ("program:%zu\n", i);
            rows.clear();
        }

        void* module = rows.empty() ? nullptr : dlopen (ZELK_VST3_BINARY, RTLD_NOW | RTLD_LOCAL);
        auto entry = module != nullptr ? reinterpret_cast<bool (*) (void*)> (dlsym (module, "ModuleEntry")) : nullptr;
        auto getFactory = module != nullptr ? reinterpret_cast<IPluginFactory* (*) ()> (dlsym (module, "GetPluginFactory")) : nullptr;
        IPluginFactory* factory = nullptr;
        if (! rows.empty())
        {
            if (entry == nullptr || getFactory == nullptr || ! entry (module) || (factory = getFactory()) == nullptr)
            {
                std::fprintf (stderr, "could not load %s\n", ZELK_VST3_BINARY);
                return 1;
            }
        }

        const auto loop = zelk::test::drumLoop (kMeasuredSeconds, kRate, kBpm);
        for (const auto& row : rows)
        {
            const auto state = stateOf (row);
            if (! state.has_value())
            {
                std::fprintf (stderr, "no such row: %s (--list shows them)\n", row.c_str());
                result = 1;
                break;
            }
            Instance instance (*factory);
            if (! instance.start (*state))
            {
                std::fprintf (stderr, "the module refused to start for %s\n", row.c_str());
                result = 1;
                break;
            }
            const double rms = play (*instance.audio(), loop);
            std::printf ("output RMS %.1f dBFS\n", 20.0 * std::log10 (std::max (rms, 1.0e-12)));
            endOfRow (labelOf (row).c_str());
        }

        zelk::test::releaseVst3Module (factory, module);
    }
    juce::File (home).deleteRecursively();
    return result;
}
