#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/elMatrix34.h"

// Writes model files (".bdae", version 35) from a mesh description. Every primitive's vertices
// follow the engine's vertex layout for the model's vertex format (one table serves both), in
// vertex stream 0; indices are 16-bit when every vertex number fits. Each mesh also gets its
// bounding sphere in its own space, for the per-mesh cull.
struct elModelVertex {
    float position[3] = {};
    float normal[3] = {0, 0, 1};
    float uv[3][2] = {};
    uint32_t colour = 0xFFFFFFFF;  // 0xAARRGGBB
    float tangent[4] = {1, 0, 0, 1};
    uint8_t boneIndices[4] = {};  // bone slots of the mesh's skin group
    float boneWeights[4] = {1, 0, 0, 0};
};

struct elModelParameterDesc {
    std::string name;   // at most 27 characters: a shader constant
    uint32_t kind = 3;  // 2 one float, 3-5 a vector
    float value[4] = {};
};

struct elModelMaterialDesc {
    std::string name;                   // at most 63 characters
    std::vector<std::string> textures;  // up to 8, each at most 31 characters
    uint32_t type = 0;                  // 1-76 pick a shader by type; 0 by name
    uint32_t cull = 0;
    uint32_t addressBits = 0;
    uint8_t drawOrder = 0;
    float mipBias[8] = {};
    std::vector<elModelParameterDesc> parameters;
};

struct elModelMeshDesc {
    struct Part {
        uint32_t material = 0;
        std::vector<elModelVertex> vertices;
        std::vector<uint32_t> indices;  // three a triangle, into vertices
    };
    std::string name;  // at most 31 characters
    elMatrix34 transform;
    int32_t parent = -1;
    int32_t skinGroup = -1;
    bool billboard = false;
    float firstVector[3] = {};
    float secondVector[3] = {};
    std::vector<Part> parts;  // one primitive each
};

struct elModelSkinDesc {
    std::vector<int32_t> boneMeshes;
    std::vector<elMatrix34> inverseBinds;
};

struct elModelDesc {
    // Vertex format bits (wsModelFormat): the attributes each vertex carries beside its
    // position. Skinning and tangents exist only in half precision.
    uint32_t format = 0x1000 | 0x2000;
    bool halfPrecision = false;
    std::vector<elModelMaterialDesc> materials;
    std::vector<elModelMeshDesc> meshes;
    std::vector<elModelSkinDesc> skins;
};

// The file; empty, with the reason, for a format the engine has no layout for, names that do not
// fit, indices out of range, a missing material, mesh or skin, or an empty model.
std::string elWriteModel(const elModelDesc& model, std::string& error);
