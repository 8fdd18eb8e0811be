// Models from text ".x" meshes: the mesh is read at load and laid out as a model file of its own
// (one mesh, one primitive of positions, normals and texture coordinates, up to sixteen
// materials), so that everything after the load treats it like any other model.
#include <algorithm>
#include <cstring>

#include "engine/core/elLoadFailure.h"
#include "engine/scene/wsModel.h"
#include "platform/graphics/pfXFile.h"

namespace {

constexpr uint32_t kMaxMaterials = 16;
constexpr uint32_t kVertexFloats = 8;  // position, normal, texture coordinate

// Copies at most N-1 bytes and writes no terminator, so a longer name is cut; the image is zeroed
// before any name is copied, which leaves the rest of the field zero.
template <size_t N>
void copyName(char (&field)[N], const std::string& text) {
    const size_t length = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), length);
}

// The texture file's name without its folder (its extension is dropped when it is bound).
std::string textureName(const std::string& path) {
    // Either separator ends the folder part, so maps\wood/oak.png gives oak.png, and a bare name
    // comes back unchanged.
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool wsModel::loadXModel(const char* path) {
    // This is set before any step can fail, so a refused load still marks the model as an .x
    // model.
    isXModel = 1;
    elFileImage file;
    if (!readFileImage(path, file)) {
        elReportUnreadableFile(path);
        return false;
    }
    fileSize = static_cast<uint32_t>(file.size());
    pfXMeshData mesh;
    if (!pfReadXFile(file.data(), file.size(), mesh)) {
        elReportLoadFailure(path, "not a text mesh file this reader understands");
        return false;
    }

    const uint64_t vertices = mesh.vertexCount();
    const uint64_t indices = mesh.indices.size();
    // Sixteen-bit indices are used as long as every vertex number fits: 65536 vertices have
    // indices 0 to 65535.
    const bool index16 = vertices <= 0x10000;
    // A mesh without materials still gets one unnamed record, and materials past sixteen are
    // dropped.
    const uint32_t materialCount =
        std::clamp<uint32_t>(static_cast<uint32_t>(mesh.materials.size()), 1, kMaxMaterials);
    // The image is laid out in this order: header, material records, one mesh, one primitive, a
    // four-byte primitive list, vertices of eight floats (32 bytes), then indices; 100 vertices
    // and 300 sixteen-bit indices take 3200 and 600 bytes.
    const uint64_t materialsAt = sizeof(wsModelHeader);
    const uint64_t meshAt = materialsAt + uint64_t(materialCount) * sizeof(wsModelMaterial);
    const uint64_t primitiveAt = meshAt + sizeof(wsModelMesh);
    const uint64_t listAt = primitiveAt + sizeof(wsModelPrimitive);
    const uint64_t vertexAt = listAt + 4;
    const uint64_t indexAt = vertexAt + vertices * kVertexFloats * 4;
    const uint64_t total = indexAt + indices * (index16 ? 2 : 4);
    // The sizes are checked in 64 bits before the header's 32-bit fields take them.
    if (vertices * kVertexFloats > UINT32_MAX || total > UINT32_MAX || !image.allocate(total)) {
        elReportLoadFailure(path, "too large to hold as a model");
        return false;
    }
    // Zeroing leaves normals and texture coordinates at zero when the file has none, and ends
    // every copied name.
    std::memset(image.data(), 0, total);
    uint8_t* base = image.data();

    auto* h = reinterpret_cast<wsModelHeader*>(base);
    h->magic = wsModelHeader::kMagic;
    h->version = wsModelHeader::kVersion;
    h->flags = index16 ? wsModelHeader::kIndex16 : 0;
    h->materialCount = materialCount;
    h->meshCount = 1;
    h->primitiveCount = 1;
    h->streamSizes[0] = static_cast<uint32_t>(vertices * kVertexFloats);
    h->indexCount = static_cast<uint32_t>(indices);
    h->materialOffset = static_cast<uint32_t>(materialsAt);
    h->meshOffset = static_cast<uint32_t>(meshAt);
    h->primitiveOffset = static_cast<uint32_t>(primitiveAt);
    h->primitiveListOffset = static_cast<uint32_t>(listAt);
    h->vertexOffset = static_cast<uint32_t>(vertexAt);
    h->indexOffset = static_cast<uint32_t>(indexAt);

    auto* materialRecords = reinterpret_cast<wsModelMaterial*>(base + materialsAt);
    for (uint32_t m = 0; m < materialCount; ++m) {
        materialRecords[m].cull = 1;
        materialRecords[m].animationNode = -1;
        if (m < mesh.materials.size()) {
            copyName(materialRecords[m].name, mesh.materials[m].name);
            copyName(materialRecords[m].textureNames[0],
                     textureName(mesh.materials[m].textureFilename));
        }
    }
    auto* meshRecord = reinterpret_cast<wsModelMesh*>(base + meshAt);
    const elMatrix34 identity;
    std::memcpy(meshRecord->transform, &identity, sizeof meshRecord->transform);
    meshRecord->parent = -1;
    meshRecord->skinGroup = -1;
    meshRecord->animationNode = -1;
    auto* primitive = reinterpret_cast<wsModelPrimitive*>(base + primitiveAt);
    primitive->key = wsModelFormat::normal | wsModelFormat::texCoord0;
    primitive->stride = kVertexFloats * 4;
    primitive->vertexCount = static_cast<uint32_t>(vertices);
    primitive->indexCount = static_cast<uint32_t>(indices);
    // Two 16-bit values fill the four bytes kept for the list: primitive 0, then -1.
    const int16_t list[2] = {0, -1};
    std::memcpy(base + listAt, list, sizeof list);

    // Positions (and normals with them) mirrored on x; the bounds start at the origin.
    float low[3] = {}, high[3] = {};
    auto* out = reinterpret_cast<float*>(base + vertexAt);
    for (uint64_t v = 0; v < vertices; ++v, out += kVertexFloats) {
        for (int axis = 0; axis < 3; ++axis) {
            out[axis] = mesh.positions[v * 3 + axis] * (axis == 0 ? -1.0f : 1.0f);
            // Because low and high start at zero, a mesh whose mirrored x runs from 2 to 5 gets
            // bounds 0 to 5 on that axis.
            low[axis] = std::min(low[axis], out[axis]);
            high[axis] = std::max(high[axis], out[axis]);
            if (!mesh.normals.empty())
                out[3 + axis] = mesh.normals[v * 3 + axis] * (axis == 0 ? -1.0f : 1.0f);
        }
        // The file holds two texture coordinates per vertex, and they go to the last two of the
        // eight floats.
        if (!mesh.texCoords.empty()) {
            out[6] = mesh.texCoords[v * 2];
            out[7] = mesh.texCoords[v * 2 + 1];
        }
    }
    for (uint64_t i = 0; i < indices; ++i) {
        const uint32_t index = mesh.indices[i];
        if (index16) {
            const uint16_t small = static_cast<uint16_t>(index);
            std::memcpy(base + indexAt + i * 2, &small, 2);
        } else {
            std::memcpy(base + indexAt + i * 4, &index, 4);
        }
    }
    float largest = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        h->boundsSize[axis] = high[axis] - low[axis];
        // High minus half the size is the midpoint: bounds -2 to 6 give a size of 8 and a centre
        // of 2.
        h->boundsCentre[axis] = high[axis] - h->boundsSize[axis] / 2;
        largest = std::max(largest, h->boundsSize[axis]);
    }
    // This is half the largest axis size, so sizes 8, 3 and 5 give 4.
    h->halfLargestExtent = largest / 2;

    const char* refusal = nullptr;
    // The built image goes through the same header check as a model file, and it is released when
    // refused.
    if (!parseHeader(refusal)) {
        elReportLoadFailure(path, refusal);
        image.release();
        return false;
    }
    // The only mesh starts visible.
    meshVisible.clear();
    meshVisible.push_back(1);
    return true;
}
