#pragma once

#include <cstdint>
#include <vector>

#include "platform/kernel/pfResult.h"
#include "platform/kernel/pfUnknown.h"
#include "platform/graphics/pfVertexDeclaration.h"
#include "platform/graphics/pfXFile.h"

class pfDevice;
class pfIndexBuffer;
class pfVertexBuffer;

namespace pfMeshOption {
constexpr uint32_t use32BitIndices = 0x1;  // otherwise 16-bit while the vertices fit
constexpr uint32_t managed = 0x2;          // buffers in the managed pool, else the default one
}  // namespace pfMeshOption

// A triangle list in one vertex buffer (stream 0) and one index buffer, as meshes read from
// ".x" files are.
class pfMesh : public pfUnknown {
public:
    uint32_t getNumVertices() const { return vertices_; }
    uint32_t getNumFaces() const { return faces_; }
    uint32_t getNumBytesPerVertex() const { return stride_; }
    uint32_t getOptions() const { return options_; }
    const std::vector<pfVertexElement>& declaration() const { return declaration_; }
    // With a reference added.
    pfResult getVertexBuffer(pfVertexBuffer** buffer);
    pfResult getIndexBuffer(pfIndexBuffer** buffer);
    // A copy in another layout (stream 0 only): attributes the layouts share are copied,
    // float vectors of another width are cut or padded with zeros, the rest are zeros.
    pfResult cloneMesh(uint32_t options, const pfVertexElement* declaration, pfDevice* device,
                       pfMesh** clone);

private:
    friend pfResult pfMakeMesh(pfDevice* device, uint32_t options,
                               std::vector<pfVertexElement> declaration, uint32_t vertices,
                               uint32_t faces, pfMesh** mesh);
    friend pfResult pfLoadMeshFromXInMemory(const void* data, uint32_t size, uint32_t options,
                                            pfDevice* device, std::vector<pfXMaterial>* materials,
                                            uint32_t* materialCount, pfMesh** mesh);
    pfMesh() = default;
    ~pfMesh() override;

    pfVertexBuffer* vertexBuffer_ = nullptr;
    pfIndexBuffer* indexBuffer_ = nullptr;
    std::vector<pfVertexElement> declaration_;
    uint32_t stride_ = 0;
    uint32_t vertices_ = 0;
    uint32_t faces_ = 0;
    uint32_t options_ = 0;
};

// An empty mesh with buffers for that many vertices and triangles.
pfResult pfMakeMesh(pfDevice* device, uint32_t options, std::vector<pfVertexElement> declaration,
                    uint32_t vertices, uint32_t faces, pfMesh** mesh);

// A mesh from a text ".x" file in memory (pfXFile.h) with position, and normal and texture
// coordinate 0 when the file has them. materials (may be null) receives the file's materials,
// materialCount (may be null) how many there are.
pfResult pfLoadMeshFromXInMemory(const void* data, uint32_t size, uint32_t options,
                                 pfDevice* device, std::vector<pfXMaterial>* materials,
                                 uint32_t* materialCount, pfMesh** mesh);
