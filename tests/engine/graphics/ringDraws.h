#pragma once

// Header only: reads back what draws from the renderer's dynamic ring took, on the null device.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/graphics/wsDynamicGeometryRing.h"
#include "engine/graphics/wsRenderer.h"
#include "platform/graphics/pfDeviceRecord.h"

// One draw from the ring: its type, texture, vertices and indices (made relative to its first
// vertex).
struct RingDraw {
    pfPrimitiveType type = pfPrimitiveType::triangleList;
    pfBaseTexture* texture = nullptr;
    uint32_t primitives = 0;
    std::vector<wsImmediateVertex> vertices;
    std::vector<uint32_t> indices;
};

inline uint32_t indexCountOf(pfPrimitiveType type, uint32_t primitives) {
    switch (type) {
        case pfPrimitiveType::lineList: return primitives * 2;
        case pfPrimitiveType::triangleFan: return primitives + 2;
        default: return primitives * 3;
    }
}

inline RingDraw readRingDraw(const pfDrawRecord& draw) {
    RingDraw drawn;
    drawn.type = draw.type;
    drawn.texture = draw.texture0;
    drawn.primitives = draw.primitiveCount;
    const uint32_t count = indexCountOf(draw.type, draw.primitiveCount);
    void* data = nullptr;
    uint32_t vertexCount = 0;
    if (draw.indices->lock(draw.start * 4, count * 4, &data, 0) == pfResults::ok) {
        const uint32_t* indices = static_cast<const uint32_t*>(data);
        for (uint32_t i = 0; i < count; ++i) {
            drawn.indices.push_back(indices[i] - draw.minVertex);
            vertexCount = std::max(vertexCount, drawn.indices.back() + 1);
        }
        draw.indices->unlock();
    }
    const uint32_t stride = sizeof(wsImmediateVertex);
    if (vertexCount && draw.stream0->lock(draw.minVertex * stride, vertexCount * stride, &data,
                                          0) == pfResults::ok) {
        drawn.vertices.resize(vertexCount);
        std::memcpy(drawn.vertices.data(), data, vertexCount * stride);
        draw.stream0->unlock();
    }
    return drawn;
}

// Every draw the renderer made from its ring since the record was last cleared, but the frame's
// copy of its colour target onto the back buffer; the record is cleared.
inline std::vector<RingDraw> takeRingDraws(wsRenderer& renderer) {
    std::vector<RingDraw> found;
    const auto isFrameCopy = [&renderer](const pfDrawRecord& draw) {
        for (pfTexture* target : renderer.colourTargetTextures)
            if (target && draw.texture0 == target) return true;
        return false;
    };
    for (const pfDrawRecord& draw : renderer.device->record().draws) {
        if (draw.stream0 == renderer.ring.vertexBuffer() && !isFrameCopy(draw))
            found.push_back(readRingDraw(draw));
    }
    renderer.device->record().clear();
    return found;
}
