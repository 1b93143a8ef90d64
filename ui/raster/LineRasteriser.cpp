// The line buffers' bookkeeping.
#include "ui/raster/LineRasteriser.h"

#include <algorithm>
#include <cstring>

namespace zelk::tornavel::ui
{
// Drops all light and marks at once. No GlowPen may be alive across this call: it holds pointers
// into these vectors and writes its own dirty rows back when destroyed.
void GlowBuffer::resize (int newWidth, int newHeight)
{
    width = std::max (1, newWidth);
    height = std::max (1, newHeight);
    pixels.assign ((size_t) width * (size_t) height * 4, 0.0f);
    // An empty range, which the pen's min and max replace with the first rows marked.
    dirtyTop = height;
    dirtyBottom = -1;
    shownTop = height;
    shownBottom = -1;
    // Rounds up: a width of 17 gives two blocks, the second one column wide.
    blocksPerRow = ((width - 1) >> kBlockShift) + 1;
    dirtyBlocks.assign ((size_t) height * (size_t) blocksPerRow, 0);
}

void GlowBuffer::clearDirtyRows() noexcept
{
    const bool blocks = hasBlocks();
    for (int y = std::max (0, dirtyTop); y <= std::min (dirtyBottom, height - 1); ++y)
    {
        if (! blocks)
        {
            std::fill (pixel (0, y), pixel (0, y) + (size_t) width * 4, 0.0f);
            continue;
        }
        auto* flags = dirtyBlocks.data() + (size_t) y * (size_t) blocksPerRow;
        for (int b = 0; b < blocksPerRow; ++b)
        {
            // The conversion clears the flags of the blocks it converts: most rows hold none,
            // so eight flags are looked at together first.
            if (b + 8 <= blocksPerRow)
            {
                std::uint64_t eight = 0;
                std::memcpy (&eight, flags + b, sizeof (eight));
                if (eight == 0)
                {
                    // The loop's own step adds the eighth.
                    b += 7;
                    continue;
                }
            }
            // A block whose flag is 0 keeps its floats, so a flag may be cleared only once its
            // sums are zero.
            if (flags[b] == 0)
                continue;
            // The last block may be short: at width 20, block 1 covers columns 16 to 19.
            const int first = b << kBlockShift, end = std::min (width, (b + 1) << kBlockShift);
            std::fill (pixel (first, y), pixel (first, y) + (size_t) (end - first) * 4, 0.0f);
            flags[b] = 0;
        }
    }
    dirtyTop = height;
    dirtyBottom = -1;
}

void CoverageBuffer::resize (int newWidth, int newHeight)
{
    width = std::max (1, newWidth);
    height = std::max (1, newHeight);
    weights.assign ((size_t) width * (size_t) height, 0.0f);
    conversionTable.assign ((size_t) kTableEntries * 8, 0);
    conversionPixels.assign ((size_t) kTableEntries, 0);
    // No real key holds -1, so the next CoverageConversion given this buffer refills the table
    // zeroed above.
    std::fill (std::begin (conversionKey), std::end (conversionKey), -1.0f); // worked out for nothing yet
    dirtyTop = height;
    dirtyBottom = -1;
}
} // namespace zelk::tornavel::ui
