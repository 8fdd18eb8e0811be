#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The stored form of a GPU program: its GLSL text together with the constants and samplers it
// declares, so that constant tables can be read without a GPU. A program's GLSL is written
// without a version line; each `uniform` at global scope becomes a constant:
// - float, int, bool, vec2 to vec4 and matrices (mat2 to mat4, matCxR) and arrays of them
//   take consecutive four-float registers in declaration order: one per scalar or vector, one
//   per matrix column, and that again per array element;
// - sampler2D and samplerCube take a texture unit, given as `layout(binding = N)` or else the
//   lowest unit not yet taken, in declaration order.
// Vertex programs have pfVertexRegisterCount registers, pixel programs pfPixelRegisterCount.

enum class pfProgramStage : uint8_t { vertex = 1, pixel = 2 };

enum class pfConstantType : uint8_t { floatType = 1, intType, boolType, sampler2D, samplerCube };

constexpr uint32_t pfVertexRegisterCount = 256;
constexpr uint32_t pfPixelRegisterCount = 224;
constexpr uint32_t pfTextureUnitCount = 16;

struct pfProgramConstant {
    std::string name;
    pfConstantType type = pfConstantType::floatType;
    uint8_t rows = 1;     // components of a column (1 for scalars and vectors)
    uint8_t columns = 1;  // components of a vector, columns of a matrix
    uint16_t elements = 1;
    uint16_t registerIndex = 0;  // the texture unit of a sampler
    uint16_t registerCount = 0;

    bool isSampler() const {
        return type == pfConstantType::sampler2D || type == pfConstantType::samplerCube;
    }
    bool isMatrix() const { return rows > 1; }
    // Registers one element takes.
    uint32_t registersPerElement() const { return isMatrix() ? columns : 1; }
};

struct pfProgramInfo {
    pfProgramStage stage = pfProgramStage::vertex;
    std::vector<pfProgramConstant> constants;
    std::string source;
};

// Reads the uniforms of a GLSL text and stores them with the text. False with a reason when a
// declaration cannot be read or the registers or units run out.
bool pfBuildProgramBlob(pfProgramStage stage, std::string_view source, std::vector<uint8_t>& blob,
                        std::string* error = nullptr);

// Reads a stored program; false for anything malformed, with every count and length checked.
bool pfReadProgramBlob(const void* data, size_t size, pfProgramInfo& info);

uint32_t pfRegisterCountOf(pfProgramStage stage);
