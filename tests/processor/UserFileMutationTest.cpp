// Seeded mutations of real user files and state blocks: whatever a damaged file or block holds,
// reading and applying it never crashes and never leaves a number that is not finite in a
// parameter or a shore. Runs quickly; CI runs it under AddressSanitizer too.
#include "processor/UserFiles.h"

#include "factory/FactoryPresets.h"
#include "processor/ZelkTornavelProcessor.h"

#include <gtest/gtest.h>

#include <random>

using namespace zelk::tornavel;

namespace
{
constexpr int kMutatedFiles = 6000;
constexpr int kMutatedBlocks = 4000;
constexpr int kApplyEveryNthReadFile = 10;
constexpr int kWriteEveryNthFile = 5;
// Every so often only the numbers are damaged, the markup left whole, so that damaged values
// reach the processor however many rows a file holds.
constexpr int kNumbersOnlyEveryNthFile = 10;

// Words a damaged or hostile file may hold where a number belongs.
const char* const kStrangeNumbers[] = { "nan", "NaN", "inf", "-inf", "1e39", "-1e400", "", "0x7f", "1e-50",
                                        "99999999999", "-0", "1.#QNAN", "4.2e+38", "--3", ".", "e5", "0.5.5" };

struct Mutator
{
    explicit Mutator (unsigned seed) : random (seed) {}

    int below (int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int> (0, n - 1) (random); }

    std::string mutate (std::string text)
    {
        const int rounds = 1 + below (4);
        for (int r = 0; r < rounds && ! text.empty(); ++r)
        {
            const int size = (int) text.size();
            const int at = below (size);
            const int length = 1 + below (std::min (64, size - at));
            switch (below (8))
            {
                case 0: // flip bits
                    for (int i = 0; i < 1 + below (8); ++i)
                        text[(size_t) below (size)] ^= (char) (1 << below (8));
                    break;
                case 1: text.erase ((size_t) at, (size_t) length); break;
                case 2: text.insert ((size_t) at, text.substr ((size_t) at, (size_t) length)); break;
                case 3: text.resize ((size_t) at); break;
                case 4: damageNumber (text, at); break;
                case 5: // bytes that are not UTF-8, and zeros
                {
                    std::string junk;
                    for (int i = 0; i < 1 + below (6); ++i)
                        junk += (char) (below (2) == 0 ? 0x80 + below (64) : below (3) == 0 ? 0 : 0xC0 + below (64));
                    text.insert ((size_t) at, junk);
                    break;
                }
                case 6: // markup characters where they do not belong
                    text.insert ((size_t) at, std::string (1, "<>\"=/&"[below (6)]));
                    break;
                default: // a whole element repeated or moved
                {
                    const auto open = text.find ('<', (size_t) at);
                    const auto close = open == std::string::npos ? open : text.find ('>', open);
                    if (close != std::string::npos)
                        text.insert ((size_t) below ((int) text.size()), text.substr (open, close - open + 1));
                    break;
                }
            }
        }
        return text;
    }

    // The first number from `at` on becomes something that is not a plain finite number.
    void damageNumber (std::string& text, int at)
    {
        const auto from = text.find_first_of ("0123456789", (size_t) at);
        if (from == std::string::npos)
            return;
        const auto to = text.find_first_not_of ("0123456789.e-", from);
        text.replace (from, (to == std::string::npos ? text.size() : to) - from,
                      kStrangeNumbers[below ((int) std::size (kStrangeNumbers))]);
    }

    std::string damageNumbers (std::string text)
    {
        const int rounds = 1 + below (4);
        for (int r = 0; r < rounds && ! text.empty(); ++r)
            damageNumber (text, below ((int) text.size()));
        return text;
    }

    std::mt19937 random;
};

bool allFinite (const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (! std::isfinite (values[i]))
            return false;
    return true;
}

// Every parameter and stored shore finite and within its range.
void expectClean (ZelkTornavelProcessor& p, const char* what, int round)
{
    const auto& specs = paramSpecs();
    for (int i = 0; i < kNumTableParams; ++i)
    {
        const float v = p.rawValue (i);
        ASSERT_TRUE (std::isfinite (v) && v >= specs[(size_t) i].min && v <= specs[(size_t) i].max)
            << what << " " << round << ": " << specs[(size_t) i].id << " = " << v;
    }
    for (const auto& shore : p.storedShores())
        if (shore.has_value())
            for (int i = 0; i < kNumTableParams; ++i)
            {
                const float v = shore->values[(size_t) i];
                ASSERT_TRUE (std::isfinite (v) && v >= specs[(size_t) i].min && v <= specs[(size_t) i].max)
                    << what << " " << round << ": shore " << specs[(size_t) i].id << " = " << v;
            }
}

// Real files and blocks as the product writes them, from a few different sounds.
struct Originals
{
    std::vector<std::string> files;
    std::vector<std::string> blocks;
};

Originals makeOriginals()
{
    Originals made;
    const int rows[] = { 0, 17, 88, 140, 205 };
    int n = 0;
    for (int row : rows)
    {
        ZelkTornavelProcessor p;
        p.loadFactoryPreset (row);
        p.randomSeries().generator().setSeed (row + 1);
        p.rollRandom ({ "WHEEL", "LFO", "VAIVEN" }, 0.5f);
        p.midiLinks().links[(size_t) MidiMap::slotOf (3, 40)].store (idx::edge + 1);

        const auto name = "Original " + juce::String (++n);
        const juce::File written[] = { p.savePreset (presetsFolder().getChildFile (name)),
                                       p.saveHalf (soundsFolder().getChildFile (name), false),
                                       p.saveHalf (sequencesFolder().getChildFile (name), true) };
        for (const auto& file : written)
            made.files.push_back (file.loadFileAsString().toStdString());

        juce::MemoryBlock block;
        p.getStateInformation (block);
        made.blocks.emplace_back (static_cast<const char*> (block.getData()), block.getSize());
    }
    return made;
}

// The block layout around a text: "VC2!", its length, the text, a zero.
std::string wrapped (const std::string& text)
{
    std::string block = "VC2!";
    const auto length = (juce::uint32) text.size();
    for (int i = 0; i < 4; ++i)
        block += (char) ((length >> (8 * i)) & 0xff);
    return block + text + '\0';
}
} // namespace

TEST (UserFileMutation, DamagedFilesAndStatesNeverCrashOrLeaveANonFiniteValue)
{
    const auto originals = makeOriginals();
    ASSERT_EQ (originals.files.size(), 15u);
    for (const auto& text : originals.files)
        ASSERT_TRUE (readValuesText (juce::String::fromUTF8 (text.data(), (int) text.size())).has_value());

    Mutator mutator (20251216);
    ZelkTornavelProcessor p;
    const auto scratch = presetsFolder().getChildFile ("Mutated.tornavel");
    int applied = 0, read = 0;

    for (int round = 0; round < kMutatedFiles; ++round)
    {
        const auto& original = originals.files[(size_t) mutator.below ((int) originals.files.size())];
        const auto text = round % kNumbersOnlyEveryNthFile == 0 ? mutator.damageNumbers (original) : mutator.mutate (original);

        std::optional<ValueSet> values;
        if (round % kWriteEveryNthFile == 0)
        {
            scratch.replaceWithData (text.data(), text.size());
            values = readValuesFile (scratch);
        }
        else
        {
            values = readValuesText (juce::String::fromUTF8 (text.data(), (int) text.size()));
        }

        if (! values.has_value())
            continue;
        ++read;
        ASSERT_TRUE (allFinite (values->data(), kNumTableParams)) << "file " << round;

        if (read % kApplyEveryNthReadFile == 0)
        {
            ++applied;
            switch (read / kApplyEveryNthReadFile % 3)
            {
                case 0:
                    scratch.replaceWithData (text.data(), text.size());
                    ASSERT_TRUE (p.loadUserPreset (scratch));
                    break;
                case 1: p.loadSound (values->data(), "S"); break;
                default: p.loadSequence (values->data(), "Q"); break;
            }
            ASSERT_NO_FATAL_FAILURE (expectClean (p, "file", round));
        }
    }
    EXPECT_GT (read, kMutatedFiles / 10) << "enough mutations still read as files";
    EXPECT_GT (applied, 50);

    for (int round = 0; round < kMutatedBlocks; ++round)
    {
        const auto& original = originals.blocks[(size_t) mutator.below ((int) originals.blocks.size())];
        // Half the time the damage is inside a well-formed block, so the text is what is read.
        const auto block = mutator.below (2) == 0 ? mutator.mutate (original)
                                                  : wrapped (mutator.mutate (original.substr (8, original.size() - 9)));
        p.setStateInformation (block.data(), (int) block.size());
        ASSERT_NO_FATAL_FAILURE (expectClean (p, "block", round));
    }
}
