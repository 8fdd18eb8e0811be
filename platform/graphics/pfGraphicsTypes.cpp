/*
 * Turns a primitive count into the vertices a draw reads. Lists multiply, and strips and fans
 * share vertices with their neighbours.
 */
#include "platform/graphics/pfGraphicsTypes.h"

uint32_t pfVertexCountOf(pfPrimitiveType type, uint32_t primCount) {
    // Without this early return, zero strip primitives would give 1 or 2 vertices.
    if (primCount == 0) return 0;
    switch (type) {
        case pfPrimitiveType::pointList: return primCount;
        case pfPrimitiveType::lineList: return primCount * 2;
        case pfPrimitiveType::lineStrip: return primCount + 1;
        case pfPrimitiveType::triangleList: return primCount * 3;
        case pfPrimitiveType::triangleStrip:
        case pfPrimitiveType::triangleFan: return primCount + 2;
    }
    return 0;
}
