// The processor's side of the user's files and of the ORIGINAL and RESET keys: user preset
// loads, the two halves, the savers, the ORIGINAL swap and RESET. Message thread.
#include "processor/ZelkTornavelProcessor.h"

#include "processor/UndoActions.h"
#include "processor/UndoNames.h"
#include "processor/UserFiles.h"

using namespace zelk::tornavel;

namespace
{
// Compares slot by slot: two empty slots are equal, and two filled ones match only when name and
// values are exactly equal, with no tolerance.
bool sameShores (const ShoreArray& a, const ShoreArray& b)
{
    for (size_t s = 0; s < a.size(); ++s)
    {
        if (a[s].has_value() != b[s].has_value())
            return false;
        if (a[s].has_value() && (a[s]->name != b[s]->name || a[s]->values != b[s]->values))
            return false;
    }
    return true;
}
} // namespace

// The file is read before anything is touched, so a refused file returns false with values, names
// and undo history as they were.
bool ZelkTornavelProcessor::loadUserPreset (const juce::File& file)
{
    auto values = readValuesFile (file);
    if (! values.has_value())
        return false;

    const ScopedWork work (*this);
    const auto name = file.getFileNameWithoutExtension();
    // Taken ahead of setHeld, since addHeldStep needs the names as they were before the load.
    const Held before = currentHeld();

    // Edits the loaded array in place, so it has to run before applyValues receives those values.
    keepLiveValues (values->data());
    applyValues (values->data(), stampUndoName ("PRESET  " + name));
    setHeld ({ name, 0, {}, {} });
    addHeldStep (before);
    endRollSeries();
    return true;
}

void ZelkTornavelProcessor::loadSound (const float* values, const juce::String& name)
{
    loadHalf (values, name, false);
}

void ZelkTornavelProcessor::loadSequence (const float* values, const juce::String& name)
{
    loadHalf (values, name, true);
}

// Both half loads end here. `values` must hold kNumParams floats even though only one half's
// indices are used.
void ZelkTornavelProcessor::loadHalf (const float* values, const juce::String& name, bool sequence)
{
    const ScopedWork work (*this);

    // The SOUND half passes the preset rules first; none of their indices is in the SEQUENCE.
    float given[kNumParams];
    // Works on a copy, because keepLiveValues writes into its array and the caller's is const.
    std::copy (values, values + kNumParams, given);
    if (! sequence)
        keepLiveValues (given);

    // Starts from the current values and overwrites one half. idx::rate is a SEQUENCE index, so a
    // sound load leaves it at its current value and a sequence load takes the given one.
    float target[kNumParams];
    currentValues (target);
    for (int i = 0; i < kNumParams; ++i)
        if (isSequenceIndex (i) == sequence)
            target[i] = given[i];

    const Held before = currentHeld();
    applyValues (target, stampUndoName ((sequence ? "SEQUENCE  " : "SOUND  ") + name));

    // Copied from `before`, so the preset name and the other half's name survive the load.
    Held after = before;
    (sequence ? after.sequenceName : after.soundName) = name;
    setHeld (after);
    addHeldStep (before);
    endRollSeries();
}

//==============================================================================
juce::File ZelkTornavelProcessor::proposedPresetFile() const
{
    return proposedFile (presetsFolder(), identity.presetName(), kPresetExtension);
}

juce::File ZelkTornavelProcessor::proposedHalfFile (bool sequence) const
{
    const auto& halfName = sequence ? identity.sequenceName() : identity.soundName();
    return proposedFile (sequence ? sequencesFolder() : soundsFolder(),
                         halfName.isNotEmpty() ? halfName : identity.presetName(),
                         sequence ? kSequenceExtension : kSoundExtension);
}

juce::File ZelkTornavelProcessor::savePreset (const juce::File& file)
{
    const ScopedWork work (*this);
    // The name is read after the extension is replaced: Foo.xml is written as Foo.tornavel and
    // named Foo.
    const auto target = withExtension (file, kPresetExtension);
    const auto name = target.getFileNameWithoutExtension();
    if (writeStateFile (target, name, nullptr) == juce::File())
        return {};

    // Only a preset that was really written takes the name.
    Held renamed = currentHeld();
    renamed.presetName = name;
    setHeld (renamed);
    return target;
}

// Unlike savePreset, this leaves the held names alone. The file is built from the same tree as a
// preset, with "holds" marking the half.
juce::File ZelkTornavelProcessor::saveHalf (const juce::File& file, bool sequence)
{
    const ScopedWork work (*this);
    const auto target = withExtension (file, sequence ? kSequenceExtension : kSoundExtension);
    return writeStateFile (target, target.getFileNameWithoutExtension(), sequence ? "SEQUENCE" : "SOUND");
}

// An empty File is the failure answer, for a missing target, an empty name or a failed write;
// savePreset tests for it before renaming.
juce::File ZelkTornavelProcessor::writeStateFile (const juce::File& file, const juce::String& name, const char* holds)
{
    if (file == juce::File() || name.isEmpty())
        return {};

    auto tree = stateTreeWithIdentity();
    tree.setProperty ("presetName", name, nullptr);
    // A "holds" that a loaded state left on the live tree never travels on; a half writes its
    // own, after the others.
    tree.removeProperty ("holds", nullptr);
    if (holds != nullptr)
        tree.setProperty ("holds", holds, nullptr);

    return writeUserFile (tree, file) ? file : juce::File();
}

//==============================================================================
void ZelkTornavelProcessor::swapOriginal()
{
    const ScopedWork work (*this);
    if (! series.offersOriginal())
        return;

    series.forgetLastRoll();
    const Held before = currentHeld();

    if (series.showsOriginal())
    {
        applyValues (series.rolledValues(), stampUndoName ("BACK TO RANDOM"));
        setHeld (series.rolledHeld());
    }
    else
    {
        // The sound, names and shores being left must be stored before applyValues and setHeld
        // replace them, or there would be nothing to swap back to.
        float rolled[kNumParams];
        currentValues (rolled);
        series.keepRolledSound (rolled, before, vaivenStage.shores());
        applyValues (series.originalValues(), stampUndoName ("ORIGINAL"));
        setHeld (series.originalHeld (before));
    }

    addHeldStep (before);

    // The shores come back with the values: a VAIVEN roll replaced them, and the sound from
    // before the series is theirs too. The change joins the step; none when they are the same.
    const auto& wantedShores = series.showsOriginal() ? series.rolledShores() : series.originalShores();
    if (! sameShores (vaivenStage.shores(), wantedShores))
        changeShores (wantedShores, {});
    // Flipped last: the choice of wantedShores reads showsOriginal again and must get the same
    // answer as the branch above.
    series.flipShown();
}

juce::StringArray ZelkTornavelProcessor::applyReset (const juce::StringArray& tickedNames)
{
    const ScopedWork work (*this);
    series.forgetLastRoll();

    static const juce::StringArray chipOrder = []
    {
        auto names = moduleNames();
        names.add ("SHORES");
        return names;
    }();

    const auto& shores = vaivenStage.shores();
    const bool anyShore = std::any_of (shores.begin(), shores.end(), [] (const auto& s) { return s.has_value(); });
    // SHORES counts only when at least one shore is stored; ticked alone with none stored, it
    // reports nothing and no values are applied.
    const bool emptiesShores = tickedNames.contains ("SHORES") && anyShore;

    juce::StringArray reported;
    for (const auto& name : chipOrder)
        if (tickedNames.contains (name) && (name != "SHORES" || emptiesShores))
            reported.add (name);

    if (reported.isEmpty())
        return reported;

    float values[kNumParams];
    currentValues (values);
    float defaults[kNumParams];
    defaultValues (defaults);
    // A parameter whose module name is empty keeps its value, whatever is ticked.
    for (int i = 0; i < kNumParams; ++i)
    {
        const auto module = moduleNameOf (i);
        if (module.isNotEmpty() && tickedNames.contains (module))
            values[i] = defaults[i];
    }

    applyValues (values, stampUndoName ("RESET  " + reported.joinIntoString (" ")));
    // The undo manager takes ownership of the action. No new transaction is begun here, so the
    // emptied shores can share the RESET step with the values.
    if (emptiesShores)
        undoManager.perform (new ShoresSwap (*this, shores));

    return reported;
}
