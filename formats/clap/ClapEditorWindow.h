#pragma once

#include "formats/clap/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

namespace zelk::tornavel::clap
{
// The processor's editor embedded in the host's X11 window.
//
// Sizes cross the boundary in physical pixels, as the X11 window API asks. The host's scale
// replaces the one JUCE reads from the display, so the editor is never scaled twice: the editor
// gets the transform host scale / display scale and the window's peer adds the display's part.
// When the editor changes its own size (the user picks another one), the host is asked to
// resize its window; a host that says no keeps its size, and so do we: the editor then fills
// the host's window again. Message thread (the host's main thread) only.
class EditorWindow final : public juce::Component
{
public:
    // Asks the host for a window of this many physical pixels; false when it refuses.
    using ResizeRequest = std::function<bool (uint32_t width, uint32_t height)>;

    // Creates the processor's editor; check hasEditor() after construction.
    EditorWindow (juce::AudioProcessor& processor, ResizeRequest onEditorResized);
    ~EditorWindow() override;

    bool hasEditor() const noexcept { return editor != nullptr; }

    bool attachTo (clap_xwnd parent);
    void setHostScale (double scale);

    void getPhysicalSize (uint32_t& width, uint32_t& height) const;
    bool setPhysicalSize (uint32_t width, uint32_t height);
    bool adjustPhysicalSize (uint32_t& width, uint32_t& height) const;
    bool canResize() const;
    void fillResizeHints (clap_gui_resize_hints_t& hints) const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void childBoundsChanged (juce::Component*) override;

private:
    double displayScale() const;
    void applyEditorScale();
    void fitToEditor();

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    ResizeRequest onEditorResized;
    std::optional<double> hostScale;
    bool fitting = false;  // our own resize of the window or the editor is in progress
};
} // namespace zelk::tornavel::clap
