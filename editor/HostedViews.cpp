// How the editor wires the views it hosts: the step lanes with their scene, and the shore strip.
#include "editor/ZelkTornavelEditor.h"

void ZelkTornavelEditor::connectWheel()
{
    wheel.pane.onStatus = statusCallback;
    wheel.readoutText = [this] { return wheelReadout(); };
}

void ZelkTornavelEditor::connectStrip()
{
    vaivenStrip.onStatus = statusCallback;
}

void ZelkTornavelEditor::applyAnimaRate (int rate)
{
    wheel.pane.animaRate = juce::jlimit (0, 2, rate);
}

void ZelkTornavelEditor::tickWheel()
{
    wheel.tick (engineView);
}
