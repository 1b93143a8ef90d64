#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// The chip dock: one tickable chip per section, quick picks that tick fixed groups, an optional
// AMOUNT slider with its strength word, the action, close and ORIGINAL / BACK TO RANDOM keys, a
// title and one line of hint or result text. The editor uses it as the RANDOM dock and as the
// RESET panel. It changes nothing by itself: every action leaves through the callbacks, and the
// owner writes the result line back. Message thread only.
namespace zelk::tornavel::ui
{
class RandomDock : public juce::Component,
                   public juce::TooltipClient
{
public:
    struct Chip
    {
        juce::String name; // upper case; what the owner receives back
        juce::String help; // tooltip
    };

    struct Quick
    {
        juce::String name;      // button text
        juce::StringArray chips; // the chips this pick ticks
    };

    struct Words
    {
        juce::String title, actionText, closeText, actionTip, closeTip, hint;
        bool showAmount = true;
    };

    class ChipButton : public juce::TextButton
    {
    public:
        explicit ChipButton (const juce::String& name) : juce::TextButton (name), chipName (name) {}
        const juce::String chipName;
    };

    struct QuickButton
    {
        std::unique_ptr<juce::TextButton> button;
        juce::StringArray chips;
    };

    RandomDock (std::vector<Chip> chips, std::vector<Quick> quicks, const juce::StringArray& ticked, Words words);
    ~RandomDock() override;

    // Shows or hides the ORIGINAL key; lit and named BACK TO RANDOM while it offers the way back.
    void setOriginalButton (bool visible, bool backToRandom);
    // Ticks exactly the chips named (case-sensitive); other names are ignored.
    void setTicked (const juce::StringArray& names);
    // Reports the ticked chips and the amount through onRoll; nothing when no chip is ticked.
    void roll();

    // "amount|TICKED NAMES|0", the text the editor keeps in its settings.
    juce::String getState() const;
    void setState (const juce::String& state);

    std::function<void (const juce::StringArray& tickedNames, float amount)> onRoll;
    std::function<void()> onClose;
    std::function<void()> onOriginal;
    std::function<void()> onAmountStart;
    std::function<void (float)> onAmountChange;
    std::function<void (float)> onAmountEnd;

    std::vector<std::unique_ptr<ChipButton>> chipButtons;
    std::vector<QuickButton> quickButtons;
    juce::TextButton actionButton, closeButton, originalButton;
    juce::Slider amountSlider;
    juce::String resultText; // replaces the hint while not empty
    const Words words;

    bool showAmountLabel = false; // the dock is at least 540 wide
    int originalState = -1;       // back + 2 x visible of the last setOriginalButton
    bool amountDragging = false;

    // The ticked chip names in chip order.
    juce::StringArray tickedNames() const;
    // "SUBTLE", "MILD", "BOLD" or "WILD" for an amount 0..100.
    static juce::String strengthWord (int amount);
    // The readout beside the slider, e.g. "BOLD  60%".
    juce::String amountReadout() const;
    // Where the bottom line is drawn.
    juce::Rectangle<int> bottomLineBounds() const;
    // The bottom line's text (the result, else the hint) and whether it fits there whole.
    juce::String bottomLine() const;
    bool bottomLineFits() const;
    // A line cut short is one hover away in full: over it the tooltip is its whole text.
    juce::String tooltipAt (juce::Point<int> p) const;
    juce::String getTooltip() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

private:
    void updateActionEnabled();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomDock)
};
} // namespace zelk::tornavel::ui
