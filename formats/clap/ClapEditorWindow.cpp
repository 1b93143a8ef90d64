/*
 * Embeds the processor's JUCE editor in a host's native window and converts between physical
 * pixels and JUCE's logical units. A resize by the host reaches the editor through resized(); one
 * by the editor arrives in childBoundsChanged(), which asks the host and rolls back on refusal.
 * The shared fitting flag marks changes made here, so neither callback answers them.
 */
#include "formats/clap/ClapEditorWindow.h"

#include <cmath>

namespace zelk::tornavel::clap
{
namespace
{
uint32_t toPhysical (int logical, double scale)
{
    return (uint32_t) juce::jmax (1, juce::roundToInt (logical * scale));
}

// Rounding makes some sizes unreachable: at scale 1.5, 499 pixels become 333 units, which convert
// back to 500.
int toLogical (uint32_t physical, double scale)
{
    return juce::jmax (1, juce::roundToInt ((double) physical / scale));
}
} // namespace

EditorWindow::EditorWindow (juce::AudioProcessor& processor, ResizeRequest onResized)
    : onEditorResized (std::move (onResized))
{
    setOpaque (true);
    editor.reset (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return;

    addAndMakeVisible (*editor);
    editor->setTopLeftPosition (0, 0);
    fitToEditor();
}

EditorWindow::~EditorWindow()
{
    if (editor != nullptr)
    {
        removeChildComponent (editor.get());
        editor.reset(); // tells the processor its editor is gone
    }
}

double EditorWindow::displayScale() const
{
    if (auto* peer = getPeer())
        return peer->getPlatformScaleFactor();
    // Without a peer this is an estimate. JUCE's display scale contains the global factor, so that
    // is divided out: 3.0 / 1.5 = 2.0.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->scale / (double) juce::Desktop::getInstance().getGlobalScaleFactor();
    return 1.0;
}

bool EditorWindow::attachTo (clap_xwnd parent)
{
    if (editor == nullptr || parent == 0)
        return false;

    // The handle is an integer, so it is widened to pointer size before it becomes a void*.
    addToDesktop (0, reinterpret_cast<void*> (static_cast<juce::pointer_sized_uint> (parent)));
    applyEditorScale(); // the peer now knows the display's scale
    return getPeer() != nullptr;
}

void EditorWindow::setHostScale (double scale)
{
    // Rejects NaN, infinity, zero and negatives, keeping the previous scale.
    if (! std::isfinite (scale) || scale <= 0.0)
        return;

    hostScale = scale;
    applyEditorScale();
}

void EditorWindow::applyEditorScale()
{
    if (editor == nullptr)
        return;

    // Window units already include the display's scale, so only the remainder goes to the editor:
    // host 2.0 on display 1.0 gives 2.0, on display 2.0 gives 1.0.
    const double editorScale = hostScale.has_value() ? *hostScale / displayScale() : 1.0;
    {
        const juce::ScopedValueSetter<bool> ours (fitting, true);
        editor->setScaleFactor ((float) editorScale);
    }
    fitToEditor();
}

void EditorWindow::fitToEditor()
{
    if (editor == nullptr)
        return;

    // Maps through the editor's transform: 400 x 300 at a scale of 1.5 needs a window of 600 x
    // 450.
    const auto area = getLocalArea (editor.get(), editor->getLocalBounds());
    const juce::ScopedValueSetter<bool> ours (fitting, true);
    setSize (area.getWidth(), area.getHeight());
}

void EditorWindow::getPhysicalSize (uint32_t& width, uint32_t& height) const
{
    const double scale = displayScale();
    width = toPhysical (getWidth(), scale);
    height = toPhysical (getHeight(), scale);
}

bool EditorWindow::setPhysicalSize (uint32_t width, uint32_t height)
{
    if (editor == nullptr)
        return false;

    uint32_t currentWidth = 0, currentHeight = 0;
    getPhysicalSize (currentWidth, currentHeight);
    // Tested before canResize(), so a fixed-size editor still accepts its current size.
    if (width == currentWidth && height == currentHeight)
        return true;
    if (! canResize())
        return false;

    const double scale = displayScale();
    setSize (toLogical (width, scale), toLogical (height, scale)); // resized() moves the editor
    return true;
}

bool EditorWindow::adjustPhysicalSize (uint32_t& width, uint32_t& height) const
{
    if (! canResize())
        return false;

    // Physical pixels per editor unit: the host's scale when it gave one, else the display's.
    const double scale = hostScale.value_or (displayScale());
    juce::Rectangle<int> wanted (toLogical (width, scale), toLogical (height, scale));

    // Marks bottom and right as the moving edges, so the constrainer keeps the top-left corner in
    // place.
    if (auto* constrainer = editor->getConstrainer())
        constrainer->checkBounds (wanted, editor->getBounds(), {}, false, false, true, true);

    width = toPhysical (wanted.getWidth(), scale);
    height = toPhysical (wanted.getHeight(), scale);
    return true;
}

bool EditorWindow::canResize() const
{
    return editor != nullptr && editor->isResizable();
}

void EditorWindow::fillResizeHints (clap_gui_resize_hints_t& hints) const
{
    hints = {};
    hints.can_resize_horizontally = hints.can_resize_vertically = canResize();

    if (! canResize())
        return;

    if (auto* constrainer = editor->getConstrainer(); constrainer != nullptr && constrainer->getFixedAspectRatio() > 0.0)
    {
        hints.preserve_aspect_ratio = true;
        // The current size serves as the ratio: 800 x 500 stands for 8:5.
        hints.aspect_ratio_width = (uint32_t) juce::jmax (1, editor->getWidth());
        hints.aspect_ratio_height = (uint32_t) juce::jmax (1, editor->getHeight());
    }
}

void EditorWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void EditorWindow::resized()
{
    if (fitting || editor == nullptr)
        return;

    // The host resized its window: the editor follows in its own units.
    const juce::ScopedValueSetter<bool> ours (fitting, true);
    editor->setBounds (editor->getLocalArea (this, getLocalBounds()).withPosition (0, 0));
}

void EditorWindow::childBoundsChanged (juce::Component* child)
{
    if (fitting || child != editor.get())
        return;

    // Kept for the rollback, as fitToEditor() overwrites the window's bounds.
    const auto before = getBounds();
    fitToEditor();
    if (getBounds() == before)
        return;

    uint32_t width = 0, height = 0;
    getPhysicalSize (width, height);
    if (onEditorResized != nullptr && onEditorResized (width, height))
        return;

    // The host keeps its window as it was: the editor goes back to filling it.
    const juce::ScopedValueSetter<bool> ours (fitting, true);
    // The window goes first, because the editor's bounds are computed from it.
    setBounds (before);
    editor->setBounds (editor->getLocalArea (this, getLocalBounds()).withPosition (0, 0));
}
} // namespace zelk::tornavel::clap
