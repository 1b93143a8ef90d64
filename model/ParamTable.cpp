/*
 * Turns the row list of params/ParamTable.inc into one constant array of parameter descriptions
 * and answers questions about it: lookup by id, section titles, value texts, pad candidates,
 * random values, morph kinds and the host's parameter layout. The first call of paramSpecs()
 * builds the array, and the functions that need rows read them through it. A row's index is its
 * identity, so the layout adds parameters in index order, with the pad axes behind them.
 * valueToText and textToValue both choose their format by the row's unit, so a change to one has
 * to be matched in the other.
 */
#include "model/ParamTable.h"

#include "model/NumberText.h"

#include <cmath>
#include <map>
#include <mutex>

namespace zelk::tornavel
{
namespace
{
// The pad axes are no table rows: they have no table index, and tableIndexOf answers -1 for their
// ids. makeParameterLayout gives each of them a plain 0..1 range.
struct PadAxis
{
    const char* id;
    const char* name;
    float defaultValue;
};

constexpr PadAxis kPadAxes[kNumPadParams] = {
    { "padX", "WXYZ X", 0.5f },
    { "padY", "WXYZ Y", 0.5f },
    { "padZ", "WXYZ Z", 0.0f },
    { "padW", "WXYZ W", 0.0f },
};

// Both ends of a section's run are inclusive, and the first run that holds the index wins. An
// index between runs or outside them gives nullptr, which the callers turn into an empty string.
const TableSection* sectionOf (int index)
{
    for (const auto& section : kTableSections)
        if (index >= section.first && index <= section.last)
            return &section;
    return nullptr;
}

// juce::String's plain const char* constructor expects ASCII, so names that may hold accented
// letters have to pass through the UTF-8 pointer type.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

ParamSpec makeBool (const juce::String& id, const juce::String& name, bool on)
{
    // A switch is kept as a float like every other row, 0 for off and 1 for on;
    // makeParameterLayout turns it back with a test against 0.5.
    ParamSpec s;
    s.id = id;
    s.name = name;
    s.kind = kindBool;
    s.min = 0.0f;
    s.max = 1.0f;
    s.defaultValue = on ? 1.0f : 0.0f;
    return s;
}

ParamSpec makeInt (const juce::String& id, const juce::String& name, int min, int max, int def)
{
    ParamSpec s;
    s.id = id;
    s.name = name;
    s.kind = kindInt;
    s.min = (float) min;
    s.max = (float) max;
    s.defaultValue = (float) def;
    return s;
}

juce::StringArray items (std::initializer_list<const char*> names)
{
    juce::StringArray a;
    for (auto* n : names)
        a.add (n);
    return a;
}

// The rows of params/ParamTable.inc, each made as its kind makes it.
std::array<ParamSpec, kNumTableParams> buildTable()
{
    // Rows are placed by their idx constant, not by their order in the .inc file, so moving a line
    // there does not change its index. A constant without a line would leave a default row with an
    // empty id.
    std::array<ParamSpec, kNumTableParams> t;
    // Fetched before the rows because the .inc file can name it as a choice list. Code that runs
    // in here must not call paramSpecs(): that would re-enter the initialisation of its static
    // table, which is undefined.
    const auto lfoTargetItems = lfoTargetNames();

    // Steps are counted from 1 in ids and names.
    auto stepId = [] (const char* lane, int step) { return juce::String (lane) + juce::String (step + 1); };
    auto stepName = [] (const char* lane, int step) { return utf8 (lane) + " " + juce::String (step + 1); };

// The macros below give the .inc file its vocabulary. Its lines expand inside this function, so
// they can use t, lfoTargetItems, stepId and stepName directly.
#define ZELK_ITEMS(list, ...) const auto list = items ({ __VA_ARGS__ });
#define ZELK_PATTERN(pattern, ...) constexpr float pattern[] = { __VA_ARGS__ };
#define ZELK_FLOAT(row, id, name, min, max, defaultValue, unit, centre) \
    t[(size_t) idx::row] = makeFloatSpec (id, utf8 (name), min, max, defaultValue, unit, centre);
#define ZELK_INT(row, id, name, min, max, defaultValue) t[(size_t) idx::row] = makeInt (id, utf8 (name), min, max, defaultValue);
#define ZELK_BOOL(row, id, name, defaultValue) t[(size_t) idx::row] = makeBool (id, utf8 (name), defaultValue);
#define ZELK_CHOICE(row, id, name, list, defaultValue) t[(size_t) idx::row] = makeChoiceSpec (id, utf8 (name), list, defaultValue);
// One line fills idx::laneSteps consecutive rows. The pattern repeats when it is shorter than the
// lane: with four entries, step 5 takes entry 5 % 4 = 1. These rows have no unit and no skew.
#define ZELK_FLOAT_STEPS(first, id, name, min, max, pattern)                                                      \
    for (int step = 0; step < idx::laneSteps; ++step)                                                              \
        t[(size_t) (idx::first + step)] = makeFloatSpec (stepId (id, step), stepName (name, step), min, max,       \
                                                         pattern[(size_t) step % std::size (pattern)], "", 0.0f);
#define ZELK_INT_STEPS(first, id, name, min, max, defaultValue) \
    for (int step = 0; step < idx::laneSteps; ++step)             \
        t[(size_t) (idx::first + step)] = makeInt (stepId (id, step), stepName (name, step), min, max, defaultValue);
#define ZELK_CHOICE_STEPS(first, id, name, list, defaultValue) \
    for (int step = 0; step < idx::laneSteps; ++step)            \
        t[(size_t) (idx::first + step)] = makeChoiceSpec (stepId (id, step), stepName (name, step), list, defaultValue);
#include "params/ParamTable.inc"

    return t;
}

// Rounds to the nearest integer, halves to the even one (as the value texts show numbers).
double roundHalfEven (double v)
{
    // std::nearbyint follows the current rounding mode, which is half-to-even by default: 2.5
    // gives 2 and 3.5 gives 4.
    return std::nearbyint (v);
}

juce::String fixed (double v, int decimals)
{
    return juce::String (v, decimals);
}

// Parses the leading number of a text, read as C reads it whatever the host's locale; false
// when no number starts it or it is not finite.
bool parseLeadingNumber (const juce::String& text, double& number, juce::String& rest)
{
    // `used` counts from the start of the trimmed text, so the remainder has to be cut from `t`
    // and not from `text`. For "12.5 kHz" four characters are used and the rest is "kHz". On
    // failure neither output is written.
    const auto t = text.trim();
    const auto utf8 = t.toStdString();
    size_t used = 0;
    const auto value = readLeadingNumber (utf8, used);
    if (! value.has_value())
        return false;
    number = *value;
    // The number's characters are ASCII: as many characters as bytes.
    rest = t.substring ((int) used).trim();
    return true;
}
} // namespace

//==============================================================================
float ParamSpec::skew() const
{
    // A centre of 0 means "no skew", also in rows whose range spans 0 (OUT, KICK, ...).
    if (centre != 0.0f && min < centre && centre < max)
        return (float) (std::log (0.5) / std::log ((double) (centre - min) / (double) (max - min)));
    // Without a centre strictly inside the range the row is linear. With one, the skew puts the
    // centre at the middle of the control: for 0..1 with centre 0.25 it is ln 0.5 / ln 0.25 = 0.5,
    // and position 0.5 maps to 0.5 ^ (1 / 0.5) = 0.25.
    return 1.0f;
}

const std::array<ParamSpec, kNumTableParams>& paramSpecs()
{
    // A function-local static is built once even when several threads arrive together, and it
    // exists as soon as another static asks for it. Callers keep references and pointers to its
    // rows, so it must stay in place and unchanged.
    static const std::array<ParamSpec, kNumTableParams> table = buildTable();
    return table;
}

int tableIndexOf (const juce::String& id)
{
    // emplace keeps the first entry for an id, so if two rows shared one, the lower index would be
    // found. The comparison is case-sensitive.
    static const auto byId = [] {
        std::map<juce::String, int> ids;
        const auto& specs = paramSpecs();
        for (int i = 0; i < kNumTableParams; ++i)
            ids.emplace (specs[(size_t) i].id, i);
        return ids;
    }();
    const auto found = byId.find (id);
    return found == byId.end() ? -1 : found->second;
}

void defaultValues (float* values)
{
    // The caller's array must have room for kNumTableParams floats.
    const auto& specs = paramSpecs();
    for (int i = 0; i < kNumTableParams; ++i)
        values[i] = specs[(size_t) i].defaultValue;
}

juce::StringArray lfoTargetNames()
{
    // The order here is the item number of the LFO target choice, the same number that
    // lfoTargetIndex takes. Reordering kLfoTargets would change what a stored choice means.
    juce::StringArray names;
    for (const auto& target : kLfoTargets)
        names.add (target.name);
    return names;
}

int lfoTargetIndex (int item)
{
    return kLfoTargets[juce::jlimit (0, kNumLfoTargets - 1, item)].drives;
}

ParamSpec makeFloatSpec (const juce::String& id, const juce::String& name, float min, float max,
                         float defaultValue, const char* unit, float centre)
{
    // The unit is also a key: valueToText and textToValue compare it literally, and a unit they do
    // not know falls through to the percentage or plain-number rule.
    ParamSpec s;
    s.id = id;
    s.name = name;
    // The unit comes as 8-bit text; bytes above 127 are Latin-1 letters.
    juce::String u;
    // Reading through unsigned char keeps bytes above 127 positive, so 0xB0 becomes U+00B0, the
    // degree sign. A null unit counts as an empty one.
    for (auto* p = reinterpret_cast<const unsigned char*> (unit != nullptr ? unit : ""); *p != 0; ++p)
        u += juce::String::charToString ((juce::juce_wchar) *p);
    s.unit = u;
    s.kind = kindFloat;
    s.min = min;
    s.max = max;
    s.defaultValue = defaultValue;
    s.centre = centre;
    return s;
}

ParamSpec makeChoiceSpec (const juce::String& id, const juce::String& name,
                          const juce::StringArray& itemNames, int defaultIndex)
{
    ParamSpec s;
    s.id = id;
    s.name = name;
    s.kind = kindChoice;
    s.min = 0.0f;
    // A choice's value is its item number, so three items give the range 0..2. The list needs at
    // least one item, or max would fall below min.
    s.max = (float) (itemNames.size() - 1);
    s.defaultValue = (float) defaultIndex;
    s.centre = 0.0f;
    s.choices = itemNames;
    return s;
}

//==============================================================================
juce::String valueToText (const ParamSpec& spec, float value, int)
{
    const double v = value;
    const auto& unit = spec.unit;

    if (unit == "BPM")
        return fixed (v, 1) + " BPM";
    if (unit == "ms")
        return juce::String ((int) roundHalfEven (v)) + " ms";
    if (unit == "Hz")
    {
        // The number of decimals drops as the value grows: 1234 Hz reads "1.23 kHz" and 12345 Hz
        // reads "12.3 kHz".
        if (v >= 1000.0)
            return fixed (v / 1000.0, v >= 10000.0 ? 1 : 2) + " kHz";
        return juce::String ((int) roundHalfEven (v)) + " Hz";
    }
    // The row's 0..1 is shown as 0..18 dB, so 0.5 reads "+9.0 dB".
    if (unit == "bite")
        return "+" + fixed (juce::jlimit (0.0, 1.0, v) * 18.0, 1) + " dB";
    // An exponential scale from 0.45 at 0 to 4.05 at 1, with 1.35 in the middle because 9 ^ 0.5 =
    // 3.
    if (unit == "q")
        return "Q " + fixed (std::pow (9.0, juce::jlimit (0.0, 1.0, v)) * 0.45, 2);
    if (unit == "dB")
        return (v > 0.0 ? "+" : "") + fixed (v, 1) + " dB";

    // Rows without a unit handled above are told apart by their range: up to 2 they are shown as a
    // share, so 0.25 reads "25%" and 2.0 reads "200%". textToValue uses the same limit.
    if (spec.max <= 2.0f)
        return juce::String ((int) roundHalfEven (v * 100.0)) + "%";
    return fixed (v, 2);
}

float textToValue (const ParamSpec& spec, const juce::String& text)
{
    auto t = text.trim();
    const auto& unit = spec.unit;

    // A "Q" prefix belongs to SHARP's text; strip it before the number.
    bool hadQ = false;
    if (t.startsWithIgnoreCase ("q"))
    {
        hadQ = true;
        t = t.substring (1).trim();
    }

    double number = 0.0;
    juce::String rest;
    // Text with no usable number resets the row to its default instead of keeping the current
    // value.
    if (! parseLeadingNumber (t, number, rest))
        return spec.defaultValue;

    const auto suffix = rest.toLowerCase().removeCharacters (" ");
    // Starts as the plain number; the branches rescale it only when a prefix or suffix shows that
    // it is in displayed form. For a "bite" row "9 dB" gives 9 / 18 = 0.5, while "0.5" stays 0.5.
    // For a "q" row "Q 1.35" gives ln 3 / ln 9 = 0.5.
    double v = number;

    if (unit == "Hz")
    {
        if (suffix.startsWith ("k"))
            v = number * 1000.0;
    }
    else if (unit == "bite")
    {
        // The text shows decibels of emphasis (0..18 dB); a bare number is the plain value.
        if (suffix.startsWith ("db"))
            v = number / 18.0;
    }
    else if (unit == "q")
    {
        // The text shows Q = 0.45 x 9^v; a bare number without "Q" is the plain value.
        if (hadQ)
            v = number > 0.0 ? std::log (number / 0.45) / std::log (9.0) : 0.0;
    }
    else if (unit == "BPM" || unit == "ms" || unit == "dB")
    {
        v = number;
    }
    else if (spec.max <= 2.0f)
    {
        // Shown as a percentage: "50%" is 0.5, and so is a bare number above the range
        // only when it carries the sign.
        if (suffix.startsWith ("%"))
            v = number / 100.0;
    }

    // A number beyond the row's range lands on the nearer limit, whichever branch it came through.
    return juce::jlimit (spec.min, spec.max, (float) v);
}

//==============================================================================
juce::String moduleNameOf (int index)
{
    const auto* section = sectionOf (index);
    return section != nullptr ? section->moduleName : juce::String();
}

juce::StringArray moduleNames()
{
    // A section whose module name is empty is a run that belongs to no module; it still has an
    // index range and a title.
    juce::StringArray names;
    for (const auto& section : kTableSections)
        if (*section.moduleName != 0)
            names.add (section.moduleName);
    return names;
}

juce::String sectionTitleOfIndex (int index)
{
    const auto* section = sectionOf (index);
    return section != nullptr ? section->title : juce::String();
}

// The list holds table indices in ascending order. Its positions are the numbers that
// makeSectionTitleOf takes, so they are not interchangeable with table indices.
const std::vector<int>& padCandidateIndices()
{
    static const std::vector<int> candidates = []
    {
        std::vector<int> list;
        const auto& specs = paramSpecs();
        for (int i = 0; i < kNumTableParams; ++i)
        {
            if (specs[(size_t) i].kind != kindFloat)
                continue;
            if (i >= idx::edgeStep0 && i <= idx::lanesLast)
                continue;
            if (i >= idx::vaivenFirst && i <= idx::vaivenLast)
                continue;
            // The remainder is the row's place within its own LFO. The second LFO's depth is at
            // lfoFirst + lfoRowsPerLfo + lfoDepth, which leaves lfoDepth and stays in the list.
            if (i >= idx::lfoFirst && i <= idx::lfoLast && (i - idx::lfoFirst) % idx::lfoRowsPerLfo != idx::lfoDepth)
                continue;
            list.push_back (i);
        }
        return list;
    }();
    return candidates;
}

std::function<juce::String (int)> makeSectionTitleOf()
{
    // The closure carries its own copy of the list, so it depends on no object of the caller.
    const auto candidates = padCandidateIndices();
    return [candidates] (int position) -> juce::String
    {
        if (position < 0 || position >= (int) candidates.size())
            return {};
        return sectionTitleOfIndex (candidates[(size_t) position]);
    };
}

//==============================================================================
float randomValueFor (float current, int index, float amount, juce::Random& random)
{
    const auto& spec = paramSpecs()[(size_t) juce::jlimit (0, kNumTableParams - 1, index)];
    const double skew = spec.skew();
    const double range = (double) spec.max - (double) spec.min;

    const double value = juce::jlimit ((double) spec.min, (double) spec.max, (double) current);
    // Works on the control's normalised position, not the raw value, so a step feels equally wide
    // along a skewed range. It divides by the range, so the row needs min < max.
    double p = juce::jlimit (0.0, 1.0, (value - spec.min) / range);
    if (skew != 1.0)
        p = std::pow (p, skew);

    const double r = random.nextFloat();
    // The reach runs from 0.12 of the control at amount 0 to the full 1.0 at amount 1. With skew
    // 0.5 on 0..1, current 0.25 is p = 0.5; amount 0 and r = 0.75 give q = 0.5 + 0.12 * 0.5 =
    // 0.56, and so the result 0.56 ^ 2 = 0.3136.
    const double q = juce::jlimit (0.0, 1.0, p + ((double) amount * 0.88 + 0.12) * (2.0 * r - 1.0));

    double result = spec.min + range * std::pow (q, 1.0 / skew);
    if (spec.kind != kindFloat)
        result = std::round (result); // halves away from zero
    return (float) juce::jlimit ((double) spec.min, (double) spec.max, result);
}

int morphKindOf (int index)
{
    // These rows stay out of morphing whatever their kind, so the test comes before the kind is
    // looked at.
    if (index == idx::freno || (index >= idx::mixerFirst && index <= idx::lfoLast))
        return 0;
    if (index < 0 || index >= kNumTableParams)
        return 0;
    // Only float rows can take values in between; integers, switches and choices have to jump from
    // one side to the other.
    return paramSpecs()[(size_t) index].kind == kindFloat ? 1 : 2;
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout makeParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    const auto& specs = paramSpecs();

    for (int i = 0; i < kNumTableParams; ++i)
    {
        const auto& spec = specs[(size_t) i];
        // The second member is JUCE's version hint for the parameter, not part of the id text.
        const juce::ParameterID id { spec.id, 1 };

        switch (spec.kind)
        {
            case kindFloat:
            {
                // An interval of 0 leaves the range continuous. The skew set next is the one
                // randomValueFor uses, so both agree on positions.
                juce::NormalisableRange<float> range (spec.min, spec.max, 0.0f, 1.0f);
                range.skew = spec.skew();
                const auto* row = &spec; // rows live as long as the module
                auto attributes = juce::AudioParameterFloatAttributes()
                                      .withLabel (spec.unit)
                                      .withStringFromValueFunction ([row] (float v, int maxLength)
                                                                    { return valueToText (*row, v, maxLength); })
                                      .withValueFromStringFunction ([row] (const juce::String& text)
                                                                    { return textToValue (*row, text); });
                layout.add (std::make_unique<juce::AudioParameterFloat> (id, spec.name, range, spec.defaultValue, attributes));
                break;
            }
            case kindInt:
                layout.add (std::make_unique<juce::AudioParameterInt> (id, spec.name, (int) spec.min, (int) spec.max, (int) spec.defaultValue,
                                                                       juce::AudioParameterIntAttributes().withLabel (spec.unit)));
                break;
            case kindBool:
                layout.add (std::make_unique<juce::AudioParameterBool> (id, spec.name, spec.defaultValue >= 0.5f));
                break;
            case kindChoice:
            default:
                layout.add (std::make_unique<juce::AudioParameterChoice> (id, spec.name, spec.choices, (int) spec.defaultValue));
                break;
        }
    }

    // A host's text that is not a finite number ("nan", "inf") gives an axis its default, as
    // the table's own rows do.
    for (const auto& axis : kPadAxes)
    {
        // Captured by value in the lambda, which outlives this loop.
        const float fallback = axis.defaultValue;
        auto attributes = juce::AudioParameterFloatAttributes().withValueFromStringFunction ([fallback] (const juce::String& text) {
            double v = 0.0;
            juce::String rest;
            return parseLeadingNumber (text, v, rest) ? (float) v : fallback;
        });
        // The axes have to follow the table rows: the pad engine finds a candidate by using its
        // table index as the processor's parameter index, and an axis added earlier would shift
        // them.
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { axis.id, 1 }, axis.name,
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f),
                                                                 axis.defaultValue, attributes));
    }
    return layout;
}
} // namespace zelk::tornavel
