// A text ".x" mesh loaded from memory on the null device with its materials, then cloned into
// another vertex layout as models are.
#include <vector>

#include "platform/graphics/pfMesh.h"
#include "tests/fuzz/nullDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pfDevice* device = fuzzNullDevice();
    std::vector<pfXMaterial> materials;
    uint32_t materialCount = 0;
    pfMesh* mesh = nullptr;
    if (pfFailed(pfLoadMeshFromXInMemory(data, static_cast<uint32_t>(size), pfMeshOption::managed,
                                         device, &materials, &materialCount, &mesh))) {
        return 0;
    }
    const pfVertexElement layout[] = {
        {0, 0, pfDeclType::float3, pfDeclMethod::defaultMethod, pfDeclUsage::position, 0},
        {0, 12, pfDeclType::float4, pfDeclMethod::defaultMethod, pfDeclUsage::normal, 0},
        {0, 28, pfDeclType::float2, pfDeclMethod::defaultMethod, pfDeclUsage::texCoord, 0},
        pfDeclEnd};
    pfMesh* clone = nullptr;
    if (!pfFailed(mesh->cloneMesh(pfMeshOption::use32BitIndices | pfMeshOption::managed, layout,
                                  device, &clone))) {
        clone->release();
    }
    mesh->release();
    return 0;
}
