/*
 * Replays recorded states for undo and redo: parameter values through host gestures, the preset
 * identity and the shores through the processor's setters. The undo manager calls perform once
 * when an action is added and again on each redo, so the parameter and identity swaps, made after
 * their change, skip that first call. The shores swap has no such skip: its first perform makes
 * the change.
 */
#include "processor/UndoActions.h"

#include <algorithm>
#include <cmath>

namespace zelk::tornavel
{
namespace
{
void writeWithGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    // A NaN or infinite value leaves the parameter as it is, with no gesture opened.
    if (! std::isfinite (normalised))
        return;
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}
} // namespace

ParameterSwap::ParameterSwap (std::vector<ParameterChange> changed) : changes (std::move (changed))
{
}

bool ParameterSwap::perform()
{
    if (! skipFirstPerform)
        for (const auto& change : changes)
            writeWithGesture (*change.parameter, change.after);
    skipFirstPerform = false;
    return true;
}

bool ParameterSwap::undo()
{
    // Backwards, so a parameter named twice ends on its earliest value.
    for (auto change = changes.rbegin(); change != changes.rend(); ++change)
        writeWithGesture (*change->parameter, change->before);
    return true;
}

int ParameterSwap::getSizeInUnits()
{
    return 10 * juce::jmax (1, (int) changes.size());
}

juce::UndoableAction* ParameterSwap::createCoalescedAction (juce::UndoableAction* next)
{
    auto* later = dynamic_cast<ParameterSwap*> (next);
    // Null makes the undo manager keep the two actions separate.
    if (later == nullptr)
        return nullptr;

    auto merged = changes;
    for (const auto& change : later->changes)
    {
        // A parameter in both swaps keeps its earlier `before` and takes the later `after`: 0.2 to
        // 0.5, then 0.5 to 0.9, becomes 0.2 to 0.9.
        auto same = std::find_if (merged.begin(), merged.end(), [&change] (const auto& c) { return c.index == change.index; });
        if (same != merged.end())
            same->after = change.after;
        else
            merged.push_back (change);
    }
    auto* swap = new ParameterSwap (std::move (merged));
    swap->skipFirstPerform = false; // both parts were already performed
    return swap;
}

HeldSwap::HeldSwap (ZelkTornavelProcessor& processor, Held beforeChange, Held afterChange)
    : owner (processor), before (std::move (beforeChange)), after (std::move (afterChange))
{
}

bool HeldSwap::perform()
{
    if (! skipFirstPerform)
        owner.setHeld (after);
    skipFirstPerform = false;
    return true;
}

bool HeldSwap::undo()
{
    owner.setHeld (before);
    return true;
}

ShoresSwap::ShoresSwap (ZelkTornavelProcessor& processor, ShoreArray beforeChange, ShoreArray afterChange)
    : owner (processor), before (std::move (beforeChange)), after (std::move (afterChange))
{
}

ShoresSwap::ShoresSwap (ZelkTornavelProcessor& processor, ShoreArray beforeReset)
    : owner (processor), before (std::move (beforeReset)), resets (true)
{
}

bool ShoresSwap::perform()
{
    // The reset constructor leaves `after` unset, so a fresh empty array is passed instead.
    owner.setShores (resets ? ShoreArray {} : after);
    return true;
}

bool ShoresSwap::undo()
{
    owner.setShores (before);
    return true;
}
} // namespace zelk::tornavel
