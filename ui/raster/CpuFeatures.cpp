/*
 * Answers from two conditions joined: a processor check whose result is kept after the first call,
 * and a switch that can change between calls.
 */
#include "ui/raster/CpuFeatures.h"

#include <atomic>

namespace zelk::tornavel::ui::cpu
{
namespace
{
bool processorHasAvx2() noexcept
{
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

// The flag publishes no other data, so relaxed loads and stores are enough.
std::atomic<bool> allowed { true };
} // namespace

bool wideKernels() noexcept
{
    return allowed.load (std::memory_order_relaxed) && processorHasAvx2();
}

void allowWideKernels (bool allow) noexcept
{
    allowed.store (allow, std::memory_order_relaxed);
}
} // namespace zelk::tornavel::ui::cpu
