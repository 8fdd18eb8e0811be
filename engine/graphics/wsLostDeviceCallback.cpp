#include "engine/graphics/wsLostDeviceCallback.h"

#include <cassert>

#include "engine/graphics/wsRenderer.h"

wsLostDeviceCallback::~wsLostDeviceCallback() {
    // A subclass that forgot to unregister: a sequence could be calling into it while its
    // members were destroyed. Still take it out of the registry so it is not called again.
    assert(!isRegistered() && "unregister in the subclass destructor");
    unregisterLostDevice();
}

void wsLostDeviceCallback::registerLostDevice() {
    wsRenderer* renderer = wsRenderer::get();
    if (!renderer || registered_.load()) return;
    registered_.store(1);
    renderer->addLostDeviceCallback(this);
}

void wsLostDeviceCallback::unregisterLostDevice() {
    wsRenderer* renderer = wsRenderer::get();
    if (!registered_.exchange(0) || !renderer) return;
    renderer->removeLostDeviceCallback(this);
}
