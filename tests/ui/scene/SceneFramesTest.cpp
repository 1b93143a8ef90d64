// The picture held fixed. The step lanes with their ÁNIMA picture running hot (the viewFrame
// benchmark's frames: GLASS, the strongest glow, lightning, strobes, a sweeping cut), in both
// skins at 100 % and 175 %, are drawn frame by frame for three seconds and compared with frames
// the build rendered when the files in references/ were written. A frame whose pixel moves by
// more than 2 levels in any channel fails: a cheaper picture must look the same.
//
// Kept small, as the sound's references are: of each run the files hold three frames (a strobe,
// the tear lines of a bright flash and the last frame), every pixel of every sixth row, from a
// row that moves from frame to frame, in one PNG. Every frame is still drawn, as the state of
// one frame follows from all before it. ZELK_FULL_FRAMES=<folder> in the environment keeps every
// frame of every run in that folder (written when missing) and compares all of them: the
// thorough check while working on the picture. After a change to the picture that is meant,
// ZELK_WRITE_SCENE_REFERENCES=1 makes SceneFrames.Write store the kept frames of this build.
#include "bench/HotPicture.h"
#include "ui/raster/CpuFeatures.h"
#include "ui/views/WheelView.h"
#include "ui/widgets/LookAndFeel.h"

#include "tests/support/ViewHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#ifndef ZELK_SCENE_REFERENCES
    #error "ZELK_SCENE_REFERENCES comes from tests/ui/CMakeLists.txt"
#endif

using namespace zelk::tornavel;

namespace
{
constexpr int kFrames = 90;     // three seconds at 30 frames a second
constexpr int kMostLevels = 2;  // the most any channel of any pixel may move
// The frames kept in the files: a strobe (inverted colours), the tear lines of a bright flash
// and the last frame.
constexpr int kKeptFrames[] { 25, 49, 89 };
constexpr int kRowStride = 6;

struct Run
{
    int skin;
    int scalePercent;
    juce::String name() const
    {
        return juce::String ("hot-") + (skin == Skin::zelk ? "zelk" : "noche") + "-" + juce::String (scalePercent);
    }
};
const Run kRuns[] { { Skin::zelk, 100 }, { Skin::zelk, 175 }, { Skin::noche, 100 }, { Skin::noche, 175 } };

// The frame flattened onto black: what a window shows, and a PNG keeps exactly.
juce::Image opaque (const juce::Image& frame)
{
    juce::Image flat (juce::Image::RGB, frame.getWidth(), frame.getHeight(), true);
    juce::Graphics g (flat);
    g.fillAll (juce::Colours::black);
    g.drawImageAt (frame, 0, 0);
    return flat;
}

// Draws every frame of a run and hands each to `see` with its number.
void drawRun (const Run& run, const std::function<void (int, const juce::Image&)>& see)
{
    zelk::test::SkinScope skin (run.skin);
    LookAndFeel look;
    ZelkTornavelProcessor processor;
    zelk::bench::raiseEdgeSteps (processor);
    ui::WheelView view (processor);
    view.setLookAndFeel (&look);
    view.setBounds (0, 0, 576, 262);
    view.readoutText = [] { return juce::String ("120.0 BPM  1/16"); };
    double clockMs = 1000.0;
    view.pane.setClock ([&clockMs] { return clockMs; });

    const float scale = (float) run.scalePercent / 100.0f;
    auto display = zelk::bench::hotDisplay();
    juce::Image image (juce::Image::ARGB, (int) std::round (576.0f * scale), (int) std::round (262.0f * scale), true);
    for (int frame = 0; frame < kFrames; ++frame)
    {
        zelk::bench::stepHotDisplay (display, frame);
        clockMs += 1000.0 / 30.0;
        view.tick (display);
        image.clear (image.getBounds());
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            view.paintEntireComponent (g, true);
        }
        see (frame, opaque (image));
    }
    view.setLookAndFeel (nullptr);
}

// Where a frame sits among the kept ones, or -1.
int keptIndex (int frame)
{
    const auto kept = std::find (std::begin (kKeptFrames), std::end (kKeptFrames), frame);
    return kept == std::end (kKeptFrames) ? -1 : (int) (kept - std::begin (kKeptFrames));
}

// The rows of a frame that the file keeps: every sixth, from row 2 x its place among the kept.
juce::Image keptRows (const juce::Image& frame, int index)
{
    const int first = (2 * index) % kRowStride;
    const int rows = (frame.getHeight() - first + kRowStride - 1) / kRowStride;
    juce::Image kept (juce::Image::RGB, frame.getWidth(), std::max (rows, 1), true);
    for (int r = 0; r < rows; ++r)
        for (int x = 0; x < frame.getWidth(); ++x)
            kept.setPixelAt (x, r, frame.getPixelAt (x, first + r * kRowStride));
    return kept;
}

// The kept rows of all kept frames of a run, one band after the other.
struct KeptFrames
{
    std::vector<juce::Image> bands;

    juce::Image stacked() const
    {
        int height = 0;
        for (const auto& band : bands)
            height += band.getHeight();
        juce::Image all (juce::Image::RGB, bands.front().getWidth(), height, true);
        juce::Graphics g (all);
        int y = 0;
        for (const auto& band : bands)
        {
            g.drawImageAt (band, 0, y);
            y += band.getHeight();
        }
        return all;
    }

    // The band of a kept frame, from row `top`, cut out of a stored file.
    static juce::Image bandOf (const juce::Image& file, const juce::Image& now, int top)
    {
        return file.getClippedImage ({ 0, top, file.getWidth(), now.getHeight() }).createCopy();
    }
};

juce::File referenceFile (const juce::File& folder, const Run& run)
{
    return folder.getChildFile (run.name() + ".png");
}

juce::File everyFrameFile (const juce::File& folder, const Run& run, int frame)
{
    return folder.getChildFile (run.name() + "-" + juce::String (frame).paddedLeft ('0', 2) + ".png");
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

// The largest move of any channel of any pixel, and how many pixels moved more than allowed.
struct Difference
{
    int largest = 0;
    int pixelsOver = 0;
    juce::Point<int> first { -1, -1 };
};

Difference compare (const juce::Image& now, const juce::Image& before)
{
    Difference d;
    if (now.getBounds() != before.getBounds())
    {
        d.largest = 255;
        d.pixelsOver = -1;
        return d;
    }
    const juce::Image::BitmapData a (now, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (before, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
        {
            const auto p = a.getPixelColour (x, y), q = b.getPixelColour (x, y);
            const int moved = std::max ({ std::abs ((int) p.getRed() - (int) q.getRed()),
                                          std::abs ((int) p.getGreen() - (int) q.getGreen()),
                                          std::abs ((int) p.getBlue() - (int) q.getBlue()) });
            d.largest = std::max (d.largest, moved);
            if (moved > kMostLevels && d.pixelsOver++ == 0)
                d.first = { x, y };
        }
    return d;
}

void expectSame (const juce::Image& now, const juce::Image& before, const juce::String& what)
{
    const auto d = compare (now, before.convertedToFormat (juce::Image::RGB));
    EXPECT_LE (d.largest, kMostLevels) << what << ": " << d.pixelsOver << " pixels moved by more than " << kMostLevels
                                       << " levels, the first at " << d.first.x << ", " << d.first.y;
}
} // namespace

TEST (SceneFrames, HotPictureInBothSkinsAndBothSizesLooksAsItDid)
{
    const juce::File references (juce::String (ZELK_SCENE_REFERENCES));
    juce::File everyFrame;
    if (const char* folder = std::getenv ("ZELK_FULL_FRAMES"))
        everyFrame = juce::File (juce::String (folder));
    if (everyFrame != juce::File())
        everyFrame.createDirectory();

    for (const auto& run : kRuns)
    {
        const auto stored = juce::ImageFileFormat::loadFrom (referenceFile (references, run));
        ASSERT_TRUE (stored.isValid()) << "missing " << referenceFile (references, run).getFullPathName();
        int top = 0;
        drawRun (run, [&] (int frame, const juce::Image& image) {
            const auto what = run.name() + " frame " + juce::String (frame);
            if (const int index = keptIndex (frame); index >= 0)
            {
                const auto now = keptRows (image, index);
                expectSame (now, KeptFrames::bandOf (stored, now, top), what + " (every sixth row)");
                top += now.getHeight();
            }
            if (everyFrame != juce::File())
            {
                const auto file = everyFrameFile (everyFrame, run, frame);
                if (! file.existsAsFile())
                    ASSERT_TRUE (writePng (image, file));
                else
                    expectSame (image, juce::ImageFileFormat::loadFrom (file), what);
            }
        });
        EXPECT_EQ (top, stored.getHeight()) << run.name();
    }
}

// The wider loops (where the processor has AVX2) draw the very bits of the narrower ones they
// stand in for: the hot picture in both skins, and at 175 % (where the response curve's points
// fall between pixels), every frame (strobes and flashes among them) drawn both ways. Each frame
// is held by a checksum of its pixels, the kept ones whole.
TEST (SceneFrames, TheWiderLoopsDrawTheSameBits)
{
    if (! ui::cpu::wideKernels())
        GTEST_SKIP() << "this processor has no AVX2";
    const auto checksum = [] (const juce::Image& image) {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        std::uint64_t sum = 14695981039346656037ull;
        for (int y = 0; y < data.height; ++y)
            for (int i = 0; i < data.width * data.pixelStride; ++i)
                sum = (sum ^ data.getLinePointer (y)[i]) * 1099511628211ull;
        return sum;
    };
    const ::Run runs[] { { Skin::zelk, 100 }, { Skin::noche, 100 }, { Skin::zelk, 175 } };
    for (const auto& run : runs)
    {
        std::vector<std::uint64_t> sums;
        std::vector<juce::Image> kept;
        {
            const ui::cpu::NarrowKernelsOnly narrow;
            drawRun (run, [&] (int frame, const juce::Image& image) {
                sums.push_back (checksum (image));
                if (keptIndex (frame) >= 0)
                    kept.push_back (image.createCopy());
            });
        }
        drawRun (run, [&] (int frame, const juce::Image& image) {
            EXPECT_EQ (checksum (image), sums[(size_t) frame]) << run.name() << " frame " << frame;
            if (const int index = keptIndex (frame); index >= 0)
            {
                const auto d = compare (image, kept[(size_t) index]);
                EXPECT_EQ (d.largest, 0) << run.name() << " frame " << frame << ": first at " << d.first.x << ", " << d.first.y;
            }
        });
    }
}

// The kept frames really show what they are kept for: the strobe inverts the picture (its sky
// turns from the skin's background towards its ink), against the last, calm frame.
TEST (SceneFrames, KeptFramesHoldAStrobe)
{
    const juce::File references (juce::String (ZELK_SCENE_REFERENCES));
    for (const auto& run : kRuns)
    {
        const auto stored = juce::ImageFileFormat::loadFrom (referenceFile (references, run));
        ASSERT_TRUE (stored.isValid());
        const int bandHeight = stored.getHeight() / 3;
        const float s = (float) run.scalePercent / 100.0f;
        const auto sky = [&] (int band) { return stored.getPixelAt ((int) (8 * s), band * bandHeight + 1).getPerceivedBrightness(); };
        EXPECT_GT (std::abs (sky (0) - sky (2)), 0.3f) << run.name();
    }
}

TEST (SceneFrames, Write)
{
    if (std::getenv ("ZELK_WRITE_SCENE_REFERENCES") == nullptr)
        GTEST_SKIP() << "set ZELK_WRITE_SCENE_REFERENCES=1 to store this build's frames";
    const juce::File references (juce::String (ZELK_SCENE_REFERENCES));
    references.createDirectory();
    for (const auto& run : kRuns)
    {
        KeptFrames kept;
        drawRun (run, [&] (int frame, const juce::Image& image) {
            if (const int index = keptIndex (frame); index >= 0)
                kept.bands.push_back (keptRows (image, index));
        });
        ASSERT_TRUE (writePng (kept.stacked(), referenceFile (references, run)));
    }
}
