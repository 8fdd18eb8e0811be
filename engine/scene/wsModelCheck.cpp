// The model file's checks: every section, record, range, index and link is tested against the
// file before anything uses it, in 64-bit arithmetic.
#include <cstring>

#include "engine/graphics/wsVertexDeclarations.h"
#include "engine/scene/wsModel.h"

namespace {

constexpr uint64_t kSkinPadding = 32;

uint64_t padded(uint64_t bytes) { return (bytes + kSkinPadding - 1) / kSkinPadding * kSkinPadding; }

bool inside(uint64_t offset, uint64_t bytes, uint64_t size) {
    return offset <= size && bytes <= size - offset;
}

}  // namespace

void wsModel::clearSections() {
    header = nullptr;
    materials = nullptr;
    materialParameters = nullptr;
    primitives = nullptr;
    meshes = nullptr;
    primitiveLists = nullptr;
    vertexData = nullptr;
    indexData = nullptr;
    skinGroups_.clear();
    meshVisible.clear();
}

bool wsModel::parseHeader() {
    clearSections();
    if (image.size() < sizeof(wsModelHeader)) return false;
    header = reinterpret_cast<const wsModelHeader*>(image.data());
    const bool valid = header->magic == wsModelHeader::kMagic &&
                       header->version == wsModelHeader::kVersion && header->materialCount != 0 &&
                       header->meshCount != 0 && header->primitiveCount != 0 && checkSections() &&
                       checkPrimitives() && checkMeshes() && checkSkin();
    if (!valid) {
        clearSections();
        return false;
    }
    meshVisible.resize(header->meshCount / 8 + 1, 0xFF);
    boundsHalfLargest = header->halfLargestExtent;
    const elVec3 half(header->boundsSize[0] / 2, header->boundsSize[1] / 2,
                      header->boundsSize[2] / 2);
    boundsRadius = half.length();
    return true;
}

bool wsModel::checkSections() {
    const wsModelHeader& h = *header;
    const uint64_t size = image.size();
    const uint32_t indexBytes = h.flags & wsModelHeader::kIndex16 ? 2 : 4;
    // Records are read in place: their sections keep their natural alignment.
    if ((h.materialOffset | h.meshOffset | h.primitiveOffset | h.vertexOffset) & 3) return false;
    if ((h.primitiveListOffset & 1) || (h.indexOffset & (indexBytes - 1))) return false;
    if (h.parameterCount && (h.parameterOffset & 3)) return false;
    if (h.skinGroupCount && (h.skinOffset & 3)) return false;

    uint64_t vertexBytes = 0;
    for (uint32_t streamSize : h.streamSizes) vertexBytes += uint64_t(streamSize) * 4;
    if (!inside(h.materialOffset, uint64_t(h.materialCount) * sizeof(wsModelMaterial), size) ||
        !inside(h.meshOffset, uint64_t(h.meshCount) * sizeof(wsModelMesh), size) ||
        !inside(h.primitiveOffset, uint64_t(h.primitiveCount) * sizeof(wsModelPrimitive), size) ||
        !inside(h.vertexOffset, vertexBytes, size) ||
        !inside(h.indexOffset, uint64_t(h.indexCount) * indexBytes, size) ||
        !inside(h.primitiveListOffset, 0, size))
        return false;
    if (h.parameterCount &&
        !inside(h.parameterOffset, uint64_t(h.parameterCount) * sizeof(wsModelParameter), size))
        return false;

    uint8_t* base = image.data();
    materials = reinterpret_cast<wsModelMaterial*>(base + h.materialOffset);
    meshes = reinterpret_cast<wsModelMesh*>(base + h.meshOffset);
    primitives = reinterpret_cast<wsModelPrimitive*>(base + h.primitiveOffset);
    primitiveLists = reinterpret_cast<const int16_t*>(base + h.primitiveListOffset);
    vertexData = base + h.vertexOffset;
    indexData = base + h.indexOffset;
    if (h.parameterCount)
        materialParameters = reinterpret_cast<const wsModelParameter*>(base + h.parameterOffset);
    for (uint32_t i = 0; i < h.materialCount; ++i) {
        const wsModelMaterial& material = materials[i];
        if (uint64_t(material.firstParameter) + material.parameterCount > h.parameterCount)
            return false;
    }
    return true;
}

bool wsModel::checkPrimitives() {
    const wsModelHeader& h = *header;
    const bool index16 = h.flags & wsModelHeader::kIndex16;
    for (uint32_t i = 0; i < h.primitiveCount; ++i) {
        const wsModelPrimitive& p = primitives[i];
        if (p.material() >= h.materialCount || p.stream >= wsModelHeader::kStreams) return false;
        // Every vertex the draw may read lies inside its stream: the stride holds the layout,
        // the range and every index stay below the stream's vertex count.
        const uint32_t layout = vertexLayoutForFormat(p.key);
        if (p.stride == 0 || p.stride < vertexLayoutStride(layout)) return false;
        const uint64_t streamVertices = uint64_t(h.streamSizes[p.stream]) * 4 / p.stride;
        if (uint64_t(p.firstVertex) + p.vertexCount > streamVertices) return false;
        if (uint64_t(p.firstIndex) + p.indexCount > h.indexCount || p.indexCount % 3) return false;
        for (uint32_t k = 0; k < p.indexCount; ++k) {
            const uint64_t at = uint64_t(p.firstIndex) + k;
            uint32_t index;
            if (index16) {
                uint16_t small;
                std::memcpy(&small, indexData + at * 2, 2);
                index = small;
            } else {
                std::memcpy(&index, indexData + at * 4, 4);
            }
            if (index >= streamVertices) return false;
        }
    }
    return true;
}

bool wsModel::checkMeshes() {
    const wsModelHeader& h = *header;
    const uint64_t listEntries = (image.size() - h.primitiveListOffset) / sizeof(int16_t);
    for (uint32_t m = 0; m < h.meshCount; ++m) {
        const wsModelMesh& mesh = meshes[m];
        if (mesh.parent < -1 || mesh.parent >= static_cast<int64_t>(h.meshCount)) return false;
        if (mesh.skinGroup < -1 || mesh.skinGroup >= static_cast<int64_t>(h.skinGroupCount))
            return false;
        // The list ends with -1 inside the file and names primitives that exist.
        uint64_t entry = mesh.firstListEntry;
        for (;; ++entry) {
            if (entry >= listEntries) return false;
            const int16_t primitive = primitiveLists[entry];
            if (primitive == -1) break;
            if (primitive < 0 || static_cast<uint32_t>(primitive) >= h.primitiveCount) return false;
        }
    }
    // The parent links form a forest: following them from any mesh reaches a root. A mesh
    // counts as settled once its chain is known to end.
    vectorfast<uint8_t> state(h.meshCount, 0);  // 0 unseen, 1 on the current walk, 2 settled
    for (uint32_t m = 0; m < h.meshCount; ++m) {
        int32_t at = static_cast<int32_t>(m);
        while (at != -1 && state[at] == 0) {
            state[at] = 1;
            at = meshes[at].parent;
        }
        if (at != -1 && state[at] == 1) return false;
        for (at = static_cast<int32_t>(m); at != -1 && state[at] == 1; at = meshes[at].parent)
            state[at] = 2;
    }
    return true;
}

bool wsModel::checkSkin() {
    const wsModelHeader& h = *header;
    if (h.skinGroupCount == 0) return true;
    const uint64_t size = image.size();
    const uint64_t table = padded(uint64_t(h.skinGroupCount) * 4);
    if (!inside(h.skinOffset, table, size)) return false;
    const uint8_t* base = image.data() + h.skinOffset;
    skinGroups_.resize(h.skinGroupCount);
    for (uint32_t g = 0; g < h.skinGroupCount; ++g) {
        uint32_t offset;
        std::memcpy(&offset, base + uint64_t(g) * 4, 4);
        const uint64_t group = uint64_t(h.skinOffset) + table + offset;
        if ((group & 3) || !inside(group, kSkinPadding, size)) return false;
        uint32_t bones;
        std::memcpy(&bones, image.data() + group, 4);
        const uint64_t meshesAt = group + kSkinPadding;
        const uint64_t bindsAt = meshesAt + padded(uint64_t(bones) * 4) + uint64_t(bones) * 32;
        if (!inside(meshesAt, padded(uint64_t(bones) * 4), size) ||
            !inside(bindsAt, uint64_t(bones) * sizeof(elMatrix34), size))
            return false;
        const auto* boneMeshes = reinterpret_cast<const int32_t*>(image.data() + meshesAt);
        for (uint32_t b = 0; b < bones; ++b) {
            if (boneMeshes[b] < 0 || static_cast<uint32_t>(boneMeshes[b]) >= h.meshCount)
                return false;
        }
        skinGroups_[g] = SkinGroup{bones, boneMeshes,
                                   reinterpret_cast<const elMatrix34*>(image.data() + bindsAt)};
    }
    return true;
}
