// A processor with its window open, as a host holds them, on a fresh settings file; the base of
// the window's test fixtures.
#pragma once

#include "editor/EditorSettings.h"
#include "editor/ZelkTornavelEditor.h"
#include "processor/UndoNames.h"
#include "processor/ZelkTornavelProcessor.h"
#include "ui/views/HistoryPanel.h"
#include "ui/views/PadPanel.h"
#include "ui/views/RandomDock.h"

#include <gtest/gtest.h>

#include <memory>

namespace juce
{
// JUCE's own one-message step of its dispatch loop (the Linux message queue); modal loops are
// off in this build, so the tests turn the loop by hand.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace zelk::test
{
// Delivers the messages that wait, as the loop would after the current event.
inline void runPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

struct EditorRig : public ::testing::Test
{
    void SetUp() override
    {
        if (auto file = zelk::tornavel::editor::openSettingsFile())
        {
            file->clear();
            file->saveIfNeeded();
        }
        processor = std::make_unique<ZelkTornavelProcessor>();
        editor.reset (dynamic_cast<ZelkTornavelEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
    }

    void setPlain (int index, float plain)
    {
        auto* param = &processor->parameter (index);
        param->setValueNotifyingHost (param->convertTo0to1 (plain));
    }

    // A control of the window moves the parameter: one change gesture on the message thread.
    void userSets (int index, float plain)
    {
        auto* param = &processor->parameter (index);
        param->beginChangeGesture();
        setPlain (index, plain);
        param->endChangeGesture();
    }

    // A step of the user's under its own name, as a view names its edit.
    void namedStep (const juce::String& name, int index, float plain)
    {
        processor->beginUserStep (zelk::tornavel::stampUndoName (name), false);
        userSets (index, plain);
    }

    float plain (int index) const
    {
        auto* param = &processor->parameter (index);
        return param->convertFrom0to1 (param->getValue());
    }

    juce::String stepLabel() const { return zelk::tornavel::undoStepLabel (processor->undoHistory().getUndoDescription()); }

    std::unique_ptr<ZelkTornavelProcessor> processor;
    std::unique_ptr<ZelkTornavelEditor> editor;
};
} // namespace zelk::test
