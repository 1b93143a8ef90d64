// Preset rules and the processor's undoable actions: what a load keeps from the live state,
// how values are written as one named undo step, FRENO, the preset identity and the shores.
#include "processor/ZelkTornavelProcessor.h"

#include "engine/ParamValues.h"
#include "factory/FactoryPresets.h"
#include "processor/UndoActions.h"
#include "processor/UndoNames.h"

#include <cmath>
#include <utility>

using namespace zelk::tornavel;

namespace
{

// A value closer than this to the current one is not written: no host gesture, no undo action.
constexpr float kWriteThreshold = 1.0e-6f;

bool onMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm == nullptr || mm->isThisTheMessageThread();
}
} // namespace

void ZelkTornavelProcessor::keepLiveValues (float* values) const
{
    values[idx::freno] = rawValues[idx::freno]->load();
    values[idx::tempo] = rawValues[idx::tempo]->load();
    values[idx::mixLock] = rawValues[idx::mixLock]->load();

    if (isOn (rawValues[idx::mixLock]->load()))
        for (int i = idx::mixerFirst; i <= idx::mixerLast; ++i)
            values[i] = rawValues[i]->load();

    // VAIVÉN on to PAD Y; TEMPO sits inside the run and is kept above.
    for (int i = idx::vaivenFirst; i <= idx::vaivenPadY; ++i)
        if (i != idx::tempo)
            values[i] = rawValues[i]->load();
}

ZelkTornavelProcessor::ScopedWork::ScopedWork (ZelkTornavelProcessor& p) : hold (p.workLock)
{
    if (onMessageThread())
        p.settleHostStateLoad();
}

void ZelkTornavelProcessor::loadFactoryPreset (int row)
{
    requestFactoryRow (row, false);
}

void ZelkTornavelProcessor::requestFactoryRow (int row, bool hostChoseIt)
{
    if ((size_t) (unsigned int) row >= factoryPresets().size())
        return;

    if (! onMessageThread())
    {
        requestQueue.askForHostRow (row);
        return;
    }

    // Whatever was asked for before this load lands first.
    const ScopedWork work (*this);
    runPendingRequests();
    applyFactoryRow (row, hostChoseIt);
}

void ZelkTornavelProcessor::applyFactoryRow (int row, bool hostChoseIt)
{
    const auto& list = factoryPresets();
    if ((size_t) (unsigned int) row >= list.size())
        return;

    const ScopedWork work (*this);
    const Held before = currentHeld();
    const auto& preset = list[(size_t) row];

    float values[kNumParams];
    std::copy (std::begin (preset.values), std::end (preset.values), values);

    if (preset.category == "INIT")
    {
        // "INIT" resets FRENO and VAIVÉN too; only the tempo and a locked mixer stay.
        values[idx::tempo] = rawValues[idx::tempo]->load();
        values[idx::mixLock] = rawValues[idx::mixLock]->load();
        if (isOn (rawValues[idx::mixLock]->load()))
            for (int i = idx::mixerFirst; i <= idx::mixerLast; ++i)
                values[i] = rawValues[i]->load();
    }
    else
    {
        keepLiveValues (values);
    }

    applyValues (values, stampUndoName ("PRESET  " + preset.name));

    setHeld ({ preset.name, row, {}, {} }, hostChoseIt);
    addHeldStep (before);

    endRollSeries();
}

void ZelkTornavelProcessor::endRollSeries()
{
    series.end();
}

void ZelkTornavelProcessor::applyValues (const float* values, const juce::String& stampedStepName)
{
    const ScopedWork work (*this);
    undoManager.beginNewTransaction (stampedStepName);
    writeValues (values);
}

void ZelkTornavelProcessor::currentValues (float* values) const
{
    for (int i = 0; i < kNumParams; ++i)
        values[i] = params[i]->convertFrom0to1 (params[i]->getValue());
}

void ZelkTornavelProcessor::writeValues (const float* values)
{
    const UserSteps::OwnWrites own (userSteps);
    std::vector<ParameterChange> changes;
    for (int i = 0; i < kNumParams; ++i)
    {
        auto* param = params[i];
        const float wanted = values[i];
        if (! std::isfinite (wanted))
            continue;

        const float current = param->convertFrom0to1 (param->getValue());
        if (std::abs (wanted - current) <= kWriteThreshold)
            continue;

        const auto& range = param->getNormalisableRange();
        const float before = param->getValue();
        param->beginChangeGesture();
        param->setValueNotifyingHost (param->convertTo0to1 (juce::jlimit (range.start, range.end, wanted)));
        param->endChangeGesture();
        if (param->getValue() != before) // a value its range cannot tell apart is no change
            changes.push_back ({ param, i, before, param->getValue() });
    }

    // What was written, and nothing that automation wrote meanwhile, is the open step's.
    userSteps.record (std::move (changes));
}

void ZelkTornavelProcessor::toggleFreno()
{
    const ScopedWork work (*this);
    const bool turnOn = ! isOn (rawValues[idx::freno]->load());
    undoManager.beginNewTransaction (stampUndoName (turnOn ? "FRENO  ON" : "FRENO  OFF"));

    auto* param = params[idx::freno];
    const UserSteps::OwnWrites own (userSteps);
    const float before = param->getValue();
    param->beginChangeGesture();
    param->setValueNotifyingHost (turnOn ? 1.0f : 0.0f);
    param->endChangeGesture();
    userSteps.record ({ { param, idx::freno, before, param->getValue() } });
}

bool ZelkTornavelProcessor::undo()
{
    const ScopedWork work (*this);
    return undoManager.undo();
}

bool ZelkTornavelProcessor::redo()
{
    const ScopedWork work (*this);
    return undoManager.redo();
}

void ZelkTornavelProcessor::pickEngine (int engine)
{
    if (engine == (int) rawValues[idx::engine]->load())
        return;
    // The user's own edit, made by a key: the step is recorded like any gesture of the window.
    userSteps.beginStep (stampUndoName (juce::String ("ENGINE  ") + (engine == 0 ? "KNIFE" : "GLASS")));
    auto* param = params[idx::engine];
    param->beginChangeGesture();
    param->setValueNotifyingHost (param->convertTo0to1 ((float) engine));
    param->endChangeGesture();
}

void ZelkTornavelProcessor::addHeldStep (const Held& before)
{
    undoManager.perform (new HeldSwap (*this, before, currentHeld()));
}

void ZelkTornavelProcessor::changeShores (const ShoreArray& newShores, const juce::String& stepName)
{
    const ScopedWork work (*this);
    if (stepName.isNotEmpty())
        undoManager.beginNewTransaction (stampUndoName (stepName));

    undoManager.perform (new ShoresSwap (*this, vaivenStage.shores(), newShores));
}

void ZelkTornavelProcessor::setShores (const ShoreArray& newShores)
{
    auto clean = cleanShores (newShores);
    {
        const juce::ScopedLock hold (identityLock); // a host thread may be saving them
        vaivenStage.storeShores (clean);
    }
    publishShoreLanes (clean);
}

ZelkTornavelProcessor::ShoreArray ZelkTornavelProcessor::cleanShores (const ShoreArray& newShores)
{
    const auto& specs = paramSpecs();

    // Shore A is the live knobs and never stored. A value that is not a number takes its
    // parameter's default; every value is held within its parameter's range.
    ShoreArray clean;
    for (size_t s = 1; s < clean.size(); ++s)
    {
        if (! newShores[s].has_value())
            continue;

        Shore shore = *newShores[s];
        for (int i = 0; i < kNumParams; ++i)
        {
            const auto& spec = specs[(size_t) i];
            float& v = shore.values[(size_t) i];
            v = std::isfinite (v) ? juce::jlimit (spec.min, spec.max, v) : spec.defaultValue;
        }
        clean[s] = std::move (shore);
    }
    return clean;
}

void ZelkTornavelProcessor::publishShoreLanes (const ShoreArray& cleanShores)
{
    vaivenStage.publishLanes (cleanShores);
}
