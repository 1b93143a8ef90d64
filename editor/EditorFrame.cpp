// The editor's running life: the 33 ms tick that mirrors what the processor publishes into the
// window and repaints only what changed.
#include "editor/ZelkTornavelEditor.h"

#include "editor/EditorSettings.h"
#include "editor/MidiLinksMenu.h"
#include "processor/ZelkTornavelProcessor.h"
#include "ui/Skins.h"

#include <cmath>
#include <optional>
#include <utility>

namespace
{
using namespace zelk::tornavel::editor;
namespace idx = zelk::tornavel::idx;

constexpr juce::uint32 kStatusLife = 5001;   // ms
constexpr double kPresetNameLandsMs = 320.0;
} // namespace

void ZelkTornavelEditor::timerCallback()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    showPresetName (now);
    revealTitle (now);
    showHalves();
    panelSet.followRollSnapshot(); // loads and undos made elsewhere show on the dock
    takeMidiRandom();
    takeReports();
    const bool learnPending = showLearnWaiting();
    followEngine();
    const float frenoBefore = engineView.frenoHold;
    takeEngineDisplay();
    controlSet.tickViews (engineView);
    followVaivenMode();
    showFrenoHold (frenoBefore);
    showHint();
    controlSet.showHeard();
    controlSet.pushLfoOutputs();
    lightModules();
    expireStatus (learnPending);
}

void ZelkTornavelEditor::repaintSurface (juce::Rectangle<int> area)
{
    content.repaint (area.getIntersection (content.getLocalBounds()));
}

// The preset name, with its reveal.
void ZelkTornavelEditor::showPresetName (double now)
{
    if (processor.presetName != shownPresetName)
    {
        shownPresetName = processor.presetName;
        // A preset name stands whole well within 400 ms of stepping to it, however fast the
        // steps come, so it can always be read (frames tick every 33 ms on either side).
        presetReveal.start (shownPresetName, now, kPresetNameLandsMs);
    }
    auto& presetButton = controlSet.get<Control::presetButton>();
    const auto presetText = presetReveal.textAt (now);
    if (presetText != presetButton.getButtonText())
        presetButton.setButtonText (presetText);
}

// The title while it deciphers, and once more when it has landed: the paint asked for by the
// last tick before the end runs before the end, and would leave the word half deciphered for
// good. The landed reveal lets go of its slots, so it is painted whole.
void ZelkTornavelEditor::revealTitle (double now)
{
    if (title.slots.empty())
        return;
    if (now >= title.endTime)
        title.slots.clear();
    repaintSurface (titleRevealStrip());
}

// The SOUND and SEQ keys, and the preset key's tooltip.
void ZelkTornavelEditor::showHalves()
{
    auto& soundButton = controlSet.get<Control::soundButton>();
    auto& sequenceButton = controlSet.get<Control::sequenceButton>();
    const auto& sound = processor.soundName;
    const auto& sequence = processor.sequenceName;
    const bool due = soundButton.getToggleState() != sound.isNotEmpty()
                     || sequenceButton.getToggleState() != sequence.isNotEmpty()
                     || shownSoundName != sound || shownSequenceName != sequence;
    if (! due)
        return;
    soundButton.setToggleState (sound.isNotEmpty(), juce::dontSendNotification);
    sequenceButton.setToggleState (sequence.isNotEmpty(), juce::dontSendNotification);
    shownSoundName = sound;
    shownSequenceName = sequence;
    juce::String tip = "PRESET  " + processor.presetName;
    if (sound.isNotEmpty())
        tip << "  + SOUND " << sound;
    if (sequence.isNotEmpty())
        tip << "  + SEQ " << sequence;
    controlSet.get<Control::presetButton>().setTooltip (tip + ". One undo step");
}

// A MIDI RANDOM always rolls, opening the dock first when needed. The roll carries the
// request's ticket, so a state restored meanwhile never gets a roll that was asked for before
// it; no lock is held while the dock works.
void ZelkTornavelEditor::takeMidiRandom()
{
    if (const auto ticket = processor.takeRandomRequest())
        panelSet.rollFromMidi (*ticket);
}

// What the processor told the musician since the last tick.
void ZelkTornavelEditor::takeReports()
{
    for (const auto& text : processor.takeStatuses())
        showStatus (text);
}

// The MIDI key is lit while a learn waits.
bool ZelkTornavelEditor::showLearnWaiting()
{
    const bool learnPending = processor.midiLearnTarget() >= 0;
    controlSet.get<Control::midiKey>().setToggleState (learnPending, juce::dontSendNotification);
    return learnPending;
}

// Another road changed the engine (automation, a preset, undo, MIDI).
void ZelkTornavelEditor::followEngine()
{
    if ((int) processor.rawValues[idx::engine]->load() != controlSet.engineShown())
        controlSet.applyEngineHelp();
}

// Engine A's display block, copied under its lock.
void ZelkTornavelEditor::takeEngineDisplay()
{
    engineView = processor.engineA.copyDisplay();
}

// VAIVEN PAD mode moved the VAIVEN controls.
void ZelkTornavelEditor::followVaivenMode()
{
    if ((processor.rawValues[idx::vaivenPad]->load() > 0.5f) == layoutPadMode)
        return;
    layoutEditor();
    repaintSurface (zoneBounds (vaivenZone));
}

// The FRENO glow and the dimming title word.
void ZelkTornavelEditor::showFrenoHold (float frenoBefore)
{
    if (std::abs (engineView.frenoHold - frenoBefore) <= 0.001f)
        return;
    repaintSurface (titleGlowStrip());
    repaintSurface (controlSet.get<Control::frenoButton>().getBounds().expanded (6));
}

// The hint line: the first that holds.
void ZelkTornavelEditor::showHint()
{
    const auto hint = chooseHint();
    if (hint == hintText)
        return;
    hintText = hint;
    repaintSurface (hintStrip());
}

// A module switched on or off lights or dims its panel (and FRENO, the surface around it).
void ZelkTornavelEditor::lightModules()
{
    const int lit = currentLitMask() | (processor.rawValues[idx::freno]->load() > 0.5f ? 1 << kNumModuleZones : 0);
    if (lit == litShown)
        return;
    litShown = lit;
    content.repaint();
}

// A status stays at least five seconds, and while a learn waits.
void ZelkTornavelEditor::expireStatus (bool learnPending)
{
    if (statusText.isEmpty() || learnPending || juce::Time::getMillisecondCounter() - statusTime < kStatusLife)
        return;
    statusText.clear();
    repaintSurface (statusStrip());
}

juce::String ZelkTornavelEditor::chooseHint() const
{
    auto raw = [this] (int i) { return processor.rawValues[i]->load(); };
    const bool frenoHolds = engineView.frenoHold > 0.5f;

    if (! processor.inputHeard.load())
    {
        // The standalone program has no track: its hint speaks of its own input, which JUCE's
        // feedback guard starts muted.
        if (processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
            return "NO SOUND IN YET  |  PUT TORNAVEL ON A TRACK THAT PLAYS";
        const auto& muted = zelk::tornavel::editor::standaloneInputMuted();
        if (muted && muted())
            return "INPUT MUTED  |  UNMUTE IN PORTS (MIDI KEY) OR THE BAR ABOVE";
        return "NO SOUND IN YET  |  WAITING FOR SOUND AT THE INPUT";
    }
    if (raw (idx::mix) < 0.01f && raw (idx::dryOn) > 0.5f)
        return "MIX 0  |  ONLY THE DRY IS HEARD";
    if (raw (idx::mix) < 0.01f)
        return "MIX 0, DRY OFF  |  NOTHING IS HEARD";
    if (raw (idx::coarse) < 0.01f && (raw (idx::fineOn) < 0.5f || raw (idx::fine) < 0.01f))
        return "COARSE AND FINE ARE DOWN  |  ONLY WHAT KEEP HOLDS IS HEARD";
    if (frenoHolds && raw (idx::engine) >= 0.5f)
        return "ESPEJO  |  THE GLASS HOLDS STILL; PRESS IT (OR ESC) TO LET IT GO";
    if (frenoHolds)
        return "FRENO  |  EVERYTHING HOLDS STILL; PRESS IT (OR ESC) TO LET IT GO";
    if (raw (idx::strikeOn) > 0.5f && raw (idx::pulseDepth) > 0.99f && raw (idx::pulseLength) < 0.08f)
        return "STRIKE  |  CHOP FULL, LENGTH SHORT: ONLY CLICKS GET THROUGH";
    if (raw (idx::vaivenFirst) > 0.5f)
    {
        bool anyShore = false;
        for (int k = 1; k < 8; ++k)
            anyShore = anyShore || processor.shores[(size_t) k].has_value();
        // Shore B is named as the strip shows it: B on the line, X on the pad (W X Y Z).
        if (! anyShore)
            return juce::String (juce::CharPointer_UTF8 ("VAIV\xc3\x89N ON, NO SHORES YET  |  CLICK "))
                   + (raw (idx::vaivenPad) > 0.5f ? "X" : "B") + " TO TAKE A PRESET";
    }
    // An LFO that moves a parameter of a module lit by one key, switched off.
    for (int n = 0; n < 3; ++n)
    {
        if (raw (idx::lfo (n, idx::lfoOn)) < 0.5f)
            continue;
        const int target = zelk::tornavel::lfoTargetIndex (juce::jlimit (0, 23, (int) raw (idx::lfo (n, idx::lfoTarget))));
        const int zone = zoneHolding (target);
        if (zone < 0)
            continue;
        const auto& litBy = moduleZones()[(size_t) zone].onParameters;
        if (litBy[0] >= 0 && litBy[1] < 0 && raw (litBy[0]) < 0.5f)
            return "LFO " + juce::String (n + 1) + " MOVES "
                   + zelk::tornavel::paramSpecs()[(size_t) juce::jlimit (0, zelk::tornavel::kNumTableParams - 1, target)].name + "  |  "
                   + zelk::tornavel::moduleNameOf (target) + " IS OFF, SO NOTHING IS HEARD";
    }
    return {};
}

void ZelkTornavelEditor::applySkin (int skin)
{
    zelk::tornavel::currentSkin = skin == 0 ? 0 : 1;
    lookAndFeel.applyPalette();
    panelSet.repaintInSkin();
    layoutEditor(); // the display face changes the title's width, and the top row with it
    if (settings != nullptr)
    {
        settings->setValue ("skin", zelk::tornavel::currentSkin);
        settings->saveIfNeeded();
    }
    std::function<void (juce::Component&)> repaintAll = [&repaintAll] (juce::Component& c) {
        c.repaint();
        for (auto* child : c.getChildren())
            repaintAll (*child);
    };
    repaintAll (content);
    repaint();
}

void ZelkTornavelEditor::setScale (float scale)
{
    const float s = std::isfinite (scale) ? juce::jlimit (kMinScale, kMaxScale, scale) : 1.0f;
    sizer.askHostForSize (s, { (int) std::nearbyint (kDesignWidth * s), (int) std::nearbyint (kDesignHeight * s) });
    if (settings != nullptr)
    {
        settings->setValue ("scale", (double) s);
        settings->saveIfNeeded();
    }
}
