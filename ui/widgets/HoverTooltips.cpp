#include "ui/widgets/HoverTooltips.h"

namespace zelk::tornavel::ui
{
HoverTooltips::HoverTooltips (juce::Component& ownerToUse, int delayMs) : owner (ownerToUse), delay (delayMs)
{
    owner.addMouseListener (this, true);
}

HoverTooltips::~HoverTooltips()
{
    owner.removeMouseListener (this);
    tips.reset();
}

void HoverTooltips::mouseEnter (const juce::MouseEvent&)
{
    follow();
}

void HoverTooltips::mouseMove (const juce::MouseEvent&)
{
    // The window may open under a pointer that is already there: the first move counts.
    if (tips == nullptr)
        follow();
}

void HoverTooltips::mouseExit (const juce::MouseEvent& e)
{
    // By the time a component hears the pointer leave, the one it went to is under it: between
    // two of the owner's children the pointer is still over the owner.
    if (owner.isMouseOver (true))
        return;
    if (e.eventComponent == tips.get() && tips != nullptr)
    {
        // The tip's own window is telling its listeners: let it go once that is done.
        juce::Component::SafePointer<juce::Component> safeOwner (&owner);
        juce::MessageManager::callAsync ([this, safeOwner] {
            if (safeOwner != nullptr && ! safeOwner->isMouseOver (true))
                tips.reset();
        });
        return;
    }
    tips.reset();
}

void HoverTooltips::follow()
{
    if (tips == nullptr && owner.isMouseOver (true))
        tips = std::make_unique<juce::TooltipWindow> (&owner, delay);
}
} // namespace zelk::tornavel::ui
