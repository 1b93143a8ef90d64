/*
 * Tests the MIDI learn menus of single controls and of groups, from the items they list to what a
 * chosen id does. Tests put links straight into the map of the fixture's processor, build a menu
 * from it, or hand an id to the matching handler as if the user had picked it. They then read back
 * the links, the pending learn target, the status reports and how often the map's file was
 * written. A write counter must exist before the action it measures, because its watch sees only
 * later events.
 */
#include "processor/Programs.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/ViewHarness.h"
#include "ui/widgets/MidiLearnMenus.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

using namespace zelk::tornavel;
namespace ids = zelk::tornavel::ui::MidiMenuIds;

namespace
{
const juce::String kHint ("  -  then move a knob or fader on your controller");

struct MidiMenus : ::testing::Test
{
    ZelkTornavelProcessor processor;
    // Bound to the processor's own map, so it has to be declared after the processor: members are
    // initialised in order of declaration.
    MidiMap& map = processor.midiLinks();
    juce::StringArray reports;
    ui::StatusCallback status = [this] (const juce::String& text) { reports.add (text); };

    // A slot holds the target plus one, so target 0 is stored as 1 and a slot holding 0 matches no
    // target in linkCount().
    void link (int channel, int controller, int target) { map.links[(size_t) MidiMap::slotOf (channel, controller)].store (target + 1); }
    int linkCount (int target) const
    {
        int count = 0;
        for (const auto& slot : map.links)
            count += slot.load() == target + 1 ? 1 : 0;
        return count;
    }
};

// Counts the times a file in a folder is written or replaced, through inotify.
class WriteCounter
{
public:
    WriteCounter (const juce::File& folder, juce::String name) : fileName (std::move (name))
    {
        folder.createDirectory();
        // Non-blocking, so that the read in count() fails once the queue is empty instead of
        // waiting for another event.
        fd = inotify_init1 (IN_NONBLOCK);
        // The first flag catches a file written in place, the second a temporary file renamed over
        // it, so either way of saving is counted.
        inotify_add_watch (fd, folder.getFullPathName().toRawUTF8(), IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~WriteCounter() { ::close (fd); }

    int count()
    {
        alignas (inotify_event) char buffer[8192];
        for (;;)
        {
            const auto got = ::read (fd, buffer, sizeof (buffer));
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;)
            {
                // Events for other names in the folder, such as a temporary file's, are walked
                // past without being counted.
                const auto* event = reinterpret_cast<const inotify_event*> (buffer + at);
                if (event->len > 0 && fileName == juce::String::fromUTF8 (event->name))
                    ++writes;
                // Events vary in size: the fixed header is followed by len bytes of padded name.
                // With a 16-byte header and len 16, the next event starts 32 bytes on.
                at += (ssize_t) sizeof (inotify_event) + event->len;
            }
        }
        // The total since construction, not since the last call, as writes is never reset.
        return writes;
    }

private:
    juce::String fileName;
    int fd = -1;
    int writes = 0;
};
} // namespace

TEST_F (MidiMenus, ATargetWithoutLinkOrLearnOffersLearnOnly)
{
    const auto items = zelk::test::menuItems (ui::buildMidiMenu (map, idx::edge));
    // The header and the learn item: with no link there is nothing to forget, and with no pending
    // learn nothing to cancel.
    ASSERT_EQ (items.size(), 2u);
    EXPECT_TRUE (items[0].isHeader);
    EXPECT_EQ (items[0].text, parameterDisplayName (idx::edge) + "  |  MIDI");
    EXPECT_EQ (items[1].id, ids::learn);
    EXPECT_EQ (items[1].text, "MIDI LEARN" + kHint);
    EXPECT_TRUE (items[1].isEnabled);
    EXPECT_FALSE (items[1].isTicked);
}

TEST_F (MidiMenus, ForgetNamesTheFirstLinkAndFreesAllWithOneWrite)
{
    // Channel 3 is linked before channel 2, yet the menu is to name channel 2's CC 74: the order
    // of the slots decides, not the order of linking. The link to another target must survive the
    // forgetting.
    link (3, 20, idx::edge);
    link (2, 74, idx::edge);
    link (2, 75, idx::range);
    const auto items = zelk::test::menuItems (ui::buildMidiMenu (map, idx::edge));
    const auto* forget = zelk::test::findMenuItem (items, ids::forget);
    ASSERT_NE (forget, nullptr);
    EXPECT_EQ (forget->text, "FORGET MIDI  (CC 74, channel 2)");
    EXPECT_EQ (zelk::test::findMenuItem (items, ids::cancel), nullptr);

    WriteCounter writes (map.file().getParentDirectory(), map.file().getFileName());
    ui::handleMidiMenuResult (map, idx::edge, ids::forget, status);
    EXPECT_EQ (linkCount (idx::edge), 0);
    EXPECT_EQ (linkCount (idx::range), 1);
    // Two links are freed but the file is written once, so the save belongs after the whole sweep
    // and not inside it.
    EXPECT_EQ (writes.count(), 1);
    ASSERT_TRUE (map.file().existsAsFile());
    EXPECT_EQ (reports, juce::StringArray ("MIDI  |  " + parameterDisplayName (idx::edge) + "  |  FORGOTTEN"));
}

TEST_F (MidiMenus, LearnReplacesAPendingLearnAndWritesNothing)
{
    WriteCounter writes (map.file().getParentDirectory(), map.file().getFileName());
    ui::handleMidiMenuResult (map, idx::sharp, ids::learn, status);
    EXPECT_EQ (map.learnTarget.load(), idx::sharp);
    // Targets are not only parameter indices: 100003 is an action, reported as FRENO. The map
    // holds one learn target, so this replaces the pending one without a cancel.
    ui::handleMidiMenuResult (map, 100003, ids::learn, status);
    EXPECT_EQ (map.learnTarget.load(), 100003);
    EXPECT_EQ (writes.count(), 0);
    ASSERT_EQ (reports.size(), 2);
    EXPECT_EQ (reports[1], "MIDI LEARN  |  FRENO  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");
}

TEST_F (MidiMenus, AnyMenuCancelsAnotherControlsPendingLearn)
{
    // The learn is pending for a different control from the one whose menu is built, since the
    // pending target is shared by the whole map.
    map.startLearn (idx::freno);
    const auto items = zelk::test::menuItems (ui::buildMidiMenu (map, idx::edge));
    const auto* cancel = zelk::test::findMenuItem (items, ids::cancel);
    ASSERT_NE (cancel, nullptr);
    EXPECT_EQ (cancel->text, "CANCEL MIDI LEARN");
    EXPECT_EQ (items.back().id, ids::cancel);

    WriteCounter writes (map.file().getParentDirectory(), map.file().getFileName());
    ui::handleMidiMenuResult (map, idx::edge, ids::cancel, status);
    EXPECT_EQ (map.learnTarget.load(), -1);
    EXPECT_EQ (writes.count(), 0);
    EXPECT_EQ (reports, juce::StringArray ("MIDI LEARN  |  CANCELLED"));
}

TEST_F (MidiMenus, DismissingOrUnknownIdsChangeNothing)
{
    // One link and one pending learn are set up so that an id wrongly taken for forget, cancel or
    // learn would show in the checks below.
    link (1, 1, idx::edge);
    map.startLearn (idx::edge);
    WriteCounter writes (map.file().getParentDirectory(), map.file().getFileName());
    for (int result : { 0, 4, 99, 100, -1 })
        ui::handleMidiMenuResult (map, idx::edge, result, status);
    for (int result : { 0, 1, 2, 104, 105, 99 })
        ui::handleMidiMenuForResult (map, { idx::vaivenPadX, idx::vaivenPadY }, result, status);
    EXPECT_EQ (linkCount (idx::edge), 1);
    EXPECT_EQ (map.learnTarget.load(), idx::edge);
    EXPECT_TRUE (reports.isEmpty());
    EXPECT_EQ (writes.count(), 0);

    // No status callback: the choice still acts, silently.
    ui::handleMidiMenuResult (map, idx::edge, ids::cancel, {});
    EXPECT_EQ (map.learnTarget.load(), -1);
}

TEST_F (MidiMenus, GroupMenuIdsFollowTheTargets)
{
    link (5, 12, idx::vaivenPadY);
    const auto menu = ui::buildMidiMenuFor (map, { idx::vaivenPadX, idx::vaivenPadY }, "THE PAD");
    // Target i learns with 100 + 2i and forgets with 101 + 2i. The second pad axis therefore has
    // 102 and 103, and 101 is absent because the first axis has no link.
    EXPECT_EQ (zelk::test::menuIds (menu), (std::vector<int> { 100, 102, 103 }));

    const auto items = zelk::test::menuItems (menu);
    EXPECT_EQ (items[0].text, "THE PAD  |  MIDI");
    EXPECT_EQ (items[1].text, "MIDI LEARN " + parameterDisplayName (idx::vaivenPadX) + kHint);
    EXPECT_EQ (items[3].text, "FORGET MIDI " + parameterDisplayName (idx::vaivenPadY) + "  (CC 12, channel 5)");

    ui::handleMidiMenuForResult (map, { idx::vaivenPadX, idx::vaivenPadY }, 100, status);
    EXPECT_EQ (map.learnTarget.load(), idx::vaivenPadX);
    ui::handleMidiMenuForResult (map, { idx::vaivenPadX, idx::vaivenPadY }, 102, status);
    EXPECT_EQ (map.learnTarget.load(), idx::vaivenPadY);
    // The pending learn adds the plain cancel id, 3, at the end; it belongs to no one target, so
    // it lies outside the numbering from 100.
    EXPECT_EQ (zelk::test::menuIds (ui::buildMidiMenuFor (map, { idx::vaivenPadX, idx::vaivenPadY }, "THE PAD")),
               (std::vector<int> { 100, 102, 103, 3 }));
    ui::handleMidiMenuForResult (map, { idx::vaivenPadX, idx::vaivenPadY }, 103, status);
    EXPECT_EQ (linkCount (idx::vaivenPadY), 0);
    ui::handleMidiMenuForResult (map, { idx::vaivenPadX, idx::vaivenPadY }, ids::cancel, status);
    EXPECT_EQ (map.learnTarget.load(), -1);
    // Two learns, a forget and a cancel: one report for each choice.
    EXPECT_EQ (reports.size(), 4);
}

TEST_F (MidiMenus, PadAxesAndActionsHaveTheirNames)
{
    // None of the four targets is linked, so the learn items follow the header directly and
    // items[4] is the fourth target's.
    const auto items = zelk::test::menuItems (ui::buildMidiMenuFor (map, { idx::padX, idx::padY, idx::padZ, idx::padW }, "WXYZ"));
    EXPECT_EQ (items[1].text, "MIDI LEARN WXYZ X" + kHint);
    EXPECT_EQ (items[4].text, "MIDI LEARN WXYZ W" + kHint);
    EXPECT_EQ (zelk::test::menuItems (ui::buildMidiMenu (map, 100000))[0].text, "RANDOM  |  MIDI");
}

// A menu opens where the right-click was, not beside the control it belongs to: for the pad
// panel that control is the whole 700 x 300 panel.
TEST (MidiMenuPlace, AtThePointerWithTheAnchorKeptForItsWindow)
{
    juce::Component panel;
    panel.setBounds (100, 80, 700, 300);
    // JUCE's withTargetComponent() also sets the target area to the component's bounds, so the
    // pointer's position must be applied after it to prevail.
    const auto options = ui::midiMenuOptions (&panel, { 412, 233 });
    EXPECT_EQ (options.getTargetScreenArea(), juce::Rectangle<int> (412, 233, 0, 0))
        << "a point, not the panel's bounds: " << options.getTargetScreenArea().toString();
    EXPECT_EQ (options.getTargetComponent(), &panel);

    const auto alone = ui::midiMenuOptions (nullptr, { 5, 7 });
    EXPECT_EQ (alone.getTargetScreenArea(), juce::Rectangle<int> (5, 7, 0, 0)) << alone.getTargetScreenArea().toString();
    EXPECT_EQ (alone.getTargetComponent(), nullptr);
}
