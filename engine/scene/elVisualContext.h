#pragma once

#include "engine/core/elSSP.h"

// The portable root of every render context: a reference-counted object that a visual holds and
// frame packets refer to; the last reference destroys it.
class elVisualContext : public elSSPBase {
public:
    ~elVisualContext() override = default;
    // The one operation of the portable root; it does nothing in every context.
    virtual void noOp() {}
};
