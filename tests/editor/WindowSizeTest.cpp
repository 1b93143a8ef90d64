// The window's size as hosts handle it: the view menu's sizes, and a host that keeps its window
// at the size it had, in the two ways plug-in wrappers pass that on: by putting the editor back
// to the frame's size, or by leaving it smaller inside the frame. Either way the chosen size
// shows centred in the host's frame, the status line says why, and the view menu ticks it.
#include "EditorRig.h"
#include "support/ViewHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
// Turns the message loop for a while, so timers and posted calls run.
void runMessagesFor (int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    while (std::chrono::steady_clock::now() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
}

// A host's frame around the editor. `putsBack`: it sets the editor back to its own size when the
// editor asks for another; otherwise it stays as it is and leaves the editor smaller inside it.
struct HostFrame : public juce::Component
{
    explicit HostFrame (bool putsBackEditor) : putsBack (putsBackEditor) {}
    void childBoundsChanged (juce::Component* child) override
    {
        if (! putsBack || settingBack)
            return;
        const juce::ScopedValueSetter<bool> busy (settingBack, true);
        child->setBounds (getLocalBounds());
    }
    bool putsBack;
    bool settingBack = false;
};

juce::StringArray tickedSizes (const ZelkTornavelEditor& editor)
{
    juce::StringArray ticked;
    for (const auto& item : zelk::test::menuItems (editor.menus().buildViewMenu ()))
        if (item.isTicked && item.id >= 10 && item.id <= 16)
            ticked.add (item.text);
    return ticked;
}

struct WindowSize : public zelk::test::EditorRig
{
};
} // namespace

TEST_F (WindowSize, TheViewMenuTicksTheSizeTheSurfaceShows)
{
    editor->setScale (0.85f);
    EXPECT_EQ (tickedSizes (*editor).joinIntoString (","), "85 %");
    EXPECT_FALSE (editor->windowSize().hostKeepsItsWindow());

    // A size the host gives freely: the surface fits it and no size is ticked unless it shows one.
    editor->setSize (1500, 966);
    EXPECT_NEAR (editor->windowSize().surfaceScale(), 966.0f / 864.0f, 1.0e-5f);
    EXPECT_TRUE (tickedSizes (*editor).isEmpty());
    editor->setSize (2000, 864);
    EXPECT_EQ (tickedSizes (*editor).joinIntoString (","), "100 %");
    EXPECT_FALSE (editor->windowSize().hostKeepsItsWindow());
}

TEST_F (WindowSize, AHostThatKeepsItsWindowShowsTheChosenSizeInsideIt)
{
    for (const bool putsBack : { true, false })
    {
        SCOPED_TRACE (putsBack ? "the frame puts the editor back" : "the frame leaves the editor smaller");
        TearDown();
        SetUp();
        HostFrame frame (putsBack);
        frame.setSize (1000, 864);
        frame.addAndMakeVisible (*editor);
        editor->setBounds (frame.getLocalBounds());

        editor->setScale (0.7f);
        runMessagesFor (500);
        EXPECT_EQ (editor->getBounds(), frame.getLocalBounds()) << "the window keeps the host's size";
        EXPECT_TRUE (editor->windowSize().hostKeepsItsWindow());
        EXPECT_NEAR (editor->windowSize().surfaceScale(), 0.7f, 1.0e-6f);
        const auto shown = editor->surface().getBounds().toFloat().transformedBy (editor->surface().getTransform());
        EXPECT_NEAR (shown.getCentreX(), 500.0f, 1.0f);
        EXPECT_NEAR (shown.getCentreY(), 432.0f, 1.0f);
        EXPECT_EQ (editor->getStatusText(), "SIZE  |  70 %  |  THE HOST KEEPS ITS WINDOW AT 1000 x 864");
        EXPECT_EQ (tickedSizes (*editor).joinIntoString (","), "70 %");
        EXPECT_NEAR (editor->settingsFile()->getDoubleValue ("scale"), 0.7, 1.0e-6) << "the choice is kept for the next window";

        // Outside the surface the window shows the background.
        editor->timerCallback();
        editor->frame().titleReveal().slots.clear();
        const auto picture = zelk::test::render (*editor);
        zelk::test::writeSnapshot (picture, juce::String ("editor-host-keeps-its-window-") + (putsBack ? "putting-back" : "leaving"));
        const auto background = zelk::tornavel::currentPalette()[zelk::tornavel::Palette::background];
        EXPECT_EQ (picture.getPixelAt (20, 432), background);
        EXPECT_EQ (picture.getPixelAt (500, 20), background);
        EXPECT_NE (picture.getPixelAt (500, 432), background);

        // Larger than the frame: as large as it holds, and the status says so.
        editor->setScale (1.5f);
        runMessagesFor (500);
        EXPECT_EQ (editor->getBounds(), frame.getLocalBounds());
        EXPECT_NEAR (editor->windowSize().surfaceScale(), 1.0f, 1.0e-6f);
        EXPECT_EQ (editor->getStatusText(), "SIZE  |  100 %  |  THE HOST KEEPS ITS WINDOW AT 1000 x 864");

        // The host's own resize later is a free size again: the surface fits it.
        frame.setSize (1200, 1200);
        editor->setBounds (frame.getLocalBounds());
        EXPECT_FALSE (editor->windowSize().hostKeepsItsWindow());
        EXPECT_NEAR (editor->windowSize().surfaceScale(), 1.2f, 1.0e-6f);
        frame.removeChildComponent (editor.get());
    }
}

TEST_F (WindowSize, AHostThatTakesTheSizeShowsItWhole)
{
    HostFrame frame (false);
    frame.setSize (1000, 864);
    frame.addAndMakeVisible (*editor);
    editor->setBounds (frame.getLocalBounds());

    // The host follows the editor, as most do.
    editor->setScale (0.7f);
    frame.setSize (700, 605);
    runMessagesFor (500);
    EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (700, 605));
    EXPECT_FALSE (editor->windowSize().hostKeepsItsWindow());
    EXPECT_NEAR (editor->windowSize().surfaceScale(), 0.7f, 1.0e-6f);
    EXPECT_EQ (tickedSizes (*editor).joinIntoString (","), "70 %");
    frame.removeChildComponent (editor.get());
}
