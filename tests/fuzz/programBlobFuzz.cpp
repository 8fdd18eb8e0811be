// A stored GPU program made into vertex and pixel programs on the null device, and its constant
// table read by index and by name and its constants set, as the shader manager uses it.
#include <algorithm>
#include <string>

#include "platform/graphics/pfConstantTable.h"
#include "tests/fuzz/nullDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pfDevice* device = fuzzNullDevice();
    pfVertexProgram* vertex = nullptr;
    if (!pfFailed(device->createVertexProgram(data, size, &vertex))) vertex->release();
    pfPixelProgram* pixel = nullptr;
    if (!pfFailed(device->createPixelProgram(data, size, &pixel))) pixel->release();

    pfConstantTable* table = nullptr;
    if (pfFailed(pfGetProgramConstantTable(data, size, &table))) return 0;
    pfConstantTableDesc desc;
    table->getDesc(desc);
    for (uint32_t i = 0; i < desc.constants && i < 64; ++i) {
        const pfConstantHandle handle = table->getConstant(0, i);
        pfConstantDesc constant;
        uint32_t count = 1;
        if (pfFailed(table->getConstantDesc(handle, &constant, &count))) continue;
        table->getConstantByName(0, std::string(constant.name).c_str());
        table->getSamplerIndex(handle);
        // Values for every element, as far as the arrays below reach.
        static const pfMatrix matrices[pfVertexRegisterCount / 4] = {};
        static const pfVector4 vectors[pfVertexRegisterCount] = {};
        const uint32_t elements = constant.elements;
        table->setMatrixArray(device, handle, matrices, std::min<uint32_t>(elements, 64));
        table->setVectorArray(device, handle, vectors, std::min<uint32_t>(elements, 256));
        table->setFloat(device, handle, 1.0f);
    }
    table->release();
    return 0;
}
