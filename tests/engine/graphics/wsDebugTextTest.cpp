// Debug text on the game thread's side (the lists of each producing thread, the string pools and
// the hand-over to the frame packet) and on the renderer's (panels and glyph quads).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "engine/core/wsThreadProxy.h"
#include "engine/graphics/wsDebugTextQueue.h"
#include "engine/graphics/wsRenderFrame.h"
#include "platform/kernel/pfThread.h"
#include "tests/engine/graphics/ringDraws.h"
#include "tests/engine/scene/drawFixture.h"

namespace {

// onHelperThread stores a new thread's id as the helper id before running the work; TearDown
// clears that id so a later test's threads are not taken for the helper.
struct DebugText : DrawFixture {
    void TearDown() override {
        g_helperThreadId.store(0);
        DrawFixture::TearDown();
    }
    // The packet built by the last present.
    const wsRenderFrame& built() { return device.packet(device.getPacketIndex() ^ 1); }
    // Runs work on a thread that is the game's helper thread while it runs.
    template <typename Work>
    void onHelperThread(Work work) {
        std::thread helper([&] {
            g_helperThreadId.store(pfCurrentThreadId());
            work();
        });
        // Joining before returning keeps the by-reference captures alive and lets the caller check
        // the helper's lists straight after.
        helper.join();
    }
};

}  // namespace

// Each line takes the row after the last one from row 5, at column 1 in white on black; once
// renderFrame has drawn that packet, the next frame's first line is back on row 5, not row 8.
TEST_F(DebugText, LinesTakeTheNextRowsAndEveryFrameStartsAgainAtRowFive) {
    device.printLine("one");
    device.printLine("two %d", 2);
    device.printLine("three");
    device.present();
    const wsRenderFrame& packet = built();
    ASSERT_EQ(packet.texts.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(packet.texts[i].row, 5 + i);
        EXPECT_EQ(packet.texts[i].column, 1);
        EXPECT_EQ(packet.texts[i].colour, kDebugTextWhiteOnBlack);
    }
    EXPECT_STREQ(packet.texts[1].text, "two 2");
    null.renderer.renderFrame();
    device.printLine("again");
    device.present();
    ASSERT_EQ(built().texts.size(), 1u);
    EXPECT_EQ(built().texts[0].row, 5);
}

// 512 texts fill the frame's list, so the printAt and printLine after them are refused;
// clearDebugText then empties the list, leaving only the line printed after it.
TEST_F(DebugText, TheFiveHundredAndThirteenthTextOfAFrameIsDropped) {
    for (int i = 0; i < 512; ++i) device.printAt(i % 100, 2, 3, "%d", i);
    device.printAt(0, 0, 0, "dropped");
    device.printLine("dropped too");
    device.clearDebugText();
    device.printLine("after the clear");
    device.present();
    ASSERT_EQ(built().texts.size(), 1u);
    // The dropped line left the row where it was; the clear started it again.
    EXPECT_EQ(built().texts[0].row, 5);
}

// Each text takes its length plus a terminator from the pool. Were kBytes 8, half would be 4: the
// first text takes 5 bytes, the second has 3 left and keeps 2 characters and a terminator, filling
// the pool, and the third finds none. The checks below need kBytes even.
TEST_F(DebugText, TextIsCutToThePoolAndDroppedWithNoRoomLeft) {
    const std::string half(wsDebugStringPool::kBytes / 2, 'x');
    device.printAt(0, 0, 0, "%s", half.c_str());
    device.printAt(0, 1, 0, "%s", half.c_str());  // one byte short: cut by one character
    device.printAt(0, 2, 0, "%s", "no room");
    device.present();
    const wsRenderFrame& packet = built();
    ASSERT_EQ(packet.texts.size(), 2u);
    EXPECT_EQ(std::strlen(packet.texts[0].text), half.size());
    EXPECT_EQ(std::strlen(packet.texts[1].text), half.size() - 2);
    EXPECT_EQ(packet.stringPool->used, wsDebugStringPool::kBytes);
    // The second text's terminator is the pool's last byte.
    EXPECT_EQ(packet.texts[1].text + half.size() - 2,
              packet.stringPool->buffer.data() + wsDebugStringPool::kBytes - 1);

    // A percent sign in a text argument stays text.
    device.printLine("%s", "100%d %n%s");
    device.present();
    ASSERT_EQ(built().texts.size(), 1u);
    EXPECT_STREQ(built().texts[0].text, "100%d %n%s");
}

// The text is shifted left by half its longest line: abcdef is six 8-pixel cells, 48 pixels, so x
// is 24 less while y stays the projected one. The text at z -20 is dropped, so one text remains.
TEST_F(DebugText, WorldTextsAreCentredOnTheirProjectedPointOrDropped) {
    const int32_t references = viewport->refCount;
    const elVec3 point(1.0f, 0.5f, 0.0f);
    float x = 0.0f, y = 0.0f;
    ASSERT_TRUE(device.projectToScreen(*viewport->camera, point, x, y, *viewport));
    device.drawText3d(viewport.get(), point, 13, "ab\nabcdef");
    device.drawText3d(viewport.get(), elVec3(0.0f, 0.0f, -20.0f), 0, "behind the camera");
    device.present();
    const wsRenderFrame& packet = built();
    ASSERT_EQ(packet.texts.size(), 1u);
    EXPECT_EQ(packet.texts[0].usePosition, 1);
    EXPECT_FLOAT_EQ(packet.texts[0].x, x - 24.0f);
    EXPECT_FLOAT_EQ(packet.texts[0].y, y);
    EXPECT_EQ(packet.texts[0].colour, 13);
    EXPECT_EQ(viewport->refCount, references);  // the entries' references went with them
}

// List 0 is the game's and list 1 the helper's. The helper's clear empties only its own texts and
// panels, and its world text survives; flushDebugTexts(1) moves nothing, while flushDebugTexts(0)
// moves the helper's text and world text over, so moved follows game in the packet.
TEST_F(DebugText, TheHelperThreadKeepsItsOwnListsUntilTheyAreFlushed) {
    device.printLine("game");
    onHelperThread([&] {
        device.printLine("helper");
        device.printLine("helper two");
        device.addDebugPrimitive(1, 2, 3, 4, 0, 0, 0, 1);
        device.drawText3d(viewport.get(), elVec3(), 0, "in the world");
    });
    EXPECT_EQ(device.debugLists(1).texts.size(), 2u);
    onHelperThread([&] { device.clearDebugText(); });
    EXPECT_EQ(device.debugLists(0).texts.size(), 1u);
    EXPECT_TRUE(device.debugLists(1).texts.empty());
    EXPECT_EQ(device.debugLists(1).panels.size(), 0u);

    onHelperThread([&] { device.printAt(7, 8, 4, "moved"); });
    device.flushDebugTexts(1);
    EXPECT_EQ(device.debugLists(1).texts.size(), 1u);
    device.flushDebugTexts(0);
    EXPECT_TRUE(device.debugLists(1).texts.empty());
    EXPECT_TRUE(device.debugLists(1).worldTexts.empty());
    device.present();
    const wsRenderFrame& packet = built();
    ASSERT_EQ(packet.texts.size(), 3u);  // the world text is on screen
    EXPECT_STREQ(packet.texts[1].text, "moved");
    EXPECT_EQ(packet.texts[1].column, 7);
    // The copy lives in the packet's own pool.
    EXPECT_GE(packet.texts[1].text, packet.stringPool->buffer.data());
    EXPECT_LT(packet.texts[1].text, packet.stringPool->buffer.data() + wsDebugStringPool::kBytes);
}

// A thread that is neither the game thread nor the helper is refused by all four calls, so neither
// list gains a text, panel or world text.
TEST_F(DebugText, OtherThreadsAreRefused) {
    std::thread loader([&] {
        device.printLine("from a loading thread");
        device.printAt(0, 0, 0, "x");
        device.addDebugPrimitive(0, 0, 1, 1, 1, 1, 1, 1);
        device.drawText3d(viewport.get(), elVec3(), 0, "x");
    });
    loader.join();
    for (int thread = 0; thread < 2; ++thread) {
        EXPECT_TRUE(device.debugLists(thread).texts.empty());
        EXPECT_TRUE(device.debugLists(thread).panels.empty());
        EXPECT_TRUE(device.debugLists(thread).worldTexts.empty());
    }
}

// The entry carries the text, a duration of 1500 and a column offset of 2. While debug text is
// off, flushDebugText empties the queue and the entry never reaches the packet.
TEST_F(DebugText, QueuedLinesReachThePacketOnlyWhileDebugTextIsOn) {
    wsDebugTextQueue& queue = getDebugTextQueues()[0];
    queue.entries.push_back({0, "physics", 1500, 2, 0});
    device.present();
    flushDebugText(0);
    EXPECT_TRUE(queue.entries.empty());
    null.renderer.renderFrame();
    device.present();
    EXPECT_TRUE(built().queuedTexts[0].empty());

    // With the flag on, the next flush marks the queue enabled and the entry reaches the packet of
    // the following present.
    device.debugFlags = wsGraphicsDevice::kDebugFlagText;
    null.renderer.renderFrame();
    device.present();
    queue.entries.push_back({0, "physics", 1500, 2, 0});
    flushDebugText(0);
    EXPECT_EQ(queue.enabled, 1);
    null.renderer.renderFrame();
    device.present();
    ASSERT_EQ(built().queuedTexts[0].size(), 1u);
    EXPECT_STREQ(built().queuedTexts[0][0].text, "physics");
    EXPECT_EQ(built().queuedTexts[0][0].columnOffset, 2u);
    EXPECT_EQ(built().queuedTexts[0][0].duration, 1500u);
    // Clears the global switch so later tests start with debug text off.
    g_debugTextEnabled.store(0);
}

// Nothing is presented, so the text and the panel are still in list 0 when releaseLevelRendering
// runs with a window thread up; afterwards both are gone.
TEST_F(DebugText, ReleasingLevelRenderingEmptiesTheLists) {
    device.printLine("kept until the release");
    device.addDebugPrimitive(0, 0, 1, 1, 1, 1, 1, 1);
    WindowThread window(null.renderer);
    device.releaseLevelRendering(1, 1, 1);
    window.join();
    EXPECT_TRUE(device.debugLists(0).texts.empty());
    EXPECT_TRUE(device.debugLists(0).panels.empty());
}

// Nothing recorded before pauseAsync (the line, the world text, both timing texts) reaches the
// packet built after it; only the line printed after the pause does, copied into that packet's own
// pool, and the world text's viewport reference is given back.
TEST_F(DebugText, APauseDropsTheTextsWhosePoolTheSkippedPacketsMovedPast) {
    const int32_t references = viewport->refCount;
    device.printLine("before the pause");
    device.drawText3d(viewport.get(), elVec3(1.0f, 0.5f, 0.0f), 0, "in the world");
    device.addDebugText(0, 0, "game timing", 10);
    device.addDebugText(1, 0, "helper timing", 10);
    WindowThread window(null.renderer);
    device.pauseAsync();
    device.printLine("after");
    device.present();
    window.join();
    const wsRenderFrame& packet = built();
    ASSERT_EQ(packet.texts.size(), 1u);
    EXPECT_STREQ(packet.texts[0].text, "after");
    EXPECT_GE(packet.texts[0].text, packet.stringPool->buffer.data());
    EXPECT_LT(packet.texts[0].text, packet.stringPool->buffer.data() + wsDebugStringPool::kBytes);
    EXPECT_TRUE(packet.queuedTexts[0].empty());
    EXPECT_TRUE(packet.queuedTexts[1].empty());
    EXPECT_EQ(viewport->refCount, references);
}

// --- The renderer's side --------------------------------------------------------------------

namespace {

// Cells are 8 pixels wide and 10 tall: column 2, row 3 starts at x 16, y 30, and a glyph fills 8
// by 8 of it. debugTextLines comes to 768 / 10 - 2 = 74 rows.
struct DrawnText : DebugText {
    void SetUp() override {
        DebugText::SetUp();
        // As start-up sets it for the first screen.
        null.renderer.debugTextLines = 768 / 10 - 2;
    }
    // Draws one packet with the given texts and panels; the ring draws of its overlay.
    std::vector<RingDraw> draw() {
        device.present();
        // Clearing the record after present leaves only this renderFrame's draws for
        // takeRingDraws.
        null.device().record().clear();
        null.renderer.renderFrame();
        return takeRingDraws(null.renderer);
    }
    // Quad n is vertices 4n to 4n + 3; vertex 0 is its top-left and vertex 2 its bottom-right
    // corner, and only vertex 0's colour is checked.
    static void expectQuad(const RingDraw& draw, uint32_t quad, float x0, float y0, float x1,
                           float y1, uint32_t colour) {
        const wsImmediateVertex* v = &draw.vertices.at(quad * 4);
        EXPECT_FLOAT_EQ(v[0].x, x0);
        EXPECT_FLOAT_EQ(v[0].y, y0);
        EXPECT_FLOAT_EQ(v[2].x, x1);
        EXPECT_FLOAT_EQ(v[2].y, y1);
        EXPECT_EQ(v[0].colour, colour);
    }
};

}  // namespace

TEST_F(DrawnText, EachCharacterIsAQuadOfItsCell) {
    device.printAt(2, 3, 0, "Hi");
    std::vector<RingDraw> draws = draw();
    ASSERT_EQ(draws.size(), 1u);
    const RingDraw& text = draws[0];
    EXPECT_EQ(text.texture, null.renderer.debugFontTexture);
    EXPECT_EQ(text.primitives, 4u);
    expectQuad(text, 0, 16, 30, 24, 38, 0xFFFFFFFF);
    expectQuad(text, 1, 24, 30, 32, 38, 0xFFFFFFFF);
    // 'H' is cell 40 of 129, with the half-texel offsets of an 8 x 1032 image.
    EXPECT_FLOAT_EQ(text.vertices[0].u, 0.0625f);
    EXPECT_FLOAT_EQ(text.vertices[0].v, 40.0f / 129.0f + 1.0f / 2064.0f);
    EXPECT_FLOAT_EQ(text.vertices[2].v, 41.0f / 129.0f + 1.0f / 2064.0f);
    // Each quad's four vertices make triangles 0, 1, 3 and 1, 2, 3, with the next quad's four
    // following.
    EXPECT_EQ(text.indices, (std::vector<uint32_t>{0, 1, 3, 1, 2, 3, 4, 5, 7, 5, 6, 7}));
}

TEST_F(DrawnText, BackgroundsNewlinesSpacesBoxesAndTheRowLimit) {
    const int32_t limit = null.renderer.debugTextLines;
    device.printAt(1, 1, 13, "ab\nc d");
    device.printAt(0, 0, 5, "$box(10,20,110,40)");
    device.printAt(0, limit + 1, 0, "below the last row");
    device.printAt(0, limit, 0, "x");
    device.printAt(0, 0, 0, "$box(1,2)");
    std::vector<RingDraw> draws = draw();
    ASSERT_EQ(draws.size(), 1u);
    const RingDraw& text = draws[0];
    // Nine quads: the background, six for a, b, the newline, c, the space and d, then the box and
    // the x; the text below the last row and the two-number box add none.
    ASSERT_EQ(text.primitives, 2u * (1 + 6 + 1 + 1));
    // Green on red: the background spans the longest line and both rows, with its margins.
    expectQuad(text, 0, 6, 9, 8 + 24 + 2, 10 + 20 + 1, 0xE0FF1111);
    expectQuad(text, 1, 8, 10, 16, 18, 0xFF00FF00);
    // The newline takes a transparent quad of its own one cell left of the next row's start.
    expectQuad(text, 3, 0, 20, 8, 28, 0);
    expectQuad(text, 4, 8, 20, 16, 28, 0xFF00FF00);
    expectQuad(text, 5, 16, 20, 24, 28, 0);  // the space: transparent
    // A box covers the pixel rectangle its four numbers give, not cells.
    expectQuad(text, 7, 10, 20, 110, 40, 0xE0A0A0A0);
    // Row limit is still drawn, at y 740 for 74 rows.
    expectQuad(text, 8, 0, limit * 10.0f, 8, limit * 10.0f + 8, 0xFFFFFFFF);
}

TEST_F(DrawnText, PanelsAreNineQuadsOfTheBackingInOneDraw) {
    device.addDebugPrimitive(2, 1, 0, 0, 1.0f, 0.0f, 0.0f, 0.5f);
    device.addDebugPrimitive(0, 0, 3, 2, 0.0f, 0.0f, 0.0f, 1.0f);
    std::vector<RingDraw> draws = draw();
    ASSERT_EQ(draws.size(), 1u);
    const RingDraw& panels = draws[0];
    EXPECT_EQ(panels.texture, null.renderer.debugBackingTexture);
    EXPECT_EQ(panels.primitives, 36u);
    // A panel of no size still has its corners.
    expectQuad(panels, 0, 16, 10, 16, 10, 0x7FFF0000);
    expectQuad(panels, 5, 8, 2, 16, 10, 0x7FFF0000);
    expectQuad(panels, 8, 16, 10, 24, 18, 0x7FFF0000);
    expectQuad(panels, 9, 0, 0, 24, 20, 0xFF000000);
    // o is the half-texel offset; vertex 36 opens quad 9, the second panel's centre, whose corners
    // sample the backing at one and two thirds plus o.
    const float o = 0.5f / 24.0f;
    EXPECT_FLOAT_EQ(panels.vertices[36].u, o + 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(panels.vertices[38].v, o + 2.0f / 3.0f);
}
