// Reads the title off a screen dump of the standalone program (xwd -root) and holds it against
// the title as it stands once its reveal has landed, painted by the same editor code at the scale
// and in the skin the settings file (HOME) holds. Writes nothing but the two strips, as PNGs, into
// the folder given, to be looked at.
//   usage: zelk_e2e_title_check <xwd dump> <editor's left on screen> <editor's top> [<folder>]
// Prints how many of the title's pixels differ; exits 0 when the screen shows the landed title.
#include "editor/EditorLayout.h"
#include "editor/EditorSettings.h"
#include "editor/ZelkTornavelEditor.h"
#include "processor/ZelkTornavelProcessor.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>

namespace
{
// A screen dump in X's window dump format: a header of big-endian 32-bit fields, the window's
// name, the colour map, then the pixels row by row.
struct ScreenDump
{
    int width = 0, height = 0;
    std::vector<juce::Colour> pixels;

    juce::Colour at (int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height ? pixels[(size_t) (y * width + x)] : juce::Colour();
    }

    static ScreenDump read (const juce::File& file)
    {
        ScreenDump dump;
        juce::MemoryBlock data;
        if (! file.loadFileAsData (data) || data.getSize() < 100)
            return dump;
        const auto* bytes = static_cast<const std::uint8_t*> (data.getData());
        auto field = [bytes] (int i) {
            const auto* p = bytes + 4 * i;
            return (std::uint32_t) p[0] << 24 | (std::uint32_t) p[1] << 16 | (std::uint32_t) p[2] << 8 | (std::uint32_t) p[3];
        };
        const auto headerSize = field (0), width = field (4), height = field (5), byteOrder = field (7);
        const auto bitsPerPixel = field (11), bytesPerLine = field (12), colours = field (19);
        const std::uint32_t masks[3] = { field (14), field (15), field (16) };
        const std::size_t start = (std::size_t) headerSize + 12u * colours;
        // A true-colour screen: its pixels packed in 3 or 4 bytes; rows may carry padding.
        const std::uint32_t stride = bitsPerPixel / 8;
        if ((bitsPerPixel != 24 && bitsPerPixel != 32) || field (2) != 2 || bytesPerLine < stride * width
            || start + (std::size_t) bytesPerLine * height > data.getSize())
            return dump;

        auto channel = [] (std::uint32_t value, std::uint32_t mask) {
            int shift = 0;
            while (mask != 0 && (mask & 1u) == 0)
            {
                mask >>= 1;
                ++shift;
            }
            return (juce::uint8) ((value >> shift) & mask);
        };
        dump.width = (int) width;
        dump.height = (int) height;
        dump.pixels.resize ((size_t) width * height);
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x)
            {
                const auto* p = bytes + start + (std::size_t) y * bytesPerLine + stride * x;
                std::uint32_t value = 0;
                for (std::uint32_t b = 0; b < stride; ++b)
                    value |= (std::uint32_t) p[byteOrder == 0 ? b : stride - 1 - b] << (8 * b);
                dump.pixels[(size_t) (y * width + x)] = juce::Colour (channel (value, masks[0]), channel (value, masks[1]),
                                                                      channel (value, masks[2]));
            }
        return dump;
    }
};

void writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 4)
    {
        std::cerr << "usage: zelk_e2e_title_check <xwd dump> <editor left> <editor top> [<folder>]\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI gui;
    const auto screen = ScreenDump::read (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (screen.width == 0)
    {
        std::cerr << "not a true-colour screen dump: " << argv[1] << "\n";
        return 2;
    }
    const juce::Point<int> editorAt (juce::String (argv[2]).getIntValue(), juce::String (argv[3]).getIntValue());

    int differing = -1, area = 0;
    {
        ZelkTornavelProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
        if (auto* editor = dynamic_cast<ZelkTornavelEditor*> (window.get()))
        {
            editor->frame().titleReveal().slots.clear(); // the title as it stands after its reveal
            const auto landed = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

            // The title's line, "ZELK" and the product word, up to the "<" key.
            const float scale = (float) editor->getWidth() / (float) zelk::tornavel::editor::kDesignWidth;
            const auto word = juce::Rectangle<float>::leftTopRightBottom (20.0f, 10.0f, (float) editor->control<ZelkTornavelEditor::Control::prevPresetButton>().getX(), 46.0f);
            const auto strip = (word * scale).getSmallestIntegerContainer().getIntersection (landed.getBounds());
            area = strip.getWidth() * strip.getHeight();

            juce::Image shown (juce::Image::RGB, strip.getWidth(), strip.getHeight(), true);
            differing = 0;
            for (int y = 0; y < strip.getHeight(); ++y)
                for (int x = 0; x < strip.getWidth(); ++x)
                {
                    const auto a = screen.at (editorAt.x + strip.getX() + x, editorAt.y + strip.getY() + y);
                    const auto b = landed.getPixelAt (strip.getX() + x, strip.getY() + y);
                    shown.setPixelAt (x, y, a);
                    const int apart = std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                                  std::abs (a.getBlue() - b.getBlue()) });
                    differing += apart > 24 ? 1 : 0;
                }
            if (argc > 4)
            {
                const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[4]));
                folder.createDirectory();
                writePng (shown, folder.getChildFile ("e2e-title-on-screen.png"));
                writePng (landed.getClippedImage (strip).createCopy(), folder.getChildFile ("e2e-title-landed.png"));
            }
        }
        window.reset();
    }
    if (differing < 0)
        return 2;
    std::cout << differing << " of " << area << " title pixels differ from the landed title\n";
    // Whole glyphs standing elsewhere differ by hundreds; the same glyphs at most at a few edges.
    return differing * 200 <= area ? 0 : 1;
}
