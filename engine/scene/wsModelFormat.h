#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/elMatrix34.h"

// The model file ".bdae", little-endian, read whole and used in place: a 128-byte header, then
// sections placed by byte offsets from the start of the file. Fields marked "runtime" are filled
// by the loader and their stored values ignored. On the original 32-bit layout some runtime
// fields held pointers (texture references, the owning model, constant handles); here they stay
// unused and the model keeps side tables instead.

struct wsModelHeader {
    static constexpr uint32_t kMagic = 0x42444145;  // "EADB"
    static constexpr uint32_t kVersion = 35;
    static constexpr uint32_t kIndex16 = 0x1;  // flags: 16-bit indices, else 32-bit
    static constexpr uint32_t kStreams = 8;

    uint32_t magic;
    uint32_t version;
    uint32_t flags;
    uint32_t materialCount;
    uint32_t parameterCount;
    uint32_t meshCount;
    uint32_t primitiveCount;
    uint32_t skinGroupCount;
    uint32_t streamSizes[kStreams];  // in 4-byte units
    uint32_t indexCount;
    uint32_t materialOffset;
    uint32_t parameterOffset;
    uint32_t meshOffset;
    uint32_t skinOffset;
    uint32_t primitiveOffset;
    uint32_t primitiveListOffset;
    uint32_t vertexOffset;
    uint32_t indexOffset;
    float boundsSize[3];
    float boundsCentre[3];
    float halfLargestExtent;
};
static_assert(sizeof(wsModelHeader) == 128);

struct wsModelMaterial {
    static constexpr uint32_t kTextureSlots = 8;
    static constexpr uint32_t kUnsupportedType = 255;

    char name[64];
    char textureNames[kTextureSlots][32];       // empty: no texture; an extension is ignored
    uint32_t textureReferences[kTextureSlots];  // unused: the model's side table holds them
    float mipBias[kTextureSlots];
    int32_t renderBucket;   // runtime: the blend class (0-5) the material's shader gives it
    uint32_t drawOrder;     // low byte: the draw-order byte
    uint32_t cull;          // 0 culls clockwise faces, 1 counter-clockwise ones, other none
    uint32_t addressBits;   // stage s: bit 2s clamps V and W, bit 2s + 1 clamps U
    int32_t animationNode;  // runtime: the animation channel of the material, or -1
    uint32_t parameterCount;
    uint32_t firstParameter;
    uint32_t typeCode;       // 1-76 pick a shader by type; runtime 255: unsupported format
    uint32_t ownerModel;     // runtime: the record's offset in its model's image
    uint32_t materialFlags;  // runtime
};
static_assert(sizeof(wsModelMaterial) == 424);

struct wsModelParameter {
    char name[28];        // a shader constant name
    uint32_t handles[4];  // runtime: constant handles, vertex then pixel, by handle set
    uint32_t kind;        // 2 one float, 3-5 a vector
    float value[4];
};
static_assert(sizeof(wsModelParameter) == 64);

// A mesh: one node of the model's hierarchy.
struct wsModelMesh {
    static constexpr uint8_t kBillboard = 0x1;

    char name[32];        // matched without regard to case
    float transform[12];  // elMatrix34: three axis rows, then the translation
    float firstVector[3];
    float secondVector[3];
    // Reserved in the original layout; the writer puts the mesh's bounding sphere (in its own
    // space) here for the per-mesh cull.
    float cullCentre[3];
    float cullRadius;
    uint32_t firstListEntry;
    int32_t parent;  // -1 for a root
    uint32_t reserved[3];
    int32_t skinGroup;  // -1 when not skinned
    uint32_t reserved2;
    uint8_t flags;
    uint8_t reserved3[3];
    int32_t animationNode;  // runtime: the animation channel that drives the mesh, or -1

    elMatrix34 localTransform() const {
        elMatrix34 m;
        std::memcpy(&m.rows[0], transform, sizeof transform);
        return m;
    }
    // The name up to its first zero byte, or the whole field when it has none.
    std::string nameString() const { return std::string(name, strnlen(name, sizeof name)); }
};
static_assert(sizeof(wsModelMesh) == 156);
static_assert(sizeof(elMatrix34) == 48);

// One indexed triangle list.
struct wsModelPrimitive {
    static constexpr uint32_t kMaterialMask = 0xFFF;
    static constexpr uint32_t kFormatMask = 0x03FFF000;
    static constexpr uint32_t kHalfPrecision = 0x30000000;

    uint32_t key;  // bits 0-11 material, 12-25 vertex format, 28-29 half precision
    uint16_t stride;
    uint16_t stream;
    uint32_t firstVertex;
    uint32_t vertexCount;
    uint32_t firstIndex;
    uint32_t indexCount;
    int32_t shaderId;      // runtime
    uint32_t declaration;  // runtime: the vertex layout id
    uint32_t reserved[4];

    uint32_t material() const { return key & kMaterialMask; }
};
static_assert(sizeof(wsModelPrimitive) == 48);

// Vertex format bits of a primitive key.
namespace wsModelFormat {
constexpr uint32_t normal = 0x1000;
constexpr uint32_t texCoord0 = 0x2000;
constexpr uint32_t texCoord1 = 0x4000;
constexpr uint32_t texCoord2 = 0x8000;
constexpr uint32_t colour = 0x80000;
constexpr uint32_t tangent = 0x200000;
constexpr uint32_t skin = 0x2000000;
constexpr uint32_t halfPrecision = 0x10000000;
}  // namespace wsModelFormat
