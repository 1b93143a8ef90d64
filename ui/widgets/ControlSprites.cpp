/*
 * Keeps drawn images and laid-out text lines so that a repeated paint becomes a lookup and a
 * blend. For an image, placementOf finds the device pixels, keyAt joins them to the caller's key
 * and find looks the result up; on a miss paintPlaced draws through PlacedPixels, and store counts
 * the bytes and trims by age. Text goes another way: LineLook::of gathers and hashes what the
 * layout depends on, findLine seeks a match, and keepLine files a newly filled line in a bounded
 * list. Both stores take their ages from one use counter.
 */
#include "ui/widgets/ControlSprites.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zelk::tornavel::ui
{
SpriteKey& SpriteKey::operator<< (const juce::String& text)
{
    // The length goes in ahead of the text so that neighbouring strings cannot run together: "ab"
    // then "c" and "a" then "bc" would otherwise append the same bytes.
    const auto length = text.getNumBytesAsUTF8();
    *this << length;
    bytes.append (text.toRawUTF8(), length);
    return *this;
}

SpriteKey& SpriteKey::operator<< (const juce::Font& font)
{
    // The face itself (embedded faces share a name with none), its size and how it is set.
    const auto* face = font.getTypefacePtr().get();
    *this << face << font.getHeight() << font.getHorizontalScale() << font.getExtraKerningFactor()
          << font.getStyleFlags();
    return *this << font.getTypefaceName() << font.getTypefaceStyle();
}

namespace
{
// The pixels of a sprite standing where its device pixels stand: an image as wide and tall as
// the device up to the sprite's far corner, whose rows and columns before the sprite's are never
// touched (the renderer drawing into it is clipped to the sprite's own pixels).
class PlacedPixels : public juce::ImagePixelData
{
public:
    // A 40 by 20 sprite at (100, 50) reports itself as 140 by 70, though only its own 40 by 20
    // pixels are held. The base is initialised first and so reads pixelsToUse before it is moved
    // from; data must stay declared after pixels, because it maps them.
    PlacedPixels (juce::Image pixelsToUse, juce::Point<int> originToUse)
        : juce::ImagePixelData (juce::Image::ARGB, originToUse.x + pixelsToUse.getWidth(), originToUse.y + pixelsToUse.getHeight()),
          pixels (std::move (pixelsToUse)),
          origin (originToUse),
          data (pixels, juce::Image::BitmapData::readWrite)
    {
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (
            juce::Image (*this), juce::Point<int>(), juce::RectangleList<int> ({ origin.x, origin.y, pixels.getWidth(), pixels.getHeight() }));
    }

    // The pixels are copied outright, since copying a juce::Image alone would leave both objects
    // drawing into the same memory.
    juce::ImagePixelData::Ptr clone() override { return *new PlacedPixels (pixels.createCopy(), origin); }
    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode) override
    {
        // Device pixel (x, y) is the sprite's (x - origin.x, y - origin.y); the address of a pixel
        // before the sprite's is worked out but never read or written.
        const auto offset = (std::ptrdiff_t) (x - origin.x) * data.pixelStride + (std::ptrdiff_t) (y - origin.y) * data.lineStride;
        // Unsigned integers wrap by definition, whereas pointer arithmetic that leaves the
        // allocation is undefined. With the origin at (100, 50) and a line stride of 160, pixel
        // (100, 60) lies 1600 bytes in and pixel (100, 49) lies 160 bytes before the start.
        bitmap.data = reinterpret_cast<juce::uint8*> (reinterpret_cast<std::uintptr_t> (data.data) + (std::uintptr_t) offset);
        bitmap.size = (size_t) juce::jmax ((std::ptrdiff_t) 0, (std::ptrdiff_t) data.lineStride * data.height - offset);
        bitmap.pixelFormat = juce::Image::ARGB;
        bitmap.lineStride = data.lineStride;
        bitmap.pixelStride = data.pixelStride;
    }

private:
    juce::Image pixels;
    juce::Point<int> origin;
    juce::Image::BitmapData data;
};
} // namespace

std::optional<ControlSprites::Placement> ControlSprites::placementOf (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return std::nullopt;
    const auto transform = deviceTransformOf (g);
    if (! transform)
        return std::nullopt;
    return placementOf (*transform, area);
}

std::optional<ControlSprites::Placement> ControlSprites::placementOf (const juce::AffineTransform& t, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return std::nullopt;
    // The ranges are written as negated acceptances so that a NaN, which fails every ordered
    // comparison, is refused too. The lower bound on the scales also shuts out mirroring, where a
    // scale is negative.
    if (t.mat01 != 0.0f || t.mat10 != 0.0f || ! (t.mat00 > 0.1f && t.mat00 < 16.0f) || ! (t.mat11 > 0.1f && t.mat11 < 16.0f)
        || ! (std::abs (t.mat02) < 1.0e5f && std::abs (t.mat12) < 1.0e5f))
        return std::nullopt;

    // Rounds outwards so that partly covered edge pixels belong to the sprite: x 10 to 31 at a
    // scale of 1.5 spans 15 to 46.5 and becomes 32 device pixels, 15 up to 47.
    const auto device = area.toFloat().transformedBy (t).getSmallestIntegerContainer();
    // PlacedPixels counts from device pixel (0, 0), so a negative corner cannot be represented.
    // The size bound holds one image to 4096 x 4096 x 4 bytes, which is 64 MB.
    if (device.isEmpty() || device.getX() < 0 || device.getY() < 0 || device.getWidth() > 4096 || device.getHeight() > 4096)
        return std::nullopt;
    return Placement { device, t };
}

void ControlSprites::paintPlaced (juce::Image& image, const Placement& placement, const std::function<void (juce::Graphics&)>& paint)
{
    // The copied juce::Image shares its pixels with the caller's, so what is painted through
    // placed ends up in the image that get then stores.
    const juce::Image placed (*new PlacedPixels (image, placement.device.getPosition()));
    juce::LowLevelGraphicsSoftwareRenderer context (placed, juce::Point<int>(), juce::RectangleList<int> (placement.device));
    juce::Graphics g (context);
    g.addTransform (placement.toDevice);
    paint (g);
}

// Only the corner is passed on and nothing is rescaled, so the sprite must have been made for this
// same placement.
bool ControlSprites::blend (juce::Graphics& g, const Placement& placement, const Sprite& sprite)
{
    return blendHeldImage (g, sprite.image, sprite.held, placement.device.getPosition());
}

std::string ControlSprites::keyAt (const Placement& placement, const SpriteKey& key)
{
    // The sprite's place and the whole transform onto the device: the same transform gives the
    // same pixels.
    const auto& t = placement.toDevice;
    SpriteKey full;
    full.bytes.reserve (sizeof (placement.device) + 4 * sizeof (float) + key.bytes.size());
    // mat01 and mat10 are left out because placementOf accepts only transforms in which both are
    // zero.
    full << placement.device << t.mat00 << t.mat02 << t.mat11 << t.mat12;
    full.bytes += key.bytes;
    return std::move (full.bytes);
}

std::shared_ptr<const ControlSprites::Sprite> ControlSprites::find (const std::string& key)
{
    const auto it = sprites.find (key);
    if (it == sprites.end())
        return nullptr;
    it->second.lastUse = ++useCount;
    return it->second.sprite;
}

std::shared_ptr<const ControlSprites::Sprite> ControlSprites::store (std::string key, juce::Image image)
{
    auto sprite = std::make_shared<Sprite>();
    sprite->held = HeldRuns::of (image);
    // Sized before the image and the key are moved into the map: a 40 by 20 image counts 3200
    // bytes, plus its runs and its key.
    const auto bytes = (size_t) image.getWidth() * (size_t) image.getHeight() * 4u
                     + sprite->held.runs.size() * sizeof (HeldRuns::Run) + key.size();
    sprite->image = std::move (image);

    auto& entry = sprites[std::move (key)];
    // A fresh entry takes off 0 and a replaced one its old size, so totalBytes stays the sum of
    // the entries' bytes.
    totalBytes -= entry.bytes;
    entry = Entry { sprite, bytes, ++useCount };
    totalBytes += bytes;
    // The new entry carries the highest use count and is therefore the last that trim would drop;
    // the caller's shared pointer keeps the sprite alive even then.
    if (totalBytes > byteLimit())
        trim();
    return sprite;
}

// The limit follows the latest image's pixel area. A scale of 3.5 gives 12.25 / 3.0625 = 4 times
// limitAt175; below 1.75 the factor stays 1, and it stops growing at 16.
size_t ControlSprites::byteLimit() const noexcept
{
    constexpr float areaAt175 = 1.75f * 1.75f;
    return (size_t) ((double) limitAt175 * (double) juce::jlimit (1.0f, 16.0f, pixelArea / areaAt175));
}

void ControlSprites::trim()
{
    // Down to three quarters of the limit, oldest first: a knob that moves every frame leaves an
    // image a frame behind, and those go long before the looks painted every time.
    std::vector<std::pair<juce::uint64, const std::string*>> ages;
    ages.reserve (sprites.size());
    for (const auto& [key, entry] : sprites)
        ages.emplace_back (entry.lastUse, &key);
    // Each use takes a new count, so no two ages are equal and the key pointers never decide the
    // order.
    std::sort (ages.begin(), ages.end());
    std::vector<std::string> gone;
    size_t kept = totalBytes;
    for (const auto& [age, key] : ages)
    {
        if (kept <= byteLimit() / 4u * 3u)
            break;
        kept -= sprites[*key].bytes;
        // The key is copied because the pointer leads into the map's own node, which erase
        // destroys.
        gone.push_back (*key);
    }
    for (const auto& key : gone)
    {
        totalBytes -= sprites[key].bytes;
        sprites.erase (key);
    }
}

namespace
{
// Comparing bits agrees with the hash, which is also made from bits: 0.0 and -0.0 count as
// different, and a NaN equals itself.
bool sameBits (float a, float b) noexcept
{
    std::uint32_t x, y;
    std::memcpy (&x, &a, sizeof (x));
    std::memcpy (&y, &b, sizeof (y));
    return x == y;
}
} // namespace

ControlSprites::LineLook ControlSprites::LineLook::of (const juce::Font& font, juce::Colour colour, juce::Rectangle<float> area,
                                                       juce::Justification justification, const juce::AffineTransform& toDevice)
{
    LineLook look;
    // Holding a reference keeps the face alive, so its address cannot pass to another face while a
    // line with this look is kept.
    look.face = font.getTypefacePtr();
    look.faceName = font.getTypefaceName();
    look.faceStyle = font.getTypefaceStyle();
    look.height = font.getHeight();
    look.horizontalScale = font.getHorizontalScale();
    look.kerning = font.getExtraKerningFactor();
    look.underlined = font.isUnderlined();
    look.colour = colour.getARGB();
    look.area = area;
    look.justification = justification.getFlags();
    look.toDevice = toDevice;

    // The face's name and style are not mixed in; operator== compares them after the hashes agree.
    size_t hash = std::hash<const void*>() (look.face.get());
    const auto mix = [&hash] (std::uint32_t bits) { hash = (hash ^ bits) * 0x100000001b3ull; };
    const auto mixFloat = [&mix] (float value) {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        mix (bits);
    };
    for (const float value : { area.getX(), area.getY(), area.getWidth(), area.getHeight(), toDevice.mat00, toDevice.mat01,
                               toDevice.mat02, toDevice.mat10, toDevice.mat11, toDevice.mat12, look.height, look.horizontalScale,
                               look.kerning })
        mixFloat (value);
    mix (look.colour);
    mix ((std::uint32_t) look.justification);
    mix (look.underlined ? 1u : 0u);
    look.hash = hash;
    return look;
}

bool ControlSprites::LineLook::operator== (const LineLook& o) const noexcept
{
    // The place first: lines kept side by side differ there.
    const auto& t = toDevice;
    const auto& u = o.toDevice;
    return hash == o.hash && sameBits (area.getX(), o.area.getX()) && sameBits (area.getY(), o.area.getY())
        && sameBits (area.getWidth(), o.area.getWidth()) && sameBits (area.getHeight(), o.area.getHeight())
        && justification == o.justification && colour == o.colour && sameBits (t.mat00, u.mat00) && sameBits (t.mat01, u.mat01)
        && sameBits (t.mat02, u.mat02) && sameBits (t.mat10, u.mat10) && sameBits (t.mat11, u.mat11) && sameBits (t.mat12, u.mat12)
        && face == o.face && sameBits (height, o.height) && sameBits (horizontalScale, o.horizontalScale)
        && sameBits (kerning, o.kerning) && underlined == o.underlined && faceName == o.faceName && faceStyle == o.faceStyle;
}

bool ControlSprites::Line::Glyph::operator== (const Glyph& o) const noexcept
{
    return character == o.character && sameBits (left, o.left) && sameBits (baseline, o.baseline) && device == o.device;
}

void ControlSprites::Line::clear() noexcept
{
    // Clearing a vector keeps its capacity, which is what lets lineToFill hand out storage for
    // reuse, while the sprites the line shared are released.
    images.clear();
    layers.clear();
    glyphs.clear();
    reach = {};
    characters.clear();
    offsets.clear();
}

// On a hit `previous` is left as it was. Both results point into lines and `previous` is not
// marked as used, so a later keepLine may overwrite what it points to; read it before then.
const ControlSprites::Line* ControlSprites::findLine (const LineLook& look, const juce::String& text, const Line** previous)
{
    // The timecode leaves many lines of one look behind: told apart by their hashes, and only
    // the latest of them is compared whole.
    const auto textHash = text.hash();
    KeptLine* latest = nullptr;
    for (auto& kept : lines)
    {
        if (kept.look.hash != look.hash)
            continue;
        if (kept.textHash == textHash && kept.text == text && kept.look == look)
        {
            kept.lastUse = ++useCount;
            return &kept.line;
        }
        if (latest == nullptr || kept.lastUse > latest->lastUse)
            latest = &kept;
    }
    if (previous != nullptr)
        *previous = latest != nullptr && latest->look == look ? &latest->line : nullptr;
    return nullptr;
}

const ControlSprites::Line& ControlSprites::keepLine (const LineLook& look, const juce::String& text, Line& line)
{
    const auto textHash = text.hash();
    KeptLine* place = nullptr;
    for (auto& kept : lines)
        if (kept.look.hash == look.hash && kept.textHash == textHash && kept.text == text && kept.look == look)
            place = &kept;
    if (place == nullptr && lines.size() < kLinesKept)
    {
        // Reserving the full number once means later additions never move the kept lines, so
        // pointers and references to them survive emplace_back.
        lines.reserve (kLinesKept);
        place = &lines.emplace_back();
    }
    if (place == nullptr)
    {
        place = &lines.front();
        for (auto& kept : lines)
            if (kept.lastUse < place->lastUse)
                place = &kept;
    }
    place->look = look;
    place->text = text;
    place->textHash = textHash;
    place->lastUse = ++useCount;
    // Swapping moves the new line in without copying and hands the displaced line's vectors back
    // to the caller, emptied below but with their capacity.
    std::swap (place->line, line);
    line.clear();
    return place->line;
}

void ControlSprites::keep (bool shouldKeep)
{
    keeping = shouldKeep;
    if (! keeping)
        clear();
}

// Pointers and references to kept lines end here, while sprites still held elsewhere live on
// through their shared pointers. useCount is not reset and simply goes on rising.
void ControlSprites::clear()
{
    sprites.clear();
    lines.clear();
    spareLine.clear();
    totalBytes = 0;
}
} // namespace zelk::tornavel::ui
