/*
 * Reads a program blob's constant list into a table and writes constants into the device's vertex
 * or pixel registers for that program. A handle holds the table's 16-bit serial in its high half
 * and the constant's index plus one in its low half, so 0 is never a valid handle and a handle
 * from another table is refused unless the serials coincide. Every setter flattens its values to
 * floats and goes through write, which reads the touched registers, overlays the new components
 * and stores them back.
 */
#include "platform/graphics/pfConstantTable.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/graphics/pfDevice.h"

namespace {

// Serials start at 1 and are shared by every table in the process.
std::atomic<uint32_t> nextSerial{1};

uint32_t takeSerial() {
    for (;;) {
        // Only the low 16 bits are kept, so serials wrap after 65535 tables; 0 is skipped so no
        // handle is 0.
        uint32_t serial = nextSerial.fetch_add(1) & 0xFFFF;
        if (serial != 0) return serial;
    }
}

}  // namespace

pfResult pfGetProgramConstantTable(const void* blob, size_t size, pfConstantTable** table) {
    if (!table) return pfResults::invalidCall;
    *table = nullptr;
    pfProgramInfo info;
    // Tables of 0xFFFF constants or more are refused, so index + 1 fits the handle's low 16 bits.
    if (!pfReadProgramBlob(blob, size, info) || info.constants.size() >= 0xFFFF) {
        return pfResults::invalidCall;
    }
    *table = new pfConstantTable(std::move(info));
    return pfResults::ok;
}

pfConstantTable::pfConstantTable(pfProgramInfo info)
    : info_(std::move(info)), serial_(takeSerial()) {}

const pfProgramConstant* pfConstantTable::constantOf(pfConstantHandle handle) const {
    uint32_t index = handle & 0xFFFF;
    // Refuses a handle whose serial is not this table's, and the reserved index 0.
    if (handle >> 16 != serial_ || index == 0 || index > info_.constants.size()) return nullptr;
    return &info_.constants[index - 1];
}

pfResult pfConstantTable::getDesc(pfConstantTableDesc& desc) const {
    desc.creator = "pfProgramBlob";
    // The description is fixed apart from the constant count, which comes from the blob.
    desc.version = pfProgramVersion(3, 0);
    desc.constants = uint32_t(info_.constants.size());
    return pfResults::ok;
}

pfConstantHandle pfConstantTable::getConstant(pfConstantHandle parent, uint32_t index) const {
    // Only top-level constants exist: any parent other than 0 gives no handle.
    if (parent != 0 || index >= info_.constants.size()) return 0;
    return serial_ << 16 | (index + 1);
}

pfConstantHandle pfConstantTable::getConstantByName(pfConstantHandle parent,
                                                    const char* name) const {
    if (parent != 0 || !name) return 0;
    for (uint32_t i = 0; i < info_.constants.size(); ++i) {
        if (info_.constants[i].name == name) return serial_ << 16 | (i + 1);
    }
    return 0;
}

pfResult pfConstantTable::getConstantDesc(pfConstantHandle handle, pfConstantDesc* desc,
                                          uint32_t* count) const {
    const pfProgramConstant* c = constantOf(handle);
    if (!c || !desc) return pfResults::invalidCall;
    desc->name = c->name.c_str();
    desc->registerSet = c->isSampler() ? pfRegisterSet::sampler : pfRegisterSet::float4;
    desc->registerIndex = c->registerIndex;
    desc->registerCount = c->registerCount;
    desc->constantClass = c->isSampler()   ? pfConstantClass::object
                          : c->isMatrix()  ? pfConstantClass::matrixColumns
                          : c->columns > 1 ? pfConstantClass::vector
                                           : pfConstantClass::scalar;
    desc->type = c->type;
    desc->rows = c->rows;
    desc->columns = c->columns;
    desc->elements = c->elements;
    desc->structMembers = 0;
    // A sampler counts 4 bytes; an array of two float4x4 matrices gives 2 * 4 * 4 * 4 = 128.
    desc->bytes = c->isSampler() ? 4 : uint32_t(c->elements) * c->rows * c->columns * 4;
    if (count) *count = 1;
    return pfResults::ok;
}

int32_t pfConstantTable::getSamplerIndex(pfConstantHandle handle) const {
    const pfProgramConstant* c = constantOf(handle);
    return c && c->isSampler() ? int32_t(c->registerIndex) : -1;
}

pfResult pfConstantTable::write(pfDevice* device, pfConstantHandle handle, const float* values,
                                uint32_t count) {
    const pfProgramConstant* c = constantOf(handle);
    if (!c || !device || (count > 0 && !values)) return pfResults::invalidCall;
    // Samplers have no float registers, so writing one succeeds without effect.
    if (c->isSampler() || count == 0) return pfResults::ok;
    // Components of one register: a vector's, or a matrix column's.
    uint32_t perRegister = c->isMatrix() ? c->rows : c->columns;
    uint32_t registers = c->registerCount;
    // Values beyond the constant's registers are dropped. For a float3 array of 2 registers given
    // 5 values: perRegister 3, count stays 5, touched is (5 + 2) / 3 = 2; register 0 gets x, y, z
    // and register 1 gets x, y, while register 1's z and both w components keep what the device
    // held.
    count = std::min(count, registers * perRegister);
    uint32_t touched = (count + perRegister - 1) / perRegister;
    float buffer[pfVertexRegisterCount][4];
    bool vertex = info_.stage == pfProgramStage::vertex;
    // Reading the registers first is what keeps the components that are not written.
    pfResult result = vertex
                          ? device->getVertexProgramConstantF(c->registerIndex, buffer[0], touched)
                          : device->getPixelProgramConstantF(c->registerIndex, buffer[0], touched);
    if (pfFailed(result)) return result;
    for (uint32_t k = 0; k < count; ++k) buffer[k / perRegister][k % perRegister] = values[k];
    return vertex ? device->setVertexProgramConstantF(c->registerIndex, buffer[0], touched)
                  : device->setPixelProgramConstantF(c->registerIndex, buffer[0], touched);
}

pfResult pfConstantTable::setFloat(pfDevice* device, pfConstantHandle handle, float value) {
    return write(device, handle, &value, 1);
}

pfResult pfConstantTable::setFloatArray(pfDevice* device, pfConstantHandle handle,
                                        const float* values, uint32_t count) {
    return write(device, handle, values, count);
}

pfResult pfConstantTable::setInt(pfDevice* device, pfConstantHandle handle, int32_t value) {
    // Integers and bools reach the float registers as floats: true becomes 1.0.
    float f = float(value);
    return write(device, handle, &f, 1);
}

pfResult pfConstantTable::setBool(pfDevice* device, pfConstantHandle handle, bool value) {
    float f = value ? 1.0f : 0.0f;
    return write(device, handle, &f, 1);
}

pfResult pfConstantTable::setVector(pfDevice* device, pfConstantHandle handle,
                                    const pfVector4* vector) {
    return setVectorArray(device, handle, vector, 1);
}

pfResult pfConstantTable::setVectorArray(pfDevice* device, pfConstantHandle handle,
                                         const pfVector4* vectors, uint32_t count) {
    const pfProgramConstant* c = constantOf(handle);
    if (!c || c->isMatrix() || (count > 0 && !vectors)) return pfResults::invalidCall;
    // At most elements vectors are taken, and of each only the first columns components: a float2
    // takes x and y.
    count = std::min<uint32_t>(count, c->elements);
    std::vector<float> flat;
    flat.reserve(size_t(count) * c->columns);
    for (uint32_t e = 0; e < count; ++e) {
        const float* v = &vectors[e].x;
        flat.insert(flat.end(), v, v + c->columns);
    }
    return write(device, handle, flat.data(), uint32_t(flat.size()));
}

pfResult pfConstantTable::writeMatrices(pfDevice* device, pfConstantHandle handle,
                                        const pfMatrix* matrices, uint32_t count, bool transpose) {
    const pfProgramConstant* c = constantOf(handle);
    if (!c || !c->isMatrix() || (count > 0 && !matrices)) return pfResults::invalidCall;
    // Each matrix is flattened column by column; with transpose the indices swap, so the program
    // sees M's rows as its columns.
    count = std::min<uint32_t>(count, c->elements);
    std::vector<float> flat;
    flat.reserve(size_t(count) * c->rows * c->columns);
    for (uint32_t e = 0; e < count; ++e) {
        const pfMatrix& m = matrices[e];
        // Column `column` of what the program sees: M's column, or for the transpose M's row.
        for (uint32_t column = 0; column < c->columns; ++column) {
            for (uint32_t row = 0; row < c->rows; ++row) {
                flat.push_back(transpose ? m.m[column][row] : m.m[row][column]);
            }
        }
    }
    return write(device, handle, flat.data(), uint32_t(flat.size()));
}

pfResult pfConstantTable::setMatrix(pfDevice* device, pfConstantHandle handle,
                                    const pfMatrix* matrix) {
    return writeMatrices(device, handle, matrix, 1, false);
}

pfResult pfConstantTable::setMatrixArray(pfDevice* device, pfConstantHandle handle,
                                         const pfMatrix* matrices, uint32_t count) {
    return writeMatrices(device, handle, matrices, count, false);
}

pfResult pfConstantTable::setMatrixTranspose(pfDevice* device, pfConstantHandle handle,
                                             const pfMatrix* matrix) {
    return writeMatrices(device, handle, matrix, 1, true);
}

pfResult pfConstantTable::setMatrixTransposeArray(pfDevice* device, pfConstantHandle handle,
                                                  const pfMatrix* matrices, uint32_t count) {
    return writeMatrices(device, handle, matrices, count, true);
}
