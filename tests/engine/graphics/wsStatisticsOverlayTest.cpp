// The statistics overlay on the null device, on a first screen 1280 pixels wide: what it queues
// as text and panels into the drawn packet, and its bar graph.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/elClock.h"
#include "engine/graphics/wsGraphicsDevice.h"
#include "engine/graphics/wsRenderFrame.h"
#include "tests/engine/graphics/nullRenderer.h"
#include "tests/engine/graphics/ringDraws.h"

namespace {

// Each test gets a freshly created null renderer and a graphics device. SetUp gives the renderer
// 720 / 10 - 2 = 70 debug text rows, which is why the memory line is later expected on row 70.
struct Overlay : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(null.created);
        null.renderer.debugTextLines = 720 / 10 - 2;
    }
    // One frame with the flags drawn; the packet as the renderer left it.
    const wsRenderFrame& draw(uint32_t flags) {
        // The flags are set before present() so that the packet handed over carries them.
        device.debugFlags = flags;
        device.present();
        // The null device's record is cleared right before the render, so it holds only this
        // frame's work.
        null.device().record().clear();
        null.renderer.renderFrame();
        // The packet index alternates between two packets, and xor 1 picks the one present() just
        // handed over, which renderFrame() has now drawn.
        return device.packet(device.getPacketIndex() ^ 1);
    }
    // The first text entry that reads text, or null.
    static const wsDebugTextEntry* find(const wsRenderFrame& packet, const std::string& text) {
        // A linear scan with an exact string match, so a line that only starts with the text does
        // not count.
        for (const wsDebugTextEntry& entry : packet.texts)
            if (text == entry.text) return &entry;
        return nullptr;
    }

    NullRenderer null{"-720"};
    wsGraphicsDevice device;
};

}  // namespace

// Two 2d draws give 2 calls and 2 + 4 = 6 primitives, and flag 0x4 shows the draw table. The panel
// runs from column 123 for 35 columns, ending at 158, and covers rows 1 to 17, so the frame number
// line sits on its last row.
TEST_F(Overlay, TheDrawCallTableSitsAgainstTheRightEdge) {
    null.renderer.countDraw(wsRenderer::kDraw2d, 2);
    null.renderer.countDraw(wsRenderer::kDraw2d, 4);
    const wsRenderFrame& packet = draw(0x4);
    // RC = 158, LC = 123.
    const wsDebugTextEntry* calls = find(packet, "Calls");
    ASSERT_TRUE(calls);
    // The column headers are placed by the renderer at fixed columns inside the panel, between LC
    // and RC.
    EXPECT_EQ(calls->column, 134);
    EXPECT_EQ(calls->row, 1);
    EXPECT_EQ(find(packet, "Tris")->column, 143);
    EXPECT_EQ(find(packet, "Peak tris")->column, 149);
    EXPECT_EQ(find(packet, "PostFx")->column, 123);
    EXPECT_EQ(find(packet, "PostFx")->row, 9);
    EXPECT_EQ(find(packet, "Frame number")->row, 17);
    ASSERT_FALSE(packet.panels.empty());
    const wsDebugPanelEntry& panel = packet.panels[0];
    EXPECT_EQ(panel.column, 123);
    EXPECT_EQ(panel.row, 1);
    EXPECT_EQ(panel.width, 35);
    EXPECT_EQ(panel.height, 17);
    EXPECT_FLOAT_EQ(panel.a, 0.5f);
    // The frame's own counts start again from 0 when it is drawn.
    EXPECT_EQ(null.renderer.drawCounters[wsRenderer::kDraw2d].calls, 0u);
    EXPECT_EQ(null.renderer.drawCounters[wsRenderer::kDraw2d].peak, 6u);
}

// Rolling over clears the per-frame counts and folds them into peak. shownPeak takes the old peak
// and peak restarts only once the timer argument, in milliseconds, has added up to two seconds.
TEST_F(Overlay, CountsRollOverEachFrameAndPeaksEveryTwoSeconds) {
    wsRenderer& r = null.renderer;
    // kDrawTotal adds up every kind: 1 + 1 = 2 calls and 100 + 20 = 120 primitives.
    r.countDraw(wsRenderer::kDrawModels, 100);
    r.countDraw(wsRenderer::kDrawDebug, 20);
    EXPECT_EQ(r.drawCounters[wsRenderer::kDrawTotal].calls, 2u);
    EXPECT_EQ(r.drawCounters[wsRenderer::kDrawTotal].primitives, 120u);
    r.rollOverStatistics(0.0f);  // the timer starts at 0: a roll-over
    EXPECT_EQ(r.drawCounters[wsRenderer::kDrawModels].peak, 100u);
    EXPECT_EQ(r.drawCounters[wsRenderer::kDrawModels].shownPeak, 0u);
    EXPECT_EQ(r.drawCounters[wsRenderer::kDrawModels].primitives, 0u);
    r.countDraw(wsRenderer::kDrawModels, 50);
    // After 1000 ms, 50 is below the peak of 100, so the peak stays.
    r.rollOverStatistics(1000.0f);
    EXPECT_EQ(r.drawCounters[wsRenderer::kDrawModels].peak, 100u);
    r.countDraw(wsRenderer::kDrawModels, 70);
    // The total is now 2000 ms. The shown peak becomes 100 and the peak starts again from this
    // frame's 70.
    r.rollOverStatistics(1000.0f);  // two seconds on
    EXPECT_EQ(r.drawCounters[wsRenderer::kDrawModels].shownPeak, 100u);
    EXPECT_EQ(r.drawCounters[wsRenderer::kDrawModels].peak, 70u);
    // The total's shownPeak still reflects the first frame's 120 primitives.
    EXPECT_EQ(r.drawCounters[wsRenderer::kDrawTotal].shownPeak, 120u);
}

// Flag 0x1 shows the frame rate lines. Together with the table (0x4) they start at row 20, below
// the table's last row of 17; on their own they start at row 1.
TEST_F(Overlay, FrameRatesFollowTheTableOrStandAlone) {
    const wsRenderFrame& both = draw(0x5);
    const wsDebugTextEntry* average = nullptr;
    for (const wsDebugTextEntry& entry : both.texts)
        if (std::strncmp(entry.text, "FPS (Avg)", 9) == 0) average = &entry;
    ASSERT_TRUE(average);
    EXPECT_EQ(average->row, 20);
    // 60 frames a second at 60 Hz.
    EXPECT_STREQ(average->text, "FPS (Avg): 60 / 60");
    // Frame rate lines are right-aligned, so their last character falls just before column 158.
    EXPECT_EQ(average->column, 158 - static_cast<int32_t>(std::strlen(average->text)));
    EXPECT_TRUE(find(both, "Dropped frames: 0"));

    // A level at half rate shows half the display's rate as the most.
    null.renderer.levelActive = true;
    null.renderer.halfRate = true;
    // The text reads "60 / 30" only because levelActive and halfRate are both set.
    const wsRenderFrame& alone = draw(0x1);
    const wsDebugTextEntry* halved = find(alone, "FPS (Avg): 60 / 30");
    ASSERT_TRUE(halved);
    EXPECT_EQ(halved->row, 1);
    EXPECT_TRUE(find(alone, "FPS (Now): 60 / 30"));
}

TEST_F(Overlay, TimingLinesShowTheGameThreadsProfiles) {
    // 3,000,000 microseconds converted to ticks; the overlay shows this as 3000.000 ms.
    device.addDebugText(0, 2, "physics", static_cast<uint32_t>(3000000 * g_ticksPerMicrosecond));
    const wsRenderFrame& packet = draw(0x8);
    const wsDebugTextEntry* header = find(packet, "Game thread profile:");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->row, 1);
    // Profile names are indented two columns inside the panel, which starts at 123.
    EXPECT_EQ(find(packet, "physics")->column, 125);
    const wsDebugTextEntry* duration = find(packet, "3000.000 ms");
    ASSERT_TRUE(duration);
    // The duration is right-aligned to column 158, and "3000.000 ms" is 11 characters long.
    EXPECT_EQ(duration->column, 158 - 11);
    EXPECT_FALSE(find(packet, "Game helper thread profile:"));
    // A single panel covers the header and the one profile line, so its height is 2. No helper
    // thread section is drawn because nothing was added for it.
    ASSERT_EQ(packet.panels.size(), 1u);
    EXPECT_EQ(packet.panels[0].row, 1);
    EXPECT_EQ(packet.panels[0].height, 2);
}

// Each case is a set of flags with the quad count of the first ring draw, the y value at the
// bottom of the marker and the top y of the memory quad. A memory top of 0 means there is no
// memory bar (flags 0x2 only).
TEST_F(Overlay, BarsAndTheMemoryLine) {
    struct Case {
        uint32_t flags;
        uint32_t quads;
        float markerBottom;
        float memoryTop;
    };
    for (const Case& c :
         {Case{0x12, 10, 51.0f, 41.0f}, Case{0x10, 4, 21.0f, 11.0f}, Case{0x2, 8, 41.0f, 0.0f}}) {
        const wsRenderFrame& packet = draw(c.flags);
        std::vector<RingDraw> draws = takeRingDraws(null.renderer);
        ASSERT_FALSE(draws.empty()) << c.flags;
        const RingDraw& bars = draws[0];
        // Each quad is two triangles and four vertices, so the primitive count is twice the quad
        // count.
        ASSERT_EQ(bars.primitives, 2 * c.quads) << c.flags;
        EXPECT_EQ(bars.texture, null.renderer.blankTexture);
        // Markers at x 66-68 and 352-354 (U = 286).
        EXPECT_FLOAT_EQ(bars.vertices[0].x, 66.0f);
        EXPECT_FLOAT_EQ(bars.vertices[4].x, 352.0f);
        EXPECT_FLOAT_EQ(bars.vertices[3].y, c.markerBottom);
        EXPECT_EQ(bars.vertices[0].colour, 0xFFC0C000u);
        if (c.memoryTop > 0.0f) {
            // The memory bar is the last quad, at vertex 4 * (quads - 1).
            const wsImmediateVertex& memory = bars.vertices[4 * (c.quads - 1)];
            EXPECT_FLOAT_EQ(memory.y, c.memoryTop) << c.flags;
            EXPECT_EQ(memory.colour, 0xFFBF0000u);
            const wsDebugTextEntry* label = find(packet, "MEM");
            ASSERT_TRUE(label);
            // The MEM label moves down to row 4 when the memory bar lies below the first bar (top
            // 41 rather than 11).
            EXPECT_EQ(label->row, c.memoryTop > 11.0f ? 4 : 1);
            bool line = false;
            for (const wsDebugTextEntry& entry : packet.texts)
                line |= std::strncmp(entry.text, "MEM: ", 5) == 0 && entry.row == 70;
            EXPECT_TRUE(line) << c.flags;
        }
    }
}

// This test drives present() and renderFrame() by hand instead of calling draw(). That leaves room
// to edit the handed-over packet in between, before the renderer reads it.
TEST_F(Overlay, AGameFrameOfOnePeriodFillsTheGreenBar) {
    device.debugFlags = 0x2;
    // Flag 0x2 draws the bars alone.
    device.present();
    // The game's frame time as the packet carries it: one display period.
    const_cast<wsRenderFrame&>(device.packet(device.getPacketIndex() ^ 1)).frameTime =
        null.renderer.getDisplayPeriod();
    // The const_cast above is needed because packet() returns a const reference. The edit must
    // land before renderFrame() reads the packet.
    null.device().record().clear();
    null.renderer.renderFrame();
    std::vector<RingDraw> draws = takeRingDraws(null.renderer);
    ASSERT_FALSE(draws.empty());
    // Quad 3: the game bar's foreground, from x 68 to 68 + U.
    const wsImmediateVertex* game = &draws[0].vertices[12];
    // A frame time of exactly one period fills the bar across U: 68 + 286 = 354.
    EXPECT_FLOAT_EQ(game[0].x, 68.0f);
    EXPECT_FLOAT_EQ(game[1].x, 354.0f);
    EXPECT_FLOAT_EQ(game[0].y, 11.0f);
    EXPECT_FLOAT_EQ(game[2].y, 18.0f);
    EXPECT_EQ(game[0].colour, 0xFF00BF00u);
}
