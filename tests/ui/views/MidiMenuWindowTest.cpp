// The MIDI menu as a real popup window (run under a virtual display by tests/ui/CMakeLists.txt;
// skipped elsewhere): it opens at the pointer in the anchor's look, and a choice made in the
// window reaches the MIDI map and the status line.
#include "processor/ZelkTornavelProcessor.h"
#include "support/ViewHarness.h"
#include "ui/widgets/LookAndFeel.h"
#include "ui/widgets/MidiLearnMenus.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace zelk::tornavel;

TEST (MidiMenuWindow, OpensAtThePointerAndAChoiceLearns)
{
    if (std::getenv ("ZELK_UNDER_XVFB") == nullptr)
        GTEST_SKIP() << "needs the virtual display of MidiMenuWindow.UnderVirtualDisplay";

    zelk::test::ignoreXErrors();
    ZelkTornavelProcessor processor;
    auto& map = processor.midiLinks();
    map.links[(size_t) MidiMap::slotOf (2, 74)].store (idx::edge + 1);
    map.startLearn (idx::freno);

    LookAndFeel look;
    look.installAsDefault();
    juce::Component window;
    window.setLookAndFeel (&look);
    juce::TextButton anchor ("EDGE");
    window.addAndMakeVisible (anchor);
    anchor.setBounds (40, 40, 80, 24);
    window.setBounds (100, 100, 500, 400);
    window.addToDesktop (0);
    window.setVisible (true);
    // A popup menu stays open only while the process has the keyboard focus.
    window.setWantsKeyboardFocus (true);
    window.toFront (true);
    window.grabKeyboardFocus();

    // The pointer where the right-click was: on the window, well away from the anchor's edges.
    const juce::Point<int> pointer (400, 350);
    juce::Desktop::setMousePosition (pointer);

    juce::StringArray reports;
    juce::Timer::callAfterDelay (300, [&]
    {
        ui::showMidiMenu (processor.midiLinks(), 4, &anchor, [&reports] (const juce::String& text) { reports.add (text); });
    });

    juce::Component* menu = nullptr;
    juce::Rectangle<int> menuBounds;
    juce::Timer::callAfterDelay (1000, [&]
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        {
            auto* c = juce::Desktop::getInstance().getComponent (i);
            if (c != &window && c->isVisible())
                menu = c;
        }
        if (menu == nullptr)
        {
            juce::MessageManager::getInstance()->stopDispatchLoop();
            return;
        }
        menuBounds = menu->getScreenBounds();
        zelk::test::writeSnapshot (menu->createComponentSnapshot (menu->getLocalBounds()), "midi-menu-window");
        // Down to the first item (learn), then Return, as a user at the keyboard would.
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        juce::Timer::callAfterDelay (500, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    });
    juce::MessageManager::getInstance()->runDispatchLoop();

    ASSERT_NE (menu, nullptr) << "no popup window appeared";
    // A corner of the menu stands at the pointer (which one depends on the room around it), its
    // border above it so that the first row lies under the pointer.
    constexpr int kNear = 8;
    EXPECT_TRUE (std::abs (menuBounds.getX() - pointer.x) <= kNear || std::abs (menuBounds.getRight() - pointer.x) <= kNear)
        << "the menu spans x " << menuBounds.getX() << " .. " << menuBounds.getRight() << ", the pointer is at " << pointer.x;
    EXPECT_TRUE (std::abs (menuBounds.getY() - pointer.y) <= kNear || std::abs (menuBounds.getBottom() - pointer.y) <= kNear)
        << "the menu spans y " << menuBounds.getY() << " .. " << menuBounds.getBottom() << ", the pointer is at " << pointer.y;
    EXPECT_EQ (map.learnTarget.load(), 4);
    ASSERT_EQ (reports.size(), 1);
    EXPECT_TRUE (reports[0].startsWith ("MIDI LEARN  |  "));

    window.removeFromDesktop();
    window.setLookAndFeel (nullptr);
}
