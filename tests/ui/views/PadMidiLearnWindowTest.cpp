// The pad's MIDI menu as the window opens it (run under a virtual display by
// tests/ui/CMakeLists.txt; skipped elsewhere): a right-click on the pad of the open pad panel
// pops up the menu for the four pad parameters at the pointer, titled after the pad, and its
// first choice learns "padX".
#include "editor/EditorSettings.h"
#include "editor/ZelkTornavelEditor.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/ViewHarness.h"
#include "ui/views/PadPanel.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace juce
{
// JUCE's own one-message step of its dispatch loop (the Linux message queue). The test turns the
// loop by hand: once stopped, JUCE's own dispatch loop takes no more messages in this process.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// The first of the padX..padW parameters.
constexpr int kPadX = zelk::tornavel::idx::padX;

// Turns the message loop until `done` or for at most ten seconds.
void runMessagesUntil (const bool& done)
{
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (! done && juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (5);
}
} // namespace

TEST (PadMenuWindow, ARightClickOnThePadOfTheOpenPanelLearnsThePadAxes)
{
    if (std::getenv ("ZELK_UNDER_XVFB") == nullptr)
        GTEST_SKIP() << "needs the virtual display of PadMenuWindow.UnderVirtualDisplay";

    zelk::test::ignoreXErrors();
    if (auto file = zelk::tornavel::editor::openSettingsFile())
    {
        file->clear();
        file->saveIfNeeded();
    }
    ZelkTornavelProcessor processor;
    std::unique_ptr<ZelkTornavelEditor> editor (dynamic_cast<ZelkTornavelEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (20, 20);
    editor->addToDesktop (0);
    editor->setVisible (true);
    // A popup menu stays open only while the process has the keyboard focus.
    editor->toFront (true);

    editor->panels().toggle (ZelkTornavelEditor::PanelKind::padPanel);
    ASSERT_NE (editor->panels().padPanel(), nullptr);
    auto& panel = *editor->panels().padPanel();

    // The middle of the panel's pad.
    juce::Point<float> onPad;
    juce::Point<int> pointer;
    juce::Timer::callAfterDelay (300, [&]
    {
        onPad = panel.padBounds.getCentre().toFloat();
        // The pointer stands where the click is, as a hand's would.
        pointer = panel.localPointToGlobal (onPad).roundToInt();
        juce::Desktop::setMousePosition (pointer);
        zelk::test::Mouse mouse (panel);
        mouse.rightClick (onPad);
    });

    juce::Component* menu = nullptr;
    juce::Rectangle<int> menuBounds;
    bool done = false;
    juce::Timer::callAfterDelay (1200, [&]
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        {
            auto* c = juce::Desktop::getInstance().getComponent (i);
            if (c != editor.get() && c->isVisible())
                menu = c;
        }
        if (menu == nullptr)
        {
            done = true;
            return;
        }
        menuBounds = menu->getScreenBounds();
        zelk::test::writeSnapshot (menu->createComponentSnapshot (menu->getLocalBounds()), "pad-midi-menu-window");
        // Past the header to the first item (learn padX), then Return, as a user at the keyboard would.
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        juce::Timer::callAfterDelay (500, [&done] { done = true; });
    });
    runMessagesUntil (done);

    EXPECT_FALSE (onPad.isOrigin()) << "the open panel shows its pad";
    ASSERT_NE (menu, nullptr) << "no popup window appeared";
    // A corner of the menu at the pointer (within its border), not the menu below the whole panel.
    constexpr int kNear = 8;
    EXPECT_TRUE (std::abs (menuBounds.getX() - pointer.x) <= kNear || std::abs (menuBounds.getRight() - pointer.x) <= kNear)
        << "the menu spans x " << menuBounds.getX() << " .. " << menuBounds.getRight() << ", the pointer is at " << pointer.x;
    EXPECT_TRUE (std::abs (menuBounds.getY() - pointer.y) <= kNear || std::abs (menuBounds.getBottom() - pointer.y) <= kNear)
        << "the menu spans y " << menuBounds.getY() << " .. " << menuBounds.getBottom() << ", the pointer is at " << pointer.y;
    EXPECT_EQ (processor.midiLinks().learnTarget.load(), kPadX);
    EXPECT_TRUE (editor->getStatusText().startsWith ("MIDI LEARN  |  ")) << editor->getStatusText();

    editor->removeFromDesktop();
    editor.reset();
}
