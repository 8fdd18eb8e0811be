#include <gtest/gtest.h>

#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsTextureRecord.h"
#include "engine/physics/wsCollisionDevice3d.h"
#include "engine/physics/wsTrimeshPrimitive.h"
#include "engine/scene/wsDecalContext.h"
#include "engine/scene/wsDecalLists.h"
#include "tests/engine/scene/drawFixture.h"
#include "tools/elCollisionModelWriter.h"

namespace {

elCollisionTriangleWithNormal candidate(const elVec3& a, const elVec3& b, const elVec3& c,
                                        const elVec3& normal = elVec3(0, 1, 0),
                                        int32_t surface = 0) {
    elCollisionTriangleWithNormal t;
    t.corners[0] = a;
    t.corners[1] = b;
    t.corners[2] = c;
    t.normal = normal;
    t.surfaceId = surface;
    return t;
}

TEST(DecalClip, FiltersAndProjection) {
    vectorfast<elCollisionTriangleWithNormal> in;
    // A floor triangle at the centre, one 5 units above, a wall that faces the projection's v
    // axis, a surface whose low byte is negative, one far outside the square, and one partly
    // outside whose coordinates stay within -1..1.
    in.push_back(candidate(elVec3(0, 0, 0), elVec3(1, 0, 0), elVec3(0, 0, 1)));
    in.push_back(candidate(elVec3(0, 5, 0), elVec3(1, 5, 0), elVec3(0, 5, 1)));
    in.push_back(candidate(elVec3(0, 0, 0), elVec3(0, 1, 0), elVec3(0, 0, 1), elVec3(1, 0, 0)));
    in.push_back(
        candidate(elVec3(0, 0, 0), elVec3(1, 0, 0), elVec3(0, 0, 1), elVec3(0, 1, 0), 0x80));
    in.push_back(candidate(elVec3(9, 0, 9), elVec3(10, 0, 9), elVec3(9, 0, 10)));
    in.push_back(candidate(elVec3(0.5f, 0, 0.5f), elVec3(1.5f, 0, 0.5f), elVec3(0.5f, 0, 1.5f)));
    vectorfast<wsDecalTriangle> out;
    // Straight down, radius 1: u = (0, 0, 1), v = (1, 0, 0), both scaled by 0.5.
    wsDecalContext::clipCandidates(in, elVec3(0, 0, 0), elVec3(0, -1, 0), 0.0f, 1.0f, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FLOAT_EQ(out[0].uv[0].x, 0.5f);
    EXPECT_FLOAT_EQ(out[0].uv[1].y, 1.0f);  // corner (1, 0, 0): v = 0.5 + 0.5
    EXPECT_FLOAT_EQ(out[0].uv[2].x, 1.0f);  // corner (0, 0, 1): u = 0.5 + 0.5
    EXPECT_FLOAT_EQ(out[0].corners[0].y, wsDecalContext::kLift);
    EXPECT_FLOAT_EQ(out[1].uv[1].y, 1.25f);

    // A quarter turn about the direction swaps the axes: the wall no longer faces the turned v
    // axis, and the far triangle's coordinates now straddle the square.
    out.clear();
    wsDecalContext::clipCandidates(in, elVec3(0, 0, 0), elVec3(0, -1, 0), 1.5707964f, 1.0f, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NEAR(out[0].uv[1].x, 0.0f, 1e-5f);
    EXPECT_NEAR(out[0].uv[1].y, 0.5f, 1e-5f);
}

struct DecalTest : DrawFixture {
    void SetUp() override {
        DrawFixture::SetUp();
        wsDecalLists::create();
        elTexturePackWriter pack;
        pack.addPicture("scorch", flatPicture(4, 4, 20, 20, 20, 128), false);
        addSpritePack("decals", pack);
        // A floor of two triangles around the origin, and a ledge 5 units up.
        elCollisionModelWriter writer;
        writer.addTriangle(elVec3(-2, 0, -2), elVec3(-2, 0, 2), elVec3(2, 0, -2));
        writer.addTriangle(elVec3(2, 0, -2), elVec3(-2, 0, 2), elVec3(2, 0, 2));
        writer.addTriangle(elVec3(-1, 5, -1), elVec3(-1, 5, 1), elVec3(1, 5, -1));
        writer.cellSize = 1.0f;
        const std::vector<uint8_t> bytes = writer.write();
        files.add("graphics/floor.hzc", std::string(bytes.begin(), bytes.end()));
        visual = new elVisualDecal();
        visual->textureSet = elModelResource("decals");
        visual->source = collision.createTrimesh(elModelResource("floor"), 1);
        visual->position = elVec3(0, 0.5f, 0);
        visual->radius = 1.0f;
    }
    void TearDown() override {
        visual.release();
        collision.clear();
        DrawFixture::TearDown();
        wsDecalLists::destroy();
    }

    wsCollisionDevice3d collision;
    elSSP<elVisualDecal> visual;
};

TEST_F(DecalTest, BuildsInItsFirstTwoFramesAndAfterAChange) {
    viewport->addVisual(visual.get());
    frame();
    auto* decal = static_cast<wsDecalContext*>(visual->context.get());
    ASSERT_NE(decal, nullptr);
    ASSERT_EQ(wsDecalLists::get()->live.size(), 1u);
    EXPECT_EQ(decal->triangles[0].size(), 2u);
    frame();
    EXPECT_EQ(decal->triangles[1].size(), 2u);
    // Unchanged: neither packet rebuilds.
    frame();
    frame();
    EXPECT_EQ(decal->rebuild[0], 0);
    EXPECT_EQ(decal->rebuild[1], 0);
    // Without a change nothing is gathered again, even when the source goes...
    elSSP<elCollisionPrimitive3d> source = visual->source;
    visual->source = nullptr;
    frame();
    frame();
    EXPECT_EQ(decal->triangles[0].size(), 2u);
    EXPECT_EQ(decal->triangles[1].size(), 2u);
    // ...until a model-cache purge gathers both packets' triangles again.
    device.purgeModels(0);
    // The purge handed both packets over skipped: the renderer takes them back.
    null.renderer.renderFrame();
    null.renderer.renderFrame();
    frame();
    frame();
    EXPECT_TRUE(decal->triangles[0].empty());
    EXPECT_TRUE(decal->triangles[1].empty());
    // A change does the same.
    visual->source = source;
    visual->changed = 1;
    frame();
    frame();
    EXPECT_EQ(decal->triangles[0].size(), 2u);
    EXPECT_EQ(decal->triangles[1].size(), 2u);
    viewport->removeVisual(visual.get());
}

TEST_F(DecalTest, AMovedMeshGivesWorldTrianglesDrawnOnce) {
    elMatrix34 moved;
    moved.translation() = elVec3(10, 0, 0);
    visual->source->setTransform(moved);
    visual->position = elVec3(10, 0.5f, 0);
    viewport->addVisual(visual.get());
    frame();
    null.device().record().clear();
    frame();
    auto* decal = static_cast<wsDecalContext*>(visual->context.get());
    ASSERT_EQ(decal->triangles[1].size(), 2u);
    for (const wsDecalTriangle& t : decal->triangles[1])
        for (const elVec3& p : t.corners) EXPECT_GE(p.x, 7.9f);
    int draws = 0;
    for (const pfDrawRecord& draw : null.device().record().draws)
        draws += draw.texture0 == decal->texture->texture.load() ? 1 : 0;
    EXPECT_EQ(draws, 1);
    viewport->removeVisual(visual.get());
}

TEST_F(DecalTest, AMissingTextureNeverDraws) {
    visual->texture = elModelResource("absent");
    wsDecalContext decal(visual.get());
    EXPECT_TRUE(wsDecalLists::get()->live.empty());
    wsDrawList list;
    EXPECT_FALSE(decal.update(0, *viewport, list));
    EXPECT_TRUE(list.empty());
}

}  // namespace
