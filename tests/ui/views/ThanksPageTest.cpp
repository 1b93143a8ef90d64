// The thanks page: its dedication list, the layout that shrinks to fit and centres short
// content, scrolling, hovering, closing, the clock and the name spot.
#include "support/ThanksPageReference.h"
#include "support/ViewHarness.h"
#include "ui/views/ThanksPage.h"
#include "ui/widgets/LookAndFeel.h"
#include "ui/widgets/Skins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace
{
using zelk::thanks::Page;
using zelk::thanks::thanksRows;

const juce::String kProduct = "ZELK TORNAVEL";

// A page laid out at a size, with no parent.
struct SizedPage
{
    SizedPage (int width, int height) { page.setSize (width, height); }
    Page page { kProduct };
};

float nameFontHeight (const Page& page)
{
    for (const auto& item : page.items)
        if (item.style == 4)
            return item.font.getHeight();
    return 0.0f;
}

TEST (ThanksRows, HaveTheShapeOfTheList)
{
    ASSERT_EQ (zelk::thanks::kNumThanksRows, 80);
    EXPECT_EQ (thanksRows[0].kind, 4);
    EXPECT_EQ (juce::String (thanksRows[0].text).length(), 6);
    ASSERT_NE (thanksRows[0].detail, nullptr);
    EXPECT_GT (juce::String (thanksRows[0].detail).length(), 90);

    std::vector<std::pair<juce::String, int>> sections;
    for (int i = 1; i < 79; ++i)
    {
        if (thanksRows[i].kind == 0)
            sections.push_back ({ thanksRows[i].text, 0 });
        else
        {
            ASSERT_EQ (thanksRows[i].kind, 1) << i;
            ASSERT_FALSE (sections.empty());
            ++sections.back().second;
        }
    }
    const std::vector<std::pair<juce::String, int>> expected { { "FAMILY", 32 }, { "FRIENDS", 20 },
                                                               { "COMMUNITY", 3 }, { "INSPIRATION", 19 } };
    EXPECT_EQ (sections, expected);
    EXPECT_EQ (thanksRows[79].kind, 3);
    ASSERT_NE (thanksRows[79].detail, nullptr);
}

TEST (ThanksLayout, OnTheDesignSurfaceEveryLineHasItsPlaceAndOrder)
{
    SizedPage sized (1000, 864);
    const auto& items = sized.page.items;

    // Heading, subtitle, two opening lines, four section headings, 74 names, two closing lines.
    ASSERT_EQ (items.size(), 84u);
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_FLOAT_EQ (items[i].order, static_cast<float> (i));

    EXPECT_EQ (items[0].text, "THANK YOU");
    EXPECT_EQ (items[0].style, 3);
    EXPECT_EQ (items[1].text, "ZELK TORNAVEL exists because of these people.");
    EXPECT_EQ (items[1].style, 2);
    EXPECT_EQ (items[2].text, "GRACIA");
    EXPECT_EQ (items[2].style, 1);
    EXPECT_FLOAT_EQ (items[3].bounds.getHeight(), 38.0f); // detail of more than 90 characters
    EXPECT_FLOAT_EQ (items[3].bounds.getWidth(), 600.0f);
    EXPECT_FLOAT_EQ (items[3].bounds.getX(), 200.0f);
    EXPECT_FLOAT_EQ (items.back().bounds.getHeight(), 20.0f); // closing detail of 90 or fewer

    // Names are upper case, never run past the row width of 920, and rows are centred.
    std::map<float, std::pair<float, float>> rowSpans;
    for (const auto& item : items)
        if (item.style == 4)
        {
            EXPECT_FALSE (item.text.containsAnyOf (juce::CharPointer_UTF8 ("abcdefghijklmnopqrstuvwxyz\xc3\xa9"))) << item.text;
            auto& span = rowSpans.try_emplace (item.bounds.getY(), 1e9f, -1e9f).first->second;
            span.first = std::min (span.first, item.bounds.getX() + 2.0f);
            span.second = std::max (span.second, item.bounds.getRight() - 2.0f);
        }
    for (const auto& [y, span] : rowSpans)
    {
        EXPECT_LE (span.second - span.first, 920.0f + 0.01f) << y;
        EXPECT_NEAR ((span.first + span.second) / 2.0f, 500.0f, 0.01f) << y;
    }

    // Shrunk in half-point steps until it fits, or stopped at 11.
    const float s = nameFontHeight (sized.page);
    EXPECT_GE (s, 11.0f);
    EXPECT_LE (s, 17.0f);
    EXPECT_FLOAT_EQ (std::fmod (s * 2.0f, 1.0f), 0.0f);
    EXPECT_TRUE (s == 11.0f || sized.page.contentHeight <= 834.0f);
    if (s < 17.0f)
    {
        SizedPage larger (1000, 864 + 200);
        EXPECT_GT (nameFontHeight (larger.page), s);
    }
}

TEST (ThanksLayout, ShortContentIsCentredAndCannotScroll)
{
    SizedPage tall (1000, 2400);
    auto& page = tall.page;
    EXPECT_FLOAT_EQ (nameFontHeight (page), 17.0f);
    const float shift = (2400.0f - 30.0f - page.contentHeight) / 2.0f;
    ASSERT_GT (shift, 0.0f);
    EXPECT_FLOAT_EQ (page.items[0].bounds.getY(), 34.0f + shift);
    EXPECT_EQ (page.footerText(), "CLICK OR ESC = CLOSE");

    for (auto key : { juce::KeyPress::downKey, juce::KeyPress::pageDownKey })
    {
        EXPECT_TRUE (page.keyPressed (juce::KeyPress (key)));
        EXPECT_FLOAT_EQ (page.scroll, 0.0f);
    }
    zelk::test::Mouse (page).wheel ({ 10.0f, 10.0f }, -3.0f);
    EXPECT_FLOAT_EQ (page.scroll, 0.0f);
}

TEST (ThanksLayout, ContentThatNeverFitsStopsAtElevenAndScrolls)
{
    SizedPage low (1000, 200);
    auto& page = low.page;
    EXPECT_FLOAT_EQ (nameFontHeight (page), 11.0f);
    EXPECT_FLOAT_EQ (page.items[0].bounds.getY(), 34.0f * 11.0f / 17.0f); // no centring
    EXPECT_EQ (page.footerText(), "SCROLL = MOVE   CLICK OR ESC = CLOSE");
    const float maxScroll = page.contentHeight - 170.0f;
    ASSERT_GT (maxScroll, 250.0f);
    ASSERT_LT (maxScroll, 620.0f);
    EXPECT_FLOAT_EQ (page.maxScroll(), maxScroll);

    struct Step { int key; float expected; };
    const Step steps[] = { { juce::KeyPress::downKey, 120.0f },
                           { juce::KeyPress::pageDownKey, maxScroll }, // stops at the end
                           { juce::KeyPress::upKey, maxScroll - 120.0f },
                           { juce::KeyPress::pageUpKey, 0.0f },
                           { juce::KeyPress::upKey, 0.0f } };
    for (const auto& step : steps)
    {
        EXPECT_TRUE (page.keyPressed (juce::KeyPress (step.key)));
        EXPECT_FLOAT_EQ (page.scroll, step.expected);
    }

    zelk::test::Mouse mouse (page);
    mouse.wheel ({ 10.0f, 10.0f }, -1.5f);
    EXPECT_FLOAT_EQ (page.scroll, 240.0f);
    mouse.wheel ({ 10.0f, 10.0f }, -100.0f);
    EXPECT_FLOAT_EQ (page.scroll, maxScroll);
    mouse.wheel ({ 10.0f, 10.0f }, 100.0f);
    EXPECT_FLOAT_EQ (page.scroll, 0.0f);

    // With a modifier held the keys belong to the editor.
    EXPECT_FALSE (page.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FLOAT_EQ (page.scroll, 0.0f);
}

TEST (ThanksLayout, ANameWiderThanTheRowStandsAlone)
{
    SizedPage narrow (200, 900); // row width 120
    const auto& items = narrow.page.items;
    int wide = 0;
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (items[i].style != 4 || items[i].bounds.getWidth() - 4.0f <= 120.0f)
            continue;
        ++wide;
        for (size_t j = 0; j < items.size(); ++j)
            if (j != i && items[j].style == 4)
            {
                EXPECT_NE (items[j].bounds.getY(), items[i].bounds.getY()) << items[i].text << " / " << items[j].text;
            }
    }
    EXPECT_GT (wide, 0);
}

TEST (ThanksPage, TooSmallKeepsTheLastLayout)
{
    SizedPage sized (1000, 864);
    const auto before = sized.page.items.size();
    const float height = sized.page.contentHeight;
    sized.page.setSize (0, 0);
    EXPECT_EQ (sized.page.items.size(), before);
    EXPECT_FLOAT_EQ (sized.page.contentHeight, height);
}

TEST (ThanksPage, OnlyNamesReactToTheMouse)
{
    SizedPage low (1000, 300);
    auto& page = low.page;
    page.scroll = 200.0f;

    int firstName = -1;
    for (size_t i = 0; i < page.items.size() && firstName < 0; ++i)
        if (page.items[i].style == 4)
            firstName = static_cast<int> (i);
    ASSERT_GE (firstName, 0);

    zelk::test::Mouse mouse (page);
    const auto nameBox = page.items[static_cast<size_t> (firstName)].bounds.translated (0.0f, -200.0f);
    mouse.move (nameBox.getCentre());
    EXPECT_EQ (page.hovered, firstName);
    mouse.move (nameBox.getTopLeft()); // left and top edges lie inside
    EXPECT_EQ (page.hovered, firstName);
    mouse.move ({ nameBox.getRight(), nameBox.getCentreY() }); // right and bottom edges outside
    EXPECT_EQ (page.hovered, -1);

    const auto headingBox = page.items[0].bounds.translated (0.0f, -200.0f);
    mouse.move (headingBox.getCentre());
    EXPECT_EQ (page.hovered, -1);

    mouse.move (nameBox.getCentre());
    mouse.exit ({ -5.0f, -5.0f });
    EXPECT_EQ (page.hovered, -1);
}

TEST (ThanksPage, ShowOverOpensAndReplaysTheFadeIn)
{
    juce::Component surface;
    surface.setSize (1000, 864);
    juce::Component other;
    surface.addAndMakeVisible (other);

    Page page (kProduct);
    EXPECT_FALSE (page.isVisible());
    EXPECT_FALSE (page.isTimerRunning());

    page.showOver (surface);
    EXPECT_EQ (page.getParentComponent(), &surface);
    EXPECT_EQ (surface.getIndexOfChildComponent (&page), surface.getNumChildComponents() - 1);
    EXPECT_TRUE (page.isVisible());
    EXPECT_EQ (page.getBounds(), surface.getLocalBounds());
    EXPECT_EQ (page.getTimerInterval(), 33);
    EXPECT_FLOAT_EQ (page.time, 0.0f);
    ASSERT_TRUE (page.onClose);

    // The clock counts the nominal interval and halves its rate after 3 s.
    for (int i = 0; i < 91; ++i)
        page.timerCallback();
    EXPECT_NEAR (page.time, 3.003f, 1e-4f);
    EXPECT_EQ (page.getTimerInterval(), 66);
    page.timerCallback();
    EXPECT_NEAR (page.time, 3.069f, 1e-4f);

    page.scroll = 40.0f;
    const auto* firstItem = page.items.data();
    page.showOver (surface);
    EXPECT_EQ (page.items.data(), firstItem); // same size: not laid out again
    EXPECT_FLOAT_EQ (page.scroll, 0.0f);
    EXPECT_FLOAT_EQ (page.time, 0.0f);
    EXPECT_EQ (page.getTimerInterval(), 33);

    // The default close stops the clock and hides the page.
    zelk::test::Mouse (page).click ({ 500.0f, 400.0f });
    EXPECT_FALSE (page.isVisible());
    EXPECT_FALSE (page.isTimerRunning());
}

TEST (ThanksPage, ASettledPageRepaintsOnlyWhenTheBandMoves)
{
    SizedPage sized (1000, 864);
    auto& page = sized.page;
    page.time = 1.0f;
    zelk::test::render (page);
    page.time = 1.033f;
    EXPECT_TRUE (page.frameChanged()); // lines are still fading in

    page.time = 22.4f; // the band at the right end of its sweep, where it barely moves
    zelk::test::render (page);
    EXPECT_FALSE (page.frameChanged());
    page.time += 0.066f;
    EXPECT_FALSE (page.frameChanged());
    page.time += 10.0f; // on its way back: about 100 px further left
    EXPECT_TRUE (page.frameChanged());
}

TEST (ThanksPage, ClicksAndClosingKeysClose)
{
    juce::Component surface;
    surface.setSize (1000, 864);
    Page page (kProduct);
    int closes = 0;
    page.onClose = [&] { ++closes; };
    page.showOver (surface);

    zelk::test::Mouse mouse (page);
    mouse.rightClick ({ 3.0f, 3.0f });
    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (page.isTimerRunning());

    page.showOver (surface); // the end of a drag closes too
    mouse.press ({ 100.0f, 100.0f });
    mouse.drag ({ 300.0f, 500.0f });
    mouse.release();
    EXPECT_EQ (closes, 2);

    for (int key : { juce::KeyPress::escapeKey, juce::KeyPress::returnKey, juce::KeyPress::spaceKey })
    {
        page.showOver (surface);
        EXPECT_TRUE (page.keyPressed (juce::KeyPress (key)));
        EXPECT_FALSE (page.isTimerRunning());
    }
    EXPECT_EQ (closes, 5);

    page.showOver (surface);
    EXPECT_FALSE (page.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (page.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (closes, 5);
    EXPECT_TRUE (page.isTimerRunning());
}

TEST (NameSpot, OnlyALeftReleaseInsideClicks)
{
    zelk::thanks::NameSpot spot;
    spot.setSize (120, 20);
    EXPECT_EQ (spot.getTooltip(), "THANK YOU: the people behind this");
    EXPECT_EQ (spot.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    int clicks = 0;
    zelk::test::Mouse mouse (spot);
    mouse.click ({ 10.0f, 10.0f }); // no callback yet: nothing
    spot.onClick = [&] { ++clicks; };
    mouse.rightClick ({ 10.0f, 10.0f });
    EXPECT_EQ (clicks, 0);
    mouse.press ({ 10.0f, 10.0f }); // pressed inside, released outside
    mouse.drag ({ 130.0f, 10.0f });
    mouse.release();
    EXPECT_EQ (clicks, 0);
    mouse.click ({ 10.0f, 10.0f });
    EXPECT_EQ (clicks, 1);
}

// The largest difference of one colour channel between two pictures of one size, over an area.
int largestDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int largest = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()) });
        }
    return largest;
}

juce::Image paintedStraight (const Page& page)
{
    juce::Image image (juce::Image::RGB, page.getWidth(), page.getHeight(), true);
    juce::Graphics g (image);
    zelk::test::paintThanksPageStraight (page, g);
    return image;
}

TEST (ThanksPage, TheCachedFrameIsTheFrameItsAlgorithmPaints)
{
    // The page's own colours in both skins; the skin only brings the typeface. Written to
    // build/snapshots/ to be looked at, each frame also painted straight from the algorithm.
    // The band's place is kept in 8 px steps, which moves its glow by a fraction of a level.
    for (int skin : { 0, 1 })
    {
        zelk::test::SkinScope scope (skin);
        zelk::tornavel::LookAndFeel look;
        look.installAsDefault();
        const juce::String skinName = skin == 0 ? "zelk" : "noche";

        struct Frame
        {
            const char* name;
            int height;
            float time, scroll;
            int hoveredItem;
        };
        // At t = 0 and 2 pi / 0.07 the band stands on the middle groove; at 2.5 s every line is
        // in; at 1.4 s the lines are still fading in.
        const Frame frames[] = { { "thanks_page_", 864, 89.76f, 0.0f, 20 },
                                 { "thanks_page_fading_", 864, 0.9f, 0.0f, -1 },
                                 { "thanks_page_scrolled_", 300, 1.4f, 150.0f, -1 },
                                 { "thanks_page_band_", 864, 2.5f, 0.0f, -1 } };
        for (const auto& f : frames)
        {
            SCOPED_TRACE (juce::String (f.name) + skinName);
            SizedPage sized (1000, f.height);
            auto& page = sized.page;
            page.time = f.time;
            page.scroll = f.scroll;
            if (f.hoveredItem >= 0)
            {
                zelk::test::Mouse (page).move (page.items[(size_t) f.hoveredItem].bounds.getCentre());
                ASSERT_EQ (page.hovered, f.hoveredItem);
            }
            const auto cached = zelk::test::render (page);
            zelk::test::writeSnapshot (cached, f.name + skinName);
            EXPECT_LE (largestDifference (cached, paintedStraight (page), cached.getBounds()), 1);
        }
    }
}

// The contrast of the brightest pixel in an area (a letter's core) against the area's median
// (the ground: the letters cover far less than half of their box).
double inkContrastWithin (const juce::Image& image, juce::Rectangle<int> area)
{
    std::vector<juce::Colour> pixels;
    const auto clipped = area.getIntersection (image.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            pixels.push_back (image.getPixelAt (x, y));
    if (pixels.empty())
        return 0.0;
    const auto brightness = [] (juce::Colour c) { return zelk::tornavel::contrastRatio (c, juce::Colours::black); };
    std::sort (pixels.begin(), pixels.end(), [&] (juce::Colour a, juce::Colour b) { return brightness (a) < brightness (b); });
    return zelk::tornavel::contrastRatio (pixels.back(), pixels[pixels.size() / 2]);
}

TEST (ThanksPage, HeadingsAndTheFooterReadAtThreeToOne)
{
    // Settled, with the band's glow at its brightest under the middle of the page and off to the side.
    for (const float time : { 89.76f, 22.4f })
    {
        SCOPED_TRACE (time);
        SizedPage sized (1000, 864);
        auto& page = sized.page;
        page.time = time;
        const auto image = zelk::test::render (page);
        int headings = 0;
        for (const auto& item : page.items)
        {
            if (item.style != 3)
                continue;
            ++headings;
            EXPECT_GE (inkContrastWithin (image, item.bounds.toNearestInt()), 3.0) << item.text;
        }
        EXPECT_GT (headings, 0);
        EXPECT_GE (inkContrastWithin (image, { 0, page.getHeight() - 24, page.getWidth(), 16 }), 3.0) << page.footerText();
    }
}

TEST (ThanksPage, TheGroovesKeepTheirDarknessUnderTheBand)
{
    SizedPage sized (1000, 864);
    auto& page = sized.page;
    page.time = 0.0f; // the band's centre on the middle groove, x = 500
    const auto image = zelk::test::render (page);
    const int y = juce::roundToInt (0.35f * 864.0f); // the glow's brightest row
    // The groove is the background beside it darkened by black at 0x59: 35 % of its level gone.
    const auto groove = image.getPixelAt (500, y), beside = image.getPixelAt (497, y);
    const float expected = (float) beside.getRed() * (1.0f - 0x59 / 255.0f);
    EXPECT_NEAR ((float) groove.getRed(), expected, 1.5f);
    EXPECT_LT (groove.getRed(), beside.getRed());
}
} // namespace
