#pragma once

#include <cstdint>

#include "platform/graphics/pfResource.h"

// Vertex and index buffers. A lock hands out memory for a byte range; what is written there
// reaches the device at unlock. With pfLock::discard the whole previous content may be dropped
// (the device may still be drawing from it); with pfLock::noOverwrite the caller promises not
// to touch bytes that draws already issued use, so neither waits for the device.
class pfBuffer : public pfResource {
public:
    pfResult getDesc(pfBufferDesc& desc) const;
    const pfBufferDesc& desc() const { return desc_; }
    // offset 0 and size 0 lock the whole buffer.
    pfResult lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    pfResult unlock();

    bool isLocked() const { return locked_; }
    uint32_t lockOffset() const { return lockOffset_; }
    uint32_t lockSize() const { return lockSize_; }
    uint32_t lockFlags() const { return lockFlags_; }

protected:
    pfBuffer(pfDevice& device, const pfBufferDesc& desc);
    void releaseNative() override;

private:
    pfBufferDesc desc_;
    bool locked_ = false;
    uint32_t lockOffset_ = 0;
    uint32_t lockSize_ = 0;
    uint32_t lockFlags_ = 0;
};

class pfVertexBuffer : public pfBuffer {
private:
    friend class pfDevice;
    using pfBuffer::pfBuffer;
};

class pfIndexBuffer : public pfBuffer {
private:
    friend class pfDevice;
    using pfBuffer::pfBuffer;
};
