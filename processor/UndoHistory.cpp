#include "processor/UndoHistory.h"

#include "processor/Programs.h"
#include "processor/UndoActions.h"
#include "processor/UndoNames.h"

#include <algorithm>
#include <cmath>

namespace zelk::tornavel
{
namespace
{
// Two values closer than this (in plain units) are the same: no change to record.
constexpr float kChangeThreshold = 1.0e-6f;
} // namespace

bool newTransactionPending (const juce::UndoManager& undo)
{
    return undo.getNumActionsInCurrentTransaction() == 0;
}

UserSteps::UserSteps (juce::UndoManager& undo) : undoManager (undo)
{
}

UserSteps::~UserSteps()
{
    for (auto* p : params)
        if (p != nullptr)
            p->removeListener (this);
}

void UserSteps::listenTo (std::vector<juce::RangedAudioParameter*> parameters, std::function<bool()> automatic)
{
    for (auto* p : params)
        if (p != nullptr)
            p->removeListener (this);
    params = std::move (parameters);
    writesAreAutomatic = std::move (automatic);
    for (auto* p : params)
        if (p != nullptr)
            p->addListener (this);
}

//==============================================================================
void UserSteps::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    // Mapped controllers and hosts reach the parameters on their own threads.
    if (! juce::MessageManager::existsAndIsCurrentThread() || ! juce::isPositiveAndBelow (parameterIndex, (int) params.size()))
        return;
    if (gestureIsStarting)
        gestureBegan (parameterIndex);
    else
        gestureEnded (parameterIndex);
}

void UserSteps::gestureBegan (int index)
{
    if (ownWrites > 0 || undoManager.isPerformingUndoRedo() || (writesAreAutomatic && writesAreAutomatic()))
        return;

    auto entry = std::find_if (pending.begin(), pending.end(), [index] (const Pending& p) { return p.index == index; });
    if (entry != pending.end())
        ++entry->open;
    else
        pending.push_back ({ index, params[(size_t) index]->getValue(), 1 });
}

void UserSteps::gestureEnded (int index)
{
    // Any end closes a gesture the user began: one the program ended for it (a touch the pad
    // engine closed) would otherwise hold the step open for ever.
    auto entry = std::find_if (pending.begin(), pending.end(), [index] (const Pending& p) { return p.index == index; });
    if (entry == pending.end())
        return;
    entry->open = juce::jmax (0, entry->open - 1);

    // A press is recorded at its release, so what its release undoes (the pad's dot going
    // back) is not counted as a change.
    const bool anyOpen = std::any_of (pending.begin(), pending.end(), [] (const Pending& p) { return p.open > 0; });
    if (! anyOpen && ! pressOpen)
        commit();
}

void UserSteps::commit (bool keepOpenGestures)
{
    std::vector<ParameterChange> changes;
    std::vector<Pending> stillOpen;
    for (const auto& p : pending)
    {
        if (keepOpenGestures && p.open > 0)
        {
            stillOpen.push_back (p);
            continue;
        }
        auto* parameter = params[(size_t) p.index];
        const float after = parameter->getValue();
        if (std::abs (parameter->convertFrom0to1 (after) - parameter->convertFrom0to1 (p.before)) > kChangeThreshold)
            changes.push_back ({ parameter, p.index, p.before, after });
    }
    pending = std::move (stillOpen);

    const auto name = givenName;
    const bool forNow = givenForNow;
    givenName = {};
    givenForNow = false;
    if (changes.empty())
        return;
    std::sort (changes.begin(), changes.end(), [] (const auto& a, const auto& b) { return a.index < b.index; });

    // A view's edit goes into a step under the name the view gave it (begun again: JUCE's
    // pending name can't be read back, and whatever came between took a step of its own); a
    // press's edit joins what else the press put into its unnamed step (a pad setting); any
    // other edit is a step of its own.
    const bool joinsPress = name.isEmpty() && pressOpen && ! newTransactionPending (undoManager)
                            && undoManager.getCurrentTransactionName().isEmpty();
    if (name.isNotEmpty())
        undoManager.beginNewTransaction (name);
    else if (! joinsPress)
        undoManager.beginNewTransaction();

    const auto description = describe (changes);
    undoManager.perform (new ParameterSwap (std::move (changes)));
    if (name.isEmpty() || forNow)
        undoManager.setCurrentTransactionName (stampUndoName (description));
}

//==============================================================================
void UserSteps::beginStep (const juce::String& stampedName, bool forNow)
{
    undoManager.beginNewTransaction (stampedName);
    givenName = stampedName;
    givenForNow = forNow;
}

void UserSteps::record (std::vector<ParameterChange> changes)
{
    if (! changes.empty())
        undoManager.perform (new ParameterSwap (std::move (changes)));
}

void UserSteps::pressBegan()
{
    // A press whose release never came (its component went) is still a step of its own; the
    // gestures this press's control has just begun stay.
    if (pressOpen)
        commit (true);

    // A name a view gave at this press gives way to one made from what the press changes.
    pressOpen = true;
    givenName = {};
    givenForNow = false;
    undoManager.beginNewTransaction();
}

void UserSteps::pressEnded()
{
    if (! pressOpen)
        return;
    commit(); // while the press still counts as open: it may join the press's own step
    pressOpen = false;

    // A step named during the press that nothing went into (a scene drag that never moved)
    // leaves no name behind for what comes next.
    if (newTransactionPending (undoManager))
        undoManager.beginNewTransaction();
}

void UserSteps::nameUnnamedStep()
{
    if (newTransactionPending (undoManager) || undoManager.getCurrentTransactionName().isNotEmpty())
        return;
    undoManager.setCurrentTransactionName (stampUndoName ("CHANGE"));
}

juce::String UserSteps::describe (const std::vector<ParameterChange>& changes)
{
    if (changes.empty())
        return "CHANGE";

    const auto& first = changes.front();
    if (changes.size() > 1)
        return parameterDisplayName (first.index) + " + " + juce::String ((int) changes.size() - 1) + " MORE";

    auto text = [&first] (float normalised) { return first.parameter->getText (normalised, 24).trim(); };
    return parameterDisplayName (first.index) + "  " + text (first.before) + " > " + text (first.after);
}
} // namespace zelk::tornavel
