#pragma once

#include "ui/raster/DeviceBlit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <utility>

// What a control of the window carries for the look and feel and the editor: how it is drawn,
// the target a right-click's MIDI learn links, and what the audio thread really used of its
// parameter. The editor sets the look and the target when it builds the control, its timer the
// heard marks; the look and feel reads them. A control without a look (JUCE's own, a panel's
// keys) is drawn as the defaults say. Message thread only.
namespace zelk::tornavel::ui
{
// How a key is drawn: a pill (the default), a tab, an icon-sized text key, the preset name, or a
// pill with a lamp in the warm ("light") or cool ("roll", "player") accent.
enum class KeyStyle : juce::uint8
{
    pill,
    tab,
    icon,
    preset,
    light,
    roll,
    player
};

// The accent of a rotary knob's lit ticks: ink ("text"), cool ("roll") or warm ("light").
enum class KnobSide : juce::uint8
{
    text,
    roll,
    light
};

struct ControlLook
{
    KeyStyle style = KeyStyle::pill; // keys
    KnobSide side = KnobSide::text;  // rotary knobs
    bool bipolar = false;            // rotary knobs: the lit arc starts at the middle of the range
    int midiTarget = -1;             // what a right-click learns; -1 none

    // What the audio thread really used, while the audio runs and it differs from the control:
    std::optional<double> heardPosition; // sliders: the normalised heard value
    std::optional<bool> heardOn;         // keys: the heard on or off state
    bool heardChoiceDiffers = false;     // combo boxes: the heard choice is not the box's own
};

// A component that carries a look.
class HasLook
{
public:
    virtual ~HasLook() = default;
    ControlLook look;
};

// One of JUCE's controls (or one of ours) with a look.
//
// A control without children of its own is drawn within its bounds by itself rather than by the
// window: JUCE would otherwise clip the whole repainted region to every control's bounds, on
// every frame, to find that most controls lie outside it. The pixels are the same: the control
// is skipped where the region misses it, and clipped to its bounds where it does not.
template <typename T>
class WithLook : public T,
                 public HasLook
{
public:
    template <typename... Args>
    explicit WithLook (Args&&... args) : T (std::forward<Args> (args)...)
    {
        clipsItself();
    }

    void paint (juce::Graphics& g) override
    {
        if (! this->isPaintingUnclipped())
        {
            T::paint (g);
            return;
        }
        if (! clipReaches (g, this->getLocalBounds()))
            return;
        juce::Graphics::ScopedSaveState saved (g);
        if (g.reduceClipRegion (this->getLocalBounds()))
            T::paint (g);
    }

    void childrenChanged() override
    {
        T::childrenChanged();
        clipsItself();
    }

    void parentHierarchyChanged() override
    {
        T::parentHierarchyChanged();
        clipsItself();
    }

private:
    // JUCE paints a component's children through the clip it is given, so only a control
    // without any clips itself.
    void clipsItself() { this->setPaintingIsUnclipped (this->getNumChildComponents() == 0); }
};

using StyledKey = WithLook<juce::TextButton>;
using StyledBox = WithLook<juce::ComboBox>;

// The look a component carries; null when it has none.
inline const ControlLook* lookOf (const juce::Component& component)
{
    auto* owner = dynamic_cast<const HasLook*> (&component);
    return owner != nullptr ? &owner->look : nullptr;
}

// The key style a component is drawn in: its look's, else a pill.
inline KeyStyle keyStyleOf (const juce::Component& component)
{
    const auto* look = lookOf (component);
    return look != nullptr ? look->style : KeyStyle::pill;
}
} // namespace zelk::tornavel::ui
