#pragma once

#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"

// A named, reference-counted object that travels with a collision model to its primitives.
struct elNamedReference {
    elToken name;
    elSSP<elSSPBase> object;
};
