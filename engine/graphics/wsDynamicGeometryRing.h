#pragma once

#include <cstdint>

#include "platform/graphics/pfGraphicsTypes.h"
#include "platform/kernel/pfResult.h"

class pfBaseTexture;
class pfDevice;
class pfIndexBuffer;
class pfVertexBuffer;
class wsRenderer;

// A vertex of the common immediate-mode layout (declaration 4): position, texture coordinate and
// an A8R8G8B8 colour.
struct wsImmediateVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    uint32_t colour = 0;
};
static_assert(sizeof(wsImmediateVertex) == 24);

// Writes the six indices of a quad's two triangles, corners 0 1 3 and 1 2 3, for a quad whose
// four corners, in order round it, are the vertices from firstCorner on.
inline void wsWriteQuadIndices(uint32_t* indices, uint32_t firstCorner) {
    constexpr uint32_t kOrder[6] = {0, 1, 3, 1, 2, 3};
    for (int i = 0; i < 6; ++i) indices[i] = firstCorner + kOrder[i];
}

// Space reserved in a dynamic geometry ring: where to write the vertices and the 32-bit indices,
// and the vertex and index numbers they start at in the ring's buffers.
struct wsDynamicGeometry {
    void* vertices = nullptr;
    uint32_t* indices = nullptr;
    uint32_t firstVertex = 0;
    uint32_t firstIndex = 0;
    uint32_t declaration = 0;
    uint32_t vertexCount = 0;
    uint8_t valid = 0;
};

// A pair of dynamic write-only buffers, vertices and 32-bit indices, that immediate-mode drawing
// fills and draws from every frame without allocating. Allocations follow each other through the
// buffers; one that does not fit in what is left starts again at 0, and a lock at 0 discards the
// buffer's old content (the device may still be drawing from it) while later locks promise not to
// overwrite what the frame already used. Render thread only.
class wsDynamicGeometryRing {
public:
    wsDynamicGeometryRing() = default;
    ~wsDynamicGeometryRing() { release(); }
    wsDynamicGeometryRing(const wsDynamicGeometryRing&) = delete;
    wsDynamicGeometryRing& operator=(const wsDynamicGeometryRing&) = delete;

    // Creates both buffers in the default pool; on failure nothing is kept and the device's
    // result is returned.
    pfResult create(pfDevice* device, bool points, uint32_t vertexBytes, uint32_t indexCount);
    // Releases the buffers and the device reference; cursors and capacities become 0.
    void release();
    bool exists() const { return vertexBuffer_ != nullptr; }

    // Start of a frame: the next allocation starts at 0.
    void resetCursors() {
        vertexCursor_ = 0;
        indexCursor_ = 0;
    }

    // Reserves and locks room for vertexCount vertices of the declaration (aligned to its
    // stride) and indexCount indices. On a failed lock the record stays not valid and no buffer
    // is left locked. The caller writes, then unlocks (unlock) and draws (draw); its indices are
    // vertex numbers within the buffer, firstVertex included.
    void alloc(wsDynamicGeometry& out, uint32_t vertexCount, uint32_t declaration,
               uint32_t indexCount);
    void unlock();
    // Binds the ring with the declaration of the allocation and the texture (the renderer's
    // blank texture when null) on stage 0 through the renderer's state cache, and draws.
    pfResult draw(wsRenderer& renderer, pfBaseTexture* texture, pfPrimitiveType type,
                  const wsDynamicGeometry& geometry, uint32_t startIndex, uint32_t primitiveCount);

    uint32_t vertexCursor() const { return vertexCursor_; }
    uint32_t indexCursor() const { return indexCursor_; }
    uint32_t vertexCapacity() const { return vertexCapacity_; }
    uint32_t indexCapacity() const { return indexCapacity_; }
    pfVertexBuffer* vertexBuffer() const { return vertexBuffer_; }
    pfIndexBuffer* indexBuffer() const { return indexBuffer_; }

private:
    pfDevice* device_ = nullptr;
    pfVertexBuffer* vertexBuffer_ = nullptr;
    pfIndexBuffer* indexBuffer_ = nullptr;
    uint32_t vertexCursor_ = 0;
    uint32_t indexCursor_ = 0;
    uint32_t vertexCapacity_ = 0;
    uint32_t indexCapacity_ = 0;
};
