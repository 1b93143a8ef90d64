// Prints where the window's keys sit, for the end-to-end run that clicks them as a person
// would. Reads the same settings (HOME) as the standalone program it helps to drive, and
// writes nothing. Lines:
//   editor <w> <h>              the editor's size at the stored scale
//   <key> <x> <y>               a key's centre in the editor's own pixels at that scale
//   close <right> <top>         the title bar's close key, as distances from the window's
//                               right and top edges (the standalone window's own title bar,
//                               drawn by the editor's look and feel)
//   scale <s> <w> <h>           the editor's size at each scale given as an argument
//   order <k> <name>            the k-th factory row as the preset menu lists it (the first 16)
//   viewitem <id> <y>           the centre of a view menu item (its id) below the top of the
//                               menu's window, in screen pixels, the menu in one column at the
//                               editor's scale as JUCE lays it out
// For the lanes' and the pad's gestures, in the editor's own pixels at the stored scale:
//   edgelane <x> <y> <w> <h>    the step lanes' EDGE lane (16 columns across its width)
//   padkey <x> <y>              the WXYZ key's centre
//   pad <x> <y>                 the centre of the pad panel's pad, the panel open
#include "editor/EditorSettings.h"
#include "editor/PresetMenus.h"
#include "factory/FactoryPresets.h"
#include "editor/ZelkTornavelEditor.h"
#include "ui/views/PadPanel.h"
#include "processor/ZelkTornavelProcessor.h"
#include "ui/views/WheelView.h"

#include <algorithm>
#include <iostream>

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI gui;
    int status = 1;
    {
        ZelkTornavelProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
        if (auto* editor = dynamic_cast<ZelkTornavelEditor*> (window.get()))
        {
            std::cout << "editor " << editor->getWidth() << " " << editor->getHeight() << "\n";
            const std::pair<const char*, juce::Component*> keys[] = {
                { "preset", &editor->control<ZelkTornavelEditor::Control::presetButton>() },
                { "next", &editor->control<ZelkTornavelEditor::Control::nextPresetButton>() },
                { "previous", &editor->control<ZelkTornavelEditor::Control::prevPresetButton>() },
                { "seq", &editor->control<ZelkTornavelEditor::Control::sequenceButton>() },
                { "save", &editor->control<ZelkTornavelEditor::Control::saveButton>() },
                { "skin", &editor->control<ZelkTornavelEditor::Control::skinButton>() },
                { "midi", &editor->control<ZelkTornavelEditor::Control::midiKey>() },
                { "edge", &editor->control<ZelkTornavelEditor::Control::edgeKnob>() },
                { "glass", &editor->control<ZelkTornavelEditor::Control::glassButton>() },
            };
            for (const auto& [name, key] : keys)
            {
                const auto centre = editor->getLocalArea (key, key->getLocalBounds()).getCentre();
                std::cout << name << " " << centre.x << " " << centre.y << "\n";
            }

            {
                using Control = ZelkTornavelEditor::Control;
                const auto& lanes = editor->control<Control::wheel>();
                const auto geometry = zelk::tornavel::ui::WheelView::geometryFor ((float) lanes.getWidth(), (float) lanes.getHeight());
                const auto edge = editor->getLocalArea (&lanes, geometry.lanes[0]).toNearestInt();
                std::cout << "edgelane " << edge.getX() << " " << edge.getY() << " " << edge.getWidth() << " " << edge.getHeight() << "\n";
                auto& padKey = editor->control<Control::padKey>();
                const auto key = editor->getLocalArea (&padKey, padKey.getLocalBounds()).getCentre();
                std::cout << "padkey " << key.x << " " << key.y << "\n";
                editor->panels().toggle (ZelkTornavelEditor::PanelKind::padPanel);
                if (auto* panel = editor->panels().padPanel())
                {
                    const auto pad = editor->getLocalArea (panel, panel->padBounds).getCentre();
                    std::cout << "pad " << pad.x << " " << pad.y << "\n";
                }
                editor->panels().toggle (ZelkTornavelEditor::PanelKind::padPanel);
            }

            // The standalone window is a document window with these two title bar keys on
            // the right and a resizable border; while the editor lives, its look and feel
            // draws and places them.
            constexpr int titleKeys = juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton;
            juce::DocumentWindow frame ("ZELK TORNAVEL", juce::Colours::black, titleKeys, false);
            frame.setTitleBarButtonsRequired (titleKeys, false);
            frame.setResizable (true, false); // as the editor asks: a resizable border, no corner
            frame.setSize (1000, 800);
            if (auto* close = frame.getCloseButton())
            {
                const auto centre = close->getBoundsInParent().getCentre();
                std::cout << "close " << frame.getWidth() - centre.x << " " << centre.y << "\n";
            }

            const auto order = zelk::tornavel::editor::factoryMenuOrder();
            const auto& rows = zelk::tornavel::factoryPresets();
            for (size_t k = 0; k < std::min<size_t> (16, order.size()); ++k)
                std::cout << "order " << k << " " << rows[(size_t) order[k]].name << "\n";

            // JUCE lays a short menu out in one column: its border, then each item at its ideal
            // height (a heading half as tall again), all at the scale of the key it opens at.
            const juce::PopupMenu::Options options;
            auto& look = editor->getLookAndFeel();
            float y = (float) look.getPopupMenuBorderSizeWithOptions (options);
            const auto viewMenu = editor->menus().buildViewMenu ();
            for (juce::PopupMenu::MenuItemIterator it (viewMenu); it.next();)
            {
                const auto& item = it.getItem();
                int w = 80, h = 16;
                look.getIdealPopupMenuItemSizeWithOptions (item.text, item.isSeparator, item.isSectionHeader ? -1 : 0, w, h, options);
                if (item.isSectionHeader)
                    h += h / 2;
                if (item.itemID != 0)
                    std::cout << "viewitem " << item.itemID << " "
                              << juce::roundToInt ((y + (float) h / 2.0f) * editor->windowSize().surfaceScale()) << "\n";
                y += (float) juce::jlimit (1, 600, h);
            }

            for (int i = 1; i < argc; ++i)
            {
                const auto scale = juce::String (argv[i]).getFloatValue();
                const auto size = zelk::tornavel::editor::windowSizeForScale (scale);
                std::cout << "scale " << argv[i] << " " << size.x << " " << size.y << "\n";
            }
            status = 0;
        }
        window.reset();
    }
    return status;
}
