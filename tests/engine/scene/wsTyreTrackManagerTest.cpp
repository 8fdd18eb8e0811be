/*
 * Tests of the tyre track manager, which turns wheel inputs into quad segments kept in a fixed
 * ring, builds one frame's vertex and index data from them and draws them per view. The fixture
 * mounts a one-picture track pack, and `feed` passes inputs to `addInput` in order. Each test
 * calls `init` with a track count first, because the ring size and the valid track numbers depend
 * on it. In the drawing test, `buildGeometry` runs after a render pass and before `render`.
 */
#include <gtest/gtest.h>

#include "engine/graphics/elViewport.h"
#include "engine/graphics/wsRenderFrame.h"
#include "engine/graphics/wsTextureRecord.h"
#include "engine/graphics/wsViewportRenderData.h"
#include "engine/scene/wsTyreTrackManager.h"
#include "tests/engine/scene/sceneFixture.h"

namespace {

// Uses exact equality, since a joined segment is expected to copy the previous segment's
// coordinates rather than recompute them.
void expectSameUv(const elVec2& a, const elVec2& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
}

// Wheels on flat ground (normal +y), a trail 0.5 wide, one texture unit of v per world unit.
wsTyreTrackInput point(int32_t track, float x, float z, bool touching = true, float u0 = 0.0f,
                       uint32_t colour = 0xFF404040) {
    // u spans u0 to u0 + 0.5 across the trail, and halfWidth 0.25 puts each edge 0.25 from the
    // wheel. A different u0 counts as a texture change, which restarts v.
    wsTyreTrackInput in;
    in.track = track;
    in.touching = touching ? 1 : 0;
    in.position = elVec3(x, 0.0f, z);
    in.normal = elVec3(0.0f, 1.0f, 0.0f);
    in.u = elVec2(u0, u0 + 0.5f);
    in.halfWidth = 0.25f;
    in.vScale = 1.0f;
    in.colour = colour;
    return in;
}

struct TyreTrackTest : SceneFixture {
    void SetUp() override {
        SceneFixture::SetUp();
        elTexturePackWriter pack;
        pack.addPicture("track", flatPicture(4, 4, 50, 50, 50, 200), false);
        files.add("graphics/misc/tyretracks/batchTextures.brres", pack.write());
    }
    void feed(std::initializer_list<wsTyreTrackInput> inputs) {
        for (const wsTyreTrackInput& in : inputs) tracks.addInput(in);
    }
    wsTyreTrackManager tracks;
};

TEST_F(TyreTrackTest, RingSizeIsClampedAndNeverZero) {
    const struct {
        int32_t count;
        uint32_t ring;
    } cases[] = {{1, 1024}, {2, 2048}, {16, 16384}, {20, 16384}, {0x7FFFFFFF, 16384}};
    for (const auto& c : cases) {
        wsTyreTrackManager manager;
        manager.init(c.count);
        EXPECT_EQ(manager.ringSize(), c.ring) << c.count;
        manager.release();
    }
    // No count, no tracks: every input is ignored.
    wsTyreTrackManager idle;
    // With no tracks there is no ring. Inputs are dropped rather than written to it, so no
    // segments appear.
    idle.init(0);
    EXPECT_EQ(idle.ringSize(), 0u);
    idle.addInput(point(0, 0, 0));
    idle.addInput(point(0, 0, 1));
    EXPECT_EQ(idle.segmentsInUse(), 0u);
}

TEST_F(TyreTrackTest, StartNeedsMovementAndTheFirstSegmentRunsVBackwards) {
    tracks.init(1);
    ASSERT_NE(tracks.texture(), nullptr);
    // A move of 0.005 is too small to start a segment, so the track's position stays at the first
    // point.
    feed({point(0, 0, 0), point(0, 0, 0.005f)});
    EXPECT_EQ(tracks.segmentsInUse(), 0u);
    EXPECT_EQ(tracks.track(0).position, elVec3(0, 0, 0));

    // A move of 2 along z starts the first segment: corners 0 and 1 sit at the start, corners 2
    // and 3 at z 2. The start v is 2 (length 2 times vScale 1) and the end v is 0.
    feed({point(0, 0, 2)});
    ASSERT_EQ(tracks.segmentsInUse(), 1u);
    const wsTyreTrackManager::Segment& s = tracks.segment(0);
    // Moving along +z on ground with normal +y: the side vector dir x normal is -x.
    EXPECT_NEAR(s.corners[0].x, 0.25f, 1e-6f);
    EXPECT_NEAR(s.corners[1].x, -0.25f, 1e-6f);
    EXPECT_NEAR(s.corners[0].y, wsTyreTrackManager::kLift, 1e-6f);
    EXPECT_NEAR(s.corners[2].z, 2.0f, 1e-6f);
    EXPECT_FLOAT_EQ(s.uv[0].y, 2.0f);
    EXPECT_FLOAT_EQ(s.uv[1].y, 2.0f);
    EXPECT_FLOAT_EQ(s.uv[2].y, 0.0f);
    EXPECT_FLOAT_EQ(s.uv[3].y, 0.0f);
    EXPECT_FLOAT_EQ(s.uv[1].x, 0.0f);
    EXPECT_FLOAT_EQ(s.uv[0].x, 0.5f);

    // Straight on: the same segment stretches, its end v = start v + length.
    feed({point(0, 0, 3)});
    EXPECT_EQ(tracks.segmentsInUse(), 1u);
    EXPECT_NEAR(tracks.segment(0).corners[2].z, 3.0f, 1e-6f);
    EXPECT_FLOAT_EQ(tracks.segment(0).uv[2].y, 3.0f);

    // Lifting the wheel ends the track; touching again starts a new one without a segment.
    feed({point(0, 0, 4, false), point(0, 0, 5), point(0, 0, 5.005f)});
    EXPECT_EQ(tracks.segmentsInUse(), 1u);
    EXPECT_EQ(tracks.track(0).segment, -1);
}

TEST_F(TyreTrackTest, TurnsAndChangesJoinNewSegmentsToTheLast) {
    tracks.init(1);
    // The third point bends the path (x goes from 0 to 1), so a second segment is started instead
    // of stretching the first.
    feed({point(0, 0, 0), point(0, 0, 2), point(0, 1, 4)});
    ASSERT_EQ(tracks.segmentsInUse(), 2u);
    const wsTyreTrackManager::Segment& a = tracks.segment(0);
    const wsTyreTrackManager::Segment& b = tracks.segment(1);
    // A turn joins at the previous end and keeps its v running.
    EXPECT_EQ(b.corners[0], a.corners[3]);
    EXPECT_EQ(b.corners[1], a.corners[2]);
    expectSameUv(b.uv[0], a.uv[3]);
    expectSameUv(b.uv[1], a.uv[2]);

    // A new u restarts v at 0; a new colour keeps the v of the previous segment.
    feed({point(0, 1, 6, true, 0.5f)});
    const wsTyreTrackManager::Segment& c = tracks.segment(2);
    EXPECT_FLOAT_EQ(c.uv[0].y, 0.0f);
    EXPECT_FLOAT_EQ(c.uv[1].y, 0.0f);
    EXPECT_FLOAT_EQ(c.uv[1].x, 0.5f);
    // Only the colour changes here. The segment starts with the previous end colour and ends with
    // the new one, so the colour blends along it.
    feed({point(0, 1, 8, true, 0.5f, 0xFF808080)});
    const wsTyreTrackManager::Segment& d = tracks.segment(3);
    expectSameUv(d.uv[1], c.uv[2]);
    EXPECT_EQ(d.startColour, c.endColour);
    EXPECT_EQ(d.endColour, 0xFF808080u);
}

TEST_F(TyreTrackTest, ResetDiscardsEverySegmentAndTheRingWraps) {
    tracks.init(1);
    // The turn at the third point gives two segments.
    feed({point(0, 0, 0), point(0, 0, 1), point(0, 1, 2)});
    EXPECT_EQ(tracks.segmentsInUse(), 2u);
    // The jump back to (-1, 0, 0) is expected to clear every segment, point the ring back at slot
    // 0 and leave the track inactive.
    feed({point(0, 1, 3), point(-1, 0, 0)});
    EXPECT_EQ(tracks.segmentsInUse(), 0u);
    EXPECT_EQ(tracks.nextSegment(), 0u);
    EXPECT_FALSE(tracks.track(0).active);

    // A zig-zag makes one segment per input: the 1025th lands in slot 0 again.
    feed({point(0, 0, 0)});
    // x alternates between 0 and 1, so every input turns and starts a segment. 1025 segments fill
    // the 1024 slots of init(1) and wrap once: the newest is in slot 0 and the next free slot is
    // 1.
    for (int i = 1; i <= 1025; ++i) tracks.addInput(point(0, (i & 1) ? 1.0f : 0.0f, float(i)));
    EXPECT_EQ(tracks.segmentsInUse(), 1024u);
    EXPECT_EQ(tracks.nextSegment(), 1u);
    const wsTyreTrackManager::Segment& newest = tracks.segment(0);
    // The midpoint of slot 0's end corners is the last input, z 1025.
    EXPECT_NEAR((newest.corners[2].z + newest.corners[3].z) * 0.5f, 1025.0f, 1e-3f);
}

TEST_F(TyreTrackTest, EveryTrackIsOneDrawInViewsThatAskForTracks) {
    tracks.init(2);
    wsRenderFrame packet;
    // Two tracks are fed interleaved. Each moves 2 units and makes one segment, giving 2 segments
    // of 4 vertices, which is 8.
    packet.tyreTrackInputs.push_back(point(0, 0, 0));
    packet.tyreTrackInputs.push_back(point(1, 3, 0));
    packet.tyreTrackInputs.push_back(point(0, 0, 2));
    packet.tyreTrackInputs.push_back(point(1, 3, 2));
    packet.tyreTrackInputs.push_back(point(5, 0, 9));  // no such track: ignored
    renderPass();
    tracks.buildGeometry(packet);
    ASSERT_TRUE(tracks.frameGeometry().valid);
    EXPECT_EQ(tracks.frameGeometry().vertexCount, 8u);

    // Ring slot order, corners 0-3, start colour on 0 and 1.
    auto* vertices = static_cast<const wsImmediateVertex*>(tracks.frameGeometry().vertices);
    // Vertices follow ring slot order, four per segment, so slot 1's corner 0 is vertex 4 and its
    // corner 2 is vertex 6.
    EXPECT_EQ(vertices[4].x, tracks.segment(1).corners[0].x);
    EXPECT_EQ(vertices[6].z, tracks.segment(1).corners[2].z);
    EXPECT_EQ(vertices[1].colour, tracks.segment(0).startColour);
    const uint32_t* indices = tracks.frameGeometry().indices;
    // Segment 1's six indices start at index 6. firstVertex places this frame's vertices within
    // the shared buffer, and segment 1's first vertex comes 4 after it.
    const uint32_t base = tracks.frameGeometry().firstVertex + 4;
    EXPECT_EQ(indices[6], base);
    EXPECT_EQ(indices[8], base + 3);
    EXPECT_EQ(indices[10], base + 2);
    wsViewportRenderData view(false);
    null.device().record().clear();
    null.device().beginScene();
    tracks.render(view);
    null.device().endScene();
    // Both segments go out in one draw of four triangles, textured with the manager's track
    // texture.
    ASSERT_EQ(null.device().record().draws.size(), 1u);
    const pfDrawRecord& draw = null.device().record().draws[0];
    EXPECT_EQ(draw.primitiveCount, 4u);
    EXPECT_EQ(draw.texture0, tracks.texture()->texture.load());
}

}  // namespace
