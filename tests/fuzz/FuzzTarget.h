#pragma once

// One fuzz target: ZELK_FUZZ_TARGET (name) { ... } with `data` and `size` in scope.
//
// The fuzz build (clang, libFuzzer) makes each target a program of its own around
// LLVMFuzzerTestOneInput. The test builds put every target into one replay program
// (ReplayMain.cpp) that feeds a target each file of its kept corpus, so CTest checks every
// past finding on every run.

#include <cstddef>
#include <cstdint>

namespace zelk::fuzz
{
using TargetFunction = void (*) (const std::uint8_t* data, std::size_t size);

// Seeds: files a target's first run starts from, written into a folder (scripts/fuzz.sh).
using SeedFunction = void (*) (const char* folder);

struct Registration
{
    Registration (const char* name, TargetFunction run, SeedFunction seeds);
};

// The registered target of a name, or null (the replay program and the seed writer).
TargetFunction targetNamed (const char* name);
SeedFunction seedsNamed (const char* name);

// With ZELK_FUZZ_SEEDS=<folder> in the environment: writes the named target's seeds into that
// folder and ends the process (the fuzz programs call it before their first input).
void writeSeedsWhenAsked (const char* name);
} // namespace zelk::fuzz

#if ZELK_FUZZ_REPLAY
    #define ZELK_FUZZ_ENTRY(name)
#else
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

    // libFuzzer's two entry points; ZELK_FUZZ_SEEDS=<folder> writes the seeds and stops.
    #define ZELK_FUZZ_ENTRY(name)                                                              \
        extern "C" int LLVMFuzzerInitialize (int*, char***)                                    \
        {                                                                                      \
            zelk::fuzz::writeSeedsWhenAsked (#name);                                           \
            return 0;                                                                          \
        }                                                                                      \
        extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)     \
        {                                                                                      \
            name##Input (data, size);                                                          \
            return 0;                                                                          \
        }
#endif

#define ZELK_FUZZ_TARGET(name)                                                                 \
    static void name##Input (const std::uint8_t* data, std::size_t size);                      \
    static void name##Seeds (const char* folder);                                              \
    static const zelk::fuzz::Registration name##Registration { #name, name##Input, name##Seeds }; \
    ZELK_FUZZ_ENTRY (name)                                                                     \
    static void name##Input (const std::uint8_t* data, std::size_t size)

// The seeds of a target: ZELK_FUZZ_SEEDS (name) { ... } with `folder` in scope.
#define ZELK_FUZZ_SEEDS(name) static void name##Seeds (const char* folder)
