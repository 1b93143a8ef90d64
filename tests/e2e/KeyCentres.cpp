// Prints where the window's keys sit, for the end-to-end run that clicks them as a person
// would. Reads the same settings (HOME) as the standalone program it helps to drive, and
// writes nothing. Lines:
//   editor <w> <h>              the editor's size at the stored scale
//   <key> <x> <y>               a key's centre in the editor's own pixels at that scale
//   close <right> <top>         the title bar's close key, as distances from the window's
//                               right and top edges (the standalone window's own title bar,
//                               drawn by the editor's look and feel)
//   scale <s> <w> <h>           the editor's size at each scale given as an argument
#include "editor/EditorSettings.h"
#include "editor/ZelkTornavelEditor.h"
#include "processor/ZelkTornavelProcessor.h"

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
                { "next", &editor->nextPresetButton },
                { "save", &editor->saveButton },
                { "skin", &editor->skinButton },
                { "midi", &editor->midiKey },
                { "edge", &editor->edgeKnob },
                { "glass", &editor->glassButton },
            };
            for (const auto& [name, key] : keys)
            {
                const auto centre = editor->getLocalArea (key, key->getLocalBounds()).getCentre();
                std::cout << name << " " << centre.x << " " << centre.y << "\n";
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
