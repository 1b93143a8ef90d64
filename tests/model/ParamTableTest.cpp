/*
 * Checks the parameter table, the functions that read it and the host parameters built from it.
 * Each test goes from a table index or an id to a row and compares what the row yields with
 * literals written here or with a second route to the same answer, such as counting rows through
 * the .inc macros. The tests share no state: rows are only read, and random draws come from
 * generators seeded inside the test. Several expectations pin exact positions, texts and defaults,
 * so a deliberate change to the table needs a matching change here.
 */
#include "model/ParamTable.h"
#include "support/BareProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace zelk::tornavel;

namespace
{
// The index must lie inside the table. A -1 from tableIndexOf would turn into a huge subscript in
// the cast.
const ParamSpec& row (int i) { return paramSpecs()[(size_t) i]; }

// The rows of each kind as ParamTable.inc writes them, a lane counting its steps.
constexpr int kTableRowsOfKind[4] = {
    0
#define ZELK_FLOAT(...) +1
#define ZELK_FLOAT_STEPS(...) +idx::laneSteps
#include "params/ParamTable.inc"
    ,
    0
#define ZELK_INT(...) +1
#define ZELK_INT_STEPS(...) +idx::laneSteps
#include "params/ParamTable.inc"
    ,
    0
#define ZELK_BOOL(...) +1
#include "params/ParamTable.inc"
    ,
    0
#define ZELK_CHOICE(...) +1
#define ZELK_CHOICE_STEPS(...) +idx::laneSteps
#include "params/ParamTable.inc"
};

using zelk::test::BareProcessor;
} // namespace

// The rows are counted a second time through the macros above, so a row that reaches the list with
// another kind than the .inc file gives it shows up as two wrong counts.
TEST (ParamTable, HasTheRowsKindsAndInvariants)
{
    // The kind itself is the subscript, so the kinds must number 0 to 3 in the order of
    // kTableRowsOfKind.
    int counts[4] = {};
    std::set<juce::String> ids;
    for (int i = 0; i < kNumTableParams; ++i)
    {
        const auto& s = row (i);
        ++counts[s.kind];
        // insert reports false in second when the id is already in the set, which is how a
        // duplicate is caught.
        EXPECT_TRUE (ids.insert (s.id).second) << s.id;
        EXPECT_LT (s.min, s.max) << s.id;
        EXPECT_LE (s.min, s.defaultValue) << s.id;
        EXPECT_LE (s.defaultValue, s.max) << s.id;
        // Int, bool and choice rows hold their values as floats too, so whole numbers have to be
        // checked for.
        if (s.kind != kindFloat)
        {
            EXPECT_EQ (s.min, std::floor (s.min)) << s.id;
            EXPECT_EQ (s.max, std::floor (s.max)) << s.id;
            EXPECT_EQ (s.defaultValue, std::floor (s.defaultValue)) << s.id;
        }
        // A choice value is a position counted from 0, so a row whose max is 12 needs 13 names.
        if (s.kind == kindChoice)
        {
            EXPECT_EQ (s.choices.size(), (int) s.max + 1) << s.id;
        }
    }
    for (int kind : { kindFloat, kindInt, kindBool, kindChoice })
        EXPECT_EQ (counts[kind], kTableRowsOfKind[kind]) << "kind " << kind;
}

// Looks up ids in both directions: a row's own id must lead back to its index, which also fails if
// two rows share an id, and a foreign text must give -1.
TEST (ParamTable, AnIdFindsItsRowAndNothingElseFindsOne)
{
    for (int i = 0; i < kNumTableParams; ++i)
        EXPECT_EQ (tableIndexOf (row (i).id), i) << row (i).id;
    // The near misses matter most: other case, a trailing space, step 0 and step 65 of a lane with
    // 64 steps. A lookup that trims, ignores case or parses the number loosely would fail here.
    for (const char* stranger : { "padX", "padW", "", "EDGE", "edge ", "edge0", "edge65", "nan" })
        EXPECT_EQ (tableIndexOf (stranger), -1) << stranger << " is a host parameter or no parameter at all";
}

TEST (ParamTable, StepRowsCarryTheirNumberWithoutLeadingZeros)
{
    // The places are written as numbers on purpose: where a row stands in the host's list is a
    // fact of the shipped version, and a change that moves one is made knowingly, here.
    struct Case { int index; const char* id; const char* name; };
    // The indices can be worked out from each other. Step 64 of a lane stands 63 after step 1, so
    // edge runs 14 to 77 and bite starts at 78. Five rows per LFO put lfo3Depth at 320 + 2 * 5 + 4
    // = 334.
    const Case cases[] = {
        { 14, "edge1", "EDGE 1" },           { 77, "edge64", "EDGE 64" },
        { 78, "bite1", "BITE 1" },           { 142, "shape1", "SHAPE 1" },
        { 269, "strikes64", "STRIKES 64" },  { 320, "lfo1On", "LFO 1" },
        { 334, "lfo3Depth", "LFO 3 DEPTH" }, { 335, "engine", "ENGINE" },
        { 0, "rate", "RATE" },               { 315, "tempo", "TEMPO" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (row (c.index).id, c.id);
        EXPECT_EQ (row (c.index).name, c.name);
    }
    // The accented letter is two UTF-8 bytes, so the literal goes through CharPointer_UTF8 to be
    // read as one character. The hex escape ends before N because N is no hex digit.
    EXPECT_EQ (row (idx::vaivenOn).name, juce::String (juce::CharPointer_UTF8 ("VAIV\xc3\x89N")));
}

// Reads the defaults as one flat array indexed like the table, which must have room for
// kNumTableParams floats.
TEST (ParamTable, DefaultValueSet)
{
    float v[kNumTableParams];
    defaultValues (v);
    // Taking 1 off turns the counted step into an offset, so step 17 is read at edgeStep0 + 16.
    for (int step : { 1, 17, 33, 49 }) // steps counted from 1
        EXPECT_FLOAT_EQ (v[idx::edgeStep0 + step - 1], 0.35f);
    EXPECT_FLOAT_EQ (v[idx::biteStep0 + 15 - 1], 0.9f);
    for (int n = 0; n < idx::laneSteps; ++n)
    {
        EXPECT_EQ (v[idx::shapeStep0 + n], 2.0f);
        EXPECT_EQ (v[idx::strikesStep0 + n], 1.0f);
    }
    // Relies on the length rows standing next to each other, from edgeLength to strikesLength.
    for (int i = idx::edgeLength; i <= idx::strikesLength; ++i)
        EXPECT_EQ (v[i], 16.0f);

    // LFO targets EDGE, MOUTH and BITE; all off with depth 0.3.
    EXPECT_EQ (v[idx::lfo (0, idx::lfoTarget)], 0.0f);
    // A target is stored as its position in the target list, not as a table index. Item 5 leads to
    // voiceSize through lfoTargetIndex.
    EXPECT_EQ (v[idx::lfo (1, idx::lfoTarget)], 5.0f);
    EXPECT_EQ (v[idx::lfo (2, idx::lfoTarget)], 1.0f);
    for (int k = 0; k < kNumLfos; ++k)
    {
        EXPECT_EQ (v[idx::lfo (k, idx::lfoOn)], 0.0f);
        EXPECT_FLOAT_EQ (v[idx::lfo (k, idx::lfoDepth)], 0.3f);
    }
}

// The skew is the exponent that brings the centre to half travel: log 0.5 / log ((centre - min) /
// (max - min)). For edge, from 60 to 12000 with centre 1200, that is log 0.5 / log (1140 / 11940),
// about 0.2951.
TEST (ParamTable, SkewsPutTheCentreMidControl)
{
    struct Case { const char* id; float skew; float centre; };
    const Case cases[] = {
        { "edge", 0.2951f, 1200.0f },         { "followAttack", 0.2644f, 15.0f },
        { "followRelease", 0.2951f, 200.0f }, { "keep", 0.4419f, 120.0f },
        { "lowCut", 0.3431f, 150.0f },        { "highCut", 0.5192f, 6000.0f },
        { "tempo", 0.6603f, 110.0f },
    };
    for (const auto& c : cases)
    {
        const auto& s = row (tableIndexOf (c.id));
        EXPECT_NEAR (s.skew(), c.skew, 1e-4f) << c.id;
        // An interval of 0 turns snapping off, so the conversion below shows the curve alone.
        juce::NormalisableRange<float> range (s.min, s.max, 0.0f, s.skew());
        // The tolerance grows with the centre: 0.12 Hz for edge, 0.0015 ms for followAttack.
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), c.centre, c.centre * 1e-4f) << c.id;
    }
    // The total catches a skew given to a row outside the cases; 1 means a linear control.
    int skewed = 0;
    for (const auto& s : paramSpecs())
        skewed += s.skew() != 1.0f ? 1 : 0;
    EXPECT_EQ (skewed, 7);
}

// Pins the exact text of each unit, above all at the points where rounding or the format changes.
TEST (ParamTable, ValueTexts)
{
    struct Case { const char* id; float value; const char* text; };
    // Halves round to the even neighbour, so 1.5 and 2.5 both read 2 ms. The format is picked
    // before rounding: 999.6 is below 1000 and reads 1000 Hz, and 9999 still gets two decimals.
    // The Q texts fit 0.45 * 9^value, so 0.5 gives 0.45 * 3 = 1.35.
    const Case cases[] = {
        { "followAttack", 0.5f, "0 ms" },   { "followAttack", 1.5f, "2 ms" },
        { "followAttack", 2.5f, "2 ms" },   { "followRelease", 180.0f, "180 ms" },
        { "edge", 999.6f, "1000 Hz" },      { "edge", 1000.0f, "1.00 kHz" },
        { "edge", 9999.0f, "10.00 kHz" },   { "edge", 10000.0f, "10.0 kHz" },
        { "edge", 1800.0f, "1.80 kHz" },    { "edge", 120.0f, "120 Hz" },
        { "output", 0.0f, "0.0 dB" },       { "output", 12.0f, "+12.0 dB" },
        { "output", -24.0f, "-24.0 dB" },   { "swing", 0.75f, "75%" },
        { "followAmount", -1.0f, "-100%" }, { "width", 1.0f, "100%" },
        { "width", 2.0f, "200%" },          { "range", 6.0f, "6.00" },
        { "range", 3.0f, "3.00" },          { "voiceSize", -0.5f, "-50%" },
        { "fineOffset", 1.0f, "1.00" },     { "bite", 0.5f, "+9.0 dB" },
        { "bite", 0.0f, "+0.0 dB" },        { "sharp", 0.0f, "Q 0.45" },
        { "sharp", 0.5f, "Q 1.35" },        { "sharp", 0.55f, "Q 1.51" },
        { "sharp", 1.0f, "Q 4.05" },        { "tempo", 110.0f, "110.0 BPM" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (valueToText (row (tableIndexOf (c.id)), c.value), c.text) << c.id << " " << c.value;
}

// A host that sets a value from the text the parameter shows gets that value back.
TEST (ParamTable, TextParsesBackToItsValue)
{
    struct Case { const char* id; const char* text; float value; float tolerance; };
    // Text without a unit is taken as the raw value: 440 is 440 Hz and 0.25 stays 0.25, while 50%
    // is divided by 100. Q 1.51 was rounded and comes back as about 0.551, hence its wider
    // tolerance.
    const Case cases[] = {
        { "edge", "1.80 kHz", 1800.0f, 0.01f },    { "bite", "+9.0 dB", 0.5f, 1e-4f },
        { "sharp", "Q 1.51", 0.55f, 0.005f },      { "swing", "50%", 0.5f, 1e-4f },
        { "edge", "440", 440.0f, 1e-3f },          { "swing", "0.25", 0.25f, 1e-6f },
        { "output", "-6.0 dB", -6.0f, 1e-4f },     { "tempo", "128.0 BPM", 128.0f, 1e-4f },
        { "followAttack", "20 ms", 20.0f, 1e-4f }, { "range", "4.50", 4.5f, 1e-6f },
        { "edge", "12.0 kHz", 12000.0f, 0.01f },   { "width", "150%", 1.5f, 1e-4f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (textToValue (row (tableIndexOf (c.id)), c.text), c.value, c.tolerance) << c.id << " " << c.text;

    // Every float row: its own text parses back within the text's rounding.
    juce::Random random (7);
    for (int i = 0; i < kNumTableParams; ++i)
    {
        const auto& s = row (i);
        if (s.kind != kindFloat)
            continue;
        for (int k = 0; k < 20; ++k)
        {
            // The draw is even over the real range and takes no account of the skew, so most edge
            // values land in the kHz formats.
            const float v = s.min + (s.max - s.min) * random.nextFloat();
            const auto text = valueToText (s, v);
            // Texts are compared, not values, because rounding loses digits. What must hold is
            // that writing the shown text back does not change what is shown.
            EXPECT_EQ (valueToText (s, textToValue (s, text)), text) << s.id << " " << text;
        }
    }

    // Garbage falls back to the default, never to NaN; values beyond the range are clamped.
    const auto& edge = row (idx::edge);
    EXPECT_EQ (textToValue (edge, "loud"), edge.defaultValue);
    // NaN compares false with everything, so a clamp made of comparisons can let it through; it
    // needs its own way out.
    EXPECT_EQ (textToValue (edge, "nan"), edge.defaultValue);
    EXPECT_EQ (textToValue (edge, "99999 kHz"), edge.max);
}

// An LFO target is an item number that lfoTargetIndex turns into a table index. Names, items and
// rows have to agree, or an LFO would move another parameter than the one it shows.
TEST (ParamTable, LfoTargets)
{
    const auto names = lfoTargetNames();
    ASSERT_EQ (names.size(), kNumLfoTargets);
    EXPECT_EQ (names[0], "EDGE");
    EXPECT_EQ (names[kNumLfoTargets - 1], "WIDTH");
    EXPECT_EQ (lfoTargetIndex (0), idx::edge);
    EXPECT_EQ (lfoTargetIndex (5), idx::voiceSize);
    EXPECT_EQ (lfoTargetIndex (11), idx::shift);
    // Items outside the list are clamped to its ends: -3 gives the first target and 99 the last.
    EXPECT_EQ (lfoTargetIndex (-3), idx::edge);
    EXPECT_EQ (lfoTargetIndex (99), idx::width);
    // The choices of the rows must equal the shared list in order as well, since only the position
    // is stored.
    for (int k = 0; k < kNumLfos; ++k)
        EXPECT_EQ (row (idx::lfo (k, idx::lfoTarget)).choices, names);
    // Item 11 is shift, the one target with whole-number values; code that modulates targets
    // cannot take them all as floats.
    for (int item = 0; item < kNumLfoTargets; ++item)
        EXPECT_EQ (row (lfoTargetIndex (item)).kind, item == 11 ? kindInt : kindFloat) << item;
}

TEST (ParamTable, TheSectionsCoverTheTableOnceInOrder)
{
    // Each parameter in exactly one section, so each one has one module (or none) for the
    // presets' RESET, RANDOM and the pad's titles.
    int next = 0;
    for (const auto& section : kTableSections)
    {
        // A gap or an overlap between two sections shows here: if one ends at 13, the next must
        // begin at 14.
        EXPECT_EQ (section.first, next) << section.title;
        EXPECT_LE (section.first, section.last) << section.title;
        // Title and module name are both set or both empty. Code that skips sections by an empty
        // module name would otherwise drop a titled one.
        EXPECT_EQ (juce::String (section.moduleName).isEmpty(), juce::String (section.title).isEmpty()) << section.first;
        next = section.last + 1;
    }
    EXPECT_EQ (next, kNumTableParams);
    EXPECT_EQ (moduleNames(), juce::StringArray ({ "WHEEL", "STEPS", "FOLLOW", "FINE", "VOICE", "PEDAL", "SPARKS", "STRIKE", "MIXER", "LFO" }));
}

// Covers three lookups built on the sections: how a row morphs, which module it belongs to, and
// which rows the pad may move, with the titles of those.
TEST (ParamTable, MorphKindsAndSections)
{
    EXPECT_EQ (morphKindOf (idx::engine), 2);
    // tempo is a skewed, continuous row just as edge is, yet it gives 0, so the kind of a row
    // alone does not settle how it morphs.
    EXPECT_EQ (morphKindOf (idx::tempo), 0);
    EXPECT_EQ (morphKindOf (idx::swing), 1);
    EXPECT_EQ (morphKindOf (idx::rate), 2);
    EXPECT_EQ (morphKindOf (idx::freno), 0);
    EXPECT_EQ (morphKindOf (idx::edgeStep0), 1);
    EXPECT_EQ (morphKindOf (idx::shapeStep0), 2);
    for (int i = idx::mixerFirst; i <= idx::lfoLast; ++i) // the MIXER, VAIVEN and the LFOs
        EXPECT_EQ (morphKindOf (i), 0) << i;

    EXPECT_EQ (moduleNameOf (idx::engine), "");
    EXPECT_EQ (moduleNameOf (idx::tempo), "");
    // An index without a module gives an empty name, whether it is a real row such as tempo or a
    // number such as -1.
    EXPECT_EQ (moduleNameOf (-1), "");
    EXPECT_EQ (moduleNameOf (400), "");
    EXPECT_EQ (moduleNameOf (idx::strikesLength), "STEPS");
    EXPECT_EQ (moduleNameOf (idx::rate), "WHEEL");
    EXPECT_EQ (moduleNameOf (idx::fineOn), "FINE");
    EXPECT_EQ (moduleNameOf (idx::output), "MIXER");
    EXPECT_EQ (moduleNameOf (idx::lfo (0, idx::lfoOn)), "LFO");

    const auto& candidates = padCandidateIndices();
    // The float rows of the modules outside the step lanes, of the LFOs only the depths.
    std::vector<int> floatRowsOfModules;
    for (const auto& section : kTableSections)
    {
        if (*section.moduleName == 0)
            continue;
        // The remainder is the row's place within its LFO. With the LFO rows starting at 320, row
        // 324 gives 4, the depth, and passes, while row 322 gives 2 and is left out.
        for (int i = section.first; i <= section.last; ++i)
            if (row (i).kind == kindFloat && (i < idx::edgeStep0 || i > idx::lanesLast)
                && (i < idx::lfoFirst || i > idx::lfoLast || (i - idx::lfoFirst) % idx::lfoRowsPerLfo == idx::lfoDepth))
                floatRowsOfModules.push_back (i);
    }
    // Order counts as well as content, because a candidate is later named by its position. The
    // test stops here on a mismatch, as the positions below would mean nothing.
    ASSERT_EQ (candidates, floatRowsOfModules);
    EXPECT_EQ (candidates.front(), idx::swing);
    EXPECT_EQ (candidates.back(), idx::lfo (2, idx::lfoDepth));
    // The titles go by position in the candidate list.
    const auto positionOf = [&candidates] (int index)
    { return (int) (std::find (candidates.begin(), candidates.end(), index) - candidates.begin()); };
    // The returned function takes a position in the candidate list, not a table index. A row
    // missing from the list would get the position one past the end and so an empty title.
    const auto titleOf = makeSectionTitleOf();
    EXPECT_EQ (titleOf (positionOf (idx::swing)), "THE WHEEL");
    EXPECT_EQ (titleOf (positionOf (idx::followAmount)), "FOLLOW");
    EXPECT_EQ (titleOf (positionOf (idx::mix)), "THE MIXER");
    EXPECT_EQ (titleOf (positionOf (idx::lfo (2, idx::lfoDepth))), "LFO");
    EXPECT_EQ (titleOf ((int) candidates.size()), "");
    EXPECT_EQ (titleOf (-1), "");
}

// The arguments are the current value, the row, an amount and the generator. The result must suit
// the row's kind and range whatever the amount.
TEST (ParamTable, RandomValuesStayLegal)
{
    juce::Random random (1234);
    for (int i = 0; i < 2000; ++i)
    {
        const float b = randomValueFor (0.0f, idx::freno, 1.0f, random);
        EXPECT_TRUE (b == 0.0f || b == 1.0f);
        const float c = randomValueFor (4.0f, idx::rate, 1.0f, random);
        EXPECT_EQ (c, std::floor (c));
        EXPECT_GE (c, 0.0f);
        EXPECT_LE (c, 12.0f);
        const float s = randomValueFor (0.4f, idx::swing, 0.0f, random);
        // Even with an amount of 0 the value may wander by 0.12 of the range. Swing spans 0.75, so
        // from 0.4 it stays within 0.09, that is 0.31 to 0.49.
        EXPECT_LE (std::abs (s / 0.75f - 0.4f / 0.75f), 0.12f + 1e-5f);
        const float e = randomValueFor (1800.0f, idx::edge, 0.3f, random);
        EXPECT_GE (e, 60.0f);
        EXPECT_LE (e, 12000.0f);
    }

    // One draw of the generator per call.
    juce::Random a (99), b (99);
    // Both generators start from the same seed, so their next integers agree only if the call used
    // up as much as one nextFloat. An extra draw would shift the values of later rows under the
    // same seed.
    randomValueFor (0.5f, idx::bite, 0.5f, a);
    b.nextFloat();
    EXPECT_EQ (a.nextInt(), b.nextInt());
}

// Builds the real host parameters from the layout and checks their order, since a parameter's
// place in this list is what the table index has to match.
TEST (ParamTable, HostLayoutHasTheTableRowsThenThePadInIndexOrder)
{
    // The state keeps a reference to the processor, so the holder is declared first and destroyed
    // last.
    BareProcessor holder;
    juce::AudioProcessorValueTreeState state (holder, nullptr, "T", makeParameterLayout());

    const auto& list = holder.getParameters();
    ASSERT_EQ (list.size(), kNumHostParams);
    for (int i = 0; i < kNumTableParams; ++i)
    {
        // getParameters hands out base class pointers; the id, the version hint and the range
        // conversion need the ranged type.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (list[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), row (i).id);
        EXPECT_EQ (p->getVersionHint(), 1);
    }
    const char* padIds[] = { "padX", "padY", "padZ", "padW" };
    const float padDefaults[] = { 0.5f, 0.5f, 0.0f, 0.0f };
    for (int k = 0; k < kNumPadParams; ++k)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (list[kNumTableParams + k]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), padIds[k]);
        // getDefaultValue is normalised, so it is converted back before it is compared with the
        // real default.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), padDefaults[k]);
    }

    auto* edge = state.getParameter ("edge");
    EXPECT_EQ (edge->getText (edge->convertTo0to1 (1800.0f), 0), "1.80 kHz");
    EXPECT_EQ (edge->getLabel(), "Hz");
    // The text passes through a normalised float and back, which costs a little precision at 1800
    // Hz.
    EXPECT_NEAR (edge->convertFrom0to1 (edge->getValueForText ("1.80 kHz")), 1800.0f, 0.05f);
    EXPECT_NEAR (state.getParameter ("tempo")->convertFrom0to1 (0.5f), 110.0f, 0.01f);
    EXPECT_NEAR (state.getParameter ("lowCut")->convertFrom0to1 (0.5f), 150.0f, 0.05f);
}

// Several names in idx differ from the id of their row, such as ferry for vaivenPos, so a shifted
// index would not be obvious where it is used.
TEST (ParamTable, NamedIndicesHoldTheRowsTheyName)
{
    const std::pair<int, const char*> named[] = {
        { idx::freno, "freno" },         { idx::followOn, "followOn" },   { idx::fineOn, "fineOn" },
        { idx::voiceOn, "voiceOn" },     { idx::pedalOn, "pedalOn" },     { idx::sparksOn, "sparksOn" },
        { idx::strikeOn, "strikeOn" },   { idx::dryOn, "dryOn" },         { idx::vaivenOn, "vaivenOn" },
        { idx::ferry, "vaivenPos" },     { idx::route, "vaivenRoute" },   { idx::tideOn, "vaivenTide" },
        { idx::tideRate, "vaivenTideRate" }, { idx::tideShape, "vaivenTideShape" },
        { idx::crossing, "vaivenCrossing" }, { idx::tempo, "tempo" },     { idx::vaivenPad, "vaivenPad" },
        { idx::vaivenPadX, "vaivenPadX" }, { idx::vaivenPadY, "vaivenPadY" }, { idx::mixLock, "mixLock" },
        { idx::engine, "engine" },
    };
    for (auto [index, id] : named)
        EXPECT_EQ (row (index).id, id) << index;

    // Subscripted with the idx::lfo row constants, so those must run from 0 to 4 in this order.
    // Ids count LFOs from 1: lfo (2, lfoDepth) is lfo3Depth.
    const char* const rows[] = { "On", "Wave", "Rate", "Target", "Depth" };
    for (int k = 0; k < kNumLfos; ++k)
        for (int r : { idx::lfoOn, idx::lfoWave, idx::lfoRate, idx::lfoTarget, idx::lfoDepth })
            EXPECT_EQ (row (idx::lfo (k, r)).id, "lfo" + juce::String (k + 1) + rows[r]);
}
