// The pad panel as a user sees it, in both skins: AXES, CORNERS, HOLD, DRIVE and PAD OFF, and
// the dot at the pad's edges in AXES and CORNERS.
// The PNGs land in <build>/snapshots/ for a person to look at.
#include "PadPanelRig.h"

using namespace zelk::test;

namespace
{
struct Scene
{
    const char* name;
    void (*setUp) (PanelRig&);
};

// A dot that has travelled a little, so the trail shows.
void walkTheDot (PanelRig& rig, float toX, float toY)
{
    for (int i = 0; i <= 12; ++i)
    {
        const float t = (float) i / 12.0f;
        rig.set ("padX", 0.5f + (toX - 0.5f) * t);
        rig.set ("padY", 0.5f + (toY - 0.5f) * t * t);
        rig.panel->timerCallback();
    }
}

// AXES with the dials at Z and W, the dot walked to (x, y).
void axesAt (PanelRig& rig, float z, float w, float x, float y)
{
    rig.set ("padZ", z);
    rig.set ("padW", w);
    walkTheDot (rig, x, y);
}

const Scene scenes[] = {
    { "axes", [] (PanelRig& rig) { axesAt (rig, 0.45f, 0.8f, 0.3f, 0.65f); } },
    { "corners", [] (PanelRig& rig) {
         rig.applyNamed ("INTO THE DARK");
         walkTheDot (rig, 0.72f, 0.3f);
     } },
    { "hold", [] (PanelRig& rig) {
         rig.applyNamed ("SPIN AND SPARKS");
         rig.engine.setPadProperty ("hold", true);
         walkTheDot (rig, 0.85f, 0.2f);
     } },
    { "drive", [] (PanelRig& rig) {
         rig.engine.setPadProperty ("shape", 1);
         rig.engine.setPadProperty ("size", 0.8);
         rig.engine.setDrive (true);
         rig.setTempo (120.0);
         for (int i = 0; i < 24; ++i)
         {
             rig.tick (40.0);
             rig.panel->timerCallback();
         }
     } },
    // The dot at the pad's edges: it and its dials stay inside, clear of the corner names.
    { "axes-top-left", [] (PanelRig& rig) { axesAt (rig, 0.7f, 0.3f, 0.0f, 1.0f); } },
    { "corners-bottom-right", [] (PanelRig& rig) {
         rig.applyNamed ("INTO THE DARK");
         walkTheDot (rig, 1.0f, 0.0f);
     } },
    { "off", [] (PanelRig& rig) {
         rig.engine.setPadProperty ("on", false);
         rig.panel->timerCallback();
     } },
};

TEST (PadPanelSnapshots, EveryModeInBothSkins)
{
    for (int skin : { zelk::tornavel::Skin::zelk, zelk::tornavel::Skin::noche })
    {
        for (const auto& scene : scenes)
        {
            const juce::String name = juce::String ("pad-panel-") + scene.name + (skin == zelk::tornavel::Skin::zelk ? "-zelk" : "-noche");
            SCOPED_TRACE (name);
            PanelRig rig (skin);
            scene.setUp (rig);
            rig.panel->timerCallback();

            const auto image = render (*rig.panel);
            writeSnapshot (image, name);
            EXPECT_EQ (image.getWidth(), 700);
            EXPECT_TRUE (hasInk (image, rig.panel->padBounds.reduced (10)));
        }
    }
}
} // namespace
