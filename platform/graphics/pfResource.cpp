/*
 * Registers each top-level object with its device and holds the device while the object lives;
 * child objects skip both.
 */
#include "platform/graphics/pfResource.h"

#include "platform/graphics/pfDevice.h"

pfResource::pfResource(pfDevice& device, pfResourceType type, pfPool pool, bool child)
    : device_(&device), type_(type), pool_(pool), child_(child) {
    if (!child_) {
        device_->holdInternal();
        device_->registerResource(*this);
    }
}

pfResource::~pfResource() {
    if (!child_) {
        device_->unregisterResource(*this);
        device_->releaseInternal();
    }
}

void pfResource::destroy() {
    // Called before delete, since inside the destructor the derived override would no longer run.
    releaseNative();
    delete this;
}

void pfResource::getDevice(pfDevice** device) {
    device_->addRef();
    *device = device_;
}
