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

constexpr double kSliderMarkMoves = 0.0015;  // normalised: a steady heard value does not repaint
constexpr juce::uint32 kStatusLife = 5001;   // ms
constexpr double kPresetNameLandsMs = 320.0;
} // namespace

void ZelkTornavelEditor::timerCallback()
{
    const double nowHiRes = juce::Time::getMillisecondCounterHiRes();
    auto raw = [this] (int i) { return processor.rawValues[i]->load(); };
    auto clippedRepaint = [this] (juce::Rectangle<int> r) { content.repaint (r.getIntersection (content.getLocalBounds())); };

    // 1. Preset name, with its reveal.
    if (processor.presetName != shownPresetName)
    {
        shownPresetName = processor.presetName;
        // A preset name stands whole well within 400 ms of stepping to it, however fast the
        // steps come, so it can always be read (frames tick every 33 ms on either side).
        presetReveal.start (shownPresetName, nowHiRes, kPresetNameLandsMs);
    }
    const auto presetText = presetReveal.textAt (nowHiRes);
    if (presetText != presetButton.getButtonText())
        presetButton.setButtonText (presetText);

    // 2. The title while it deciphers, and once more when it has landed: the paint asked for
    // by the last tick before the end runs before the end, and would leave the word half
    // deciphered for good. The landed reveal lets go of its slots, so it is painted whole.
    if (! titleReveal.slots.empty())
    {
        if (nowHiRes >= titleReveal.endTime)
            titleReveal.slots.clear();
        clippedRepaint (titleRevealStrip());
    }

    // 3. SOUND and SEQ keys, and the preset key's tooltip.
    {
        const auto& sound = processor.soundName;
        const auto& sequence = processor.sequenceName;
        const bool due = soundButton.getToggleState() != sound.isNotEmpty()
                         || sequenceButton.getToggleState() != sequence.isNotEmpty()
                         || shownSoundName != sound || shownSequenceName != sequence;
        if (due)
        {
            soundButton.setToggleState (sound.isNotEmpty(), juce::dontSendNotification);
            sequenceButton.setToggleState (sequence.isNotEmpty(), juce::dontSendNotification);
            shownSoundName = sound;
            shownSequenceName = sequence;
            juce::String tip = "PRESET  " + processor.presetName;
            if (sound.isNotEmpty())
                tip << "  + SOUND " << sound;
            if (sequence.isNotEmpty())
                tip << "  + SEQ " << sequence;
            presetButton.setTooltip (tip + ". One undo step");
        }
    }

    // 4. Loads and undos made elsewhere show on the dock.
    panelSet.followRollSnapshot();

    // 5. A MIDI RANDOM always rolls, opening the dock first when needed. The roll carries the
    // request's ticket, so a state restored meanwhile never gets a roll that was asked for
    // before it; no lock is held while the dock works.
    if (const auto ticket = processor.takeRandomRequest())
        panelSet.rollFromMidi (*ticket);

    // What the processor told the musician since the last tick.
    for (const auto& text : processor.takeStatuses())
        showStatus (text);

    // What the processor told the musician since the last tick.
    for (const auto& text : processor.takeStatuses())
        showStatus (text);

    // 6. The MIDI key is lit while a learn waits.
    const bool learnPending = processor.midiLearnTarget() >= 0;
    midiKey.setToggleState (learnPending, juce::dontSendNotification);

    // 7. Another road changed the engine (automation, a preset, undo, MIDI).
    if ((int) raw (idx::engine) != engineShown)
        applyEngineHelp();

    // 8. Engine A's display block, copied under its lock.
    const float frenoBefore = engineView.frenoHold;
    engineView = processor.engineA.copyDisplay();

    // 9. The step lanes and their scene; the strip follows the ferry, repainting when it moved.
    tickWheel();
    vaivenStrip.tick();

    // 10. VAIVEN PAD mode moved the VAIVEN controls.
    if ((raw (idx::vaivenPad) > 0.5f) != layoutPadMode)
    {
        layoutEditor();
        clippedRepaint (zoneBounds (vaivenZone));
    }

    // 11. FRENO glow and the dimming title word.
    if (std::abs (engineView.frenoHold - frenoBefore) > 0.001f)
    {
        clippedRepaint (titleGlowStrip());
        clippedRepaint (frenoButton.getBounds().expanded (6));
    }

    // 12. The hint line: the first that holds.
    {
        const auto hint = chooseHint();
        if (hint != hintText)
        {
            hintText = hint;
            clippedRepaint (hintStrip());
        }
    }

    // 13. Heard marks: what the audio thread really used, while it runs.
    {
        // The stamp first, so a block landing between the reads cannot make the age wrap.
        const auto stamp = processor.heardStamp.load (std::memory_order_relaxed);
        const auto now = juce::Time::getMillisecondCounter();
        const bool running = heardIsFresh (stamp, now);
        auto heard = [this] (int i) { return processor.heardValues[i].load (std::memory_order_relaxed); };

        for (auto [slider, i] : boundSliders)
        {
            auto* param = processor.params[i];
            std::optional<double> mark;
            if (running)
            {
                const double v = param->convertTo0to1 (heard (i));
                if (std::abs (v - (double) param->getValue()) > 0.004)
                    mark = v;
            }
            auto& old = slider->look.heardPosition;
            const bool changed = old.has_value() != mark.has_value()
                                 || (mark.has_value() && std::abs (*old - *mark) > kSliderMarkMoves);
            if (changed)
            {
                old = mark;
                slider->repaint();
            }
        }

        for (auto [button, i] : boundButtons)
        {
            const bool heardOn = heard (i) >= 0.5f;
            const bool present = running && heardOn != (raw (i) >= 0.5f);
            auto& mark = button->look.heardOn;
            if (present != mark.has_value())
            {
                mark = present ? std::optional<bool> (heardOn) : std::nullopt;
                button->repaint();
            }
        }

        const bool glass = raw (idx::engine) >= 0.5f;
        static const juce::String noChoice;
        for (auto [box, i] : boundBoxes)
        {
            const int h = juce::roundToInt (heard (i)), r = juce::roundToInt (raw (i));
            const bool differs = running && h != r;
            const auto& spec = zelk::tornavel::paramSpecs()[(size_t) juce::jlimit (0, zelk::tornavel::kNumTableParams - 1, i)];
            const auto& choices = i == idx::stone ? engineTexts (glass ? 1 : 0).stoneItems : spec.choices;
            const int k = running ? h : r;
            const auto& text = k >= 0 && k < choices.size() ? choices.getReference (k) : noChoice;
            // The heard choice is shown without selecting it, so the user can still pick it.
            if (box->look.heardChoiceDiffers != differs || box->getText() != text)
            {
                box->look.heardChoiceDiffers = differs;
                showComboText (*box, text);
                box->repaint();
            }
        }
    }

    // 14. The LFO scopes.
    for (int k = 0; k < 3; ++k)
        lfoScope (k).push (processor.lfoOutputs[k].load (std::memory_order_relaxed));

    // 15. A module switched on or off lights or dims its panel (and FRENO, the surface around it).
    {
        const int lit = currentLitMask() | (raw (idx::freno) > 0.5f ? 1 << kNumModuleZones : 0);
        if (lit != litShown)
        {
            litShown = lit;
            content.repaint();
        }
    }

    // 16. A status stays at least five seconds, and while a learn waits.
    if (statusText.isNotEmpty() && ! learnPending && juce::Time::getMillisecondCounter() - statusTime >= kStatusLife)
    {
        statusText.clear();
        clippedRepaint (statusStrip());
    }
}

void ZelkTornavelEditor::showComboText (juce::ComboBox& box, const juce::String& text)
{
    // ComboBox::setText would select the item with that text; the label is written directly.
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setText (text, juce::dontSendNotification);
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
