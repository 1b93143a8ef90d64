// Whether the picture's hottest loops may take their wider form. Each such loop has an SSE2 form,
// which every x86-64 processor runs, and beside it an AVX2 form that works the same arithmetic on
// twice the values at once and leaves the same bits; the processor is asked once which it runs.
#pragma once

namespace zelk::tornavel::ui::cpu
{
// True where the wider forms run: the processor has AVX2 and they are not held back.
bool wideKernels() noexcept;

// Holds the wider forms back (false) or lets them run again where the processor has AVX2 (true):
// the tests draw with both and compare.
void allowWideKernels (bool allowed) noexcept;

// Holds the wider forms back for as long as it lives.
struct NarrowKernelsOnly
{
    NarrowKernelsOnly() noexcept { allowWideKernels (false); }
    ~NarrowKernelsOnly() { allowWideKernels (true); }
    NarrowKernelsOnly (const NarrowKernelsOnly&) = delete;
    NarrowKernelsOnly& operator= (const NarrowKernelsOnly&) = delete;
};
} // namespace zelk::tornavel::ui::cpu
