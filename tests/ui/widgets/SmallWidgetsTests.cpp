#include "processor/ZelkTornavelProcessor.h"
#include "support/ViewHarness.h"
#include "ui/widgets/IconKey.h"
#include "ui/widgets/Learnable.h"
#include "ui/widgets/LfoScope.h"
#include "ui/widgets/LookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

using namespace zelk::tornavel;
using zelk::test::Mouse;

namespace
{
struct GestureCount : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider*) override { ++changes; }
    void sliderDragStarted (juce::Slider*) override { ++starts; }
    void sliderDragEnded (juce::Slider*) override { ++ends; }
    int changes = 0, starts = 0, ends = 0;
};

template <typename SliderType>
void dragAcross (SliderType& slider, int buttons)
{
    Mouse mouse (slider);
    mouse.press ({ 100.0f, 10.0f }, buttons);
    mouse.drag ({ 180.0f, 10.0f });
    mouse.release();
}
} // namespace

TEST (Learnable, ARightButtonDragOnASliderChangesNothingAndSendsNoGesture)
{
    ui::Learnable<juce::Slider> slider;
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5, juce::dontSendNotification);
    slider.setBounds (0, 0, 200, 20);
    GestureCount count;
    slider.addListener (&count);

    dragAcross (slider, Mouse::right);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
    EXPECT_EQ (count.starts + count.ends + count.changes, 0);

    // The left button drags as on a plain slider.
    dragAcross (slider, Mouse::left);
    EXPECT_GT (slider.getValue(), 0.5);
    EXPECT_EQ (count.starts, 1);
    EXPECT_EQ (count.ends, 1);
    slider.removeListener (&count);
}

TEST (Learnable, APlainSliderWouldMoveUnderTheRightButton)
{
    // What Learnable is for: JUCE's slider drags with any button while its popup menu is off.
    juce::Slider slider;
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5, juce::dontSendNotification);
    slider.setBounds (0, 0, 200, 20);
    dragAcross (slider, Mouse::right);
    EXPECT_NE (slider.getValue(), 0.5);
}

TEST (Learnable, ARightClickNeitherTogglesNorClicksAKey)
{
    ui::Learnable<juce::TextButton> button ("FRENO");
    button.setClickingTogglesState (true);
    button.setBounds (0, 0, 60, 20);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    Mouse mouse (button);
    mouse.rightClick ({ 10.0f, 10.0f });
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (clicks, 0);

    ui::Learnable<ui::IconKey> key ("RANDOM", ui::IconKey::random);
    key.setBounds (0, 0, 26, 26);
    int keyClicks = 0;
    key.onClick = [&] { ++keyClicks; };
    Mouse keyMouse (key);
    keyMouse.rightClick ({ 13.0f, 13.0f });
    EXPECT_EQ (keyClicks, 0);
    EXPECT_EQ (key.getName(), "RANDOM");
    EXPECT_EQ (key.getTooltip(), "RANDOM");
}

TEST (LfoScope, KeepsTheLastSixtyValuesInARing)
{
    ZelkTornavelProcessor processor;
    ui::LfoScope scope (processor, 1);
    EXPECT_EQ (scope.head, 0);
    for (int i = 0; i < 61; ++i)
        scope.push ((float) i / 100.0f);
    EXPECT_EQ (scope.head, 1);
    EXPECT_FLOAT_EQ (scope.history[0], 0.60f);
    EXPECT_FLOAT_EQ (scope.history[1], 0.01f);

    // Out-of-range and non-finite outputs stay inside the box.
    scope.push (std::numeric_limits<float>::quiet_NaN());
    scope.push (7.0f);
    EXPECT_FLOAT_EQ (scope.history[1], 0.0f);
    EXPECT_FLOAT_EQ (scope.history[2], 1.0f);

    // The line follows LFO 2's on switch.
    processor.parameter (idx::lfo (1, idx::lfoOn)).setValueNotifyingHost (1.0f);
    EXPECT_TRUE (scope.isLfoOn());
    processor.parameter (idx::lfo (1, idx::lfoOn)).setValueNotifyingHost (0.0f);
    EXPECT_FALSE (scope.isLfoOn());

    for (int width : { 4, 10, 120 })
    {
        scope.setBounds (0, 0, width, 40);
        EXPECT_TRUE (zelk::test::hasInk (zelk::test::render (scope)));
    }
}

namespace
{
// LFO 1's scope showing a sine, in the window's look and feel (which keeps the box's images).
struct SineScope
{
    SineScope()
    {
        scope.setLookAndFeel (&look);
        for (int i = 0; i < ui::LfoScope::kHistory; ++i)
            scope.push (std::sin ((float) i * 0.3f));
    }
    ~SineScope() { scope.setLookAndFeel (nullptr); }

    ZelkTornavelProcessor processor;
    LookAndFeel look;
    ui::LfoScope scope { processor, 0 };
};
} // namespace

// The scope's still box, blended from the look and feel's kept images, gives the very pixels of
// the box drawn anew, at the window's scales and in both skins; painted again it makes no image
// more, and a box of another size or skin is told apart.
TEST (LfoScope, ItsKeptBoxGivesThePixelsOfTheBoxDrawnAnew)
{
    SineScope rig;
    auto& look = rig.look;
    auto& scope = rig.scope;

    for (int skin : { 0, 1 })
    {
        zelk::test::SkinScope skinScope (skin);
        for (const auto& [width, height] : { std::pair { 120, 44 }, std::pair { 97, 31 } })
        {
            scope.setBounds (0, 0, width, height);
            for (float scale : { 1.0f, 1.75f, 1.25f })
            {
                SCOPED_TRACE (juce::String (skin) + " " + juce::String (width) + " at " + juce::String (scale));
                look.keepSprites (false);
                const auto drawn = zelk::test::render (scope, scale);
                look.keepSprites (true);
                (void) zelk::test::render (scope, scale);
                const auto images = look.keptSprites();
                EXPECT_EQ (images, 3u) << "the box, its outline and its middle line";
                const auto kept = zelk::test::render (scope, scale);
                EXPECT_EQ (look.keptSprites(), images) << "painted again from the kept images";
                EXPECT_TRUE (zelk::test::differingArea (drawn, kept).isEmpty());
            }
        }
    }

    // A box kept at one scale, size or place, then painted at another, is the other's.
    look.keepSprites (true);
    for (const auto& [width, scale] : { std::pair { 120, 1.0f }, std::pair { 120, 1.75f }, std::pair { 97, 1.75f }, std::pair { 97, 1.25f } })
    {
        SCOPED_TRACE (juce::String (width) + " then at " + juce::String (scale));
        scope.setBounds (0, 0, width, 44);
        const auto kept = zelk::test::render (scope, scale);
        look.keepSprites (false);
        EXPECT_TRUE (zelk::test::differingArea (zelk::test::render (scope, scale), kept).isEmpty());
        look.keepSprites (true);
        (void) zelk::test::render (scope, scale);
    }

    // A box kept in one skin, then shown in the other, is the other's.
    scope.setBounds (0, 0, 120, 44);
    {
        zelk::test::SkinScope skinScope (0);
        (void) zelk::test::render (scope, 1.75f);
    }
    zelk::test::SkinScope skinScope (1);
    const auto kept = zelk::test::render (scope, 1.75f);
    look.keepSprites (false);
    EXPECT_TRUE (zelk::test::differingArea (zelk::test::render (scope, 1.75f), kept).isEmpty());
}

// The kept box blended over a picture (noise, the scope's own colours nowhere) gives the pixels
// of the box drawn anew: into ARGB and RGB, between device pixels, under a plain clip and under the rounded clip of a panel around it
// (on whole device pixels: scaled or moved between them, a box kept under such a clip has never
// matched the box drawn anew).
TEST (LfoScope, ItsKeptBoxGivesThePixelsOfTheBoxDrawnAnewOverAPicture)
{
    SineScope rig;
    auto& look = rig.look;
    auto& scope = rig.scope;
    scope.setBounds (0, 0, 120, 44);

    const auto paint = [&scope] (juce::Image::PixelFormat format, float scale, juce::Point<float> shift, bool rounded) {
        auto image = zelk::test::noisePicture (format, (int) std::ceil (122.0f * scale) + 2, (int) std::ceil (46.0f * scale) + 2);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale).translated (shift));
        if (rounded)
        {
            juce::Path clip;
            clip.addRoundedRectangle (-6.3f, -6.3f, 134.0f, 58.0f, 5.0f);
            g.reduceClipRegion (clip);
        }
        scope.paint (g);
        return image;
    };

    for (int skin : { 0, 1 })
    {
        zelk::test::SkinScope skinScope (skin);
        for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
            for (const auto& [scale, shift, rounded] : { std::tuple { 1.0f, juce::Point<float>(), false },
                                                         std::tuple { 1.75f, juce::Point<float>(), false },
                                                         std::tuple { 1.25f, juce::Point<float> (0.5f, 0.25f), false },
                                                         std::tuple { 1.0f, juce::Point<float>(), true } })
                {
                    SCOPED_TRACE (juce::String (skin) + (format == juce::Image::RGB ? " RGB" : " ARGB") + " at " + juce::String (scale)
                                  + (rounded ? " rounded" : " plain"));
                    look.keepSprites (false);
                    const auto drawn = paint (format, scale, shift, rounded);
                    look.keepSprites (true);
                    (void) paint (format, scale, shift, rounded);
                    EXPECT_TRUE (zelk::test::differingArea (drawn, paint (format, scale, shift, rounded)).isEmpty());
                }
    }
}

TEST (LfoScope, RepaintsOnlyWhenItsLineOrColourMoves)
{
    ZelkTornavelProcessor processor;
    ui::LfoScope scope (processor, 0);
    scope.setBounds (0, 0, 76, 24);
    auto& repaints = zelk::test::logRepaints (scope);
    auto pushRepaints = [&] (float value) {
        repaints.clear();
        scope.push (value);
        return ! repaints.isEmpty();
    };
    auto paint = [&] { (void) zelk::test::render (scope); };
    paint();

    // A stopped LFO: sixty zeros and a zero draw the same flat line.
    EXPECT_FALSE (pushRepaints (0.0f));
    EXPECT_TRUE (pushRepaints (0.5f)) << "the newest value moved";
    for (int i = 0; i < ui::LfoScope::kHistory - 1; ++i)
        EXPECT_TRUE (pushRepaints (0.5f)) << "older values still differ, the line scrolls: " << i;
    EXPECT_FALSE (pushRepaints (0.5f)) << "sixty equal values: the line stands";
    EXPECT_TRUE (pushRepaints (std::numeric_limits<float>::quiet_NaN())) << "drawn as 0";
    EXPECT_TRUE (pushRepaints (0.5f));

    for (int i = 0; i < ui::LfoScope::kHistory; ++i)
        scope.push (-1.0f);
    EXPECT_FALSE (pushRepaints (-7.0f)) << "kept inside the box: the same line";

    // The on switch changes the line's colour; once painted in it, a steady line stays.
    processor.parameter (idx::lfo (0, idx::lfoOn)).setValueNotifyingHost (1.0f);
    EXPECT_TRUE (pushRepaints (-1.0f));
    EXPECT_TRUE (pushRepaints (-1.0f)) << "not painted yet in the new colour";
    paint();
    EXPECT_FALSE (pushRepaints (-1.0f));
    processor.parameter (idx::lfo (0, idx::lfoOn)).setValueNotifyingHost (0.0f);
    EXPECT_TRUE (pushRepaints (-1.0f));
}

TEST (IconKey, DrawsItsGlyphAndNothingOutsideTheEight)
{
    LookAndFeel look;
    for (int glyph = 0; glyph < 10; ++glyph)
    {
        ui::IconKey key ("KEY", glyph);
        key.setLookAndFeel (&look);
        key.setBounds (0, 0, 26, 26);
        const auto image = zelk::test::render (key);
        EXPECT_EQ (zelk::test::hasInk (image), glyph < 8) << glyph;

        // Toggled on, a glyph outside the eight still draws its background.
        key.setToggleState (true, juce::dontSendNotification);
        EXPECT_TRUE (zelk::test::hasInk (zelk::test::render (key))) << glyph;
        key.setLookAndFeel (nullptr);
    }

    ui::SkinButton skin;
    skin.setBounds (0, 0, 22, 22);
    const auto image = zelk::test::render (skin);
    // The right half is filled, the left only outlined.
    EXPECT_GT (image.getPixelAt (14, 11).getAlpha(), image.getPixelAt (8, 11).getAlpha());
}
