// Plays host to the built "ZELK TORNAVEL.vst3" through the VST3 interfaces alone, as a DAW
// does: the program list a host shows, choosing a program, MIDI controllers that reach the
// plug-in the VST3 way, as parameter changes of JUCE's controller emulation (IMidiMapping),
// the program parameter following changes the plug-in makes itself, and a session restored
// the way some hosts do it (the state, then every parameter's saved value).
#include "factory/FactoryPresets.h"
#include "processor/UndoNames.h"
#include "processor/ZelkTornavelProcessor.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

#include "tests/support/HostileInputs.h"
#include "tests/support/StringArrayPrinter.h"
#include "tests/support/Vst3HostSide.h"

#include <dlfcn.h>
#include <poll.h>

#if ZELK_HAVE_X11
    #include "tests/support/HostWindow.h"
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace zelk::tornavel;

// The view interfaces' ids, which the SDK sources compiled here do not define.
namespace Steinberg
{
DEF_CLASS_IID (IPlugView)
DEF_CLASS_IID (IPlugFrame)
namespace Linux
{
    DEF_CLASS_IID (IEventHandler)
    DEF_CLASS_IID (ITimerHandler)
    DEF_CLASS_IID (IRunLoop)
} // namespace Linux
} // namespace Steinberg

namespace
{
//==============================================================================
// The few host-side objects a plug-in needs from its host.
using HostApplication = zelk::test::Vst3HostApplication;
using MemoryStream = zelk::test::Vst3MemoryStream;
using zelk::test::queryFrom;

// One parameter's points in a block.
class ParamQueue : public Vst::IParamValueQueue
{
public:
    explicit ParamQueue (Vst::ParamID idIn) : id (idIn) {}

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }
    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= (int32) points.size())
            return kResultFalse;
        sampleOffset = points[(size_t) index].first;
        value = points[(size_t) index].second;
        return kResultOk;
    }
    tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override
    {
        index = (int32) points.size();
        points.emplace_back (sampleOffset, value);
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    Vst::ParamID id;
    std::vector<std::pair<int32, Vst::ParamValue>> points;
};

class ParamChanges : public Vst::IParameterChanges
{
public:
    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < (int32) queues.size() ? &queues[(size_t) index] : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        for (size_t i = 0; i < queues.size(); ++i)
            if (queues[i].id == id)
            {
                index = (int32) i;
                return &queues[i];
            }
        index = (int32) queues.size();
        queues.emplace_back (id);
        return &queues.back();
    }
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    void add (Vst::ParamID id, int32 offset, Vst::ParamValue value)
    {
        int32 index = 0, pointIndex = 0;
        addParameterData (id, index)->addPoint (offset, value, pointIndex);
    }

    std::vector<ParamQueue> queues;
};

// MIDI events of one block.
class EventList : public Vst::IEventList
{
public:
    int32 PLUGIN_API getEventCount() override { return (int32) events.size(); }
    tresult PLUGIN_API getEvent (int32 index, Vst::Event& e) override
    {
        if (index < 0 || index >= (int32) events.size())
            return kResultFalse;
        e = events[(size_t) index];
        return kResultOk;
    }
    tresult PLUGIN_API addEvent (Vst::Event& e) override
    {
        events.push_back (e);
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    // A program change as VST3 hosts pass it on: a legacy controller event.
    void programChange (int channel, int program)
    {
        Vst::Event e {};
        e.type = Vst::Event::kLegacyMIDICCOutEvent;
        e.midiCCOut.controlNumber = Vst::kCtrlProgramChange;
        e.midiCCOut.channel = (int8) (channel - 1);
        e.midiCCOut.value = (int8) program;
        events.push_back (e);
    }

    std::vector<Vst::Event> events;
};



juce::String fromString128 (const Vst::String128 text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

bool waitFor (const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return condition();
}

//==============================================================================
// The processor behind the module's component. JUCE's wrapper answers the interface id below
// (its in-process "JuceAudioProcessor" link between component and controller) with an object
// whose reference count is followed by the AudioProcessor it owns. The count is found by
// watching it change under addRef, so nothing depends on the wrapper's other members.
ZelkTornavelProcessor* processorBehind (Vst::IComponent* component)
{
    const TUID juceAudioProcessorIid = INLINE_UID (0x0101ABAB, 0xABCDEF01, JucePlugin_ManufacturerCode, JucePlugin_PluginCode);
    auto* link = queryFrom<FUnknown> (component, juceAudioProcessorIid);
    if (link == nullptr)
        return nullptr;

    const auto* words = reinterpret_cast<const std::atomic<int>*> (link);
    constexpr int kWordsToSearch = 64;
    ZelkTornavelProcessor* found = nullptr;

    const auto count = (int) link->addRef();
    for (int i = 2; i < kWordsToSearch && found == nullptr; ++i)
    {
        if (words[i].load() != count)
            continue;
        link->addRef();
        const bool follows = words[i].load() == count + 1;
        link->release();
        if (! follows)
            continue;

        const auto pointerOffset = ((size_t) (i + 1) * sizeof (int) + alignof (void*) - 1) / alignof (void*) * alignof (void*);
        auto* processor = *reinterpret_cast<juce::AudioProcessor* const*> (reinterpret_cast<const char*> (link) + pointerOffset);
        if (processor != nullptr && processor->getTailLengthSeconds() == 2.0
            && processor->getNumPrograms() == (int) factoryPresets().size())
            found = static_cast<ZelkTornavelProcessor*> (processor);
    }

    link->release();
    link->release();
    return found;
}

//==============================================================================
class Vst3Host : public ::testing::Test
{
protected:
    static constexpr int32 kBlockSize = 256;

    void SetUp() override
    {
        midiMapFile().deleteFile();

        module = dlopen (ZELK_VST3_BINARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (module, nullptr) << dlerror();
        auto entry = reinterpret_cast<bool (*) (void*)> (dlsym (module, "ModuleEntry"));
        auto getFactory = reinterpret_cast<IPluginFactory* (*) ()> (dlsym (module, "GetPluginFactory"));
        ASSERT_TRUE (entry != nullptr && getFactory != nullptr);
        ASSERT_TRUE (entry (module));
        factory = getFactory();
        ASSERT_NE (factory, nullptr);

        ASSERT_NO_FATAL_FAILURE (openInstance());
    }

    void TearDown() override
    {
        closeInstance();
        zelk::test::releaseVst3Module (factory, module);
        midiMapFile().deleteFile();
    }

    // An instance as hosts make one: component and controller, joined, set up and processing.
    void openInstance()
    {
        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info {};
            factory->getClassInfo (i, &info);
            if (std::strcmp (info.category, kVstAudioEffectClass) == 0)
            {
                ASSERT_EQ (factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component)), kResultOk);
            }
        }
        ASSERT_NE (component, nullptr);
        ASSERT_EQ (component->initialize (&host), kResultOk);

        TUID controllerId {};
        ASSERT_EQ (component->getControllerClassId (controllerId), kResultOk);
        ASSERT_EQ (factory->createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)), kResultOk);
        ASSERT_EQ (controller->initialize (&host), kResultOk);

        // Component and controller meet through their connection points, as hosts join them.
        componentPoint = queryFrom<Vst::IConnectionPoint> (component, Vst::IConnectionPoint::iid);
        controllerPoint = queryFrom<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint::iid);
        ASSERT_TRUE (componentPoint != nullptr && controllerPoint != nullptr);
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);

        audioProcessor = queryFrom<Vst::IAudioProcessor> (component, Vst::IAudioProcessor::iid);
        ASSERT_NE (audioProcessor, nullptr);
        Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
        ASSERT_EQ (audioProcessor->setBusArrangements (&stereo, 1, &stereo, 1), kResultTrue);
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, kBlockSize, 48000.0 };
        ASSERT_EQ (audioProcessor->setupProcessing (setup), kResultOk);
        component->activateBus (Vst::kEvent, Vst::kInput, 0, true);
        ASSERT_EQ (component->setActive (true), kResultOk);
        audioProcessor->setProcessing (true);

        processor = processorBehind (component);
        ASSERT_NE (processor, nullptr) << "the plug-in's processor could not be reached";
    }

    // Taken apart as hosts do it, on the test's thread, at once.
    void closeInstance()
    {
        zelk::test::Vst3InstanceParts { component, controller, componentPoint, controllerPoint, audioProcessor }.takeApart();
        audioProcessor = nullptr;
        componentPoint = controllerPoint = nullptr;
        controller = nullptr;
        component = nullptr;
        processor = nullptr;
    }

    static juce::File midiMapFile() { return MidiMap ({}, "ZELK TORNAVEL").file(); }

    // One block of silence with these parameter changes.
    void process (ParamChanges& changes, EventList* events = nullptr)
    {
        std::vector<float> left ((size_t) kBlockSize), right ((size_t) kBlockSize);
        float* inChannels[] = { left.data(), right.data() };
        std::vector<float> outLeft ((size_t) kBlockSize), outRight ((size_t) kBlockSize);
        float* outChannels[] = { outLeft.data(), outRight.data() };

        Vst::AudioBusBuffers input {}, output {};
        input.numChannels = output.numChannels = 2;
        input.channelBuffers32 = inChannels;
        output.channelBuffers32 = outChannels;

        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = kBlockSize;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
        data.inputParameterChanges = &changes;
        data.inputEvents = events;
        ASSERT_EQ (audioProcessor->process (data), kResultOk);
    }

    // The parameter id under which the host sends a controller of channel 1..16.
    Vst::ParamID controllerParameter (int channel, Vst::CtrlNumber number)
    {
        auto* mapping = queryFrom<Vst::IMidiMapping> (controller, Vst::IMidiMapping::iid);
        EXPECT_NE (mapping, nullptr);
        Vst::ParamID id = Vst::kNoParamId;
        if (mapping != nullptr)
        {
            EXPECT_EQ (mapping->getMidiControllerAssignment (0, (int16) (channel - 1), number, id), kResultTrue);
            mapping->release();
        }
        return id;
    }

    // A controller as a host sends it: value / 127 on the mapped parameter.
    void sendController (int channel, Vst::CtrlNumber number, int value)
    {
        ParamChanges changes;
        changes.add (controllerParameter (channel, number), 0, value / 127.0);
        process (changes);
    }

    // The host's program parameter (a step per program).
    Vst::ParameterInfo programParameter()
    {
        Vst::ParameterInfo programInfo {};
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            controller->getParameterInfo (i, info);
            if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
                programInfo = info;
        }
        return programInfo;
    }

    // The row the host's program parameter shows.
    int programTheHostShows()
    {
        const auto info = programParameter();
        return juce::roundToInt (controller->getParamNormalized (info.id) * info.stepCount);
    }

    // Waits until both the plug-in and the host's program parameter are on `row`.
    bool programSettlesOn (int row)
    {
        return waitFor ([this, row] { return processor->getCurrentProgram() == row && programTheHostShows() == row; });
    }

    void sendProgramChange (int channel, int program)
    {
        ParamChanges none;
        EventList events;
        events.programChange (channel, program);
        process (none, &events);
    }

    std::vector<float> tableValues()
    {
        std::vector<float> values;
        for (int i = 0; i < kNumTableParams; ++i)
            values.push_back (processor->parameter (i).getValue());
        return values;
    }

    HostApplication host { u"zelk test host" };
    void* module = nullptr;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    Vst::IAudioProcessor* audioProcessor = nullptr;
    ZelkTornavelProcessor* processor = nullptr;
};
} // namespace

TEST_F (Vst3Host, SeesTheFactoryPresetsAsPrograms)
{
    auto* units = queryFrom<Vst::IUnitInfo> (controller, Vst::IUnitInfo::iid);
    ASSERT_NE (units, nullptr);
    ASSERT_EQ (units->getProgramListCount(), 1);

    Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultTrue);
    const auto& rows = factoryPresets();
    ASSERT_EQ (list.programCount, 206);

    for (int32 i = 0; i < list.programCount; ++i)
    {
        Vst::String128 name {};
        ASSERT_EQ (units->getProgramName (list.id, i, name), kResultTrue);
        EXPECT_EQ (fromString128 (name), rows[(size_t) i].name) << i;
    }
    units->release();
}

TEST_F (Vst3Host, ChoosingAProgramLoadsIt)
{
    const auto programInfo = programParameter();
    ASSERT_EQ (programInfo.stepCount, 205);

    constexpr int kChosen = 42;
    const Vst::ParamValue normalised = kChosen / (double) programInfo.stepCount;
    controller->setParamNormalized (programInfo.id, normalised);
    ParamChanges changes;
    changes.add (programInfo.id, 0, normalised);
    process (changes);

    // The host reads its choice at once; the load itself follows on the plug-in's message thread.
    EXPECT_EQ (processor->getCurrentProgram(), kChosen);
    ASSERT_TRUE (waitFor ([this] { return processor->presetIdentity().factoryRow() == kChosen; }));

    // The row is live, but for what a preset load keeps: FRENO and the VAIVEN group.
    const auto& row = factoryPresets()[kChosen];
    for (int i = 0; i < kNumTableParams; ++i)
    {
        if (i == idx::freno || (i >= idx::mixerFirst && i <= idx::vaivenLast))
            continue;
        const auto* parameter = &processor->parameter (i);
        EXPECT_NEAR (processor->rawValue (i), parameter->convertFrom0to1 (parameter->convertTo0to1 (row.values[i])),
                     1.0e-4f * std::max (1.0f, std::abs (row.values[i])))
            << paramSpecs()[(size_t) i].id;
    }
}

TEST_F (Vst3Host, AControllerFromTheHostCompletesALearnAndThenMovesTheParameter)
{
    const float edgeBefore = processor->parameter (idx::edge).getValue();
    processor->midiLinks().startLearn (idx::edge);

    sendController (16, 74, 127);

    EXPECT_FALSE (processor->midiLinks().isLearning());
    EXPECT_EQ (processor->midiLinks().links[(size_t) MidiMap::slotOf (16, 74)].load(), idx::edge + 1);
    EXPECT_EQ (processor->parameter (idx::edge).getValue(), edgeBefore) << "the learning message moves nothing";

    sendController (16, 74, 50);
    EXPECT_NEAR (processor->parameter (idx::edge).getValue(), 50.0f / 127.0f, 1.0e-6f);

    sendController (16, 74, 0);
    EXPECT_EQ (processor->parameter (idx::edge).getValue(), 0.0f);

    // The plug-in's own timer reports the learn and writes the shared map file.
    ASSERT_TRUE (waitFor ([] { return midiMapFile().loadFileAsString().contains ("<LINK channel=\"16\" cc=\"74\" param=\"edge\"/>"); }));
}

TEST_F (Vst3Host, ControllersOfEveryChannelAndTheHighestNumberArrive)
{
    processor->midiLinks().links[(size_t) MidiMap::slotOf (1, 0)].store (idx::padX + 1);
    processor->midiLinks().links[(size_t) MidiMap::slotOf (16, 127)].store (idx::padY + 1);

    ParamChanges changes;
    changes.add (controllerParameter (1, 0), 0, 1.0);
    changes.add (controllerParameter (16, 127), 5, 0.0);
    process (changes);

    EXPECT_EQ (processor->midiLinks().params[(size_t) idx::padX]->getValue(), 1.0f);
    EXPECT_EQ (processor->midiLinks().params[(size_t) idx::padY]->getValue(), 0.0f);
}

TEST_F (Vst3Host, NoParameterHidesBehindTheControllerEmulation)
{
    // JUCE's wrapper treats every id in the emulated controllers' range as a controller: a
    // parameter whose id hashed into it could never be automated.
    const Vst::ParamID first = controllerParameter (1, 0);
    const Vst::ParamID last = controllerParameter (16, Vst::kCountCtrlNumber - 1);
    ASSERT_LT (first, last);

    int parameters = 0;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        controller->getParameterInfo (i, info);
        const auto title = fromString128 (info.title);
        if (title.startsWith ("MIDI CC "))
            continue; // one of the emulated controllers themselves
        ++parameters;
        EXPECT_FALSE (info.id >= first && info.id <= last) << title;
    }
    EXPECT_EQ (parameters, kNumHostParams + 2) << "ours, the bypass and the program";
}

TEST_F (Vst3Host, AutomationOfThePadMovesItsTargets)
{
    // The pad's four parameters as the host lists them, and the targets of "THE EDGE".
    const char* titles[] = { "WXYZ X", "WXYZ Y", "WXYZ Z", "WXYZ W" };
    const int targets[] = { idx::edge, idx::bite, idx::sharp, idx::range };
    const double values[] = { 0.8, 0.3, 0.65, 0.15 };

    ParamChanges changes;
    for (int axis = 0; axis < 4; ++axis)
    {
        Vst::ParamID id = Vst::kNoParamId;
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            controller->getParameterInfo (i, info);
            if (fromString128 (info.title) == titles[axis])
                id = info.id;
        }
        ASSERT_NE (id, Vst::kNoParamId) << titles[axis];
        changes.add (id, 17 * axis, values[axis]);
    }
    process (changes);

    // The pad engine passes the movement on from the plug-in's message thread.
    for (int axis = 0; axis < 4; ++axis)
        ASSERT_TRUE (waitFor ([&] { return std::abs (processor->parameter (targets[axis]).getValue() - (float) values[axis]) < 1.0e-5f; }))
            << titles[axis] << " moved its target to " << processor->parameter (targets[axis]).getValue();
}

TEST_F (Vst3Host, TheProgramParameterFollowsProgramChangesActionsAndUndo)
{
    ASSERT_EQ (programParameter().stepCount, 205);

    sendProgramChange (1, 30);
    EXPECT_TRUE (programSettlesOn (30)) << "after a MIDI program change the host shows " << programTheHostShows();

    processor->midiLinks().links[(size_t) MidiMap::slotOf (1, 20)].store (firstMidiAction + (int) MidiAction::nextPreset + 1);
    sendController (1, 20, 0);
    sendController (1, 20, 127);
    EXPECT_TRUE (programSettlesOn (31)) << "after NEXT PRESET the host shows " << programTheHostShows();

    // Undo of the NEXT PRESET step, as the editor's UNDO key does it. This test's own copy of
    // JUCE runs the undo; each copy keeps its own empty string, so the empty transaction name
    // the undo leaves is replaced by one the module made, which the module can free later.
    processor->undoHistory().undo();
    processor->undoHistory().beginNewTransaction (processor->getName());
    EXPECT_TRUE (programSettlesOn (30)) << "after an undo the host shows " << programTheHostShows();
}

TEST_F (Vst3Host, ASessionRestoredStateFirstThenEveryParameterKeepsTheSound)
{
    constexpr int kRow = 57;
    sendProgramChange (1, kRow);
    ASSERT_TRUE (programSettlesOn (kRow));

    // The session: the plug-in's state and, beside it, every parameter the host knows.
    MemoryStream session;
    ASSERT_EQ (component->getState (&session), kResultOk);
    const auto saved = tableValues();
    std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> hostValues;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        controller->getParameterInfo (i, info);
        if (! fromString128 (info.title).startsWith ("MIDI CC "))
            hostValues.emplace_back (info.id, controller->getParamNormalized (info.id));
    }

    // The user moves on, then reopens the session.
    sendProgramChange (1, 120);
    ASSERT_TRUE (programSettlesOn (120));

    session.seek (0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ (component->setState (&session), kResultOk);
    session.seek (0, IBStream::kIBSeekSet, nullptr);
    controller->setComponentState (&session);

    ParamChanges restore;
    for (const auto& [id, value] : hostValues)
    {
        controller->setParamNormalized (id, value);
        restore.add (id, 0, value);
    }
    process (restore);

    ASSERT_TRUE (programSettlesOn (kRow));
    // Whatever the plug-in's message thread still had to do has run by the time two of its
    // timer ticks have passed.
    std::this_thread::sleep_for (std::chrono::milliseconds (400));
    const auto restored = tableValues();
    for (int i = 0; i < kNumTableParams; ++i)
        EXPECT_NEAR (restored[(size_t) i], saved[(size_t) i], 1.0e-6f) << paramSpecs()[(size_t) i].id;
    EXPECT_EQ (processor->getCurrentProgram(), kRow);
}

//==============================================================================
// Two minutes (in blocks, as fast as they run) of automatic writes from the host around three
// preset loads the musician asked for: the history keeps those steps and nothing else, and one
// undo takes back exactly the last of them, even while the writes go on.
class Vst3HostSoak : public Vst3Host
{
protected:
    // One host parameter's id, by its title.
    Vst::ParamID parameterTitled (const juce::String& title)
    {
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            controller->getParameterInfo (i, info);
            if (fromString128 (info.title) == title)
                return info.id;
        }
        return Vst::kNoParamId;
    }

    void play (double seconds, const std::function<void (ParamChanges&, int)>& write)
    {
        const int blocks = (int) (seconds * 48000.0 / kBlockSize);
        for (int b = 0; b < blocks; ++b)
        {
            ParamChanges changes;
            write (changes, b);
            process (changes);
        }
        // The plug-in's message thread flushes its parameter tree within half a second.
        std::this_thread::sleep_for (std::chrono::milliseconds (700));
    }

    juce::StringArray labels()
    {
        juce::StringArray result;
        for (const auto& name : processor->undoHistory().getUndoDescriptions())
            result.add (undoStepLabel (name));
        return result;
    }

    void soak (const std::function<void (ParamChanges&, int)>& write)
    {
        const int rows[] = { 10, 20, 30 };
        juce::StringArray expected;
        float edgeBeforeLast = 0.0f;
        for (int row : rows)
        {
            edgeBeforeLast = processor->parameter (idx::edge).getValue();
            sendProgramChange (1, row);
            ASSERT_TRUE (programSettlesOn (row));
            expected.insert (0, "PRESET  " + factoryPresets()[(size_t) row].name);
        }
        ASSERT_EQ (labels(), expected);
        const int actions = processor->undoHistory().getNumActionsInCurrentTransaction();
        const int units = processor->undoHistory().getNumberOfUnitsTakenUpByStoredCommands();

        play (120.0, write);
        EXPECT_EQ (labels(), expected);
        EXPECT_EQ (processor->undoHistory().getNumActionsInCurrentTransaction(), actions) << "nothing joined the last step";
        EXPECT_EQ (processor->undoHistory().getNumberOfUnitsTakenUpByStoredCommands(), units);

        // The editor's UNDO key, as the test above presses it.
        processor->undoHistory().undo();
        processor->undoHistory().beginNewTransaction (processor->getName());
        EXPECT_TRUE (programSettlesOn (20));
        EXPECT_EQ (processor->parameter (idx::edge).getValue(), edgeBeforeLast) << "the user's EDGE from before the load";

        // The writes go on; the step undone can still be redone, and nothing else was added.
        play (2.0, write);
        expected.remove (0);
        EXPECT_EQ (labels(), expected);
        EXPECT_TRUE (processor->undoHistory().canRedo());
    }
};

TEST_F (Vst3HostSoak, HostAutomationOnEdgeAddsNoStep)
{
    const auto edge = parameterTitled ("EDGE");
    ASSERT_NE (edge, Vst::kNoParamId);
    soak ([edge] (ParamChanges& changes, int block) {
        changes.add (edge, 0, 0.5 + 0.45 * std::sin ((double) block * 0.01));
        changes.add (edge, kBlockSize / 2, 0.5 + 0.45 * std::sin ((double) block * 0.01 + 0.005));
    });
}

TEST_F (Vst3HostSoak, AMappedControllerOnEdgeAddsNoStep)
{
    processor->midiLinks().links[(size_t) MidiMap::slotOf (1, 74)].store (idx::edge + 1);
    const auto cc = controllerParameter (1, 74);
    soak ([cc] (ParamChanges& changes, int block) { changes.add (cc, 0, ((block / 4) % 128) / 127.0); });
}

//==============================================================================
// A validator's state round trip, as JUCE-based hosts drive it: a thread that is not the
// message thread sets every automatable parameter (the program parameter too, which hosts
// list last) through the controller; the state is taken; everything is set again; the state
// is restored on the message thread; then every parameter is read back at once. Whatever
// was asked for before the restore, a program change above all, must never land after it.
namespace
{
struct SavedSession
{
    std::vector<float> values; // normalised, in the plug-in's parameter order
    int program = -1;
};

// What a saved state stands for: every parameter's value as the plug-in normalises it, and the
// factory row. A switch the host set to 0.54 is on, and is saved as on.
SavedSession sessionIn (const MemoryStream& stream, const std::vector<juce::RangedAudioParameter*>& parameters)
{
    SavedSession session;
    auto xml = juce::AudioProcessor::getXmlFromBinary (stream.bytes.data(), (int) stream.bytes.size());
    if (xml == nullptr)
        return session;
    session.program = xml->getIntAttribute ("factory", -1);
    for (auto* parameter : parameters)
    {
        const auto id = parameter->getParameterID();
        float value = -1.0f;
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            if (child->getStringAttribute ("id") == id)
                value = parameter->convertTo0to1 ((float) child->getDoubleAttribute ("value"));
        session.values.push_back (value);
    }
    return session;
}
} // namespace

class Vst3StateRoundTrip : public Vst3Host
{
protected:
    void SetUp() override
    {
        Vst3Host::SetUp();
        ASSERT_NE (processor, nullptr);
        parameters = processor->midiLinks().params;
        ASSERT_EQ ((int) parameters.size(), kNumHostParams);

        // The controller lists the plug-in's parameters in their own order, then the bypass and
        // the program; the emulated MIDI controllers are not automatable.
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            controller->getParameterInfo (i, info);
            if ((info.flags & Vst::ParameterInfo::kCanAutomate) == 0 || (info.flags & Vst::ParameterInfo::kIsBypass) != 0)
                continue;
            if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
                program = info;
            else
                ids.push_back (info.id);
        }
        ASSERT_EQ ((int) ids.size(), kNumHostParams);
        ASSERT_EQ (program.stepCount, (int32) factoryPresets().size() - 1);
        for (int i = 0; i < kNumHostParams; ++i)
        {
            Vst::ParameterInfo info {};
            controller->getParameterInfo (i, info);
            ASSERT_EQ (fromString128 (info.title), parameters[(size_t) i]->getName (128)) << i;
        }
    }

    // Step 1 and 3: every automatable parameter, the program last, from a host thread through
    // the controller; the same values wait for the next audio block.
    void setEverythingFromAHostThread (std::mt19937& random, ParamChanges& nextBlock)
    {
        std::uniform_real_distribution<double> unit (0.0, 1.0);
        std::vector<std::pair<Vst::ParamID, double>> values;
        for (auto id : ids)
            values.emplace_back (id, unit (random));
        values.emplace_back (program.id, unit (random));

        std::thread automation ([&] {
            for (const auto& [id, value] : values)
                controller->setParamNormalized (id, value);
        });
        automation.join();
        for (const auto& [id, value] : values)
            nextBlock.add (id, 0, value);
    }

    void playBlocks (ParamChanges& changes)
    {
        std::thread audio ([&] {
            process (changes);
            ParamChanges none;
            process (none);
        });
        audio.join();
    }

    // Step 5: what the processor and the host's controller read, against the saved session.
    std::string differences (const SavedSession& saved, bool throughController)
    {
        std::string found;
        for (int i = 0; i < kNumHostParams; ++i)
        {
            const double now = throughController ? controller->getParamNormalized (ids[(size_t) i])
                                                  : (double) parameters[(size_t) i]->getValue();
            if (saved.values[(size_t) i] < 0.0f || std::abs (now - saved.values[(size_t) i]) > 0.1)
                found += parameters[(size_t) i]->getName (64).toStdString() + " expected " + std::to_string (saved.values[(size_t) i])
                         + ", actual " + std::to_string (now) + "; ";
        }
        const int row = throughController ? juce::roundToInt (controller->getParamNormalized (program.id) * program.stepCount)
                                          : processor->getCurrentProgram();
        if (row != saved.program)
            found += "Program expected " + std::to_string (saved.program) + ", actual " + std::to_string (row) + "; ";
        return found;
    }

    void roundTrip (std::uint32_t seed, bool withAudio)
    {
        std::mt19937 random (seed);
        ParamChanges first, second;

        setEverythingFromAHostThread (random, first);
        if (withAudio)
            playBlocks (first);

        MemoryStream session;
        ASSERT_EQ (component->getState (&session), kResultOk);
        const auto saved = sessionIn (session, parameters);
        ASSERT_EQ (saved.values.size(), (size_t) kNumHostParams);

        setEverythingFromAHostThread (random, second);
        if (withAudio)
            playBlocks (second);

        session.seek (0, IBStream::kIBSeekSet, nullptr);
        ASSERT_EQ (component->setState (&session), kResultOk);
        session.seek (0, IBStream::kIBSeekSet, nullptr);
        controller->setComponentState (&session);

        const auto atOnce = differences (saved, false) + differences (saved, true);
        ASSERT_EQ (atOnce, "") << "seed " << seed << (withAudio ? " with" : " without") << " audio, read at once";

        // Nothing asked for before the restore lands once the plug-in's message thread has run.
        std::this_thread::sleep_for (std::chrono::milliseconds (kSettleMs));
        ASSERT_EQ (differences (saved, false), "") << "seed " << seed << (withAudio ? " with" : " without") << " audio, a moment later";
    }

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    static constexpr std::uint32_t kSeeds = 12; // the sanitizers' pace; the release build runs all
#else
    static constexpr std::uint32_t kSeeds = 200;
#endif
    static constexpr int kSettleMs = 15;

    std::vector<juce::RangedAudioParameter*> parameters;
    std::vector<Vst::ParamID> ids;
    Vst::ParameterInfo program {};
};

TEST_F (Vst3StateRoundTrip, EveryParameterAndTheProgramComeBackWithoutAudio)
{
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed)
        ASSERT_NO_FATAL_FAILURE (roundTrip (seed, false));
}

TEST_F (Vst3StateRoundTrip, EveryParameterAndTheProgramComeBackWithAudioBetweenTheSteps)
{
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed)
        ASSERT_NO_FATAL_FAILURE (roundTrip (1000 + seed, true));
}

//==============================================================================
// A host that restores sessions on its own thread while the plug-in's message thread runs the
// pad's DRIVE: the pad engine's timer never reads the parameter tree while it is replaced, and
// the last session restored is what the instance holds.
// Sessions whose state holds the hostile inputs of the fuzz corpora, restored as a host restores
// a session: no crash; every value the host reads finite and in range; and what the plug-in
// then holds saves, restores and saves to the same bytes.
TEST_F (Vst3Host, HostileSessionsNeverCrashAndWhatTheyLeaveRoundTrips)
{
    const auto inputs = zelk::test::hostileInputs ("state_block");
    ASSERT_GT (inputs.size(), 50u);
    for (const auto& [name, block] : inputs)
    {
        MemoryStream session (block.getData(), block.getSize());
        component->setState (&session);
        session.seek (0, IBStream::kIBSeekSet, nullptr);
        controller->setComponentState (&session);

        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            controller->getParameterInfo (i, info);
            const auto value = controller->getParamNormalized (info.id);
            ASSERT_TRUE (std::isfinite (value) && value >= 0.0 && value <= 1.0) << name << ": " << fromString128 (info.title);
        }
        for (const auto value : tableValues())
            ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << name;

        MemoryStream first, second;
        ASSERT_EQ (component->getState (&first), kResultOk) << name;
        MemoryStream again (first.bytes.data(), first.bytes.size());
        ASSERT_EQ (component->setState (&again), kResultOk) << name;
        ASSERT_EQ (component->getState (&second), kResultOk) << name;
        ASSERT_TRUE (first.bytes == second.bytes) << name << ": saved, restored and saved again, the bytes differ";
    }
}

TEST_F (Vst3Host, SessionsRestoredOverAndOverWhileDriveRuns)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int kRestores = 150; // the sanitizers' pace
#else
    constexpr int kRestores = 400;
#endif
    // Two sessions, both with DRIVE running on the pad, apart in every value.
    std::vector<MemoryStream> sessions (2);
    std::vector<std::vector<float>> values;
    std::mt19937 random (5);
    for (auto& session : sessions)
    {
        for (auto* parameter : processor->midiLinks().params)
        {
            const float v = std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (parameter->convertFrom0to1 (v)));
        }
        MemoryStream saved;
        ASSERT_EQ (component->getState (&saved), kResultOk);
        auto xml = juce::AudioProcessor::getXmlFromBinary (saved.bytes.data(), (int) saved.bytes.size());
        ASSERT_NE (xml, nullptr);
        auto* pad = xml->getChildByName ("PAD");
        ASSERT_NE (pad, nullptr);
        pad->setAttribute ("drive", 1);
        pad->setAttribute ("rate", 0);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        session.write (block.getData(), (int32) block.getSize(), nullptr);

        std::vector<float> held;
        for (auto* parameter : processor->midiLinks().params)
            held.push_back (parameter->getValue());
        values.push_back (held);
    }

    std::atomic<bool> playing { true };
    std::thread audio ([&] {
        while (playing)
        {
            ParamChanges none;
            process (none);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    for (int i = 0; i < kRestores; ++i)
    {
        auto& session = sessions[(size_t) i % 2];
        session.seek (0, IBStream::kIBSeekSet, nullptr);
        ASSERT_EQ (component->setState (&session), kResultOk);
        if (i % 50 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (20)); // a few DRIVE ticks
    }
    playing = false;
    audio.join();

    // Right after the last restore its values stand, but for the pad and what DRIVE moves.
    const auto& last = values[(size_t) (kRestores - 1) % 2];
    const int driven[] = { idx::edge, idx::bite, idx::sharp, idx::range, idx::padX, idx::padY };
    for (int i = 0; i < kNumHostParams; ++i)
    {
        if (std::find (std::begin (driven), std::end (driven), i) == std::end (driven))
        {
            EXPECT_NEAR (processor->midiLinks().params[(size_t) i]->getValue(), last[(size_t) i], 1.0e-4f) << i;
        }
    }
}

//==============================================================================
// The editor in a host's X11 window. A Linux host hands the plug-in its run loop through the
// view's frame; JUCE then runs its messages on the host's thread, here the test's.
#if ZELK_HAVE_X11
namespace
{
class HostFrame : public IPlugFrame,
                  public Linux::IRunLoop
{
public:
    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
    {
        ++resizeRequests;
        return view != nullptr && newSize != nullptr ? view->onSize (newSize) : kInvalidArgument;
    }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        handlers.emplace_back (handler, fd);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (auto& h) { return h.first == handler; }), handlers.end());
        return kResultOk;
    }
    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
    {
        timers.push_back ({ handler, (int) ms, std::chrono::steady_clock::now() });
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (auto& t) { return t.handler == handler; }), timers.end());
        return kResultOk;
    }

    // The host's main loop for a while: descriptors that are ready, then timers that are due.
    void pumpFor (int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        do
        {
            std::vector<pollfd> fds;
            for (auto& [handler, fd] : handlers)
                fds.push_back ({ fd, POLLIN, 0 });
            ::poll (fds.data(), (nfds_t) fds.size(), 2);
            const auto ready = handlers; // a handler may change the list
            for (size_t i = 0; i < fds.size() && i < ready.size(); ++i)
                if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                    ready[i].first->onFDIsSet (ready[i].second);
            const auto now = std::chrono::steady_clock::now();
            for (auto& t : std::vector<Timer> (timers))
                if (now - t.last >= std::chrono::milliseconds (t.interval))
                {
                    t.handler->onTimer();
                    for (auto& stored : timers)
                        if (stored.handler == t.handler)
                            stored.last = now;
                }
        } while (std::chrono::steady_clock::now() < end);
    }

    tresult PLUGIN_API queryInterface (const TUID interfaceId, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (interfaceId, IPlugFrame::iid) || FUnknownPrivate::iidEqual (interfaceId, FUnknown::iid))
        {
            *obj = static_cast<IPlugFrame*> (this);
            return kResultOk;
        }
        if (FUnknownPrivate::iidEqual (interfaceId, Linux::IRunLoop::iid))
        {
            *obj = static_cast<Linux::IRunLoop*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    struct Timer
    {
        Linux::ITimerHandler* handler;
        int interval;
        std::chrono::steady_clock::time_point last;
    };
    std::vector<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> handlers;
    std::vector<Timer> timers;
    int resizeRequests = 0;
};

// The controller's editor view in the host's X11 window `parent`, `frame` its frame, as a host
// opens it; `view` is null unless the controller gave one.
void openEditorView (Vst::IEditController& controller, HostFrame& frame, ::Window parent, IPlugView*& view)
{
    view = controller.createView (Vst::ViewType::kEditor);
    ASSERT_NE (view, nullptr);
    view->setFrame (&frame);
    ASSERT_EQ (view->attached (reinterpret_cast<void*> (parent), kPlatformTypeX11EmbedWindowID), kResultTrue);
}
} // namespace

TEST_F (Vst3Host, EditorOpensResizesAndClosesTwentyTimesWhileAudioRuns)
{
    zelk::test::HostWindow hostWindow (1800, 1600);
    if (! hostWindow.isOpen())
        GTEST_SKIP() << "no X display";
    const Window parent = hostWindow.window;

    // The song plays and the host automates a few parameters in every block.
    std::atomic<bool> playing { true };
    std::atomic<int> blocks { 0 };
    std::vector<Vst::ParamID> ids;
    for (int32 i = 0; i < controller->getParameterCount() && ids.size() < 64; i += 5)
    {
        Vst::ParameterInfo info {};
        controller->getParameterInfo (i, info);
        ids.push_back (info.id);
    }
    std::thread audio ([&] {
        for (int block = 0; playing; ++block)
        {
            ParamChanges changes;
            changes.add (ids[(size_t) block % ids.size()], block % kBlockSize, (block % 100) / 100.0);
            process (changes);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    HostFrame frame;
    const double sizes[] = { 0.7, 0.85, 1.0, 1.15, 1.3, 1.5, 1.75 };
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        IPlugView* view = controller->createView (Vst::ViewType::kEditor);
        ASSERT_NE (view, nullptr);
        ASSERT_EQ (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultTrue);
        view->setFrame (&frame);
        ASSERT_EQ (view->attached (reinterpret_cast<void*> (parent), kPlatformTypeX11EmbedWindowID), kResultTrue);
        frame.pumpFor (40);
        EXPECT_EQ (view->canResize(), kResultTrue);

        for (double size : sizes)
        {
            ViewRect wanted { 0, 0, (int32) std::lround (1000.0 * size), (int32) std::lround (864.0 * size) };
            EXPECT_EQ (view->checkSizeConstraint (&wanted), kResultTrue);
            EXPECT_EQ (view->onSize (&wanted), kResultTrue);
            frame.pumpFor (15);
            ViewRect shown {};
            ASSERT_EQ (view->getSize (&shown), kResultTrue);
            // A size the screen has no room for gives way to a smaller one of the same shape.
            if (hostWindow.roomFor ((int) std::lround (1000.0 * size), (int) std::lround (864.0 * size)))
            {
                EXPECT_NEAR ((double) shown.getWidth(), 1000.0 * size, 2.0) << size;
                EXPECT_NEAR ((double) shown.getHeight(), 864.0 * size, 2.0) << size;
            }
            else
            {
                EXPECT_LE ((double) shown.getWidth(), 1000.0 * size + 2.0) << size;
                EXPECT_NEAR ((double) shown.getHeight() / (double) shown.getWidth(), 0.864, 0.005) << size;
            }
        }

        EXPECT_EQ (view->removed(), kResultOk);
        view->setFrame (nullptr);
        view->release();
        frame.pumpFor (10);
    }

    playing = false;
    audio.join();
    EXPECT_GT (blocks.load(), 20);
    EXPECT_TRUE (frame.handlers.empty()) << "the plug-in left its descriptors in the host's loop";
}

// A host that sizes its window freely, off the editor's ratio (Ardour does): the editor shows
// all of its surface, scaled to fit, centred on its background, at every size it is given.
TEST_F (Vst3Host, EditorShowsItsWholeSurfaceInWindowsOfAnyShape)
{
    zelk::test::HostWindow hostWindow (1600, 1300);
    if (! hostWindow.isOpen())
        GTEST_SKIP() << "no X display";

    HostFrame frame;
    IPlugView* view = nullptr;
    ASSERT_NO_FATAL_FAILURE (openEditorView (*controller, frame, hostWindow.window, view));
    frame.pumpFor (100);

    // Wide, tall and small; on a smaller screen the same shapes, smaller.
    const int shapes[][2] = { { 1500, 966 }, { 1000, 1200 }, { 640, 480 } };
    for (const auto& shape : shapes)
    {
        const auto fitted = hostWindow.onScreen (shape[0], shape[1]);
        ViewRect size { 0, 0, fitted.width, fitted.height };
        SCOPED_TRACE (std::to_string (size.getWidth()) + " x " + std::to_string (size.getHeight()));
        EXPECT_EQ (view->onSize (&size), kResultTrue);
        frame.pumpFor (400);
        ViewRect shown {};
        ASSERT_EQ (view->getSize (&shown), kResultTrue);
        EXPECT_EQ (shown.getWidth(), size.getWidth());
        EXPECT_EQ (shown.getHeight(), size.getHeight());

        const auto picture = hostWindow.grab (hostWindow.pluginWindow());
        ASSERT_EQ (picture.width, size.getWidth());
        ASSERT_EQ (picture.height, size.getHeight());
        EXPECT_EQ (zelk::test::wholeSurfaceProblem (picture), "");
    }

    EXPECT_EQ (view->removed(), kResultOk);
    view->setFrame (nullptr);
    view->release();
    frame.pumpFor (10);
}

// A user turns a knob with the wheel in the embedded window and takes it back with Ctrl+Z, then
// forward with Ctrl+Shift+Z and Ctrl+Y: the wheel and the keys go through the X server (xdotool),
// to the plug-in's window under the pointer, run by the host's own loop.
TEST_F (Vst3Host, EditorTakesTheUndoKeysFromTheXServer)
{
    zelk::test::HostWindow hostWindow (1200, 1000);
    if (! hostWindow.isOpen())
        GTEST_SKIP() << "no X display";
    if (std::system ("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";

    Vst::ParamID edge = Vst::kNoParamId;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        controller->getParameterInfo (i, info);
        if (fromString128 (info.title) == "EDGE")
            edge = info.id;
    }
    ASSERT_NE (edge, Vst::kNoParamId);

    HostFrame frame;
    IPlugView* view = nullptr;
    ASSERT_NO_FATAL_FAILURE (openEditorView (*controller, frame, hostWindow.window, view));
    frame.pumpFor (500);

    // The host's window lies at the screen's top left, the editor at its own, at 100 %: the EDGE
    // knob's centre is its place on the design surface, (146, 370) and 46 wide.
    auto xdotool = [&frame] (const char* arguments) {
        const auto command = std::string ("xdotool ") + arguments;
        EXPECT_EQ (std::system (command.c_str()), 0) << command;
        frame.pumpFor (400);
    };
    const double before = controller->getParamNormalized (edge);
    xdotool ("mousemove --sync 169 393");
    xdotool ("click 4");
    const double turned = controller->getParamNormalized (edge);
    EXPECT_NE (turned, before) << "the wheel turned EDGE";

    xdotool ("key ctrl+z");
    EXPECT_EQ (controller->getParamNormalized (edge), before);
    xdotool ("key ctrl+shift+z");
    EXPECT_EQ (controller->getParamNormalized (edge), turned);
    xdotool ("key ctrl+z");
    EXPECT_EQ (controller->getParamNormalized (edge), before);
    xdotool ("key ctrl+y");
    EXPECT_EQ (controller->getParamNormalized (edge), turned);

    EXPECT_EQ (view->removed(), kResultOk);
    view->setFrame (nullptr);
    view->release();
    frame.pumpFor (10);
}

// A validator's parameter fuzz, as a host thread runs it while audio plays, with the window
// open and without: five random values on every automatable parameter, the program parameter
// included, each read back and turned into text and back. Without the window the host's own
// thread restores its session meanwhile, while the plug-in's message thread runs the pad's
// timer. Then the host deletes the instance at once, while whatever the fuzz asked for may
// still wait on the plug-in's message thread.
TEST_F (Vst3Host, EditorOpenOrNotWhileAHostThreadFuzzesEveryParameterThenTheInstanceGoes)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int kRounds = 2; // the sanitizers' pace: once with the window, once without
#else
    constexpr int kRounds = 8;
#endif
    // Without an X display only the rounds without the window run.
    zelk::test::HostWindow hostWindow (1200, 1000);

    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE (round);
        if (component == nullptr)
        {
            ASSERT_NO_FATAL_FAILURE (openInstance());
        }

        std::vector<Vst::ParamID> ids;
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            controller->getParameterInfo (i, info);
            if ((info.flags & Vst::ParameterInfo::kCanAutomate) != 0 && (info.flags & Vst::ParameterInfo::kIsBypass) == 0)
                ids.push_back (info.id);
        }
        ASSERT_EQ ((int) ids.size(), kNumHostParams + 1) << "ours and the program";

        // Every other round the window is open: the host's loop is then the plug-in's.
        const bool windowOpen = hostWindow.isOpen() && round % 2 == 0;
        HostFrame frame;
        IPlugView* view = nullptr;
        if (windowOpen)
        {
            ASSERT_NO_FATAL_FAILURE (openEditorView (*controller, frame, hostWindow.window, view));
            frame.pumpFor (30);
        }

        MemoryStream session;
        ASSERT_EQ (component->getState (&session), kResultOk);

        std::atomic<bool> playing { true };
        std::thread audio ([&] {
            std::mt19937 random ((std::uint32_t) round);
            std::uniform_real_distribution<double> unit (0.0, 1.0);
            while (playing)
            {
                ParamChanges changes;
                for (int k = 0; k < 8; ++k)
                    changes.add (ids[(size_t) random() % ids.size()], (int32) (random() % kBlockSize), unit (random));
                process (changes);
                std::this_thread::yield();
            }
        });

        std::atomic<bool> fuzzed { false };
        std::thread fuzz ([&] {
            std::mt19937 random ((std::uint32_t) (100 + round));
            std::uniform_real_distribution<double> unit (0.0, 1.0);
            for (auto id : ids)
                for (int i = 0; i < 5; ++i)
                {
                    const double value = unit (random);
                    controller->setParamNormalized (id, value);
                    Vst::String128 text {};
                    controller->getParamStringByValue (id, controller->getParamNormalized (id), text);
                    controller->getParamStringByValue (id, value, text);
                    Vst::ParamValue back = 0.0;
                    controller->getParamValueByString (id, text, back);
                }
            fuzzed = true;
        });
        while (! fuzzed)
        {
            if (windowOpen)
            {
                frame.pumpFor (5);
            }
            else
            {
                session.seek (0, IBStream::kIBSeekSet, nullptr);
                EXPECT_EQ (component->setState (&session), kResultOk);
            }
        }
        fuzz.join();
        playing = false;
        audio.join();

        if (view != nullptr)
        {
            EXPECT_EQ (view->removed(), kResultOk);
            view->setFrame (nullptr);
            view->release();
        }

        // The values a host still held reach the controller on its own thread just before it
        // deletes the instance: the program among them.
        controller->setParamNormalized (ids.back(), (round % 7 + 1) / 8.0);
        closeInstance();
    }
}
#endif

