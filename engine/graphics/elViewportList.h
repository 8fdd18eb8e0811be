#pragma once

#include "engine/core/elSingleton.h"
#include "engine/core/vectorfast.h"

class elViewport;

// The viewports of the game: the main list, sorted by ascending priority (viewports of equal
// priority keep the order they were added in), and the deferred list of viewports added while
// the loading render runs, which joins the main list when it stops. Holds pointers, not
// references: a viewport enters at construction and leaves at destruction. Game thread only.
class elViewportList : public elSingleton<elViewportList> {
public:
    // The list, made on first use (null only when that fails).
    static elViewportList* instance();

    elViewportList();
    ~elViewportList() override = default;

    // To the deferred list while the device renders asynchronously, else into the main list.
    virtual void add(elViewport* viewport);
    // Every occurrence, from both lists; the others keep their order.
    virtual void remove(elViewport* viewport);
    // The first viewport on layer 0 in the main list, else in the deferred list; null when there
    // is none.
    virtual elViewport* mainViewport();
    // The deferred viewports join the main list, which is sorted again.
    virtual void mergeDeferred();

    const vectorfast<elViewport*>& mainList() const { return main_; }
    const vectorfast<elViewport*>& deferredList() const { return deferred_; }

private:
    void sortMain();

    vectorfast<elViewport*> main_;
    vectorfast<elViewport*> deferred_;
};
