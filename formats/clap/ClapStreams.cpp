/*
 * Carries blocks of bytes over CLAP's stream callbacks, looping over partial transfers and
 * reporting plain success or failure.
 */
#include "formats/clap/ClapStreams.h"

namespace zelk::tornavel::clap
{
namespace
{
constexpr size_t kReadChunk = 64 * 1024;
} // namespace

bool writeAll (const clap_ostream_t& stream, const void* data, size_t size)
{
    if (stream.write == nullptr)
        return false;

    auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        const int64_t written = stream.write (&stream, bytes, (uint64_t) size);
        if (written <= 0 || (uint64_t) written > size)
            return false; // an error, or a stream that stopped taking bytes
        bytes += written;
        size -= (size_t) written;
    }
    return true;
}

bool readAll (const clap_istream_t& stream, juce::MemoryBlock& destination, size_t limit)
{
    destination.reset();
    if (stream.read == nullptr)
        return false;

    juce::HeapBlock<char> chunk (kReadChunk);
    for (;;)
    {
        const int64_t got = stream.read (&stream, chunk.get(), (uint64_t) kReadChunk);
        if (got == 0)
            return true;
        // The limit is tested before the append, so the destination never grows past it. With a
        // limit of 100000, a first read of 65536 is kept and a second of 40000 is refused, since
        // 105536 is too many; the first 65536 bytes stay in the destination, so use it only after
        // true.
        if (got < 0 || (uint64_t) got > kReadChunk || destination.getSize() + (size_t) got > limit)
            return false;
        destination.append (chunk.get(), (size_t) got);
    }
}
} // namespace zelk::tornavel::clap
