#pragma once

#include "ui/raster/DeviceBlit.h"

#include <juce_graphics/juce_graphics.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

// Images of the controls' still looks, kept in device pixels. A knob's face, a key's pill, a
// box's well are the same pixels every time they are painted in the same state and place;
// drawing their paths again costs far more than blending the kept pixels. Each image is drawn
// with the very transform the control is painted with, into pixels that stand where the
// control's device pixels stand, so the renderer makes the same coverage it would make on the
// device (JUCE's paths flatten a little differently a few pixels away, up to ten levels at a
// small ellipse's edge); then it is blended onto whole device pixels (ui/raster/DeviceBlit). A state is
// told apart by a key of everything its look depends on; the least recently used images go once
// they take more than a few megabytes. Message thread only.
namespace zelk::tornavel::ui
{
// The bytes of everything a look depends on.
class SpriteKey
{
public:
    template <typename T>
    SpriteKey& operator<< (const T& value)
    {
        static_assert (std::is_trivially_copyable_v<T>);
        bytes.append (reinterpret_cast<const char*> (&value), sizeof (T));
        return *this;
    }

    SpriteKey& operator<< (const juce::String& text);
    SpriteKey& operator<< (const juce::Font& font);

    std::string bytes;
};

class ControlSprites
{
public:
    // Keeps up to byteLimitAt175 bytes of images up to 175 % (see byteLimit).
    explicit ControlSprites (size_t byteLimitAt175 = kByteLimit) noexcept : limitAt175 (byteLimitAt175) {}

    struct Sprite
    {
        juce::Image image; // premultiplied ARGB, device pixels
        HeldRuns held;
    };

    // Where an area of a graphics context's user space lies on its device pixels: the whole
    // device pixels that cover it and the transform from user space onto the device.
    struct Placement
    {
        juce::Rectangle<int> device;
        juce::AffineTransform toDevice;
    };

    // Nothing when the context is not the software renderer, its transform rotates, skews,
    // mirrors or scales beyond reason, or the area reaches above or left of the device's first
    // pixel: the caller then draws the ordinary way.
    static std::optional<Placement> placementOf (juce::Graphics& g, juce::Rectangle<int> area);
    // The same for a context whose device transform is known (deviceTransformOf).
    static std::optional<Placement> placementOf (const juce::AffineTransform& toDevice, juce::Rectangle<int> area);

    // The image kept for the key at this placement, drawn by paint (in the user space of the
    // context the placement came from) when there is none. `under` (a sprite of the same
    // placement) is copied in first when given.
    template <typename Paint>
    std::shared_ptr<const Sprite> get (const Placement& placement, const SpriteKey& key, Paint&& paint,
                                       const Sprite* under = nullptr)
    {
        auto fullKey = keyAt (placement, key);
        if (auto found = find (fullKey))
            return found;
        auto image = under != nullptr ? under->image.createCopy()
                                      : juce::Image (juce::Image::ARGB, placement.device.getWidth(),
                                                     placement.device.getHeight(), true, juce::SoftwareImageType());
        paintPlaced (image, placement, paint);
        pixelArea = placement.toDevice.mat00 * placement.toDevice.mat11;
        return store (std::move (fullKey), std::move (image));
    }

    // Blends a sprite of this placement onto the context; false when it cannot (then nothing is
    // drawn).
    static bool blend (juce::Graphics& g, const Placement& placement, const Sprite& sprite);

    // Draws what paint draws through the image kept for the key: made once, blended after.
    // Draws straight onto the context when no image can be kept for it.
    template <typename Paint>
    void draw (juce::Graphics& g, juce::Rectangle<int> area, const SpriteKey& key, Paint&& paint)
    {
        if (keeping)
            if (const auto placement = placementOf (g, area))
                if (blend (g, *placement, *get (*placement, key, paint)))
                    return;
        paint (g);
    }

    // The glyph images of a line of text as drawKeptText lays them out, kept by everything the
    // layout depends on (text, font, colour, area, justification, transform onto the device): a
    // line painted again where it stood blends the same images in the same order without being
    // laid out and looked up glyph by glyph again. The least recently used of kLinesKept lines
    // gives way.
    //
    // What a line's pixels depend on besides its text, compared field by field (numbers bit for
    // bit) rather than written out and hashed every paint.
    struct LineLook
    {
        juce::Typeface::Ptr face;
        juce::String faceName, faceStyle;
        float height = 0.0f, horizontalScale = 1.0f, kerning = 0.0f;
        bool underlined = false;
        juce::uint32 colour = 0;
        juce::Rectangle<float> area;
        int justification = 0;
        juce::AffineTransform toDevice;
        size_t hash = 0; // of the numbers and the face, told apart first

        static LineLook of (const juce::Font& font, juce::Colour colour, juce::Rectangle<float> area,
                            juce::Justification justification, const juce::AffineTransform& toDevice);
        bool operator== (const LineLook& other) const noexcept;
    };
    struct Line
    {
        // A glyph that has an image, as it was laid out: with the same look, the same character
        // standing on the same device pixels with the same left edge and baseline has the same
        // image.
        struct Glyph
        {
            juce::juce_wchar character = 0;
            float left = 0.0f, baseline = 0.0f;
            juce::Rectangle<int> device;

            bool operator== (const Glyph& other) const noexcept; // numbers bit for bit
        };
        std::vector<std::shared_ptr<const Sprite>> images;
        std::vector<HeldLayer> layers; // into images, in the order they are blended
        std::vector<Glyph> glyphs;     // one an image, in the same order
        juce::Rectangle<int> reach;    // the device pixels they cover
        std::vector<juce::juce_wchar> characters; // of every glyph laid out, whitespace too
        std::vector<float> offsets;    // the font's advances for the whole text (Font::getGlyphPositions)

        void clear() noexcept;
    };
    static constexpr size_t kLinesKept = 32;
    // The line kept for the text in the look, touched as used; nothing when there is none, and
    // then `previous` (when given) is the latest line kept in the same look with another text.
    const Line* findLine (const LineLook& look, const juce::String& text, const Line** previous = nullptr);
    // Keeps `line` for the text in the look, in the place of the least recently used line when
    // kLinesKept are kept; `line` is left empty (holding the storage of the line that gave way).
    const Line& keepLine (const LineLook& look, const juce::String& text, Line& line);
    // An empty line to lay a new one out in, reusing the storage of lines that gave way.
    Line& lineToFill() noexcept
    {
        spareLine.clear();
        return spareLine;
    }
    size_t linesKept() const noexcept { return lines.size(); }

    // Whether images are kept at all (off, everything is drawn anew); turning it off lets go of
    // every image.
    void keep (bool shouldKeep);
    bool keeps() const noexcept { return keeping; }

    // How many images and bytes are kept.
    size_t size() const noexcept { return sprites.size(); }
    size_t bytesKept() const noexcept { return totalBytes; }
    void clear();

    // What is kept at most: 16 MB (or the limit given) up to 175 %, growing with the pixels a
    // device pixel scale beyond it gives a control (a window at 175 % on a screen at 200 % keeps
    // four times as much), so that the looks of a whole window fit at any scale.
    static constexpr size_t kByteLimit = 16u << 20;
    size_t byteLimit() const noexcept;

private:
    struct Entry
    {
        std::shared_ptr<const Sprite> sprite;
        size_t bytes = 0;
        juce::uint64 lastUse = 0;
    };

    static std::string keyAt (const Placement& placement, const SpriteKey& key);
    static void paintPlaced (juce::Image& image, const Placement& placement, const std::function<void (juce::Graphics&)>& paint);
    std::shared_ptr<const Sprite> find (const std::string& key);
    std::shared_ptr<const Sprite> store (std::string key, juce::Image image);
    void trim();

    struct KeptLine
    {
        LineLook look;
        juce::String text;
        size_t textHash = 0;
        Line line;
        juce::uint64 lastUse = 0;
    };

    std::unordered_map<std::string, Entry> sprites;
    std::vector<KeptLine> lines;
    Line spareLine;
    size_t limitAt175 = kByteLimit;
    size_t totalBytes = 0;
    float pixelArea = 1.0f; // device pixels per user pixel, of the latest image
    juce::uint64 useCount = 0;
    bool keeping = true;
};
} // namespace zelk::tornavel::ui
