/*
 * Puts a panel on a test engine and records what the panel hands out (learn requests, status texts
 * and close calls) in plain members that a test reads after driving it.
 */
#pragma once

#include "editor/PadStyle.h"
#include "tests/pad/PadRig.h"

#include "support/ViewHarness.h"
#include "ui/views/PadPanel.h"
#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/LookAndFeel.h"
#include "ui/widgets/Skins.h"

namespace zelk::test
{

// A processor's pad engine with a panel on it at the editor's size, in the editor's look.
struct PanelRig : public PadRig
{
    explicit PanelRig (int skin = zelk::tornavel::Skin::noche) : skinScope (skin)
    {
        engine.templatesFile().deleteFile(); // each test starts without user templates
        look.applyPalette();
        look.installAsDefault();
        panel = std::make_unique<zelk::pad::Panel> (
            engine, padStyleForCurrentSkin(),
            [this] (std::vector<int> axes, juce::String title, juce::Component* anchor) {
                learnAxes = axes;
                learnTitle = title;
                learnAnchor = anchor;
            },
            [this] (const juce::String& text) { statuses.add (text); });
        panel->onClose = [this] { ++closes; };
        panel->setBounds (0, 0, 700, 300);
    }

    // The panel goes first: the members its callbacks write to are declared after it and would
    // otherwise be destroyed before it.
    ~PanelRig() { panel.reset(); }

    juce::Point<float> padPoint (float x, float y) const { return panel->padPoint (x, y); }

    // Stands first so that it is built before the look and the panel, and destroyed after them.
    SkinScope skinScope;
    zelk::tornavel::LookAndFeel look;
    std::unique_ptr<zelk::pad::Panel> panel;
    std::vector<int> learnAxes;
    juce::String learnTitle;
    juce::Component* learnAnchor = nullptr;
    juce::StringArray statuses;
    int closes = 0;
};
} // namespace zelk::test
