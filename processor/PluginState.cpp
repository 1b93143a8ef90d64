#include "processor/ZelkTornavelProcessor.h"

#include "factory/FactoryPresets.h"
#include "model/NumberText.h"
#include "model/OutsideXml.h"

#include <cmath>
#include <locale>
#include <sstream>
#include <utility>

using namespace zelk::tornavel;

namespace
{
const juce::Identifier kMidiMapType ("MIDI_MAP");
const juce::Identifier kMidiSettingsType ("MIDI_SETTINGS");
const juce::Identifier kVaivenType ("VAIVEN");
const juce::Identifier kShoreType ("SHORE");
const juce::Identifier kPadType ("PAD");
// Looked up once: a state holds hundreds of parameters, and every name given as text is a
// look-up in JUCE's pool of names.
const juce::Identifier kParamType ("PARAM");
const juce::Identifier kIdProperty ("id");
const juce::Identifier kValueProperty ("value");

// FRENO and the VAIVEN group with TEMPO and MIX LOCK are never stored in a shore.
bool storedInShore (int index)
{
    return index != idx::freno && (index < idx::vaivenFirst || index > idx::vaivenLast);
}

// Six significant digits in %g form, whatever locale the host runs in.
juce::String shoreValuesText (const ZelkTornavelProcessor::Shore& shore)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    const auto& specs = paramSpecs();
    bool first = true;
    for (int i = 0; i < kNumTableParams; ++i)
    {
        if (! storedInShore (i))
            continue;
        if (! first)
            out << ' ';
        first = false;
        out << specs[(size_t) i].id.toStdString() << '=' << shore.values[(size_t) i];
    }
    return juce::String (out.str());
}

// The number after "=": 0 when there is none, or it is not a finite number.
float tokenValue (const juce::String& token)
{
    const int eq = token.indexOfChar ('=');
    if (eq < 0)
        return 0.0f;
    const auto v = readNumber (token.substring (eq + 1));
    return v.has_value() && std::isfinite ((float) *v) ? (float) *v : 0.0f;
}

ZelkTornavelProcessor::Shore readShore (const juce::ValueTree& child)
{
    ZelkTornavelProcessor::Shore shore;
    shore.name = child.getProperty ("name").toString();
    defaultValues (shore.values.data());

    const auto& specs = paramSpecs();
    juce::StringArray tokens;
    tokens.addTokens (child.getProperty ("values").toString(), " ", {});
    for (const auto& token : tokens)
    {
        if (token.isEmpty())
            continue;
        const int eq = token.indexOfChar ('=');
        const auto key = eq < 0 ? token : token.substring (0, eq);
        const int i = tableIndexOf (key);
        if (i >= 0)
            shore.values[(size_t) i] = juce::jlimit (specs[(size_t) i].min, specs[(size_t) i].max, tokenValue (token));
    }
    return shore;
}

// Takes every child of the given type out of the tree and returns the first of them.
juce::ValueTree takeChildren (juce::ValueTree& tree, const juce::Identifier& type)
{
    juce::ValueTree first;
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto child = tree.getChild (i);
        if (child.hasType (type))
        {
            first = child;
            tree.removeChild (i, nullptr);
        }
    }
    return first;
}

// Every parameter value of a loaded tree becomes a number, read here: the parameter tree and
// its attachments cast the property as they find it, and JUCE's cast of a text is no reader of
// outside numbers. A value that is not a finite number takes that parameter's default, so
// nothing a broken state holds ever reaches a parameter or the audio thread.
void cleanParameterValues (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& apvts)
{
    // The parameter tree takes the first child of any type whose id names a parameter, so every
    // such child's value is made a number, not only the PARAMs'.
    for (auto child : tree)
    {
        auto* parameter = apvts.getParameter (child.getProperty (kIdProperty).toString());
        if (parameter == nullptr || (! child.hasType (kParamType) && ! child.hasProperty (kValueProperty)))
            continue;
        const auto value = numberOf (child.getProperty (kValueProperty));
        if (value.has_value() && std::isfinite ((float) *value))
            child.setProperty (kValueProperty, *value, nullptr);
        else
            child.setProperty (kValueProperty, parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
    }
}

// Calls use (child, parameter, its current plain value) for every "PARAM" child of a loaded or
// saved tree whose id names one of the parameter tree's parameters.
template <typename Use>
void forEachParameterChild (juce::AudioProcessorValueTreeState& apvts, const juce::ValueTree& tree, Use&& use)
{
    for (auto child : tree)
    {
        if (! child.hasType (kParamType))
            continue;
        const auto id = child.getProperty (kIdProperty).toString();
        auto* parameter = apvts.getParameter (id);
        const auto* raw = apvts.getRawParameterValue (id);
        if (parameter != nullptr && raw != nullptr)
            use (child, *parameter, raw->load());
    }
}
} // namespace

ZelkTornavelProcessor::Held ZelkTornavelProcessor::heldForSaving()
{
    const juce::ScopedLock hold (identityLock);
    if (const auto* waiting = requestQueue.waitingHeld())
        return *waiting;
    return currentHeld();
}

ZelkTornavelProcessor::ShoreArray ZelkTornavelProcessor::shoresForSaving()
{
    const juce::ScopedLock hold (identityLock);
    const auto* waiting = requestQueue.waitingShores();
    return waiting != nullptr ? *waiting : vaivenStage.shores();
}

juce::ValueTree ZelkTornavelProcessor::stateTreeWithIdentity()
{
    const auto held = heldForSaving();

    // A host's load that waits for the message thread is what this instance holds now: its
    // tree, with the parameters' values as they stand.
    juce::ValueTree tree;
    {
        const juce::ScopedLock hold (identityLock);
        tree = requestQueue.waitingTree();
    }
    if (tree.isValid())
        writeCurrentValuesInto (tree);
    else
        tree = apvts.copyState();

    tree.setProperty ("presetName", held.presetName, nullptr);
    tree.setProperty ("factory", held.factoryIndex, nullptr);
    tree.setProperty ("version", "0.5.0", nullptr);
    tree.setProperty ("soundName", held.soundName, nullptr);
    tree.setProperty ("sequenceName", held.sequenceName, nullptr);
    return tree;
}

void ZelkTornavelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A save never catches a load, a roll or a restore half done.
    const juce::ScopedLock work (workLock);
    const auto savedShores = shoresForSaving();
    auto tree = stateTreeWithIdentity();
    tree.appendChild (midiMap->toTree(), nullptr);

    juce::ValueTree settings (kMidiSettingsType);
    settings.setProperty ("channel", midiSetup.channel(), nullptr);
    settings.setProperty ("programChange", midiSetup.programChangePicksPresets(), nullptr);
    settings.setProperty ("thru", midiSetup.thru(), nullptr);
    settings.setProperty ("outChannel", midiSetup.outChannel(), nullptr);
    tree.appendChild (settings, nullptr);

    juce::ValueTree vaiven (kVaivenType);
    for (int i = 1; i <= 7; ++i)
    {
        if (! savedShores[(size_t) i].has_value())
            continue;
        juce::ValueTree shore (kShoreType);
        shore.setProperty ("index", i, nullptr);
        shore.setProperty ("name", savedShores[(size_t) i]->name, nullptr);
        shore.setProperty ("values", shoreValuesText (*savedShores[(size_t) i]), nullptr);
        vaiven.appendChild (shore, nullptr);
    }
    tree.appendChild (vaiven, nullptr);

    destData.reset();
    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void ZelkTornavelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The whole text or nothing: a block cut off on the way, or any text the reader refuses, is
    // ignored and nothing changes (a partial tree would reset every missing parameter).
    if (data == nullptr || sizeInBytes <= 0)
        return;
    auto tree = readXmlStateBlock (data, (size_t) sizeInBytes);
    if (! tree.isValid())
        return;

    // The restore is final: whatever is half done finishes first, and no program change,
    // MIDI action or other request made before it lands after it.
    const juce::ScopedLock work (workLock);
    dropPendingRequests();

    // Every copy of these children leaves the tree, so repeated loads never pile them up in
    // the parameter tree; the first one of each is the one that counts.
    const auto map = takeChildren (tree, kMidiMapType);
    const auto settings = takeChildren (tree, kMidiSettingsType);
    const auto vaiven = takeChildren (tree, kVaivenType);

    if (settings.isValid())
    {
        midiSetup.setChannel (intOf (settings.getProperty ("channel"), 0, 0, 16));
        midiSetup.setProgramChangePicksPresets (boolOf (settings.getProperty ("programChange"), true));
        midiSetup.setThru (boolOf (settings.getProperty ("thru"), false));
        midiSetup.setOutChannel (intOf (settings.getProperty ("outChannel"), 1, 1, 16));
    }
    else
    {
        midiSetup.reset();
    }

    std::optional<Held> loadedHeld;
    juce::ValueTree loadedTree;
    if (tree.hasType (apvts.state.getType()))
    {
        const int lastRow = juce::jmax (0, (int) factoryPresets().size() - 1);
        loadedHeld = Held { tree.getProperty ("presetName", "INIT").toString(),
                            intOf (tree.getProperty ("factory"), 0, 0, lastRow),
                            tree.getProperty ("soundName").toString(),
                            tree.getProperty ("sequenceName").toString() };

        cleanParameterValues (tree, apvts);

        // The pad keeps its settings in a child the pad engine makes when it first reads them:
        // made here, so a state without one saves the same whether or not the pad's timer or
        // panel has looked since.
        tree.getOrCreateChildWithName (kPadType, nullptr);

        // The values are the host's to read at once, on any thread. The pad engine takes the
        // loaded axes as already passed on; the tree itself follows on the message thread.
        padEngine->takeLoadedAxesAsPassedOn();
        setParametersFrom (tree);
        loadedTree = tree;
    }

    // A map without links leaves the current links and the user's map file alone.
    if (map.isValid() && map.getNumChildren() > 0)
        midiMap->load (map, true);

    ShoreArray loaded;
    if (vaiven.isValid())
    {
        for (const auto& child : vaiven)
        {
            const int index = intOf (child.getProperty ("index"), 0, 0, 8);
            if (child.hasType (kShoreType) && index >= 1 && index <= 7)
                loaded[(size_t) index] = readShore (child);
        }
    }
    const auto clean = cleanShores (loaded);

    // The host reads its program from here at once, so the row is stored now and told from
    // the message thread. The rest waits for the message thread, newer than any that waits.
    {
        const juce::ScopedLock hold (identityLock);
        if (loadedHeld.has_value())
        {
            requestQueue.holdLoadedTree (loadedTree, *loadedHeld);
            if (identity.setFactoryRow (loadedHeld->factoryIndex))
                requestQueue.tellProgramLater();
        }
        requestQueue.holdLoadedShores (clean);
    }
    publishShoreLanes (clean);

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread())
    {
        settleHostStateLoad();
        if (requestQueue.takeProgramToTell())
            tellHostProgramMoved();
        return;
    }
    requestQueue.settleSoon();
}

// What the parameter tree would do with the loaded tree, done here on the caller's thread:
// every parameter the tree names takes its value. JUCE's switches also keep a host's in-between
// value (0.54) as their own while the parameter tree counts it as on, so a switch that is
// already on is still written, or the host would read 0.54 back.
void ZelkTornavelProcessor::setParametersFrom (const juce::ValueTree& tree)
{
    forEachParameterChild (apvts, tree, [] (const juce::ValueTree& child, juce::RangedAudioParameter& parameter, float now) {
        const float value = child.getProperty (kValueProperty);
        const float normalised = parameter.convertTo0to1 (value);
        if (now != value || std::abs (parameter.getValue() - normalised) > 1.0e-5f)
            parameter.setValueNotifyingHost (normalised);
    });
}

void ZelkTornavelProcessor::writeCurrentValuesInto (juce::ValueTree& tree)
{
    std::vector<bool> present ((size_t) getParameters().size(), false);
    forEachParameterChild (apvts, tree, [&present] (juce::ValueTree child, juce::RangedAudioParameter& parameter, float now) {
        if (juce::isPositiveAndBelow (parameter.getParameterIndex(), (int) present.size()))
            present[(size_t) parameter.getParameterIndex()] = true;

        // As the parameter tree writes its values: only where they differ, so a value that
        // came in as text stays that text.
        if ((float) child.getProperty (kValueProperty) != now)
            child.setProperty (kValueProperty, now, nullptr);
    });

    for (auto* p : getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (parameter == nullptr || present[(size_t) parameter->getParameterIndex()])
            continue;
        juce::ValueTree child (kParamType);
        child.setProperty (kIdProperty, parameter->getParameterID(), nullptr);
        child.setProperty (kValueProperty, apvts.getRawParameterValue (parameter->getParameterID())->load(), nullptr);
        tree.appendChild (child, nullptr);
    }
}

void ZelkTornavelProcessor::settleHostStateLoad()
{
    const juce::ScopedLock work (workLock);
    std::optional<HostRequests::StateLoad> load;
    {
        const juce::ScopedLock hold (identityLock);
        load = requestQueue.takeStateLoad();
        if (! load.has_value())
            return;
    }
    applyLoadedState (load->tree, load->held, load->shores);
}

void ZelkTornavelProcessor::applyLoadedState (juce::ValueTree tree, const std::optional<Held>& held, const ShoreArray& cleanShores)
{
    // The parameters already hold the load's values, or newer ones a host or the audio thread
    // set since: the tree takes them, so its arrival moves none of them.
    if (tree.isValid())
    {
        writeCurrentValuesInto (tree);
        apvts.replaceState (tree);
    }

    if (held.has_value())
    {
        setHeld (*held);
        series.end();
    }
    setShores (cleanShores);
    undoManager.clearUndoHistory();
}
