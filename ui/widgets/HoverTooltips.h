#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Tooltips for a window that only wake the message thread while the pointer is over it. JUCE's
// TooltipWindow asks where the pointer is every 123 ms for as long as it exists; this keeps one
// on the owner (its parent, as a child window of the owner's) from the moment the pointer comes
// over the owner or any of its children until it leaves them, and lets it go then. Tips show as
// the TooltipWindow shows them, after the same delay. Message thread only.
namespace zelk::tornavel::ui
{
class HoverTooltips : private juce::MouseListener
{
public:
    HoverTooltips (juce::Component& ownerToUse, int delayMs);
    ~HoverTooltips() override;

    // The tooltip window while the pointer is over the owner; null otherwise.
    juce::TooltipWindow* window() const noexcept { return tips.get(); }

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void follow();

    juce::Component& owner;
    const int delay;
    std::unique_ptr<juce::TooltipWindow> tips;
};
} // namespace zelk::tornavel::ui
