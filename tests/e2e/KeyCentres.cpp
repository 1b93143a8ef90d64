// Prints where the window's keys sit, for the end-to-end run that clicks them as a person
// would: "<key> <x> <y>" in the editor's own pixels at the stored scale, after "editor <w> <h>".
// Reads the same settings (HOME) as the standalone program it helps to drive.
#include "editor/ZelkTornavelEditor.h"
#include "processor/ZelkTornavelProcessor.h"

#include <iostream>

int main()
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
            };
            for (const auto& [name, key] : keys)
            {
                const auto centre = editor->getLocalArea (key, key->getLocalBounds()).getCentre();
                std::cout << name << " " << centre.x << " " << centre.y << "\n";
            }
            status = 0;
        }
        window.reset();
    }
    return status;
}
