#pragma once

// The parameters' numbers live in the parameter model (params/ParamIndices.h); this name stays
// for the processor's side, which includes it.
#include "params/ParamIndices.h"
