#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The geometry of a DirectX ".x" file in its text form ("xof 0302txt" or "xof 0303txt"): every
// Mesh in the file, placed by the frame transforms around it, as one triangle list with its
// materials. Polygons become triangle fans; corners whose positions and normals differ become
// vertices of their own. Templates and objects other than frames, meshes, normals, texture
// coordinates and materials are skipped. Binary and compressed files are not read.

struct pfXMaterial {
    std::string name;
    float diffuse[4] = {1, 1, 1, 1};
    float power = 0.0f;
    float specular[3] = {};
    float emissive[3] = {};
    std::string textureFilename;  // as written in the file, may be empty
};

struct pfXMeshData {
    std::vector<float> positions;             // three a vertex
    std::vector<float> normals;               // three a vertex, or empty
    std::vector<float> texCoords;             // two a vertex, or empty
    std::vector<uint32_t> indices;            // three a triangle
    std::vector<uint32_t> triangleMaterials;  // a material index per triangle
    std::vector<pfXMaterial> materials;

    size_t vertexCount() const { return positions.size() / 3; }
};

// False for anything this reader cannot take or that is malformed (counts that do not match,
// indices out of range, unbalanced braces, files without a mesh).
bool pfReadXFile(const void* data, size_t size, pfXMeshData& mesh);
