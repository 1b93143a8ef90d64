// The window's size as hosts handle it: the view menu's sizes, and a host that keeps its window
// at the size it had, in the two ways plug-in wrappers pass that on: by putting the editor back
// to the frame's size, or by leaving it smaller inside the frame. Either way the chosen size
// shows centred in the host's frame, the status line says why, and the view menu ticks it.
#include "EditorRig.h"
#include "GeometryPrinters.h"
#include "support/ViewHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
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

//==============================================================================
// The standalone program's window on a real display (run under a virtual display by
// tests/editor/CMakeLists.txt; skipped elsewhere): a stored size that fits the screen once the
// window's frame can be measured comes back, though the room reserved before the window showed
// was too small for it; and a new editor for a window that shows (Options, "Reset to default
// state") opens at it at once.
namespace
{
// The standalone window around the editor: borders of 4 and a title bar of 26 above, following
// the editor's size as JUCE's standalone window does.
struct StandaloneFrame : public juce::Component
{
    static constexpr int border = 4, titleBar = 26;
    static juce::Point<int> frameSize() { return { 2 * border, 2 * border + titleBar }; }
    void hold (juce::Component& editor)
    {
        addAndMakeVisible (editor);
        editor.setTopLeftPosition (border, border + titleBar);
        childBoundsChanged (&editor);
    }
    void childBoundsChanged (juce::Component* child) override
    {
        setSize (child->getWidth() + frameSize().x, child->getHeight() + frameSize().y);
    }
};

struct WindowSizeOnDesktop : public ::testing::Test
{
    void SetUp() override
    {
        if (std::getenv ("ZELK_UNDER_XVFB") == nullptr)
            GTEST_SKIP() << "needs the virtual display of WindowSizeOnDesktop.UnderVirtualDisplay";
        zelk::test::ignoreXErrors();
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        ASSERT_NE (display, nullptr);
        area = display->userArea;

        // A size between the menu's that fits the room the frame leaves, but not the room
        // reserved for a frame before the window shows.
        const auto measured = juce::Point<int> (area.getWidth(), area.getHeight()) - StandaloneFrame::frameSize();
        wanted = std::floor (100.0f * std::min ((float) measured.x / 1000.0f, (float) measured.y / 864.0f)) / 100.0f;
        ASSERT_TRUE (zelk::tornavel::editor::scaleFits (wanted, measured));

        auto settings = zelk::tornavel::editor::openSettingsFile();
        settings->clear();
        settings->setValue ("scale", (double) wanted);
        settings->saveIfNeeded();

        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        processor = std::make_unique<ZelkTornavelProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }

    void TearDown() override
    {
        zelk::tornavel::editor::standaloneWindowFrame() = nullptr;
        if (editor != nullptr)
            frame.removeChildComponent (editor.get());
        editor.reset();
        processor.reset();
        frame.removeFromDesktop();
    }

    void openEditor()
    {
        editor.reset (dynamic_cast<ZelkTornavelEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
    }

    juce::Point<int> editorSize() const { return { editor->getWidth(), editor->getHeight() }; }

    // Turns the message loop until the editor has `size`, two seconds at most.
    bool reaches (juce::Point<int> size)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (2);
        while (editorSize() != size && std::chrono::steady_clock::now() < end)
            runMessagesFor (20);
        return editorSize() == size;
    }

    juce::Rectangle<int> area;
    float wanted = 1.0f;
    std::unique_ptr<ZelkTornavelProcessor> processor;
    std::unique_ptr<ZelkTornavelEditor> editor;
    StandaloneFrame frame;
};
} // namespace

TEST_F (WindowSizeOnDesktop, AStoredSizeThatFitsOnceTheFrameIsMeasuredComesBack)
{
    openEditor();
    const auto storedSize = zelk::tornavel::editor::windowSizeForScale (wanted);
    ASSERT_NE (editorSize(), storedSize) << "the room reserved before the window shows holds it already: nothing to try";

    frame.hold (*editor);
    frame.addToDesktop (0);
    frame.setTopLeftPosition (area.getPosition());
    frame.setVisible (true);
    EXPECT_TRUE (reaches (storedSize)) << "the window stays at " << editorSize().toString() << ", not the stored "
                                       << storedSize.toString();
    EXPECT_TRUE (area.contains (frame.getScreenBounds())) << "whole on the screen";
    EXPECT_NEAR (zelk::tornavel::editor::openSettingsFile()->getDoubleValue ("scale"), wanted, 1.0e-6) << "the choice stays";
    EXPECT_TRUE (editor->windowSize().fitsOnScreen (wanted)) << "the view menu offers the size it opened at";
}

TEST_F (WindowSizeOnDesktop, ANewEditorForAWindowThatShowsOpensAtTheStoredSize)
{
    // The standalone program measures its window's frame while it shows; a reset builds a new
    // editor before that window holds it.
    openEditor();
    frame.hold (*editor);
    frame.addToDesktop (0);
    frame.setTopLeftPosition (area.getPosition());
    frame.setVisible (true);
    const auto storedSize = zelk::tornavel::editor::windowSizeForScale (wanted);
    ASSERT_TRUE (reaches (storedSize));

    zelk::tornavel::editor::standaloneWindowFrame() = [this]() -> std::optional<juce::Point<int>> {
        if (! frame.isShowing())
            return std::nullopt;
        return StandaloneFrame::frameSize();
    };
    frame.removeChildComponent (editor.get());
    editor.reset();
    openEditor();
    EXPECT_EQ (editorSize(), storedSize) << "a reset drops the window to another size";
}
