/*
 * Sets up the plug-in's processor and ties its parts to one parameter tree. The constructor
 * resolves parameter pointers by table index, and the engine values, pad engine, undo steps and
 * MIDI map are then built on those pointers. prepareToPlay reloads the current values before
 * preparing the engines. A changed preset identity is stored under a lock, and the host hears of
 * it on the message thread, directly or through the timer.
 */
#include "processor/ZelkTornavelProcessor.h"

using namespace zelk::tornavel;

namespace
{
constexpr double kFallbackSampleRate = 48000.0;
constexpr int kTimerIntervalMs = 100;
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout ZelkTornavelProcessor::createLayout()
{
    return makeParameterLayout();
}

ZelkTornavelProcessor::ZelkTornavelProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "ZELK_TORNAVEL", createLayout())
{
    // Looked up by id once, so later reads go by index with no string search; entry i of both
    // arrays belongs to specs[i].
    const auto& specs = paramSpecs();
    for (int i = 0; i < kNumParams; ++i)
    {
        params[i] = apvts.getParameter (specs[(size_t) i].id);
        rawValues[i] = apvts.getRawParameterValue (specs[(size_t) i].id);
        jassert (params[i] != nullptr && rawValues[i] != nullptr);
    }

    // Gives the views valid heard values before the first audio block has run.
    defaultValues (enginePair.valuesOfA());
    heardState.publishValues (enginePair.valuesOfA());

    // The pad's timer holds the work lock and settles a waiting host load before it writes. The
    // pad's settings are undoable through the processor's history; its timer's writes (DRIVE,
    // targets following the pad) are not the user's.
    zelk::pad::EngineHooks padHooks;
    padHooks.restoreLock = &workLock;
    padHooks.settleRestore = [this] { settleHostStateLoad(); };
    padHooks.undoManager = &undoManager;
    padEngine = std::make_unique<zelk::pad::Engine> (apvts,
                                                     padCandidateIndices(),
                                                     makeSectionTitleOf(),
                                                     zelk::pad::builtInTemplates(),
                                                     presetsFolder().getParentDirectory().getChildFile ("Pad Templates.xml"),
                                                     true,
                                                     "pad",
                                                     std::move (padHooks));

    std::vector<juce::RangedAudioParameter*> mapParams (params, params + kNumParams);
    for (auto* axis : padEngine->axisParameters())
        mapParams.push_back (axis);
    // Must come before the next line, which moves mapParams away and leaves nothing to listen to.
    userSteps.listenTo (mapParams, [this] { return padEngine->isWritingByItself(); });
    midiMap = std::make_unique<MidiMap> (std::move (mapParams), "ZELK TORNAVEL");
    midiMap->readFile();

    // The timers start last, so no tick can find the pad engine or the MIDI map still unbuilt.
    padEngine->start();
    startTimer (kTimerIntervalMs);
}

ZelkTornavelProcessor::~ZelkTornavelProcessor()
{
    // Stopped before the members are destroyed, since a tick could otherwise use them.
    stopTimer();
}

void ZelkTornavelProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    scratchMidi.ensureSize (kMidiScratchBytes);

    float* values = enginePair.valuesOfA();
    for (int i = 0; i < kNumParams; ++i)
        values[i] = rawValues[i]->load();
    heardState.publishValues (values);

    // A rate of 0 or below becomes 48000; 44100 passes unchanged.
    const double rate = sampleRate > 0.0 ? sampleRate : kFallbackSampleRate;
    enginePair.prepare (rate, getTotalNumOutputChannels(), maximumExpectedSamplesPerBlock);

    setLatencySamples (0);
}

bool ZelkTornavelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    // Mono to mono and stereo to stereo pass; mono to stereo is refused, and so is a disabled main
    // bus, which equals neither set.
    return in == out && (in == juce::AudioChannelSet::stereo() || in == juce::AudioChannelSet::mono());
}

void ZelkTornavelProcessor::setHeld (const Held& held, bool hostChoseIt)
{
    bool rowMoved = false;
    {
        const juce::ScopedLock hold (identityLock);
        rowMoved = identity.set (held);
    }

    // Told after the lock is released, because the host may call back into the processor; a move
    // the host chose itself is not echoed.
    if (rowMoved && ! hostChoseIt)
        tellHostProgramMoved();
}

// JUCE's wrappers read getCurrentProgram when told: the VST3 program parameter and the CLAP
// host's values follow. Told only from the message thread; anywhere else the timer does it.
void ZelkTornavelProcessor::tellHostProgramMoved()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm != nullptr && ! mm->isThisTheMessageThread())
    {
        requestQueue.tellProgramLater();
        return;
    }

    // Takes any request still queued, as this call already covers it.
    requestQueue.takeProgramToTell();
    updateHostDisplay (ChangeDetails {}.withProgramChanged (true));
}

juce::File zelk::tornavel::presetsFolder()
{
    // Only builds the path; nothing is created on disk here.
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
        .getChildFile ("Ombrix")
        .getChildFile ("ZELK TORNAVEL")
        .getChildFile ("Presets");
}

// Every deliverable's wrapper creates its instances here.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The calling wrapper owns the instance and deletes it.
    return new ZelkTornavelProcessor();
}
