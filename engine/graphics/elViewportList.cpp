/*
 * Keeps viewport pointers in two lists. add sorts the main list after each insertion. During the
 * asynchronous render, additions wait unsorted in the deferred list, and mergeDeferred moves them
 * over and sorts once.
 */
#include "engine/graphics/elViewportList.h"

#include <algorithm>
#include <new>

#include "engine/graphics/elGraphicsDevice.h"
#include "engine/graphics/elViewport.h"

namespace {

constexpr size_t kReserved = 16;

}  // namespace

elViewportList* elViewportList::instance() {
    // The pointer from new is not kept; the result is read back through getInstance.
    if (!getInstance()) new (std::nothrow) elViewportList();
    return getInstance();
}

elViewportList::elViewportList() {
    main_.reserve(kReserved);
    deferred_.reserve(kReserved);
}

void elViewportList::add(elViewport* viewport) {
    elGraphicsDevice* device = elGraphicsDevice::getInstance();
    if (device && device->isAsyncRendering()) {
        deferred_.push_back(viewport);
        return;
    }
    main_.push_back(viewport);
    sortMain();
}

void elViewportList::remove(elViewport* viewport) {
    for (vectorfast<elViewport*>* list : {&main_, &deferred_})
        list->erase(std::remove(list->begin(), list->end(), viewport), list->end());
}

elViewport* elViewportList::mainViewport() {
    for (vectorfast<elViewport*>* list : {&main_, &deferred_}) {
        for (elViewport* viewport : *list) {
            if (viewport && viewport->layer == 0) return viewport;
        }
    }
    return nullptr;
}

void elViewportList::mergeDeferred() {
    // Deferred viewports are appended after the main ones, so the stable sort puts a deferred
    // viewport after main ones of equal priority. For example, main [0, 5] plus deferred [5, 2]
    // gives [0, 2, 5 main, 5 deferred].
    for (elViewport* viewport : deferred_) main_.push_back(viewport);
    deferred_.clear();
    sortMain();
}

void elViewportList::sortMain() {
    // Equal priorities keep the order in which they were added.
    std::stable_sort(main_.begin(), main_.end(), [](const elViewport* a, const elViewport* b) {
        return a->priority < b->priority;
    });
}
