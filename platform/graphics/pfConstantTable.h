#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/pfMatrix.h"
#include "platform/graphics/pfProgramBlob.h"
#include "platform/kernel/pfResult.h"
#include "platform/kernel/pfUnknown.h"

class pfDevice;

// A handle names one top-level constant of one table; 0 names none. Handles are 32-bit
// values (they fit where a 32-bit build kept a pointer) and carry their table's identity, so a
// handle of another table, like the null handle, makes every setter do nothing.
using pfConstantHandle = uint32_t;

enum class pfConstantClass : uint32_t { scalar, vector, matrixColumns, object };
enum class pfRegisterSet : uint32_t { float4, sampler };

struct pfConstantDesc {
    const char* name = nullptr;
    pfRegisterSet registerSet = pfRegisterSet::float4;
    uint32_t registerIndex = 0;
    uint32_t registerCount = 0;
    pfConstantClass constantClass = pfConstantClass::scalar;
    pfConstantType type = pfConstantType::floatType;
    uint32_t rows = 0;
    uint32_t columns = 0;
    uint32_t elements = 0;
    uint32_t structMembers = 0;
    uint32_t bytes = 0;
};

struct pfConstantTableDesc {
    const char* creator = nullptr;
    uint32_t version = 0;
    uint32_t constants = 0;
};

// The named constants of one program, and setters that write them into the device's constant
// registers of the program's stage:
// - setFloat, setInt and setBool write the first component; setVector writes as many
//   components as the constant has; the array setters write element after element and stop
//   at the end of the constant;
// - setMatrix makes the program see the matrix as given, setMatrixTranspose its transpose;
//   matrices are written column by column into consecutive registers (pfProgramBlob.h);
// - setting a sampler does nothing: samplers sit at fixed texture units (getSamplerIndex).
// Integers and booleans are stored as floats.
class pfConstantTable : public pfUnknown {
public:
    pfResult getDesc(pfConstantTableDesc& desc) const;
    // Constant `index` in declaration order; parent must be 0 (constants have no members).
    pfConstantHandle getConstant(pfConstantHandle parent, uint32_t index) const;
    // Exact, case-sensitive name of a top-level constant.
    pfConstantHandle getConstantByName(pfConstantHandle parent, const char* name) const;
    // desc receives one description; count (may be null) receives 1.
    pfResult getConstantDesc(pfConstantHandle handle, pfConstantDesc* desc, uint32_t* count) const;
    // The texture unit of a sampler constant; -1 for anything else.
    int32_t getSamplerIndex(pfConstantHandle handle) const;

    pfResult setFloat(pfDevice* device, pfConstantHandle handle, float value);
    pfResult setFloatArray(pfDevice* device, pfConstantHandle handle, const float* values,
                           uint32_t count);
    pfResult setInt(pfDevice* device, pfConstantHandle handle, int32_t value);
    pfResult setBool(pfDevice* device, pfConstantHandle handle, bool value);
    pfResult setVector(pfDevice* device, pfConstantHandle handle, const pfVector4* vector);
    pfResult setVectorArray(pfDevice* device, pfConstantHandle handle, const pfVector4* vectors,
                            uint32_t count);
    pfResult setMatrix(pfDevice* device, pfConstantHandle handle, const pfMatrix* matrix);
    pfResult setMatrixArray(pfDevice* device, pfConstantHandle handle, const pfMatrix* matrices,
                            uint32_t count);
    pfResult setMatrixTranspose(pfDevice* device, pfConstantHandle handle, const pfMatrix* matrix);
    pfResult setMatrixTransposeArray(pfDevice* device, pfConstantHandle handle,
                                     const pfMatrix* matrices, uint32_t count);

    const pfProgramInfo& info() const { return info_; }

private:
    friend pfResult pfGetProgramConstantTable(const void* blob, size_t size,
                                              pfConstantTable** table);
    explicit pfConstantTable(pfProgramInfo info);

    // The constant of a handle of this table, or null.
    const pfProgramConstant* constantOf(pfConstantHandle handle) const;
    // Writes components [first, first + count) of the constant's flattened values.
    pfResult write(pfDevice* device, pfConstantHandle handle, const float* values, uint32_t count);
    pfResult writeMatrices(pfDevice* device, pfConstantHandle handle, const pfMatrix* matrices,
                           uint32_t count, bool transpose);

    pfProgramInfo info_;
    uint32_t serial_;
};

// Reads the constant table of a stored program (no device is needed).
pfResult pfGetProgramConstantTable(const void* blob, size_t size, pfConstantTable** table);
