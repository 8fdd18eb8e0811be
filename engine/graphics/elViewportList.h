#pragma once

#include "engine/core/elSingleton.h"

class elViewport;

// The viewports of the game: the main list in draw order, and the deferred list of viewports
// added while the loading render runs. Holds pointers, not references.
class elViewportList : public elSingleton<elViewportList> {
public:
    virtual void add(elViewport* viewport) = 0;
    virtual void remove(elViewport* viewport) = 0;
    // The first viewport on layer 0 in the main list, else in the deferred list; null when
    // there is none.
    virtual elViewport* mainViewport() = 0;
    virtual void mergeDeferred() = 0;
};
