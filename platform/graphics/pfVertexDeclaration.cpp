/*
 * Stores a vertex layout as a managed device resource and provides two lookups used with it: the
 * byte size of each element type and the fixed vertex-program input location of each usage and
 * index.
 */
#include "platform/graphics/pfVertexDeclaration.h"

pfVertexDeclaration::pfVertexDeclaration(pfDevice& device, std::vector<pfVertexElement> elements)
    : pfResource(device, pfResourceType::vertexDeclaration, pfPool::managed),
      elements_(std::move(elements)) {}

void pfVertexDeclaration::getDeclaration(pfVertexElement* elements, uint32_t& count) const {
    // The count includes the end marker, so callers can pass null first to size a buffer and then
    // call again to fill it.
    count = uint32_t(elements_.size()) + 1;
    if (!elements) return;
    for (size_t i = 0; i < elements_.size(); ++i) elements[i] = elements_[i];
    elements[elements_.size()] = pfDeclEnd;
}

// Bytes one element of the type takes in a vertex. For example, float3 is 12 and short4 is 8, so
// the next element's offset can be found by adding this size.
uint32_t pfDeclTypeSize(pfDeclType type) {
    switch (type) {
        case pfDeclType::float1: return 4;
        case pfDeclType::float2: return 8;
        case pfDeclType::float3: return 12;
        case pfDeclType::float4: return 16;
        case pfDeclType::color:
        case pfDeclType::ubyte4:
        case pfDeclType::ubyte4n:
        case pfDeclType::short2:
        case pfDeclType::short2n:
        case pfDeclType::ushort2n:
        case pfDeclType::float16_2: return 4;
        case pfDeclType::short4:
        case pfDeclType::short4n:
        case pfDeclType::ushort4n:
        case pfDeclType::float16_4: return 8;
        case pfDeclType::unused: return 0;
    }
    // Reached only for values outside the listed enumerators.
    return 0;
}

// For example, colour index 1 gives 5 and texCoord index 3 gives 11, while texCoord index 8 or a
// second position gives -1.
int pfAttributeLocation(pfDeclUsage usage, uint32_t usageIndex) {
    switch (usage) {
        case pfDeclUsage::position: return usageIndex == 0 ? 0 : -1;
        case pfDeclUsage::blendWeight: return usageIndex == 0 ? 1 : -1;
        case pfDeclUsage::blendIndices: return usageIndex == 0 ? 2 : -1;
        case pfDeclUsage::normal: return usageIndex == 0 ? 3 : -1;
        case pfDeclUsage::color: return usageIndex < 2 ? 4 + int(usageIndex) : -1;
        case pfDeclUsage::tangent: return usageIndex == 0 ? 6 : -1;
        case pfDeclUsage::binormal: return usageIndex == 0 ? 7 : -1;
        case pfDeclUsage::texCoord: return usageIndex < 8 ? 8 + int(usageIndex) : -1;
        case pfDeclUsage::pSize: return -1;
    }
    // Reached only for values outside the listed enumerators.
    return -1;
}
