/*
 * Checks how the particle context turns a particle system into quads and draw-list entries. The
 * fixture owns a system and the visual that points at it, and creates the context once. Each time
 * the context is fetched it calls update on record 0, so every geometry build sees the latest
 * edits to the particles and the visual. The tests cover which particles count as live, where quad
 * corners land for facing, rotated, skewed and direction-aligned particles, the screen-size fade
 * and drop, the shader id and sort key an entry gets, and one device draw per frame for all live
 * particles.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsTextureRecord.h"
#include "engine/scene/elCamera.h"
#include "engine/scene/wsParticleContext.h"
#include "tests/engine/scene/drawFixture.h"

namespace {

// The camera looks along +z with y up; the particle context's H = -(U x F).
wsParticleContext::Camera camera() {
    wsParticleContext::Camera c;
    c.up = elVec3(0, 1, 0);
    c.forward = elVec3(0, 0, 1);
    // U x F is (1, 0, 0), so after the negation right is (-1, 0, 0); the corner sums in the tests
    // use this value.
    elVec3::crossTo(c.up, c.forward, c.right);
    c.right = -c.right;
    c.position = elVec3(0, 0, -10);
    // With an identity view-projection a projected size equals the world size, which the
    // screen-size test relies on.
    pfMatrixIdentity(&c.viewProjection);
    return c;
}

// Only the position is compared; the tolerance absorbs rounding from the rotation and skew sums.
void expectNear(const wsParticleContext::Vertex& v, const elVec3& p) {
    EXPECT_NEAR(v.x, p.x, 1e-5f);
    EXPECT_NEAR(v.y, p.y, 1e-5f);
    EXPECT_NEAR(v.z, p.z, 1e-5f);
}

struct ParticleTest : DrawFixture {
    void SetUp() override {
        DrawFixture::SetUp();
        system = new elParticleSystem();
        visual = new elVisualParticles();
        visual->system = system;
    }
    // A context whose record 0 holds the system as update copies it.
    wsParticleContext& context() {
        // The context is made on the first call and kept. Update runs on every call so record 0 is
        // refreshed after each change, and the draw list it fills is thrown away.
        if (!made) made = new wsParticleContext(elModelResource(), visual.get(), elModelResource());
        wsDrawList list;
        made->update(0, *viewport, list);
        return *made;
    }
    // The vertices of record 0 in the second-uv layout (which holds the plain one's fields).
    std::vector<wsParticleContext::Vertex> build(uint32_t& written) {
        // 64 vertices and 96 indices leave room for 16 quads at four vertices and six indices
        // each.
        std::vector<wsParticleContext::Vertex> vertices(64);
        std::vector<uint32_t> indices(96);
        written =
            context().buildGeometry(0, camera(), 0.0f, 0.0f, vertices.data(), indices.data(), 0);
        return vertices;
    }

    elSSP<elParticleSystem> system;
    elSSP<elVisualParticles> visual;
    elSSP<wsParticleContext> made;
};

TEST_F(ParticleTest, DeadBlocksAreSkippedWhole) {
    system->particles.resize(100);
    // Word 0 has all 32 bits set and word 1 has bits 8 and 13, but blockBits 0x2 marks only block
    // 1, so the 32 particles of block 0 are skipped and the count is 2.
    system->aliveBits = {0xFFFFFFFF, (1u << 8) | (1u << 13), 0, 0};
    system->blockBits = {0x2};
    visual->secondUv = 1;
    uint32_t written = 0;
    build(written);
    EXPECT_EQ(context().countLive(0), 2u);
    EXPECT_EQ(written, 2u);
    // Bits past the arrays count as clear.
    system->aliveBits = {0xFFFFFFFF};
    // Block bits 0 to 3 are set but only word 0 exists, so words 1 to 3 add nothing and the count
    // is 32.
    system->blockBits = {0xF};
    EXPECT_EQ(context().countLive(0), 32u);
}

TEST_F(ParticleTest, CornersFacingAlignedRotatedAndSkewed) {
    system->particles.resize(1);
    system->setAlive(0, true);
    elParticle& p = system->particles[0];
    p.position[0] = 1.0f;
    p.size = 2.0f;
    visual->secondUv = 1;
    const elVec3 at(1, 0, 0);
    const elVec3 h = camera().right, u = camera().up;
    uint32_t written = 0;
    std::vector<wsParticleContext::Vertex> v = build(written);
    ASSERT_EQ(written, 1u);
    // With at (1, 0, 0), h (-1, 0, 0) and u (0, 1, 0), corner 0 is (2, 1, 0) and corner 2 is (0,
    // -1, 0), so size 2 spans one unit each way from the centre.
    expectNear(v[0], at - h + u);
    expectNear(v[1], at + h + u);
    expectNear(v[2], at + h - u);
    expectNear(v[3], at - h - u);
    // The corners take the uv rectangle in an order of their own: corner 0 reads uv[2], corner 1
    // uv[0], and corner 2's v reads uv[3].
    EXPECT_FLOAT_EQ(v[0].u, p.uv[2]);
    EXPECT_FLOAT_EQ(v[1].u, p.uv[0]);
    EXPECT_FLOAT_EQ(v[2].v, p.uv[3]);

    // A quarter turn swaps the axes; skew moves corner 1 along the width.
    p.rotation[0] = 0.0f;
    p.rotation[1] = 1.0f;
    p.skew = 0.5f;
    v = build(written);
    // Worked: a is (0, -2, 0) and b is (-2, 0, 0), so c0 is (0, 1, 0). Corner 1 is (0, -2, 0),
    // with skew 0.5 adding half of a, and corner 2 is (2, -1, 0).
    const elVec3 a = -u * 2.0f, b = h * 2.0f;
    const elVec3 c0 = at - a * 0.5f + b * 0.5f;
    expectNear(v[0], c0);
    expectNear(v[1], c0 + a + a * 0.5f);
    expectNear(v[2], c0 + a - b);

    // Along a direction, straight in front of the camera: the width is across the view, the
    // length along the direction (corner 2 also moves by the direction itself).
    p.position[0] = 0.0f;
    // Setting rotation back to (1, 0) and skew to 0 leaves only direction (0, 1, 0) and length 3
    // to shape the quad.
    p.rotation[0] = 1.0f;
    p.rotation[1] = 0.0f;
    p.skew = 0.0f;
    p.direction[1] = 1.0f;
    p.length = 3.0f;
    v = build(written);
    expectNear(v[0], elVec3(-1, -3, 0));
    expectNear(v[1], elVec3(1, -3, 0));
    expectNear(v[2], elVec3(1, 3 + 1, 0));
    expectNear(v[3], elVec3(-1, 3 + 1, 0));
}

TEST_F(ParticleTest, ScreenSizeLimitFadesAndDrops) {
    system->particles.resize(2);
    system->setAlive(0, true);
    system->setAlive(1, true);
    system->particles[0].size = 2.0f;  // projected half width 1 under the identity
    // Particle 1 has almost no alpha; of the two live particles only particle 0 is written.
    system->particles[1].colour[3] = 0.005f;
    visual->limitScreenSize = 1;
    visual->sizeFadeStart = 0.5f;
    visual->sizeLimit = 2.0f;
    visual->secondUv = 1;
    uint32_t written = 0;
    std::vector<wsParticleContext::Vertex> v = build(written);
    ASSERT_EQ(written, 1u);
    // 1 - (1 - 0.5) / 2.
    EXPECT_EQ(v[0].colour >> 24, 191u);
    // The limit 0.9 is now below the projected half width 1, so the particle is dropped and
    // nothing is written.
    visual->sizeLimit = 0.9f;
    build(written);
    EXPECT_EQ(written, 0u);

    // Additive particles premultiply their colour by the faded alpha.
    visual->limitScreenSize = 0;
    visual->additive = 1;
    system->particles[0].colour[3] = 0.5f;
    v = build(written);
    // 0.5 x 255 = 127.5 lands as 0x7F in all four bytes, so the colour channels are scaled by the
    // same alpha.
    EXPECT_EQ(v[0].colour, 0x7F7F7F7Fu);
}

TEST_F(ParticleTest, EntryKeysAndViewportGates) {
    system->particles.resize(1);
    system->setAlive(0, true);
    visual->drawOrder = 3;
    wsParticleContext particles(elModelResource(), visual.get(), elModelResource());
    wsDrawList list;
    // With the particles flag cleared, update adds nothing and returns false.
    viewport->flags &= ~elViewportFlag::particles;
    EXPECT_FALSE(particles.update(0, *viewport, list));
    viewport->flags |= elViewportFlag::particles;

    const struct {
        uint8_t secondUv, soft;
        uint32_t flat, kind;
    } cases[] = {{0, 0, 0, 8},   {1, 0, 0, 140}, {0, 1, 0, 141},
                 {1, 1, 0, 142}, {1, 1, 1, 8},   {0, 1, 1, 8}};
    for (const auto& c : cases) {
        visual->secondUv = c.secondUv;
        visual->softParticles = c.soft;
        viewport->flags = c.flat ? (viewport->flags | elViewportFlag::flatShading)
                                 : (viewport->flags & ~elViewportFlag::flatShading);
        list.clear();
        ASSERT_TRUE(particles.update(1, *viewport, list));
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].shaderId(), c.kind);
        // The frame's soft flag is set only for soft particles drawn without flat shading.
        EXPECT_EQ(particles.frames[1].softParticles, c.soft && !c.flat);
        // Priority 3 x 16 = 48 in the top byte; a blended entry 100 units away.
        EXPECT_EQ(list[0].keyHigh(), wsDrawKey::blended);
        EXPECT_EQ(list[0].keyLow() >> 24, 48u);
        EXPECT_FLOAT_EQ(list[0].depth, 100.0f);
    }
    // With the only particle dead, update returns false even though the viewport flag is back on.
    system->setAlive(0, false);
    EXPECT_FALSE(particles.update(0, *viewport, list));
}

TEST_F(ParticleTest, EveryLiveParticleIsOneDraw) {
    elTexturePackWriter pack;
    pack.addPicture("spark", flatPicture(8, 4, 255, 255, 255), false);
    addSpritePack("fx", pack);
    system->particles.resize(40);
    // The live indices 1, 5 and 33 lie in two different 32-bit alive words.
    for (uint32_t i : {1u, 5u, 33u}) system->setAlive(i, true);
    visual->texturePack = elModelResource("fx");
    viewport->addVisual(visual.get());
    frame();
    // The first frame's record is cleared, so only the second frame's draws are counted.
    null.device().record().clear();
    frame();
    auto* particles = static_cast<wsParticleContext*>(visual->context.get());
    ASSERT_NE(particles, nullptr);
    ASSERT_NE(particles->texture, nullptr);
    int draws = 0;
    for (const pfDrawRecord& draw : null.device().record().draws) {
        // Draws bound to any other texture are not counted.
        if (draw.texture0 != particles->texture->texture.load()) continue;
        ++draws;
        // Three particles at two triangles each give 6 primitives in the single draw.
        EXPECT_EQ(draw.primitiveCount, 6u);
    }
    EXPECT_EQ(draws, 1);
    viewport->removeVisual(visual.get());
}

}  // namespace
