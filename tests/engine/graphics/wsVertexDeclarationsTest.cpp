/*
 * Checks the vertex layout table. Each layout id has an expected stride, a first element of
 * position usage, and elements in stream 0 packed one after another. An id one past the last gives
 * an empty layout. A second test maps format words, with or without either compressed bit, to
 * layout ids.
 */
#include <gtest/gtest.h>

#include "engine/graphics/wsVertexDeclarations.h"

TEST(wsVertexDeclarations, EveryLayoutsStrideIsTheSumOfItsElements) {
    // Expected strides, indexed by layout id.
    const uint32_t strides[kVertexDeclarationCount] = {12, 24, 32, 16, 24, 32, 36, 44, 20,
                                                       24, 20, 24, 28, 32, 32, 36, 40, 36,
                                                       36, 40, 44, 44, 48, 40, 48, 36};
    for (uint32_t id = 0; id < kVertexDeclarationCount; ++id) {
        EXPECT_EQ(vertexLayoutStride(id), strides[id]) << "layout " << id;
        wsVertexLayout layout = vertexLayout(id);
        ASSERT_GT(layout.count, 0u);
        EXPECT_EQ(layout.elements[0].usage, pfDeclUsage::position);
        // Elements follow each other without gaps.
        uint32_t offset = 0;
        for (uint32_t i = 0; i < layout.count; ++i) {
            EXPECT_EQ(layout.elements[i].offset, offset) << "layout " << id << " element " << i;
            EXPECT_EQ(layout.elements[i].stream, 0);
            offset += pfDeclTypeSize(layout.elements[i].type);
        }
    }
    // The first id past the table yields a layout with no elements.
    EXPECT_EQ(vertexLayout(kVertexDeclarationCount).count, 0u);
}

TEST(wsVertexDeclarations, FormatWordsChooseTheirLayout) {
    // 0x10000000 marks a compressed format; the cases show that 0x20000000 counts the same way.
    constexpr uint32_t compressed = 0x10000000;
    struct Case {
        uint32_t word;
        uint32_t id;
    };
    const Case cases[] = {
        {0x1000, 1},
        {0x1000 | compressed, 8},
        {0x3000 | 0x20000000, 9},  // either compressed bit
        {0x87000, 7},
        {0x87000 | compressed, 13},
        {0x2283000 | compressed, 24},
        {0x8f000 | compressed, 25},
        {0x80000, 3},
        {0x80000 | compressed, 0},  // colour only has no compressed layout
        {0x203000, 0},              // tangents only compressed
        {0x2003000, 0},             // skinning only compressed
        {0x0, 0},
        {0x3000 | 0x4000000 | 0x1, 2},  // bits outside the mask do not count
    };
    // On failure the word is printed in hex, so it can be compared with the cases.
    for (const Case& c : cases)
        EXPECT_EQ(vertexLayoutForFormat(c.word), c.id) << std::hex << c.word;
}
