#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/pfResource.h"

// Vertex layouts: each element names where an attribute lies in a stream's vertex, its type and
// its usage. Vertex programs receive every attribute as four floats, whatever its type, at the
// location pfAttributeLocation gives for its usage; missing components read as (0, 0, 0, 1).

enum class pfDeclType : uint8_t {
    float1,
    float2,
    float3,
    float4,
    float16_2,
    float16_4,
    color,  // four bytes blue, green, red, alpha, read as red, green, blue, alpha in 0..1
    ubyte4n,
    ubyte4,  // four bytes read as 0..255
    short2,
    short4,
    short2n,
    short4n,
    ushort2n,
    ushort4n,
    unused,  // the last
};

enum class pfDeclMethod : uint8_t { defaultMethod };

enum class pfDeclUsage : uint8_t {
    position,
    normal,
    color,
    texCoord,
    tangent,
    binormal,
    blendWeight,
    blendIndices,
    pSize,  // the last
};

struct pfVertexElement {
    uint16_t stream;
    uint16_t offset;
    pfDeclType type;
    pfDeclMethod method;
    pfDeclUsage usage;
    uint8_t usageIndex;
};

// Ends every element list.
constexpr pfVertexElement pfDeclEnd{
    0xFFFF, 0, pfDeclType::unused, pfDeclMethod::defaultMethod, pfDeclUsage::position, 0};

constexpr uint32_t pfMaxVertexStreams = 8;
constexpr uint32_t pfMaxVertexAttributes = 16;

uint32_t pfDeclTypeSize(pfDeclType type);

// The vertex-program input location of a usage: position 0, blend weight 1, blend indices 2,
// normal 3, colour 0 and 1 at 4 and 5, tangent 6, binormal 7, texture coordinates 0 to 7 at 8
// to 15. -1 for usages without one.
int pfAttributeLocation(pfDeclUsage usage, uint32_t usageIndex);

class pfVertexDeclaration : public pfResource {
public:
    // The elements, without the end marker.
    const std::vector<pfVertexElement>& elements() const { return elements_; }
    // Copies the elements and the end marker; count receives how many that is. Elements is
    // written only when not null.
    void getDeclaration(pfVertexElement* elements, uint32_t& count) const;

private:
    friend class pfDevice;
    pfVertexDeclaration(pfDevice& device, std::vector<pfVertexElement> elements);

    std::vector<pfVertexElement> elements_;
};
