/*
 * Builds one table of parameter specs and derives from it the host parameters, the value texts and
 * their parsing, the id lookup, the defaults, the pad candidates and the random values. A row's
 * position is the parameter's number throughout. The first paramSpecs call builds the table; the
 * id map and the candidate list are built from it on their own first use and then kept.
 * makeParameterLayout adds the rows in index order and gives the float parameters pointers into
 * the table, so its rows must stay in place. The four pad axes have no row and follow the table.
 */
#include "processor/ParamTable.h"

#include "processor/NumberText.h"

#include <cmath>
#include <map>
#include <mutex>

namespace zelk::tornavel
{
namespace
{
// The default step pattern of EDGE and BITE, repeated over the 64 steps.
constexpr int kPatternSteps = 16;
constexpr float kEdgePattern[kPatternSteps] = { 0.35f, 0.65f, 0.45f, 0.8f, 0.3f, 0.7f, 0.5f, 0.95f,
                                     0.25f, 0.6f, 0.4f, 0.75f, 0.45f, 0.85f, 0.55f, 0.65f };
constexpr float kBitePattern[kPatternSteps] = { 1.0f, 0.6f, 0.8f, 0.6f, 1.0f, 0.6f, 0.8f, 0.7f,
                                     1.0f, 0.6f, 0.8f, 0.6f, 1.0f, 0.6f, 0.9f, 0.7f };

// One item of the LFO TARGET choice. The item's position is the parameter's value, and
// lfoTargetIndex turns it into the table index that runLfoStage modulates.
struct LfoTarget
{
    const char* name;
    // A table index, not an item number: item 5, MOUTH, drives idx::voiceSize.
    int drives;
};

// The 24 LFO targets in item order, each with the table parameter it drives.
constexpr LfoTarget kLfoTargets[kNumLfoTargets] = {
    { "EDGE", idx::edge }, { "BITE", idx::bite }, { "RANGE", idx::range }, { "SHARP", idx::sharp },
    { "GLIDE", idx::glide }, { "MOUTH", idx::voiceSize }, { "THROAT", idx::voiceThroat }, { "FINE OFFSET", idx::fineOffset },
    { "FINE SPREAD", idx::fineSpread }, { "CHANCE", idx::chance }, { "JITTER", idx::jitter }, { "SHIFT", idx::shift },
    { "SPIN", idx::spin }, { "SPARKS", idx::sparks }, { "CRUSH", idx::crush }, { "CHOP", idx::pulseDepth },
    { "LENGTH", idx::pulseLength }, { "KICK", idx::kick }, { "FOLLOW", idx::followAmount }, { "KEEP", idx::keep },
    { "PRESS", idx::press }, { "LOW CUT", idx::lowCut }, { "HIGH CUT", idx::highCut }, { "WIDTH", idx::width },
};

// A pad axis has no ParamSpec, so tableIndexOf answers -1 for its id and defaultValues leaves it
// out; its default and its text parsing are set up in makeParameterLayout.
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

// Finds the first section whose range holds the index, both ends included. An index in no section
// gives nullptr, which the callers turn into an empty string.
const TableSection* sectionOf (int index)
{
    for (const auto& section : kTableSections)
        if (index >= section.first && index <= section.last)
            return &section;
    return nullptr;
}

// juce::String's plain char constructor expects ASCII, so a name with bytes above 127 has to go
// through the UTF-8 pointer.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

// A switch is a 0..1 row. Its unit, centre and choices stay as a default-constructed ParamSpec has
// them.
ParamSpec makeBool (const juce::String& id, const juce::String& name, bool on)
{
    ParamSpec s;
    s.id = id;
    s.name = name;
    s.kind = kindBool;
    s.min = 0.0f;
    s.max = 1.0f;
    s.defaultValue = on ? 1.0f : 0.0f;
    return s;
}

// Both bounds are included. The ints are kept as floats and cast back in makeParameterLayout,
// which is exact for whole numbers this small.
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

// Rows are assigned by idx constant, so the order of the lines is free, but an index without a
// line would keep a default-constructed spec.
std::array<ParamSpec, kNumTableParams> buildTable()
{
    std::array<ParamSpec, kNumTableParams> t;

    // A choice's last argument is an item position: 4 is "1/16". Inserting an item changes the
    // value of every item after it.
    t[idx::rate] = makeChoiceSpec ("rate", "RATE", items ({ "1/64", "1/32T", "1/32", "1/16T", "1/16", "1/16D", "1/8T", "1/8", "1/8D", "1/4T", "1/4", "1/2", "1 BAR" }), 4);
    t[idx::direction] = makeChoiceSpec ("direction", "DIRECTION", items ({ "FORWARD", "BACKWARD", "PENDULUM", "RANDOM", "DRUNK" }), 0);
    t[idx::swing] = makeFloatSpec ("swing", "SWING", 0.0f, 0.75f, 0.0f, "%", 0.0f);
    t[idx::glide] = makeFloatSpec ("glide", "GLIDE", 0.0f, 1.0f, 0.1f, "%", 0.0f);
    // The last argument puts 1200 Hz at the middle of the knob's travel; without a centre the
    // middle would be 6030 Hz. The other rows with a nonzero centre work the same way.
    t[idx::edge] = makeFloatSpec ("edge", "EDGE", 60.0f, 12000.0f, 1800.0f, "Hz", 1200.0f);
    t[idx::range] = makeFloatSpec ("range", "RANGE", 0.0f, 6.0f, 3.0f, "oct", 0.0f);
    // The unit also selects the conversion in valueToText and textToValue: "bite" shows 0..1 as
    // 0..18 dB, and "q" on the SHARP row shows a Q figure.
    t[idx::bite] = makeFloatSpec ("bite", "BITE", 0.0f, 1.0f, 0.5f, "bite", 0.0f);
    t[idx::sharp] = makeFloatSpec ("sharp", "SHARP", 0.0f, 1.0f, 0.55f, "q", 0.0f);
    t[idx::stone] = makeChoiceSpec ("stone", "STONE", items ({ "SOFT", "HARD", "WHISTLE" }), 0);
    t[idx::freno] = makeBool ("freno", "FRENO", false);
    t[idx::edgeLength] = makeInt ("edgeLength", "EDGE LENGTH", 1, 64, 16);
    t[idx::biteLength] = makeInt ("biteLength", "BITE LENGTH", 1, 64, 16);
    t[idx::shapeLength] = makeInt ("shapeLength", "SHAPE LENGTH", 1, 64, 16);
    t[idx::strikesLength] = makeInt ("strikesLength", "STRIKES LENGTH", 1, 64, 16);

    const auto shapeItems = items ({ "HONE", "POINT", "BLADE", "STROP", "NICK", "A", "E", "I", "O", "U" });
    for (int step = 0; step < idx::laneSteps; ++step)
    {
        const auto number = juce::String (step + 1); // steps are counted from 1 in ids and names
        // The pattern starts again every 16 steps: step 16, whose id is edge17, gets pattern entry
        // 0 and so the same 0.35 as edge1.
        const int pattern = step % kPatternSteps;
        t[(size_t) (idx::edgeStep0 + step)] = makeFloatSpec ("edge" + number, "EDGE " + number, 0.0f, 1.0f, kEdgePattern[pattern], "", 0.0f);
        t[(size_t) (idx::biteStep0 + step)] = makeFloatSpec ("bite" + number, "BITE " + number, 0.0f, 1.0f, kBitePattern[pattern], "", 0.0f);
        t[(size_t) (idx::shapeStep0 + step)] = makeChoiceSpec ("shape" + number, "SHAPE " + number, shapeItems, 2);
        t[(size_t) (idx::strikesStep0 + step)] = makeInt ("strikes" + number, "STRIKES " + number, 1, 4, 1);
    }

    t[idx::followOn] = makeBool ("followOn", "FOLLOW", false);
    t[idx::followAmount] = makeFloatSpec ("followAmount", "FOLLOW AMOUNT", -1.0f, 1.0f, 0.5f, "%", 0.0f);
    t[idx::followAttack] = makeFloatSpec ("followAttack", "ATTACK", 0.5f, 200.0f, 5.0f, "ms", 15.0f);
    t[idx::followRelease] = makeFloatSpec ("followRelease", "RELEASE", 10.0f, 2000.0f, 180.0f, "ms", 200.0f);
    t[idx::fineOn] = makeBool ("fineOn", "FINE STONE", false);
    t[idx::fineOffset] = makeFloatSpec ("fineOffset", "FINE OFFSET", -3.0f, 3.0f, 1.0f, "oct", 0.0f);
    t[idx::fineMode] = makeChoiceSpec ("fineMode", "FINE MODE", items ({ "SERIES", "PARALLEL", "STEREO" }), 2);
    t[idx::fineLag] = makeInt ("fineLag", "FINE LAG", 0, 15, 2);
    t[idx::fineSpread] = makeFloatSpec ("fineSpread", "FINE SPREAD", 0.0f, 1.0f, 0.6f, "", 0.0f);
    t[idx::voiceOn] = makeBool ("voiceOn", "VOICE", true);
    t[idx::voiceKind] = makeChoiceSpec ("voiceKind", "VOICE KIND", items ({ "HUMAN", "METAL", "ALIEN", "GIANT" }), 0);
    t[idx::voiceSize] = makeFloatSpec ("voiceSize", "MOUTH", -1.0f, 1.0f, 0.0f, "oct", 0.0f);
    t[idx::voiceThroat] = makeFloatSpec ("voiceThroat", "THROAT", 0.0f, 1.0f, 0.5f, "", 0.0f);
    t[idx::pedalOn] = makeBool ("pedalOn", "PEDAL", false);
    t[idx::chance] = makeFloatSpec ("chance", "CHANCE", 0.0f, 1.0f, 1.0f, "%", 0.0f);
    t[idx::jitter] = makeFloatSpec ("jitter", "JITTER", 0.0f, 1.0f, 0.0f, "", 0.0f);
    // SHIFT is the one LFO target that is not a float row, so runLfoStage rounds its modulated
    // value to a whole step.
    t[idx::shift] = makeInt ("shift", "SHIFT", 0, 63, 0);
    t[idx::restart] = makeChoiceSpec ("restart", "RESTART", items ({ "NEVER", "1 BAR", "2 BARS", "4 BARS", "8 BARS" }), 0);
    t[idx::sparksOn] = makeBool ("sparksOn", "SPARKS", false);
    t[idx::spin] = makeFloatSpec ("spin", "SPIN", 0.0f, 1.0f, 0.35f, "", 0.0f);
    t[idx::sparks] = makeFloatSpec ("sparks", "SPARKS AMOUNT", 0.0f, 1.0f, 0.4f, "", 0.0f);
    t[idx::crush] = makeFloatSpec ("crush", "CRUSH", 0.0f, 1.0f, 0.0f, "", 0.0f);
    t[idx::strikeOn] = makeBool ("strikeOn", "STRIKE", false);
    t[idx::pulseDepth] = makeFloatSpec ("pulseDepth", "CHOP", 0.0f, 1.0f, 0.7f, "", 0.0f);
    t[idx::pulseLength] = makeFloatSpec ("pulseLength", "LENGTH", 0.05f, 1.0f, 0.5f, "", 0.0f);
    t[idx::kick] = makeFloatSpec ("kick", "KICK", -1.0f, 1.0f, 0.0f, "%", 0.0f);
    t[idx::strikeShape] = makeChoiceSpec ("strikeShape", "STRIKE SHAPE", items ({ "SQUARE", "RAMP", "SWELL" }), 0);
    t[idx::mix] = makeFloatSpec ("mix", "MIX", 0.0f, 1.0f, 1.0f, "", 0.0f);
    t[idx::dryOn] = makeBool ("dryOn", "DRY", true);
    t[idx::coarse] = makeFloatSpec ("coarse", "COARSE", 0.0f, 1.0f, 0.8f, "", 0.0f);
    t[idx::fine] = makeFloatSpec ("fine", "FINE", 0.0f, 1.0f, 0.8f, "", 0.0f);
    t[idx::keep] = makeFloatSpec ("keep", "KEEP", 20.0f, 500.0f, 120.0f, "Hz", 120.0f);
    t[idx::press] = makeFloatSpec ("press", "PRESS", 0.0f, 1.0f, 0.25f, "", 0.0f);
    t[idx::lowCut] = makeFloatSpec ("lowCut", "LOW CUT", 20.0f, 1000.0f, 20.0f, "Hz", 150.0f);
    t[idx::highCut] = makeFloatSpec ("highCut", "HIGH CUT", 1000.0f, 20000.0f, 20000.0f, "Hz", 6000.0f);
    t[idx::width] = makeFloatSpec ("width", "WIDTH", 0.0f, 2.0f, 1.0f, "", 0.0f);
    t[idx::match] = makeBool ("match", "MATCH", true);
    t[idx::output] = makeFloatSpec ("output", "OUT", -24.0f, 12.0f, 0.0f, "dB", 0.0f);
    // The hex escape ends at the N because N is not a hex digit; a letter from A to F in its place
    // would be read as part of the escape.
    t[idx::vaivenOn] = makeBool ("vaivenOn", utf8 ("VAIV\xc3\x89N"), false);
    // The id differs from the idx name here. MidiMap writes ids into its file and finds parameters
    // by them, so changing an id drops the links saved under it, while an idx name can change
    // freely.
    t[idx::ferry] = makeFloatSpec ("vaivenPos", utf8 ("VAIV\xc3\x89N POSITION"), 0.0f, 1.0f, 0.0f, "", 0.0f);
    t[idx::route] = makeChoiceSpec ("vaivenRoute", "ROUTE", items ({ "2 SHORES", "3 SHORES", "4 SHORES", "5 SHORES", "6 SHORES", "7 SHORES", "8 SHORES" }), 0);
    t[idx::tideOn] = makeBool ("vaivenTide", "TIDE", false);
    t[idx::tideRate] = makeChoiceSpec ("vaivenTideRate", "TIDE RATE", items ({ "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS", "16 BARS", "32 BARS", "64 BARS" }), 4);
    t[idx::tideShape] = makeChoiceSpec ("vaivenTideShape", "TIDE SHAPE", items ({ "SINE", "RAMP", "STEP", "HOLD" }), 0);
    t[idx::crossing] = makeChoiceSpec ("vaivenCrossing", "CROSSING", items ({ "CUT", "1/16", "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS", "16 BARS" }), 4);
    t[idx::tempo] = makeFloatSpec ("tempo", "TEMPO", 40.0f, 240.0f, 110.0f, "BPM", 110.0f);
    t[idx::vaivenPad] = makeBool ("vaivenPad", "PAD", false);
    t[idx::vaivenPadX] = makeFloatSpec ("vaivenPadX", "PAD X", 0.0f, 1.0f, 0.0f, "", 0.0f);
    t[idx::vaivenPadY] = makeFloatSpec ("vaivenPadY", "PAD Y", 0.0f, 1.0f, 0.0f, "", 0.0f);
    t[idx::mixLock] = makeBool ("mixLock", "MIX LOCK", false);

    // The item order must match the Wave enum in LfoStage.cpp, since lfoOutput switches on the
    // item number.
    const auto waveItems = items ({ "SINE", "TRIANGLE", "SQUARE", "SAW", "RAMP", "RANDOM", "DRIFT" });
    // kCycle in LfoStage.cpp holds one length per item in this order and counts items after "1/2"
    // in bars, so the two lists have to change together.
    const auto rateItems = items ({ "1/32", "1/16", "1/8T", "1/8", "1/4T", "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS", "16 BARS" });
    const auto targetItems = lfoTargetNames();
    // Item positions for LFO 1 to 3: SINE, TRIANGLE and RANDOM, at 2 BARS, 4 BARS and 1/8, aimed
    // at EDGE, MOUTH and BITE.
    constexpr int waveDefaults[kNumLfos] = { 0, 1, 5 };
    constexpr int rateDefaults[kNumLfos] = { 8, 9, 3 };
    constexpr int targetDefaults[kNumLfos] = { 0, 5, 1 };
    for (int k = 0; k < kNumLfos; ++k)
    {
        const auto lfo = "lfo" + juce::String (k + 1); // LFOs are counted from 1 in ids and names
        const auto name = "LFO " + juce::String (k + 1);
        // The explicit reference return type lets the assignments below write into the table; a
        // deduced return type would hand back a copy.
        auto row = [&t, k] (int field) -> ParamSpec& { return t[(size_t) idx::lfo (k, field)]; };
        row (idx::lfoOn) = makeBool (lfo + "On", name, false);
        row (idx::lfoWave) = makeChoiceSpec (lfo + "Wave", name + " WAVE", waveItems, waveDefaults[k]);
        row (idx::lfoRate) = makeChoiceSpec (lfo + "Rate", name + " RATE", rateItems, rateDefaults[k]);
        row (idx::lfoTarget) = makeChoiceSpec (lfo + "Target", name + " TARGET", targetItems, targetDefaults[k]);
        // Depth is signed, and a negative one turns the wave upside down. runLfoStage halves it,
        // so the default 0.3 swings the target by up to 0.15 of its travel each way.
        row (idx::lfoDepth) = makeFloatSpec (lfo + "Depth", name + " DEPTH", -1.0f, 1.0f, 0.3f, "%", 0.0f);
    }

    t[idx::engine] = makeChoiceSpec ("engine", "ENGINE", items ({ "KNIFE", "GLASS" }), 0);
    return t;
}

// Rounds to the nearest integer, halves to the even one (as the value texts show numbers).
double roundHalfEven (double v)
{
    // Relies on the default rounding mode: 2.5 gives 2 and 3.5 gives 4, where std::round would
    // give 3 and 4.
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
    const auto t = text.trim();
    const auto utf8 = t.toStdString();
    size_t used = 0;
    const auto value = readLeadingNumber (utf8, used);
    if (! value.has_value())
        return false;
    // Both results are written after the check, so a failed parse leaves the caller's number and
    // rest untouched.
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
    // A plain linear range, also used when the centre lies outside the range. The formula above
    // solves ratio^skew = 0.5: EDGE has (1200 - 60) / (12000 - 60) = 0.0955, which gives a skew of
    // about 0.295.
    return 1.0f;
}

// The first call builds the table and allocates its strings; later calls just return the
// reference. runLfoStage reads it on the audio thread, so an earlier call has to have built it, as
// makeParameterLayout does.
const std::array<ParamSpec, kNumTableParams>& paramSpecs()
{
    static const std::array<ParamSpec, kNumTableParams> table = buildTable();
    return table;
}

int tableIndexOf (const juce::String& id)
{
    // Built once, on the first lookup. The match is case-sensitive, and if two rows shared an id,
    // emplace would keep the lower index.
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

// The caller provides room for kNumTableParams floats. They are plain values, such as 1800 for
// EDGE, not normalised 0..1 ones.
void defaultValues (float* values)
{
    const auto& specs = paramSpecs();
    for (int i = 0; i < kNumTableParams; ++i)
        values[i] = specs[(size_t) i].defaultValue;
}

// Keeps the order of kLfoTargets, so an item number of the choice built from these names means the
// same entry in lfoTargetIndex.
juce::StringArray lfoTargetNames()
{
    juce::StringArray names;
    for (const auto& target : kLfoTargets)
        names.add (target.name);
    return names;
}

// An item outside the list is held to the nearest end, EDGE or WIDTH, so the array is never read
// out of bounds.
int lfoTargetIndex (int item)
{
    return kLfoTargets[juce::jlimit (0, kNumLfoTargets - 1, item)].drives;
}

// A centre takes effect only when it is nonzero and strictly between min and max; see skew().
ParamSpec makeFloatSpec (const juce::String& id, const juce::String& name, float min, float max,
                         float defaultValue, const char* unit, float centre)
{
    ParamSpec s;
    s.id = id;
    s.name = name;
    // The unit comes as 8-bit text; bytes above 127 are Latin-1 letters.
    juce::String u;
    // Reading the bytes as unsigned keeps those above 127 from turning negative where char is
    // signed. A null unit counts as empty.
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

// The value is the item's position, so the range runs from 0 to the item count less one. The list
// needs at least one item, or max would be -1.
ParamSpec makeChoiceSpec (const juce::String& id, const juce::String& name,
                          const juce::StringArray& itemNames, int defaultIndex)
{
    ParamSpec s;
    s.id = id;
    s.name = name;
    s.kind = kindChoice;
    s.min = 0.0f;
    s.max = (float) (itemNames.size() - 1);
    s.defaultValue = (float) defaultIndex;
    s.centre = 0.0f;
    s.choices = itemNames;
    return s;
}

//==============================================================================
juce::String valueToText (const ParamSpec& spec, float value, int)
{
    // The requested maximum length is ignored. Units with a format of their own come first, and
    // whatever is left falls through to a percentage or to two decimals.
    const double v = value;
    const auto& unit = spec.unit;

    if (unit == "BPM")
        return fixed (v, 1) + " BPM";
    if (unit == "ms")
        return juce::String ((int) roundHalfEven (v)) + " ms";
    if (unit == "Hz")
    {
        // Two decimals below 10 kHz and one from there on: 1800 gives "1.80 kHz" and 12000 gives
        // "12.0 kHz".
        if (v >= 1000.0)
            return fixed (v / 1000.0, v >= 10000.0 ? 1 : 2) + " kHz";
        return juce::String ((int) roundHalfEven (v)) + " Hz";
    }
    if (unit == "bite")
        return "+" + fixed (juce::jlimit (0.0, 1.0, v) * 18.0, 1) + " dB";
    // Runs exponentially from Q 0.45 at 0 to Q 4.05 at 1; the middle, 0.5, gives 0.45 x 3 = 1.35.
    if (unit == "q")
        return "Q " + fixed (std::pow (9.0, juce::jlimit (0.0, 1.0, v)) * 0.45, 2);
    if (unit == "dB")
        return (v > 0.0 ? "+" : "") + fixed (v, 1) + " dB";

    // The row's max decides here, not its unit: MOUTH, in "oct" with a max of 1, shows a
    // percentage, while RANGE, in "oct" up to 6, shows "3.00". WIDTH at 2 reads 200%.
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
        // The letter is dropped for every unit, but the flag matters only in the "q" branch below.
        hadQ = true;
        t = t.substring (1).trim();
    }

    double number = 0.0;
    juce::String rest;
    // Text without a usable number gives the row's default rather than keeping the current value.
    if (! parseLeadingNumber (t, number, rest))
        return spec.defaultValue;

    // Lower case and no spaces, so that "kHz", "KHZ" and "k Hz" all match the same test.
    const auto suffix = rest.toLowerCase().removeCharacters (" ");
    double v = number;

    if (unit == "Hz")
    {
        // "1.5 kHz" and "1.5k" both give 1500; with any other suffix, or none, the number is taken
        // as hertz.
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
        // These are shown unscaled, so the suffix is ignored: "250" and "250 ms" mean the same.
        v = number;
    }
    else if (spec.max <= 2.0f)
    {
        // Shown as a percentage: "50%" is 0.5, and so is a bare number above the range
        // only when it carries the sign.
        if (suffix.startsWith ("%"))
            v = number / 100.0;
    }

    // The clamp comes last so that it covers every branch: "Q 0.2" works out negative and ends at
    // 0, and a bare 50 on a percentage row ends at the row's max.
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
    juce::StringArray names;
    // One entry per section that has a module name, in table order. A name shared by two sections
    // would appear twice.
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

const std::vector<int>& padCandidateIndices()
{
    // Table indices in ascending order, chosen once. Callers may work with positions in this list,
    // which are not table indices; makeSectionTitleOf translates one into the other.
    static const std::vector<int> candidates = []
    {
        std::vector<int> list;
        const auto& specs = paramSpecs();
        for (int i = 0; i < kNumTableParams; ++i)
        {
            if (specs[(size_t) i].kind != kindFloat)
                continue;
            // The EDGE and BITE steps are float rows too, so the kind test alone would let them
            // in.
            if (i >= idx::edgeStep0 && i <= idx::lanesLast)
                continue;
            if (i >= idx::vaivenFirst && i <= idx::vaivenLast)
                continue;
            // The remainder is the row's place within its own LFO, so DEPTH is the one LFO row
            // that can pass.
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
    // A copy, captured by value, so the returned function owns its list and can outlive this call.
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
    // An index outside the table is held to the nearest row. The row's max must lie above its min,
    // because the range divides below.
    const auto& spec = paramSpecs()[(size_t) juce::jlimit (0, kNumTableParams - 1, index)];
    const double skew = spec.skew();
    const double range = (double) spec.max - (double) spec.min;

    const double value = juce::jlimit ((double) spec.min, (double) spec.max, (double) current);
    double p = juce::jlimit (0.0, 1.0, (value - spec.min) / range);
    // Moves to knob travel, the same curve the host parameter uses, so a random step feels equally
    // large anywhere on a skewed knob. EDGE at 1200 Hz becomes 0.5.
    if (skew != 1.0)
        p = std::pow (p, skew);

    const double r = random.nextFloat();
    // Amount 0 still moves by up to 0.12 of the travel each way, and amount 1 by the whole travel.
    // From EDGE's 0.5, amount 0 reaches 0.38..0.62, about 510 Hz to 2.4 kHz.
    const double q = juce::jlimit (0.0, 1.0, p + ((double) amount * 0.88 + 0.12) * (2.0 * r - 1.0));

    double result = spec.min + range * std::pow (q, 1.0 / skew);
    // Switches, choices and whole numbers need a big enough step to change: a switch at 0 has to
    // reach 0.5, which takes an amount above about 0.43.
    if (spec.kind != kindFloat)
        result = std::round (result); // halves away from zero
    return (float) juce::jlimit ((double) spec.min, (double) spec.max, result);
}

int morphKindOf (int index)
{
    // Kind 0 covers FRENO, every row from mixerFirst to lfoLast whatever its type, and indices
    // outside the table.
    if (index == idx::freno || (index >= idx::mixerFirst && index <= idx::lfoLast))
        return 0;
    if (index < 0 || index >= kNumTableParams)
        return 0;
    // 1 for continuous rows, 2 for those that hold whole values: switches, choices and integers.
    return paramSpecs()[(size_t) index].kind == kindFloat ? 1 : 2;
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout makeParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    const auto& specs = paramSpecs();

    // The order of adding is the order the parameters get in the layout, so a table index is also
    // a position among them.
    for (int i = 0; i < kNumTableParams; ++i)
    {
        const auto& spec = specs[(size_t) i];
        // The 1 is JUCE's version hint for the parameter, not part of its id.
        const juce::ParameterID id { spec.id, 1 };

        switch (spec.kind)
        {
            case kindFloat:
            {
                // Interval 0 leaves the value continuous. The skew is set afterwards and must
                // equal the one randomValueFor uses, hence the shared skew().
                juce::NormalisableRange<float> range (spec.min, spec.max, 0.0f, 1.0f);
                range.skew = spec.skew();
                const auto* row = &spec; // rows live as long as the module
                auto attributes = juce::AudioParameterFloatAttributes()
                                      .withLabel (spec.unit)
                                      .withStringFromValueFunction ([row] (float v, int maxLength)
                                                                    { return valueToText (*row, v, maxLength); })
                                      .withValueFromStringFunction ([row] (const juce::String& text)
                                                                    { return textToValue (*row, text); });
                // The default is a plain value; JUCE normalises it through the range.
                layout.add (std::make_unique<juce::AudioParameterFloat> (id, spec.name, range, spec.defaultValue, attributes));
                break;
            }
            // Whole numbers keep JUCE's own text conversion; valueToText and textToValue are
            // attached to float rows alone.
            case kindInt:
                layout.add (std::make_unique<juce::AudioParameterInt> (id, spec.name, (int) spec.min, (int) spec.max, (int) spec.defaultValue,
                                                                       juce::AudioParameterIntAttributes().withLabel (spec.unit)));
                break;
            case kindBool:
                layout.add (std::make_unique<juce::AudioParameterBool> (id, spec.name, spec.defaultValue >= 0.5f));
                break;
            // The default item goes in as its position in the list. An unknown kind would also be
            // built as a choice.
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
        const float fallback = axis.defaultValue;
        auto attributes = juce::AudioParameterFloatAttributes().withValueFromStringFunction ([fallback] (const juce::String& text) {
            double v = 0.0;
            juce::String rest;
            // Whatever follows the number is discarded: an axis has no unit and so no suffix to
            // interpret.
            return parseLeadingNumber (text, v, rest) ? (float) v : fallback;
        });
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { axis.id, 1 }, axis.name,
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f),
                                                                 axis.defaultValue, attributes));
    }
    return layout;
}
} // namespace zelk::tornavel
