// The precompiled headers of the tests, benchmarks and test helpers: ours and GoogleTest's.
#pragma once

#include "Precompiled.h"

#include <gtest/gtest.h>
