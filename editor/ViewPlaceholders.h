#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZelkTornavelProcessor;

// Stand-ins for the views the editor hosts, until each view exists: a plain frame with the
// view's name, so the window lays out and tests run. Swapping one in is the one line of its
// type alias below.
class ViewPlaceholder : public juce::Component
{
public:
    ViewPlaceholder (ZelkTornavelProcessor&, const juce::String& viewName) { setName (viewName); }

    std::function<void (const juce::String&)> onStatus;

    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 4.0f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.setFont (12.0f);
        g.drawText (getName(), getLocalBounds(), juce::Justification::centred, true);
    }
};

struct WheelPlaceholder : public ViewPlaceholder
{
    explicit WheelPlaceholder (ZelkTornavelProcessor& p) : ViewPlaceholder (p, "THE STEPS") {}
    std::function<juce::String()> readoutText;
};

struct StripPlaceholder : public ViewPlaceholder
{
    explicit StripPlaceholder (ZelkTornavelProcessor& p) : ViewPlaceholder (p, "SHORES") {}
};

using WheelViewType = WheelPlaceholder;
using VaivenStripType = StripPlaceholder;
