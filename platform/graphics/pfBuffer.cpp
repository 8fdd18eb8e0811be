/*
 * Validates and records locks on vertex and index buffers, handing the mapping and its release to
 * the device's backend.
 */
#include "platform/graphics/pfBuffer.h"

#include "platform/graphics/pfDevice.h"
#include "platform/graphics/pfGraphicsControl.h"

pfBuffer::pfBuffer(pfDevice& device, const pfBufferDesc& desc)
    : pfResource(device, desc.type, desc.pool), desc_(desc) {}

void pfBuffer::releaseNative() { device().backend().releaseBuffer(*this); }

pfResult pfBuffer::getDesc(pfBufferDesc& desc) const {
    desc = desc_;
    return pfResults::ok;
}

pfResult pfBuffer::lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) {
    if (!data) return pfResults::invalidCall;
    *data = nullptr;
    // One lock at a time: a second lock before unlock is refused.
    if (locked_) return pfResults::invalidCall;
    if (offset == 0 && size == 0) size = desc_.size;
    // Comparing with desc_.size - offset avoids overflowing offset + size: for a 100-byte buffer,
    // offset 90 with size 20 is refused since 20 > 10.
    if (size == 0 || offset > desc_.size || size > desc_.size - offset) {
        return pfResults::invalidCall;
    }
    // Discarding or not overwriting only means something for dynamic buffers.
    if (!(desc_.usage & pfUsage::dynamic)) flags &= ~(pfLock::discard | pfLock::noOverwrite);
    pfResult injected;
    // An injected failure is taken before the backend is asked, so the buffer stays unlocked.
    if (device().control().consumeFailure(pfFailPoint::lock, injected)) return injected;
    void* memory = device().backend().lockBuffer(*this, offset, size, flags);
    if (!memory) return pfResults::invalidCall;
    locked_ = true;
    lockOffset_ = offset;
    lockSize_ = size;
    lockFlags_ = flags;
    *data = memory;
    return pfResults::ok;
}

pfResult pfBuffer::unlock() {
    if (!locked_) return pfResults::invalidCall;
    device().backend().unlockBuffer(*this);
    // The recorded range and flags keep their values after unlock.
    locked_ = false;
    return pfResults::ok;
}
