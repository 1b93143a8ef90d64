/*
 * Checks what a processor instance offers apart from its sound: its parameters and buses, the
 * values and engines after prepareToPlay, the MIDI map, the folders and the status queue. Most
 * tests build a processor, drive it through one or two host calls and read the result from its
 * parts. The map file and the "Ombrix" folder lie on disk and are shared by the tests. The map is
 * read when a processor is constructed, so a test has to write the file before that and delete it
 * afterwards.
 */
#include "processor/ZelkTornavelProcessor.h"

#include <gtest/gtest.h>

using namespace zelk::tornavel;

namespace
{
juce::File mapFile()
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
        .getChildFile ("Ombrix/ZELK TORNAVEL/MIDI Map.xml");
}

using Layout = juce::AudioProcessor::BusesLayout;

// Describes one input and one output bus.
Layout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    Layout l;
    l.inputBuses.add (in);
    l.outputBuses.add (out);
    return l;
}
} // namespace

TEST (ProcessorCore, FreshInstance)
{
    ZelkTornavelProcessor p;
    EXPECT_EQ (p.getName(), "ZELK TORNAVEL");
    EXPECT_EQ (p.presetIdentity().presetName(), "INIT");
    EXPECT_EQ (p.presetIdentity().factoryRow(), 0);
    EXPECT_EQ (p.getTailLengthSeconds(), 2.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    // The host sees more parameters than the table holds: the four pad axes are included, so the
    // loop below stops at kNumTableParams.
    EXPECT_EQ (p.getParameters().size(), kNumHostParams);
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_TRUE (p.isTimerRunning());
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);

    for (int i = 0; i < kNumTableParams; ++i)
    {
        // Table index and parameter ID must agree in each position, because the code addresses
        // parameters by idx and takes their ranges from paramSpecs.
        ASSERT_NE (&p.parameter (i), nullptr);
        EXPECT_EQ (p.parameter (i).getParameterID(), paramSpecs()[(size_t) i].id);
    }
    ASSERT_NE (&p.pad(), nullptr);
    ASSERT_NE (&p.midiLinks(), nullptr);
    EXPECT_EQ (p.midiLinks().params.size(), (size_t) kNumHostParams);
    EXPECT_EQ (p.midiLinks().params[idx::padX]->getParameterID(), "padX");
    EXPECT_EQ (p.midiLinks().params[idx::padW]->getParameterID(), "padW");
}

TEST (ProcessorCore, AcceptsOnlyMonoToMonoAndStereoToStereo)
{
    ZelkTornavelProcessor p;
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };
    // Equal channel counts are not enough: three and four channels are refused even when both
    // sides match, and so is a disabled input.
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (layoutOf (c.in, c.out)), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
}

TEST (ProcessorCore, HeardValuesFollowDefaultsThenRawValues)
{
    ZelkTornavelProcessor p;
    float defaults[kNumTableParams];
    defaultValues (defaults);
    for (int i = 0; i < kNumTableParams; ++i)
        EXPECT_EQ (p.heard().value (i), defaults[i]) << i;

    p.parameter (idx::edge).setValueNotifyingHost (p.parameter (idx::edge).convertTo0to1 (440.0f));
    p.parameter (idx::rate).setValueNotifyingHost (p.parameter (idx::rate).convertTo0to1 (7.0f));
    // No audio block is played here, so prepareToPlay itself must take over the changed
    // parameters. Until then the heard values are the defaults.
    p.prepareToPlay (48000.0, 512);
    // 440 passes through the normalised form and gets a small margin, while the 7 of RATE comes
    // back exactly.
    EXPECT_NEAR (p.heard().value (idx::edge), 440.0f, 0.01f);
    EXPECT_EQ (p.heard().value (idx::rate), 7.0f);
    EXPECT_EQ (p.engines().valuesOfA()[idx::rate], 7.0f);

    // Also after a state was loaded in between.
    ZelkTornavelProcessor other;
    other.parameter (idx::edge).setValueNotifyingHost (other.parameter (idx::edge).convertTo0to1 (3000.0f));
    juce::MemoryBlock state;
    other.getStateInformation (state);
    p.setStateInformation (state.getData(), (int) state.getSize());
    // Loading a state is followed by a second prepare, which must read the loaded 3000 and not
    // hold on to the 440 from the first one.
    p.prepareToPlay (48000.0, 512);
    EXPECT_NEAR (p.heard().value (idx::edge), 3000.0f, 0.5f);
}

TEST (ProcessorCore, PrepareSizesTheDryCopyAndFallsBackTo48k)
{
    ZelkTornavelProcessor p;
    // A host may prepare with unusable numbers. A rate of zero falls back to 48000 and a block
    // size of zero to one sample, and negative values are handled the same way below.
    p.prepareToPlay (0.0, 0);
    EXPECT_EQ (p.engines().engineA().getSampleRate(), 48000.0);
    EXPECT_EQ (p.engines().engineB().getSampleRate(), 48000.0);
    EXPECT_EQ (p.engines().preparedChannels(), 2);
    EXPECT_EQ (p.engines().preparedSamples(), 1);

    p.prepareToPlay (-44100.0, -5);
    EXPECT_EQ (p.engines().engineA().getSampleRate(), 48000.0);
    EXPECT_EQ (p.engines().preparedSamples(), 1);

    p.prepareToPlay (96000.0, 2048);
    EXPECT_EQ (p.engines().engineA().getSampleRate(), 96000.0);
    EXPECT_EQ (p.engines().preparedChannels(), 2);
    EXPECT_EQ (p.engines().preparedSamples(), 2048);
    // Both engines are prepared, but B stays idle with a crossfade weight of zero until something
    // needs it.
    EXPECT_FALSE (p.engines().engineBActive());
    EXPECT_EQ (p.engines().crossfadeWeight(), 0.0f);
    EXPECT_EQ (p.getLatencySamples(), 0);
}

TEST (ProcessorCore, EachInstanceSeedsItsOwnRollGenerator)
{
    ZelkTornavelProcessor a;
    // Sets the two constructions at least two milliseconds apart, so that a seed which depends on
    // the time differs as well.
    juce::Thread::sleep (2);
    ZelkTornavelProcessor b;
    bool differ = false;
    // Two generators may give the same number once by chance, so the test fails only if eight
    // draws in a row agree.
    for (int i = 0; i < 8 && ! differ; ++i)
        differ = a.randomSeries().generator().nextInt() != b.randomSeries().generator().nextInt();
    EXPECT_TRUE (differ);
}

TEST (ProcessorCore, RestoresMapLinksWithoutRewritingTheFile)
{
    const auto file = mapFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    const juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<MIDI_MAP><LINK channel=\"16\" cc=\"74\" param=\"edge\"/>"
                              "<LINK channel=\"1\" cc=\"1\" action=\"3\"/></MIDI_MAP>\n";
    ASSERT_TRUE (file.replaceWithText (text));
    // Read back from disk because replaceWithText may change the line endings, and the later
    // comparison has to be with the file as it really is.
    const auto written = file.loadFileAsString();
    // Months count from zero, so this is 1 January 2001. With such an old time, a rewrite shows
    // even when the content stays the same.
    const auto stamp = juce::Time (2001, 0, 1, 0, 0);
    file.setLastModificationTime (stamp);

    {
        ZelkTornavelProcessor p;
        // Links are indexed by (channel - 1) * 128 + CC, so channel 16 with CC 74 is slot 1994. A
        // slot holds the target plus one, which leaves 0 to mean a free slot.
        EXPECT_EQ (p.midiLinks().links[15 * 128 + 74].load(), idx::edge + 1);
        EXPECT_EQ (p.midiLinks().links[1].load(), 100003 + 1);
    }
    // Compared after the processor is gone, so neither loading the map nor destroying the instance
    // may write the file.
    EXPECT_EQ (file.loadFileAsString(), written);
    EXPECT_EQ (file.getLastModificationTime(), stamp);
    file.deleteFile();

    // A broken file leaves every link free and is not replaced.
    ASSERT_TRUE (file.replaceWithText ("<MIDI_MAP><LINK"));
    ZelkTornavelProcessor broken;
    for (const auto& link : broken.midiLinks().links)
        EXPECT_EQ (link.load(), 0);
    EXPECT_EQ (file.loadFileAsString(), "<MIDI_MAP><LINK");
    file.deleteFile();
}

TEST (ProcessorCore, CreatesNoFoldersAndKnowsThePresetsFolder)
{
    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    // Removes what earlier tests left behind. A folder found after construction could otherwise
    // not be blamed on the processor.
    music.getChildFile ("Ombrix").deleteRecursively();
    ZelkTornavelProcessor p;
    EXPECT_FALSE (music.getChildFile ("Ombrix").exists());
    EXPECT_EQ (presetsFolder(), music.getChildFile ("Ombrix").getChildFile ("ZELK TORNAVEL").getChildFile ("Presets"));
    EXPECT_EQ (p.pad().templatesFile(), presetsFolder().getParentDirectory().getChildFile ("Pad Templates.xml"));
}

TEST (ProcessorCore, MorphKinds)
{
    ZelkTornavelProcessor p;
    ASSERT_EQ (p.vaiven().morphKinds().size(), (size_t) kNumTableParams);
    EXPECT_EQ (p.vaiven().morphKinds()[idx::freno], 0);
    EXPECT_EQ (p.vaiven().morphKinds()[idx::mixerFirst], 0);
    EXPECT_EQ (p.vaiven().morphKinds()[idx::vaivenFirst], 0);
    EXPECT_EQ (p.vaiven().morphKinds()[idx::lfoLast], 0);
    EXPECT_EQ (p.vaiven().morphKinds()[idx::engine], 2);
    EXPECT_EQ (p.vaiven().morphKinds()[idx::edge], 1);
    EXPECT_EQ (p.vaiven().morphKinds()[idx::rate], 2);
}

TEST (ProcessorCore, AWindowOpensOnNoOldStatusAndItsClosingLeavesReportsSafe)
{
    ZelkTornavelProcessor p;
    p.reportStatus ("MIDI  |  BEFORE");
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
        ASSERT_NE (editor, nullptr);
        EXPECT_TRUE (p.takeStatuses().isEmpty()) << "what was said before the window opened is not shown";
        // Reported while the editor is open but not collected, so it must still be waiting once
        // the editor has been destroyed.
        p.reportStatus ("MIDI  |  TEST");
    }
    p.reportStatus ("MIDI  |  AFTER");
    EXPECT_EQ (p.takeStatuses(), juce::StringArray ({ "MIDI  |  TEST", "MIDI  |  AFTER" }));
}
