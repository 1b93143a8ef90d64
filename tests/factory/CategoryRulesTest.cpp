// What the rows of each category share, and the counts over all KNIFE and all GLASS rows:
// which values a row writes, module groups set whole, lane lengths and lane strings, and the
// ranges each category keeps to. The written rows are read from their records, the values
// from the built list.
#include "factory/FactoryPresets.h"
#include "factory/PresetRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

using namespace zelk::tornavel;

namespace
{
// Searches the specs from the front for a parameter id. An unknown id fails the running test but
// still returns 0, so the caller goes on with the first parameter and its later results mean
// nothing.
int indexOf (const std::string& id)
{
    const auto& specs = paramSpecs();
    for (int i = 0; i < kNumTableParams; ++i)
        if (specs[(size_t) i].id == juce::String (id))
            return i;
    ADD_FAILURE() << "no parameter " << id;
    return 0;
}

// One preset seen from both sides: the record as written and the preset built from it. The
// pointers refer into the record vector and the built list, so a Row is valid only while both stay
// in place.
struct Row
{
    // Position in factoryPresets(): KNIFE rows take 1 to 110 and GLASS rows 111 to 205.
    int listIndex = 0;
    const PresetRecord* record = nullptr;
    const FactoryPreset* preset = nullptr;
    // Parameter index to value, for the settings the record writes. It tells a value that was
    // written from one that merely stands in the built preset.
    std::map<int, float> written;
    // Lane strings. In the first three a character is a step, so size() is the step count; strikes
    // separates its steps with commas and has to be split before counting.
    std::string edge, bite, shape, strikes;

    bool sets (const std::string& id) const { return written.count (indexOf (id)) > 0; }
    // Gives the built value whether or not the row wrote it, so checks about written rows have to
    // ask sets() as well.
    float value (const std::string& id) const { return preset->values[indexOf (id)]; }
    // Asks for the EDGE length only. That can speak for all four lanes because the tests over all
    // rows require a row to write either none or four of the lengths.
    bool hasLengths() const { return written.count (idx::edgeLength) > 0; }
    // lane is 0 to 3 for EDGE, BITE, SHAPE and STRIKES. The four length parameters must stay next
    // to each other in the table in that order.
    float length (int lane) const { return preset->values[idx::edgeLength + lane]; }
};

// Pairs record i with preset firstListIndex + i, so the records have to stand in the same order as
// the built list.
std::vector<Row> readRows (const std::vector<PresetRecord>& records, int firstListIndex)
{
    std::vector<Row> rows;
    for (size_t i = 0; i < records.size(); ++i)
    {
        Row r;
        r.listIndex = firstListIndex + (int) i;
        r.record = &records[i];
        r.preset = &factoryPresets()[(size_t) r.listIndex];
        std::vector<Setting> settings;
        // A failed decode is reported but does not stop the loop; the row then carries whatever
        // settings were decoded.
        EXPECT_TRUE (decodeSettings (r.record->settings, settings)) << r.record->name;
        for (const auto& s : settings)
        {
            // Counted before the value is stored, so a parameter written twice is reported; the
            // later value then replaces the earlier one.
            EXPECT_EQ (r.written.count (s.index), 0u) << r.record->name << " writes " << s.index << " twice";
            r.written[s.index] = s.value;
        }
        r.edge = r.record->edge;
        r.bite = r.record->bite;
        r.shape = r.record->shape;
        r.strikes = r.record->strikes;
        rows.push_back (r);
    }
    return rows;
}

const std::vector<Row>& knifeRows()
{
    // Read once, on the first call, so a failure inside readRows is reported by whichever test
    // asks for the rows first and is not repeated in later ones.
    static const auto rows = readRows (knifeRecords(), 1);
    return rows;
}

const std::vector<Row>& glassRows()
{
    // The GLASS rows follow the 110 KNIFE rows, which start at 1. If the number of KNIFE rows
    // changes, this index and the ones subtracted from in the GLASS test must change with it.
    static const auto rows = readRows (glassRecords(), 111);
    return rows;
}

// The name has to match exactly. A misspelled category gives an empty list, on which loops and
// limits pass without checking anything; that is why the tests assert the size first. The pointers
// refer into rows.
std::vector<const Row*> inCategory (const std::vector<Row>& rows, const std::string& category)
{
    std::vector<const Row*> out;
    for (const auto& r : rows)
        if (r.record->category == category)
            out.push_back (&r);
    return out;
}

// The two overloads differ only in their list: this one takes a category's pointers, the next one
// the full rows.
int count (const std::vector<const Row*>& rows, const std::function<bool (const Row&)>& pred)
{
    return (int) std::count_if (rows.begin(), rows.end(), [&] (const Row* r) { return pred (*r); });
}

int count (const std::vector<Row>& rows, const std::function<bool (const Row&)>& pred)
{
    return (int) std::count_if (rows.begin(), rows.end(), pred);
}

// Every row of the list that writes `id` keeps it within [lo, hi].
void expectWrittenWithin (const std::vector<const Row*>& rows, const std::string& id, float lo, float hi)
{
    // Rows that do not write the id are skipped, so a list in which no row writes it passes.
    // expectSpan closes that gap through expectReaches, which fails on an empty list.
    for (const auto* r : rows)
        if (r->sets (id))
        {
            // The tolerance covers rounding at small limits such as 0.7; at limits in the
            // thousands it is smaller than a float can resolve, and the comparison is exact.
            EXPECT_GE (r->value (id), lo - 1e-6f) << r->record->name << " " << id;
            EXPECT_LE (r->value (id), hi + 1e-6f) << r->record->name << " " << id;
        }
}

// Both ends of a span are reached: the smallest of `values` is lo and the largest hi.
void expectReaches (const std::vector<float>& values, float lo, float hi, const std::string& what)
{
    // The end iterators of an empty list must not be dereferenced below. The assertion leaves this
    // function only; the calling test runs on.
    ASSERT_FALSE (values.empty()) << what;
    const auto [smallest, largest] = std::minmax_element (values.begin(), values.end());
    // Pinning the smallest and the largest value also bounds everything in between, so callers
    // that use this check alone still get a range check.
    EXPECT_NEAR (*smallest, lo, 1e-5f) << what << ": the span's low end is not reached";
    EXPECT_NEAR (*largest, hi, 1e-5f) << what << ": the span's high end is not reached";
}

// What the rows that write `id` (and pass `only`) hold, in list order.
std::vector<float> writtenValues (const std::vector<const Row*>& rows, const std::string& id,
                                  const std::function<bool (const Row&)>& only = {})
{
    std::vector<float> out;
    // An empty `only` means no filter. It has to be tested first, since calling an empty
    // std::function throws.
    for (const auto* r : rows)
        if (r->sets (id) && (! only || only (*r)))
            out.push_back (r->value (id));
    return out;
}

// A span of the category table: every row that writes `id` keeps within it, and the rows
// together reach both its ends.
void expectSpan (const std::vector<const Row*>& rows, const std::string& id, float lo, float hi)
{
    // For a span of 0.03 to 0.1, a row with 0.12 fails here, while rows that stop at 0.09 fail in
    // the next check. A span in a test is therefore exact: when a preset widens or narrows it, the
    // numbers have to follow.
    expectWrittenWithin (rows, id, lo, hi);
    expectReaches (writtenValues (rows, id), lo, hi, id);
}

int countWritten (const std::vector<const Row*>& rows, const std::string& id)
{
    return count (rows, [&] (const Row& r) { return r.sets (id); });
}

int countValue (const std::vector<const Row*>& rows, const std::string& id, float v)
{
    // Compares floats exactly, so v must be the very float the built list holds. A row that has
    // the value without writing it does not count.
    return count (rows, [&] (const Row& r) { return r.sets (id) && r.value (id) == v; });
}

// An empty string passes, because it has no letter outside the set; callers that need a string
// test for that separately. Case matters: the vowels are lower-case letters and the other shapes
// capitals.
bool onlyLetters (const std::string& s, const std::string& allowed)
{
    return s.find_first_not_of (allowed) == std::string::npos;
}

// Module groups: the switch, then every other parameter of the group.
struct Module
{
    // Also the key under which expectModuleCounts looks up the expected count, so the names here
    // and in the tests must agree.
    const char* name;
    // The switch has to come first: uses() and expectModulesWhole() take the front entry for it.
    std::vector<std::string> ids;
};

const std::vector<Module>& knifeModules()
{
    // lfo2 has to stay last, because glassModules() removes the last entry to drop it.
    static const std::vector<Module> m {
        { "follow", { "followOn", "followAmount", "followAttack", "followRelease" } },
        { "fine", { "fineOn", "fineOffset", "fineMode", "fineLag", "fineSpread" } },
        { "voice", { "voiceOn", "voiceKind", "voiceSize", "voiceThroat" } },
        { "pedal", { "pedalOn", "chance", "jitter", "shift", "restart" } },
        { "sparks", { "sparksOn", "spin", "sparks", "crush" } },
        { "strike", { "strikeOn", "pulseDepth", "pulseLength", "kick", "strikeShape" } },
        { "lfo1", { "lfo1On", "lfo1Wave", "lfo1Rate", "lfo1Target", "lfo1Depth" } },
        { "lfo2", { "lfo2On", "lfo2Wave", "lfo2Rate", "lfo2Target", "lfo2Depth" } },
    };
    return m;
}

// GLASS rows switch SPARKS on without writing its amount, and never use LFO 2.
const std::vector<Module>& glassModules()
{
    static const std::vector<Module> m = [] {
        // A copy, so the changes below do not reach the KNIFE list.
        auto g = knifeModules();
        g.pop_back();
        for (auto& mod : g)
            if (std::string (mod.name) == "sparks")
                mod.ids = { "sparksOn", "spin", "crush" };
        return g;
    }();
    return m;
}

// Looks at whether the switch is written, not at its value; expectModulesWhole makes sure a
// written switch is 1.
bool uses (const Row& r, const Module& m) { return r.sets (m.ids.front()); }

void expectModulesWhole (const std::vector<Row>& rows, const std::vector<Module>& modules)
{
    for (const auto& r : rows)
        for (const auto& m : modules)
        {
            // For the four ids of the voice group, 0 or 4 written passes and 3 fails. A partly
            // written group would leave the remaining values to whatever the built preset holds.
            const int written = (int) std::count_if (m.ids.begin(), m.ids.end(), [&] (const std::string& id) { return r.sets (id); });
            EXPECT_TRUE (written == 0 || written == (int) m.ids.size()) << r.record->name << " sets part of " << m.name;
            if (written > 0)
            {
                // A group that is written must also be switched on, so counting written switches
                // counts the modules in use.
                EXPECT_EQ (r.value (m.ids.front()), 1.0f) << r.record->name << " " << m.name;
            }
        }
}

// Goes through the categories in `expected`, so a category missing from that map is not checked.
void expectModuleCounts (const std::vector<Row>& rows, const std::vector<Module>& modules,
                         const std::map<std::string, std::map<std::string, int>>& expected)
{
    for (const auto& [category, counts] : expected)
    {
        const auto members = inCategory (rows, category);
        // Without members every count would be 0, and an entry such as CARVE with no modules would
        // pass for a category that does not exist.
        ASSERT_FALSE (members.empty()) << category;
        for (const auto& m : modules)
        {
            const auto it = counts.find (m.name);
            // A module that is not listed must not be used at all, so the tests name only the
            // counts above 0.
            const int want = it == counts.end() ? 0 : it->second;
            EXPECT_EQ (count (members, [&] (const Row& r) { return uses (r, m); }), want) << category << " " << m.name;
        }
    }
}

void expectOnlyWrites (const std::vector<Row>& rows, const std::set<std::string>& allowedIds)
{
    // Translated to indices once, since the written settings are keyed by index. A misspelled id
    // fails in indexOf and lets parameter 0 through.
    std::set<int> allowed;
    for (const auto& id : allowedIds)
        allowed.insert (indexOf (id));
    for (const auto& r : rows)
        for (const auto& [index, value] : r.written)
            EXPECT_TRUE (allowed.count (index) > 0) << r.record->name << " writes " << paramSpecs()[(size_t) index].id;
}

void expectLabelsNameTheirItems (const std::vector<Row>& rows)
{
    for (const auto& r : rows)
    {
        // Decoded a second time because Row keeps the values but not the labels.
        std::vector<Setting> settings;
        decodeSettings (r.record->settings, settings);
        for (const auto& s : settings)
        {
            const auto& spec = paramSpecs()[(size_t) s.index];
            // A choice is stored as the number of its item, and the label next to it must be the
            // text of that same item. Other kinds of parameter must carry no label.
            if (spec.kind == kindChoice)
                EXPECT_EQ (s.label, spec.choices[(int) s.value]) << r.record->name << " " << spec.id;
            else
                EXPECT_TRUE (s.label.isEmpty()) << r.record->name << " " << spec.id;
        }
    }
}

std::set<std::string> moduleIds (const std::vector<Module>& modules)
{
    // A set, so the tests can add their single parameters to it without minding duplicates.
    std::set<std::string> ids;
    for (const auto& m : modules)
        ids.insert (m.ids.begin(), m.ids.end());
    return ids;
}

// Used for membership and counting only: a std::set sorts its ids, so their order here is not the
// lane order.
const std::set<std::string> kLengthIds { "edgeLength", "biteLength", "shapeLength", "strikesLength" };
} // namespace

//==============================================================================
TEST (KnifeRows, WriteWhatTheirRulesAllowWithTheGivenCounts)
{
    const auto& rows = knifeRows();
    // The categories below hold 11 + 9 + 9 + 9 rows and nine times 8, which is 110, so this total
    // leaves no row outside them.
    ASSERT_EQ (rows.size(), 110u);

    auto allowed = moduleIds (knifeModules());
    allowed.insert (kLengthIds.begin(), kLengthIds.end());
    // Parameters that belong to no module group. GLASS rows have their own list, with mix and
    // without sharp, keep and press.
    for (const char* id : { "rate", "direction", "swing", "glide", "edge", "range", "bite", "sharp", "stone",
                            "keep", "press", "lowCut", "highCut", "width", "output" })
        allowed.insert (id);
    expectOnlyWrites (rows, allowed);
    expectModulesWhole (rows, knifeModules());
    expectLabelsNameTheirItems (rows);

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.record->name);
        // These five are written by each row, so the category tests can read them with value()
        // without asking sets() first.
        for (const char* id : { "rate", "glide", "edge", "range", "bite" })
            EXPECT_TRUE (r.sets (id)) << id;
        EXPECT_FALSE (r.edge.empty());
        // A row that wrote only some of the lengths would make hasLengths() and the lane checks
        // unreliable.
        const int lengths = (int) std::count_if (kLengthIds.begin(), kLengthIds.end(), [&] (const std::string& id) { return r.sets (id); });
        EXPECT_TRUE (lengths == 0 || lengths == 4);
        // Both cuts or neither, so a count of lowCut below also holds for highCut.
        EXPECT_EQ (r.sets ("lowCut"), r.sets ("highCut"));
    }

    const auto setting = [&] (const char* id) { return count (rows, [&] (const Row& r) { return r.sets (id); }); };
    EXPECT_EQ (setting ("sharp"), 80);
    EXPECT_EQ (setting ("stone"), 29);
    EXPECT_EQ (setting ("direction"), 7);
    EXPECT_EQ (setting ("swing"), 2);
    // Stands for all four lengths, given the none-or-four check above.
    EXPECT_EQ (setting ("edgeLength"), 45);
    EXPECT_EQ (count (rows, [] (const Row& r) { return ! r.bite.empty(); }), 12);
    EXPECT_EQ (count (rows, [] (const Row& r) { return ! r.shape.empty(); }), 76);
    EXPECT_EQ (count (rows, [] (const Row& r) { return ! r.strikes.empty(); }), 7);

    // A row may use several modules, so the counts of a category can add up to more than its rows.
    // In ZAP all 9 rows use strike, and one each uses lfo1 and lfo2.
    expectModuleCounts (rows, knifeModules(), {
        { "HYPNO", { { "pedal", 1 }, { "sparks", 1 }, { "lfo1", 1 } } },
        { "ZAP", { { "strike", 9 }, { "lfo1", 1 }, { "lfo2", 1 } } },
        { "DRIFT", { { "pedal", 3 }, { "strike", 1 } } },
        { "SLOW", { { "sparks", 1 }, { "lfo1", 1 } } },
        { "EDGE", { { "sparks", 4 } } },
        { "STAB", { { "strike", 8 } } },
        { "BLADE", { { "fine", 1 }, { "sparks", 1 }, { "lfo1", 1 } } },
        { "CARVE", {} },
        { "WHISTLE", { { "follow", 1 }, { "sparks", 1 } } },
        { "FINE", { { "fine", 8 } } },
        { "FOLLOW", { { "follow", 8 } } },
        { "SPARKS", { { "sparks", 8 } } },
        { "VOICE", { { "voice", 8 }, { "fine", 1 } } },
    });
}

TEST (KnifeRows, HypnoAndZap)
{
    const auto hypno = inCategory (knifeRows(), "HYPNO");
    ASSERT_EQ (hypno.size(), 11u);
    // 9 + 1 + 1 makes 11, so the three counts settle the rate of every row in the category.
    EXPECT_EQ (countValue (hypno, "rate", 4), 9);
    EXPECT_EQ (countValue (hypno, "rate", 3), 1);
    EXPECT_EQ (countValue (hypno, "rate", 7), 1);
    expectSpan (hypno, "glide", 0.03f, 0.1f);
    expectSpan (hypno, "edge", 600, 1500);
    expectSpan (hypno, "range", 3, 4);
    expectSpan (hypno, "bite", 0.7f, 0.8f);
    expectSpan (hypno, "sharp", 0.7f, 0.85f);
    EXPECT_EQ (countWritten (hypno, "stone"), 4);
    // Together with the count before it: four rows write stone, and each of them writes 1.
    EXPECT_EQ (countValue (hypno, "stone", 1), 4);
    // The test for an empty string is needed because onlyLetters passes one.
    EXPECT_EQ (count (hypno, [] (const Row& r) { return ! r.shape.empty() && onlyLetters (r.shape, "B"); }), 9);
    EXPECT_EQ (count (hypno, [] (const Row& r) { return ! r.shape.empty() && onlyLetters (r.shape, "S"); }), 1);
    EXPECT_EQ (count (hypno, [] (const Row& r) { return r.edge.size() == 16; }), 7);
    // The one 64-step pattern belongs to the first KNIFE row in the list.
    EXPECT_EQ (count (hypno, [] (const Row& r) { return r.edge.size() == 64 && r.listIndex == 1; }), 1);
    // Seven rows of 16 steps and one of 64 leave three, and the set must hold 3, 5 and 7, so each
    // short length occurs once.
    std::set<size_t> shortPatterns;
    for (const auto* r : hypno)
        if (r->edge.size() == 3 || r->edge.size() == 5 || r->edge.size() == 7)
        {
            shortPatterns.insert (r->edge.size());
            // In a short pattern EDGE and SHAPE have the same number of steps, and both lane
            // lengths are set to it, so the two lanes stay together when they repeat.
            EXPECT_EQ (r->shape.size(), r->edge.size()) << r->record->name;
            EXPECT_EQ (r->length (0), (float) r->edge.size()) << r->record->name;
            EXPECT_EQ (r->length (2), (float) r->shape.size()) << r->record->name;
        }
    EXPECT_EQ (shortPatterns, (std::set<size_t> { 3, 5, 7 }));
    EXPECT_EQ (count (hypno, [] (const Row& r) { return ! r.bite.empty(); }), 3);

    const auto zap = inCategory (knifeRows(), "ZAP");
    ASSERT_EQ (zap.size(), 9u);
    EXPECT_EQ (countValue (zap, "strikeShape", 1), 9);
    expectSpan (zap, "pulseDepth", 0.6f, 0.9f);
    expectSpan (zap, "pulseLength", 0.2f, 0.4f);
    expectSpan (zap, "kick", -1, 0.7f);
    // Eight kicks are negative, so the upper end of the span, 0.7, comes from the one row left.
    EXPECT_EQ (count (zap, [] (const Row& r) { return r.value ("kick") < 0; }), 8);
    EXPECT_EQ (countValue (zap, "glide", 0), 8);
    EXPECT_EQ (countValue (zap, "glide", 0.02f), 1);
    expectSpan (zap, "range", 0.6f, 1);
    expectSpan (zap, "bite", 0.8f, 0.85f);
    expectSpan (zap, "sharp", 0.8f, 0.9f);
    EXPECT_EQ (countValue (zap, "stone", 1), 4);
    EXPECT_EQ (countValue (zap, "stone", 2), 5);
    for (const auto* r : zap)
        if (r->value ("stone") == 2)
        {
            // Without this check a row that left output alone could pass the limits below on the
            // value of the built preset.
            EXPECT_TRUE (r->sets ("output")) << r->record->name;
            EXPECT_GE (r->value ("output"), -5.0f) << r->record->name;
            EXPECT_LE (r->value ("output"), -3.0f) << r->record->name;
        }
    // Filtered to the rows with stone 2, since other ZAP rows may write an output outside this
    // range.
    expectReaches (writtenValues (zap, "output", [] (const Row& r) { return r.value ("stone") == 2; }), -5, -3, "output");
    // A row without a SHAPE string passes here as well.
    for (const auto* r : zap)
        EXPECT_TRUE (onlyLetters (r->shape, "BP")) << r->record->name;
    EXPECT_EQ (count (zap, [] (const Row& r) { return r.shape.find ('P') != std::string::npos; }), 2);
    EXPECT_EQ (count (zap, [] (const Row& r) { return ! r.strikes.empty(); }), 2);
    EXPECT_EQ (count (zap, [] (const Row& r) { return ! r.bite.empty(); }), 3);
}

TEST (KnifeRows, DriftAndSlow)
{
    const auto drift = inCategory (knifeRows(), "DRIFT");
    ASSERT_EQ (drift.size(), 9u);
    // Keeps duplicates but not row order. Each text reads EDGE/BITE/SHAPE/STRIKES, so 32/27/15/16
    // is 32 EDGE steps against 27, 15 and 16. Five of the nine rows write lengths.
    std::multiset<std::string> lengths;
    for (const auto* r : drift)
        if (r->hasLengths())
            lengths.insert (juce::String (r->length (0)).toStdString() + "/" + juce::String (r->length (1)).toStdString() + "/"
                            + juce::String (r->length (2)).toStdString() + "/" + juce::String (r->length (3)).toStdString());
    EXPECT_EQ (lengths, (std::multiset<std::string> { "32/27/15/16", "7/5/3/16", "13/11/9/7", "6/16/7/16", "7/5/4/3" }));
    EXPECT_EQ (countWritten (drift, "direction"), 3);
    for (const auto* r : drift)
        if (r->sets ("direction"))
        {
            EXPECT_GE (r->value ("direction"), 2.0f) << r->record->name; // PENDULUM, RANDOM or DRUNK
        }
    expectSpan (drift, "chance", 0.55f, 1);
    expectSpan (drift, "jitter", 0, 0.5f);
    expectSpan (drift, "shift", 0, 3);
    // sets() is asked first because only the three rows with the pedal group write restart.
    for (const auto* r : drift)
        if (r->sets ("restart"))
        {
            EXPECT_TRUE (r->value ("restart") == 0 || r->value ("restart") == 2) << r->record->name;
        }
    EXPECT_EQ (count (drift, [] (const Row& r) { return ! r.bite.empty(); }), 4);
    EXPECT_EQ (count (drift, [] (const Row& r) { return ! r.strikes.empty(); }), 2);
    // Eight rows lie in this range and one holds 0.4, which accounts for all nine.
    EXPECT_EQ (count (drift, [] (const Row& r) { return r.value ("glide") >= 0.04f && r.value ("glide") <= 0.1f; }), 8);
    EXPECT_EQ (countValue (drift, "glide", 0.4f), 1);
    // The row at 0.4 is left out; with it the largest value would be 0.4 and the upper end could
    // not match.
    expectReaches (writtenValues (drift, "glide", [] (const Row& r) { return r.value ("glide") != 0.4f; }), 0.04f, 0.1f, "glide");
    expectSpan (drift, "range", 2.5f, 4);
    expectSpan (drift, "bite", 0.6f, 0.7f);
    expectSpan (drift, "sharp", 0.5f, 0.7f);

    const auto slow = inCategory (knifeRows(), "SLOW");
    ASSERT_EQ (slow.size(), 9u);
    EXPECT_EQ (count (slow, [] (const Row& r) { return r.value ("rate") >= 10; }), 8);
    // Wider than the range of the eight slow rows, to let in the ninth row, whose rate is below
    // 10.
    expectWrittenWithin (slow, "rate", 4, 12);
    expectReaches (writtenValues (slow, "rate", [] (const Row& r) { return r.value ("rate") >= 10; }), 10, 12, "rate"); // 1/4 to 1 BAR
    // List index 4 is the fourth KNIFE row, because those rows start at 1.
    EXPECT_EQ (factoryPresets()[4].values[idx::rate], 4.0f);
    EXPECT_EQ (factoryPresets()[4].values[idx::edgeLength], 64.0f);
    EXPECT_EQ (countValue (slow, "glide", 1), 7);
    EXPECT_EQ (countValue (slow, "glide", 0.9f), 1);
    EXPECT_EQ (countValue (slow, "glide", 0.15f), 1);
    // The lane length must equal the string's step count: an EDGE string of 5 steps needs a length
    // of 5.
    EXPECT_EQ (count (slow, [] (const Row& r) {
                   return r.edge.size() >= 2 && r.edge.size() <= 8 && r.hasLengths() && r.length (0) == (float) r.edge.size();
               }), 7);
    // Seven matching rows alone would not show how far the pattern sizes go, so the sizes are
    // collected and must reach 2 and 8.
    std::vector<float> patternSteps;
    for (const auto* r : slow)
        if (r->edge.size() >= 2 && r->edge.size() <= 8 && r->hasLengths())
            patternSteps.push_back ((float) r->edge.size());
    expectReaches (patternSteps, 2, 8, "EDGE pattern steps");
    expectSpan (slow, "range", 2, 5);
    EXPECT_EQ (countWritten (slow, "direction"), 2);
    EXPECT_EQ (countValue (slow, "direction", 2), 2);
    // The category uses neither lane, so one row with either string is enough to fail.
    EXPECT_EQ (count (slow, [] (const Row& r) { return ! r.bite.empty() || ! r.strikes.empty(); }), 0);
}

TEST (KnifeRows, EdgeStabBladeCarve)
{
    const auto edge = inCategory (knifeRows(), "EDGE");
    ASSERT_EQ (edge.size(), 8u);
    expectSpan (edge, "edge", 1100, 7000);
    expectSpan (edge, "range", 0.6f, 2);
    EXPECT_EQ (countWritten (edge, "sharp"), 7);
    expectSpan (edge, "sharp", 0.1f, 0.45f);
    expectSpan (edge, "glide", 0.1f, 0.9f);
    // Each row needs a SHAPE string of its own, made of H and P alone.
    for (const auto* r : edge)
        EXPECT_TRUE (! r->shape.empty() && onlyLetters (r->shape, "HP")) << r->record->name;
    expectSpan (edge, "spin", 0.1f, 0.3f);
    expectSpan (edge, "sparks", 0.35f, 0.6f);
    // The rows with the sparks group have to write crush because groups are written whole, but
    // here it must be 0.
    expectWrittenWithin (edge, "crush", 0, 0);
    EXPECT_EQ (countWritten (edge, "press"), 2);
    // A sum of 2 over the two rows that write press allows any mix of these values and no other.
    EXPECT_EQ (countValue (edge, "press", 0.4f) + countValue (edge, "press", 0.5f), 2);
    EXPECT_EQ (countWritten (edge, "keep"), 1);
    EXPECT_EQ (countValue (edge, "keep", 300), 1);
    EXPECT_EQ (countWritten (edge, "stone"), 1);
    EXPECT_EQ (countValue (edge, "stone", 1), 1);
    EXPECT_EQ (count (edge, [] (const Row& r) { return ! r.bite.empty(); }), 2);

    const auto stab = inCategory (knifeRows(), "STAB");
    ASSERT_EQ (stab.size(), 8u);
    // 6 + 1 + 1 covers all eight rows, so no other strike shape occurs.
    EXPECT_EQ (countValue (stab, "strikeShape", 0), 6);
    EXPECT_EQ (countValue (stab, "strikeShape", 1), 1);
    EXPECT_EQ (countValue (stab, "strikeShape", 2), 1);
    expectSpan (stab, "pulseDepth", 0, 1);
    expectSpan (stab, "pulseLength", 0.25f, 1);
    expectSpan (stab, "kick", -0.8f, 0.8f);
    EXPECT_EQ (count (stab, [] (const Row& r) { return ! r.strikes.empty(); }), 3);
    // The two counts cannot overlap, so a sum of 8 means that each row has one rate or the other.
    EXPECT_EQ (countValue (stab, "rate", 4) + countValue (stab, "rate", 7), 8);
    expectSpan (stab, "range", 0.5f, 2.5f);
    expectSpan (stab, "bite", 0.55f, 0.75f);

    const auto blade = inCategory (knifeRows(), "BLADE");
    ASSERT_EQ (blade.size(), 8u);
    for (const auto* r : blade)
        EXPECT_TRUE (! r->shape.empty() && onlyLetters (r->shape, "B")) << r->record->name;
    EXPECT_EQ (countWritten (blade, "keep"), 6);
    expectSpan (blade, "keep", 20, 200);
    EXPECT_EQ (countWritten (blade, "lowCut"), 1);
    // The cuts are written as a pair and one row writes them, so 250 and 5000 belong to the same
    // row.
    EXPECT_EQ (countValue (blade, "lowCut", 250), 1);
    EXPECT_EQ (countValue (blade, "highCut", 5000), 1);
    expectSpan (blade, "range", 1, 2.5f);
    expectSpan (blade, "sharp", 0.3f, 0.9f);
    expectSpan (blade, "rate", 2, 11); // 1/32 to 1/2

    const auto carve = inCategory (knifeRows(), "CARVE");
    ASSERT_EQ (carve.size(), 8u);
    EXPECT_EQ (count (carve, [] (const Row& r) {
                   return std::all_of (std::begin ("HPBSN"), std::end ("HPBSN") - 1, [&] (char c) { return r.shape.find (c) != std::string::npos; });
               }), 1);
    EXPECT_EQ (count (carve, [] (const Row& r) { return onlyLetters (r.shape, "N") || onlyLetters (r.shape, "S"); }), 5);
    // Matches a strict N, P alternation that starts with N and has an even number of steps, as in
    // NPNP; NPN fails on its length.
    EXPECT_EQ (count (carve, [] (const Row& r) {
                   if (r.shape.size() < 2 || r.shape.size() % 2 != 0) return false;
                   for (size_t i = 0; i < r.shape.size(); ++i)
                       if (r.shape[i] != (i % 2 == 0 ? 'N' : 'P')) return false;
                   return true;
               }), 1);
    // Matches blocks of eight, seven S and then H: SSSSSSSH, once or repeated.
    EXPECT_EQ (count (carve, [] (const Row& r) {
                   if (r.shape.size() < 8 || r.shape.size() % 8 != 0) return false;
                   for (size_t i = 0; i < r.shape.size(); ++i)
                       if (r.shape[i] != (i % 8 == 7 ? 'H' : 'S')) return false;
                   return true;
               }), 1);
    expectSpan (carve, "glide", 0.1f, 1);
    expectSpan (carve, "range", 1, 3.5f);
    expectSpan (carve, "bite", 0.45f, 0.75f);
}

TEST (KnifeRows, WhistleFineFollowSparksVoice)
{
    const auto whistle = inCategory (knifeRows(), "WHISTLE");
    ASSERT_EQ (whistle.size(), 8u);
    EXPECT_EQ (countValue (whistle, "stone", 2), 8);
    // All eight rows write output, so the span below speaks for the whole category.
    EXPECT_EQ (countWritten (whistle, "output"), 8);
    expectSpan (whistle, "output", -5, -3);
    expectSpan (whistle, "bite", 0.8f, 0.9f);
    EXPECT_EQ (countWritten (whistle, "sharp"), 0);
    expectSpan (whistle, "range", 2, 3);
    // This count and the next one together say that two rows write direction and both write 2.
    EXPECT_EQ (countValue (whistle, "direction", 2), 2);
    EXPECT_EQ (countWritten (whistle, "direction"), 2);
    EXPECT_EQ (count (whistle, [] (const Row& r) { return ! r.shape.empty(); }), 2);

    const auto fine = inCategory (knifeRows(), "FINE");
    ASSERT_EQ (fine.size(), 8u);
    expectSpan (fine, "fineOffset", -1, 2);
    // 2 + 2 + 4 makes 8, so each of the three modes is used and no row has another.
    EXPECT_EQ (countValue (fine, "fineMode", 0), 2);
    EXPECT_EQ (countValue (fine, "fineMode", 1), 2);
    EXPECT_EQ (countValue (fine, "fineMode", 2), 4);
    expectSpan (fine, "fineLag", 0, 8);
    expectSpan (fine, "fineSpread", 0.6f, 1);
    EXPECT_EQ (countWritten (fine, "width"), 1);
    EXPECT_EQ (countValue (fine, "width", 1.5f), 1);
    EXPECT_EQ (countWritten (fine, "stone"), 1);
    // Exactly one FINE row writes stone, so the row found here is that one, and its output must be
    // -4.
    EXPECT_EQ (count (fine, [] (const Row& r) { return r.sets ("stone") && r.value ("stone") == 2 && r.value ("output") == -4; }), 1);

    const auto follow = inCategory (knifeRows(), "FOLLOW");
    ASSERT_EQ (follow.size(), 8u);
    expectSpan (follow, "followAmount", -0.7f, 0.9f);
    // The span reaches from -0.7 to 0.9, and only two of the eight rows use its negative side.
    EXPECT_EQ (count (follow, [] (const Row& r) { return r.value ("followAmount") < 0; }), 2);
    expectSpan (follow, "followAttack", 1, 60);
    expectSpan (follow, "followRelease", 120, 900);
    expectSpan (follow, "range", 0.5f, 2.5f);

    const auto sparks = inCategory (knifeRows(), "SPARKS");
    ASSERT_EQ (sparks.size(), 8u);
    expectSpan (sparks, "spin", 0.2f, 0.85f);
    expectSpan (sparks, "sparks", 0.25f, 0.85f);
    expectSpan (sparks, "crush", 0, 0.7f);
    EXPECT_EQ (countValue (sparks, "rate", 2), 2);

    const auto voice = inCategory (knifeRows(), "VOICE");
    ASSERT_EQ (voice.size(), 8u);
    // 4 + 2 + 1 + 1 accounts for all eight rows, and each kind occurs at least once.
    EXPECT_EQ (countValue (voice, "voiceKind", 0), 4);
    EXPECT_EQ (countValue (voice, "voiceKind", 1), 2);
    EXPECT_EQ (countValue (voice, "voiceKind", 2), 1);
    EXPECT_EQ (countValue (voice, "voiceKind", 3), 1);
    expectSpan (voice, "voiceSize", -0.6f, 0.4f);
    expectSpan (voice, "voiceThroat", 0.4f, 0.7f);
    EXPECT_EQ (count (voice, [] (const Row& r) { return ! r.shape.empty() && onlyLetters (r.shape, "aeiou"); }), 7);
    // Finds the row that alternates a vowel with P, starting with the vowel: aPeP matches, while
    // ae fails at its second step. A single step is refused, since it would show no alternation.
    EXPECT_EQ (count (voice, [] (const Row& r) {
                   if (r.shape.size() < 2) return false;
                   for (size_t i = 0; i < r.shape.size(); ++i)
                       if ((i % 2 == 1) != (r.shape[i] == 'P') || (i % 2 == 0 && ! onlyLetters (std::string (1, r.shape[i]), "aeiou")))
                           return false;
                   return true;
               }), 1);
    expectSpan (voice, "range", 0.5f, 1.5f);
    expectSpan (voice, "bite", 0.55f, 0.6f);
    EXPECT_EQ (countWritten (voice, "sharp"), 0);
}

//==============================================================================
TEST (GlassRows, WriteWhatTheirRulesAllowWithTheGivenCounts)
{
    const auto& rows = glassRows();
    // The categories tested below hold 94 rows, and GLASS INIT must not be empty, so this total
    // leaves it exactly one.
    ASSERT_EQ (rows.size(), 95u);

    auto allowed = moduleIds (glassModules());
    allowed.insert (kLengthIds.begin(), kLengthIds.end());
    for (const char* id : { "rate", "glide", "edge", "range", "bite", "direction", "swing", "stone",
                            "mix", "lowCut", "highCut", "width", "output" })
        allowed.insert (id);
    expectOnlyWrites (rows, allowed);
    expectModulesWhole (rows, glassModules());
    expectLabelsNameTheirItems (rows);

    // The first row writes nothing at all, so the loop below starts at 1; this row would fail its
    // check for the five required parameters.
    const auto& black = rows.front();
    EXPECT_STREQ (black.record->name, "The Black Glass");
    EXPECT_TRUE (black.written.empty());
    EXPECT_TRUE (black.edge.empty() && black.bite.empty() && black.shape.empty() && black.strikes.empty());

    for (size_t i = 1; i < rows.size(); ++i)
    {
        const auto& r = rows[i];
        SCOPED_TRACE (r.record->name);
        EXPECT_TRUE (juce::String (r.record->category).matchesWildcard ("GLASS *", false));
        // Cuts off the six characters of "GLASS " and allows one word after them: GLASS VOICE
        // passes, a category with a third word does not.
        EXPECT_FALSE (juce::String (r.record->category).substring (6).containsChar (' '));
        for (const char* id : { "rate", "glide", "edge", "range", "bite" })
            EXPECT_TRUE (r.sets (id)) << id;
        // An EDGE string is required here, while the other lanes may go without one.
        EXPECT_GE (r.edge.size(), 2u);
        for (const auto* s : { &r.edge, &r.bite, &r.shape })
            EXPECT_TRUE (s->empty() || (s->size() >= 2 && s->size() <= 16)) << *s;
        // Counts the numbers, not the characters: 1,2,4 has five characters but three steps. An
        // empty string gives 0, which the lane check reads as no string.
        const int strikeSteps = juce::StringArray::fromTokens (r.strikes, ",", "").size();
        EXPECT_TRUE (r.strikes.empty() || (strikeSteps >= 2 && strikeSteps <= 16)) << r.strikes;
        EXPECT_EQ (r.sets ("lowCut"), r.sets ("highCut"));

        // A row writes lane lengths exactly when a lane string is not 16 steps long, and each
        // lane then plays the steps its string writes (16 for a lane without one).
        const int lanes[4] { (int) r.edge.size(), (int) r.bite.size(), (int) r.shape.size(), strikeSteps };
        // 0 marks a lane without a string and does not count as uneven. Steps of 8, 0, 0, 0 need
        // lengths; 16, 0, 16, 0 do not.
        const bool uneven = std::any_of (std::begin (lanes), std::end (lanes), [] (int n) { return n != 0 && n != 16; });
        const int lengths = (int) std::count_if (kLengthIds.begin(), kLengthIds.end(), [&] (const std::string& id) { return r.sets (id); });
        EXPECT_TRUE (lengths == 0 || lengths == 4);
        EXPECT_EQ (lengths == 4, uneven);

        const std::string name = r.record->name;
        // These two rows set lengths that differ from their strings on purpose, so they are exempt
        // here and have fixed numbers of their own after the loop.
        if (lengths == 4 && name != "Visitor From Below" && name != "Lanes That Never Meet (Glass)")
        {
            for (int lane = 0; lane < 4; ++lane)
                EXPECT_EQ (r.length (lane), (float) (lanes[lane] == 0 ? 16 : lanes[lane])) << "lane " << lane;
        }
    }

    // Subtracting the first GLASS index turns a list index into a position in rows: 116 becomes 5.
    // This EDGE string has 8 steps in a lane of 16.
    const auto& visitor = rows[116 - 111];
    EXPECT_EQ (visitor.edge.size(), 8u);
    EXPECT_EQ (visitor.length (0), 16.0f);
    // Row 61. Here EDGE is cut short, 15 written steps against a length of 13, while BITE has 7
    // steps in a lane of 11.
    const auto& lanesRow = rows[172 - 111];
    EXPECT_EQ (lanesRow.edge.size(), 15u);
    EXPECT_EQ (lanesRow.length (0), 13.0f);
    EXPECT_EQ (lanesRow.bite.size(), 7u);
    EXPECT_EQ (lanesRow.length (1), 11.0f);

    const auto setting = [&] (const char* id) { return count (rows, [&] (const Row& r) { return r.sets (id); }); };
    EXPECT_EQ (setting ("direction"), 8);
    EXPECT_EQ (setting ("swing"), 3);
    EXPECT_EQ (setting ("stone"), 22);
    EXPECT_EQ (setting ("mix"), 3);
    EXPECT_EQ (setting ("lowCut"), 6);
    EXPECT_EQ (setting ("width"), 4);
    EXPECT_EQ (setting ("output"), 30);
    EXPECT_EQ (setting ("edgeLength"), 42);
    // GLASS rows may not write this amount, so the value read here comes from the built preset and
    // has to be 0 in each of them.
    EXPECT_EQ (count (rows, [] (const Row& r) { return r.value ("sparks") != 0; }), 0);

    expectModuleCounts (rows, glassModules(), {
        { "GLASS INIT", {} },
        { "GLASS VOICE", { { "voice", 12 }, { "sparks", 1 }, { "lfo1", 1 } } },
        { "GLASS BLADE", {} },
        { "GLASS SCREAM", { { "sparks", 7 } } },
        { "GLASS CHOP", { { "strike", 8 } } },
        { "GLASS PLUCK", { { "strike", 8 } } },
        { "GLASS TWIN", { { "fine", 8 } } },
        { "GLASS DRIFT", { { "pedal", 5 } } },
        { "GLASS FOLLOW", { { "follow", 7 } } },
        { "GLASS CRUSH", { { "sparks", 6 } } },
        { "GLASS SLOW", { { "lfo1", 2 } } },
        { "GLASS RATCHET", { { "strike", 6 } } },
    });
}

TEST (GlassRows, VoiceBladeScream)
{
    const auto voice = inCategory (glassRows(), "GLASS VOICE");
    ASSERT_EQ (voice.size(), 12u);
    // Only asks for one row of each kind, so the twelve rows can be shared out among the kinds in
    // other ways without failing.
    for (float kind : { 0.0f, 1.0f, 2.0f, 3.0f })
        EXPECT_GE (countValue (voice, "voiceKind", kind), 1) << kind;
    expectSpan (voice, "voiceSize", -1, 0.8f);
    expectSpan (voice, "voiceThroat", 0.15f, 0.9f);
    expectSpan (voice, "range", 0.5f, 2.5f);
    for (const auto* r : voice)
    {
        // The size limits also refuse an empty string, which onlyLetters would accept.
        EXPECT_TRUE (onlyLetters (r->shape, "aeiou") && r->shape.size() >= 2 && r->shape.size() <= 8) << r->record->name;
        // At most 8 vowel steps can never make a 16-step lane, so each of these rows needs its
        // lengths.
        EXPECT_TRUE (r->hasLengths()) << r->record->name;
    }
    std::vector<float> vowelSteps;
    for (const auto* r : voice)
        vowelSteps.push_back ((float) r->shape.size());
    expectReaches (vowelSteps, 2, 8, "SHAPE steps");

    const auto blade = inCategory (glassRows(), "GLASS BLADE");
    ASSERT_EQ (blade.size(), 13u);
    EXPECT_EQ (count (blade, [] (const Row& r) { return r.edge.size() == 16; }), 8);
    EXPECT_EQ (count (blade, [] (const Row& r) { return ! r.bite.empty(); }), 4);
    // Counts strings made of one repeated letter: BBBB counts, BBBP does not. The test for an
    // empty string has to come before shape[0] is used.
    EXPECT_EQ (count (blade, [] (const Row& r) { return ! r.shape.empty() && r.shape.find_first_not_of (r.shape[0]) == std::string::npos; }), 5);
    EXPECT_EQ (countWritten (blade, "stone"), 4);
    EXPECT_EQ (countValue (blade, "stone", 1), 4);

    const auto scream = inCategory (glassRows(), "GLASS SCREAM");
    ASSERT_EQ (scream.size(), 10u);
    // All ten rows write stone 2 and all ten write output, so no row of this category leaves its
    // level to the table.
    EXPECT_EQ (countValue (scream, "stone", 2), 10);
    expectSpan (scream, "bite", 0.82f, 1);
    EXPECT_EQ (countWritten (scream, "output"), 10);
    expectSpan (scream, "output", -10, -4);
    expectSpan (scream, "spin", 0.45f, 0.8f);
    // Rows of this category have an EDGE string and nothing in the other three lanes.
    EXPECT_EQ (count (scream, [] (const Row& r) { return ! r.bite.empty() || ! r.shape.empty() || ! r.strikes.empty(); }), 0);
}

TEST (GlassRows, ChopPluckTwinDrift)
{
    const auto chop = inCategory (glassRows(), "GLASS CHOP");
    ASSERT_EQ (chop.size(), 8u);
    expectSpan (chop, "pulseDepth", 0.5f, 1);
    // The strike group is written whole, so kick is present in all eight rows, but it must be 0.
    expectWrittenWithin (chop, "kick", 0, 0);

    const auto pluck = inCategory (glassRows(), "GLASS PLUCK");
    ASSERT_EQ (pluck.size(), 8u);
    expectSpan (pluck, "pulseDepth", 0, 0.4f);
    expectSpan (pluck, "pulseLength", 0.25f, 0.5f);
    // Seven kicks are positive and one is -0.7, which makes up the eight rows. The negative one is
    // left out of the reach check below, or the low end would be -0.7.
    EXPECT_EQ (count (pluck, [] (const Row& r) { return r.value ("kick") >= 0.5f && r.value ("kick") <= 0.9f; }), 7);
    EXPECT_EQ (countValue (pluck, "kick", -0.7f), 1);
    expectReaches (writtenValues (pluck, "kick", [] (const Row& r) { return r.value ("kick") > 0; }), 0.5f, 0.9f, "kick");
    expectSpan (pluck, "glide", 0.02f, 0.2f);
    EXPECT_EQ (count (pluck, [] (const Row& r) { return r.edge.size() == 16; }), 8);

    const auto twin = inCategory (glassRows(), "GLASS TWIN");
    ASSERT_EQ (twin.size(), 8u);
    expectSpan (twin, "fineOffset", -1.5f, 2);
    for (float mode : { 0.0f, 1.0f, 2.0f })
        EXPECT_GE (countValue (twin, "fineMode", mode), 1) << mode;
    expectSpan (twin, "fineLag", 0, 8);
    expectSpan (twin, "fineSpread", 0.6f, 1);

    const auto drift = inCategory (glassRows(), "GLASS DRIFT");
    ASSERT_EQ (drift.size(), 9u);
    EXPECT_EQ (count (drift, [] (const Row& r) { return r.hasLengths(); }), 5);
    for (const auto* r : drift)
        if (r->hasLengths())
        {
            // A set drops equal lengths, so more than one entry means that at least two lanes
            // differ and repeat at different times. Lengths of 16, 16, 16, 16 would fail.
            std::set<float> distinct;
            for (int lane = 0; lane < 4; ++lane)
            {
                EXPECT_GE (r->length (lane), 3.0f) << r->record->name;
                EXPECT_LE (r->length (lane), 16.0f) << r->record->name;
                distinct.insert (r->length (lane));
            }
            EXPECT_GT (distinct.size(), 1u) << r->record->name;
        }
    // The lengths of all four lanes go into one list: the shortest anywhere must be 3 and the
    // longest 16, whichever lane has them.
    std::vector<float> laneLengths;
    for (const auto* r : drift)
        if (r->hasLengths())
            for (int lane = 0; lane < 4; ++lane)
                laneLengths.push_back (r->length (lane));
    expectReaches (laneLengths, 3, 16, "lane lengths");
    EXPECT_EQ (countWritten (drift, "direction"), 4);
    EXPECT_EQ (countWritten (drift, "stone"), 0);
    EXPECT_EQ (countWritten (drift, "output"), 0);
}

TEST (GlassRows, FollowCrushSlowRatchet)
{
    const auto follow = inCategory (glassRows(), "GLASS FOLLOW");
    ASSERT_EQ (follow.size(), 7u);
    expectSpan (follow, "followAmount", -0.8f, 0.9f);
    // Two of the seven rows follow with a negative amount; the span above sets how far, to -0.8.
    EXPECT_EQ (count (follow, [] (const Row& r) { return r.value ("followAmount") < 0; }), 2);
    expectSpan (follow, "followAttack", 1, 60);
    expectSpan (follow, "followRelease", 120, 900);

    const auto crush = inCategory (glassRows(), "GLASS CRUSH");
    ASSERT_EQ (crush.size(), 6u);
    expectSpan (crush, "crush", 0.45f, 0.75f);

    const auto slow = inCategory (glassRows(), "GLASS SLOW");
    ASSERT_EQ (slow.size(), 7u);
    expectSpan (slow, "rate", 10, 12);
    // Each row has one of the two glides, since the counts cannot overlap and must add up to 7.
    EXPECT_EQ (countValue (slow, "glide", 0.9f) + countValue (slow, "glide", 1), 7);
    // Two rows of this category use lfo1 by the module counts, so both of them write this rate.
    EXPECT_EQ (countValue (slow, "lfo1Rate", 9), 2);

    const auto ratchet = inCategory (glassRows(), "GLASS RATCHET");
    ASSERT_EQ (ratchet.size(), 6u);
    // Gathers the numbers of every STRIKES string: 1,2,4 adds 1, 2 and 4. Since the smallest must
    // be 1 and the largest 4, no step can ask for 0 strikes or for more than 4.
    std::vector<float> strikeCounts;
    for (const auto* r : ratchet)
    {
        // A row without a string would add nothing to the list and go unnoticed in the check
        // below.
        EXPECT_FALSE (r->strikes.empty()) << r->record->name;
        for (const auto& count : juce::StringArray::fromTokens (r->strikes, ",", ""))
            strikeCounts.push_back ((float) count.getIntValue());
    }
    expectReaches (strikeCounts, 1, 4, "strike counts");
    expectSpan (ratchet, "glide", 0.05f, 0.2f);
}
