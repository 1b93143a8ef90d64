// How the editor wires the views it hosts: the step lanes with their scene, and the shore strip.
#include "editor/ZelkTornavelEditor.h"

void ZelkTornavelEditor::connectWheel()
{
    wheel.setStatusCallback (statusCallback);
    wheel.readoutText = [this] { return wheelReadout(); };
}

void ZelkTornavelEditor::connectStrip()
{
    vaivenStrip.onStatus = statusCallback;
}

void ZelkTornavelEditor::applyAnimaRate (int rate)
{
    wheel.setAnimaRate (rate);
}

void ZelkTornavelEditor::tickWheel()
{
    wheel.tick (engineView);
}
