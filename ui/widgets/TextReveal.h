#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

#include "ui/widgets/EmbeddedFonts.h"

// The DESCIFRE reveal: a text deciphers letter by letter. Each character runs through three
// symbols, two digits and, for a letter, its katakana (shown twice as long), then lands on
// itself; characters start one after another with a small random delay. A plain value type:
// the editor keeps two (title and preset name), the scene one (the dragged control's name).
// Times are juce::Time::getMillisecondCounterHiRes() milliseconds. Message thread.
namespace zelk::tornavel::ui
{
struct TextReveal
{
    struct Slot
    {
        int character = 0;       // the code point itself
        double startTime = 0;    // when it starts to advance through its candidates
        std::vector<int> candidates; // shown in turn, 95 ms each; the last is the character
    };

    static constexpr double kCandidateMs = 95.0;
    static constexpr double kLeadMs = 120.0;
    static constexpr double kJitterMs = 160.0;
    static constexpr double kMaxStaggerMs = 55.0;
    static constexpr double kStaggerSpanMs = 550.0;

    // Stores the text and builds the slots; with DESCIFRE off or an empty text it shows at once.
    // With `landWithinMs` above 0 the whole reveal runs faster where needed, so that the text
    // stands whole that long after `now` (a name stepped to must be readable at once).
    void start (const juce::String& newText, double now, double landWithinMs = 0.0);
    // The text as shown at `now`.
    juce::String textAt (double now) const;
    bool isRunning (double now) const noexcept { return ! slots.empty() && now < endTime; }

    // The delay between two characters' starts for a text of n characters.
    static double staggerFor (int n) noexcept;

    juce::String text;
    std::vector<Slot> slots; // one per code point; empty when nothing is revealed
    double endTime = 0;      // from here on the whole text stands; 0 without slots
    double candidateMs = kCandidateMs; // how long each candidate shows in this reveal
};

// A frame of a reveal can hold katakana, which the lettering faces lack: these draw them in
// kanaTypeface at the font's height and everything else in the font.
bool holdsKatakana (const juce::String& text);
// The width of the text on one line, katakana in their face.
float revealedTextWidth (const juce::String& shown, const juce::Font& font);
// One line placed in the area by the justification, without ellipsis.
void drawRevealedText (juce::Graphics& g, const juce::String& shown, const juce::Font& font,
                       juce::Rectangle<float> area, juce::Justification justification);
// As juce::Graphics::drawFittedText on one line: a text without katakana goes to it unchanged;
// one with katakana is squeezed sideways down to the minimum scale where it is too wide.
void drawFittedRevealedText (juce::Graphics& g, const juce::String& shown, const juce::Font& font,
                             juce::Rectangle<int> area, juce::Justification justification, float minimumHorizontalScale);

// The face for a katakana standing in a cell of a line set in `font` (the title letter by
// letter): its glyph no taller than the font's capitals and no wider than the cell.
juce::Font kanaFontWithin (const juce::Font& font, juce::juce_wchar kana, float cellWidth);
// The ink bounds of a text set in a font at (0, 0) on its baseline.
juce::Rectangle<float> inkBounds (const juce::Font& font, const juce::String& text);

// The katakana that stands for a letter (upper-cased first), or 0.
int kanaForLetter (int codePoint);
// "Ø·:/+×=#%°*<>" and "0123456789": what a character passes through before it lands.
const std::vector<int>& revealSymbolPool();
const std::vector<int>& revealDigitPool();
} // namespace zelk::tornavel::ui
