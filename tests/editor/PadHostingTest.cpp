// The pad key and the pad panel as the window hosts them: opening and closing, the one-at-a-time
// rule with the RANDOM dock and the RESET panel, where the panel sits, the skin's colours and
// Escape, which closes it from the window and, one message-loop turn later, from the panel.
#include "EditorRig.h"
#include "editor/EditorSettings.h"
#include "editor/ZelkTornavelEditor.h"
#include "pad/PadPanel.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/ViewHarness.h"
#include "ui/Skins.h"

#include <gtest/gtest.h>

namespace juce
{
// JUCE's own one-message step of its dispatch loop (the Linux message queue); modal loops are
// off in this build, so the tests turn the loop by hand.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
void runPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

struct EditorWithPad : public zelk::test::EditorRig
{
    void TearDown() override
    {
        EditorRig::TearDown();
        runPendingMessages();
    }
    void clickPadKey() const
    {
        ASSERT_TRUE (editor->padKey.onClick != nullptr);
        editor->padKey.onClick();
    }

    zelk::test::SkinScope keepSkin { zelk::tornavel::currentSkin };
};
} // namespace

TEST_F (EditorWithPad, ThePadKeyOpensAndClosesThePanelOverTheLowerHalf)
{
    EXPECT_EQ (editor->padPanel, nullptr) << "closed when the window opens";
    EXPECT_FALSE (editor->padKey.getToggleState());

    clickPadKey();
    ASSERT_NE (editor->padPanel, nullptr);
    EXPECT_TRUE (editor->padKey.getToggleState());
    EXPECT_EQ (editor->padPanel->getParentComponent(), &editor->content);
    EXPECT_TRUE (editor->padPanel->isVisible());
    EXPECT_EQ (editor->padPanel->getBounds(), juce::Rectangle<int> (150, 540, 700, 300));
    EXPECT_EQ (editor->content.getChildren().getLast(), editor->padPanel.get()) << "it lies over the controls";
    EXPECT_EQ (&editor->padPanel->engine, processor->padEngine.get());

    // A relayout (a resize, the VAIVEN mode) keeps it in place and on top.
    editor->setScale (1.75f);
    editor->layoutEditor();
    EXPECT_EQ (editor->padPanel->getBounds(), juce::Rectangle<int> (150, 540, 700, 300));
    EXPECT_EQ (editor->content.getChildren().getLast(), editor->padPanel.get());

    clickPadKey();
    EXPECT_EQ (editor->padPanel, nullptr);
    EXPECT_FALSE (editor->padKey.getToggleState());
    for (auto* child : editor->content.getChildren())
        EXPECT_EQ (dynamic_cast<zelk::pad::Panel*> (child), nullptr);
}

TEST_F (EditorWithPad, ThePadTheRandomDockAndTheResetPanelExcludeOneAnother)
{
    struct Case
    {
        const char* name;
        void (ZelkTornavelEditor::*openOther)();
        bool (*otherOpen) (const ZelkTornavelEditor&);
    };
    const Case cases[] = {
        { "RANDOM", &ZelkTornavelEditor::toggleRandomDock, [] (const ZelkTornavelEditor& e) { return e.randomDock != nullptr; } },
        { "RESET", &ZelkTornavelEditor::toggleResetPanel, [] (const ZelkTornavelEditor& e) { return e.resetPanel != nullptr; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The dock first, then the pad: the dock goes.
        (editor.get()->*c.openOther)();
        ASSERT_TRUE (c.otherOpen (*editor));
        clickPadKey();
        EXPECT_FALSE (c.otherOpen (*editor));
        EXPECT_FALSE (editor->randomKey.getToggleState());
        EXPECT_FALSE (editor->resetKey.getToggleState());
        ASSERT_NE (editor->padPanel, nullptr);

        // The pad first, then the dock: the pad goes.
        (editor.get()->*c.openOther)();
        EXPECT_TRUE (c.otherOpen (*editor));
        EXPECT_EQ (editor->padPanel, nullptr);
        EXPECT_FALSE (editor->padKey.getToggleState());
        (editor.get()->*c.openOther)();
        ASSERT_FALSE (c.otherOpen (*editor));
    }

    // HISTORY stands beside the pad: both stay open.
    editor->toggleHistory();
    clickPadKey();
    EXPECT_NE (editor->historyPanel, nullptr);
    EXPECT_NE (editor->padPanel, nullptr);
}

TEST_F (EditorWithPad, EscapeInTheWindowClosesThePadBeforeHistory)
{
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    editor->toggleHistory();
    clickPadKey();
    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_EQ (editor->padPanel, nullptr) << "the pad closes first";
    EXPECT_FALSE (editor->padKey.getToggleState());
    EXPECT_NE (editor->historyPanel, nullptr);
    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_EQ (editor->historyPanel, nullptr);
}

TEST_F (EditorWithPad, ThePanelsOwnCloseTakesEffectOneLoopTurnLater)
{
    clickPadKey();
    ASSERT_NE (editor->padPanel, nullptr);

    // Escape inside the panel: the panel is not destroyed under its own handler.
    EXPECT_TRUE (editor->padPanel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_NE (editor->padPanel, nullptr);
    runPendingMessages();
    EXPECT_EQ (editor->padPanel, nullptr);
    EXPECT_FALSE (editor->padKey.getToggleState());

    // Two CLOSE clicks before the loop turns: the second close finds the panel closed.
    clickPadKey();
    ASSERT_NE (editor->padPanel, nullptr);
    auto close = editor->padPanel->onClose;
    ASSERT_TRUE (close != nullptr);
    close();
    close();
    runPendingMessages();
    EXPECT_EQ (editor->padPanel, nullptr);
    EXPECT_FALSE (editor->padKey.getToggleState());

    // A close closed by the key in the meantime stays closed and does not reopen.
    clickPadKey();
    close = editor->padPanel->onClose;
    close();
    clickPadKey();
    runPendingMessages();
    EXPECT_EQ (editor->padPanel, nullptr);

    // A close that arrives after the window has gone does nothing, not even to the window the
    // host opens next (which may well stand where the old one stood).
    clickPadKey();
    close = editor->padPanel->onClose;
    close();
    editor.reset();
    editor.reset (dynamic_cast<ZelkTornavelEditor*> (processor->createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    clickPadKey();
    ASSERT_NE (editor->padPanel, nullptr);
    runPendingMessages();
    EXPECT_NE (editor->padPanel, nullptr) << "the old window's close left the new window's pad open";
    EXPECT_TRUE (editor->padKey.getToggleState());
    EXPECT_EQ (&editor->padPanel->engine, processor->padEngine.get()) << "the pad engine outlived the old window";
}

TEST_F (EditorWithPad, TheStyleFollowsTheSkinAndASkinChangeKeepsThePadOpen)
{
    using zelk::tornavel::Palette;
    editor->applySkin (0);
    clickPadKey();
    ASSERT_NE (editor->padPanel, nullptr);

    const bool flipped = ! processor->padEngine->direction (2);
    processor->padEngine->setPadProperty ("d2", flipped);

    for (int skin : { 1, 0 })
    {
        SCOPED_TRACE (skin);
        editor->applySkin (skin);
        ASSERT_NE (editor->padPanel, nullptr) << "rebuilt, still open";
        EXPECT_TRUE (editor->padKey.getToggleState());
        EXPECT_EQ (editor->padPanel->getBounds(), juce::Rectangle<int> (150, 540, 700, 300));
        EXPECT_EQ (processor->padEngine->direction (2), flipped) << "the settings live in the engine";

        const auto& palette = skin == 0 ? zelk::tornavel::zelkPalette() : zelk::tornavel::nochePalette();
        const auto& style = editor->padPanel->style;
        EXPECT_EQ (style.title, "WXYZ");
        EXPECT_EQ (style.background, palette[Palette::background]);
        EXPECT_EQ (style.well, palette[Palette::well]);
        EXPECT_EQ (style.text, palette[Palette::ink]);
        EXPECT_EQ (style.dimText, zelk::tornavel::readableColour (palette[Palette::dim], palette[Palette::panel], 5.0));
        EXPECT_EQ (style.accent, palette[Palette::cool]);
        EXPECT_EQ (style.line, palette[Palette::shade]);

        // Every text of the panel reads at 14 at least.
        ASSERT_TRUE (style.font != nullptr);
        for (float asked : { 10.5f, 11.0f, 14.0f })
            EXPECT_FLOAT_EQ (style.font (asked).getHeight(), 14.0f) << asked;
        EXPECT_FLOAT_EQ (style.font (20.0f).getHeight(), 20.0f);
        EXPECT_FLOAT_EQ (style.font (11.0f).getExtraKerningFactor(), 0.06f);
        EXPECT_TRUE (style.drawFrame != nullptr);
    }
}

TEST_F (EditorWithPad, SnapshotWithThePadOpen)
{
    for (int skin : { 0, 1 })
        for (float scale : { 1.0f, 1.75f })
        {
            const juce::String name = juce::String ("editor-") + (skin == 0 ? "zelk" : "noche") + "-padpanel-"
                                      + juce::String (juce::roundToInt (scale * 100.0f));
            SCOPED_TRACE (name);
            editor->applySkin (skin);
            editor->setScale (scale);
            if (editor->padPanel == nullptr)
                clickPadKey();
            editor->timerCallback();
            editor->titleReveal.slots.clear();
            const auto image = zelk::test::render (*editor);
            zelk::test::writeSnapshot (image, name);
            const auto padArea = (editor->padPanel->getBounds().toFloat() * scale).toNearestInt();
            EXPECT_TRUE (zelk::test::hasInk (image, padArea));
        }
}
