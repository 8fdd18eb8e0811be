/*
 * Starts the platform thread on a static entry that calls the object's virtual run, then maps the
 * priority code onto a platform priority.
 */
#include "engine/core/wsThread.h"

bool wsThread::start(bool suspended) {
    if (!handle_.start(&wsThread::threadEntry, this, suspended)) return false;
    setPriority();
    return true;
}

void wsThread::setPriority() {
    // Code 1 and every unlisted value give normal.
    switch (priorityCode_) {
        case 0: handle_.setPriority(pfThreadPriority::belowNormal); break;
        case 2: handle_.setPriority(pfThreadPriority::aboveNormal); break;
        default: handle_.setPriority(pfThreadPriority::normal); break;
    }
}

int wsThread::threadEntry(void* object) { return static_cast<wsThread*>(object)->run(); }
