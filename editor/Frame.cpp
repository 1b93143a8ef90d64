// The window's running life: the 33 ms tick that mirrors what the processor publishes into the
// window and repaints only what changed.
#include "editor/Frame.h"

#include "editor/Controls.h"
#include "editor/EditorLayout.h"
#include "editor/MidiLinksMenu.h"
#include "editor/ModuleZones.h"
#include "editor/Panels.h"
#include "ui/views/PadPanel.h"

#include <cmath>
#include <utility>

namespace zelk::tornavel::editor
{
namespace
{
constexpr juce::uint32 kStatusLife = 5001;   // ms
constexpr double kPresetNameLandsMs = 320.0;
} // namespace

Frame::Frame (Sources s, Controls& c, Panels& ps, Window w)
    : views (s.views), feed (s.feed), presets (s.presets), sounds (s.sounds), midi (s.midi),
      controls (c), panels (ps), window (std::move (w)), litShown (alwaysLitZones())
{
    // The window opening counts as a change of the parameters: until a block ends after it,
    // the display may hold an older sound than they do.
    for (int i = 0; i < kNumTableParams; ++i)
        valuesSeen[(size_t) i] = views.rawValue (i);
    blockSeen = blockAtChange = views.lastBlockStamp();
}

void Frame::open()
{
    shownPresetName = views.currentPresetName();
    presetReveal.text = shownPresetName;
    presetReveal.slots.clear();
    presetReveal.endTime = 0.0;
    controls.get<Control::presetButton>().setButtonText (shownPresetName);
    title.start ("TORNAVEL", juce::Time::getMillisecondCounterHiRes());
}

void Frame::tick()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    showPresetName (now);
    revealTitle (now);
    showHalves();
    panels.followRollSnapshot(); // loads and undos made elsewhere show on the dock
    takeMidiRandom();
    takeReports();
    const bool learnPending = showLearnWaiting();
    followEngine();
    const float frenoBefore = engineView.frenoHold;
    takeEngineDisplay();
    controls.tickViews (engineView);
    followVaivenMode();
    showFrenoHold (frenoBefore);
    showHint();
    controls.showHeard();
    controls.pushLfoOutputs();
    lightModules();
    expireStatus (learnPending);
}

void Frame::repaintSurface (juce::Rectangle<int> area)
{
    window.surface.repaint (area.getIntersection (window.surface.getLocalBounds()));
}

// The preset name, with its reveal.
void Frame::showPresetName (double now)
{
    if (auto name = views.currentPresetName(); name != shownPresetName)
    {
        shownPresetName = std::move (name);
        // A preset name stands whole well within 400 ms of stepping to it, however fast the
        // steps come, so it can always be read (frames tick every 33 ms on either side).
        presetReveal.start (shownPresetName, now, kPresetNameLandsMs);
    }
    auto& presetButton = controls.get<Control::presetButton>();
    const auto presetText = presetReveal.textAt (now);
    if (presetText != presetButton.getButtonText())
        presetButton.setButtonText (presetText);
}

// The title while it deciphers, and once more when it has landed: the paint asked for by the
// last tick before the end runs before the end, and would leave the word half deciphered for
// good. The landed reveal lets go of its slots, so it is painted whole.
void Frame::revealTitle (double now)
{
    if (title.slots.empty())
        return;
    if (now >= title.endTime)
        title.slots.clear();
    repaintSurface (titleRevealStrip());
}

// The SOUND and SEQ keys, and the preset key's tooltip.
void Frame::showHalves()
{
    auto& soundButton = controls.get<Control::soundButton>();
    auto& sequenceButton = controls.get<Control::sequenceButton>();
    const auto held = presets.currentHeld();
    const auto& sound = held.soundName;
    const auto& sequence = held.sequenceName;
    const bool due = soundButton.getToggleState() != sound.isNotEmpty()
                     || sequenceButton.getToggleState() != sequence.isNotEmpty()
                     || shownSoundName != sound || shownSequenceName != sequence;
    if (! due)
        return;
    soundButton.setToggleState (sound.isNotEmpty(), juce::dontSendNotification);
    sequenceButton.setToggleState (sequence.isNotEmpty(), juce::dontSendNotification);
    shownSoundName = sound;
    shownSequenceName = sequence;
    juce::String tip = "PRESET  " + held.presetName;
    if (sound.isNotEmpty())
        tip << "  + SOUND " << sound;
    if (sequence.isNotEmpty())
        tip << "  + SEQ " << sequence;
    controls.get<Control::presetButton>().setTooltip (tip + ". One undo step");
}

// A MIDI RANDOM always rolls, opening the dock first when needed. The roll carries the
// request's ticket, so a state restored meanwhile never gets a roll that was asked for before
// it; no lock is held while the dock works.
void Frame::takeMidiRandom()
{
    if (const auto ticket = sounds.takeRandomRequest())
        panels.rollFromMidi (*ticket);
}

// What the processor told the musician since the last tick.
void Frame::takeReports()
{
    for (const auto& text : midi.takeStatuses())
        showStatus (text);
}

// The MIDI key is lit while a learn waits.
bool Frame::showLearnWaiting()
{
    const bool learnPending = midi.midiLearnTarget() >= 0;
    controls.get<Control::midiKey>().setToggleState (learnPending, juce::dontSendNotification);
    return learnPending;
}

// Another road changed the engine (automation, a preset, undo, MIDI).
void Frame::followEngine()
{
    if ((int) views.rawValue (idx::engine) == controls.engineShown())
        return;
    controls.applyEngineHelp();
    if (auto* pad = panels.padPanel())
        pad->refresh(); // its targets' names follow the engine too
}

// Engine A's display block, copied under its lock. While it is older than the parameters, the
// lanes' shapes and names, their lengths and the scene's words follow the parameters.
void Frame::takeEngineDisplay()
{
    // The stamp before the values: a block that ends between the reads is seen at the next tick.
    const auto block = views.lastBlockStamp();
    std::array<float, kNumTableParams> values;
    for (int i = 0; i < kNumTableParams; ++i)
        values[(size_t) i] = views.rawValue (i);
    engineView = feed.engineDisplay();

    if (values != valuesSeen)
    {
        // With no block since the last tick there was none since the change; with one, it may
        // have come before the change, and the next tick tells.
        valuesSeen = values;
        displayBehind = block == blockSeen;
        blockAtChange = block;
        awaitingBlock = true;
    }
    else if (awaitingBlock)
    {
        displayBehind = block == blockAtChange;
        awaitingBlock = displayBehind;
    }
    blockSeen = block;

    if (displayBehind)
        WindowFeed::showValuesAtRest (engineView, values.data());
}

// VAIVEN PAD mode moved the VAIVEN controls.
void Frame::followVaivenMode()
{
    if ((views.rawValue (idx::vaivenPad) > 0.5f) == window.laidOutForPad())
        return;
    window.relayout();
    repaintSurface (zoneBounds (vaivenZone));
}

// The FRENO glow and the dimming title word.
void Frame::showFrenoHold (float frenoBefore)
{
    if (std::abs (engineView.frenoHold - frenoBefore) <= 0.001f)
        return;
    repaintSurface (titleGlowStrip());
    repaintSurface (controls.get<Control::frenoButton>().getBounds().expanded (6));
}

// The hint line: the first that holds.
void Frame::showHint()
{
    const auto hint = chooseHint();
    if (hint == hintText)
        return;
    hintText = hint;
    repaintSurface (hintStrip());
}

// A module switched on or off lights or dims its panel (and FRENO, the surface around it).
void Frame::lightModules()
{
    const int lit = litModules() | (views.rawValue (idx::freno) > 0.5f ? 1 << kNumModuleZones : 0);
    if (lit == litShown)
        return;
    litShown = lit;
    window.surface.repaint();
}

// A status stays at least five seconds, and while a learn waits.
void Frame::expireStatus (bool learnPending)
{
    if (status.isEmpty() || learnPending || juce::Time::getMillisecondCounter() - statusTime < kStatusLife)
        return;
    status.clear();
    repaintSurface (statusStrip());
}

juce::String Frame::chooseHint() const
{
    auto raw = [this] (int i) { return views.rawValue (i); };
    const bool frenoHolds = engineView.frenoHold > 0.5f;

    if (! feed.inputIsHeard())
    {
        // The standalone program has no track: its hint speaks of its own input, which JUCE's
        // feedback guard starts muted.
        if (! midi.runsStandalone())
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
            anyShore = anyShore || views.storedShores()[(size_t) k].has_value();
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

int Frame::litModules() const
{
    int mask = 0;
    for (int z = 0; z < kNumModuleZones; ++z)
    {
        const auto& zone = moduleZones()[(size_t) z];
        bool lit = zone.onParameters[0] < 0; // THE GLASS and THE MIXER are always lit
        for (int p : zone.onParameters)
            lit = lit || (p >= 0 && views.rawValue (p) > 0.5f);
        mask |= lit ? (1 << z) : 0;
    }
    return mask;
}

void Frame::showStatus (const juce::String& text)
{
    status = text;
    statusTime = juce::Time::getMillisecondCounter();
    repaintSurface (statusStrip());
}
} // namespace zelk::tornavel::editor
