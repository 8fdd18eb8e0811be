#pragma once

#include <cstdint>

#include "platform/graphics/pfVertexDeclaration.h"

// The renderer's fixed table of vertex layouts, all on stream 0. Every vertex buffer is drawn
// with one of them, named by its id. Ids 1-7 hold full floats, ids 8-25 the compressed forms
// (half-float normals, texture coordinates, tangents and blend weights; four byte blend
// indices); id 0 is position only; ids 3 and 4 are the immediate-mode layouts.

constexpr uint32_t kVertexDeclarationCount = 26;
// Position, texture coordinate 0, colour: the common immediate-mode layout (24 bytes).
constexpr uint32_t kVertexDeclarationImmediate = 4;

// The elements of a layout, without the end marker.
struct wsVertexLayout {
    const pfVertexElement* elements;
    uint32_t count;
};
wsVertexLayout vertexLayout(uint32_t id);
// The bytes of one vertex: the sum of the element sizes.
uint32_t vertexLayoutStride(uint32_t id);

// The layout id of a model primitive's vertex-format word: the attribute mask in bits 12-25 and
// a compressed flag in bits 28 and 29. Combinations the table has no layout for give 0, which
// the model code treats as an unsupported material.
uint32_t vertexLayoutForFormat(uint32_t formatWord);
