/*
 * Creates, fills and draws from the dynamic geometry ring. create makes both buffers and takes a
 * device reference that release gives back. On success alloc advances both cursors and leaves both
 * buffers locked; the caller writes through the returned pointers, calls unlock, then calls draw,
 * which binds the ring and issues one indexed draw of that allocation.
 */
#include "engine/graphics/wsDynamicGeometryRing.h"

#include "engine/graphics/wsRenderer.h"
#include "engine/graphics/wsVertexDeclarations.h"
#include "platform/graphics/pfDevice.h"

pfResult wsDynamicGeometryRing::create(pfDevice* device, bool points, uint32_t vertexBytes,
                                       uint32_t indexCount) {
    // Releasing first means a second create drops the old buffers and device reference instead of
    // leaking them.
    release();
    // Both buffers get the same usage: dynamic and write-only, plus points for a point ring or
    // doNotClip otherwise.
    const uint32_t usage =
        pfUsage::dynamic | pfUsage::writeOnly | (points ? pfUsage::points : pfUsage::doNotClip);
    pfResult result =
        device->createVertexBuffer(vertexBytes, usage, 0, pfPool::defaultPool, &vertexBuffer_);
    if (pfFailed(result)) {
        vertexBuffer_ = nullptr;
        return result;
    }
    // Indices are 32-bit, so indexCount indices take indexCount * 4 bytes.
    result = device->createIndexBuffer(indexCount * 4, usage, pfFormat::index32,
                                       pfPool::defaultPool, &indexBuffer_);
    if (pfFailed(result)) {
        indexBuffer_ = nullptr;
        // The vertex buffer goes too, so a failed create leaves exists() false.
        pfSafeRelease(vertexBuffer_);
        return result;
    }
    // The reference is taken only on success, and release balances it.
    device->addRef();
    device_ = device;
    vertexCursor_ = indexCursor_ = 0;
    vertexCapacity_ = vertexBytes;
    indexCapacity_ = indexCount;
    return pfResults::ok;
}

void wsDynamicGeometryRing::release() {
    pfSafeRelease(indexBuffer_);
    pfSafeRelease(vertexBuffer_);
    pfSafeRelease(device_);
    vertexCursor_ = indexCursor_ = 0;
    vertexCapacity_ = indexCapacity_ = 0;
}

void wsDynamicGeometryRing::alloc(wsDynamicGeometry& out, uint32_t vertexCount,
                                  uint32_t declaration, uint32_t indexCount) {
    // Reset first, so every early return below leaves valid at 0 and the pointers null.
    out = wsDynamicGeometry{};
    if (!exists()) return;
    const uint64_t stride = vertexLayoutStride(declaration);
    if (stride == 0) return;
    // The byte cursor is rounded up to the stride so firstVertex is whole: cursor 100 with a
    // 24-byte stride gives 120, which is firstVertex 5.
    uint64_t cursor = (vertexCursor_ + stride - 1) / stride * stride;
    const uint64_t bytes = uint64_t(vertexCount) * stride;
    // A request larger than the whole buffer can never fit, even after a wrap, so it is refused.
    if (bytes > vertexCapacity_ || uint64_t(indexCount) > indexCapacity_) return;
    if (cursor + bytes > vertexCapacity_) cursor = 0;
    void* vertices = nullptr;
    if (pfFailed(vertexBuffer_->lock(static_cast<uint32_t>(cursor), static_cast<uint32_t>(bytes),
                                     &vertices,
                                     cursor == 0 ? pfLock::discard : pfLock::noOverwrite)))
        return;
    out.firstVertex = static_cast<uint32_t>(cursor / stride);
    vertexCursor_ = static_cast<uint32_t>(cursor + bytes);

    // indexCursor_ counts indices, not bytes, and wraps by the same rule as the vertices.
    if (uint64_t(indexCursor_) + indexCount > indexCapacity_) indexCursor_ = 0;
    void* indices = nullptr;
    if (pfFailed(indexBuffer_->lock(indexCursor_ * 4, indexCount * 4, &indices,
                                    indexCursor_ == 0 ? pfLock::discard : pfLock::noOverwrite))) {
        // Nothing may stay locked when the allocation fails.
        vertexBuffer_->unlock();
        out.firstVertex = 0;
        return;
    }
    out.vertices = vertices;
    out.indices = static_cast<uint32_t*>(indices);
    out.firstIndex = indexCursor_;
    indexCursor_ += indexCount;
    out.declaration = declaration;
    out.vertexCount = vertexCount;
    out.valid = 1;
}

void wsDynamicGeometryRing::unlock() {
    // Only locked buffers are unlocked, so this may follow an alloc that failed.
    if (indexBuffer_ && indexBuffer_->isLocked()) indexBuffer_->unlock();
    if (vertexBuffer_ && vertexBuffer_->isLocked()) vertexBuffer_->unlock();
}

pfResult wsDynamicGeometryRing::draw(wsRenderer& renderer, pfBaseTexture* texture,
                                     pfPrimitiveType type, const wsDynamicGeometry& geometry,
                                     uint32_t startIndex, uint32_t primitiveCount) {
    // A released ring (no device), an invalid allocation or an out-of-range declaration is
    // refused.
    if (!device_ || !geometry.valid || geometry.declaration >= kVertexDeclarationCount)
        return pfResults::invalidCall;
    renderer.bindGeometry(vertexBuffer_, vertexLayoutStride(geometry.declaration), indexBuffer_,
                          static_cast<int32_t>(geometry.declaration));
    renderer.setTexture(0, texture ? texture : renderer.blankTexture);
    // Base vertex 0, because the indices are already absolute vertex numbers; firstVertex and
    // vertexCount bound the range they use.
    return device_->drawIndexedPrimitive(type, 0, geometry.firstVertex, geometry.vertexCount,
                                         startIndex, primitiveCount);
}
