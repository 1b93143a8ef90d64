// The whole window as a user sees it, in both skins, both VAIVEN layouts, at 100 % and 175 %,
// written to build/snapshots/ to be looked at. The assertions check what a picture can show
// without comparing pixels: every panel and control area holds drawing, and the cached static
// layer is reused until the skin, the size or a lit panel changes. A frame's repaint of a few
// areas must paint there what a paint of the whole window paints.
#include "editor/EditorSettings.h"
#include "editor/ZelkTornavelEditor.h"
#include "factory/FactoryPresets.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/ViewHarness.h"
#include "ui/widgets/ControlLook.h"
#include "ui/widgets/Skins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace
{
using namespace zelk::tornavel::editor;
namespace idx = zelk::tornavel::idx;

// An editor on a fresh settings file, the title as it stands after its reveal; the processor may
// hold a factory preset before the window opens.
struct PaintedEditor
{
    explicit PaintedEditor (int rowBeforeOpening = -1)
    {
        if (auto file = openSettingsFile())
            file->clear();
        if (rowBeforeOpening >= 0)
            processor.loadFactoryPreset (rowBeforeOpening);
        editor.reset (dynamic_cast<ZelkTornavelEditor*> (processor.createEditorIfNeeded()));
    }
    void set (int i, float plain) { processor.parameter (i).setValueNotifyingHost (processor.parameter (i).convertTo0to1 (plain)); }
    void settle()
    {
        editor->timerCallback();
        editor->frame().titleReveal().slots.clear();
    }
    // In a skin at a scale, settled.
    void show (int skin, float scale)
    {
        editor->applySkin (skin);
        editor->setScale (scale);
        settle();
    }

    zelk::test::SkinScope keepSkin { zelk::tornavel::currentSkin };
    ZelkTornavelProcessor processor;
    std::unique_ptr<ZelkTornavelEditor> editor;
};

juce::Rectangle<int> wholePixelsWithin (juce::Rectangle<float> r)
{
    return juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (r.getX()), (int) std::ceil (r.getY()),
                                                     (int) std::floor (r.getRight()), (int) std::floor (r.getBottom()));
}
} // namespace

TEST (EditorSnapshots, BothSkinsBothLayoutsTwoSizes)
{
    PaintedEditor p;
    ASSERT_NE (p.editor, nullptr);
    auto& editor = p.editor;

    // Something to see: FOLLOW and LFO 1 lit, a status and a hint.
    p.set (idx::followOn, 1.0f);
    p.set (idx::lfoFirst, 1.0f);
    p.set (idx::vaivenFirst, 1.0f);

    for (int skin : { 0, 1 })
        for (bool pad : { false, true })
            for (float scale : { 1.0f, 1.75f })
            {
                const juce::String name = juce::String ("editor-") + (skin == 0 ? "zelk" : "noche") + (pad ? "-pad" : "-line") + "-"
                                          + juce::String (juce::roundToInt (scale * 100.0f));
                SCOPED_TRACE (name);
                editor->applySkin (skin);
                p.set (idx::vaivenFirst + 8, pad ? 1.0f : 0.0f);
                editor->setScale (scale);
                editor->timerCallback();
                editor->showStatus ("MIDI LEARN  |  MOVE A CONTROLLER FOR EDGE");
                editor->frame().titleReveal().slots.clear(); // the title as it stands after its reveal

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
                    {
                        EXPECT_TRUE (zelk::test::hasInk (image, (c.getBounds().toFloat() * scale).toNearestInt()))
                            << controlCatalogue()[(size_t) i].member;
                    }
                }
            }
}

TEST (EditorPainting, StillPartsArePaintedOncePerSkinScaleModeAndLitPanels)
{
    PaintedEditor p;
    ASSERT_NE (p.editor, nullptr);
    auto& editor = p.editor;
    auto& processor = p.processor;
    auto frame = [&editor] { (void) zelk::test::render (*editor); };

    frame();
    const int first = editor->painter().staticLayerBuilds();
    EXPECT_GE (first, 1);
    for (int i = 0; i < 3; ++i)
    {
        editor->timerCallback();
        editor->showStatus ("A STATUS");
        frame();
    }
    EXPECT_EQ (editor->painter().staticLayerBuilds(), first) << "ticks, statuses and the title reuse the still layer";

    p.set (idx::sparksOn, 1.0f - processor.rawValue (idx::sparksOn));
    editor->timerCallback();
    frame();
    EXPECT_EQ (editor->painter().staticLayerBuilds(), first + 1) << "a panel lit or dimmed";

    editor->applySkin (1 - zelk::tornavel::currentSkin);
    frame();
    EXPECT_EQ (editor->painter().staticLayerBuilds(), first + 2) << "another skin";

    editor->setScale (1.5f);
    frame();
    EXPECT_EQ (editor->painter().staticLayerBuilds(), first + 3) << "another size";
    frame();
    EXPECT_EQ (editor->painter().staticLayerBuilds(), first + 3);

    p.set (idx::vaivenFirst + 8, 1.0f - processor.rawValue (idx::vaivenFirst + 8));
    editor->timerCallback();
    frame();
    EXPECT_EQ (editor->painter().staticLayerBuilds(), first + 4) << "the other VAIVEN layout moves the captions";
}

TEST (EditorPainting, TheStepLanesCoverTheirBoundsButTheCorners)
{
    // The surface paints nothing of its own under the lanes' cover: the lanes must paint every
    // pixel of it opaquely, in both skins, on both engines, at any size.
    PaintedEditor p;
    ASSERT_NE (p.editor, nullptr);
    for (int skin : { 0, 1 })
        for (float engine : { 0.0f, 1.0f })
            for (float scale : { 1.0f, 1.75f, 1.3f })
            {
                SCOPED_TRACE (juce::String (skin) + " " + juce::String (engine) + " " + juce::String (scale));
                p.editor->applySkin (skin);
                p.set (idx::engine, engine);
                p.settle();
                const auto image = zelk::test::render (p.editor->control<ZelkTornavelEditor::Control::wheel>(), scale);
                int uncovered = 0;
                for (const auto& r : wheelCover (p.editor->control<ZelkTornavelEditor::Control::wheel>().getLocalBounds()))
                {
                    const auto pixels = wholePixelsWithin (r.toFloat() * scale).getIntersection (image.getBounds());
                    ASSERT_FALSE (pixels.isEmpty());
                    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
                        for (int x = pixels.getX(); x < pixels.getRight(); ++x)
                            uncovered += image.getPixelAt (x, y).getAlpha() < 255 ? 1 : 0;
                }
                EXPECT_EQ (uncovered, 0);
            }
}

TEST (EditorPainting, ARepaintOfWhatMovedPaintsWhatTheWholeWindowPaints)
{
    PaintedEditor p;
    ASSERT_NE (p.editor, nullptr);
    auto& editor = *p.editor;
    p.set (idx::lfoFirst, 1.0f);
    p.set (idx::vaivenFirst, 1.0f);
    for (int skin : { 0, 1 })
        for (float scale : { 1.0f, 1.75f, 1.3f })
        {
            SCOPED_TRACE (juce::String (skin) + " " + juce::String (scale));
            p.show (skin, scale);
            editor.showStatus ("A STATUS");
            const auto whole = zelk::test::render (editor);

            // What moves on stage: the lanes, the scopes, a knob, the strip, the status line.
            juce::RectangleList<int> moved;
            for (juce::Component* c : std::initializer_list<juce::Component*> { &editor.control<ZelkTornavelEditor::Control::wheel>(), &editor.control<ZelkTornavelEditor::Control::lfoScope1>(),
                                                                                 &editor.control<ZelkTornavelEditor::Control::lfoScope3>(), &editor.control<ZelkTornavelEditor::Control::edgeKnob>(),
                                                                                 &editor.control<ZelkTornavelEditor::Control::vaivenStrip>() })
                moved.add ((c->getBounds().toFloat() * scale).getSmallestIntegerContainer());
            moved.add ((statusStrip().toFloat() * scale).getSmallestIntegerContainer());

            auto frame = whole.createCopy();
            {
                juce::Graphics g (frame);
                g.setColour (juce::Colours::magenta);
                g.fillRectList (moved);
                g.reduceClipRegion (moved);
                editor.paintEntireComponent (g, true);
            }
            // The picture's light buffer may round a level apart from one paint to the next; a
            // part left unpainted or painted wrong shows far more.
            auto apart = [] (juce::Colour a, juce::Colour b) {
                return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                   std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
            };
            int differing = 0;
            for (const auto& r : moved)
                for (int y = r.getY(); y < r.getBottom(); ++y)
                    for (int x = r.getX(); x < r.getRight(); ++x)
                        differing += apart (frame.getPixelAt (x, y), whole.getPixelAt (x, y)) > 3 ? 1 : 0;
            EXPECT_EQ (differing, 0);
        }
}

TEST (EditorPainting, ControlsCutByTheRepaintedAreaPaintWhatJucesClipPaints)
{
    // The window's controls clip themselves to their bounds, and skip a paint whose area misses
    // them, rather than have JUCE cut the area to each of them. Bands across the window cut many
    // controls in part, miss others and cross the gaps between them: the pixels must be those
    // JUCE's own clipping gives, at a plain scale and at the scales that round the bounds.
    PaintedEditor p;
    ASSERT_NE (p.editor, nullptr);
    auto& editor = *p.editor;
    auto& surface = *editor.control<ZelkTornavelEditor::Control::edgeKnob>().getParentComponent();
    int clippingThemselves = 0;
    for (auto* child : surface.getChildren())
        clippingThemselves += child->isPaintingUnclipped() ? 1 : 0;
    EXPECT_GT (clippingThemselves, 40); // the knobs, faders and keys
    const auto letJuceClip = [&surface] (bool juceClips) {
        for (auto* child : surface.getChildren())
            if (child->getNumChildComponents() == 0 && zelk::tornavel::ui::lookOf (*child) != nullptr)
                child->setPaintingIsUnclipped (! juceClips);
    };

    const auto wheelArea = editor.control<ZelkTornavelEditor::Control::wheel>().getBounds();
    for (int skin : { 0, 1 })
        for (float scale : { 1.0f, 1.75f, 1.3f })
        {
            SCOPED_TRACE (juce::String (skin) + " " + juce::String (scale));
            p.show (skin, scale);
            juce::RectangleList<int> bands;
            for (int y : { 101, 187, 380, 430, 530, 600, 666, 780, 805 })
                bands.add ((juce::Rectangle<float> (0.0f, (float) y, 1000.0f, 7.0f) * scale).getSmallestIntegerContainer());
            bands.add ((juce::Rectangle<float> (747.0f, 0.0f, 9.0f, 864.0f) * scale).getSmallestIntegerContainer());
            // Left out: the picture, which moves from one paint to the next.
            bands.subtract ((wheelArea.toFloat() * scale).getSmallestIntegerContainer().expanded (2));

            const auto paintBands = [&] {
                juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
                juce::Graphics g (image);
                g.setColour (juce::Colours::magenta);
                g.fillRectList (bands);
                g.reduceClipRegion (bands);
                editor.paintEntireComponent (g, true);
                return image;
            };
            letJuceClip (true);
            const auto clippedByJuce = paintBands();
            letJuceClip (false);
            const auto clippedThemselves = paintBands();

            int differing = 0;
            for (const auto& r : bands)
                for (int y = r.getY(); y < r.getBottom(); ++y)
                    for (int x = r.getX(); x < r.getRight(); ++x)
                        differing += clippedThemselves.getPixelAt (x, y) != clippedByJuce.getPixelAt (x, y) ? 1 : 0;
            EXPECT_EQ (differing, 0);
        }
}

TEST (EditorSnapshots, TheRandomDockInBothSkins)
{
    PaintedEditor p;
    ASSERT_NE (p.editor, nullptr);
    for (int skin : { 0, 1 })
    {
        const juce::String name = juce::String ("editor-") + (skin == 0 ? "zelk" : "noche") + "-random-dock";
        SCOPED_TRACE (name);
        p.editor->applySkin (skin);
        if (p.editor->panels().randomDock() == nullptr)
            p.editor->panels().toggle (ZelkTornavelEditor::PanelKind::randomDock);
        ASSERT_NE (p.editor->panels().randomDock(), nullptr);
        p.editor->panels().randomDock()->setOriginalButton (true, false);
        p.settle();
        const auto image = zelk::test::render (*p.editor);
        zelk::test::writeSnapshot (image, name);

        // AMOUNT has room to drag, on its own row beside the quick picks.
        const auto& dock = *p.editor->panels().randomDock();
        EXPECT_GE (dock.amountSlider.getWidth(), 90);
        EXPECT_GT (dock.amountSlider.getX(), dock.quickButtons.back().button->getRight());
        EXPECT_TRUE (zelk::test::hasInk (image, dock.getBounds()));
    }
}

TEST (EditorPainting, TheWindowIsOpaqueAndPaintsEveryPixelOfItself)
{
    // The window tells the host's frame (and the standalone's) that nothing behind it shows, so
    // theirs is not painted first: at any size and any pixel scale it must then cover itself.
    PaintedEditor p;
    ASSERT_NE (p.editor, nullptr);
    EXPECT_TRUE (p.editor->isOpaque());
    const juce::Point<int> sizes[] = { { 1000, 864 }, { 1500, 966 }, { 640, 480 }, { 1200, 1200 }, { 700, 605 } };
    for (int skin : { 0, 1 })
        for (auto size : sizes)
            for (float scale : { 1.0f, 1.5f })
            {
                SCOPED_TRACE (juce::String (skin) + " " + juce::String (size.x) + "x" + juce::String (size.y) + " " + juce::String (scale));
                p.editor->applySkin (skin);
                p.editor->setSize (size.x, size.y);
                p.settle();
                // Into a transparent image of its own: a snapshot of an opaque component is
                // taken without alpha, which would hide a pixel left unpainted.
                juce::Image image (juce::Image::ARGB, (int) std::lround ((float) size.x * scale),
                                   (int) std::lround ((float) size.y * scale), true);
                {
                    juce::Graphics g (image);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    p.editor->paintEntireComponent (g, true);
                }
                int seeThrough = 0;
                for (int y = 0; y < image.getHeight(); ++y)
                    for (int x = 0; x < image.getWidth(); ++x)
                        seeThrough += image.getPixelAt (x, y).getAlpha() < 255 ? 1 : 0;
                EXPECT_EQ (seeThrough, 0);
            }
}

TEST (EditorPainting, AnyWindowShowsTheWholeSurfaceCentredOnTheBackground)
{
    // A host may give the window any size: the surface scales to fit both sides, centred, the
    // rest of the window shows the background, and nothing of the surface is cut off.
    PaintedEditor p;
    ASSERT_NE (p.editor, nullptr);
    const juce::Point<int> sizes[] = { { 1500, 966 }, { 1000, 1200 }, { 640, 480 }, { 1200, 1200 } };
    for (int skin : { 0, 1 })
        for (auto size : sizes)
        {
            const juce::String name = juce::String ("editor-") + (skin == 0 ? "zelk" : "noche") + "-window-"
                                      + juce::String (size.x) + "x" + juce::String (size.y);
            SCOPED_TRACE (name);
            p.editor->applySkin (skin);
            p.editor->setSize (size.x, size.y);
            p.settle();

            const float scale = std::min ((float) size.x / 1000.0f, (float) size.y / 864.0f);
            EXPECT_NEAR (p.editor->windowSize().surfaceScale(), scale, 1.0e-5f);
            const auto surface = juce::Rectangle<float> (1000.0f * scale, 864.0f * scale)
                                     .withCentre ({ 0.5f * (float) size.x, 0.5f * (float) size.y });
            const auto shown = p.editor->surface().getBounds().toFloat().transformedBy (p.editor->surface().getTransform());
            EXPECT_NEAR (shown.getX(), surface.getX(), 0.5f);
            EXPECT_NEAR (shown.getY(), surface.getY(), 0.5f);
            EXPECT_TRUE (p.editor->getLocalBounds().toFloat().expanded (0.01f).contains (shown)) << shown.toString();

            const auto image = zelk::test::render (*p.editor);
            zelk::test::writeSnapshot (image, name);
            const auto background = zelk::tornavel::currentPalette()[zelk::tornavel::Palette::background];
            const auto inside = wholePixelsWithin (shown);
            // The margins beside or above and below the surface (the resize corner aside).
            for (int y = 0; y < size.y; y += 7)
                for (int x = 0; x < size.x; x += 7)
                    if (! inside.expanded (1).contains (x, y) && ! (x > size.x - 24 && y > size.y - 24))
                    {
                        ASSERT_EQ (image.getPixelAt (x, y), background) << x << ", " << y;
                    }
            // Its own shading reaches its first and last rows and columns: all of it is in the window.
            const int middle = inside.getCentreX(), high = inside.getY() + inside.getHeight() / 10;
            for (auto edge : { juce::Point<int> (middle, inside.getY()), juce::Point<int> (middle, inside.getBottom() - 1),
                               juce::Point<int> (inside.getX(), high), juce::Point<int> (inside.getRight() - 1, high) })
                EXPECT_NE (image.getPixelAt (edge.x, edge.y), background) << edge.toString();
            // The pixel column and row the surface covers only in part blend it with the background.
            const auto between = [] (juce::Colour c, juce::Colour a, juce::Colour b) {
                const auto within = [] (int v, int from, int to) { return v >= std::min (from, to) - 2 && v <= std::max (from, to) + 2; };
                return within (c.getRed(), a.getRed(), b.getRed()) && within (c.getGreen(), a.getGreen(), b.getGreen())
                       && within (c.getBlue(), a.getBlue(), b.getBlue());
            };
            for (int y = inside.getY(); y < inside.getBottom() && inside.getRight() < size.x; y += 5)
            {
                ASSERT_TRUE (between (image.getPixelAt (inside.getRight(), y), background, image.getPixelAt (inside.getRight() - 1, y)))
                    << "x " << inside.getRight() << ", y " << y;
            }
            for (int x = inside.getX(); x < inside.getRight() && inside.getBottom() < size.y; x += 5)
            {
                ASSERT_TRUE (between (image.getPixelAt (x, inside.getBottom()), background, image.getPixelAt (x, inside.getBottom() - 1)))
                    << "x " << x << ", y " << inside.getBottom();
            }
        }
}

TEST (EditorPainting, TheLastRowAndColumnAreTheBackgroundAtEverySize)
{
    // Where the scaled surface ends inside a pixel (864 x 0.7 = 604.8 rows in a 605 row window),
    // that pixel is the surface's edge over the window's background, never the cached layer's
    // unpainted memory.
    PaintedEditor p;
    ASSERT_NE (p.editor, nullptr);
    auto& editor = *p.editor;
    for (int skin : { 0, 1 })
        for (float scale : { 0.7f, 0.85f, 1.0f, 1.15f, 1.3f, 1.5f, 1.75f, 0.93f })
        {
            SCOPED_TRACE (juce::String (skin) + " " + juce::String (scale));
            editor.applySkin (skin);
            if (scale == 0.93f)
                editor.setSize (931, 805); // a host's own size: the surface ends inside row 804
            else
                editor.setScale (scale);
            p.settle();
            const auto image = zelk::test::render (editor);
            const auto background = zelk::tornavel::currentPalette()[zelk::tornavel::Palette::background];
            // The surface's gradient ends in the background darkened by 0.25: an edge pixel lies
            // between that and the background, channel by channel.
            const auto edge = background.darker (0.25f);
            auto between = [&] (juce::Colour c) {
                auto within = [] (int v, int a, int b) { return v >= std::min (a, b) - 2 && v <= std::max (a, b) + 2; };
                return within (c.getRed(), background.getRed(), edge.getRed()) && within (c.getGreen(), background.getGreen(), edge.getGreen())
                       && within (c.getBlue(), background.getBlue(), edge.getBlue());
            };
            const int lastRow = image.getHeight() - 1, lastColumn = image.getWidth() - 1;
            int strays = 0;
            for (int x = 0; x < image.getWidth() - 30; ++x) // left of the resize corner
                strays += between (image.getPixelAt (x, lastRow)) ? 0 : 1;
            for (int y = image.getHeight() - 120; y < image.getHeight() - 30; ++y)
                strays += between (image.getPixelAt (lastColumn, y)) ? 0 : 1;
            EXPECT_LE (strays, 4) << "a speck of dust may lie on the edge; a row of them is memory";
        }
}

namespace
{
// The rows and columns of a strip that hold ink: pixels far from the ground at their row's left end.
juce::Rectangle<int> inkExtent (const juce::Image& strip)
{
    juce::Rectangle<int> ink;
    for (int y = 0; y < strip.getHeight(); ++y)
    {
        const auto ground = strip.getPixelAt (0, y);
        for (int x = 0; x < strip.getWidth(); ++x)
        {
            const auto c = strip.getPixelAt (x, y);
            const int distance = std::abs (c.getRed() - ground.getRed()) + std::abs (c.getGreen() - ground.getGreen())
                                 + std::abs (c.getBlue() - ground.getBlue());
            if (distance > 90)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
        }
    }
    return ink;
}
} // namespace

TEST (EditorSnapshots, TheTitlesKatakanaIsNoTallerThanItsCapitalsInBothSkins)
{
    // Mid-reveal every letter of the product word shows its katakana; the word's ink stays
    // within the landed word's: no taller than the capitals, inside the letters' cells.
    PaintedEditor p;
    ASSERT_NE (p.editor, nullptr);
    const float scale = 2.0f;
    const auto strip = (titleRevealStrip().toFloat() * scale).toNearestInt();
    for (int skin : { 0, 1 })
    {
        const juce::String name = juce::String ("editor-title-katakana-") + (skin == 0 ? "zelk" : "noche");
        SCOPED_TRACE (name);
        p.editor->applySkin (skin);
        p.settle();
        const auto landed = zelk::test::render (p.editor->surface(), scale).getClippedImage (strip);

        auto& reveal = p.editor->frame().titleReveal();
        reveal.start ("TORNAVEL", juce::Time::getMillisecondCounterHiRes());
        ASSERT_FALSE (reveal.slots.empty());
        const double now = juce::Time::getMillisecondCounterHiRes();
        reveal.endTime = now + 60000.0;
        for (auto& slot : reveal.slots)
        {
            ASSERT_EQ (slot.candidates.size(), 8u) << "three symbols, two digits, the katakana twice, the letter";
            slot.startTime = now - 5.5 * 95.0; // the sixth candidate: the katakana
        }
        const auto kana = zelk::test::render (p.editor->surface(), scale).getClippedImage (strip);
        zelk::test::writeSnapshot (kana.createCopy(), name);
        reveal.slots.clear();

        const auto word = inkExtent (landed), kanaInk = inkExtent (kana);
        ASSERT_FALSE (word.isEmpty());
        ASSERT_FALSE (kanaInk.isEmpty());
        EXPECT_GE (kanaInk.getY(), word.getY() - 2) << kanaInk.toString() << " over " << word.toString();
        EXPECT_LE (kanaInk.getBottom(), word.getBottom() + 2) << kanaInk.toString() << " over " << word.toString();
        EXPECT_LE (kanaInk.getRight(), word.getRight() + 2) << kanaInk.toString() << " over " << word.toString();
    }
}

TEST (EditorSnapshots, WithoutAudioTheLanesAndTheSceneShowTheGlassSoundLoaded)
{
    // No audio device: not one block has run, so the engine's display still holds what it was
    // made with (KNIFE, lanes of 16). The window opens on the sound the parameters hold: a GLASS
    // preset with lanes of 7, 16, 5 and 16 steps and the five GLASS shapes.
    const auto& rows = zelk::tornavel::factoryPresets();
    const auto row = std::find_if (rows.begin(), rows.end(), [] (const auto& r) { return r.name == "Every Kind Of Cut"; });
    ASSERT_NE (row, rows.end());
    PaintedEditor p ((int) (row - rows.begin()));
    ASSERT_NE (p.editor, nullptr);
    ASSERT_EQ (p.processor.rawValue (idx::engine), 1.0f);
    ASSERT_EQ (p.processor.lastBlockStamp(), 0u);
    ASSERT_EQ (p.processor.engineDisplay().engineBlend, 0.0f);

    auto& wheel = p.editor->control<ZelkTornavelEditor::Control::wheel>();
    for (int skin : { 0, 1 })
    {
        const juce::String name = juce::String ("editor-") + (skin == 0 ? "zelk" : "noche") + "-glass-without-audio";
        SCOPED_TRACE (name);
        p.show (skin, 1.0f);

        // The lanes draw GLASS splinters named LP, BP, HP, NO, PK, over the preset's lengths.
        EXPECT_GE (wheel.lastSnapshot.engineBlend, 0.5f);
        const int lengths[] { 7, 16, 5, 16 };
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ (wheel.lastSnapshot.laneLength[lane], lengths[lane]) << lane;

        // The scene's help names the double-click as the key does in GLASS.
        zelk::test::Mouse (wheel).move (wheel.pane.cutPoint() + wheel.pane.area().getPosition());
        EXPECT_TRUE (wheel.pane.hoverHelp().endsWith ("DOUBLE-CLICK: ESPEJO")) << wheel.pane.hoverHelp();

        p.settle();
        const auto image = zelk::test::render (*p.editor);
        zelk::test::writeSnapshot (image, name);
        EXPECT_TRUE (zelk::test::hasInk (image, wheel.getBounds()));
    }
}
