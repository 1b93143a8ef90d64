#pragma once

// A processor over user folders that are not there yet (the presets and the folders beside
// them), with an empty undo history; the folders go again after the test. HOME points at the
// test run's own temporary folder (TestMain.cpp), never at a real user's.

#include "processor/UserFiles.h"
#include "processor/ZelkTornavelProcessor.h"

#include <gtest/gtest.h>

namespace zelk::test
{
struct UserFoldersRig : ::testing::Test
{
    void SetUp() override
    {
        zelk::tornavel::presetsFolder().getParentDirectory().deleteRecursively();
        p.undoHistory().clearUndoHistory();
    }
    void TearDown() override { zelk::tornavel::presetsFolder().getParentDirectory().deleteRecursively(); }

    ZelkTornavelProcessor p;
};
} // namespace zelk::test
