// Preset rules and undoable actions: what a factory load keeps from the live state, one named
// undo step per load with the preset identity, FRENO as its own step, the write threshold, the
// shores and their hand-over lanes, and loads that a host starts on another thread.
#include "factory/FactoryPresets.h"
#include "processor/UndoActions.h"
#include "processor/UndoHistory.h"
#include "processor/UndoNames.h"
#include "processor/ZelkTornavelProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace zelk::tornavel;

namespace
{
constexpr int kTempo = idx::tempo, kMixLock = idx::mixLock;
// Every VAIVEN row but TEMPO and MIX LOCK.
constexpr int kVaivenGroup[] { idx::vaivenOn, idx::ferry, idx::route, idx::tideOn, idx::tideRate,
                               idx::tideShape, idx::crossing, idx::vaivenPad, idx::vaivenPadX, idx::vaivenPadY };

float live (ZelkTornavelProcessor& p, int i) { return p.rawValue (i); }

void setLive (ZelkTornavelProcessor& p, int i, float plain)
{
    // setValueNotifyingHost takes the normalised 0 to 1 form, so the plain value has to be
    // converted with the range of that same parameter first.
    p.parameter (i).setValueNotifyingHost (p.parameter (i).convertTo0to1 (plain));
}

// Settles what a test set by hand into the tree and forgets it, so the history starts empty.
void settle (ZelkTornavelProcessor& p)
{
    // The order matters. copyState flushes parameter changes that still wait for the tree's timer,
    // and those can land in the undo history. Clearing first would let them turn up later as a
    // step no test expects. The new transaction then keeps the next action apart from the setup.
    p.parameterTree().copyState();
    p.undoHistory().clearUndoHistory();
    p.undoHistory().beginNewTransaction();
}

// Plain values survive the host's normalised form to within a hair of their range.
float tolerance (int i)
{
    const auto& s = paramSpecs()[(size_t) i];
    // The margin grows with the range, because the rounding of a normalised value is scaled up by
    // it. A range of 0 to 1 allows about 0.000011. The added constant keeps the margin above zero
    // for very narrow ranges.
    return (s.max - s.min) * 1.0e-5f + 1.0e-6f;
}

std::array<float, kNumTableParams> liveValues (ZelkTornavelProcessor& p)
{
    std::array<float, kNumTableParams> v {};
    for (int i = 0; i < kNumTableParams; ++i)
        v[(size_t) i] = live (p, i);
    return v;
}

void expectValues (ZelkTornavelProcessor& p, const std::array<float, kNumTableParams>& expected, const char* what)
{
    for (int i = 0; i < kNumTableParams; ++i)
        EXPECT_NEAR (live (p, i), expected[(size_t) i], tolerance (i)) << what << ": " << paramSpecs()[(size_t) i].id;
}

std::array<float, kNumTableParams> rowValues (int row)
{
    std::array<float, kNumTableParams> v {};
    // The copy is bounded by the length of the row, not by the target, so a row may hold at most
    // kNumTableParams values.
    std::copy (std::begin (factoryPresets()[(size_t) row].values), std::end (factoryPresets()[(size_t) row].values), v.begin());
    return v;
}

// A live state far from every factory row in the parameters a load keeps.
void setUnusualLiveState (ZelkTornavelProcessor& p, bool mixLock)
{
    setLive (p, idx::freno, 1.0f);
    setLive (p, kTempo, 137.0f);
    setLive (p, kMixLock, mixLock ? 1.0f : 0.0f);
    const float mixer[] { 0.4f, 0.0f, 0.3f, 0.6f, 333.0f, 0.9f, 400.0f, 3000.0f, 1.7f, 0.0f, -9.0f };
    // The loop below writes to consecutive indices from mixerFirst, so the list must match the
    // MIXER block in length and order. A parameter added to the block stops the build here instead
    // of being left at its default.
    static_assert (std::size (mixer) == idx::mixerLast - idx::mixerFirst + 1, "one value per MIXER row");
    for (int i = 0; i < (int) std::size (mixer); ++i)
        setLive (p, idx::mixerFirst + i, mixer[i]);
    const float vaiven[] { 1.0f, 0.37f, 4.0f, 1.0f, 7.0f, 2.0f, 6.0f, 1.0f, 0.21f, 0.83f };
    static_assert (std::size (vaiven) == std::size (kVaivenGroup), "one value per VAIVEN row");
    // Values pair with kVaivenGroup by position, not by table index: the third value, 4, goes to
    // ROUTE and the fifth, 7, to TIDE RATE. Reordering either list alone would set the wrong
    // parameters.
    for (size_t k = 0; k < std::size (vaiven); ++k)
        setLive (p, kVaivenGroup[k], vaiven[k]);
    // EDGE is not among the parameters a load keeps, so this value must give way to the one in the
    // loaded row.
    setLive (p, idx::edge, 345.0f);
    // Has to come last, so that none of the values set above counts as an undo step in the tests.
    settle (p);
}

// Notes the index of the parameter at each gesture start. An applied value that is really written
// opens a gesture, so the length of the list tells how many parameters were written. The other
// callbacks are empty because the base class declares them pure virtual.
struct GestureCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begun.push_back (index); }
    std::vector<int> begun;
};

// Builds a shore of default values in which EDGE alone is chosen. Values are plain, here in hertz,
// and not normalised, which is the form the processor stores.
ZelkTornavelProcessor::Shore shoreOf (const char* name, float edgeHz)
{
    ZelkTornavelProcessor::Shore s;
    s.name = name;
    defaultValues (s.values.data());
    s.values[(size_t) idx::edge] = edgeHz;
    return s;
}
} // namespace

TEST (PresetRules, AKnifeLoadKeepsFrenoTempoMixLockAndVaiven)
{
    for (bool mixLock : { false, true })
    {
        SCOPED_TRACE (mixLock ? "mix lock on" : "mix lock off");
        ZelkTornavelProcessor p;
        setUnusualLiveState (p, mixLock);
        // Read back from the processor instead of reusing the literals, since a value may shift
        // slightly on its way through the normalised form.
        const auto before = liveValues (p);

        const int row = 5; // "Through The Wall"
        p.loadFactoryPreset (row);

        // The expectation starts as the complete factory row and the kept parameters are laid over
        // it. Whatever is not overlaid must therefore come from the row, which also catches a load
        // that keeps too much.
        auto expected = rowValues (row);
        for (int i : { (int) idx::freno, kTempo, kMixLock })
            expected[(size_t) i] = before[(size_t) i];
        for (int i : kVaivenGroup)
            expected[(size_t) i] = before[(size_t) i];
        // The MIXER block is kept when MIX LOCK is on. With the lock off it stays as the row has
        // it, so both passes are needed to see the rule.
        if (mixLock)
            for (int i = idx::mixerFirst; i <= idx::mixerLast; ++i)
                expected[(size_t) i] = before[(size_t) i];
        expectValues (p, expected, "after the load");

        EXPECT_EQ (p.presetIdentity().presetName(), "Through The Wall");
        EXPECT_EQ (p.presetIdentity().factoryRow(), row);
    }
}

TEST (PresetRules, InitKeepsOnlyTempoMixLockAndTheLockedMixer)
{
    for (bool mixLock : { false, true })
    {
        SCOPED_TRACE (mixLock ? "mix lock on" : "mix lock off");
        ZelkTornavelProcessor p;
        setUnusualLiveState (p, mixLock);
        const auto before = liveValues (p);

        // Row 0 is the exception among factory rows: FRENO and the VAIVEN group are not kept. The
        // setup turned both on, so the zeros checked below can only come from the load.
        p.loadFactoryPreset (0);

        auto expected = rowValues (0);
        expected[(size_t) kTempo] = before[(size_t) kTempo];
        expected[(size_t) kMixLock] = before[(size_t) kMixLock];
        if (mixLock)
            for (int i = idx::mixerFirst; i <= idx::mixerLast; ++i)
                expected[(size_t) i] = before[(size_t) i];
        expectValues (p, expected, "after INIT");
        EXPECT_EQ (live (p, idx::freno), 0.0f);
        EXPECT_EQ (live (p, idx::vaivenOn), 0.0f);
    }

    // "GLASS INIT" is not "INIT": The Black Glass keeps what every other row keeps.
    ZelkTornavelProcessor p;
    setUnusualLiveState (p, false);
    p.loadFactoryPreset (111);
    EXPECT_EQ (live (p, idx::freno), 1.0f);
    EXPECT_EQ (live (p, idx::vaivenOn), 1.0f);
    EXPECT_EQ (live (p, idx::engine), 1.0f);
}

TEST (PresetRules, EachLoadIsOneNamedStepAndUndoRestoresEverything)
{
    ZelkTornavelProcessor p;
    setUnusualLiveState (p, false);
    // Gives the load an identity to replace that differs from the fresh one in every field.
    // setHeld adds no undo step itself, as the single step counted after the load shows.
    p.setHeld ({ "My Sound", 7, "Warm", "Walk" });
    const auto before = liveValues (p);

    p.loadFactoryPreset (40);
    EXPECT_EQ (undoStepLabel (p.undoHistory().getUndoDescription()), "PRESET  Phone In The Next Room");
    EXPECT_EQ (p.undoHistory().getUndoDescriptions().size(), 1);
    const auto after = liveValues (p);
    // A factory row has no sound or sequence name of its own, so the load empties both. Undo must
    // bring back "Warm" and "Walk" along with the parameter values.
    const ZelkTornavelProcessor::Held loaded { "Phone In The Next Room", 40, {}, {} };
    EXPECT_EQ (p.currentHeld(), loaded);

    // One undo has to revert values and identity together. If they sat in separate steps, the
    // window could name a preset that is not the one being heard.
    ASSERT_TRUE (p.undoHistory().undo());
    expectValues (p, before, "after undo");
    const ZelkTornavelProcessor::Held mine { "My Sound", 7, "Warm", "Walk" };
    EXPECT_EQ (p.currentHeld(), mine);

    ASSERT_TRUE (p.undoHistory().redo());
    expectValues (p, after, "after redo");
    EXPECT_EQ (p.currentHeld(), loaded);
}

TEST (PresetRules, LoadingTheSamePresetTwiceAddsOnlyTheIdentityStep)
{
    ZelkTornavelProcessor p;
    settle (p);
    p.loadFactoryPreset (18);
    p.loadFactoryPreset (18); // the second load has nothing to write

    const auto names = p.undoHistory().getUndoDescriptions();
    ASSERT_EQ (names.size(), 2);
    EXPECT_EQ (undoStepLabel (names[0]), "PRESET  Loop That Thinks");
    EXPECT_EQ (undoStepLabel (names[1]), "PRESET  Loop That Thinks");
    // The second load still opens its own named step, but no parameter differs, so the step holds
    // one action, the identity change. Without that action the transaction would be empty and the
    // list would show one step.
    EXPECT_EQ (p.undoHistory().getNumActionsInCurrentTransaction(), 1);
}

TEST (PresetRules, RowsOutsideTheListDoNothing)
{
    ZelkTornavelProcessor p;
    setUnusualLiveState (p, false);
    const auto before = liveValues (p);
    // Covers both sides of the list: just below the first row, the first index past the last row,
    // a far larger number and the lowest int.
    for (int row : { -1, (int) factoryPresets().size(), 100000, std::numeric_limits<int>::min() })
    {
        p.loadFactoryPreset (row);
        EXPECT_EQ (p.undoHistory().getUndoDescriptions().size(), 0) << row;
        EXPECT_EQ (p.currentHeld(), ZelkTornavelProcessor::Held {}) << row;
    }
    expectValues (p, before, "after rows outside the list");
    // An empty name shows that the row is checked before a transaction is begun. Otherwise a
    // refused load would leave its name on the next step.
    EXPECT_EQ (p.undoHistory().getCurrentTransactionName(), juce::String());
}

TEST (PresetRules, ALoadEndsTheRandomSeries)
{
    ZelkTornavelProcessor p;
    p.randomSeries().startAt (true, true, true);

    // FRENO and a change of shores are undo steps too, yet they must leave the random series
    // running. This part guards against ending the series on just any step.
    p.toggleFreno();
    p.changeShores ({}, "SHORES");
    EXPECT_TRUE (p.offersOriginal() && p.showsOriginal() && p.randomSeries().lastRoll().has_value());

    p.loadFactoryPreset (3);
    EXPECT_FALSE (p.offersOriginal());
    EXPECT_FALSE (p.showsOriginal());
    EXPECT_FALSE (p.randomSeries().lastRoll().has_value());
}

TEST (PresetRules, FrenoIsItsOwnStepHoldingItsChange)
{
    ZelkTornavelProcessor p;
    settle (p);

    p.toggleFreno();
    p.toggleFreno(); // no flush by the tree's timer in between: each step must hold its change
    const auto names = p.undoHistory().getUndoDescriptions();
    ASSERT_EQ (names.size(), 2);
    EXPECT_EQ (undoStepLabel (names[0]), "FRENO  OFF"); // most recent first
    EXPECT_EQ (undoStepLabel (names[1]), "FRENO  ON");
    EXPECT_EQ (live (p, idx::freno), 0.0f);

    ASSERT_TRUE (p.undoHistory().undo());
    EXPECT_EQ (live (p, idx::freno), 1.0f);
    ASSERT_TRUE (p.undoHistory().undo());
    EXPECT_EQ (live (p, idx::freno), 0.0f);
    ASSERT_TRUE (p.undoHistory().redo());
    EXPECT_EQ (live (p, idx::freno), 1.0f);
}

TEST (PresetRules, OnlyValuesThatReallyChangeAreWrittenWithGestures)
{
    ZelkTornavelProcessor p;
    setLive (p, idx::glide, 0.5f);
    settle (p);

    GestureCounter gestures;
    p.addListener (&gestures);

    struct Case { float delta; bool written; };
    // The threshold lies between 9.5e-7 and 3.8e-6. The small deltas are powers of two, so adding
    // them to 0.5 is exact in a float and rounding cannot move a case to the other side.
    const Case cases[] = {
        { 0.0f, false },
        { 1.0f / 1048576.0f, false },  // 9.5e-7, under the threshold
        { -1.0f / 1048576.0f, false },
        { 1.0f / 262144.0f, true },    // 3.8e-6
        { 0.25f, true },
    };
    for (const auto& c : cases)
    {
        // A written case leaves GLIDE changed, so the start value is set again on each pass. The
        // log is cleared afterwards so that it holds gestures from applyValues alone.
        setLive (p, idx::glide, 0.5f);
        gestures.begun.clear();
        // Starts from the live values, so GLIDE is the one parameter that differs and a second
        // gesture would mean that an unchanged value was written.
        auto values = liveValues (p);
        values[(size_t) idx::glide] = 0.5f + c.delta;
        p.applyValues (values.data(), stampUndoName ("TEST"));
        EXPECT_EQ (gestures.begun.size(), c.written ? 1u : 0u) << c.delta;
        if (c.written)
        {
            EXPECT_EQ (gestures.begun.front(), idx::glide);
        }
        EXPECT_EQ (live (p, idx::glide) != 0.5f, c.written) << c.delta;
    }

    // Values outside a range are clamped to it; values that are not numbers are left alone.
    auto values = liveValues (p);
    values[(size_t) idx::edge] = 1.0e6f;
    values[(size_t) idx::range] = std::numeric_limits<float>::quiet_NaN();
    // Infinity is treated like NaN and skipped. It is not taken as a very large number and clamped
    // to the maximum, as the 1.0e6 for EDGE is, which ends at 12000.
    values[(size_t) idx::bite] = std::numeric_limits<float>::infinity();
    const float rangeBefore = live (p, idx::range), biteBefore = live (p, idx::bite);
    p.applyValues (values.data(), stampUndoName ("TEST"));
    EXPECT_EQ (live (p, idx::edge), 12000.0f);
    EXPECT_EQ (live (p, idx::range), rangeBefore);
    EXPECT_EQ (live (p, idx::bite), biteBefore);

    // The processor holds a plain pointer to the listener, and gestures is destroyed before p
    // because it was declared later.
    p.removeListener (&gestures);
}

TEST (PresetRules, ChangeShoresIsAnUndoStepThatReachesTheAudioLanes)
{
    ZelkTornavelProcessor p;
    settle (p);
    // Versions are compared with this starting point, since building the processor may already
    // have published lanes.
    const auto version0 = p.vaiven().publishedLanes().version;

    ZelkTornavelProcessor::ShoreArray next;
    next[1] = shoreOf ("B", 440.0f);
    p.changeShores (next, "SHORE  B");
    EXPECT_EQ (undoStepLabel (p.undoHistory().getUndoDescription()), "SHORE  B");
    ASSERT_TRUE (p.storedShores()[1].has_value());
    EXPECT_EQ (p.storedShores()[1]->name, "B");
    // One change of shores raises the version by 7 however many shores are filled; here it is one.
    // The later checks count in the same unit.
    EXPECT_EQ (p.vaiven().publishedLanes().version, version0 + 7);
    EXPECT_TRUE (p.vaiven().publishedLanes().present[1]);
    EXPECT_FALSE (p.vaiven().publishedLanes().present[2]);
    // Shores are stored as plain values but published as normalised ones, so 440 Hz is converted
    // with the range of EDGE before the comparison.
    EXPECT_FLOAT_EQ (p.vaiven().publishedLanes().lanes[1][(size_t) idx::edge], p.parameter (idx::edge).convertTo0to1 (440.0f));

    // Without a name the change joins the open step.
    next[2] = shoreOf ("C", 880.0f);
    // An empty name begins no transaction, so this second change lands in "SHORE  B" and the
    // history still has one step.
    p.changeShores (next, {});
    EXPECT_EQ (p.undoHistory().getUndoDescriptions().size(), 1);
    EXPECT_EQ (p.vaiven().publishedLanes().version, version0 + 14);

    // Both changes share the step, so a single undo goes back past B to no shores at all.
    ASSERT_TRUE (p.undoHistory().undo());
    for (const auto& shore : p.storedShores())
        EXPECT_FALSE (shore.has_value());
    EXPECT_FALSE (p.vaiven().publishedLanes().present[1]);
    EXPECT_FALSE (p.vaiven().publishedLanes().present[2]);
    // The undo reverts two changes and each one publishes again: 14 before the undo, plus 7 and 7,
    // makes 28. The version rises on undo as well and never returns to an older number.
    EXPECT_EQ (p.vaiven().publishedLanes().version, version0 + 28);

    ASSERT_TRUE (p.undoHistory().redo());
    ASSERT_TRUE (p.storedShores()[2].has_value());
    EXPECT_EQ (p.storedShores()[2]->name, "C");

    // The reset kind empties every shore; undo brings them back.
    p.undoHistory().beginNewTransaction (stampUndoName ("RESET"));
    // The undo manager takes ownership of the action and deletes it. After the redo above both B
    // and C are stored, so these are the two shores the undo must bring back.
    p.undoHistory().perform (new ShoresSwap (p, p.storedShores()));
    for (const auto& shore : p.storedShores())
        EXPECT_FALSE (shore.has_value());
    ASSERT_TRUE (p.undoHistory().undo());
    EXPECT_TRUE (p.storedShores()[1].has_value() && p.storedShores()[2].has_value());
}

TEST (PresetRules, SetShoresStoresOnlyLegalValues)
{
    ZelkTornavelProcessor p;
    ZelkTornavelProcessor::ShoreArray next;
    next[0] = shoreOf ("A", 500.0f); // shore A is the live knobs and is never stored
    auto broken = shoreOf ("H", 1000.0f);
    // Two kinds of bad value are mixed here. NaN and infinity have no nearest legal value and are
    // replaced by the default, whereas finite values are clamped to their range: 7 becomes 1 and
    // -3 becomes 0.
    broken.values[(size_t) idx::edge] = std::numeric_limits<float>::quiet_NaN();
    broken.values[(size_t) idx::range] = -std::numeric_limits<float>::infinity();
    broken.values[(size_t) idx::bite] = 7.0f;
    broken.values[(size_t) idx::rate] = -3.0f;
    next[7] = broken;

    p.setShores (next);
    EXPECT_FALSE (p.storedShores()[0].has_value());
    EXPECT_FALSE (p.vaiven().publishedLanes().present[0]);
    ASSERT_TRUE (p.storedShores()[7].has_value());
    const auto& stored = p.storedShores()[7]->values;
    // Differs from applyValues, which skips a value that is not finite and leaves the live one in
    // place.
    EXPECT_EQ (stored[(size_t) idx::edge], paramSpecs()[(size_t) idx::edge].defaultValue);
    EXPECT_EQ (stored[(size_t) idx::range], paramSpecs()[(size_t) idx::range].defaultValue);
    EXPECT_EQ (stored[(size_t) idx::bite], 1.0f);
    EXPECT_EQ (stored[(size_t) idx::rate], 0.0f);
    const auto lanes = p.vaiven().publishedLanes(); // a copy, taken under the lanes' lock
    // Goes through the complete lane and not just the four broken values, because one NaN left in
    // it would fail the range checks too.
    for (float v : lanes.lanes[7])
    {
        EXPECT_TRUE (std::isfinite (v));
        EXPECT_GE (v, 0.0f);
        EXPECT_LE (v, 1.0f);
    }
}

TEST (PresetRules, ALoadFromAnotherThreadWaitsForTheMessageThread)
{
    ZelkTornavelProcessor p;
    settle (p);

    std::thread host ([&] {
        p.loadFactoryPreset (5);
        p.loadFactoryPreset (87); // the last row asked for wins
    });
    // Joining first makes sure both calls have returned, so the unchanged state below means that
    // the requests wait, not that the thread has yet to run.
    host.join();
    EXPECT_EQ (p.presetIdentity().factoryRow(), 0);
    EXPECT_EQ (p.undoHistory().getUndoDescriptions().size(), 0);

    // Once the host's request has settled.
    std::this_thread::sleep_for (std::chrono::milliseconds (zelk::tornavel::HostRequests::kSettleMs + 10));
    // Runs the waiting request on this thread once the settle time plus 10 ms has passed. Row 5
    // was overwritten by row 87 while it waited, so it leaves no undo step behind.
    p.hostRequests().runRequestsNowIfNeeded();
    EXPECT_EQ (p.presetIdentity().factoryRow(), 87);
    EXPECT_EQ (p.presetIdentity().presetName(), "White Sparks");
    EXPECT_EQ (p.undoHistory().getUndoDescriptions().size(), 1);
    EXPECT_NEAR (live (p, idx::edge), 3000.0f, tolerance (idx::edge));

    // A row outside the list is refused on any thread and leaves nothing waiting.
    std::thread stray ([&] { p.loadFactoryPreset (-4); });
    stray.join();
    // Checked without running the requests, so a row that was queued first and dropped later would
    // fail here.
    EXPECT_FALSE (p.hostRequests().requestsRunPending());
}
