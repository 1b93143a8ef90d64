#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/LookAndFeel.h"
#include "ui/widgets/Skins.h"
#include "ui/widgets/TextReveal.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zelk::tornavel;
using zelk::tornavel::ui::TextReveal;

namespace
{
constexpr double kNow = 1234567.25;

struct DescifreScope
{
    explicit DescifreScope (bool on) : previous (descifreEnabled) { descifreEnabled = on; }
    ~DescifreScope() { descifreEnabled = previous; }
    bool previous;
};

bool inPool (const std::vector<int>& pool, int c)
{
    return std::find (pool.begin(), pool.end(), c) != pool.end();
}

juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}
} // namespace

TEST (TextReveal, StaggerIsCappedAt55Milliseconds)
{
    EXPECT_DOUBLE_EQ (TextReveal::staggerFor (1), 55.0);
    EXPECT_DOUBLE_EQ (TextReveal::staggerFor (2), 55.0);
    EXPECT_DOUBLE_EQ (TextReveal::staggerFor (11), 55.0);
    EXPECT_DOUBLE_EQ (TextReveal::staggerFor (12), 50.0);
    EXPECT_DOUBLE_EQ (TextReveal::staggerFor (23), 25.0);

    // Characters start in order, each within its stagger slot plus at most 160 ms of jitter.
    TextReveal reveal;
    reveal.start ("ZELK TORNAVEL", kNow);
    ASSERT_EQ (reveal.slots.size(), 13u);
    const double stagger = 550.0 / 12.0;
    for (size_t j = 0; j < reveal.slots.size(); ++j)
    {
        const double base = kNow + 120.0 + (double) j * stagger;
        EXPECT_GE (reveal.slots[j].startTime, base);
        EXPECT_LT (reveal.slots[j].startTime, base + 160.0);
    }
}

TEST (TextReveal, WithDescifreOffTheTextShowsAtOnce)
{
    DescifreScope off (false);
    TextReveal reveal;
    reveal.start ("FINE STONE", kNow);
    EXPECT_TRUE (reveal.slots.empty());
    EXPECT_EQ (reveal.endTime, 0.0);
    EXPECT_EQ (reveal.textAt (kNow), "FINE STONE");
    EXPECT_EQ (reveal.textAt (0.0), "FINE STONE");
}

TEST (TextReveal, AnEmptyTextLeavesNoSlots)
{
    TextReveal reveal;
    reveal.start ("OLD", kNow);
    reveal.start ({}, kNow);
    EXPECT_TRUE (reveal.slots.empty());
    EXPECT_EQ (reveal.endTime, 0.0);
    EXPECT_EQ (reveal.textAt (kNow + 10.0), juce::String());
}

TEST (TextReveal, CandidatesAndKatakana)
{
    ASSERT_NE (kanaTypeface(), nullptr);
    struct Case { juce::String text; size_t candidates; int kana; };
    for (const auto& c : { Case { "A", 8, 0x30a2 }, Case { "a", 8, 0x30a2 }, Case { utf8 ("\xc3\x91"), 8, 0x30cb },
                           Case { utf8 ("\xc3\x98"), 8, 0x30aa }, Case { utf8 ("\xc3\xa9"), 8, 0x30a8 },
                           Case { "7", 6, 0 }, Case { "#", 6, 0 }, Case { utf8 ("\xc3\x9f"), 6, 0 },
                           Case { utf8 ("\xe3\x82\xa2"), 6, 0 } })
    {
        TextReveal reveal;
        reveal.start (c.text, kNow);
        ASSERT_EQ (reveal.slots.size(), 1u);
        const auto& slot = reveal.slots[0];
        ASSERT_EQ (slot.candidates.size(), c.candidates) << c.text;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_TRUE (inPool (ui::revealSymbolPool(), slot.candidates[i])) << c.text;
        for (size_t i = 3; i < 5; ++i)
            EXPECT_TRUE (inPool (ui::revealDigitPool(), slot.candidates[i])) << c.text;
        if (c.kana != 0)
        {
            EXPECT_EQ (slot.candidates[5], c.kana);
            EXPECT_EQ (slot.candidates[6], c.kana);
        }
        EXPECT_EQ (slot.candidates.back(), (int) c.text[0]);
        EXPECT_EQ (ui::kanaForLetter ((int) c.text[0]), c.kana);
    }
}

TEST (TextReveal, EachCharacterWalksItsCandidatesThenLands)
{
    TextReveal reveal;
    reveal.start ("A B", kNow);
    ASSERT_EQ (reveal.slots.size(), 3u);
    const auto& a = reveal.slots[0];
    const auto& blank = reveal.slots[1];

    // Before its start a character shows its first candidate, a symbol; the blank never changes.
    const auto early = reveal.textAt (kNow);
    EXPECT_EQ ((int) early[0], a.candidates[0]);
    EXPECT_TRUE (inPool (ui::revealSymbolPool(), (int) early[0]));
    EXPECT_EQ (early[1], ' ');
    ASSERT_EQ (blank.candidates.size(), 1u);

    // Each candidate stands 95 ms, the katakana twice as long.
    EXPECT_EQ ((int) reveal.textAt (a.startTime + 95.0 * 3 + 1.0)[0], a.candidates[3]);
    EXPECT_EQ ((int) reveal.textAt (a.startTime + 95.0 * 5 + 1.0)[0], 0x30a2);
    EXPECT_EQ ((int) reveal.textAt (a.startTime + 95.0 * 6 + 90.0)[0], 0x30a2);
    EXPECT_EQ (reveal.textAt (a.startTime + 95.0 * 7)[0], 'A');

    double latest = 0;
    for (const auto& slot : reveal.slots)
        latest = std::max (latest, slot.startTime + 95.0 * (double) (slot.candidates.size() - 1));
    EXPECT_DOUBLE_EQ (reveal.endTime, latest);
    EXPECT_TRUE (reveal.isRunning (latest - 1.0));
    EXPECT_NE (reveal.textAt (latest - 1.0), "A B");
    EXPECT_EQ (reveal.textAt (latest), "A B");
    EXPECT_FALSE (reveal.isRunning (latest));
}

TEST (TextReveal, TheSameTextAndTimeRevealTheSameWay)
{
    const juce::String name (juce::CharPointer_UTF8 ("VAIV\xc3\x89N  SHORE"));
    TextReveal first, second, later;
    first.start (name, kNow);
    second.start (name, kNow);
    later.start (name, kNow + 1.0);

    ASSERT_EQ (first.slots.size(), second.slots.size());
    bool laterDiffers = false;
    for (size_t j = 0; j < first.slots.size(); ++j)
    {
        EXPECT_EQ (first.slots[j].candidates, second.slots[j].candidates);
        EXPECT_DOUBLE_EQ (first.slots[j].startTime, second.slots[j].startTime);
        laterDiffers = laterDiffers || first.slots[j].candidates != later.slots[j].candidates;
    }
    EXPECT_TRUE (laterDiffers);
    for (double t = kNow; t < first.endTime + 100.0; t += 33.0)
        EXPECT_EQ (first.textAt (t), second.textAt (t));
}

TEST (TextReveal, SettingTheTextDirectlyShowsItAtOnce)
{
    TextReveal reveal;
    reveal.text = "INIT";
    EXPECT_EQ (reveal.textAt (kNow), "INIT");
    // A new start replaces a running reveal from scratch.
    reveal.start ("ONE", kNow);
    reveal.start ("TWO", kNow + 50.0);
    EXPECT_EQ (reveal.text, "TWO");
    EXPECT_EQ (reveal.textAt (reveal.endTime), "TWO");
}

//==============================================================================
namespace
{
// The box around every pixel that differs from the image's first pixel, and the ink's mass: the
// brightness differences summed, which a glyph keeps wherever its sub-pixel place puts it, in
// units of its strongest pixel (so the ink's colour does not count).
struct Ink
{
    juce::Rectangle<int> bounds;
    float mass = 0.0f;
};

Ink inkOf (const juce::Image& image)
{
    const auto paper = image.getPixelAt (0, 0);
    float strongest = 0.0f;
    Ink ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (p == paper)
                continue;
            ink.bounds = ink.bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.bounds.getUnion ({ x, y, 1, 1 });
            const float difference = std::abs (p.getBrightness() - paper.getBrightness());
            ink.mass += difference;
            strongest = std::max (strongest, difference);
        }
    if (strongest > 0.0f)
        ink.mass /= strongest;
    return ink;
}

template <typename Paint>
juce::Image painted (int w, int h, Paint&& paint)
{
    juce::Image image (juce::Image::RGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white);
    paint (g);
    return image;
}
} // namespace

TEST (RevealedKatakana, AreDrawnInTheKatakanaFaceWhereverARevealShows)
{
    // A frame of a reveal holds katakana, which the lettering faces lack: the preset key and
    // the scene's label draw them in the embedded katakana face. The glyph they draw has the
    // size and the ink of the face's own glyph, not of a missing glyph's box or gap.
    const auto kana = kanaTypeface();
    ASSERT_NE (kana, nullptr);
    const auto ru = utf8 ("\xe3\x83\xab"); // U+30EB, the katakana of L
    LookAndFeel look;
    look.installAsDefault();

    for (int skin : { 0, 1 })
    {
        const int before = currentSkin;
        currentSkin = skin;
        for (float height : { 15.5f, 14.0f })
        {
            SCOPED_TRACE (juce::String (skin) + " " + juce::String (height));
            const auto face = painted (60, 40, [&] (juce::Graphics& g) {
                g.setFont (juce::Font (kana).withHeight (height));
                g.drawSingleLineText (ru, 10, 28);
            });
            const auto expected = inkOf (face);
            ASSERT_GT (expected.mass, 10.0f);

            juce::Image shown;
            if (height == 15.5f)
            {
                // The preset key, as the tick sets a frame of the name's reveal on it.
                ui::StyledKey key;
                key.look.style = ui::KeyStyle::preset;
                key.setLookAndFeel (&look);
                key.setButtonText (ru);
                key.setSize (60, 40);
                shown = painted (60, 40, [&] (juce::Graphics& g) { look.drawButtonText (g, key, false, false); });
                key.setLookAndFeel (nullptr);
            }
            else
            {
                // The scene's label: a badge of the dragged control's revealed name.
                shown = painted (60, 40, [&] (juce::Graphics& g) {
                    juce::Font font (height);
                    drawBadge (g, ru, 50.0f, 28.0f, font, juce::Colours::black, juce::Colours::white, true, false, false);
                });
            }
            const auto ink = inkOf (shown);
            EXPECT_NEAR (ink.bounds.getWidth(), expected.bounds.getWidth(), 1);
            EXPECT_NEAR (ink.bounds.getHeight(), expected.bounds.getHeight(), 1);
            EXPECT_NEAR (ink.mass, expected.mass, 0.12f * expected.mass);
        }
        currentSkin = before;
    }
}

TEST (TextReveal, ARevealGivenADeadlineStandsWholeByIt)
{
    // A long preset name deciphers well over a second at its own pace; given 320 ms it runs
    // faster, the same way, and stands whole from then on.
    DescifreScope on (true);
    const juce::String name ("Broken Calculator (Glass)");
    TextReveal natural;
    natural.start (name, kNow);
    ASSERT_GT (natural.endTime - kNow, 1000.0);

    TextReveal quick;
    quick.start (name, kNow, 320.0);
    EXPECT_LE (quick.endTime, kNow + 320.0 + 1.0e-6);
    EXPECT_NE (quick.textAt (kNow + 100.0), name) << "it still deciphers";
    EXPECT_EQ (quick.textAt (kNow + 320.0), name);
    EXPECT_EQ (quick.slots.size(), natural.slots.size());

    // A reveal that lands in time anyway keeps its pace.
    TextReveal shortName;
    shortName.start ("A", kNow, 5000.0);
    EXPECT_DOUBLE_EQ (shortName.candidateMs, TextReveal::kCandidateMs);
}

TEST (TitleKatakana, NoTallerThanTheCapitalsAndWithinItsLettersCell)
{
    // The title is set in the display face at 24; a letter's katakana stands in its cell.
    ASSERT_NE (kanaTypeface(), nullptr);
    for (int skin : { 0, 1 })
    {
        const juce::ScopedValueSetter<int> skinScope (currentSkin, skin);
        const auto font = displayFont (24.0f);
        const float capitals = ui::inkBounds (font, "H").getHeight();
        for (const auto letter : juce::String ("TORNAVEL ZELK"))
        {
            const int kana = ui::kanaForLetter ((int) letter);
            if (kana == 0)
                continue;
            const float cell = font.getStringWidthFloat (juce::String::charToString (letter));
            const auto glyph = juce::String::charToString ((juce::juce_wchar) kana);
            const auto ink = ui::inkBounds (ui::kanaFontWithin (font, (juce::juce_wchar) kana, cell), glyph);
            EXPECT_LE (ink.getHeight(), capitals + 0.5f) << "skin " << skin << " " << juce::String::charToString (letter);
            EXPECT_LE (ink.getWidth(), cell + 0.5f) << "skin " << skin << " " << juce::String::charToString (letter);
            EXPECT_GT (ink.getHeight(), 0.5f * capitals) << "still a glyph to see";
        }
    }
}
