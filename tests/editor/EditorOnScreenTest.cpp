// The window on a real display (run under a virtual display by tests/editor/CMakeLists.txt;
// skipped elsewhere), held inside a component of its own as a host's wrapper or the standalone's
// frame holds it. Presses and keys enter through the window's peer with the modifiers, key codes
// and texts the X server gives them, and go JUCE's own way to the controls and the editor: the
// keys to the focused component or, with none, to the window's top level. The end-to-end run
// (tests/e2e) presses the same keys and buttons through the X server itself.
#include "EditorRig.h"
#include "processor/UndoNames.h"
#include "processor/ZelkTornavelProcessor.h"
#include "support/ViewHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
namespace idx = zelk::tornavel::idx;

struct EditorOnScreen : public zelk::test::EditorRig
{
    void SetUp() override
    {
        if (std::getenv ("ZELK_UNDER_XVFB") == nullptr)
            GTEST_SKIP() << "needs the virtual display of EditorOnScreen.UnderVirtualDisplay";
        zelk::test::ignoreXErrors();
        EditorRig::SetUp();
        if (HasFatalFailure())
            return;
        editor->keysAndGestures().setMidiMenuOpener ([this] (int target, juce::Component*) { midiMenus.push_back (target); });

        host.setOpaque (true);
        host.addAndMakeVisible (*editor);
        host.setBounds (40, 40, editor->getWidth(), editor->getHeight());
        host.addToDesktop (0);
        host.setVisible (true);
        ASSERT_NE (host.getPeer(), nullptr);
        juce::Component::unfocusAllComponents();
    }

    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        if (editor != nullptr)
            host.removeChildComponent (editor.get());
        EditorRig::TearDown();
        host.removeFromDesktop();
    }

    // The centre of a control, in the window's (the host component's) pixels.
    juce::Point<float> centreOf (juce::Component& c) const
    {
        return host.getLocalArea (&c, c.getLocalBounds()).getCentre().toFloat();
    }

    void mouseEvent (juce::Point<float> at, juce::ModifierKeys mods)
    {
        juce::ModifierKeys::currentModifiers = mods;
        host.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                          juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                          juce::Time::currentTimeMillis());
    }

    void click (juce::Point<float> at, int button)
    {
        mouseEvent (at, {});
        mouseEvent (at, juce::ModifierKeys (button));
        mouseEvent (at, {});
    }

    // A key as X hands it to the peer: the code, the text it looked up and the modifiers held.
    bool key (int keyCode, juce::juce_wchar text, int modifiers)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (modifiers);
        const bool used = host.getPeer()->handleKeyPress (keyCode, text);
        juce::ModifierKeys::currentModifiers = {};
        return used;
    }

    // Two named steps on SWING, 0.25 and then 0.5.
    void twoSwingSteps()
    {
        for (float value : { 0.25f, 0.5f })
            namedStep ("SWING", idx::swing, value);
    }

    juce::Component host; // the host's wrapper, the standalone's frame
    std::vector<int> midiMenus;
};

constexpr int ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier;
} // namespace

TEST_F (EditorOnScreen, UndoKeysReachTheEditorWithNothingFocused)
{
    // After a wheel turn nothing inside the window holds the keyboard focus: the keys reach the
    // window's top level, a host's component, and from there the editor.
    twoSwingSteps();
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);

    EXPECT_TRUE (key ('z', 0x1a, ctrl));
    EXPECT_NEAR (plain (idx::swing), 0.25f, 1e-6f);
    EXPECT_TRUE (key ('Z', 0x1a, ctrl | shift));
    EXPECT_NEAR (plain (idx::swing), 0.5f, 1e-6f);
    EXPECT_TRUE (key ('z', 0x1a, ctrl));
    EXPECT_TRUE (key ('y', 0x19, ctrl));
    EXPECT_NEAR (plain (idx::swing), 0.5f, 1e-6f);
    EXPECT_FALSE (key ('x', 0x18, ctrl)) << "the host keeps the keys the window does not use";
    EXPECT_FALSE (key (juce::KeyPress::escapeKey, 0x1b, 0));
}

TEST_F (EditorOnScreen, UndoKeysUndoOnceWithAControlFocused)
{
    // A key on its way up from a focused control passes the editor once, not again at the top.
    twoSwingSteps();
    editor->control<ZelkTornavelEditor::Control::rateBox>().grabKeyboardFocus();
    ASSERT_TRUE (editor->control<ZelkTornavelEditor::Control::rateBox>().hasKeyboardFocus (false));
    EXPECT_TRUE (key ('z', 0x1a, ctrl));
    EXPECT_NEAR (plain (idx::swing), 0.25f, 1e-6f);
    EXPECT_TRUE (key ('z', 0x1a, ctrl));
    EXPECT_NEAR (plain (idx::swing), 0.0f, 1e-6f);
}

TEST_F (EditorOnScreen, ARightClickOnTheEngineKeyNotPlayingOnlyOpensItsMidiMenu)
{
    ASSERT_LT (processor->rawValue (idx::engine), 0.5f) << "KNIFE plays";
    namedStep ("MARK", idx::swing, 0.3f);

    for (auto* key : { &editor->control<ZelkTornavelEditor::Control::glassButton>(), &editor->control<ZelkTornavelEditor::Control::knifeButton>() })
    {
        SCOPED_TRACE (key->getButtonText());
        midiMenus.clear();
        click (centreOf (*key), juce::ModifierKeys::rightButtonModifier);
        EXPECT_EQ (midiMenus, std::vector<int> { idx::engine });
        EXPECT_LT (processor->rawValue (idx::engine), 0.5f);
        EXPECT_EQ (stepLabel(), "MARK") << "no ENGINE step";
        EXPECT_TRUE (editor->control<ZelkTornavelEditor::Control::knifeButton>().getToggleState());
        EXPECT_FALSE (editor->control<ZelkTornavelEditor::Control::glassButton>().getToggleState());
    }

    // The same road with the left button does switch: the press above really reached the key.
    click (centreOf (editor->control<ZelkTornavelEditor::Control::glassButton>()), juce::ModifierKeys::leftButtonModifier);
    EXPECT_GE (processor->rawValue (idx::engine), 0.5f);
    EXPECT_EQ (stepLabel(), "ENGINE  GLASS");
}

TEST_F (EditorOnScreen, TheValuePopupIsDrawnOnTheSurface)
{
    // A window of its own would be a translucent desktop window: a black square on a display
    // without a compositor. It lies on the design surface, drawn over the controls. Both skins
    // are written to build/snapshots/ to be looked at.
    zelk::test::SkinScope keepSkin (zelk::tornavel::currentSkin);
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
    for (int skin : { 0, 1 })
    {
        SCOPED_TRACE (skin);
        editor->applySkin (skin);
        const auto at = centreOf (editor->control<ZelkTornavelEditor::Control::biteKnob>());
        mouseEvent (at, {});
        mouseEvent (at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        mouseEvent (at.translated (0.0f, -12.0f), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));

        juce::BubbleComponent* popup = nullptr;
        for (auto* child : editor->surface().getChildren())
            if (auto* bubble = dynamic_cast<juce::BubbleComponent*> (child))
                popup = bubble;
        ASSERT_NE (popup, nullptr);
        EXPECT_TRUE (popup->isVisible());
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore) << "no window of its own";
        EXPECT_FALSE (editor->control<ZelkTornavelEditor::Control::biteKnob>().getBounds().contains (popup->getBounds().getCentre())) << "beside the knob, not over it";

        // Drawn in the window: the popup's text on its tooltip fill, its corners the surface's.
        const auto image = zelk::test::render (*editor);
        const auto area = popup->getBounds();
        zelk::test::writeSnapshot (image.getClippedImage (area.expanded (40)), juce::String ("value-popup-") + (skin == 0 ? "zelk" : "noche"));
        int black = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                black += image.getPixelAt (x, y) == juce::Colour (0xff000000) ? 1 : 0;
        EXPECT_EQ (black, 0);
        EXPECT_TRUE (zelk::test::hasInk (image, area.reduced (6)));

        mouseEvent (at.translated (0.0f, -12.0f), {});
        mouseEvent (at.translated (200.0f, 200.0f), {});
    }
}

TEST_F (EditorOnScreen, InGlassTheResKnobsValuePopupReadsAsTheReadout)
{
    // The popup the drag shows carries the knob's text: RES in percent while the GLASS plays.
    // Both skins are written to build/snapshots/ to be looked at.
    zelk::test::SkinScope keepSkin (zelk::tornavel::currentSkin);
    setPlain (idx::engine, 1.0f);
    editor->timerCallback();
    auto& knob = editor->control<ZelkTornavelEditor::Control::biteKnob>();
    for (int skin : { 0, 1 })
    {
        SCOPED_TRACE (skin);
        editor->applySkin (skin);
        const auto at = centreOf (knob);
        mouseEvent (at, {});
        mouseEvent (at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        mouseEvent (at.translated (0.0f, -12.0f), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));

        juce::BubbleComponent* popup = nullptr;
        for (auto* child : editor->surface().getChildren())
            if (auto* bubble = dynamic_cast<juce::BubbleComponent*> (child))
                popup = bubble;
        ASSERT_NE (popup, nullptr);
        const auto shown = knob.getTextFromValue (knob.getValue());
        EXPECT_TRUE (shown.endsWith ("%") && ! shown.contains ("dB")) << shown;
        EXPECT_TRUE (editor->controls().wheelReadout().contains ("RES " + shown)) << editor->controls().wheelReadout();

        const auto image = zelk::test::render (*editor);
        zelk::test::writeSnapshot (image.getClippedImage (popup->getBounds().getUnion (knob.getBounds()).expanded (40)),
                                   juce::String ("value-popup-glass-res-") + (skin == 0 ? "zelk" : "noche"));
        EXPECT_TRUE (zelk::test::hasInk (image, popup->getBounds().reduced (6)));

        mouseEvent (at.translated (0.0f, -12.0f), {});
        mouseEvent (at.translated (200.0f, 200.0f), {});
    }
}
