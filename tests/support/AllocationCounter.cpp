/*
 * Counts the heap allocations a thread makes while a scope object is alive on it. C++ new and the
 * C malloc family both raise one thread-local counter, which moves only while the thread's nesting
 * depth is above zero. The counter is never reset: a scope stores its value at the start and
 * reports the difference.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local std::size_t allocationsOnThisThread = 0;
// A depth rather than a flag, so the end of an inner scope leaves the outer one counting.
thread_local int countingDepth = 0;
} // namespace

// The sanitizer runtimes own the allocator: nothing is replaced or counted in their builds.
#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
namespace
{
// Zero bytes become one, because malloc (0) may return null, which would read as failure here.
void* allocate (std::size_t size)
{
    // Counted by the malloc wrapper below.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    // aligned_alloc has no wrapper below, so this path counts itself.
    if (countingDepth > 0)
        ++allocationsOnThisThread;

    const auto align = static_cast<std::size_t> (alignment);
    // Rounds up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at 64 give 163
    // / 64 * 64 = 128.
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    if (void* p = std::aligned_alloc (align, rounded))
        return p;

    throw std::bad_alloc();
}
} // namespace

// JUCE's containers (HeapBlock: Array, MidiBuffer, AudioBuffer) allocate through the C heap, not
// operator new: glibc's malloc family is wrapped too, so those allocations are counted as well.
extern "C"
{
// glibc's own entry points: calling malloc from its wrapper would recurse without end.
void* __libc_malloc (std::size_t) noexcept;
void* __libc_calloc (std::size_t, std::size_t) noexcept;
void* __libc_realloc (void*, std::size_t) noexcept;

void* malloc (std::size_t size) noexcept
{
    if (countingDepth > 0)
        ++allocationsOnThisThread;
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    if (countingDepth > 0)
        ++allocationsOnThisThread;
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size) noexcept
{
    // Every call counts as one, also when the block shrinks or stays in place.
    if (countingDepth > 0)
        ++allocationsOnThisThread;
    return __libc_realloc (p, size);
}
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // An exception leaving a noexcept function would end the process.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
#endif

namespace zelk::test
{
ScopedAllocationCount::ScopedAllocationCount() : startCount (allocationsOnThisThread) { ++countingDepth; }
ScopedAllocationCount::~ScopedAllocationCount() { --countingDepth; }
// Call it on the thread that made the scope, since the counter read is the caller's.
std::size_t ScopedAllocationCount::count() const { return allocationsOnThisThread - startCount; }

bool allocationCountingAvailable()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Here count() stays 0, so a test expecting no allocations would pass without proving
    // anything.
    return false;
#else
    return true;
#endif
}
} // namespace zelk::test
