// Compiled once per build folder and shared by our sources: the JUCE module headers and the
// standard headers nearly every one of them includes. Parsing these took most of each source's
// compile time. The sources still include what they use; the build checks that with
// -DZELK_PRECOMPILE_HEADERS=OFF.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>
