/*
 * Releases the held render context on destruction; on attach, swaps the context and marks the
 * change.
 */
#include "engine/scene/elVisual.h"

#include "engine/scene/elVisualContext.h"

elVisual::~elVisual() { context.release(); }

void elVisual::setContext(elVisualContext* newContext) {
    if (newContext == context.get()) return;
    context = newContext;
    changed = 1;
}
