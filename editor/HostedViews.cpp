// How the editor wires the views it hosts: the step lanes with their scene, and the shore strip.
#include "editor/ZelkTornavelEditor.h"

#include "ui/Skins.h"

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

int ZelkTornavelEditor::animaRate() const
{
    return wheel.animaRate();
}

void ZelkTornavelEditor::chooseAnimaRate (int rate)
{
    applyAnimaRate (rate);
    // Rate 2 switches the deciphering off without touching its stored setting, so leaving rate 2
    // brings the user's own choice back. With "descifre" stored as false, going to rate 2 and then
    // to rate 0 reads false again; with nothing stored, or with no settings at all, it comes back
    // on.
    zelk::tornavel::descifreEnabled = rate == 2 ? false : (settings == nullptr || settings->getBoolValue ("descifre", true));
    if (settings != nullptr)
    {
        settings->setValue ("animaRate", rate);
        settings->saveIfNeeded();
    }
    wheel.repaint();
}

void ZelkTornavelEditor::setDescifre (bool on)
{
    zelk::tornavel::descifreEnabled = on;
    if (settings != nullptr)
    {
        settings->setValue ("descifre", zelk::tornavel::descifreEnabled);
        settings->saveIfNeeded();
    }
}
