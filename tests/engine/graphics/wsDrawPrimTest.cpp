// Debug primitives: what each call records, which thread may record, and the geometry the
// renderer draws from a frame's buffer on the null device.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/wsThreadProxy.h"
#include "engine/graphics/wsDrawPrim.h"
#include "platform/kernel/pfThread.h"
#include "tests/engine/graphics/ringDraws.h"
#include "tests/engine/scene/drawFixture.h"

namespace {

struct Primitives : DrawFixture {
    void TearDown() override {
        // The helper thread id is a global, so it is cleared here; otherwise a thread in a later
        // test would be taken for the helper and would record into the helper buffer.
        g_helperThreadId.store(0);
        DrawFixture::TearDown();
    }
    // The buffer selected by currentBuffer() changes after each rendered frame, so this is looked
    // up on every call.
    const wsDrawPrimBuffer& current() { return prims.buffer(prims.currentBuffer()); }
    // The ring draws of one frame that draws what was recorded.
    std::vector<RingDraw> draw() {
        device.present();
        // The device's recorded calls are cleared before rendering, so takeRingDraws returns only
        // this frame's draws.
        null.device().record().clear();
        null.renderer.renderFrame();
        return takeRingDraws(null.renderer);
    }

    wsDrawPrim prims;
};

}  // namespace

TEST_F(Primitives, LinesOfNoAlphaAreDroppedAndEverythingElseRecords) {
    // Alpha is 0, so the plain line and the screen line are dropped while the triangle and the box
    // are still recorded.
    prims.setColour(elVec4(1, 0, 0, 0));
    prims.drawLine(elVec3(), elVec3(1, 0, 0));
    prims.drawLine2d(elVec2(), elVec2(1, 0));
    prims.drawTriangle(elVec3(), elVec3(1, 0, 0), elVec3(0, 1, 0));
    prims.drawBox(elMatrix34());
    EXPECT_TRUE(current().lines.empty());
    EXPECT_TRUE(current().lines2d.empty());
    EXPECT_EQ(current().triangles.size(), 1u);
    EXPECT_EQ(current().boxes.size(), 1u);
    // The axes write three lines in their own colours even under an alpha of 0: the second is the
    // y axis, green and ending at y = 1.
    prims.drawAxes(elMatrix34());
    ASSERT_EQ(current().lines.size(), 3u);
    EXPECT_FLOAT_EQ(current().lines[1].colour.y, 1.0f);
    EXPECT_FLOAT_EQ(current().lines[1].to.y, 1.0f);
    elVec4 colour;
    prims.getColour(colour);
    EXPECT_FLOAT_EQ(colour.w, 0.0f);  // the axes leave the colour alone
}

TEST_F(Primitives, ShapesAreMadeOfTheirParts) {
    // With radius 0 the sphere becomes three circles whose axes are all zero and which have no
    // spokes.
    prims.drawSphere(elVec3(1, 2, 3), 0.0f);
    ASSERT_EQ(current().circles.size(), 3u);
    for (const wsDrawPrimBuffer::Circle& c : current().circles) {
        EXPECT_FLOAT_EQ(c.axisA.x + c.axisA.y + c.axisA.z, 0.0f);
        EXPECT_EQ(c.spokes, 0);
    }
    // With size 2 the half-extent is 1, so the first corner works out to (1, 1, 1) and the quad
    // becomes two triangles.
    prims.drawQuad(elVec3(0, 0, 1), elVec3(0, 0, 5), 2.0f);
    ASSERT_EQ(current().triangles.size(), 2u);
    // n x (0, 1, 0) = (-1, 0, 0): P0 = c - u + v.
    const wsDrawPrimBuffer::Triangle& first = current().triangles[0];
    EXPECT_FLOAT_EQ(first.points[0].x, 1.0f);
    EXPECT_FLOAT_EQ(first.points[0].y, 1.0f);
    EXPECT_FLOAT_EQ(first.points[1].x, -1.0f);
    EXPECT_FLOAT_EQ(first.points[2].y, -1.0f);
    // The rectangle from (1, 2) to (3, 4) is split into two screen triangles; the last point of
    // the second one is at x = 3.
    prims.drawRect2d(elVec2(1, 2), elVec2(3, 4));
    ASSERT_EQ(current().triangles2d.size(), 2u);
    EXPECT_FLOAT_EQ(current().triangles2d[1].points[2].x, 3.0f);
    prims.drawSafeFrames();
    // Safe frames are 12 screen lines; 51.2 is 5% of the 1024-pixel width, and the first line ends
    // at x = 1023.
    EXPECT_EQ(current().lines2d.size(), 12u);
    EXPECT_FLOAT_EQ(current().lines2d[0].to.x, 1023.0f);
    EXPECT_FLOAT_EQ(current().lines2d[4].from.x, 51.2f);
    elVec4 colour;
    prims.getColour(colour);
    EXPECT_FLOAT_EQ(colour.x, 0.0f);  // cyan
}

TEST_F(Primitives, RecordingOffKeepsTheBufferAndAFrameMovesOn) {
    prims.drawLine(elVec3(), elVec3(1, 1, 1));
    prims.setRecordingOff(true);
    prims.drawLine(elVec3(), elVec3(1, 1, 1));
    // While recording is off, both the second line and clearBuffer are ignored, so the first line
    // is still there.
    prims.clearBuffer();
    EXPECT_EQ(current().lines.size(), 1u);
    const uint32_t off = prims.currentBuffer();
    device.present();
    null.renderer.renderFrame();
    // Rendering a frame moves to another buffer, and that buffer accepts new lines again.
    EXPECT_NE(prims.currentBuffer(), off);
    prims.drawLine(elVec3(), elVec3(1, 1, 1));
    EXPECT_EQ(current().lines.size(), 1u);
}

TEST_F(Primitives, OnlyTheGameAndHelperThreadsRecord) {
    // This thread is neither the game thread nor the registered helper, so its line is dropped.
    std::thread loader([&] { prims.drawLine(elVec3(), elVec3(1, 0, 0)); });
    loader.join();
    EXPECT_TRUE(current().lines.empty());
    std::thread helper([&] {
        // Once the thread is registered as the helper, its shapes go to kHelperBuffer instead of
        // the current buffer.
        g_helperThreadId.store(pfCurrentThreadId());
        prims.drawLine(elVec3(), elVec3(1, 0, 0));
        prims.drawEllipse2d(elVec2(5, 5), 2, 3);
    });
    helper.join();
    EXPECT_TRUE(current().lines.empty());
    EXPECT_EQ(prims.buffer(wsDrawPrim::kHelperBuffer).lines.size(), 1u);
    // Merging with true leaves the current buffer untouched; merging with false moves the helper's
    // lines and ellipses across and empties the helper buffer.
    prims.mergeHelperBuffer(true);
    EXPECT_TRUE(current().lines.empty());
    prims.mergeHelperBuffer(false);
    EXPECT_EQ(current().lines.size(), 1u);
    EXPECT_EQ(current().ellipses.size(), 1u);
    EXPECT_TRUE(prims.buffer(wsDrawPrim::kHelperBuffer).lines.empty());
}

TEST_F(Primitives, OnlyBoxesAreOneLineList) {
    prims.drawBox(elMatrix34());
    prims.drawBox(elMatrix34());
    std::vector<RingDraw> draws = draw();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].type, pfPrimitiveType::lineList);
    // All the boxes share one line list: 12 edges and 8 corners each, so two boxes give 24 lines
    // over 16 vertices, counted as a single debug call.
    EXPECT_EQ(draws[0].primitives, 24u);
    EXPECT_EQ(draws[0].vertices.size(), 16u);
    EXPECT_EQ(null.renderer.drawCounters[wsRenderer::kDrawDebug].calls, 1u);
    EXPECT_EQ(null.renderer.drawCounters[wsRenderer::kDrawDebug].primitives, 24u);
}

TEST_F(Primitives, ACircleWithSpokesHasSixtyThreeOfThem) {
    prims.drawTriangleColoured(elVec3(), elVec3(1, 0, 0), elVec3(0, 1, 0), elVec4(1, 0, 0, 1),
                               elVec4(0, 1, 0, 1), elVec4(0, 0, 1, 1));
    prims.drawCircle(elVec3(), elVec3(1, 0, 0), elVec3(0, 1, 0), true);
    prims.drawHalfCircle(elVec3(), elVec3(1, 0, 0), elVec3(0, 1, 0));
    std::vector<RingDraw> draws = draw();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].type, pfPrimitiveType::triangleList);
    EXPECT_EQ(draws[0].primitives, 1u);
    // The vertex colour (0, 1, 0, 1) is packed with alpha in the top byte, giving 0xFF00FF00.
    EXPECT_EQ(draws[0].vertices[1].colour, 0xFF00FF00u);
    EXPECT_EQ(draws[1].type, pfPrimitiveType::lineList);
    // The circle and the half circle share one line list: 64 + 63 + 64 = 191 lines in all.
    EXPECT_EQ(draws[1].primitives, 64u + 63u + 64u);
    // The spokes end at the centre vertex, written before the rim.
    uint32_t spokes = 0;
    // Indices are read in pairs, one pair per line; a pair whose second index is the centre vertex
    // counts as a spoke.
    for (size_t i = 0; i + 1 < draws[1].indices.size(); i += 2)
        spokes += draws[1].indices[i + 1] == 3 ? 1 : 0;
    EXPECT_EQ(spokes, 63u);
}

TEST_F(Primitives, ScreenShapesAreATriangleListAFanPerEllipseAndALineList) {
    prims.drawTriangle2d(elVec2(0, 0), elVec2(10, 0), elVec2(0, 10));
    prims.drawEllipse2d(elVec2(50, 60), 10, 20);
    prims.drawEllipse2d(elVec2(80, 60), 10, 20);
    prims.drawLine2d(elVec2(0, 0), elVec2(10, 10));
    std::vector<RingDraw> draws = draw();
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].primitives, 1u);
    EXPECT_EQ(draws[1].type, pfPrimitiveType::triangleFan);
    // Each ellipse is its own fan of 64 triangles, so the two ellipses make two separate draws.
    EXPECT_EQ(draws[1].primitives, 64u);
    // The rim starts straight below the centre (sin 0, cos 0).
    const wsImmediateVertex& rim = draws[1].vertices.at(draws[1].indices[0]);
    // For the ellipse centred at (50, 60) with radii 10 and 20, the first rim point is (50 +
    // 10·sin 0, 60 + 20·cos 0) = (50, 80).
    EXPECT_FLOAT_EQ(rim.x, 50.0f);
    EXPECT_FLOAT_EQ(rim.y, 80.0f);
    EXPECT_EQ(draws[2].type, pfPrimitiveType::triangleFan);
    EXPECT_EQ(draws[3].type, pfPrimitiveType::lineList);
    EXPECT_EQ(null.renderer.drawCounters[wsRenderer::kDrawDebug].calls, 4u);
}

TEST_F(Primitives, LevelReleaseFreesTheListsAndSetUpReservesThem) {
    WindowThread window(null.renderer);
    device.releaseLevelRendering(1, 1, 1);
    // Releasing level rendering frees the list storage entirely, leaving a capacity of 0.
    EXPECT_EQ(prims.buffer(0).lines.capacity(), 0u);
    device.setupLevelRendering(wsLevelRenderingOptions{});
    // Setting level rendering up reserves room for at least 64 screen lines, here in buffer 3.
    EXPECT_GE(prims.buffer(3).lines2d.capacity(), 64u);
}
