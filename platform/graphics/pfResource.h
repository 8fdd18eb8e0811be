#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/pfGraphicsTypes.h"
#include "platform/kernel/pfResult.h"
#include "platform/kernel/pfUnknown.h"

class pfDevice;

// What a backend keeps for an object: a name of its own (a GL object) and a second value.
struct pfNative {
    uint32_t name = 0;
    uint32_t extra = 0;
};

// Base of every object a device creates. Each holds a device reference, so the device lives
// until its last object is gone, and is counted by pool so that a reset can refuse while
// default-pool objects remain.
class pfResource : public pfUnknown {
public:
    pfResourceType resourceType() const { return type_; }
    pfPool pool() const { return pool_; }
    // The device, with a reference added.
    void getDevice(pfDevice** device);
    pfDevice& device() const { return *device_; }

    // Backend state.
    pfNative native;
    // CPU memory a backend may use for the object's contents.
    std::vector<uint8_t> storage;

protected:
    // child: the object belongs to another (a texture's surfaces) and is not counted.
    pfResource(pfDevice& device, pfResourceType type, pfPool pool, bool child = false);
    ~pfResource() override;
    void destroy() override;
    // Frees the backend's part; called once before the object is deleted.
    virtual void releaseNative() {}

private:
    friend class pfDevice;
    pfDevice* device_;
    pfResourceType type_;
    pfPool pool_;
    bool child_;
    // Device-made objects (the back buffer, the automatic depth surface) whose own life is the
    // device's.
    bool implicit_ = false;
};
