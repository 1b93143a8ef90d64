// The window's frame: one tick every 33 ms mirrors what the processor publishes into the window
// and repaints only what changed. Owns what the window last showed of it: the preset name and its
// reveal, the title's reveal, the SOUND and SEQ keys' names, engine A's display block, the status
// and hint lines, the lit module panels. It reads what the processor publishes through the
// interfaces its Sources name, steps the controls (views, heard marks, LFO scopes) and the panels
// through their functions, and asks the window for a new layout when the VAIVEN mode moved.
// Message thread only.
#pragma once

#include "engine/EngineDisplay.h"
#include "model/ParamTable.h"
#include "processor/MidiSetup.h"
#include "processor/PresetActions.h"
#include "processor/SoundActions.h"
#include "processor/ViewServices.h"
#include "processor/WindowFeed.h"
#include "ui/widgets/TextReveal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace zelk::tornavel::editor
{
class Controls;
class Panels;

class Frame
{
public:
    // What the frame asks of the window around it.
    struct Window
    {
        juce::Component& surface;           // repainted where something changed
        std::function<void()> relayout;     // places every child for the current VAIVEN mode
        std::function<bool()> laidOutForPad; // the VAIVEN mode the layout was made for
    };

    // What the frame reads of the processor, one interface a role.
    struct Sources
    {
        ViewServices& views;          // the parameters, the last block's stamp, the preset name, the shores
        WindowFeed& feed;             // engine A's display block, whether sound comes in
        const PresetActions& presets; // the halves' names
        SoundActions& sounds;         // the MIDI RANDOM that waits
        MidiSetup& midi;              // the reports, the learn that waits, the standalone program
    };

    Frame (Sources, Controls&, Panels&, Window);

    // Starts the title's reveal and shows the preset name whole, as the window opens.
    void open();
    // One frame.
    void tick();

    // The status line: a text stays at least five seconds, and while a MIDI learn waits.
    void showStatus (const juce::String& text);
    const juce::String& statusText() const { return status; }
    // The hint line: the first hint that holds.
    const juce::String& hint() const { return hintText; }
    // The title word's reveal, and the preset name's.
    ui::TextReveal& titleReveal() { return title; }
    const ui::TextReveal& presetNameReveal() const { return presetReveal; }
    // Engine A's display block as the last tick copied it; while no audio block has run since
    // the parameters last moved, with the character and the lane lengths the parameters give.
    const EngineDisplay& engineDisplay() const { return engineView; }
    // The module panels lit now (one bit each), by their switches.
    int litModules() const;

private:
    void showPresetName (double now);
    void revealTitle (double now);
    void showHalves();
    void takeMidiRandom();
    void takeReports();
    bool showLearnWaiting();
    void followEngine();
    void takeEngineDisplay();
    void followVaivenMode();
    void showFrenoHold (float frenoBefore);
    void showHint();
    void lightModules();
    void expireStatus (bool learnPending);
    void repaintSurface (juce::Rectangle<int> area);
    juce::String chooseHint() const;

    ViewServices& views;
    WindowFeed& feed;
    const PresetActions& presets;
    SoundActions& sounds;
    MidiSetup& midi;
    Controls& controls;
    Panels& panels;
    Window window;

    ui::TextReveal title, presetReveal;
    juce::String shownPresetName;
    juce::String shownSoundName, shownSequenceName; // what the SOUND and SEQ keys last showed
    juce::String status;
    juce::uint32 statusTime = 0;
    EngineDisplay engineView {};
    // Only the audio thread writes the display block. It lags the parameters from their change
    // until the next block ends, which may never come (no audio device, a host that stopped
    // processing): the tick tells that from the last block's stamp.
    std::array<float, kNumTableParams> valuesSeen {}; // the raw values at the last tick
    juce::uint32 blockSeen = 0;                        // the last block's stamp at the last tick
    juce::uint32 blockAtChange = 0;                    // ... at the tick that saw them move
    bool awaitingBlock = true;                         // no block seen since then yet
    bool displayBehind = false;                        // the display is older than the values
    juce::String hintText;
    int litShown = 0; // the lit panels last repainted, and FRENO in the bit above the zones
};
} // namespace zelk::tornavel::editor
