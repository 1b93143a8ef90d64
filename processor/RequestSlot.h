#pragma once

#include <atomic>
#include <cstdint>

namespace zelk::tornavel
{
// One request handed to the message thread: the last one put wins, and it carries the moment
// it was asked for (a stamp from the processor's request clock), so that requests waiting in
// several slots are applied in the order they were made. Lock-free and allocation-free: the
// audio thread puts MIDI requests here.
class RequestSlot
{
public:
    static constexpr int none = -1;

    struct Request
    {
        int value = none;
        std::uint32_t stamp = 0;

        bool isEmpty() const noexcept { return value == none; }
    };

    // `value` is 0 or more; putting `none` empties the slot.
    void put (int value, std::uint32_t stamp) noexcept { bits.store (value == none ? emptyBits : pack (value, stamp)); }
    Request take() noexcept { return unpack (bits.exchange (emptyBits)); }
    Request peek() const noexcept { return unpack (bits.load()); }
    void clear() noexcept { bits.store (emptyBits); }

private:
    static constexpr std::uint64_t emptyBits = 0xffffffffu; // stamp 0, value none

    static std::uint64_t pack (int value, std::uint32_t stamp) noexcept
    {
        return ((std::uint64_t) stamp << 32) | (std::uint32_t) value;
    }

    static Request unpack (std::uint64_t b) noexcept
    {
        return { (int) (std::uint32_t) b, (std::uint32_t) (b >> 32) };
    }

    std::atomic<std::uint64_t> bits { emptyBits };
};

// True when the request stamped `a` was made before the one stamped `b` (the clock wraps).
inline bool madeBefore (std::uint32_t a, std::uint32_t b) noexcept
{
    return (std::int32_t) (a - b) < 0;
}
} // namespace zelk::tornavel
