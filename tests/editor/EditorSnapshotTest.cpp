// The whole window as a user sees it, in both skins, both VAIVEN layouts, at 100 % and 175 %,
// written to build/snapshots/ to be looked at. The assertions check what a picture can show
// without comparing pixels: every panel and control area holds drawing, and the cached static
// layer is reused until the skin, the size or a lit panel changes.
#include "editor/EditorSettings.h"
#include "editor/ZelkTornavelEditor.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/ViewHarness.h"
#include "ui/Skins.h"

#include <gtest/gtest.h>

namespace
{
using namespace zelk::tornavel::editor;
namespace idx = zelk::tornavel::idx;
} // namespace

TEST (EditorSnapshots, BothSkinsBothLayoutsTwoSizes)
{
    if (auto file = openSettingsFile())
        file->clear();
    zelk::test::SkinScope keepSkin (zelk::tornavel::currentSkin);
    ZelkTornavelProcessor processor;
    std::unique_ptr<ZelkTornavelEditor> editor (dynamic_cast<ZelkTornavelEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);

    // Something to see: FOLLOW and LFO 1 lit, a status and a hint.
    auto set = [&processor] (int i, float plain) {
        processor.params[i]->setValueNotifyingHost (processor.params[i]->convertTo0to1 (plain));
    };
    set (idx::followOn, 1.0f);
    set (idx::lfoFirst, 1.0f);
    set (idx::vaivenFirst, 1.0f);

    for (int skin : { 0, 1 })
        for (bool pad : { false, true })
            for (float scale : { 1.0f, 1.75f })
            {
                const juce::String name = juce::String ("editor-") + (skin == 0 ? "zelk" : "noche") + (pad ? "-pad" : "-line") + "-"
                                          + juce::String (juce::roundToInt (scale * 100.0f));
                SCOPED_TRACE (name);
                editor->applySkin (skin);
                set (idx::vaivenFirst + 8, pad ? 1.0f : 0.0f);
                editor->setScale (scale);
                editor->timerCallback();
                editor->showStatus ("MIDI LEARN  |  MOVE A CONTROLLER FOR EDGE");
                editor->titleReveal.slots.clear(); // the title as it stands after its reveal

                EXPECT_EQ (editor->getWidth(), juce::roundToInt (1000.0f * scale));
                const auto image = zelk::test::render (*editor);
                zelk::test::writeSnapshot (image, name);

                // Every module panel and the area of every shown control holds drawing.
                for (int z = 0; z < kNumModuleZones; ++z)
                    EXPECT_TRUE (zelk::test::hasInk (image, (zoneBounds (z).toFloat() * scale).toNearestInt())) << z;
                for (int i = 0; i < kNumControls; ++i)
                {
                    auto& c = editor->component ((Control) i);
                    if (c.isVisible() && i != index (Control::nameSpot))
                        EXPECT_TRUE (zelk::test::hasInk (image, (c.getBounds().toFloat() * scale).toNearestInt()))
                            << controlCatalogue()[(size_t) i].member;
                }
            }
}

TEST (EditorPainting, StillPartsArePaintedOncePerSkinScaleModeAndLitPanels)
{
    if (auto file = openSettingsFile())
        file->clear();
    zelk::test::SkinScope keepSkin (zelk::tornavel::currentSkin);
    ZelkTornavelProcessor processor;
    std::unique_ptr<ZelkTornavelEditor> editor (dynamic_cast<ZelkTornavelEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    auto set = [&processor] (int i, float plain) {
        processor.params[i]->setValueNotifyingHost (processor.params[i]->convertTo0to1 (plain));
    };
    auto frame = [&editor] { (void) zelk::test::render (*editor); };

    frame();
    const int first = editor->staticLayerBuilds();
    EXPECT_GE (first, 1);
    for (int i = 0; i < 3; ++i)
    {
        editor->timerCallback();
        editor->showStatus ("A STATUS");
        frame();
    }
    EXPECT_EQ (editor->staticLayerBuilds(), first) << "ticks, statuses and the title reuse the still layer";

    set (idx::sparksOn, 1.0f - processor.rawValues[idx::sparksOn]->load());
    editor->timerCallback();
    frame();
    EXPECT_EQ (editor->staticLayerBuilds(), first + 1) << "a panel lit or dimmed";

    editor->applySkin (1 - zelk::tornavel::currentSkin);
    frame();
    EXPECT_EQ (editor->staticLayerBuilds(), first + 2) << "another skin";

    editor->setScale (1.5f);
    frame();
    EXPECT_EQ (editor->staticLayerBuilds(), first + 3) << "another size";
    frame();
    EXPECT_EQ (editor->staticLayerBuilds(), first + 3);

    set (idx::vaivenFirst + 8, 1.0f - processor.rawValues[idx::vaivenFirst + 8]->load());
    editor->timerCallback();
    frame();
    EXPECT_EQ (editor->staticLayerBuilds(), first + 4) << "the other VAIVEN layout moves the captions";
}
