// The MIDI stage of the audio callback: the listening filter, learning, mapped parameters,
// actions and program changes, malformed messages and real-time safety.
#include "MidiTestSupport.h"

#include "processor/MidiInput.h"
#include "support/AllocationCounter.h"

using namespace zelk::tornavel;
using namespace zelk::test;

namespace
{
// Actions share one range of target numbers with the parameters, starting at firstMidiAction, so a
// link needs a single number for either kind.
constexpr int kRandom = firstMidiAction + (int) MidiAction::random;
constexpr int kFreno = firstMidiAction + (int) MidiAction::freno;
} // namespace

TEST (MidiFilter, PassesByChannelAndProgramChangeSetting)
{
    struct Case
    {
        int status;
        int listening; // 0 = OMNI
        bool picks;
        bool passes;
    };

    // The low half of a voice status byte is the channel less one: 0xB2 is channel 3 and 0xB4
    // channel 5. From 0xF0 up there is no channel in it, so those pass whatever the listening
    // channel is.
    const Case cases[] = {
        // listening channel 3, program changes pick presets
        { 0x91, 3, true, false }, // note on channel 2
        { 0xB4, 3, true, false }, // controller on channel 5
        { 0xB2, 3, true, true },  // controller on channel 3
        { 0xC2, 3, true, true },  // program change on channel 3
        { 0xC3, 3, true, false }, // program change on channel 4
        { 0xF8, 3, true, true },  // clock
        { 0xF0, 3, true, true },  // sysex
        { 0xFF, 3, true, true },  // reset / meta
        // OMNI, program changes not picking presets: only program changes are dropped
        { 0x90, 0, false, true },
        { 0xBF, 0, false, true },
        { 0xE5, 0, false, true },
        { 0xC0, 0, false, false },
        { 0xCF, 0, false, false },
        { 0xF8, 0, false, true },
        // listening channel 16 without program changes
        { 0xCF, 16, false, false },
        { 0xBF, 16, false, true },
        { 0xB0, 16, false, false },
        // a data byte where a status byte should be passes as a non-voice event
        { 0x40, 3, true, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (passesMidiFilter ((juce::uint8) c.status, c.listening, c.picks), c.passes)
            << std::hex << c.status << " listening " << std::dec << c.listening << " picks " << c.picks;
}

class MidiInputTest : public MidiProcessorTest
{
};

TEST_F (MidiInputTest, ListeningChannelFiltersControllersAndProgramChanges)
{
    link (5, 1, idx::padX);
    link (3, 1, idx::padY);
    processor->midiSettings().setChannel (3);
    const float padXBefore = valueOf (idx::padX);

    // All three arrive in one block, so the filter has to decide message by message.
    play ({ controller (5, 1, 127), controller (3, 1, 127), programChange (5, 9) });
    EXPECT_EQ (valueOf (idx::padX), padXBefore) << "channel 5 is not heard";
    EXPECT_EQ (valueOf (idx::padY), 1.0f);
    EXPECT_EQ (map().pendingProgram.peek().value, -1);
    // Toggles and actions compare a message with the last value of its slot. If an unheard message
    // were stored, it could set up or use up a crossing for a later one.
    EXPECT_EQ (map().lastValues[(size_t) MidiMap::slotOf (5, 1)], 0) << "a dropped message leaves no trace";

    play ({ programChange (3, 9) });
    // take empties the slot where peek leaves it, so the -1 further down means that program 11 was
    // dropped. With peek here, 9 would still be waiting.
    EXPECT_EQ (map().pendingProgram.take().value, 9);

    processor->midiSettings().setProgramChangePicksPresets (false);
    play ({ programChange (3, 11) });
    EXPECT_EQ (map().pendingProgram.peek().value, -1);

    processor->midiSettings().setChannel (0); // OMNI hears everything but program changes
    play ({ controller (5, 1, 64), programChange (1, 2) });
    EXPECT_FLOAT_EQ (valueOf (idx::padX), 64.0f / 127.0f);
    EXPECT_EQ (map().pendingProgram.peek().value, -1);
}

TEST_F (MidiInputTest, ALearnDoesNotMoveTheParameterAndTheNextMessageDoes)
{
    const float edgeBefore = valueOf (idx::edge);
    link (2, 20, idx::edge); // an older link to EDGE disappears with the learn
    link (2, 21, idx::rate);
    map().startLearn (idx::edge);

    play ({ controller (1, 74, 127) });

    // The message that completes the learn is used up by it: EDGE stays put although the value was
    // 127.
    EXPECT_EQ (valueOf (idx::edge), edgeBefore);
    EXPECT_FALSE (map().isLearning());
    // The key is the slot plus one, which leaves 0 free.
    EXPECT_EQ (map().learnedKey.load(), MidiMap::slotOf (1, 74) + 1);
    const std::vector<MidiMap::Link> expected { { 1, 74, idx::edge }, { 2, 21, idx::rate } };
    EXPECT_EQ (map().listLinks(), expected);

    play ({ controller (1, 74, 50) });
    EXPECT_FLOAT_EQ (valueOf (idx::edge), 50.0f / 127.0f);

    play ({ controller (2, 20, 127) });
    EXPECT_FLOAT_EQ (valueOf (idx::edge), 50.0f / 127.0f) << "the old link is gone";
}

TEST_F (MidiInputTest, LearnCompletesOnceWhateverTheValueAndTheRestOfTheBlockPlays)
{
    map().startLearn (idx::padX);
    // Value 0 completes the learn just as any other would. The second message then moves padX
    // through the new link, and the third finds neither a learn nor a link on controller 4.
    play ({ controller (7, 3, 0), controller (7, 3, 90), controller (7, 4, 10) });

    EXPECT_EQ (map().learnedKey.load(), MidiMap::slotOf (7, 3) + 1);
    EXPECT_FLOAT_EQ (valueOf (idx::padX), 90.0f / 127.0f) << "the message after the learn moves it";
    const std::vector<MidiMap::Link> expected { { 7, 3, idx::padX } };
    EXPECT_EQ (map().listLinks(), expected);
}

TEST_F (MidiInputTest, FrenoTogglesOnUpwardCrossingsOnly)
{
    link (1, 20, idx::freno);

    // From a last value of 0: 10 stays low, 70 crosses and switches on, 100 is still up, 20 only
    // comes down, and 90 crosses again and switches off.
    const int values[] = { 10, 70, 100, 20, 90 };
    const float expected[] = { 0.0f, 1.0f, 1.0f, 1.0f, 0.0f };

    for (size_t i = 0; i < std::size (values); ++i)
    {
        play ({ controller (1, 20, values[i]) });
        EXPECT_EQ (processor->rawValue (idx::freno), expected[i]) << "after " << values[i];
    }
}

TEST_F (MidiInputTest, TwoChoiceEngineTogglesAndFiveChoicesFollow)
{
    link (1, 1, idx::engine);
    link (1, 2, idx::direction);

    play ({ controller (1, 1, 100) });
    EXPECT_EQ (valueOf (idx::engine), 1.0f) << "GLASS";
    // 30 brings the controller down so that 64 can cross; 64 itself already counts as up. Both
    // messages are in one block and must be handled in order.
    play ({ controller (1, 1, 30), controller (1, 1, 64) });
    EXPECT_EQ (valueOf (idx::engine), 0.0f) << "KNIFE again";

    // With more than two choices the value picks the position directly, so 127 is the last choice
    // and 0 the first, with no crossing needed.
    play ({ controller (1, 2, 127) });
    EXPECT_EQ (valueOf (idx::direction), 1.0f) << "DRUNK";
    play ({ controller (1, 2, 0) });
    EXPECT_EQ (valueOf (idx::direction), 0.0f) << "FORWARD";
}

TEST_F (MidiInputTest, PadParametersFollowTheirControllers)
{
    link (1, 1, idx::padX);
    link (1, 2, idx::padW);
    // These take value / 127 at once, so 32 gives about 0.252.
    play ({ controller (1, 1, 127), controller (1, 2, 32) });
    EXPECT_EQ (valueOf (idx::padX), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (idx::padW), 32.0f / 127.0f);
}

TEST_F (MidiInputTest, ActionsFireOnUpwardCrossingsAndTheFirstMessageCanCross)
{
    link (1, 20, kRandom);
    link (1, 21, kFreno);

    // A slot nobody has used holds 0, so the very first message can be a crossing.
    play ({ controller (1, 20, 127) });
    EXPECT_EQ (map().pendingAction.take().value, (int) MidiAction::random);

    play ({ controller (1, 20, 100) });
    EXPECT_EQ (map().pendingAction.peek().value, -1) << "still up: no new crossing";

    // 0 re-arms the first controller and 64 fires RANDOM, but FRENO fires later in the same block.
    // There is a single slot for a waiting action, so the later one replaces the earlier.
    play ({ controller (1, 20, 0), controller (1, 20, 64), controller (1, 21, 127) });
    EXPECT_EQ (map().pendingAction.take().value, (int) MidiAction::freno) << "the later action wins";
}

TEST_F (MidiInputTest, OfThreeProgramChangesTheLastWins)
{
    // The three channels are all heard, since no listening channel is set here. The program slot
    // holds one number, as the action slot does.
    play ({ programChange (1, 5), programChange (2, 17), programChange (16, 3) });
    EXPECT_EQ (map().pendingProgram.peek().value, 3);
}

TEST_F (MidiInputTest, MalformedMessagesAreHarmless)
{
    link (16, 127, idx::padX);
    link (1, 74, idx::edge);
    const float edgeBefore = valueOf (idx::edge);

    // Data bytes with the high bit set: masked to 7 bits before any slot is indexed.
    play ({ { 0xBF, 0xFF, 0xFF } });
    // 0xFF masked to 7 bits is 127, so this was channel 16, controller 127, value 127: the slot
    // linked above, at full travel.
    EXPECT_EQ (valueOf (idx::padX), 1.0f);
    play ({ { 0xCF, 0xFF } });
    EXPECT_EQ (map().pendingProgram.take().value, 127);

    // Short messages are ignored, also while a learn waits.
    map().startLearn (idx::padY);
    // The first one names the linked controller 74 but has no value byte. Reading past its end
    // could move EDGE or complete the learn, and the checks below cover both.
    play ({ { 0xB0, 74 }, { 0xB0 }, { 0xC0 }, { 0x80 } });
    EXPECT_TRUE (map().isLearning());
    EXPECT_EQ (valueOf (idx::edge), edgeBefore);
    EXPECT_EQ (map().lastValues[(size_t) MidiMap::slotOf (1, 74)], 0);
    EXPECT_EQ (map().pendingProgram.peek().value, -1);

    // Dead links (a target that names nothing) are ignored.
    map().cancelLearn();
    // The learn had to be cancelled first, or it would take the next controller message before the
    // dead links were tried.
    link (1, 1, kNumHostParams + 5);
    link (1, 2, firstMidiAction + 9);
    play ({ controller (1, 1, 127), controller (1, 2, 127) });
    EXPECT_EQ (map().pendingAction.peek().value, -1);
}

TEST_F (MidiInputTest, FilterKeepsItsOwnStorageAndTheHostsBuffer)
{
    processor->midiSettings().setChannel (2);

    auto midi = bufferOf ({ controller (1, 1, 1), controller (2, 1, 1), noteOn (3, 60), controller (2, 2, 2) });
    const auto* hostStorage = midi.data.begin();
    // The start of each storage is remembered to show that events are copied and the buffers never
    // swapped. A swap would hand the plug-in's reserved storage to the host.
    const auto* ourStorage = processor->midiFilterStorage().data.begin();

    processor->processBlock (audio, midi);

    EXPECT_EQ (processor->midiFilterStorage().data.begin(), ourStorage);
    EXPECT_EQ (midi.data.begin(), hostStorage);
    EXPECT_TRUE (midi.isEmpty()) << "the callback writes no MIDI";
    EXPECT_EQ (map().lastValues[(size_t) MidiMap::slotOf (2, 2)], 2);
    EXPECT_EQ (map().lastValues[(size_t) MidiMap::slotOf (1, 1)], 0);
}

TEST_F (MidiInputTest, NoAllocationOnTheAudioThreadWhileMidiFlows)
{
    // Without a working counter the test would see 0 allocations and pass for nothing.
    if (! allocationCountingAvailable())
        GTEST_SKIP() << "sanitizer runtimes own the allocator";

    link (1, 1, idx::edge);
    link (1, 2, idx::freno);
    link (1, 3, idx::padX);
    link (1, 4, kRandom);
    processor->midiSettings().setChannel (1); // the filter copies every block

    // A flood far beyond the reserved storage, plus a learn completing inside it.
    juce::MidiBuffer midi;
    for (int i = 0; i < 2000; ++i)
    {
        // Every sixth message is on channel 2, so the filter has something to drop. The factor 7
        // makes values jump across the middle, so FRENO and RANDOM fire again and again beside the
        // plain parameters.
        const auto message = i % 3 == 0 ? controller (1 + i % 2, 1 + i % 4, i % 128) : controller (1, 1 + i % 4, (i * 7) % 128);
        midi.addEvent (message.data(), 3, i % kBlockSize);
    }
    // Started before counting, so that completing the learn falls inside the first counted block.
    map().startLearn (idx::rate);

    for (int block = 0; block < 3; ++block)
    {
        auto copy = midi; // made before counting: the host owns its buffer
        std::size_t allocations = 0;
        {
            ScopedAllocationCount count;
            processor->processBlock (audio, copy);
            // Read before the scope ends and before EXPECT_EQ runs, which keeps gtest's own
            // allocations out of the count.
            allocations = count.count();
        }
        EXPECT_EQ (allocations, 0u) << "block " << block;
    }
    // Shows that the flood really completed the learn; otherwise that path would not have been
    // measured.
    EXPECT_FALSE (map().isLearning());
}
