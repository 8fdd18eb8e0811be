/*
 * Builds the fixed vertex-layout table at compile time from constant element arrays, and maps a
 * model's format word to a layout id through a small mask table. Each layout lists its elements in
 * offset order on stream 0. vertexLayout hands out a pointer and count into these arrays,
 * vertexLayoutStride sums the element sizes of one layout, and vertexLayoutForFormat masks the
 * word and looks it up. Nothing is built or stored at run time.
 */
#include "engine/graphics/wsVertexDeclarations.h"

#include <iterator>

namespace {

using T = pfDeclType;
using U = pfDeclUsage;

// Stream is always 0 and the method is always the default, so only offset, type, usage and usage
// index vary. Offsets must equal the running sum of earlier element sizes, because the stride is
// computed as that sum and never read from the offsets.
constexpr pfVertexElement element(uint16_t offset, T type, U usage, uint8_t index = 0) {
    return pfVertexElement{0, offset, type, pfDeclMethod::defaultMethod, usage, index};
}

// Every layout starts with this three-float position at offset 0, so its second element always
// starts at 12.
constexpr pfVertexElement P = element(0, T::float3, U::position);

constexpr pfVertexElement l0[] = {P};
constexpr pfVertexElement l1[] = {P, element(12, T::float3, U::normal)};
constexpr pfVertexElement l2[] = {P, element(12, T::float3, U::normal),
                                  element(24, T::float2, U::texCoord)};
constexpr pfVertexElement l3[] = {P, element(12, T::color, U::color)};
constexpr pfVertexElement l4[] = {P, element(12, T::float2, U::texCoord),
                                  element(20, T::color, U::color)};
// Two texture coordinate sets share the usage texCoord and are told apart only by the usage index,
// 0 and 1.
constexpr pfVertexElement l5[] = {P, element(12, T::float2, U::texCoord),
                                  element(20, T::float2, U::texCoord, 1),
                                  element(28, T::color, U::color)};
constexpr pfVertexElement l6[] = {P, element(12, T::float3, U::normal),
                                  element(24, T::float2, U::texCoord),
                                  element(32, T::color, U::color)};
constexpr pfVertexElement l7[] = {P, element(12, T::float3, U::normal),
                                  element(24, T::float2, U::texCoord),
                                  element(32, T::float2, U::texCoord, 1),
                                  element(40, T::color, U::color)};
// The compressed layouts start with a half-float normal.
constexpr pfVertexElement N = element(12, T::float16_4, U::normal);
constexpr pfVertexElement l8[] = {P, N};
constexpr pfVertexElement l9[] = {P, N, element(20, T::float16_2, U::texCoord)};
constexpr pfVertexElement l10[] = {P, element(12, T::float16_2, U::texCoord),
                                   element(16, T::color, U::color)};
constexpr pfVertexElement l11[] = {P, element(12, T::float16_2, U::texCoord),
                                   element(16, T::float16_2, U::texCoord, 1),
                                   element(20, T::color, U::color)};
// Layouts 12 to 25 all share position, the half normal at 12 and this half texture coordinate at
// 20, so their next element sits at 24.
constexpr pfVertexElement UV0 = element(20, T::float16_2, U::texCoord);
constexpr pfVertexElement l12[] = {P, N, UV0, element(24, T::color, U::color)};
constexpr pfVertexElement l13[] = {P, N, UV0, element(24, T::float16_2, U::texCoord, 1),
                                   element(28, T::color, U::color)};
constexpr pfVertexElement l14[] = {P, N, UV0, element(24, T::float16_4, U::tangent)};
constexpr pfVertexElement l15[] = {P, N, UV0, element(24, T::color, U::color),
                                   element(28, T::float16_4, U::tangent)};
constexpr pfVertexElement l16[] = {P, N, UV0, element(24, T::float16_2, U::texCoord, 1),
                                   element(28, T::color, U::color),
                                   element(32, T::float16_4, U::tangent)};
constexpr pfVertexElement l17[] = {P, N, UV0, element(24, T::float16_2, U::texCoord, 1),
                                   element(28, T::float16_4, U::tangent)};
// The four ubyte4 blend indices take four bytes, so the blend weights follow at 28.
constexpr pfVertexElement l18[] = {P, N, UV0, element(24, T::ubyte4, U::blendIndices),
                                   element(28, T::float16_4, U::blendWeight)};
constexpr pfVertexElement l19[] = {P, N, UV0, element(24, T::float16_2, U::texCoord, 1),
                                   element(28, T::ubyte4, U::blendIndices),
                                   element(32, T::float16_4, U::blendWeight)};
constexpr pfVertexElement l20[] = {P, N, UV0, element(24, T::float16_4, U::tangent),
                                   element(32, T::ubyte4, U::blendIndices),
                                   element(36, T::float16_4, U::blendWeight)};
constexpr pfVertexElement l21[] = {P, N, UV0, element(24, T::float16_2, U::texCoord, 1),
                                   element(28, T::float16_2, U::texCoord, 2),
                                   element(32, T::color, U::color),
                                   element(36, T::float16_4, U::tangent)};
constexpr pfVertexElement l22[] = {P, N, UV0, element(24, T::float16_2, U::texCoord, 1),
                                   element(28, T::float16_4, U::tangent),
                                   element(36, T::ubyte4, U::blendIndices),
                                   element(40, T::float16_4, U::blendWeight)};
constexpr pfVertexElement l23[] = {P, N, UV0, element(24, T::color, U::color),
                                   element(28, T::ubyte4, U::blendIndices),
                                   element(32, T::float16_4, U::blendWeight)};
constexpr pfVertexElement l24[] = {P, N, UV0, element(24, T::color, U::color),
                                   element(28, T::float16_4, U::tangent),
                                   element(36, T::ubyte4, U::blendIndices),
                                   element(40, T::float16_4, U::blendWeight)};
constexpr pfVertexElement l25[] = {P, N, UV0, element(24, T::float16_2, U::texCoord, 1),
                                   element(28, T::float16_2, U::texCoord, 2),
                                   element(32, T::color, U::color)};

// std::size counts each array's elements at compile time, so a layout's count never includes an
// end marker. More entries than kVertexDeclarationCount will not compile, and fewer would leave
// empty layouts at the end.
#define LAYOUT(l) wsVertexLayout{l, static_cast<uint32_t>(std::size(l))}
constexpr wsVertexLayout layouts[kVertexDeclarationCount] = {
    LAYOUT(l0),  LAYOUT(l1),  LAYOUT(l2),  LAYOUT(l3),  LAYOUT(l4),  LAYOUT(l5),  LAYOUT(l6),
    LAYOUT(l7),  LAYOUT(l8),  LAYOUT(l9),  LAYOUT(l10), LAYOUT(l11), LAYOUT(l12), LAYOUT(l13),
    LAYOUT(l14), LAYOUT(l15), LAYOUT(l16), LAYOUT(l17), LAYOUT(l18), LAYOUT(l19), LAYOUT(l20),
    LAYOUT(l21), LAYOUT(l22), LAYOUT(l23), LAYOUT(l24), LAYOUT(l25)};
#undef LAYOUT

// Attribute masks and their layouts without and with compression (0: none).
struct MaskLayouts {
    uint32_t mask;
    // Indices into layouts, and 0 marks that there is no layout for that form. This is the same
    // value the lookup returns for an unknown mask.
    uint8_t plain;
    uint8_t compressed;
};
// Each mask appears once, so the first matching row is the only one. Rows with plain 0 only have a
// compressed layout, so a plain word with such a mask yields 0. The same is true of 0x80000 when
// it is compressed.
constexpr MaskLayouts maskLayouts[] = {
    {0x1000, 1, 8},      {0x3000, 2, 9},      {0x80000, 3, 0},     {0x82000, 4, 10},
    {0x86000, 5, 11},    {0x83000, 6, 12},    {0x87000, 7, 13},    {0x203000, 0, 14},
    {0x283000, 0, 15},   {0x287000, 0, 16},   {0x207000, 0, 17},   {0x2003000, 0, 18},
    {0x2007000, 0, 19},  {0x2203000, 0, 20},  {0x28f000, 0, 21},   {0x2207000, 0, 22},
    {0x2083000, 0, 23},  {0x2283000, 0, 24},  {0x8f000, 0, 25},
};

// Bits outside these two masks, such as 0-11 and 26-27, play no part in the lookup.
constexpr uint32_t kMaskBits = 0x03FFF000;
constexpr uint32_t kCompressedBits = 0x30000000;

}  // namespace

wsVertexLayout vertexLayout(uint32_t id) {
    // An id past the table gives an empty layout instead of reading out of bounds, and its stride
    // then comes out as 0.
    return id < kVertexDeclarationCount ? layouts[id] : wsVertexLayout{nullptr, 0};
}

uint32_t vertexLayoutStride(uint32_t id) {
    wsVertexLayout layout = vertexLayout(id);
    uint32_t stride = 0;
    // For id 2 (float3, float3, float2) this is 12 + 12 + 8 = 32 bytes.
    for (uint32_t i = 0; i < layout.count; ++i) stride += pfDeclTypeSize(layout.elements[i].type);
    return stride;
}

uint32_t vertexLayoutForFormat(uint32_t formatWord) {
    // Example: 0x10003000 masks to 0x3000 with a compression bit set, so the row {0x3000, 2, 9}
    // gives 9. The same mask without bits 28-29 gives 2.
    uint32_t mask = formatWord & kMaskBits;
    // Either of the two bits counts as compressed, and the lookup does not tell them apart.
    bool compressed = (formatWord & kCompressedBits) != 0;
    for (const MaskLayouts& row : maskLayouts)
        if (row.mask == mask) return compressed ? row.compressed : row.plain;
    return 0;
}
