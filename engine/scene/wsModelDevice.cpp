// The model's device buffers, made on the render thread before its first draw.
#include <cstring>

#include "engine/graphics/wsRenderer.h"
#include "engine/scene/wsModel.h"
#include "engine/shaders/wsShaderManager.h"
#include "platform/graphics/pfDevice.h"

namespace {

// Copies bytes into a device buffer between lock and unlock. When the lock fails it returns false
// without copying, and the caller releases the buffer.
template <class Buffer>
bool fill(Buffer* buffer, const uint8_t* data, uint32_t bytes) {
    void* target = nullptr;
    if (pfFailed(buffer->lock(0, bytes, &target, 0))) return false;
    std::memcpy(target, data, bytes);
    buffer->unlock();
    return true;
}

}  // namespace

// On the first success it creates the index buffer and one vertex buffer for each nonempty stream
// and uploads them. Once deviceReady is set, later calls return at once, and shader parameters are
// bound only after every buffer exists.
bool wsModel::createDeviceBuffers() {
    if (deviceReady) return true;
    wsRenderer* renderer = wsRenderer::get();
    if (!header || !renderer || !renderer->device) return false;
    pfDevice* device = renderer->device;
    const bool index16 = header->flags & wsModelHeader::kIndex16;
    const uint32_t indexBytes = header->indexCount * (index16 ? 2 : 4);
    bool made = !pfFailed(device->createIndexBuffer(indexBytes, pfUsage::writeOnly,
                                                    index16 ? pfFormat::index16 : pfFormat::index32,
                                                    pfPool::managed, &indexBuffer)) &&
                fill(indexBuffer, indexData, indexBytes);
    // Streams lie back to back in the image, so the source pointer advances by each stream's
    // bytes; an empty stream adds nothing and gets no buffer.
    const uint8_t* stream = vertexData;
    for (uint32_t s = 0; made && s < wsModelHeader::kStreams; ++s) {
        const uint32_t bytes = header->streamSizes[s] * 4;
        if (bytes == 0) continue;
        made = !pfFailed(device->createVertexBuffer(bytes, pfUsage::writeOnly, 0, pfPool::managed,
                                                    &vertexBuffers[s])) &&
               fill(vertexBuffers[s], stream, bytes);
        stream += bytes;
    }
    if (!made) {
        // Nothing half made stays behind: the next draw tries again from the start.
        pfSafeRelease(indexBuffer);
        for (pfVertexBuffer*& buffer : vertexBuffers) pfSafeRelease(buffer);
        return false;
    }
    deviceReady = 1;
    bindShaderParameters();
    return true;
}

// Binds each primitive's material to the colour-pass shader named by its runtime shaderId with the
// kWantsTextures bit removed; ids with no table entry are skipped.
void wsModel::bindShaderParameters() {
    wsShaderManager* shaders = wsShaderManager::get();
    if (!shaders || !header) return;
    for (uint32_t i = 0; i < header->primitiveCount; ++i) {
        const uint32_t id =
            static_cast<uint32_t>(primitives[i].shaderId) & ~wsShaderManager::kWantsTextures;
        // No shader sits at 104 to 107.
        if (id >= 104 && id <= 107) continue;
        if (wsShader* shader = shaders->tableEntry(wsShaderManager::kColourPass, id))
            shader->bindMaterialParameters(materials[primitives[i].material()]);
    }
}
