// The names the window gives its undo steps, as HISTORY shows them: a wheel turn is named for
// its own knob, a STRIKES click like every lane edit, and names stay right after a state load.
#include "EditorRig.h"
#include "processor/UndoNames.h"
#include "support/StringArrayPrinter.h"
#include "support/ViewHarness.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
namespace idx = zelk::tornavel::idx;
using zelk::test::Mouse;

struct StepNames : public zelk::test::EditorRig
{
    void SetUp() override
    {
        EditorRig::SetUp();
        if (HasFatalFailure())
            return;
        for (auto* knob : { &editor->control<ZelkTornavelEditor::Control::edgeKnob>(), &editor->control<ZelkTornavelEditor::Control::biteKnob>() })
            knob->setPopupDisplayEnabled (false, false, nullptr); // its bubble needs a screen
    }

    Mouse mouseOn (juce::Component& c) { return Mouse (c, { &editor->keysAndGestures() }); }

    juce::String text (int index) const { return processor->parameter (index).getCurrentValueAsText().trim(); }

    juce::StringArray labels() const
    {
        juce::StringArray result;
        for (const auto& name : processor->undoHistory().getUndoDescriptions())
            result.add (zelk::tornavel::undoStepLabel (name));
        return result;
    }

    // A drag on a knob of the window, as the hand makes it.
    void dragKnob (juce::Slider& knob, float up)
    {
        auto mouse = mouseOn (knob);
        mouse.press ({ 23, 23 });
        mouse.drag ({ 23, 23 - up });
        mouse.release();
    }
};
} // namespace

TEST_F (StepNames, AWheelTurnIsNamedForItsKnobWhateverWasPressedBefore)
{
    setPlain (idx::edge, 4000.0f);
    const auto edgeBefore = text (idx::edge);
    mouseOn (editor->control<ZelkTornavelEditor::Control::edgeKnob>()).doubleClick ({ 23, 23 }); // back to where the table starts it
    ASSERT_NE (text (idx::edge), edgeBefore);
    EXPECT_EQ (labels()[0], "EDGE  " + edgeBefore + " > " + text (idx::edge));

    // Three notches on BITE, with no press between: each one a step of BITE's.
    juce::StringArray expected;
    for (int notch = 0; notch < 3; ++notch)
    {
        const auto before = text (idx::bite);
        std::this_thread::sleep_for (std::chrono::milliseconds (3)); // a notch of its own time
        Mouse (editor->control<ZelkTornavelEditor::Control::biteKnob>()).wheel ({ 23, 23 }, 0.25f);
        ASSERT_NE (text (idx::bite), before) << notch;
        expected.insert (0, "BITE  " + before + " > " + text (idx::bite));
    }
    const auto all = labels();
    ASSERT_EQ (all.size(), 4) << all.joinIntoString (" | ");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (all[i], expected[i]);

    // One undo takes back the last notch only.
    const auto lastBefore = expected[0].fromFirstOccurrenceOf ("  ", false, false).upToFirstOccurrenceOf (" > ", false, false);
    ASSERT_TRUE (processor->undoHistory().undo());
    EXPECT_EQ (text (idx::bite), lastBefore);
}

TEST_F (StepNames, AStrikesClickIsNamedAtItsReleaseLikeEveryLaneEdit)
{
    auto& wheel = editor->control<ZelkTornavelEditor::Control::wheel>();
    const auto geo = zelk::tornavel::ui::WheelView::geometryFor ((float) wheel.getWidth(), (float) wheel.getHeight());
    ASSERT_GT (geo.column, 0.0f);
    constexpr int step = 6;
    const juce::Point<float> at { 10.0f + ((float) step + 0.5f) * geo.column, geo.strikesHit.getCentreY() };

    setPlain (idx::strikesStep0 + step, 2.0f);
    auto mouse = mouseOn (wheel);
    mouse.click (at);
    EXPECT_EQ (processor->rawValue (idx::strikesStep0 + step), 3.0f);
    EXPECT_EQ (labels(), juce::StringArray ("STRIKES 7  2 > 3"));

    // A click on the BITE lane, for comparison: both name what they changed.
    const auto bite = geo.lanes[1];
    const auto biteBefore = text (idx::biteStep0 + step);
    mouse.click ({ at.x, bite.getY() + 0.25f * bite.getHeight() });
    EXPECT_EQ (labels()[0], "BITE 7  " + biteBefore + " > " + text (idx::biteStep0 + step));

    ASSERT_TRUE (processor->undoHistory().undo());
    ASSERT_TRUE (processor->undoHistory().undo());
    EXPECT_EQ (processor->rawValue (idx::strikesStep0 + step), 2.0f);
}

TEST_F (StepNames, NamesStayRightAfterAStateLoadWithTheWindowOpen)
{
    // Another session's state: a factory preset far from the defaults.
    juce::MemoryBlock other;
    {
        ZelkTornavelProcessor elsewhere;
        elsewhere.loadFactoryPreset (57);
        elsewhere.getStateInformation (other);
    }
    processor->setStateInformation (other.getData(), (int) other.getSize());
    ASSERT_FALSE (processor->undoHistory().canUndo());

    const auto before = text (idx::edge);
    dragKnob (editor->control<ZelkTornavelEditor::Control::edgeKnob>(), 60.0f);
    ASSERT_NE (text (idx::edge), before);
    EXPECT_EQ (labels(), juce::StringArray ("EDGE  " + before + " > " + text (idx::edge)));

    // And again after a second load over the first.
    juce::MemoryBlock mine;
    processor->getStateInformation (mine);
    processor->setStateInformation (other.getData(), (int) other.getSize());
    const auto biteBefore = text (idx::bite);
    dragKnob (editor->control<ZelkTornavelEditor::Control::biteKnob>(), 40.0f);
    EXPECT_EQ (labels(), juce::StringArray ("BITE  " + biteBefore + " > " + text (idx::bite)));
}
