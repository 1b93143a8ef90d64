/*
 * Turns a text into a timed reveal, in which characters pass through symbols, digits and katakana
 * before they settle, and measures and draws the mixed frames. start() fixes the candidates and
 * times of all slots at once, so textAt() is a plain lookup that can be asked for times in any
 * order, on the same clock that start() was given. The drawing functions split a frame into runs,
 * because katakana come from a typeface of their own.
 */
#include "ui/widgets/TextReveal.h"

#include "ui/widgets/Skins.h"

#include <array>
#include <cstdint>
#include <cwctype>

namespace zelk::tornavel::ui
{
namespace
{
// Katakana by (upper-case code point - U+0041), U+0041..U+00DA; 0 = none.
const std::array<std::uint16_t, 154>& kanaTable()
{
    static const auto table = []
    {
        std::array<std::uint16_t, 154> t {};
        const std::pair<int, int> rows[] = {
            { 'A', 0x30a2 }, { 'B', 0x30d3 }, { 'C', 0x30b7 }, { 'D', 0x30c7 }, { 'E', 0x30a8 }, { 'F', 0x30d5 },
            { 'G', 0x30b8 }, { 'H', 0x30cf }, { 'I', 0x30a4 }, { 'J', 0x30b8 }, { 'K', 0x30b1 }, { 'L', 0x30eb },
            { 'M', 0x30e0 }, { 'N', 0x30f3 }, { 'O', 0x30aa }, { 'P', 0x30d4 }, { 'Q', 0x30ad }, { 'R', 0x30e9 },
            { 'S', 0x30b9 }, { 'T', 0x30c8 }, { 'U', 0x30a6 }, { 'V', 0x30f4 }, { 'W', 0x30ef }, { 'X', 0x30af },
            { 'Y', 0x30e4 }, { 'Z', 0x30bc }, { 0xc1, 0x30a2 }, { 0xc9, 0x30a8 }, { 0xcd, 0x30a4 },
            { 0xd1, 0x30cb }, { 0xd3, 0x30aa }, { 0xd8, 0x30aa }, { 0xda, 0x30a6 }
        };
        // 'A' lands at index 0 and 0xda at 153, the last entry; a letter outside that range would
        // write past the table.
        for (const auto& [letter, kana] : rows)
            t[(size_t) (letter - 0x41)] = (std::uint16_t) kana;
        return t;
    }();
    return table;
}

// One step of the 48-bit linear congruential generator; r is the draw's 32 bits.
struct Draws
{
    std::uint64_t seed;

    std::uint32_t next() noexcept
    {
        // No mask to 48 bits is needed: higher bits never flow down into lower ones in a product
        // or sum, and the result takes just bits 16 to 47.
        seed = seed * 25214903917ull + 11ull;
        return (std::uint32_t) (seed >> 16);
    }

    int pick (const std::vector<int>& pool) noexcept
    {
        // Scales the draw to the pool instead of taking a remainder. With 13 entries a draw of
        // 0x80000000 gives 6.5, so index 6, and the index stays below the size. The pool must not
        // be empty.
        return pool[(size_t) (((std::uint64_t) next() * (std::uint64_t) pool.size()) >> 32)];
    }
};
} // namespace

const std::vector<int>& revealSymbolPool()
{
    static const std::vector<int> pool { 0xd8, 0xb7, ':', '/', '+', 0xd7, '=', '#', '%', 0xb0, '*', '<', '>' };
    return pool;
}

const std::vector<int>& revealDigitPool()
{
    static const std::vector<int> pool { '0', '1', '2', '3', '4', '5', '6', '7', '8', '9' };
    return pool;
}

int kanaForLetter (int codePoint)
{
    // Latin-1 capitals by rule, so the C library's locale cannot hide é's katakana.
    const bool latinSmall = (codePoint >= 'a' && codePoint <= 'z') || (codePoint >= 0xe0 && codePoint <= 0xfe && codePoint != 0xf7);
    // é is 0xe9 and becomes 0xc9, which the table holds. 0xf7 is the division sign and has no
    // capital, hence its exclusion above.
    const int upper = latinSmall ? codePoint - 0x20 : codePoint;
    if (upper < 0x41 || upper > 0xda)
        return 0;
    return kanaTable()[(size_t) (upper - 0x41)];
}

double TextReveal::staggerFor (int n) noexcept
{
    // n characters have n - 1 gaps, so the starts share the span evenly up to the cap. Fewer than
    // two would divide by zero or less and take the cap.
    return n >= 2 ? juce::jmin (kStaggerSpanMs / (double) (n - 1), kMaxStaggerMs) : kMaxStaggerMs;
}

void TextReveal::start (const juce::String& newText, double now, double landWithinMs)
{
    text = newText;
    slots.clear();
    // With no slots textAt() returns the text itself, so a disabled or empty reveal needs no
    // special handling by the caller.
    endTime = 0;
    candidateMs = kCandidateMs;
    if (! descifreEnabled || text.isEmpty())
        return;

    // The same text at the same millisecond always deciphers the same way.
    std::vector<int> codePoints;
    std::uint64_t hash = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const int c = (int) p.getAndAdvance();
        codePoints.push_back (c);
        hash = hash * 101u + (std::uint64_t) (std::uint32_t) c;
    }
    // The time goes through a signed integer, because converting a negative double straight to an
    // unsigned type is undefined.
    Draws draws { hash ^ (std::uint64_t) (std::int64_t) (7.0 * now) };

    const bool haveKana = kanaTypeface() != nullptr;
    const double stagger = staggerFor ((int) codePoints.size());
    endTime = now;
    slots.reserve (codePoints.size());

    for (size_t j = 0; j < codePoints.size(); ++j)
    {
        Slot slot;
        slot.character = codePoints[j];
        // Dividing by 2^32 gives a value from 0 to just below 1. The draw happens for blanks too
        // and before the candidates; adding or moving a draw changes all that follow.
        const double jitter = (double) draws.next() / 4294967296.0 * kJitterMs;

        // A blank gets no candidates but itself, so the gaps between words hold still during the
        // reveal.
        if (std::iswspace ((wint_t) slot.character) == 0)
        {
            for (int i = 0; i < 3; ++i)
                slot.candidates.push_back (draws.pick (revealSymbolPool()));
            for (int i = 0; i < 2; ++i)
                slot.candidates.push_back (draws.pick (revealDigitPool()));
            if (const int kana = kanaForLetter (slot.character); kana != 0 && haveKana)
                slot.candidates.insert (slot.candidates.end(), 2, kana);
        }
        // The true character comes last, which is where textAt() stops. A letter with katakana has
        // 3 + 2 + 2 + 1 = 8 candidates, and no list is ever empty.
        slot.candidates.push_back (slot.character);

        slot.startTime = now + kLeadMs + (double) j * stagger + jitter;
        // The last of n candidates appears after n - 1 steps. The maximum is needed because a
        // later slot can finish first, for example a blank at the end.
        endTime = juce::jmax (endTime, slot.startTime + kCandidateMs * (double) (slot.candidates.size() - 1));
        slots.push_back (std::move (slot));
    }

    // Too slow for its deadline: the same reveal, every time shortened by one factor.
    if (landWithinMs > 0.0 && endTime - now > landWithinMs)
    {
        // With 600 ms needed and 300 allowed the factor is 0.5: a slot due 200 ms after the start
        // comes at 100. The time per candidate must shrink too, or the last slots would overrun
        // endTime.
        const double factor = landWithinMs / (endTime - now);
        for (auto& slot : slots)
            slot.startTime = now + (slot.startTime - now) * factor;
        candidateMs = kCandidateMs * factor;
        endTime = now + landWithinMs;
    }
}

juce::String TextReveal::textAt (double now) const
{
    if (slots.empty() || ! (now < endTime))
        return text;

    juce::String shown;
    shown.preallocateBytes (slots.size() * 4);
    for (const auto& slot : slots)
    {
        const int last = (int) slot.candidates.size() - 1;
        // A slot that hasn't started shows its first candidate, so a frame has the full number of
        // characters from the beginning. With 40 ms per candidate, 100 ms after the start gives
        // floor (2.5) = 2; the limit holds a finished slot on its true character.
        const int k = now < slot.startTime ? 0 : juce::jlimit (0, last, (int) std::floor ((now - slot.startTime) / candidateMs));
        shown += juce::String::charToString ((juce::juce_wchar) slot.candidates[(size_t) k]);
    }
    return shown;
}

namespace
{
bool isKatakana (juce::juce_wchar c) noexcept { return c >= 0x30a0 && c <= 0x30ff; }

// The text on one line from x = 0 on its baseline y = 0, in runs of one face each: katakana in
// kanaTypeface at the font's height, everything else in the font. Returns the line's width.
float layOutRevealedLine (juce::GlyphArrangement& line, const juce::String& shown, const juce::Font& font)
{
    const auto kana = kanaTypeface();
    const auto kanaFont = kana != nullptr ? juce::Font (kana).withHeight (font.getHeight()) : font;
    float x = 0;
    for (auto p = shown.getCharPointer(); ! p.isEmpty();)
    {
        const bool kanaRun = isKatakana (*p);
        juce::String run;
        // The run's kind comes from its own first character, so each pass takes at least one
        // character and the outer loop ends.
        while (! p.isEmpty() && isKatakana (*p) == kanaRun)
            run += juce::String::charToString (p.getAndAdvance());
        const auto& runFont = kanaRun ? kanaFont : font;
        line.addLineOfText (runFont, run, x, 0.0f);
        x += runFont.getStringWidthFloat (run);
    }
    return x;
}
} // namespace

juce::Rectangle<float> inkBounds (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement line;
    line.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path outlines; // the glyphs' own shapes: a glyph's box is its whole line's height
    line.createPath (outlines);
    return outlines.getBounds();
}

juce::Font kanaFontWithin (const juce::Font& font, juce::juce_wchar kana, float cellWidth)
{
    const auto face = kanaTypeface();
    if (face == nullptr)
        return font;
    const auto kanaFont = juce::Font (face).withHeight (font.getHeight());
    const auto glyph = inkBounds (kanaFont, juce::String::charToString (kana));
    const float capitals = inkBounds (font, "H").getHeight();
    // A face without an outline for this character, or a font without one for H, would make the
    // divisions below meaningless.
    if (glyph.isEmpty() || capitals <= 0.0f)
        return kanaFont;
    // The tighter limit wins: capitals 10 high over a glyph of 12.5 give 0.8, a cell of 9 over a
    // width of 15 gives 0.6, so the font shrinks to 0.6. Without a cell width the factor stops at
    // 1, so the glyph is never enlarged.
    const float fit = juce::jmin (capitals / glyph.getHeight(), cellWidth > 0.0f ? cellWidth / glyph.getWidth() : 1.0f);
    return kanaFont.withHeight (font.getHeight() * fit);
}

bool holdsKatakana (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (isKatakana (p.getAndAdvance()))
            return true;
    return false;
}

float revealedTextWidth (const juce::String& shown, const juce::Font& font)
{
    juce::GlyphArrangement line;
    return layOutRevealedLine (line, shown, font);
}

void drawRevealedText (juce::Graphics& g, const juce::String& shown, const juce::Font& font,
                       juce::Rectangle<float> area, juce::Justification justification)
{
    juce::GlyphArrangement line;
    const float width = layOutRevealedLine (line, shown, font), height = font.getHeight();
    const auto placed = justification.appliedToRectangle (juce::Rectangle<float> (width, height), area);
    // The line was laid out with its baseline at y = 0, while the placed box is measured from its
    // top, hence the added ascent. A count of -1 takes in all glyphs.
    line.moveRangeOfGlyphs (0, -1, placed.getX(), placed.getY() + font.getAscent());
    line.draw (g);
}

void drawFittedRevealedText (juce::Graphics& g, const juce::String& shown, const juce::Font& font,
                             juce::Rectangle<int> area, juce::Justification justification, float minimumHorizontalScale)
{
    if (! holdsKatakana (shown))
    {
        g.setFont (font);
        g.drawFittedText (shown, area, justification, 1, minimumHorizontalScale);
        return;
    }

    // Squeezed sideways as far as the fitted text would be, never further: a frame of a reveal
    // too wide even then stands out of its box a little rather than ending in an ellipsis.
    juce::GlyphArrangement line;
    const float width = layOutRevealedLine (line, shown, font), height = font.getHeight();
    const float squeeze = width > (float) area.getWidth() && width > 0.0f
                              ? juce::jmax (minimumHorizontalScale, (float) area.getWidth() / width)
                              : 1.0f;
    const auto placed = justification.appliedToRectangle (juce::Rectangle<float> (width * squeeze, height), area.toFloat());
    // The scale comes before the translation, so the squeeze doesn't shift the placed position.
    line.draw (g, juce::AffineTransform::scale (squeeze, 1.0f).translated (placed.getX(), placed.getY() + font.getAscent()));
}
} // namespace zelk::tornavel::ui
