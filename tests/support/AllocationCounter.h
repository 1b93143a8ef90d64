#pragma once

#include <cstddef>

namespace zelk::test
{
// Counts global operator new calls made by the current thread while a ScopedAllocationCount
// is alive. The test binaries replace the global operator new for this.
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    std::size_t count() const;

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;

private:
    std::size_t startCount;
};

// False in sanitizer builds, whose runtimes own operator new: allocation tests skip there.
bool allocationCountingAvailable();
} // namespace zelk::test
