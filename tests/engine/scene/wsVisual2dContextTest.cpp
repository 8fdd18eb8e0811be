/*
 * Tests of how 2D visuals become draw-list entries and quads in the shared dynamic geometry ring.
 * The Sprites fixture mounts a "hud" pack with a 64x32 "arrow" and an 8x8 "dot" and adds visuals
 * to the fixture's viewport. It renders a frame, then reads each ring draw back from the null
 * device's buffers, so tests can check positions, texture coordinates, colours and indices.
 * `spriteDraws` clears the device record each time it is called, so each call sees only the draws
 * made since the last one. anchorRect and the sort-key checks need no readback.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/graphics/wsDynamicGeometryRing.h"
#include "engine/graphics/wsTextureRecord.h"
#include "engine/scene/wsVisual2dContext.h"
#include "tests/engine/scene/drawFixture.h"

namespace {

// What one 2D draw took from the ring: its vertices and its indices (made relative to its first
// vertex).
struct Drawn {
    std::vector<wsImmediateVertex> vertices;
    std::vector<uint32_t> indices;
    // The draw's primitive count, so its indices number three times this.
    uint32_t triangles = 0;
};

// Indices are 32-bit. The lock starts at start * 4 bytes and covers primitiveCount * 12 bytes,
// three indices of 4 bytes each. Each index is made relative to minVertex, and the highest one
// plus 1 sets how many vertices to read. For example, 100, 101, 103 with minVertex 100 become 0,
// 1, 3 and read 4 vertices. If a lock fails, that part stays empty.
Drawn readBack(const pfDrawRecord& draw) {
    Drawn drawn;
    drawn.triangles = draw.primitiveCount;
    void* data = nullptr;
    uint32_t vertexCount = 0;
    if (draw.indices->lock(draw.start * 4, draw.primitiveCount * 12, &data, 0) == pfResults::ok) {
        const uint32_t* indices = static_cast<const uint32_t*>(data);
        for (uint32_t i = 0; i < draw.primitiveCount * 3; ++i) {
            drawn.indices.push_back(indices[i] - draw.minVertex);
            vertexCount = std::max(vertexCount, drawn.indices.back() + 1);
        }
        draw.indices->unlock();
    }
    // After a failed index lock, vertexCount stays 0, so the vertex lock below copies nothing.
    const uint32_t stride = sizeof(wsImmediateVertex);
    if (draw.stream0->lock(draw.minVertex * stride, vertexCount * stride, &data, 0) ==
        pfResults::ok) {
        drawn.vertices.resize(vertexCount);
        std::memcpy(drawn.vertices.data(), data, vertexCount * stride);
        draw.stream0->unlock();
    }
    return drawn;
}

struct Sprites : DrawFixture {
    void SetUp() override {
        DrawFixture::SetUp();
        elTexturePackWriter pack;
        pack.addPicture("arrow", flatPicture(64, 32, 255, 255, 255), false);
        pack.addPicture("dot", flatPicture(8, 8, 255, 255, 255), false);
        addSpritePack("hud", pack);
    }
    // Each sprite takes its texture from the "hud" set by name. A name the set lacks, such as
    // "nothing", gives a sprite that draws nothing.
    elSSP<elVisual2d> addSprite(const char* texture = "arrow") {
        elSSP<elVisual2d> sprite(
            new elVisual2d(elTextureResource("hud"), elTextureResource(texture)));
        viewport->addVisual(sprite.get());
        return sprite;
    }
    static wsVisual2dContext& contextOf(const elVisual2d& sprite) {
        // Assumes a frame has run and given the sprite a 2D context. Before that, the dereference
        // has nothing to point at.
        return *static_cast<wsVisual2dContext*>(sprite.context.get());
    }
    // The ring draws of the last frame.
    std::vector<Drawn> spriteDraws() {
        std::vector<Drawn> found;
        for (const pfDrawRecord& draw : null.device().record().draws) {
            // Not the frame's final copy onto the back buffer.
            if (draw.stream0 == null.renderer.ring.vertexBuffer() &&
                draw.renderTarget0 != null.device().backBuffer())
                found.push_back(readBack(draw));
        }
        // Clearing here makes the next call see only draws from later frames.
        null.device().record().clear();
        return found;
    }
};

}  // namespace

TEST(wsVisual2dContext, AnchorsPlaceTheQuadAroundThePosition) {
    struct Case {
        int32_t anchor;
        float left, top, right, bottom;
    };
    // Anchors 0 to 8 form a 3x3 grid. The column (anchor % 3) shifts x by 0, -w/2 or -w, and the
    // row (anchor / 3) shifts y by 0, -h/2 or -h. For anchor 4 at 64x32 that gives -32, -16, 32,
    // 16. Anchors outside the grid (9 and -1) give an empty rectangle.
    const Case cases[] = {
        {0, 0, 0, 64, 32},     {1, -32, 0, 32, 32},  {2, -64, 0, 0, 32}, {3, 0, -16, 64, 16},
        {4, -32, -16, 32, 16}, {5, -64, -16, 0, 16}, {6, 0, -32, 64, 0}, {7, -32, -32, 32, 0},
        {8, -64, -32, 0, 0},   {9, 0, 0, 0, 0},      {-1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        float rect[4];
        wsVisual2dContext::anchorRect(c.anchor, 64, 32, rect);
        EXPECT_EQ(rect[0], c.left) << c.anchor;
        EXPECT_EQ(rect[1], c.top) << c.anchor;
        EXPECT_EQ(rect[2], c.right) << c.anchor;
        EXPECT_EQ(rect[3], c.bottom) << c.anchor;
    }
}

TEST_F(Sprites, AnInvisibleSpritePostsNothingButItsOwnTrianglesDo) {
    elSSP<elVisual2d> sprite = addSprite();
    // An alpha of 0.00005 counts as invisible, so the quad posts nothing. Giving the sprite three
    // of its own vertices makes it post one entry anyway.
    sprite->setColour(1, 1, 1, 0.00005f);
    EXPECT_TRUE(frame().drawList2d.empty());
    sprite->vertices.resize(3);
    EXPECT_EQ(frame().drawList2d.size(), 1u);
    // The colour is reset so the first sprite still posts. The second names a texture the pack
    // lacks.
    elSSP<elVisual2d> missing = addSprite("nothing");
    sprite->setColour(1, 1, 1, 1);
    EXPECT_EQ(frame().drawList2d.size(), 1u) << "a texture the set lacks draws nothing";
    EXPECT_FALSE(contextOf(*missing).textureSet) << "and holds no set";
}

TEST_F(Sprites, TheQuadIsAnchoredPlacedWithHalfTexelCoordinatesAndDrawnOnce) {
    elSSP<elVisual2d> sprite = addSprite();
    // Anchor 4 centres the 64x32 quad on (100, 50): left 68, top 34, right 132, bottom 66. The
    // half texel is added on both ends, so u starts at 0.5/64 and v ends at 1 + 0.5/32. The two
    // triangles share the 1-3 diagonal.
    sprite->anchor = 4;
    sprite->setPosition(100, 50);
    frame();
    std::vector<Drawn> draws = spriteDraws();
    ASSERT_EQ(draws.size(), 1u);
    const std::vector<wsImmediateVertex>& v = draws[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].x, 68);
    EXPECT_EQ(v[0].y, 34);
    EXPECT_EQ(v[2].x, 132);
    EXPECT_EQ(v[2].y, 66);
    EXPECT_FLOAT_EQ(v[0].u, 0.5f / 64);
    EXPECT_FLOAT_EQ(v[2].v, 1.0f + 0.5f / 32);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(draws[0].indices, (std::vector<uint32_t>{0, 1, 3, 1, 2, 3}));
}

// A positive angle turns the quad clockwise on the screen (y runs down): a quarter turn takes
// its top-left corner to the top right of its centre.
TEST_F(Sprites, APositiveAngleTurnsClockwiseOnTheScreen) {
    // Corners turn about the centre with (x, y) going to (-y, x). Top-left (-32, -16) goes to (16,
    // -32), which is (116, 18). Bottom-right (32, 16) goes to (-16, 32), which is (84, 82).
    elSSP<elVisual2d> sprite = addSprite();
    sprite->anchor = 4;
    sprite->setPosition(100, 50);
    sprite->angle = 1.5707964f;
    frame();
    std::vector<Drawn> draws = spriteDraws();
    ASSERT_EQ(draws.size(), 1u);
    const std::vector<wsImmediateVertex>& v = draws[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[0].x, 116, 1e-3);
    EXPECT_NEAR(v[0].y, 18, 1e-3);
    EXPECT_NEAR(v[2].x, 84, 1e-3);
    EXPECT_NEAR(v[2].y, 82, 1e-3);
}

TEST_F(Sprites, ATextOfTenGlyphsIsElevenQuadsInOneDraw) {
    // The sprite's own 8x8 quad plus one quad per glyph makes 11 quads: 44 vertices and 22
    // triangles in one draw.
    elSSP<elVisual2d> text = addSprite("dot");
    text->setPosition(10, 10);
    elSSP<elVisual2d::child> head;
    elVisual2d::child* last = nullptr;
    for (int i = 0; i < 10; ++i) {
        elVisual2d::child* glyph = new elVisual2d::child();
        glyph->offset = elVec2(i == 5 ? 0.0f : 8.0f, i == 5 ? 12.0f : 0.0f);
        glyph->newLine = i == 5;
        glyph->size = elVec2(1.0f, 1.0f);
        if (last) {
            last->next = glyph;
        } else {
            head = glyph;
        }
        last = glyph;
    }
    text->setChildren(head.get());
    frame();
    std::vector<Drawn> draws = spriteDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].triangles, 22u);
    const std::vector<wsImmediateVertex>& v = draws[0].vertices;
    ASSERT_EQ(v.size(), 44u);
    // Vertex 4 is glyph 0's first corner: 10 + 8 = 18. Vertex 8 is glyph 1's: 18 + 8 = 26. Vertex
    // 24 is glyph 5's, back at x 10 and y 10 + 12 = 22.
    EXPECT_EQ(v[4].x, 18.0f) << "the first glyph from the sprite's corner";
    EXPECT_EQ(v[8].x, 26.0f) << "the next from the one before";
    EXPECT_EQ(v[24].x, 10.0f) << "a new line from the sprite's corner again";
    EXPECT_EQ(v[24].y, 22.0f);
    // Index 65 is the sixth index of quad 10, the last glyph. It uses that quad's corner 3, vertex
    // 40 + 3 = 43.
    EXPECT_EQ(draws[0].indices[6 * 10 + 5], 43u);
}

TEST_F(Sprites, ColourModesSpreadTheTwoColoursOverTheCorners) {
    elSSP<elVisual2d> sprite = addSprite();
    // Colours are packed A8R8G8B8, so red is 0xFFFF0000. Mode 1 puts the first colour on the top
    // corners and the second on the bottom ones. Mode 2 splits them left and right. Mode 0 is
    // expected to give opaque black on all four corners.
    sprite->colour = elVec4(1, 0, 0, 1);
    sprite->secondColour = elVec4(0, 0, 1, 1);
    struct Case {
        int32_t mode;
        uint32_t corners[4];  // top left, top right, bottom right, bottom left
    };
    const Case cases[] = {
        {0, {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}},
        {1, {0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF}},
        {2, {0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000}},
    };
    for (const Case& c : cases) {
        sprite->colourMode = c.mode;
        frame();
        std::vector<Drawn> draws = spriteDraws();
        ASSERT_EQ(draws.size(), 1u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(draws[0].vertices[i].colour, c.corners[i]) << c.mode << " " << i;
    }
}

TEST_F(Sprites, OwnTrianglesFollowTheirModeAndFewerThanThreeDrawNothing) {
    elSSP<elVisual2d> shape = addSprite();
    shape->setPosition(5, 6);
    // Five vertices at x 0 to 4. The sprite's position (5, 6) moves vertex 2 to x 7.
    for (int i = 0; i < 5; ++i) {
        elVisual2dVertex vertex;
        vertex.x = float(i);
        // 0x11223344 taken as RGBA comes out as ARGB 0x44112233.
        vertex.colour = 0x11223344;
        shape->vertices.push_back(vertex);
    }
    struct Case {
        int32_t mode;
        std::vector<uint32_t> indices;
    };
    // With five vertices, a strip makes three triangles and a fan makes three around vertex 0. A
    // list makes one triangle and drops the two left over. Every triangle is emitted with its last
    // two vertices swapped, as in 0, 2, 1.
    const Case cases[] = {
        {elVisual2d::kStrip, {0, 2, 1, 1, 3, 2, 2, 4, 3}},
        {elVisual2d::kFan, {0, 2, 1, 0, 3, 2, 0, 4, 3}},
        {elVisual2d::kList, {0, 2, 1}},
    };
    for (const Case& c : cases) {
        shape->primitiveMode = c.mode;
        frame();
        std::vector<Drawn> draws = spriteDraws();
        ASSERT_EQ(draws.size(), 1u) << c.mode;
        EXPECT_EQ(draws[0].indices, c.indices) << c.mode;
        ASSERT_GE(draws[0].vertices.size(), 3u);
        EXPECT_EQ(draws[0].vertices[2].x, 7.0f) << "placed at the sprite's position";
        EXPECT_EQ(draws[0].vertices[2].colour, 0x44112233u) << "to A8R8G8B8";
    }
    // Two vertices make no triangle in any mode, so no draw is made.
    for (int32_t mode : {elVisual2d::kStrip, elVisual2d::kFan, elVisual2d::kList}) {
        shape->primitiveMode = mode;
        shape->vertices.resize(2);
        frame();
        EXPECT_TRUE(spriteDraws().empty()) << mode;
    }
}

TEST_F(Sprites, KeysSortByClassPriorityShaderAndTexture) {
    elSSP<elVisual2d> arrow = addSprite();
    elSSP<elVisual2d> dot = addSprite("dot");
    const wsViewportRenderData& record = frame();
    ASSERT_EQ(record.drawList2d.size(), 2u);
    const uint64_t arrowKey = record.drawList2d[0].key;
    const uint64_t dotKey = record.drawList2d[1].key;
    // The test reads the key as follows: class in the top 4 bits, a 22-bit field at bit 24 that is
    // 16 by default, a kind byte at bit 16 that is 1 by default, and the low byte of the texture's
    // table slot at bit 8.
    EXPECT_EQ(arrowKey >> 60, wsVisual2dContext::kOpaqueClass);
    EXPECT_EQ(arrowKey >> 24 & 0x3FFFFF, 16u);
    EXPECT_EQ(arrowKey >> 16 & 0xFF, 1u);
    EXPECT_NE(arrowKey >> 8 & 0xFF, dotKey >> 8 & 0xFF) << "the textures' slots";
    EXPECT_EQ(arrowKey >> 8 & 0xFF, uint64_t(contextOf(*arrow).texture->tableSlot & 0xFF));

    struct Case {
        const char* what;
        int32_t blendMode;
        uint8_t additive;
        float alpha;
        uint64_t kind, cls;
    };
    // Additive gives kind 4 in class 3, and alpha below 1 gives kind 1 in class 3. Blend mode 3
    // gives kind 5 in class 2, or kind 6 in class 3 when additive. Blend modes 1 and 2 give kinds
    // 44 and 45 in class 2.
    const Case cases[] = {
        {"additive", 0, 1, 1, 4, 3},        {"see-through", 0, 0, 0.5f, 1, 3},
        {"mode 3", 3, 0, 1, 5, 2},          {"mode 3 additive", 3, 1, 1, 6, 3},
        {"own projection", 1, 0, 1, 44, 2}, {"its other kind", 2, 0, 1, 45, 2},
    };
    // With the dot removed, the arrow is the only entry, so at(0) is its key.
    viewport->removeVisual(dot.get());
    for (const Case& c : cases) {
        arrow->blendMode = c.blendMode;
        arrow->additive = c.additive;
        arrow->colour.w = c.alpha;
        const uint64_t key = frame().drawList2d.at(0).key;
        EXPECT_EQ(key >> 16 & 0xFF, c.kind) << c.what;
        EXPECT_EQ(key >> 60, c.cls) << c.what;
    }
}

TEST_F(Sprites, FrameAnimationStepsThroughItsRangeKeepingTheRemainder) {
    elSSP<elVisual2d> sprite = addSprite();
    // A 4x2 grid gives 8 cells. The animation runs frames 2 to 5 with 0.1 s per frame.
    sprite->setFrameGrid(4, 2);
    sprite->setFrameAnimation(2, 5, 0.1f);
    frame();  // the first update starts the animation on its first frame
    wsVisual2dContext& context = contextOf(*sprite);
    EXPECT_EQ(context.animationFrame, 2);
    // 0.07 s an update.
    device.animationRate = 0.07f / device.getDisplayPeriod() / float(device.getTicks());
    std::vector<int32_t> shown;
    for (int i = 0; i < 8; ++i) {
        context.advanceAnimation();
        shown.push_back(sprite->currentFrame);
    }
    // Time builds up by 0.07 and the remainder is kept: 0.07 stays on 2; 0.14 goes to 3 with 0.04
    // left; 0.11 goes to 4 with 0.01; 0.08 stays; 0.15 goes to 5 with 0.05; 0.12 wraps to 2 with
    // 0.02; 0.09 stays; 0.16 goes to 3.
    EXPECT_EQ(shown, (std::vector<int32_t>{2, 3, 4, 4, 5, 2, 2, 3}));
    // Frame 3 is column 3 of 4 in the grid, so the cell starts at u 0.75.
    EXPECT_FLOAT_EQ(sprite->uvMin.x, 0.75f) << "the visual shows the frame's cell";

    // With a frame time of 0, each update steps one frame (3, 4, 5) and the animation time stays
    // at 0.
    sprite->animFrameTime = 0.0f;
    context.advanceAnimation();
    context.advanceAnimation();
    EXPECT_EQ(sprite->currentFrame, 5) << "no frame time: a frame an update";
    EXPECT_EQ(context.animationTime, 0.0f);
}
