// Two minutes of everything that moves parameters by itself, on a simulated clock, around a
// musician's named edits made in the window: host automation, a mapped MIDI controller, the
// pad's DRIVE and an LFO. The history keeps the musician's steps with their names and nothing
// else, and one undo takes back exactly the last of them.
#include "EditorRig.h"
#include "processor/MidiMap.h"
#include "processor/UndoNames.h"
#include "support/StringArrayPrinter.h"
#include "support/ViewHarness.h"
#include "tests/pad/EngineTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
namespace idx = zelk::tornavel::idx;
using zelk::test::Mouse;

enum Source
{
    hostEdge = 1,  // the host plays automation on EDGE
    hostBite = 2,  // ... and on BITE
    midiEdge = 4,  // a MIDI controller learned to EDGE
    drive = 8,     // the pad's DRIVE moves the dot, and so EDGE and BITE
    lfoEdge = 16,  // LFO 1 moves EDGE
};

struct Row
{
    const char* name;
    int sources;
};

constexpr int kBlock = 480;        // 10 ms at 48 kHz: one tick of the simulated clock
constexpr int kLfoOn = idx::lfo (0, idx::lfoOn), kLfoTarget = idx::lfo (0, idx::lfoTarget), kLfoDepth = idx::lfo (0, idx::lfoDepth);
constexpr int kController = 74;

// A host that plays at 120 BPM on the simulated clock: LFOs stand still while a host stops.
struct PlayingHost : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (120.0);
        info.setPpqPosition (seconds * 2.0);
        return info;
    }
    double seconds = 0.0;
};

struct UndoSoak : public zelk::test::EditorRig, public ::testing::WithParamInterface<Row>
{
    void SetUp() override
    {
        EditorRig::SetUp();
        if (HasFatalFailure())
            return;
        processor->prepareToPlay (48000.0, kBlock);
        processor->setPlayHead (&host);
        processor->pad().stopTimer();
        zelk::pad::EngineTestAccess::setClock (processor->pad(), [this] { return nowMs; });
        editor->control<ZelkTornavelEditor::Control::biteKnob>().setPopupDisplayEnabled (false, false, nullptr); // its bubble needs a screen
        audio.setSize (2, kBlock);
    }

    // Everything the row runs is set up before the musician starts, outside the history.
    void prepareSources (int sources)
    {
        if ((sources & midiEdge) != 0)
            processor->midiLinks().links[(size_t) zelk::tornavel::MidiMap::slotOf (1, kController)].store (idx::edge + 1);
        if ((sources & drive) != 0)
        {
            processor->pad().setPadProperty ("rate", 1);
            processor->pad().setDrive (true);
        }
        if ((sources & lfoEdge) != 0)
        {
            setPlain (kLfoOn, 1.0f);
            setPlain (kLfoTarget, 0.0f); // EDGE
            setPlain (kLfoDepth, 1.0f);
        }
        processor->parameterTree().copyState();
        processor->undoHistory().clearUndoHistory();
    }

    // One tick of 10 ms: what the host, the audio thread and the message thread's timers do.
    void tick (int sources)
    {
        nowMs += 10.0;
        const double t = nowMs / 1000.0;
        host.seconds = t;
        if ((sources & hostEdge) != 0)
            hostAutomates (idx::edge, 0.5 + 0.45 * std::sin (2.0 * juce::MathConstants<double>::pi * t / 4.0));
        if ((sources & hostBite) != 0)
            hostAutomates (idx::bite, 0.5 + 0.45 * std::sin (2.0 * juce::MathConstants<double>::pi * t / 3.0));

        if ((sources & (midiEdge | lfoEdge)) != 0)
        {
            juce::MidiBuffer midi;
            if ((sources & midiEdge) != 0)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, kController, (ticks / 3) % 128), 0);
            audio.clear();
            processor->processBlock (audio, midi);
            lfoReach = std::max (lfoReach, std::abs (processor->heard().value (idx::edge) - processor->rawValue (idx::edge)));
        }

        processor->pad().timerCallback();
        if (ticks % 10 == 0)
        {
            processor->parameterTree().copyState(); // what the parameter tree's own timer does
            processor->timerCallback();
        }
        ++ticks;
    }

    void run (double seconds, int sources)
    {
        for (int i = 0; i < (int) std::lround (seconds * 100.0); ++i)
            tick (sources);
    }

    // What JUCE's VST3 wrapper does with a host's automation point.
    void hostAutomates (int index, double normalised)
    {
        auto* param = &processor->parameter (index);
        param->setValue ((float) normalised);
        param->sendValueChangedMessageToListeners ((float) normalised);
    }

    Mouse mouseOn (juce::Component& c) { return Mouse (c, { &editor->keysAndGestures() }); }
    juce::String text (int index) const { return processor->parameter (index).getCurrentValueAsText().trim(); }

    // A named edit: what it changed, and the name HISTORY shows for it.
    struct Edit
    {
        int index;
        float before, after; // normalised
        juce::String label;
    };

    Edit edit (int index, const juce::String& name, const std::function<void()>& gesture)
    {
        Edit e { index, processor->parameter (index).getValue(), 0.0f, {} };
        const auto from = text (index);
        gesture();
        e.after = processor->parameter (index).getValue();
        e.label = name + "  " + from + " > " + text (index);
        EXPECT_NE (e.before, e.after) << name;
        return e;
    }

    Edit clickFollow() { return edit (idx::followOn, "FOLLOW", [this] { mouseOn (editor->control<ZelkTornavelEditor::Control::followButton>()).click ({ 5, 5 }); }); }

    Edit dragBite()
    {
        return edit (idx::bite, "BITE", [this] {
            auto mouse = mouseOn (editor->control<ZelkTornavelEditor::Control::biteKnob>());
            mouse.press ({ 23, 23 });
            mouse.drag ({ 23, -30 });
            mouse.release();
        });
    }

    Edit chooseRate()
    {
        return edit (idx::rate, "RATE", [this] {
            mouseOn (editor->control<ZelkTornavelEditor::Control::rateBox>()).click ({ 10, 10 });
            editor->control<ZelkTornavelEditor::Control::rateBox>().setSelectedId (3, juce::sendNotificationSync); // the popup's choice
        });
    }

    juce::StringArray labels() const
    {
        juce::StringArray result;
        for (const auto& name : processor->undoHistory().getUndoDescriptions())
            result.add (zelk::tornavel::undoStepLabel (name));
        return result;
    }

    std::vector<float> allValues() const
    {
        std::vector<float> values;
        for (auto* p : processor->getParameters())
            values.push_back (p->getValue());
        return values;
    }

    void TearDown() override
    {
        if (processor != nullptr)
            processor->setPlayHead (nullptr);
        EditorRig::TearDown();
    }

    PlayingHost host;
    juce::AudioBuffer<float> audio;
    float lfoReach = 0.0f; // how far from the knob the heard EDGE went
    double nowMs = 100000.0;
    int ticks = 0;
};

const Row rows[] = {
    { "HostAutomatesEdge", hostEdge },
    { "HostAutomatesEdgeAndBite", hostEdge | hostBite },
    { "MidiControllerLearnedToEdge", midiEdge },
    { "PadDrive", drive },
    { "LfoMovesEdge", lfoEdge },
    { "AllTogether", hostEdge | hostBite | midiEdge | drive | lfoEdge },
};
} // namespace

TEST_P (UndoSoak, TheUsersStepsOutliveTwoMinutesOfAutomaticWrites)
{
    const int sources = GetParam().sources;
    prepareSources (sources);
    const auto edgeAtStart = processor->parameter (idx::edge).getValue();

    // Three named edits, then a minute of automatic writes, a fourth edit amid them (the one
    // DRIVE used to misname) and another minute.
    std::vector<Edit> edits { clickFollow(), dragBite(), chooseRate() };
    run (60.0, sources);
    edits.push_back (clickFollow());
    const int units = processor->undoHistory().getNumberOfUnitsTakenUpByStoredCommands();
    run (60.0, sources);

    // The sources really ran.
    if ((sources & (hostEdge | midiEdge | drive)) != 0)
    {
        EXPECT_NE (processor->parameter (idx::edge).getValue(), edgeAtStart);
    }
    if ((sources & lfoEdge) != 0)
    {
        EXPECT_GT (lfoReach, 100.0f);
    }

    // The musician's steps, all of them, with their names; automation added none.
    juce::StringArray expected;
    for (auto e = edits.rbegin(); e != edits.rend(); ++e)
        expected.add (e->label);
    EXPECT_EQ (labels(), expected);
    EXPECT_FALSE (processor->undoHistory().canRedo());
    EXPECT_EQ (processor->undoHistory().getNumberOfUnitsTakenUpByStoredCommands(), units);

    // One undo takes back exactly the last edit: FOLLOW, and nothing automation moved.
    auto values = allValues();
    ASSERT_TRUE (processor->undoHistory().undo());
    values[(size_t) idx::followOn] = edits.back().before;
    EXPECT_EQ (allValues(), values);
    EXPECT_EQ (labels().size(), 3);

    // Undo and redo set the user's own values, whatever automation wrote since.
    for (int i = 2; i >= 0; --i)
    {
        ASSERT_TRUE (processor->undoHistory().undo());
        EXPECT_EQ (processor->parameter (edits[(size_t) i].index).getValue(), edits[(size_t) i].before) << edits[(size_t) i].label;
    }
    for (const auto& e : edits)
    {
        ASSERT_TRUE (processor->undoHistory().redo());
        EXPECT_EQ (processor->parameter (e.index).getValue(), e.after) << e.label;
    }
}

INSTANTIATE_TEST_SUITE_P (Rows, UndoSoak, ::testing::ValuesIn (rows),
                          [] (const ::testing::TestParamInfo<Row>& row) { return std::string (row.param.name); });
